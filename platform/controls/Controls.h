// The controls' contract with the top of the layer: registering the
// system window classes, and what tests may learn of a message box.
#pragma once

#include <string>

#include "api.h"

namespace controls {

// Registers every system class (frame, title bar, menu, button, entry
// field, static, list box, scroll bar, message box). Called once.
void RegisterClasses();

struct MessageBoxDetails {
    std::string caption;  // the box's title
    std::string text;     // the message
    ULONG style = 0;      // the MB_* style it was given
};
// True when hwnd is a message box now shown.
bool QueryMessageBox(HWND hwnd, MessageBoxDetails* details);

// Message box pieces shared with other controls.
void RegisterMessageBoxClass();

}  // namespace controls
