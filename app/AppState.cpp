// The state of start-up and of the main window, and the frame title.
#include "app/AppState.h"

#include <algorithm>
#include <cstring>

HAB anchorBlock = NULLHANDLE;
HMQ messageQueue = NULLHANDLE;
HWND frameWindow = NULLHANDLE;
HWND clientWindow = NULLHANDLE;
char fileName[CCHMAXPATH] = {};
bool fileOnCommandLine = false;
char windowTitle[520] = {};

bool RepaintPending = true;
RECTL clientRect = {};
HWND menuWindow = NULLHANDLE;
HWND vertScrollBar = NULLHANDLE;
HWND horzScrollBar = NULLHANDLE;

const char* BuildWindowTitle(const char* path) {
    windowTitle[0] = 0;
    if (path == nullptr || path[0] == 0) {
        WinLoadString(anchorBlock, 0, 1, 260, windowTitle);
        return windowTitle;
    }
    WinLoadString(anchorBlock, 0, 2, 260, windowTitle);
    // The title keeps room for string 2 and a path of 259 characters; a
    // longer path is cut rather than written past the end.
    size_t used = std::strlen(windowTitle);
    size_t room = sizeof windowTitle - 1 - used;
    size_t length = std::min(std::strlen(path), room);
    std::memcpy(windowTitle + used, path, length);
    windowTitle[used + length] = 0;
    return windowTitle;
}
