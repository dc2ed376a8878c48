// The top of the layer: what happens when a thread first joins it. The one
// place that may call into every folder.
#include <mutex>

#include "controls/Controls.h"
#include "profile/Profile.h"
#include "win/Win.h"

HAB WinInitialize(ULONG) {
    if (!win::OpenDisplayOnce()) return 0;
    static std::once_flag classes;
    std::call_once(classes, [] { controls::RegisterClasses(); });
    // Every program hears of changes to the user profile (PL_ALTERED).
    profile::StartWatching();
    // A logout, kill or Ctrl+C ends the program as its Close item does.
    win::EndOnSignals();
    return win::InitializeThread();
}
