#include "apps/qvcalc/exchange/ReplaceFile.h"

#include "platform/win/File.h"
#include "platform/win/Handle.h"

#include <algorithm>
#include <string>

bool WriteFileReplacing(std::u16string_view path, std::span<const BYTE> bytes)
{
    const std::u16string name(path);
    const std::u16string temp = name + u".qvtmp~";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 20));
        DWORD wrote = 0;
        ok = WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) && wrote == chunk;
        done += wrote;
    }
    ok = CloseHandle(h) && ok;
    if (ok)
        ok = MoveFileExW(temp.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok;
}
