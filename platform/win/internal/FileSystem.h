// Helpers shared by the file, path and process functions. Internal to platform_win.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qvwin::detail {

// $HOME, else the password database's home folder of this user ("/tmp" without either).
std::string HomeFolder();

// The descriptor behind a CreateFileW handle, -1 for anything else.
int FileDescriptorOf(HANDLE handle);

// "." and ".." resolved after the root; ".." never climbs above it. Separators become '\'.
std::u16string CanonicalWindowsPath(std::u16string_view path);

// errno of a call on `linuxPath` -> Win32 error; ENOENT is ERROR_PATH_NOT_FOUND when the
// parent folder is missing too.
DWORD ErrorForPath(int error, const std::string& linuxPath);

constexpr int64_t kUnixEpochIn100ns = 116444736000000000LL; // 1970-01-01 as FILETIME

inline FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds)
{
    uint64_t t = static_cast<uint64_t>(seconds * 10000000LL + nanoseconds / 100 + kUnixEpochIn100ns);
    return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

inline uint64_t FileTimeValue(const FILETIME& ft)
{
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

inline void UnixFromFileTime(const FILETIME& ft, int64_t& seconds, int64_t& nanoseconds)
{
    int64_t t = static_cast<int64_t>(FileTimeValue(ft)) - kUnixEpochIn100ns;
    seconds = t / 10000000LL;
    int64_t rest = t % 10000000LL;
    if (rest < 0) {
        rest += 10000000LL;
        --seconds;
    }
    nanoseconds = rest * 100;
}

} // namespace qvwin::detail
