#include "platform/user/ShellDrop.h"

#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The paths of a drop block; empty for a damaged one (a header or list past the block).
std::vector<std::u16string> PathsOf(HDROP drop)
{
    std::vector<std::u16string> out;
    HGLOBAL block = reinterpret_cast<HGLOBAL>(drop);
    const SIZE_T size = block ? GlobalSize(block) : 0;
    const auto* bytes = static_cast<const BYTE*>(block ? GlobalLock(block) : nullptr);
    if (!bytes)
        return out;
    auto u32 = [&](size_t at) { return DWORD(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | DWORD(bytes[at + 3]) << 24); };
    if (size >= 20) {
        const size_t start = u32(0);
        const bool wide = u32(16) != 0;
        const size_t unit = wide ? 2 : 1;
        std::u16string current;
        for (size_t at = start; at >= 20 && at + unit <= size; at += unit) {
            const char16_t c = wide ? char16_t(bytes[at] | bytes[at + 1] << 8) : char16_t(bytes[at]);
            if (c != 0) {
                current += c;
                continue;
            }
            if (current.empty())
                break; // the list's second zero
            out.push_back(std::move(current));
            current.clear();
        }
    }
    GlobalUnlock(block);
    return out;
}

} // namespace

void DragAcceptFiles(HWND hWnd, BOOL fAccept)
{
    if (!hWnd)
        return;
    const LONG_PTR style = GetWindowLongPtrW(hWnd, GWL_EXSTYLE);
    SetWindowLongPtrW(hWnd, GWL_EXSTYLE, fAccept ? style | WS_EX_ACCEPTFILES : style & ~LONG_PTR(WS_EX_ACCEPTFILES));
}

UINT DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch)
{
    const std::vector<std::u16string> paths = PathsOf(hDrop);
    if (iFile == 0xFFFFFFFFu)
        return UINT(paths.size());
    if (iFile >= paths.size())
        return 0;
    const std::u16string& path = paths[iFile];
    if (lpszFile && cch > 0) {
        const size_t n = std::min<size_t>(path.size(), cch - 1);
        path.copy(lpszFile, n);
        lpszFile[n] = 0;
        return UINT(n);
    }
    return UINT(path.size());
}

void DragFinish(HDROP hDrop)
{
    if (hDrop)
        GlobalFree(reinterpret_cast<HGLOBAL>(hDrop));
}
