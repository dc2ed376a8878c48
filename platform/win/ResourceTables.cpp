// The resource tables: compiled tables registered by module and looked up
// by type and id. The program's own are module 0; the layer registers its
// standard dialogs' templates under module handles of its own.
#include <cstring>
#include <map>
#include <mutex>

#include "win/Win.h"
#include "win/WindowObjects.h"

namespace {

// Keeps one pointer per module to a compiled table and answers lookups by type and id from it. A
// lookup fetches the module's table under the lock, then scans the matching array with the lock
// released. The tables are not copied, so a registered one must stay valid and unchanged while
// lookups or their results are in use.
std::mutex resourceLock;
std::map<HMODULE, const RESOURCETABLE*> tables;  // by module; 0 is the program's

// Linear scan: the first entry with the id wins. Null slots are skipped but still count towards
// count.
template <typename T>
const T* FindById(const T* const* list, ULONG count, ULONG id) {
    for (ULONG i = 0; i < count; ++i)
        if (list[i] && list[i]->id == id) return list[i];
    return nullptr;
}

const RESOURCETABLE* Table(HMODULE module) {
    std::lock_guard<std::mutex> g(resourceLock);
    auto it = tables.find(module);
    return it == tables.end() ? nullptr : it->second;
}

}  // namespace

BOOL WinRegisterResources(HMODULE module, const RESOURCETABLE* table) {
    std::lock_guard<std::mutex> g(resourceLock);
    // Registering a module again replaces its table; a null table makes its lookups miss, as for
    // an unregistered module.
    tables[module] = table;
    return TRUE;
}

const MENUDEF* WinQueryMenuResource(HMODULE module, ULONG id) {
    const RESOURCETABLE* t = Table(module);
    return t ? FindById(t->menus, t->menuCount, id) : nullptr;
}

const DLGTEMPLATEDEF* WinQueryDialogResource(HMODULE module, ULONG id) {
    const RESOURCETABLE* t = Table(module);
    return t ? FindById(t->dialogs, t->dialogCount, id) : nullptr;
}

const ACCELTABLEDEF* WinQueryAccelResource(HMODULE module, ULONG id) {
    const RESOURCETABLE* t = Table(module);
    return t ? FindById(t->accelTables, t->accelTableCount, id) : nullptr;
}

const HELPTABLEDEF* WinQueryHelpTableResource(HMODULE module, ULONG id) {
    const RESOURCETABLE* t = Table(module);
    return t ? FindById(t->helpTables, t->helpTableCount, id) : nullptr;
}

const HELPSUBTABLEDEF* WinQueryHelpSubTableResource(HMODULE module, ULONG id) {
    const RESOURCETABLE* t = Table(module);
    return t ? FindById(t->helpSubTables, t->helpSubTableCount, id) : nullptr;
}

const ICONDEF* WinQueryIconResource(HMODULE module, ULONG id) {
    const RESOURCETABLE* t = Table(module);
    return t ? FindById(t->icons, t->iconCount, id) : nullptr;
}

LONG WinLoadString(HAB, HMODULE module, ULONG id, LONG bufferSize, PSZ buffer) {
    if (!buffer || bufferSize <= 0) {
        win::SetLastErrorCode(PMERR_INVALID_PARAMETER);
        return 0;
    }
    // A caller that ignores the 0 returned for a missing string still gets an empty one.
    buffer[0] = 0;
    if (const RESOURCETABLE* t = Table(module)) {
        for (ULONG i = 0; i < t->stringCount; ++i) {
            // An entry without text counts as absent, so a later one with the same id can still
            // match.
            if (t->strings[i].id != id || !t->strings[i].text) continue;
            // With bufferSize 5, "Cancel" is stored as "Canc" and a NUL, and 4 is returned.
            return win::CopyToBuffer(t->strings[i].text, bufferSize, buffer);
        }
    }
    win::SetLastErrorCode(PMERR_RESOURCE_NOT_FOUND);
    return 0;
}
