// The single-instance lock and the request that raises the running instance.
//
// CreateMutexA(name) takes a per-user lock named after the text: a lock file
// in a private folder (mode 0700, owned by the user: $XDG_RUNTIME_DIR/tilvaran,
// else /tmp/tilvaran-UID). When another process holds it, the handle is still
// returned and GetLastError reports ERROR_ALREADY_EXISTS. When the lock cannot
// be taken for sure (the folder is not private, a folder, a link or another
// file that is not a regular one has the lock file's name), no handle is
// returned, GetLastError reports ERROR_ACCESS_DENIED and LastLockFailure says
// why. The lock is released only when the process ends (the handle is never
// closed).
//
// The holder listens on a Unix socket (abstract name, per user and lock name)
// for the one request "raise"; it accepts it only from a peer of its own user
// id and then restores and raises its top-level windows. The listener is
// polled by the message queue on the main thread.
#pragma once

#include <string>

#include "platform/WinTypes.h"

namespace platform {

HANDLE CreateMutexA(void* attributes, BOOL initialOwner, const char* name);
DWORD GetLastError();
// Why the last CreateMutexA returned no handle ("" when it did).
std::string LastLockFailure();
void SetLastError(DWORD error);

// Sends the raise request to the instance holding the lock `name`. Returns
// true when a listener took it.
bool SendRaiseRequest(const std::string& name);
// Whether another process holds the lock `name` (an earlier CreateMutexA of
// this process reported ERROR_ALREADY_EXISTS for it).
bool IsHeldElsewhere(const std::string& name);
// The name of the lock most recently found held elsewhere ("" when none).
std::string LastLockHeldElsewhere();
// Handles raise requests that are waiting (called by the message queue).
void PollRaiseRequests();

// The private folder of the locks (created on demand; empty when unsafe).
std::string LockFolder();

// The name of the lock `name` kept for one folder: the folder's canonical
// path (of the part that exists, the rest as written) joins the name, so
// that two runs hold the same lock exactly when they use the same folder,
// whichever way its path is spelled.
std::string FolderLockName(const std::string& name, const std::string& folder);

}  // namespace platform
