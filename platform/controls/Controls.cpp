#include "controls/Controls.h"

namespace controls {

void RegisterClasses() {
    RegisterFrameClasses();  // the frame, its title bar and buttons, the menu and the scroll bar
    RegisterButtonClass();
    RegisterEntryFieldClass();
    RegisterStaticClass();
    RegisterListBoxClass();
    RegisterDialogClasses();
    RegisterMessageBoxClass();
}

}  // namespace controls
