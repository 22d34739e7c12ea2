/*
 * Fixes the marker's full path once, under a mutex, for the existence test to share, and reads
 * registry values in two queries, the first for the size and the second for the data.
 */
#include "libs/qvcore/files/PortableMarker.h"

#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <mutex>

namespace qvcore {

namespace {
std::mutex g_mutex;
CString g_path;
bool g_fixed = false;
} // namespace

CString PortableMarkerPath()
{
    std::lock_guard lock(g_mutex);
    if (!g_fixed) {
        WCHAR full[MAX_PATH] = {};
        DWORD n = GetFullPathNameW(u".\\office_portable.ini", MAX_PATH, full, nullptr);
        // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small,
        // so both cases fall back to the relative name.
        g_path = n > 0 && n < MAX_PATH ? CString(full) : CString(u".\\office_portable.ini");
        g_fixed = true;
    }
    return g_path;
}

bool IsPortable()
{
    CString path = PortableMarkerPath();
    // A folder of that name does not count as the marker.
    return PathFileExistsW(path) && !PathIsDirectoryW(path);
}

void ResetPortableMarkerForTesting()
{
    std::lock_guard lock(g_mutex);
    g_fixed = false;
    g_path.Empty();
}

LONG ReadRegistryValueBuffer(HKEY root, LPCWSTR subKey, LPCWSTR valueName, BYTE** buffer, DWORD* length)
{
    if (!buffer || !length)
        return ERROR_INVALID_PARAMETER;
    *buffer = nullptr;
    *length = 0;
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(root, subKey, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD type = 0, size = 0;
    rc = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size);
    if (rc == ERROR_SUCCESS) {
        // A value of no bytes still gets a one-byte buffer, so success hands back a non-null
        // pointer with length 0.
        auto* data = new BYTE[size ? size : 1];
        rc = RegQueryValueExW(key, valueName, nullptr, &type, data, &size);
        if (rc == ERROR_SUCCESS) {
            *buffer = data;
            *length = size;
        } else {
            delete[] data;
        }
    }
    RegCloseKey(key);
    return rc;
}

} // namespace qvcore
