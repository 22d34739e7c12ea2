#include "platform/win/File16.h"

#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

HANDLE ToHandle(HFILE h)
{
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(h));
}

} // namespace

HFILE OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle)
{
    if (!lpFileName || !lpReOpenBuff || uStyle != OF_READ) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HFILE_ERROR;
    }
    std::memset(lpReOpenBuff, 0, sizeof(OFSTRUCT));
    lpReOpenBuff->cBytes = static_cast<BYTE>(sizeof(OFSTRUCT));
    lpReOpenBuff->fFixedDisk = 1;
    const size_t length = std::strlen(lpFileName);
    if (length == 0 || length >= OFS_MAXPATHNAME) {
        lpReOpenBuff->nErrCode = static_cast<WORD>(length ? ERROR_FILENAME_EXCED_RANGE : ERROR_FILE_NOT_FOUND);
        SetLastError(lpReOpenBuff->nErrCode);
        return HFILE_ERROR;
    }
    const int n = MultiByteToWideChar(CP_ACP, 0, lpFileName, static_cast<int>(length), nullptr, 0);
    std::u16string name(static_cast<size_t>(n > 0 ? n : 0), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, lpFileName, static_cast<int>(length), name.data(), n);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        lpReOpenBuff->nErrCode = static_cast<WORD>(GetLastError());
        return HFILE_ERROR;
    }
    const intptr_t value = reinterpret_cast<intptr_t>(h);
    if (value <= 0 || value > INT32_MAX) {
        CloseHandle(h);
        lpReOpenBuff->nErrCode = ERROR_TOO_MANY_OPEN_FILES;
        SetLastError(ERROR_TOO_MANY_OPEN_FILES);
        return HFILE_ERROR;
    }
    std::memcpy(lpReOpenBuff->szPathName, lpFileName, length + 1);
    return static_cast<HFILE>(value);
}

LONG _llseek(HFILE hFile, LONG lOffset, int iOrigin)
{
    LARGE_INTEGER distance;
    distance.QuadPart = lOffset;
    LARGE_INTEGER pos;
    if (!SetFilePointerEx(ToHandle(hFile), distance, &pos, static_cast<DWORD>(iOrigin)) || pos.QuadPart > INT32_MAX)
        return HFILE_ERROR;
    return static_cast<LONG>(pos.QuadPart);
}

UINT _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes)
{
    DWORD read = 0;
    if (!ReadFile(ToHandle(hFile), lpBuffer, uBytes, &read, nullptr))
        return static_cast<UINT>(HFILE_ERROR);
    return read;
}

HFILE _lclose(HFILE hFile)
{
    return CloseHandle(ToHandle(hFile)) ? 0 : HFILE_ERROR;
}
