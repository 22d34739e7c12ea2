// An ILockBytes over an open file descriptor: the bytes behind a compound file on disk.
#pragma once

#include "platform/com/ObjIdl.h"

#include <string>

namespace qvcom::storage {

// Takes ownership of fd (closed on the last release).
ILockBytes* NewFileLockBytes(int fd, bool writable);

// Test hook: the nth file operation (write, sync or rename) of a later save fails; 0 turns it off.
void FailNthFileOperationForTesting(int n);
// True when the hook says the current operation fails (counts the operation).
bool FileOperationFailsForTesting();
// Test hook: called when a save's bytes are written and synced, before they take the target's
// name (what a save killed at that moment leaves behind); null turns it off.
void SetSaveWrittenHookForTesting(void (*hook)());
void SaveWrittenForTesting();

} // namespace qvcom::storage
