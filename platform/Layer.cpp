// The top of the layer: what happens when a thread first joins it. The one
// place that may call into every folder.
#include <mutex>

#include "controls/Controls.h"
#include "profile/Profile.h"
#include "win/Win.h"

HAB WinInitializeThread();

HAB WinInitialize(ULONG) {
    if (!win::OpenDisplayOnce()) return 0;
    static std::once_flag classes;
    std::call_once(classes, [] { controls::RegisterClasses(); });
    // Every program hears of changes to the user profile (PL_ALTERED).
    profile::StartWatching();
    return WinInitializeThread();
}

// (Here, in the file every program links, so that the checker finds it.)
// What a leak checker in a sanitizer build must not count: memory that the
// libraries below the layer keep until the process ends on purpose.
// Fontconfig keeps its parsed configuration (the layer loads it once and
// never frees it); D-Bus, which SDL starts for the desktop's services, and
// the X libraries keep their connections' state.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libSDL2\n"
           "leak:libX11.so\n";
}
