// The user profile on disk: one file, moxtii/profile.ini under
// $XDG_CONFIG_HOME (or ~/.config), read whole at every query and replaced
// whole at every change.
//
// A change re-reads the file under an exclusive lock of its folder (which
// other processes of the program take too), so entries they wrote
// meanwhile are kept, and replaces it atomically: a temporary file in the
// same folder, written unnamed where the file system can (O_TMPFILE),
// synced, named and renamed over the old one. A failure at any step (full
// disk, unwritable folder) leaves the old file as it was. A writer killed
// between naming its temporary file and the rename leaves it behind; the
// next write removes such leftovers once they are a minute old.
// When the old file held anything the new one would not reproduce (damage,
// a person's comments, a cut), it is kept beside it as profile.ini.bak.
//
// Thread-safe: changes within the process are serialised by one mutex;
// reads take no lock, since a rename never shows a half-written file.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "profile/ProfileText.h"

namespace profile {

class ProfileStore {
public:
    // A larger file is foreign; only its first part is read.
    static constexpr size_t kMaxFileBytes = 16u << 20;
    static constexpr const char* kFileName = "profile.ini";
    static constexpr const char* kBackupName = "profile.ini.bak";

    static ProfileStore& Instance();

    // The folder and file for the environment as it is now; "" when no
    // home can be found.
    static std::string Folder();
    static std::string FilePath();
    // Creates the folder and its parents as needed; true when it is one.
    static bool MakeFolders(const std::string& path);

    // The entries the file holds now, as far as it is sound. A missing file
    // holds none; false when the file exists but cannot be read at all (a
    // directory, a pipe, no permission).
    bool Read(ProfileEntries& entries) const;

    // Applies change to the entries read afresh and, when they differ
    // afterwards, writes them. change returns the operation's success; when
    // it leaves the entries as they were, nothing is written. False when
    // change fails or the file cannot be read or replaced.
    bool Update(const std::function<bool(ProfileEntries&)>& change);

private:
    ProfileStore();

    std::mutex mutex_;  // serialises Update within the process
};

}  // namespace profile
