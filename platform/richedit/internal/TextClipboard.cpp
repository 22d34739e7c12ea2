/*
 * Renders a span of a text store to the clipboard as RTF and Unicode text, and turns RTF, Unicode
 * or 8-bit text back into a fragment. The clipboard reader and the data object reader each settle
 * on a format and obtain a global memory handle, then share ReadHandle for the decoding. Format 0
 * tries the forms from richest to plainest and calls the same function again with the first one on
 * offer.
 */
#include "platform/richedit/internal/TextClipboard.h"

#include "platform/richedit/internal/Rtf.h"
#include "platform/com/OleIdl.h"
#include "platform/user/Clipboard.h"
#include "platform/win/CodePage.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinError.h"

#include <cstring>
#include <string>

namespace qvre {

namespace {

// The clipboard forms that carry RTF.
bool IsRtfFormat(UINT format)
{
    // The ids are looked up once, on the first call. Registration returns 0 on failure, and the
    // loop below passes over such an entry; otherwise a format of 0 would match it.
    static const UINT kForms[] = {
        RegisterClipboardFormatW(u"Rich Text Format"),
        RegisterClipboardFormatW(u"Rich Text Format Without Objects"),
        RegisterClipboardFormatW(u"RTF with NCRs for nonASCII"),
    };
    for (UINT f : kForms)
        if (f && f == format)
            return true;
    return false;
}

// Copies the bytes into movable global memory, the kind SetClipboardData takes. Null means the
// allocation failed; otherwise the caller holds the block.
HGLOBAL Block(const void* data, size_t n)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    if (!h)
        return nullptr;
    void* p = GlobalLock(h);
    std::memcpy(p, data, n);
    GlobalUnlock(h);
    return h;
}

// Keeps the clipboard open for a scope and closes it on every way out, provided the opening
// worked. Copying is barred because a second holder would close it twice.
class OpenBoard {
public:
    OpenBoard() : open_(OpenClipboard(nullptr)) {}
    ~OpenBoard()
    {
        if (open_)
            CloseClipboard();
    }
    OpenBoard(const OpenBoard&) = delete;
    OpenBoard& operator=(const OpenBoard&) = delete;
    explicit operator bool() const { return open_; }

private:
    BOOL open_;
};

// The bytes of a clipboard block, up to its terminating zero.
std::string BytesOf(HANDLE h)
{
    // GlobalSize can exceed what was stored, as blocks may be rounded up, so the string is cut at
    // the first zero: "ab", a zero and padding give "ab". A block without a zero is taken whole.
    SIZE_T n = GlobalSize(h);
    const char* p = static_cast<const char*>(GlobalLock(h));
    if (!p)
        return {};
    std::string s(p, n);
    GlobalUnlock(h);
    size_t z = s.find('\0');
    if (z != std::string::npos)
        s.resize(z);
    return s;
}

} // namespace

UINT RtfClipboardFormat() { return RegisterClipboardFormatW(u"Rich Text Format"); }

HRESULT ClipboardCopy(const TextStore& store, LONG from, LONG to)
{
    from = std::clamp<LONG>(from, 0, store.Length());
    to = std::clamp<LONG>(to, from, store.Length());
    std::string rtf = WriteRtf(store, from, to);
    // The store's last position is its final paragraph mark, which the plain text leaves out:
    // copying [0, 3) of "ab" plus mark gives "ab". With from at 3, textEnd is 2, and the length of
    // -1 is raised to 0.
    LONG textEnd = std::min(to, store.Length() - 1);
    std::u16string text = WithCrLf(std::u16string_view(store.Text()).substr(size_t(from), size_t(std::max<LONG>(textEnd - from, 0))));
    // Both forms are built before the clipboard is opened, so other programs are kept off it just
    // for the handover.
    OpenBoard board;
    if (!board || !EmptyClipboard())
        return E_FAIL;
    // The extra unit is the terminator that c_str() supplies. Sizes are in bytes, so the Unicode
    // text "ab" needs 6.
    HGLOBAL r = Block(rtf.c_str(), rtf.size() + 1);
    HGLOBAL u = Block(text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    bool ok = r && u && SetClipboardData(RtfClipboardFormat(), r) && SetClipboardData(CF_UNICODETEXT, u);
    if (!ok) {
        GlobalFree(r);
        GlobalFree(u);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

bool ClipboardCanPaste(UINT format)
{
    if (format == 0)
        return IsClipboardFormatAvailable(RtfClipboardFormat()) || IsClipboardFormatAvailable(CF_UNICODETEXT) ||
               IsClipboardFormatAvailable(CF_TEXT);
    if (!(IsRtfFormat(format) || format == CF_UNICODETEXT || format == CF_TEXT))
        return false;
    return IsClipboardFormatAvailable(format);
}

// Reads one clipboard form from global memory.
static HRESULT ReadHandle(UINT format, HANDLE h, const CharProps& plain, const CharProps& baseChar, const ParaProps& basePara,
                   Fragment& out)
{
    // Whatever the caller left in the fragment is dropped first, even if the decoding then fails.
    out = Fragment{};
    if (IsRtfFormat(format)) {
        std::string bytes = BytesOf(h);
        RtfResult r = ReadRtf(std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()), baseChar, basePara, out);
        return r ? S_OK : HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    }
    std::u16string text;
    if (format == CF_UNICODETEXT) {
        SIZE_T n = GlobalSize(h) / sizeof(WCHAR);
        const WCHAR* p = static_cast<const WCHAR*>(GlobalLock(h));
        if (!p)
            return E_FAIL;
        text.assign(p, n);
        GlobalUnlock(h);
    } else {
        std::string bytes = BytesOf(h);
        // The first call counts the units, the second fills the buffer. Empty input makes the
        // count 0, which leaves the text empty and skips the second call.
        int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), nullptr, 0);
        text.resize(size_t(std::max(n, 0)));
        if (n > 0)
            MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()), text.data(), n);
    }
    out.text = ToStoreText(text);
    // One run at 0 covers the text whatever its length. No paragraph runs are added here; baseChar
    // and basePara matter to the RTF branch alone.
    out.chars.push_back(Run<CharProps>{0, plain});
    return S_OK;
}

HRESULT ClipboardRead(UINT format, const CharProps& plain, const CharProps& baseChar, const ParaProps& basePara,
                      Fragment& out)
{
    if (format == 0) {
        // The clipboard is not open during this walk. Should the form vanish before the nested
        // call looks again, that call returns E_FAIL.
        for (UINT f : {RtfClipboardFormat(), UINT(CF_UNICODETEXT), UINT(CF_TEXT)})
            if (IsClipboardFormatAvailable(f))
                return ClipboardRead(f, plain, baseChar, basePara, out);
        return E_FAIL;
    }
    if (!ClipboardCanPaste(format))
        return E_FAIL;
    OpenBoard board;
    if (!board)
        return E_FAIL;
    // The handle stays the clipboard's, so it is not freed here. It must be read while the
    // clipboard is open, which holds because board is destroyed after ReadHandle returns.
    HANDLE h = GetClipboardData(format);
    if (!h)
        return E_FAIL;
    return ReadHandle(format, h, plain, baseChar, basePara, out);
}

namespace {

FORMATETC GlobalFormat(UINT format)
{
    FORMATETC fe{};
    fe.cfFormat = static_cast<CLIPFORMAT>(format);
    fe.dwAspect = DVASPECT_CONTENT;
    fe.lindex = -1;
    fe.tymed = TYMED_HGLOBAL;
    return fe;
}

} // namespace

bool DataObjectCanPaste(IDataObject* data, UINT format)
{
    if (!data)
        return false;
    if (format == 0)
        return DataObjectCanPaste(data, RtfClipboardFormat()) || DataObjectCanPaste(data, CF_UNICODETEXT) ||
               DataObjectCanPaste(data, CF_TEXT);
    if (!(IsRtfFormat(format) || format == CF_UNICODETEXT || format == CF_TEXT))
        return false;
    FORMATETC fe = GlobalFormat(format);
    // The test is for S_OK itself: S_FALSE would pass SUCCEEDED, yet here it counts as a refusal.
    return data->QueryGetData(&fe) == S_OK;
}

HRESULT DataObjectRead(IDataObject* data, UINT format, const CharProps& plain, const CharProps& baseChar,
                       const ParaProps& basePara, Fragment& out)
{
    if (!data)
        return E_INVALIDARG;
    if (format == 0) {
        for (UINT f : {RtfClipboardFormat(), UINT(CF_UNICODETEXT), UINT(CF_TEXT)})
            if (DataObjectCanPaste(data, f))
                return DataObjectRead(data, f, plain, baseChar, basePara, out);
        return DV_E_FORMATETC;
    }
    if (!(IsRtfFormat(format) || format == CF_UNICODETEXT || format == CF_TEXT))
        return DV_E_FORMATETC;
    FORMATETC fe = GlobalFormat(format);
    STGMEDIUM medium{};
    HRESULT hr = data->GetData(&fe, &medium);
    if (FAILED(hr))
        return hr;
    hr = medium.tymed == TYMED_HGLOBAL && medium.hGlobal ? ReadHandle(format, medium.hGlobal, plain, baseChar, basePara, out)
                                                         : DV_E_TYMED;
    // Once GetData has succeeded the medium must be released, also when it is of the wrong kind.
    // This comes after ReadHandle, which reads from the block.
    ReleaseStgMedium(&medium);
    return hr;
}

} // namespace qvre
