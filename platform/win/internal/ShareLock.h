// Share modes between processes: each open handle holds shared record locks on bytes far past
// any data, one byte for each right it has and one for each sharing it refuses; an open tests
// the bytes of the other side. Internal to platform_win.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

namespace qvwin::detail {

// Takes the locks of a new handle on the file at `path`. Answers the descriptor that holds
// them (close it to let go), -1 when the file cannot carry locks (no read permission, not a
// regular file: then only this process's checks apply), or -2 when a handle of another
// process conflicts.
int AcquireShareLocks(const std::string& path, bool read, bool write, bool del, DWORD share);
// Whether a handle of another process refuses the given use of the file.
bool ForeignShareConflict(const std::string& path, bool read, bool write, bool del);

} // namespace qvwin::detail
