#include "platform/user/Clipboard.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/Atom.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/LastError.h"
#include "platform/win/Thread.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <mutex>
#include <vector>

namespace {

struct Format {
    UINT id;
    HANDLE data; // null: promised, rendered on demand
};

struct Board {
    std::mutex mu;
    DWORD openThread = 0;
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    std::vector<Format> formats;
    DWORD sequence = 1;
    DWORD sequenceAtOpen = 0;
    bool rendering = false;
};

Board& board()
{
    static auto* b = new Board;
    return *b;
}

void freeData(UINT id, HANDLE h)
{
    if (!h)
        return;
    if (id == CF_BITMAP || id == CF_PALETTE || id == CF_ENHMETAFILE || (id >= CF_GDIOBJFIRST && id <= CF_GDIOBJLAST))
        DeleteObject(h);
    else if (id != CF_OWNERDISPLAY)
        GlobalFree(h);
}

Format* findLocked(UINT id)
{
    for (Format& f : board().formats)
        if (f.id == id)
            return &f;
    return nullptr;
}

bool openByCaller()
{
    Board& b = board();
    return b.openThread == GetCurrentThreadId() || b.rendering;
}

} // namespace

namespace qvuser {

// Called when a window dies: an owner with promised formats renders them all first.
void clipboardOwnerDestroying(HWND h)
{
    Board& b = board();
    bool promised = false;
    {
        std::lock_guard g(b.mu);
        if (b.owner != h)
            return;
        for (const Format& f : b.formats)
            promised |= f.data == nullptr;
    }
    if (promised) {
        {
            std::lock_guard g(b.mu);
            b.rendering = true;
        }
        SendMessageW(h, WM_RENDERALLFORMATS, 0, 0);
        std::lock_guard g(b.mu);
        b.rendering = false;
    }
    std::lock_guard g(b.mu);
    std::erase_if(b.formats, [](const Format& f) { return f.data == nullptr; });
    b.owner = nullptr;
}

namespace {

// The data of the first of two formats the clipboard holds, asked of its owner when promised;
// null when it holds neither (`id` is the one found).
HANDLE dataForDisplay(UINT first, UINT second, UINT& id)
{
    Board& b = board();
    HANDLE data = nullptr;
    HWND owner = nullptr;
    {
        std::lock_guard g(b.mu);
        id = first;
        Format* f = findLocked(first);
        if (!f) {
            f = findLocked(second);
            id = second;
        }
        if (!f)
            return nullptr;
        data = f->data;
        if (!data && b.owner && !b.rendering) {
            owner = b.owner;
            b.rendering = true;
        }
    }
    if (owner) {
        SendMessageW(owner, WM_RENDERFORMAT, id, 0);
        std::lock_guard g(b.mu);
        b.rendering = false;
        Format* f = findLocked(id);
        data = f ? f->data : nullptr;
    }
    return data;
}

} // namespace

bool clipboardPictureForDisplay(std::vector<uint8_t>& file, bool probe, PictureFile kind)
{
    Board& b = board();
    if (probe) {
        std::lock_guard g(b.mu);
        return findLocked(CF_DIB) || findLocked(CF_BITMAP);
    }
    UINT id = 0;
    HANDLE data = dataForDisplay(CF_DIB, CF_BITMAP, id);
    if (!data)
        return false;
    std::lock_guard g(b.mu);
    return clipboardPictureFile(id, data, kind, file);
}

std::vector<UINT> clipboardRegisteredFormats()
{
    std::lock_guard g(board().mu);
    std::vector<UINT> ids;
    for (const Format& f : board().formats)
        if (f.id >= 0xC000 && f.id <= 0xFFFF)
            ids.push_back(f.id);
    return ids;
}

bool clipboardRegisteredForDisplay(UINT id, std::string& bytes)
{
    UINT found = 0;
    HANDLE data = id >= 0xC000 && id <= 0xFFFF ? dataForDisplay(id, id, found) : nullptr;
    if (!data)
        return false;
    std::lock_guard g(board().mu);
    const auto* p = static_cast<const char*>(GlobalLock(data));
    if (!p)
        return false;
    bytes.assign(p, GlobalSize(data));
    GlobalUnlock(data);
    return true;
}

bool clipboardTextForDisplay(std::u16string& text)
{
    Board& b = board();
    UINT id = 0;
    HANDLE data = dataForDisplay(CF_UNICODETEXT, CF_TEXT, id);
    if (!data)
        return false;
    std::lock_guard g(b.mu);
    HANDLE wide = id == CF_UNICODETEXT ? data : clipboardConvertText(data, CF_UNICODETEXT);
    if (!wide)
        return false;
    const size_t units = GlobalSize(wide) / sizeof(char16_t);
    if (const auto* p = static_cast<const char16_t*>(GlobalLock(wide))) {
        size_t n = 0;
        while (n < units && p[n])
            ++n;
        text.assign(p, n);
        GlobalUnlock(wide);
    }
    if (wide != data)
        GlobalFree(wide);
    return true;
}

bool clipboardMetafileForDisplay(std::string& bytes, bool probe)
{
    Board& b = board();
    if (probe) {
        std::lock_guard g(b.mu);
        return findLocked(CF_ENHMETAFILE) != nullptr;
    }
    UINT id = 0;
    auto* emf = static_cast<HENHMETAFILE>(dataForDisplay(CF_ENHMETAFILE, CF_ENHMETAFILE, id));
    if (!emf)
        return false;
    std::lock_guard g(b.mu);
    const UINT size = GetEnhMetaFileBits(emf, 0, nullptr);
    bytes.assign(size, '\0');
    return size && GetEnhMetaFileBits(emf, size, reinterpret_cast<BYTE*>(bytes.data())) == size;
}

void clipboardTakeFromDisplay(const std::u16string* text, const std::vector<uint8_t>* picture,
                              const std::vector<NamedClipboardData>& registered, const std::string* metafile)
{
    Board& b = board();
    std::vector<Format> taken;
    if (text) {
        HANDLE mem = GlobalAlloc(GMEM_MOVEABLE, (text->size() + 1) * sizeof(char16_t));
        if (auto* p = static_cast<char16_t*>(GlobalLock(mem))) {
            std::memcpy(p, text->c_str(), (text->size() + 1) * sizeof(char16_t));
            GlobalUnlock(mem);
            taken.push_back(Format{CF_UNICODETEXT, mem});
        } else if (mem) {
            GlobalFree(mem);
        }
    }
    HANDLE dib = nullptr;
    HBITMAP bitmap = nullptr;
    if (picture && clipboardPictureFromFile(*picture, dib, bitmap)) {
        taken.push_back(Format{CF_DIB, dib});
        if (bitmap)
            taken.push_back(Format{CF_BITMAP, bitmap});
    }
    if (metafile) {
        // Checked whole before anything plays it.
        HENHMETAFILE emf = metafile->size() <= 0x7FFFFFFF
                               ? SetEnhMetaFileBits(UINT(metafile->size()), reinterpret_cast<const BYTE*>(metafile->data()))
                               : nullptr;
        if (emf)
            taken.push_back(Format{CF_ENHMETAFILE, emf});
        else
            std::fprintf(stderr, "The clipboard's enhanced metafile from another program is damaged (%zu bytes): not "
                                 "taken\n",
                         metafile->size());
    }
    for (const NamedClipboardData& r : registered) {
        HANDLE mem = GlobalAlloc(GMEM_MOVEABLE, r.bytes.size());
        if (auto* p = static_cast<char*>(GlobalLock(mem))) {
            std::memcpy(p, r.bytes.data(), r.bytes.size());
            GlobalUnlock(mem);
            taken.push_back(Format{r.id, mem});
        } else if (mem) {
            GlobalFree(mem);
        }
    }
    if (taken.empty())
        return;
    HWND previous;
    std::vector<Format> old;
    {
        std::lock_guard g(b.mu);
        // The same again changes nothing (the sequence number stays): a bitmap is made anew only
        // with its DIB, so the memory formats decide.
        bool same = !b.owner && b.formats.size() == taken.size();
        for (size_t i = 0; same && i < taken.size(); ++i) {
            const Format& f = b.formats[i];
            same = f.id == taken[i].id && f.data;
            if (same && f.id == CF_ENHMETAFILE) {
                const UINT n = GetEnhMetaFileBits(static_cast<HENHMETAFILE>(f.data), 0, nullptr);
                std::vector<BYTE> x(n), y(n);
                same = n && GetEnhMetaFileBits(static_cast<HENHMETAFILE>(taken[i].data), 0, nullptr) == n &&
                       GetEnhMetaFileBits(static_cast<HENHMETAFILE>(f.data), n, x.data()) == n &&
                       GetEnhMetaFileBits(static_cast<HENHMETAFILE>(taken[i].data), n, y.data()) == n && x == y;
                continue;
            }
            if (!same || f.id == CF_BITMAP)
                continue;
            const SIZE_T n = GlobalSize(taken[i].data);
            const void* x = GlobalLock(f.data);
            const void* y = GlobalLock(taken[i].data);
            // text to its terminator (its block may be larger), a picture whole
            same = x && y && (f.id == CF_UNICODETEXT ? GlobalSize(f.data) >= n : GlobalSize(f.data) == n) &&
                   std::memcmp(x, y, n) == 0;
            GlobalUnlock(f.data);
            GlobalUnlock(taken[i].data);
        }
        if (same) {
            old.swap(taken);
            previous = nullptr;
        } else {
            previous = b.owner;
            old.swap(b.formats);
            b.owner = nullptr;
            b.formats = std::move(taken);
            ++b.sequence;
        }
    }
    if (previous)
        SendMessageW(previous, WM_DESTROYCLIPBOARD, 0, 0);
    for (const Format& f : old)
        freeData(f.id, f.data);
}

} // namespace qvuser

UINT RegisterClipboardFormatW(LPCWSTR name)
{
    if (!name || !*name || IS_INTRESOURCE(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return GlobalAddAtomW(name);
}

int GetClipboardFormatNameW(UINT format, LPWSTR buf, int max)
{
    if (format < 0xC000 || format > 0xFFFF)
        return 0;
    return (int)GlobalGetAtomNameW((ATOM)format, buf, max);
}

BOOL OpenClipboard(HWND h)
{
    Board& b = board();
    {
        std::lock_guard g(b.mu);
        DWORD me = GetCurrentThreadId();
        if (b.openThread && b.openThread != me) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        b.openThread = me;
        b.openWindow = h;
    }
    // Text copied in another program of the display is what this one finds.
    qvuser::displayClipboardImport();
    std::lock_guard g(b.mu);
    b.sequenceAtOpen = b.sequence;
    return TRUE;
}

BOOL CloseClipboard()
{
    Board& b = board();
    bool newText = false;
    {
        std::lock_guard g(b.mu);
        if (b.openThread != GetCurrentThreadId()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        b.openThread = 0;
        b.openWindow = nullptr;
        newText = b.sequence != b.sequenceAtOpen && (findLocked(CF_UNICODETEXT) || findLocked(CF_TEXT) ||
                                                     findLocked(CF_DIB) || findLocked(CF_BITMAP) ||
                                                     findLocked(CF_ENHMETAFILE) ||
                                                     std::ranges::any_of(b.formats, [](const Format& f) {
                                                         return f.id >= 0xC000 && f.id <= 0xFFFF;
                                                     }));
    }
    if (newText)
        qvuser::displayClipboardChanged();
    return TRUE;
}

BOOL EmptyClipboard()
{
    Board& b = board();
    HWND previous;
    std::vector<Format> old;
    {
        std::lock_guard g(b.mu);
        if (b.openThread != GetCurrentThreadId()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        previous = b.owner;
        old.swap(b.formats);
        b.owner = b.openWindow;
        ++b.sequence;
    }
    if (previous)
        SendMessageW(previous, WM_DESTROYCLIPBOARD, 0, 0);
    for (const Format& f : old)
        freeData(f.id, f.data);
    return TRUE;
}

HANDLE SetClipboardData(UINT id, HANDLE data)
{
    Board& b = board();
    HANDLE replaced = nullptr;
    {
        std::lock_guard g(b.mu);
        if (!openByCaller()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
        if (id == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (Format* f = findLocked(id)) {
            replaced = f->data;
            f->data = data;
        } else {
            b.formats.push_back(Format{id, data});
        }
        ++b.sequence;
    }
    if (replaced != data)
        freeData(id, replaced);
    return data ? data : nullptr;
}

HANDLE GetClipboardData(UINT id)
{
    Board& b = board();
    HWND owner = nullptr;
    bool render = false;
    {
        std::lock_guard g(b.mu);
        if (b.openThread != GetCurrentThreadId()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
        Format* f = findLocked(id);
        if (f && f->data)
            return f->data;
        if (f && b.owner) {
            owner = b.owner;
            render = true;
            b.rendering = true;
        }
    }
    if (render) {
        SendMessageW(owner, WM_RENDERFORMAT, id, 0);
        std::lock_guard g(b.mu);
        b.rendering = false;
        Format* f = findLocked(id);
        return f ? f->data : nullptr;
    }
    if (id == CF_TEXT || id == CF_UNICODETEXT) {
        UINT other = id == CF_TEXT ? CF_UNICODETEXT : CF_TEXT;
        HANDLE src = nullptr;
        {
            std::lock_guard g(b.mu);
            if (Format* f = findLocked(other))
                src = f->data;
        }
        if (!src && IsClipboardFormatAvailable(other))
            src = GetClipboardData(other);
        if (!src)
            return nullptr;
        HANDLE made = qvuser::clipboardConvertText(src, id);
        if (!made)
            return nullptr;
        std::lock_guard g(b.mu);
        b.formats.push_back(Format{id, made});
        return made;
    }
    return nullptr;
}

UINT EnumClipboardFormats(UINT format)
{
    Board& b = board();
    std::lock_guard g(b.mu);
    if (b.openThread != GetCurrentThreadId()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    auto& fs = b.formats;
    if (format == 0)
        return fs.empty() ? 0 : fs.front().id;
    for (size_t i = 0; i + 1 < fs.size(); ++i)
        if (fs[i].id == format)
            return fs[i + 1].id;
    return 0;
}

int CountClipboardFormats()
{
    std::lock_guard g(board().mu);
    return (int)board().formats.size();
}

BOOL IsClipboardFormatAvailable(UINT id)
{
    {
        std::lock_guard g(board().mu);
        if (findLocked(id))
            return TRUE;
        if (id == CF_TEXT && findLocked(CF_UNICODETEXT))
            return TRUE;
        if (id == CF_UNICODETEXT && findLocked(CF_TEXT))
            return TRUE;
    }
    return qvuser::displayClipboardForeign(id);
}

HWND GetClipboardOwner()
{
    std::lock_guard g(board().mu);
    return board().owner;
}

HWND GetOpenClipboardWindow()
{
    std::lock_guard g(board().mu);
    return board().openThread ? board().openWindow : nullptr;
}

DWORD GetClipboardSequenceNumber()
{
    std::lock_guard g(board().mu);
    return board().sequence;
}
