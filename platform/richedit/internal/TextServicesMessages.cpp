// The messages the text services answer, and the streams of EM_STREAMIN and EM_STREAMOUT.
#include "platform/richedit/internal/TextServices.h"

#include "platform/richedit/internal/Find.h"
#include "platform/richedit/internal/Rtf.h"
#include "platform/richedit/internal/TextClipboard.h"
#include "platform/richedit/internal/WordBreak.h"
#include "platform/com/OleAuto.h"
#include "platform/win/CodePage.h"
#include "platform/win/Utf.h"

#include <cstring>

namespace qvre {

namespace {

// What a stream may carry in: beyond this the stream ends with an error.
constexpr size_t kMaxStreamBytes = size_t(256) << 20;
// Both stream directions use a stack buffer of this size, and the count the callback reports is
// checked before it is used.
constexpr LONG kChunk = 4096;

// The code page travels in the high word of the format and counts only when SF_USECODEPAGE is set.
// EM_SETTEXTEX packs its own code page the same way, so 65001 shifted left by 16 comes back here
// as 65001.
UINT StreamCodePage(WPARAM format) { return (format & SF_USECODEPAGE) ? UINT(HIWORD(format)) : CP_ACP; }

// Turns stream bytes into UTF-16. Unicode streams are read as byte pairs, and everything else goes
// through MultiByteToWideChar in two passes, one to count and one to fill. Line ends are left as
// they are, and ReadStream converts them afterwards.
std::u16string Decode(std::span<const BYTE> bytes, WPARAM format)
{
    std::u16string text;
    if (format & SF_UNICODE) {
        // An odd last byte is dropped, so 5 bytes give 2 units. Each pair is low byte first: 41 00
        // becomes U+0041.
        size_t n = bytes.size() / 2;
        text.reserve(n);
        for (size_t i = 0; i < n; ++i)
            text.push_back(WCHAR(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        // Only a byte order mark at the very front is removed; a later one stays as text.
        if (!text.empty() && text.front() == u'\uFEFF')
            text.erase(0, 1);
        return text;
    }
    UINT page = StreamCodePage(format);
    // MultiByteToWideChar fails on a length of zero, so empty input must leave before the calls.
    if (bytes.empty())
        return text;
    // With no buffer the call only counts. The length is passed explicitly, so no terminating zero
    // is needed in the bytes and none is counted.
    int n = MultiByteToWideChar(page, 0, reinterpret_cast<LPCSTR>(bytes.data()), int(bytes.size()), nullptr, 0);
    // A code page that can't be converted falls back to the ANSI page. The variable changes too,
    // because the filling call below must use the same page the count was made with.
    if (n <= 0)
        n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(bytes.data()), int(bytes.size()), nullptr, 0),
        page = CP_ACP;
    text.resize(size_t(std::max(n, 0)));
    if (n > 0)
        MultiByteToWideChar(page, 0, reinterpret_cast<LPCSTR>(bytes.data()), int(bytes.size()), text.data(), n);
    return text;
}

// The reverse of Decode, with the same count-then-fill passes and the same fallback to the ANSI
// page. The result holds no terminating zero, so callers that need one add it themselves.
std::string Encode(std::u16string_view text, UINT page)
{
    // WideCharToMultiByte also refuses a length of zero, which would otherwise look like a code
    // page failure.
    if (text.empty())
        return {};
    int n = WideCharToMultiByte(page, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        page = CP_ACP, n = WideCharToMultiByte(page, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(page, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// On a text shorter than five units substr gives what there is, and the comparison simply fails.
bool LooksLikeRtf(std::u16string_view s) { return s.substr(0, 5) == u"{\\rtf"; }

// Copies text and a terminating zero into a caller's buffer of `room` units; the units copied.
LRESULT CopyOut(std::u16string_view text, LPWSTR buffer, size_t room)
{
    if (!buffer || room == 0)
        return 0;
    // One unit is kept back for the zero: with room 4, "hello" copies 3 units and the zero goes to
    // index 3. A room of zero was refused above, so the subtraction can't wrap.
    size_t n = std::min(text.size(), room - 1);
    std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    return LRESULT(n);
}

} // namespace

// The message's answer and the HRESULT are separate. The handlers get hr by reference and change
// it only where they have something to report, so an untouched one stays S_OK even when the answer
// is 0.
STDMETHODIMP TextServices::TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult)
{
    HRESULT hr = S_OK;
    LRESULT r = HandleMessage(msg, wparam, lparam, hr);
    if (plresult)
        *plresult = r;
    return hr;
}

// Answers the selection's character format, naming in dwMask only the attributes that are the same
// throughout it.
LRESULT TextServices::GetCharFormatMsg(WPARAM which, CHARFORMATW* cf) const
{
    // The caller's cbSize decides which attributes may be written, so fields beyond the structure
    // it passed are not touched. A size that allows nothing gets 0.
    DWORD allowed = cf ? CharMaskForSize(cf->cbSize) : 0;
    if (!allowed)
        return 0;
    if (which == SCF_DEFAULT) {
        ReadCharFormat(defaultChar_, *cf, allowed);
        return cf->dwMask;
    }
    const TextStore& s = doc_->store;
    LONG a = doc_->SelMin(), b = doc_->SelMax();
    // An empty selection covers no run, so the format for text about to be inserted is answered
    // instead.
    if (a == b) {
        ReadCharFormat(InsertionFormat(), *cf, allowed);
        return cf->dwMask;
    }
    size_t first = s.Chars().IndexAt(a);
    const CharProps& base = s.Chars().Runs()[first].props;
    // Comparing each later run with the first is enough: an attribute that varies anywhere differs
    // from the first run at some point. For runs of bold, bold italic and bold, italic lands in
    // diff and is left out, while bold is reported. The end is exclusive, so a run starting at b
    // doesn't count.
    DWORD diff = 0;
    for (size_t i = first + 1; i < s.Chars().Count() && s.Chars().Runs()[i].start < b; ++i)
        diff |= CharDiff(base, s.Chars().Runs()[i].props);
    ReadCharFormat(base, *cf, allowed & ~diff);
    return cf->dwMask;
}

// Works like GetCharFormatMsg on the paragraph runs, but needs no special case for an empty
// selection, since the caret always lies in some paragraph.
LRESULT TextServices::GetParaFormatMsg(PARAFORMAT* pf) const
{
    DWORD allowed = pf ? ParaMaskForSize(pf->cbSize) : 0;
    if (!allowed)
        return 0;
    const TextStore& s = doc_->store;
    LONG a = doc_->SelMin(), b = doc_->SelMax();
    // The last selected unit decides, not the position after it. A selection of 0 to 6 that ends
    // just behind a paragraph end looks at 5, so the paragraph starting at 6 is not mixed in.
    LONG last = b > a ? b - 1 : b;
    size_t first = s.Paras().IndexAt(a);
    const ParaProps& base = s.Paras().Runs()[first].props;
    DWORD diff = 0;
    for (size_t i = first + 1; i < s.Paras().Count() && s.Paras().Runs()[i].start <= last; ++i)
        diff |= ParaDiff(base, s.Paras().Runs()[i].props);
    ReadParaFormat(base, *pf, allowed & ~diff);
    return pf->dwMask;
}

// Answers the position of the match or -1. The found range is written only on a match, so a caller
// that needs a value for failure must set it first.
LRESULT TextServices::FindText(WPARAM flags, LONG from, LONG to, LPCWSTR what, CHARRANGE* found) const
{
    if (!what)
        return -1;
    const std::u16string& t = doc_->store.Text();
    LONG n = doc_->store.Length();
    // The wanted text goes through the same conversion as streamed text, so its line ends compare
    // with those in the store. The length of the match is then that of the converted text.
    std::u16string w = ToStoreText(what);
    bool forward = flags & FR_DOWN;
    LONG a, b;
    // A negative limit means an end of the text, and which end depends on the direction. Forward,
    // a negative `to` is the text's end; backward, a negative `from` is the end and a negative
    // `to` is the start.
    if (forward) {
        a = from;
        b = to < 0 ? n : to;
    } else {
        // Backward from cpMin down to cpMax.
        a = to < 0 ? 0 : to;
        b = from < 0 ? n : from;
    }
    // FindInText gets the lower bound first whichever way the caller gave the limits: 10 and 3
    // search the same stretch as 3 and 10.
    if (a > b)
        std::swap(a, b);
    LONG at = FindInText(t, w, a, b, forward, flags & FR_MATCHCASE, flags & FR_WHOLEWORD);
    if (at >= 0 && found)
        *found = CHARRANGE{at, at + LONG(w.size())};
    return at;
}

namespace {

// What is wrong with refused RTF, for the caller that reads the thread's error object after the
// stream-in failed (the message answers only that it did).
void SetRtfErrorInfo(const RtfResult& r)
{
    // If no error object can be made, the stream-in still fails in the same way, only without a
    // description.
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)) || !create)
        return;
    // SetSource and SetDescription take pointers to non-const text, so both strings are kept in
    // writable locals.
    std::u16string source = u"RTF";
    std::u16string description = qvwin::FromUtf8(r.Describe());
    create->SetSource(source.data());
    create->SetDescription(description.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
        // SetErrorInfo takes its own reference for the thread, so both references held here are
        // given back afterwards.
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

} // namespace

// Puts a whole stream into the document, for StreamIn and for RTF given to EM_SETTEXTEX. The input
// is first parsed into a fragment, and the store is changed only once that has worked, so refused
// RTF answers -1 and leaves the text as it was.
LONG TextServices::ReadStream(std::span<const BYTE> bytes, WPARAM format, bool selection, HRESULT* hr)
{
    Fragment f;
    bool rtf = (format & 0xFF) == SF_RTF || (format & 0xFF) == SF_RTFNOOBJS;
    if (rtf) {
        RtfResult r = ReadRtf(bytes, defaultChar_, defaultPara_, f);
        if (!r) {
            if (hr)
                *hr = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
            SetRtfErrorInfo(r);
            return -1;
        }
        // A control in plain text mode keeps only the words of the RTF. The text is moved out
        // first because f itself is then replaced.
        if (!Rich()) {
            std::u16string text = std::move(f.text);
            f = PlainFragment(0, 0, text);
        }
    } else {
        // Decoded text has one character run starting at 0, which covers all of it: the insertion
        // format when it goes into the selection, the default format when it becomes the whole
        // document.
        f.text = ToStoreText(Decode(bytes, format));
        f.chars.push_back(Run<CharProps>{0, selection ? InsertionFormat() : defaultChar_});
    }
    ChangeScope scope(*this);
    // Into the selection the fragment goes through Replace, so it can be undone and the caret ends
    // up behind it. Unlike paste and EM_REPLACESEL, kLimited is not passed.
    if (selection) {
        CHARRANGE sel = Selection();
        return Replace(sel.cpMin, sel.cpMax, std::move(f), kUndoable | kSelectAfter);
    }
    TextStore& s = doc_->store;
    // Taken before Reset, because Adjust needs the length on both sides of the change.
    LONG old = s.Length();
    // Decoded text brings no paragraph run, but the store needs one from position 0:
    // GetParaFormatMsg, for one, takes a run without checking that there is any.
    if (f.paras.empty())
        f.paras.push_back(Run<ParaProps>{0, defaultPara_});
    // Counted before the fragment is moved into the store.
    LONG count = LONG(f.text.size());
    s.Reset(std::move(f));
    doc_->Adjust(0, old, s.Length());
    // The selection, the pending insertion format and the undo steps all refer to the replaced
    // text, so none of them may outlive it.
    doc_->anchor = doc_->active = 0;
    doc_->insertFormat.reset();
    doc_->undo.Clear();
    Changed();
    return count;
}

// RTF gets the range as given, including the final paragraph end. Text output stops before that
// and has its line ends written as CR LF.
std::string TextServices::WriteStream(WPARAM format, LONG from, LONG to) const
{
    const TextStore& s = doc_->store;
    if ((format & 0xFF) == SF_RTF || (format & 0xFF) == SF_RTFNOOBJS)
        return WriteRtf(s, from, to);
    // The store's last unit is the final paragraph end, which is not part of the text: for "abc"
    // Length() is 4, and 0 to 4 writes three units. A range that starts at or behind it would give
    // a length of zero or less, which the max turns into an empty text.
    LONG textEnd = std::min(to, s.Length() - 1);
    std::u16string text =
        WithCrLf(std::u16string_view(s.Text()).substr(size_t(from), size_t(std::max<LONG>(0, textEnd - from))));
    if (format & SF_UNICODE) {
        std::string out;
        out.reserve(text.size() * 2);
        // Low byte first, as Decode reads it. No byte order mark is written.
        for (WCHAR c : text) {
            out.push_back(char(c & 0xFF));
            out.push_back(char(c >> 8));
        }
        return out;
    }
    return Encode(text, StreamCodePage(format));
}

// Collects the callback's bytes until it gives none, fails or exceeds the limit, and only then has
// ReadStream parse them in one go, so a character or RTF word split between two chunks does no
// harm. Stream errors go to dwError; hr is for bad arguments and refused RTF.
LRESULT TextServices::StreamIn(WPARAM format, EDITSTREAM* es, HRESULT& hr)
{
    if (!es || !es->pfnCallback) {
        hr = E_INVALIDARG;
        return 0;
    }
    es->dwError = 0;
    std::vector<BYTE> data;
    BYTE chunk[kChunk];
    for (;;) {
        // Starts at zero for each call, so a callback that doesn't set it ends the stream instead
        // of repeating the last count.
        LONG got = 0;
        DWORD r = es->pfnCallback(es->dwCookie, chunk, kChunk, &got);
        if (got < 0 || got > kChunk) {
            // A callback that claims more than the buffer holds ends the stream; its bytes are
            // not taken.
            es->dwError = DWORD(E_INVALIDARG);
            break;
        }
        // The callback's own code is passed on unchanged, and bytes it reported in that same call
        // are dropped.
        if (r != 0) {
            es->dwError = r;
            break;
        }
        if (got == 0)
            break;
        // Tested before the append, so the buffer never grows past the limit; a stream of exactly
        // that size is still accepted.
        if (data.size() + size_t(got) > kMaxStreamBytes) {
            es->dwError = DWORD(E_OUTOFMEMORY);
            break;
        }
        data.insert(data.end(), chunk, chunk + got);
    }
    // As on Windows, what came before a failing call is still read.
    LONG n = ReadStream(data, format, format & SFF_SELECTION, &hr);
    // Refused RTF answers 0 characters. An error already set by the read loop is kept, since it is
    // the likelier cause of the broken data.
    if (n < 0) {
        if (!es->dwError)
            es->dwError = ERROR_INVALID_DATA;
        return 0;
    }
    return n;
}

// The output is built whole and then handed out piece by piece. If there are no bytes, the
// callback is not called at all.
LRESULT TextServices::StreamOut(WPARAM format, EDITSTREAM* es, HRESULT& hr)
{
    if (!es || !es->pfnCallback) {
        hr = E_INVALIDARG;
        return 0;
    }
    es->dwError = 0;
    LONG from = 0, to = doc_->store.Length();
    if (format & SFF_SELECTION) {
        from = doc_->SelMin();
        to = doc_->SelMax();
    }
    std::string bytes = WriteStream(format, from, to);
    size_t at = 0;
    // A callback that takes everything gets 10000 bytes as 4096, 4096 and 1808.
    while (at < bytes.size()) {
        LONG n = LONG(std::min<size_t>(bytes.size() - at, kChunk));
        // The callback gets its own copy: it may write into the buffer.
        BYTE chunk[kChunk];
        std::memcpy(chunk, bytes.data() + at, size_t(n));
        LONG done = 0;
        DWORD r = es->pfnCallback(es->dwCookie, chunk, n, &done);
        if (r != 0) {
            es->dwError = r;
            break;
        }
        // A count of zero would offer the same bytes forever, and one above n would step past what
        // was handed over. Both end the stream with an error.
        if (done <= 0 || done > n) {
            es->dwError = DWORD(E_FAIL);
            break;
        }
        // Taking less than offered is allowed: after 1000 of 4096 bytes the next call starts at
        // byte 1000.
        at += size_t(done);
    }
    // Counted in units of the store, not in bytes written, and without the final paragraph end.
    return LRESULT(std::min(to, doc_->store.Length() - 1) - from);
}

// Answers the messages about text, format, selection and options, and leaves the rest to
// HandleInput. In the text cases the body ends at Length() - 1, in front of the final paragraph
// end, while a selection may include that unit.
LRESULT TextServices::HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, HRESULT& hr)
{
    TextStore& s = doc_->store;
    switch (msg) {
    case WM_SETTEXT:
        ClearAll(lparam ? reinterpret_cast<LPCWSTR>(lparam) : u"");
        return TRUE;
    case WM_GETTEXTLENGTH:
        // Counted after the line ends are widened, so it matches what WM_GETTEXT copies: "a", a
        // break and "b" give 4.
        return LRESULT(WithCrLf(std::u16string_view(s.Text()).substr(0, size_t(s.Length() - 1))).size());
    case WM_GETTEXT:
        return CopyOut(WithCrLf(std::u16string_view(s.Text()).substr(0, size_t(s.Length() - 1))),
                       reinterpret_cast<LPWSTR>(lparam), size_t(wparam));
    // Without a structure the answer is a count of units with the line ends as stored.
    case EM_GETTEXTLENGTHEX: {
        auto* g = reinterpret_cast<const GETTEXTLENGTHEX*>(wparam);
        std::u16string_view body = std::u16string_view(s.Text()).substr(0, size_t(s.Length() - 1));
        std::u16string text = g && (g->flags & GTL_USECRLF) ? WithCrLf(body) : std::u16string(body);
        // In code page 1200 each unit is two bytes, so the count is just doubled below. Other
        // pages have to be converted, as the bytes per character vary: "é" takes two in 65001.
        if (g && (g->flags & GTL_NUMBYTES) && g->codepage != 1200)
            return LRESULT(Encode(text, g->codepage).size());
        return LRESULT(text.size() * ((g && (g->flags & GTL_NUMBYTES)) ? 2 : 1));
    }
    case EM_GETTEXTEX: {
        auto* g = reinterpret_cast<const GETTEXTEX*>(wparam);
        if (!g || !lparam || g->cb == 0)
            return 0;
        LONG a = 0, b = s.Length() - 1;
        if (g->flags & GT_SELECTION)
            a = doc_->SelMin(), b = std::min(doc_->SelMax(), s.Length() - 1);
        std::u16string_view body = std::u16string_view(s.Text()).substr(size_t(a), size_t(std::max<LONG>(0, b - a)));
        std::u16string text = (g->flags & GT_USECRLF) ? WithCrLf(body) : std::u16string(body);
        // The size is in bytes but CopyOut counts units: 10 bytes make room for 4 units and the
        // zero.
        if (g->codepage == 1200)
            return CopyOut(text, reinterpret_cast<LPWSTR>(lparam), g->cb / sizeof(WCHAR));
        std::string bytes = Encode(text, g->codepage);
        // A byte is kept for the zero; a size of 0 was refused above, so this can't wrap.
        size_t n = std::min<size_t>(bytes.size(), g->cb - 1);
        std::memcpy(reinterpret_cast<char*>(lparam), bytes.data(), n);
        reinterpret_cast<char*>(lparam)[n] = 0;
        return LRESULT(n);
    }
    // The text is decoded first and then goes one of four ways: RTF to ReadStream, into the
    // selection, over the whole text with undo kept, or over the whole text through ClearAll.
    case EM_SETTEXTEX: {
        auto* st = reinterpret_cast<const SETTEXTEX*>(wparam);
        std::u16string text;
        if (lparam) {
            if (!st || st->codepage == 1200)
                text = reinterpret_cast<LPCWSTR>(lparam);
            else {
                // The bytes must end in a zero, since the structure carries no length.
                const char* bytes = reinterpret_cast<const char*>(lparam);
                text = Decode(std::span(reinterpret_cast<const BYTE*>(bytes), std::strlen(bytes)),
                              SF_TEXT | SF_USECODEPAGE | (WPARAM(st->codepage) << 16));
            }
        }
        bool selection = st && (st->flags & ST_SELECTION);
        if (LooksLikeRtf(text)) {
            std::string bytes;
            // The RTF reader takes bytes, so the decoded text is narrowed again: units below 0x100
            // become one byte each and others a question mark.
            for (WCHAR c : text)
                bytes.push_back(char(c < 0x100 ? c : '?'));
            LONG n = ReadStream(std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()), SF_RTF,
                                selection, &hr);
            return n < 0 ? 0 : 1;
        }
        if (selection) {
            CHARRANGE sel = Selection();
            Replace(sel.cpMin, sel.cpMax, PlainFragment(sel.cpMin, sel.cpMax, text),
                    ((st->flags & ST_KEEPUNDO) ? unsigned(kUndoable) : 0u) | kSelectAfter);
        } else if (st && (st->flags & ST_KEEPUNDO)) {
            // To keep undo the old text is replaced rather than cleared. The fragment is given the
            // default format so that it doesn't take on that of the old text, and the range stops
            // before the final paragraph end, which stays.
            Fragment f = PlainFragment(0, 0, text);
            f.chars.front().props = defaultChar_;
            Replace(0, s.Length() - 1, std::move(f), kUndoable);
            SetSelection(0, 0);
        } else {
            ClearAll(text);
        }
        return 1;
    }
    // The pointers receive full positions, but the answer packs both into 16 bits each, so it is
    // -1 as soon as one is above 65535.
    case EM_GETSEL: {
        LONG a = doc_->SelMin(), b = doc_->SelMax();
        if (wparam)
            *reinterpret_cast<DWORD*>(wparam) = DWORD(a);
        if (lparam)
            *reinterpret_cast<DWORD*>(lparam) = DWORD(b);
        return (a > 0xFFFF || b > 0xFFFF) ? -1 : MAKELRESULT(a, b);
    }
    // A start of -1 drops the selection at its active end, and 0 with -1 selects everything, the
    // final paragraph end included. Any other negative end means the end of the text: 5 with -1
    // selects from 5 on.
    case EM_SETSEL: {
        LONG a = LONG(wparam), b = LONG(lparam);
        if (a == -1)
            SetSelection(doc_->active, doc_->active);
        else if (a == 0 && b == -1)
            SetSelection(0, s.Length());
        else
            SetSelection(a, b < 0 ? s.Length() : b);
        return 0;
    }
    case EM_EXGETSEL:
        if (lparam)
            *reinterpret_cast<CHARRANGE*>(lparam) = Selection();
        return 0;
    case EM_EXSETSEL: {
        auto* r = reinterpret_cast<const CHARRANGE*>(lparam);
        if (!r)
            return Selection().cpMax;
        if (r->cpMin == -1)
            SetSelection(doc_->active, doc_->active);
        else if (r->cpMin == 0 && r->cpMax == -1)
            SetSelection(0, s.Length());
        else
            SetSelection(r->cpMin, r->cpMax < 0 ? s.Length() : r->cpMax);
        // Read back from the selection, so the caller learns the end actually set rather than the
        // one asked for.
        return Selection().cpMax;
    }
    case EM_REPLACESEL: {
        CHARRANGE sel = Selection();
        std::u16string text = lparam ? std::u16string(reinterpret_cast<LPCWSTR>(lparam)) : std::u16string();
        Replace(sel.cpMin, sel.cpMax, PlainFragment(sel.cpMin, sel.cpMax, text),
                (wparam ? unsigned(kUndoable) : 0u) | kSelectAfter | kLimited);
        return 0;
    }
    // The message carries no buffer size: the caller must have room for the selection and a zero.
    case EM_GETSELTEXT: {
        LONG a = doc_->SelMin(), b = std::min(doc_->SelMax(), s.Length() - 1);
        if (!lparam)
            return 0;
        std::u16string_view sel = std::u16string_view(s.Text()).substr(size_t(a), size_t(std::max<LONG>(0, b - a)));
        auto* out = reinterpret_cast<LPWSTR>(lparam);
        std::memcpy(out, sel.data(), sel.size() * sizeof(WCHAR));
        out[sel.size()] = 0;
        return LRESULT(sel.size());
    }
    case EM_SELECTIONTYPE: {
        LONG n = doc_->SelMax() - doc_->SelMin();
        return n == 0 ? SEL_EMPTY : n == 1 ? SEL_TEXT : SEL_TEXT | SEL_MULTICHAR;
    }
    // The size is checked here as well, because GetCharFormatMsg's 0 can also mean that no
    // attribute is uniform, which is not an error.
    case EM_GETCHARFORMAT:
        if (!lparam || !CharMaskForSize(reinterpret_cast<CHARFORMATW*>(lparam)->cbSize)) {
            hr = E_INVALIDARG;
            return 0;
        }
        return GetCharFormatMsg(wparam, reinterpret_cast<CHARFORMATW*>(lparam));
    case EM_SETCHARFORMAT: {
        auto* cf = reinterpret_cast<const CHARFORMATW*>(lparam);
        if (!cf || !CharMaskForSize(cf->cbSize)) {
            hr = E_INVALIDARG;
            return 0;
        }
        // SCF_ALL is tested first and wins over SCF_SELECTION. With neither, the default format
        // changes.
        if (wparam & SCF_ALL)
            return SetCharFormat(0, s.Length(), *cf, true);
        if (wparam & SCF_SELECTION) {
            LONG a = doc_->SelMin(), b = doc_->SelMax();
            // With only a caret, the word around it is formatted. The step of one makes a caret
            // right before a word find that word and not the previous one: in "one two", position
            // 4 looks back from 5 and gives 4 to 7. The min keeps it inside the text.
            if ((wparam & SCF_WORD) && a == b) {
                a = PrevWordStart(s.Text(), std::min(a + 1, s.Length()));
                b = WordEnd(s.Text(), a);
            }
            return SetCharFormat(a, b, *cf, true);
        }
        {
            // The default format: text in it follows.
            CharProps next = defaultChar_;
            ApplyCharFormat(next, *cf);
            ChangeScope scope(*this);
            // ReplaceDefaults needs both the old and the new format, so the member is set only
            // afterwards.
            s.ReplaceDefaults(defaultChar_, next);
            defaultChar_ = next;
            Changed();
        }
        return TRUE;
    }
    case EM_GETPARAFORMAT:
        if (!lparam || !ParaMaskForSize(reinterpret_cast<PARAFORMAT*>(lparam)->cbSize)) {
            hr = E_INVALIDARG;
            return 0;
        }
        return GetParaFormatMsg(reinterpret_cast<PARAFORMAT*>(lparam));
    case EM_SETPARAFORMAT: {
        auto* pf = reinterpret_cast<const PARAFORMAT*>(lparam);
        if (!pf || !ParaMaskForSize(pf->cbSize)) {
            hr = E_INVALIDARG;
            return 0;
        }
        return SetParaFormat(doc_->SelMin(), doc_->SelMax(), *pf, true);
    }
    case EM_STREAMIN:
        return StreamIn(wparam, reinterpret_cast<EDITSTREAM*>(lparam), hr);
    case EM_STREAMOUT:
        return StreamOut(wparam, reinterpret_cast<EDITSTREAM*>(lparam), hr);
    // The cap keeps a large value from turning negative as a LONG. The answer is the limit now in
    // force.
    case EM_SETUNDOLIMIT:
        doc_->undo.SetLimit(LONG(std::min<WPARAM>(wparam, 0x7FFFFFFF)));
        return doc_->undo.Limit();
    case EM_UNDO:
    case WM_UNDO:
        return UndoStep(false);
    case EM_REDO:
        return UndoStep(true);
    case EM_CANUNDO:
        return doc_->undo.CanUndo();
    case EM_CANREDO:
        return doc_->undo.CanRedo();
    case EM_EMPTYUNDOBUFFER:
        doc_->undo.Clear();
        return 0;
    case EM_STOPGROUPTYPING:
        doc_->undo.StopTyping();
        return 0;
    case EM_FINDTEXT: {
        auto* ft = reinterpret_cast<const FINDTEXTW*>(lparam);
        return ft ? FindText(wparam, ft->chrg.cpMin, ft->chrg.cpMax, ft->lpstrText, nullptr) : -1;
    }
    case EM_FINDTEXTEX: {
        auto* ft = reinterpret_cast<FINDTEXTEXW*>(lparam);
        if (!ft)
            return -1;
        // Set beforehand, since FindText leaves the range alone when nothing matches.
        ft->chrgText = CHARRANGE{-1, -1};
        return FindText(wparam, ft->chrg.cpMin, ft->chrg.cpMax, ft->lpstrText, &ft->chrgText);
    }
    // The clamp lets the position be the text's end, where there is no unit to look at. The cases
    // that index the text therefore test for it: the end is no delimiter and is classed as a
    // break.
    case EM_FINDWORDBREAK: {
        LONG pos = std::clamp<LONG>(LONG(lparam), 0, s.Length());
        const std::u16string& t = s.Text();
        switch (wparam) {
        case WB_LEFT:
        case WB_MOVEWORDLEFT: return PrevWordStart(t, pos);
        case WB_RIGHT:
        case WB_MOVEWORDRIGHT: return NextWordStart(t, pos);
        case WB_LEFTBREAK: return PrevWordStart(t, pos);
        case WB_RIGHTBREAK: return WordEnd(t, pos);
        case WB_ISDELIMITER: return pos < s.Length() && ClassOf(t[size_t(pos)]) == CharClass::Space;
        case WB_CLASSIFY: {
            CharClass k = pos < s.Length() ? ClassOf(t[size_t(pos)]) : CharClass::Break;
            return k == CharClass::Space ? 0x10 : k == CharClass::Break ? 0x20 : 0;
        }
        default: return 0;
        }
    }
    case EM_GETTEXTRANGE: {
        auto* tr = reinterpret_cast<TEXTRANGEW*>(lparam);
        if (!tr || !tr->lpstrText)
            return 0;
        // The start stays within the body and the end never falls below it. With "abc", 2 to -1
        // gives one unit, and 2 to 9 gives two, the second being the final paragraph end. The
        // caller's buffer must hold the range and a zero.
        LONG a = std::clamp<LONG>(tr->chrg.cpMin, 0, s.Length() - 1);
        LONG b = tr->chrg.cpMax < 0 ? s.Length() - 1 : std::clamp<LONG>(tr->chrg.cpMax, a, s.Length());
        std::u16string_view part = std::u16string_view(s.Text()).substr(size_t(a), size_t(b - a));
        std::memcpy(tr->lpstrText, part.data(), part.size() * sizeof(WCHAR));
        tr->lpstrText[part.size()] = 0;
        return LRESULT(part.size());
    }
    case EM_GETEVENTMASK:
        return eventMask_;
    case EM_SETEVENTMASK: {
        DWORD old = eventMask_;
        eventMask_ = DWORD(lparam);
        return old;
    }
    case EM_GETMODIFY:
        return doc_->saved ? FALSE : TRUE;
    case EM_SETMODIFY:
        doc_->saved = !wparam;
        return 0;
    // The same limit as EM_LIMITTEXT, which passes it in wparam instead. Zero selects 0xFFFF in
    // both.
    case EM_EXLIMITTEXT:
        maxLength_ = lparam ? DWORD(lparam) : 0xFFFF;
        return 0;
    case EM_LIMITTEXT:
        maxLength_ = wparam ? DWORD(wparam) : 0xFFFF;
        return 0;
    case EM_GETLIMITTEXT:
        // The limit is unsigned, so a larger one is reported as the greatest signed 32-bit value.
        return maxLength_ > 0x7FFFFFFF ? 0x7FFFFFFF : LRESULT(maxLength_);
    case EM_SETREADONLY:
        props_ = wparam ? (props_ | TXTBIT_READONLY) : (props_ & ~TXTBIT_READONLY);
        return TRUE;
    // Four options are kept as bits of props_, the others in options_, and the answer joins them.
    // The bit for the selection is reversed: props_ says hide, the option says don't hide.
    case EM_GETOPTIONS: {
        DWORD o = options_ & (ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_WANTRETURN | ECO_SELECTIONBAR | ECO_VERTICAL);
        if (props_ & TXTBIT_READONLY)
            o |= ECO_READONLY;
        if (props_ & TXTBIT_AUTOWORDSEL)
            o |= ECO_AUTOWORDSELECTION;
        if (!(props_ & TXTBIT_HIDESELECTION))
            o |= ECO_NOHIDESEL;
        if (props_ & TXTBIT_SAVESELECTION)
            o |= ECO_SAVESEL;
        return o;
    }
    case EM_SETOPTIONS: {
        // Starts from the joined value, so that OR, AND and XOR also see the options that are kept
        // in props_.
        DWORD cur = DWORD(HandleMessage(EM_GETOPTIONS, 0, 0, hr));
        DWORD v = DWORD(lparam);
        switch (wparam) {
        case ECOOP_SET: cur = v; break;
        case ECOOP_OR: cur |= v; break;
        case ECOOP_AND: cur &= v; break;
        case ECOOP_XOR: cur ^= v; break;
        // An unknown operation changes nothing and answers the current options.
        default: return cur;
        }
        options_ = cur;
        // Carries the four shared options back into props_, from which EM_GETOPTIONS and the
        // drawing code read them.
        auto bit = [&](DWORD t, bool on) { props_ = on ? (props_ | t) : (props_ & ~t); };
        bit(TXTBIT_READONLY, cur & ECO_READONLY);
        bit(TXTBIT_AUTOWORDSEL, cur & ECO_AUTOWORDSELECTION);
        bit(TXTBIT_HIDESELECTION, !(cur & ECO_NOHIDESEL));
        bit(TXTBIT_SAVESELECTION, cur & ECO_SAVESEL);
        Invalidate();
        return cur;
    }
    case EM_HIDESELECTION:
        hideSelection_ = wparam != 0;
        Invalidate();
        return 0;
    case EM_SETBKGNDCOLOR: {
        // The old colour has to be read before the two members change.
        COLORREF old = systemBackground_ ? host_->TxGetSysColor(COLOR_WINDOW) : background_;
        systemBackground_ = wparam != 0;
        if (!wparam)
            background_ = COLORREF(lparam) & 0x00FFFFFF;
        Invalidate();
        return old;
    }
    // Only the bits named in lparam change: with 1 stored and a wparam of 2, an lparam of 3 leaves
    // 2, while an lparam of 2 leaves 3.
    case EM_SETTYPOGRAPHYOPTIONS:
        // Kept only: text is always shaped and ordered, as GDI's text output does it.
        typography_ = (typography_ & ~DWORD(lparam)) | (DWORD(wparam) & DWORD(lparam));
        return TRUE;
    case EM_GETTYPOGRAPHYOPTIONS:
        return typography_;
    case EM_GETTEXTMODE:
        return (Rich() ? TM_RICHTEXT : TM_PLAINTEXT) | (doc_->undo.Limit() > 1 ? TM_MULTILEVELUNDO : TM_SINGLELEVELUNDO);
    case EM_SETTEXTMODE:
        // An empty control has a length of 1, the final paragraph end.
        if (s.Length() > 1)
            return 1; // only an empty control changes its mode
        if (wparam & TM_RICHTEXT)
            props_ |= TXTBIT_RICHTEXT;
        else if (wparam & TM_PLAINTEXT)
            props_ &= ~TXTBIT_RICHTEXT;
        if (wparam & TM_SINGLELEVELUNDO)
            doc_->undo.SetLimit(1);
        return 0;
    case EM_CANPASTE:
        return !ReadOnly() && ClipboardCanPaste(UINT(wparam));
    case WM_COPY: {
        CHARRANGE sel = Selection();
        // Password text is not put on the clipboard.
        if (sel.cpMin < sel.cpMax && !(props_ & TXTBIT_USEPASSWORD))
            ClipboardCopy(s, sel.cpMin, sel.cpMax);
        return 0;
    }
    case WM_CUT:
    case WM_CLEAR: {
        CHARRANGE sel = Selection();
        if (ReadOnly() || sel.cpMin >= sel.cpMax)
            return 0;
        // In a password control a cut still deletes the selection but copies nothing.
        if (msg == WM_CUT && !(props_ & TXTBIT_USEPASSWORD))
            ClipboardCopy(s, sel.cpMin, sel.cpMax);
        Replace(sel.cpMin, sel.cpMax, Fragment{}, kUndoable | kSelectAfter);
        return 0;
    }
    case WM_PASTE:
    case EM_PASTESPECIAL: {
        if (ReadOnly())
            return 0;
        Fragment f;
        // Read before anything is replaced, so a failed read leaves the selected text in place.
        if (FAILED(ClipboardRead(msg == WM_PASTE ? 0 : UINT(wparam), InsertionFormat(), defaultChar_, defaultPara_, f)))
            return 0;
        CHARRANGE sel = Selection();
        // A plain text control takes only the text and gives it a format fitting the place of
        // insertion.
        if (!Rich())
            f = PlainFragment(sel.cpMin, sel.cpMax, f.text);
        Replace(sel.cpMin, sel.cpMax, std::move(f), kUndoable | kSelectAfter | kLimited);
        return 0;
    }
    case EM_GETOLEINTERFACE:
        if (!lparam)
            return FALSE;
        // The pointer handed out carries its own reference, which the caller must release.
        AddRef();
        *reinterpret_cast<IRichEditOle**>(lparam) = static_cast<IRichEditOle*>(this);
        return TRUE;
    default:
        return HandleInput(msg, wparam, lparam, hr);
    }
}

} // namespace qvre
