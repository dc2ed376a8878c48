#include "controls/Controls.h"

namespace controls {

// Each control registers its own class; a control still being built is
// simply absent.
void RegisterFrameClasses() __attribute__((weak));
void RegisterMenuClass() __attribute__((weak));
void RegisterScrollBarClass() __attribute__((weak));
void RegisterButtonClass() __attribute__((weak));
void RegisterEntryFieldClass() __attribute__((weak));
void RegisterStaticClass() __attribute__((weak));
void RegisterListBoxClass() __attribute__((weak));
void RegisterDialogClasses() __attribute__((weak));

void RegisterClasses() {
    for (void (*f)() : {RegisterFrameClasses, RegisterMenuClass, RegisterScrollBarClass, RegisterButtonClass,
                        RegisterEntryFieldClass, RegisterStaticClass, RegisterListBoxClass, RegisterDialogClasses})
        if (f) f();
    RegisterMessageBoxClass();
}

}  // namespace controls
