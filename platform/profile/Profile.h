// The user profile's contract with the rest of the layer. The Prf* calls of
// api/prf.h are implemented here over one file (see ProfileStore.h).
//
// Change notification: a thread of this folder watches the profile's folder
// and, when the file changes on disk (written by any process of the
// program, or edited by a person), posts PL_ALTERED with both parameters 0
// to every top-level window of this process. A burst of changes (a save of
// several entries, an editor's write) gives one message, about a tenth of a
// second after the burst ends. The thread never keeps the process alive and
// ends with it.
//
// The folder (a name without an ending: its .h and .cpp):
//   Profile.h       this contract
//   Prf.cpp         the Prf* calls over the store
//   ProfileStore    the profile file: where it is, read whole, replaced atomically
//   ProfileText     the file's text: sections and "key = hex bytes" lines
//   ProfileWatcher  the inotify thread that posts PL_ALTERED
#pragma once

#include <functional>
#include <string>

namespace profile {

// Starts the watcher once per process, and points it at the profile's
// folder as the environment names it now (creating the folder so that it
// can be watched). Cheap after the first call; any thread may call it.
// Called by WinInitialize and WinCreateMsgQueue, and by every Prf* call;
// never with the layer lock held, since the first call asks the window layer
// for its top-level windows.
void StartWatching();

// Stops the watcher and waits for its thread; a later StartWatching starts
// a new one.
void StopWatching();

// Tests: called on the watcher's thread after each notification, once
// PL_ALTERED has been posted. An empty function removes the hook.
void SetChangeHookForTests(std::function<void()> hook);

// The profile file's path for the environment as it is now.
std::string ProfilePath();

}  // namespace profile
