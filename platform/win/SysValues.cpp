// System values: the screen's size and the sizes of the layer's parts.
#include "win/Win.h"
#include "win/WindowObjects.h"

// Answers each known index with a fixed number, except the screen's size, which is asked of the
// display backend on every call; the window handle is ignored.
LONG WinQuerySysValue(HWND, LONG index) {
    switch (index) {
    case SV_CXSCREEN:
    case SV_CYSCREEN: {
        SIZEL s = win::Backend() ? win::Backend()->ScreenSize() : SIZEL{1280, 1024};
        return index == SV_CXSCREEN ? s.cx : s.cy;
    }
    case SV_CXBORDER:
    case SV_CYBORDER: return 1;
    case SV_CXSIZEBORDER:
    // SizeBorderArea takes the frame's border to be this wide, so a change here also moves its hit
    // areas.
    case SV_CYSIZEBORDER: return 4;
    case SV_CXDLGFRAME:
    case SV_CYDLGFRAME: return 3;
    case SV_CXVSCROLL:
    case SV_CYHSCROLL: return 16;
    case SV_CYTITLEBAR: return 22;
    case SV_CYMENU: return 22;
    case SV_CXICON:
    case SV_CYICON: return 32;
    case SV_DBLCLKTIME: return 500;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK: return 4;
    case SV_CURSORRATE: return 530;
    default: win::SetLastErrorCode(PMERR_INVALID_PARAMETER); return 0;
    }
}
