// File-level helpers shared by the registry store and the profile (INI) functions: the
// configuration folder, atomic replacement of a file, an inter-process lock, UTF-16 text
// conversion and case folding. Internal to platform_win.
#pragma once

#include "platform/win/WinDef.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvreg {

// $QV_CONFIG_DIR, else $XDG_CONFIG_HOME/orvanta, else $HOME/.config/orvanta (read at every call).
std::string ConfigDir();
// Says once a process, on standard error, that the user's settings will not be kept because
// the profile's folder cannot be written (`folder`, with the system's reason when known).
void SaySettingsNotKept(const std::string& folder, int error = 0);
// The errno that keeps a folder from being written (0: it can be): for one still to be made,
// that of its nearest existing ancestor (EACCES where the user may not make it there).
int WhyNotWritable(const std::string& folder);

// Creates the folder and its missing parents; a Win32 error code (0 on success).
DWORD MakeDirs(const std::string& path);

// Reads a whole file; ERROR_FILE_NOT_FOUND when it is missing, the Win32 code of errno on other
// failures, ERROR_FILE_INVALID for a file above `limit` bytes.
DWORD ReadWholeFile(const std::string& path, std::vector<BYTE>& out, size_t limit);

// Replaces `path` with `bytes`: a temporary file in the same folder is written, flushed to disk
// and renamed over the old one, so a failure at any step leaves the previous file as it was.
// A new file gets `newMode` (less the umask); an existing file keeps its permission bits, a
// read-only one is refused (ERROR_ACCESS_DENIED) and a symbolic link is followed.
// Durability::Flushed also waits for the new file and its folder to reach the disk;
// Durability::Replaced only renames (a crash of the process still leaves the old file or the
// new one, whole; a crash of the machine soon after may lose the write).
enum class Durability { Flushed, Replaced };
DWORD WriteFileAtomically(const std::string& path, std::span<const BYTE> bytes, unsigned newMode,
                          Durability durability = Durability::Flushed);

// An exclusive flock on a lock file, held for the object's life.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // Creates the lock file when needed and waits for the lock; a Win32 error code.
    DWORD acquire(const std::string& lockPath);

private:
    int m_fd = -1;
};

DWORD ErrorFromErrno(int err);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Strict UTF-8 to UTF-16; false on any malformed sequence (out is then unspecified).
bool FromUtf8(std::string_view text, std::u16string& out);

// Upper-case form used to compare names without regard to case.
std::u16string FoldCase(std::u16string_view text);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);

// Now as FILETIME ticks (100 ns since 1601-01-01 UTC).
uint64_t FileTimeNow();

// Writes the registry changes this process still holds in memory (before a child process starts,
// so that it sees them).
void WritePendingChanges();

} // namespace qvreg

// Test-only: the Nth write, flush or rename made by WriteFileAtomically from now on fails
// (n = 0 turns it off); RegistryFileStepsForTesting counts the steps taken since then.
void RegistryFailNthFileStepForTesting(int n);
int RegistryFileStepsForTesting();
// Test-only: how many times this process has written a registry store file.
int RegistryStoreWritesForTesting();
// Test-only: how many times this process has read a registry store file whole.
int RegistryStoreReadsForTesting();
