// Presentation parameters: colours and fonts set on windows, inherited
// from the parent chain, announced with WM_PRESPARAMCHANGED.
#include <cstring>

#include "win/Win.h"
#include "win/WindowObjects.h"

namespace win {

void TakePresParamsLocked(Window* w, const PRESPARAMS* list) {
    // Each entry is an id, a byte count and that many bytes; an entry cut
    // off by the list's end ends the list.
    const BYTE* cur = reinterpret_cast<const BYTE*>(list->aparam);
    const BYTE* end = cur + list->cb;
    while (cur + 8 <= end) {
        ULONG id, cb;
        std::memcpy(&id, cur, 4);
        std::memcpy(&cb, cur + 4, 4);
        if (cb > static_cast<size_t>(end - cur - 8)) break;
        w->presParams[id].assign(cur + 8, cur + 8 + cb);
        cur += 8 + cb;
    }
}

bool QueryPresParamBytes(HWND hwnd, ULONG id, std::vector<BYTE>& value, bool noInherit) {
    std::lock_guard<std::mutex> g(LayerLock());
    for (Window* w = FindWindowLocked(hwnd); w; w = w->parent) {
        auto it = w->presParams.find(id);
        if (it != w->presParams.end()) {
            value = it->second;
            return true;
        }
        if (noInherit) break;
    }
    return false;
}

LONG PresParamColor(HWND hwnd, ULONG rgbId, ULONG indexId, LONG fallback) {
    std::lock_guard<std::mutex> g(LayerLock());
    for (Window* w = FindWindowLocked(hwnd); w; w = w->parent) {
        auto it = w->presParams.find(rgbId);
        if (it != w->presParams.end() && it->second.size() >= 4) {
            ULONG rgb;
            std::memcpy(&rgb, it->second.data(), 4);
            return static_cast<LONG>((rgb & 0xFFFFFF) | 0x01000000);
        }
        it = w->presParams.find(indexId);
        if (it != w->presParams.end() && it->second.size() >= 4) {
            LONG index;
            std::memcpy(&index, it->second.data(), 4);
            return index;
        }
    }
    return fallback;
}

std::string PresParamFont(HWND hwnd) {
    std::vector<BYTE> v;
    if (!QueryPresParamBytes(hwnd, PP_FONTNAMESIZE, v, false)) return "";
    return std::string(v.begin(), std::find(v.begin(), v.end(), BYTE(0)));
}

}  // namespace win

using namespace win;

namespace {

// The window and every descendant that inherits the value of id from it,
// in tree order; the lock must be held.
void InheritorsLocked(Window* w, ULONG id, std::vector<HWND>& out, bool self) {
    if (!self && w->presParams.count(id)) return;
    out.push_back(w->hwnd);
    for (Window* c : w->children) InheritorsLocked(c, id, out, false);
}

}  // namespace

// Each window that sees a new value hears of it and decides itself whether
// to repaint (the default procedure does): the layer invalidates nothing.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG size, PVOID value) {
    std::vector<HWND> told;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        Window* w = WindowOrErrorLocked(hwnd);
        if (!w) return FALSE;
        if (!value && size) {
            SetLastErrorCode(PMERR_INVALID_PARAMETER);
            return FALSE;
        }
        const BYTE* p = static_cast<const BYTE*>(value);
        w->presParams[id].assign(p, p + size);
        InheritorsLocked(w, id, told, true);
    }
    for (HWND h : told) WinSendMsg(h, WM_PRESPARAMCHANGED, MPFROMLONG(id), 0);
    return TRUE;
}

ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* foundId, ULONG size, PVOID value, ULONG options) {
    if (foundId) *foundId = 0;
    std::lock_guard<std::mutex> g(LayerLock());
    for (Window* w = WindowOrErrorLocked(hwnd); w; w = w->parent) {
        for (ULONG id : {id1, id2}) {
            if (!id) continue;
            auto it = w->presParams.find(id);
            if (it == w->presParams.end()) continue;
            // An index parameter is not a pure RGB colour.
            bool isIndex = (id == PP_FOREGROUNDCOLORINDEX || id == PP_BACKGROUNDCOLORINDEX);
            if (isIndex && (options & QPF_PURERGBCOLOR)) continue;
            ULONG n = std::min<ULONG>(size, static_cast<ULONG>(it->second.size()));
            if (value && n) std::memcpy(value, it->second.data(), n);
            if (foundId) *foundId = id;
            return n;
        }
        if (options & QPF_NOINHERIT) break;
    }
    return 0;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
    std::vector<HWND> told;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        Window* w = WindowOrErrorLocked(hwnd);
        if (!w || !w->presParams.erase(id)) return FALSE;
        InheritorsLocked(w, id, told, true);
    }
    for (HWND h : told) WinSendMsg(h, WM_PRESPARAMCHANGED, MPFROMLONG(id), 0);
    return TRUE;
}
