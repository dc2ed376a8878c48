// Choosing the display backend.
#include "display/Display.h"

#include <mutex>

#include "display/headless/HeadlessBackend.h"

#include "display/sdl/SdlBackend.h"

namespace display {

namespace {
// Guards the three variables below.
std::mutex chooseLock;
bool headlessChosen = false;
SIZEL headlessSize{1280, 1024};
std::unique_ptr<Backend> current;
}  // namespace

void ChooseHeadless(LONG width, LONG height) {
    std::lock_guard<std::mutex> g(chooseLock);
    // Has no effect once a backend is open, because OpenBackend then returns that one.
    headlessChosen = true;
    headlessSize = SIZEL{width, height};
}

Backend* OpenBackend(InputSink* sink) {
    std::lock_guard<std::mutex> g(chooseLock);
    // The first successful open wins; the sink of a later call is not used.
    if (current) return current.get();
    std::unique_ptr<Backend> b;
    if (headlessChosen) {
        b = std::make_unique<HeadlessBackend>(headlessSize.cx, headlessSize.cy);
    } else {
        b = CreateSdlBackend();
    }
    // On failure current stays null, so a later call can try again.
    if (!b || !b->Open(sink)) return nullptr;
    current = std::move(b);
    return current.get();
}

Backend* CurrentBackend() {
    std::lock_guard<std::mutex> g(chooseLock);
    return current.get();
}

void CloseBackend() {
    std::lock_guard<std::mutex> g(chooseLock);
    // The object is closed but not destroyed, so pointers already handed out still point to it.
    if (current) current->Close();
}

}  // namespace display
