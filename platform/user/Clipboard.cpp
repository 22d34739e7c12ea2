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
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Where a format's data comes from: its owner in this process (held, or promised and rendered
// on demand), another program of the display (asked when first wanted), or another format of
// the clipboard (made from it when first wanted, as Windows makes them).
enum class Source : uint8_t { own, foreign, made };

struct Format {
    UINT id;
    HANDLE data; // null: not there yet
    Source source = Source::own;
    bool asked = false; // of another program: asked once, whatever came of it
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
    // The display's CLIPBOARD owner the board has caught up with; while `foreign`, the formats
    // are that program's (listed once asked about).
    uint64_t generation = 0;
    bool foreign = false;
    bool listed = false;
};

Board& board()
{
    static auto* b = new Board;
    return *b;
}

const qvuser::ForeignClipboardForTesting* g_foreignForTesting = nullptr;

uint64_t foreignGeneration()
{
    return g_foreignForTesting ? g_foreignForTesting->generation() : qvuser::displayClipboardGeneration();
}

std::vector<UINT> foreignFormats(uint64_t generation)
{
    return g_foreignForTesting ? g_foreignForTesting->formats(generation) : qvuser::displayClipboardFormats(generation);
}

bool foreignFetch(uint64_t generation, UINT id, std::string& bytes)
{
    return g_foreignForTesting ? g_foreignForTesting->fetch(generation, id, bytes)
                               : qvuser::displayClipboardFetch(generation, id, bytes);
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

// The formats a format is made from when the clipboard lacks it, the best first: the text
// formats from one another, a DIB and a bitmap from each other.
std::span<const UINT> sourcesOf(UINT id)
{
    static const UINT forText[] = {CF_UNICODETEXT, CF_OEMTEXT};
    static const UINT forOem[] = {CF_UNICODETEXT, CF_TEXT};
    static const UINT forUnicode[] = {CF_TEXT, CF_OEMTEXT};
    static const UINT forBitmap[] = {CF_DIB};
    static const UINT forDib[] = {CF_BITMAP};
    switch (id) {
    case CF_TEXT: return forText;
    case CF_OEMTEXT: return forOem;
    case CF_UNICODETEXT: return forUnicode;
    case CF_BITMAP: return forBitmap;
    case CF_DIB: return forDib;
    }
    return {};
}

// `to` made from another format's data; null when it cannot be.
HANDLE makeFrom(HANDLE data, UINT from, UINT to)
{
    if (to == CF_BITMAP)
        return qvuser::clipboardBitmapFromDib(data);
    if (to == CF_DIB)
        return qvuser::clipboardDibFromBitmap(static_cast<HBITMAP>(data));
    return qvuser::clipboardConvertText(data, from, to);
}

// The clipboard holds the format itself (not another program's).
bool holdsOwnLocked(UINT id)
{
    const Format* f = findLocked(id);
    return f && f->source == Source::own;
}

bool availableLocked(UINT id)
{
    if (findLocked(id))
        return true;
    return std::ranges::any_of(sourcesOf(id), [](UINT from) { return findLocked(from) != nullptr; });
}

// Catches the board up with the display: when another program took CLIPBOARD (or left it
// without an owner), the formats become that program's, as its EmptyClipboard makes them on
// Windows, and the previous owner gets WM_DESTROYCLIPBOARD. Not while the clipboard is open,
// except to the thread opening it: what was opened stays as it was until it is closed.
void catchUp(bool opening)
{
    Board& b = board();
    {
        std::lock_guard g(b.mu);
        if (b.openThread && !opening)
            return;
    }
    const uint64_t generation = foreignGeneration();
    HWND previous = nullptr;
    std::vector<Format> old;
    {
        std::lock_guard g(b.mu);
        if (generation == b.generation || (b.openThread && b.openThread != GetCurrentThreadId()))
            return;
        previous = b.owner;
        old.swap(b.formats);
        b.owner = nullptr;
        b.generation = generation;
        b.foreign = true;
        b.listed = false;
        ++b.sequence;
    }
    if (previous)
        SendMessageW(previous, WM_DESTROYCLIPBOARD, 0, 0);
    for (const Format& f : old)
        freeData(f.id, f.data);
}

// Another program's formats, asked of it the first time they matter.
void listForeign()
{
    Board& b = board();
    uint64_t generation;
    {
        std::lock_guard g(b.mu);
        if (!b.foreign || b.listed)
            return;
        generation = b.generation;
    }
    const std::vector<UINT> offered = foreignFormats(generation);
    std::lock_guard g(b.mu);
    if (!b.foreign || b.listed || b.generation != generation)
        return;
    for (UINT id : offered) {
        if (findLocked(id))
            continue;
        b.formats.push_back(Format{id, nullptr, Source::foreign});
        if (id == CF_DIB && !findLocked(CF_BITMAP))
            b.formats.push_back(Format{CF_BITMAP, nullptr, Source::made});
    }
    b.listed = true;
}

// A format's data as the clipboard holds it, rendered by its owner or asked of another program
// when not yet there; null when it is not there or cannot be had. Made from no other format.
HANDLE dataOf(UINT id)
{
    Board& b = board();
    HWND owner = nullptr;
    uint64_t generation = 0;
    bool fetch = false;
    {
        std::lock_guard g(b.mu);
        Format* f = findLocked(id);
        if (!f || f->data)
            return f ? f->data : nullptr;
        if (f->source == Source::foreign && !f->asked && b.foreign) {
            // Asked once: a program that refused, stayed silent or sent too much is not asked again.
            f->asked = true;
            generation = b.generation;
            fetch = true;
        } else if (f->source == Source::own && b.owner) {
            owner = b.owner;
            b.rendering = true;
        }
    }
    if (owner) {
        SendMessageW(owner, WM_RENDERFORMAT, id, 0);
        std::lock_guard g(b.mu);
        b.rendering = false;
        Format* f = findLocked(id);
        return f ? f->data : nullptr;
    }
    if (!fetch)
        return nullptr;
    std::string bytes;
    HANDLE got = foreignFetch(generation, id, bytes) ? qvuser::clipboardFromForeign(id, bytes) : nullptr;
    std::lock_guard g(b.mu);
    Format* f = findLocked(id);
    if (!f || f->data || !b.foreign || b.generation != generation) {
        freeData(id, got);
        return f ? f->data : nullptr;
    }
    f->data = got;
    return got;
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

void clipboardSetForeignForTesting(const ForeignClipboardForTesting* source)
{
    g_foreignForTesting = source;
    // The board starts again from what the new source says.
    Board& b = board();
    std::vector<Format> old;
    {
        std::lock_guard g(b.mu);
        old.swap(b.formats);
        b.owner = nullptr;
        b.generation = 0;
        b.foreign = false;
        b.listed = false;
        ++b.sequence;
    }
    for (const Format& f : old)
        freeData(f.id, f.data);
}

HANDLE clipboardFromForeign(UINT format, std::string_view bytes)
{
    switch (format) {
    case CF_UNICODETEXT: return clipboardTextFromUtf8(bytes);
    case CF_DIB: return clipboardPictureFromFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    case CF_ENHMETAFILE: {
        // Checked whole before anything plays it.
        HENHMETAFILE emf = bytes.size() <= 0x7FFFFFFF
                               ? SetEnhMetaFileBits(UINT(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()))
                               : nullptr;
        if (!emf)
            std::fprintf(stderr, "The clipboard's enhanced metafile from another program is damaged (%zu bytes): not "
                                 "taken\n",
                         bytes.size());
        return emf;
    }
    }
    if (format < 0xC000 || format > 0xFFFF)
        return nullptr;
    HANDLE mem = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    auto* p = static_cast<char*>(GlobalLock(mem));
    if (!p) {
        if (mem)
            GlobalFree(mem);
        return nullptr;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(mem);
    return mem;
}

namespace {

// The data of the first of two formats the clipboard holds, asked of its owner when promised;
// null when it holds neither (`id` is the one found). Only the clipboard's own: while another
// program's formats are there, this program gives none to others.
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
        if (!f || f->source != Source::own)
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
        return holdsOwnLocked(CF_DIB) || holdsOwnLocked(CF_BITMAP);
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
        if (f.id >= 0xC000 && f.id <= 0xFFFF && f.source == Source::own)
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

bool clipboardTextForDisplay(std::u16string& text, bool probe)
{
    Board& b = board();
    if (probe) {
        std::lock_guard g(b.mu);
        return holdsOwnLocked(CF_UNICODETEXT) || holdsOwnLocked(CF_TEXT) || holdsOwnLocked(CF_OEMTEXT);
    }
    UINT id = 0;
    HANDLE data = dataForDisplay(CF_UNICODETEXT, CF_TEXT, id);
    if (!data)
        data = dataForDisplay(CF_OEMTEXT, CF_OEMTEXT, id);
    if (!data)
        return false;
    std::lock_guard g(b.mu);
    HANDLE wide = id == CF_UNICODETEXT ? data : clipboardConvertText(data, id, CF_UNICODETEXT);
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
        return holdsOwnLocked(CF_ENHMETAFILE);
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
    // What another program of the display copied since is what this one finds: its formats,
    // not yet its data.
    catchUp(true);
    std::lock_guard g(b.mu);
    b.sequenceAtOpen = b.sequence;
    return TRUE;
}

BOOL CloseClipboard()
{
    Board& b = board();
    bool changed = false;
    {
        std::lock_guard g(b.mu);
        if (b.openThread != GetCurrentThreadId()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        b.openThread = 0;
        b.openWindow = nullptr;
        changed = !b.foreign && b.sequence != b.sequenceAtOpen &&
                  (holdsOwnLocked(CF_UNICODETEXT) || holdsOwnLocked(CF_TEXT) || holdsOwnLocked(CF_OEMTEXT) ||
                   holdsOwnLocked(CF_DIB) || holdsOwnLocked(CF_BITMAP) || holdsOwnLocked(CF_ENHMETAFILE) ||
                   std::ranges::any_of(b.formats, [](const Format& f) {
                       return f.id >= 0xC000 && f.id <= 0xFFFF && f.source == Source::own;
                   }));
    }
    if (changed)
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
        b.foreign = false;
        b.listed = false;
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
            f->source = Source::own;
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
    {
        std::lock_guard g(b.mu);
        if (b.openThread != GetCurrentThreadId()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return nullptr;
        }
    }
    listForeign();
    if (HANDLE data = dataOf(id))
        return data;
    // Made from another format the clipboard has, once, and kept with the others.
    for (UINT from : sourcesOf(id)) {
        HANDLE source = dataOf(from);
        HANDLE made = source ? makeFrom(source, from, id) : nullptr;
        if (!made)
            continue;
        std::lock_guard g(b.mu);
        if (Format* f = findLocked(id)) {
            if (f->data) {
                freeData(id, made);
                return f->data;
            }
            f->data = made;
        } else {
            b.formats.push_back(Format{id, made, Source::made});
        }
        return made;
    }
    return nullptr;
}

UINT EnumClipboardFormats(UINT format)
{
    Board& b = board();
    {
        std::lock_guard g(b.mu);
        if (b.openThread != GetCurrentThreadId()) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return 0;
        }
    }
    listForeign();
    std::lock_guard g(b.mu);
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
    catchUp(false);
    listForeign();
    std::lock_guard g(board().mu);
    return (int)board().formats.size();
}

BOOL IsClipboardFormatAvailable(UINT id)
{
    catchUp(false);
    listForeign();
    std::lock_guard g(board().mu);
    return availableLocked(id);
}

HWND GetClipboardOwner()
{
    catchUp(false);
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
    catchUp(false);
    std::lock_guard g(board().mu);
    return board().sequence;
}
