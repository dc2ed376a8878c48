// The profile calls of the API over ProfileStore. Only the user profile
// exists; HINI_PROFILE, which reads both profiles, reads and writes it.
//
// A null key asks for the names of the application's keys, a null
// application for the names of the applications: each name followed by a
// NUL, and one more NUL at the end. Writing with a null key removes the
// whole application.
#include <algorithm>
#include <cstring>

#include "api/prf.h"
#include "profile/Profile.h"
#include "profile/ProfileStore.h"
#include "profile/ProfileWatcher.h"

using profile::ProfileEntries;
using profile::ProfileStore;
using profile::ProfileValue;

namespace {

bool IsUserProfile(HINI ini) { return ini == HINI_USERPROFILE || ini == HINI_PROFILE; }

// The bytes a query answers with; false when there is nothing to answer.
bool Lookup(PCSZ application, PCSZ key, ProfileValue& out) {
    ProfileEntries entries;
    if (!ProfileStore::Instance().Read(entries)) return false;
    out.clear();
    auto appendName = [&out](const std::string& name) {
        out.insert(out.end(), name.begin(), name.end());
        out.push_back(0);
    };
    if (!application) {
        for (const auto& app : entries) appendName(app.first);
        out.push_back(0);
        return true;
    }
    auto app = entries.find(application);
    if (app == entries.end()) return false;
    if (!key) {
        for (const auto& k : app->second) appendName(k.first);
        out.push_back(0);
        return true;
    }
    auto entry = app->second.find(key);
    if (entry == app->second.end()) return false;
    out = std::move(entry->second);
    return true;
}

}  // namespace

BOOL PrfQueryProfileSize(HINI ini, PCSZ application, PCSZ key, ULONG* size) {
    profile::StartWatching();
    ProfileValue value;
    if (!IsUserProfile(ini) || !size || !Lookup(application, key, value)) return FALSE;
    *size = static_cast<ULONG>(value.size());
    return TRUE;
}

BOOL PrfQueryProfileData(HINI ini, PCSZ application, PCSZ key, PVOID buffer, ULONG* size) {
    profile::StartWatching();
    ProfileValue value;
    if (!IsUserProfile(ini) || !size || !Lookup(application, key, value)) return FALSE;
    if (!buffer && *size) return FALSE;
    // A buffer too small gets what fits, but the call fails, so that no
    // caller takes a cut value for the whole one.
    ULONG copied = std::min<ULONG>(*size, static_cast<ULONG>(value.size()));
    if (copied) std::memcpy(buffer, value.data(), copied);
    *size = copied;
    return copied == value.size() ? TRUE : FALSE;
}

BOOL PrfWriteProfileData(HINI ini, PCSZ application, PCSZ key, const void* data, ULONG size) {
    profile::StartWatching();
    if (!IsUserProfile(ini) || !application || !*application || (key && !*key)) return FALSE;
    if (data && size > ProfileStore::kMaxFileBytes / 3) return FALSE;
    std::string app = application;
    bool ok = ProfileStore::Instance().Update([&](ProfileEntries& entries) {
        if (!key) {
            entries.erase(app);
            return true;
        }
        if (!data) {
            auto found = entries.find(app);
            if (found == entries.end()) return true;
            found->second.erase(key);
            if (found->second.empty()) entries.erase(found);
            return true;
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        entries[app][key] = ProfileValue(bytes, bytes + size);
        return true;
    });
    return ok ? TRUE : FALSE;
}

namespace profile {

void StartWatching() { ProfileWatcher::Instance().Start(); }
void StopWatching() { ProfileWatcher::Instance().Stop(); }
void SetChangeHookForTests(std::function<void()> hook) { ProfileWatcher::Instance().SetHook(std::move(hook)); }
std::string ProfilePath() { return ProfileStore::FilePath(); }

}  // namespace profile
