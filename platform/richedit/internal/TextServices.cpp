/*
 * Implements the windowless text control: one object that serves the host, the text object model
 * and the OLE edit interface over a shared Document. Edits go through a few core methods that
 * clamp positions, change the store, move live ranges and the selection along, and record undo
 * where asked. Each edit then calls Changed, which bumps the document version and leaves a pending
 * flag. ChangeScope objects nest around this work, and the outermost one tells the host about it
 * when it closes. Positions count the final paragraph mark, so the last place for a caret is
 * Length() - 1.
 */
#include "platform/richedit/internal/TextServices.h"

#include "platform/com/OleAuto.h"
#include "platform/richedit/internal/Layout.h"
#include "platform/richedit/internal/TomRange.h"

#include <algorithm>

namespace qvre {

namespace {

// Bits that describe the control, as opposed to the bits that only announce a change.
constexpr DWORD kStateBits = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_READONLY | TXTBIT_SHOWACCELERATOR |
                             TXTBIT_USEPASSWORD | TXTBIT_HIDESELECTION | TXTBIT_SAVESELECTION |
                             TXTBIT_AUTOWORDSEL | TXTBIT_VERTICAL | TXTBIT_WORDWRAP | TXTBIT_ALLOWBEEP |
                             TXTBIT_DISABLEDRAG | TXTBIT_USECURRENTBKG;

} // namespace

LiveRange::~LiveRange() = default;

// Maps a position across the replacement of [from, to) by n characters. Replacing [2, 5) with 4
// characters keeps 1 at 1, pulls 3 back to 2 and moves 5 to 6. For a pure insertion, from equals
// to, so a position right at it moves behind the new text.
LONG Document::AdjustPos(LONG pos, LONG from, LONG to, LONG n)
{
    if (pos < from)
        return pos;
    if (pos >= to)
        return pos + n - (to - from);
    return from;
}

// Call this after the store has changed, since the selection is clamped to the new length.
// Inserting 3 characters at 5 grows a range [2, 5) to [2, 8), while inserting them at 2 shifts it
// to [5, 8). A caret at the insertion point ends up behind the new text, unlike an empty live
// range.
void Document::Adjust(LONG from, LONG to, LONG n)
{
    for (LiveRange* r : ranges) {
        LONG s = AdjustPos(r->start, from, to, n);
        LONG e = AdjustPos(r->end, from, to, n);
        // An empty range at the point of insertion stays before what was inserted.
        if (r->start == r->end && r->start == from && to == from)
            s = e = from;
        r->start = s;
        r->end = std::max(s, e);
    }
    anchor = std::clamp<LONG>(AdjustPos(anchor, from, to, n), 0, store.Length());
    active = std::clamp<LONG>(AdjustPos(active, from, to, n), 0, store.Length());
}

TextServices::TextServices(ITextHost* host)
    : host_(host), doc_(std::make_shared<Document>(CharProps{}, ParaProps{})), layout_(std::make_unique<Layout>()),
      fonts_(std::make_unique<FontCache>())
{
    // The back pointer lets holders of the document reach the services; the destructor clears it
    // again.
    doc_->services = this;
    DWORD bits = 0;
    // A host query that fails leaves the member at its initial value, here and for the settings
    // below.
    if (SUCCEEDED(host_->TxGetPropertyBits(kStateBits, &bits)))
        props_ = bits & kStateBits;
    LoadDefaultFormats(true, true);
    DWORD length = 0;
    if (SUCCEEDED(host_->TxGetMaxLength(&length)))
        maxLength_ = length;
    TXTBACKSTYLE style = TXTBACK_OPAQUE;
    if (SUCCEEDED(host_->TxGetBackStyle(&style)))
        backStyle_ = style;
    WCHAR password = 0;
    if (SUCCEEDED(host_->TxGetPasswordChar(&password)) && password)
        passwordChar_ = password;
}

TextServices::~TextServices()
{
    if (selection_)
        selection_->Release();
    // The document is held by shared pointer and may outlive the services, so the back pointer
    // must not be left dangling.
    doc_->services = nullptr;
}

// Rereads the host's default formats and swaps them for the old defaults in the store. It bumps
// the version without calling Changed, so new defaults neither mark the document unsaved nor raise
// EN_CHANGE.
void TextServices::LoadDefaultFormats(bool chars, bool paras)
{
    if (chars) {
        const CHARFORMATW* cf = nullptr;
        // Starts from built-in properties, not from the current defaults. A host that fails, or
        // whose structure size is not recognised, therefore brings the built-in ones back.
        CharProps next;
        if (SUCCEEDED(host_->TxGetCharFormat(&cf)) && cf && CharMaskForSize(cf->cbSize))
            ApplyCharFormat(next, *cf);
        if (!(next == defaultChar_)) {
            // The old default is passed along with the new one, so defaultChar_ must be updated
            // after this call.
            doc_->store.ReplaceDefaults(defaultChar_, next);
            defaultChar_ = next;
            ++doc_->version;
        }
    }
    if (paras) {
        const PARAFORMAT* pf = nullptr;
        ParaProps next;
        if (SUCCEEDED(host_->TxGetParaFormat(&pf)) && pf && ParaMaskForSize(pf->cbSize))
            ApplyParaFormat(next, *pf);
        if (!(next == defaultPara_)) {
            doc_->store.ReplaceDefaults(defaultPara_, next);
            defaultPara_ = next;
            ++doc_->version;
        }
    }
}

// ---- IUnknown ----

STDMETHODIMP TextServices::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // The object has several interface bases, each with its own IUnknown part. COM identity
    // requires the same IUnknown pointer each time, so the request is tied to the ITextServices
    // base.
    if (riid == IID_IUnknown || riid == IID_ITextServices)
        *ppv = static_cast<ITextServices*>(this);
    else if (riid == IID_ITextDocument || riid == IID_IDispatch)
        *ppv = static_cast<ITextDocument*>(this);
    else if (riid == IID_IRichEditOle)
        *ppv = static_cast<IRichEditOle*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) TextServices::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) TextServices::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    ULONG n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

// ---- notifications ----

ChangeScope::ChangeScope(TextServices& s) : s_(s) { ++s_.changeDepth_; }

// Reports when the outermost scope closes: first EN_CHANGE, then the selection change, then the
// view. The depth is already 0 by then, so an edit the host makes from a callback opens an
// outermost scope of its own and is reported in its own right.
ChangeScope::~ChangeScope()
{
    if (--s_.changeDepth_ > 0)
        return;
    bool changed = s_.pendingChange_;
    if (changed) {
        // Cleared before the host is called, or an edit made inside the callback would find the
        // flag still set; lastSel_ is updated early below for the same reason.
        s_.pendingChange_ = false;
        s_.Invalidate();
        s_.Notify(EN_CHANGE, nullptr);
    }
    CHARRANGE sel = s_.Selection();
    bool moved = sel.cpMin != s_.lastSel_.cpMin || sel.cpMax != s_.lastSel_.cpMax;
    if (moved) {
        s_.lastSel_ = sel;
        s_.SelectionChanged();
    }
    if (changed || moved)
        s_.ViewChanged();
}

// Sends a notification if the event mask asks for it; a code that is masked out returns S_FALSE
// without reaching the host. For EN_MSGFILTER either the key or the mouse bit is enough.
HRESULT TextServices::Notify(DWORD code, void* pv)
{
    DWORD need = 0;
    switch (code) {
    case EN_CHANGE: need = ENM_CHANGE; break;
    case EN_UPDATE: need = ENM_UPDATE; break;
    case EN_HSCROLL:
    case EN_VSCROLL: need = ENM_SCROLL; break;
    case EN_SELCHANGE: need = ENM_SELCHANGE; break;
    case EN_REQUESTRESIZE: need = ENM_REQUESTRESIZE; break;
    case EN_PROTECTED: need = ENM_PROTECTED; break;
    case EN_MSGFILTER: need = ENM_KEYEVENTS | ENM_MOUSEEVENTS; break;
    case EN_IMECHANGE: need = ENM_IMECHANGE; break;
    case EN_DROPFILES: need = ENM_DROPFILES; break;
    case EN_LINK: need = ENM_LINK; break;
    case EN_OBJECTPOSITIONS: need = ENM_OBJECTPOSITIONS; break;
    case EN_DRAGDROPDONE: need = ENM_DRAGDROPDONE; break;
    default: break; // focus, maximum text and out of memory always go out
    }
    if (need && !(eventMask_ & need))
        return S_FALSE;
    // From EN_MSGFILTER upwards the structures begin with an NMHDR, whose code is filled in here.
    // Lower codes may carry other data, which this write would damage.
    if (pv && code >= EN_MSGFILTER)
        static_cast<NMHDR*>(pv)->code = code;
    return host_->TxNotify(code, pv);
}

void TextServices::SelectionChanged()
{
    SELCHANGE sc{};
    sc.chrg = Selection();
    sc.seltyp = WORD(sc.chrg.cpMin == sc.chrg.cpMax ? SEL_EMPTY : SEL_TEXT | SEL_MULTICHAR);
    Notify(EN_SELCHANGE, &sc);
    Invalidate();
}

void TextServices::Invalidate()
{
    host_->TxInvalidateRect(nullptr, FALSE);
    if (active_)
        host_->TxViewChange(TRUE);
}

// Marks the document as modified and leaves the report to the enclosing scope. Call it after the
// store has changed.
void TextServices::Changed()
{
    doc_->saved = false;
    ++doc_->version;
    pendingChange_ = true;
    // With no scope open, an empty one is created so that its destructor sends the report at once.
    if (changeDepth_ == 0) {
        ChangeScope scope(*this);
    }
}

// ---- selection and changes ----

void TextServices::SetSelection(LONG anchor, LONG active)
{
    ChangeScope scope(*this);
    LONG n = doc_->store.Length();
    anchor = std::clamp<LONG>(anchor, 0, n);
    active = std::clamp<LONG>(active, 0, n);
    // A caret may not stand behind the final mark. With "ab" plus mark, n is 3 and a caret at 3
    // goes to 2, while a selection from 0 to 3 may still include the mark.
    if (anchor == active && active == n)
        anchor = active = n - 1;
    // A format chosen for the next typed text belongs to this caret position and is lost on a
    // move. Setting the same selection again keeps it.
    if (anchor != doc_->anchor || active != doc_->active)
        doc_->insertFormat.reset();
    doc_->anchor = anchor;
    doc_->active = active;
}

// Takes the format of the character before pos, as typing continues it. At the start of a
// paragraph the character before is the previous paragraph's mark, so the one at pos is used: in
// "ab", mark, "cd", position 2 gives that of "b" and position 3 that of "c".
CharProps TextServices::FormatAt(LONG pos) const
{
    const TextStore& s = doc_->store;
    pos = std::clamp<LONG>(pos, 0, s.Length() - 1);
    if (pos > 0 && s.At(pos - 1) != kParaMark)
        return s.Chars().At(pos - 1);
    return s.Chars().At(pos);
}

CharProps TextServices::InsertionFormat() const
{
    return doc_->insertFormat ? *doc_->insertFormat : FormatAt(doc_->SelMin());
}

Fragment TextServices::PlainFragment(LONG from, LONG /*to*/, std::u16string_view text) const
{
    Fragment f;
    f.text = ToStoreText(text);
    // A format picked for typing applies only where the selection starts; text going elsewhere
    // takes its surroundings. In plain text mode the whole document shares one format, so the one
    // at 0 is used.
    CharProps c = from == doc_->SelMin() ? InsertionFormat() : FormatAt(from);
    f.chars.push_back(Run<CharProps>{0, Rich() ? c : doc_->store.Chars().At(0)});
    return f;
}

LONG TextServices::MaxInsert(LONG from, LONG to) const
{
    // Limits this high mean no limit. Testing first also keeps a large DWORD from turning negative
    // in the cast below.
    if (maxLength_ >= 0x7FFFFFFF)
        return 0x7FFFFFFF;
    // The final mark does not count towards the limit, nor does the text about to go. With a limit
    // of 10, a store length of 9 and [2, 5) replaced, 5 characters are kept and 5 may come in.
    LONG kept = doc_->store.Length() - 1 - (to - from);
    return std::max<LONG>(0, LONG(maxLength_) - kept);
}

// The central edit: replaces [from, to) by the fragment and returns how many characters went in,
// which can be fewer than offered under kLimited. Out of range positions are clamped, not refused.
LONG TextServices::Replace(LONG from, LONG to, Fragment f, unsigned flags)
{
    TextStore& s = doc_->store;
    bool endsInMark = !f.text.empty() && f.text.back() == kParaMark;
    from = std::clamp<LONG>(from, 0, s.Length() - 1);
    // The store's final mark may be replaced only by a fragment that ends in a mark of its own.
    to = std::clamp<LONG>(to, from, endsInMark ? s.Length() : s.Length() - 1);
    LONG room = (flags & kLimited) ? MaxInsert(from, to) : 0x7FFFFFFF;
    if (LONG(f.text.size()) > room) {
        f.text.resize(size_t(room));
        Notify(EN_MAXTEXT, nullptr);
    }
    ChangeScope scope(*this);
    LONG n = LONG(f.text.size());
    // Nothing to insert or remove: leaving here avoids an undo step, a new version and a modified
    // flag for an edit without effect.
    if (n == 0 && from == to)
        return 0;
    UndoStack::Pending pending;
    bool undoable = flags & kUndoable;
    // Begin needs the store and selection as they were, so it comes before the replacement. Commit
    // needs the new ones, so it waits until the ranges are adjusted and the caret is placed.
    if (undoable)
        pending = doc_->undo.Begin(s, from, to, Selection(), flags & kTyping);
    s.Replace(from, to, f);
    // The final mark may have been replaced by the fragment's: the removed count is what went.
    LONG removed = to - from;
    doc_->Adjust(from, from + removed, n);
    if (flags & kSelectAfter) {
        doc_->anchor = doc_->active = std::min(from + n, s.Length() - 1);
    }
    doc_->insertFormat.reset();
    // An edit that is not recorded empties the undo history, unless kNoUndo asks for it to be left
    // as it is.
    if (undoable)
        doc_->undo.Commit(s, std::move(pending), Selection());
    else if (!(flags & kNoUndo))
        doc_->undo.Clear();
    Changed();
    return n;
}

bool TextServices::SetCharFormat(LONG from, LONG to, const CHARFORMATW& cf, bool undoable)
{
    if (!CharMaskForSize(cf.cbSize))
        return false;
    ChangeScope scope(*this);
    TextStore& s = doc_->store;
    // Plain text has one format throughout, so the request is widened to the whole store.
    if (!Rich()) {
        from = 0;
        to = s.Length();
    }
    from = std::clamp<LONG>(from, 0, s.Length());
    to = std::clamp<LONG>(to, from, s.Length());
    if (from == to) {
        // Builds on a format that is already pending, so setting bold and then italic at the same
        // caret gives both. No text changes yet, and no undo step is recorded for it.
        CharProps p = InsertionFormat();
        ApplyCharFormat(p, cf);
        doc_->insertFormat = p;
        // In an empty paragraph the format is its mark's as well, so that the paragraphs typed
        // after it (Enter, then typing) keep it.
        if (from < s.Length() && s.At(from) == kParaMark && (from == 0 || s.At(from - 1) == kParaMark)) {
            s.ModifyChars(from, from + 1, [&](CharProps& mark) { ApplyCharFormat(mark, cf); });
            Changed();
        }
        return true;
    }
    UndoStack::Pending pending;
    if (undoable)
        pending = doc_->undo.Begin(s, from, to, Selection(), false);
    s.ModifyChars(from, to, [&](CharProps& p) { ApplyCharFormat(p, cf); });
    if (undoable)
        doc_->undo.Commit(s, std::move(pending), Selection());
    Changed();
    return true;
}

// Works like SetCharFormat for paragraph properties, but has no separate path for an empty range:
// a bare caret goes to ModifyParas as it is and still counts as a change.
bool TextServices::SetParaFormat(LONG from, LONG to, const PARAFORMAT& pf, bool undoable)
{
    if (!ParaMaskForSize(pf.cbSize))
        return false;
    ChangeScope scope(*this);
    TextStore& s = doc_->store;
    if (!Rich()) {
        from = 0;
        to = s.Length();
    }
    from = std::clamp<LONG>(from, 0, s.Length());
    to = std::clamp<LONG>(to, from, s.Length());
    UndoStack::Pending pending;
    if (undoable)
        pending = doc_->undo.Begin(s, from, to, Selection(), false);
    s.ModifyParas(from, to, [&](ParaProps& p) { ApplyParaFormat(p, pf); });
    if (undoable)
        doc_->undo.Commit(s, std::move(pending), Selection());
    Changed();
    return true;
}

// Takes one step back or forward, and returns false with everything untouched when the history has
// none left. A successful step marks the document unsaved, even if it restores the text that was
// last saved.
bool TextServices::UndoStep(bool redo)
{
    ChangeScope scope(*this);
    TextStore& s = doc_->store;
    LONG before = s.Length();
    CHARRANGE sel{};
    bool done = redo ? doc_->undo.Redo(s, sel) : doc_->undo.Undo(s, sel);
    if (!done)
        return false;
    // Ranges cannot follow a restored region exactly; they keep their offsets, clamped.
    LONG after = s.Length();
    if (after != before)
        for (LiveRange* r : doc_->ranges) {
            r->start = std::min(r->start, after);
            r->end = std::clamp(r->end, r->start, after);
        }
    doc_->insertFormat.reset();
    doc_->anchor = std::clamp<LONG>(sel.cpMin, 0, after);
    doc_->active = std::clamp<LONG>(sel.cpMax, 0, after);
    Changed();
    return true;
}

void TextServices::ClearAll(std::u16string_view text)
{
    ChangeScope scope(*this);
    TextStore& s = doc_->store;
    // Adjust needs the old length after the store has been reset, so it is saved here.
    LONG old = s.Length();
    Fragment f;
    // Every mark of the text stays a paragraph's: the final mark comes after them, so that a text
    // ending with a mark keeps its empty last paragraph (as setting it with undo kept does).
    f.text = ToStoreText(text);
    f.text.push_back(kParaMark);
    f.chars.push_back(Run<CharProps>{0, defaultChar_});
    f.paras.push_back(Run<ParaProps>{0, defaultPara_});
    s.Reset(std::move(f));
    // The whole old text counts as replaced. Going from length 6 to 3, a range end at 6 moves to
    // 3, while a position at 4 falls back to 0.
    doc_->Adjust(0, old, s.Length());
    doc_->anchor = doc_->active = 0;
    doc_->insertFormat.reset();
    doc_->undo.Clear();
    Changed();
}

// ---- ITextServices: text and properties ----

STDMETHODIMP TextServices::TxGetText(BSTR* pbstrText)
{
    if (!pbstrText)
        return E_INVALIDARG;
    // The whole store goes out, including the final paragraph mark. The caller owns the string and
    // frees it with SysFreeString.
    const std::u16string& t = doc_->store.Text();
    *pbstrText = SysAllocStringLen(t.data(), UINT(t.size()));
    return *pbstrText ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP TextServices::TxSetText(LPCWSTR pszText)
{
    if (!pszText)
        return S_OK;
    // This also empties the undo history and puts the caret at 0. A null pointer, handled above,
    // leaves the document alone and still succeeds.
    ClearAll(pszText);
    return S_OK;
}

STDMETHODIMP TextServices::OnTxPropertyBitsChange(DWORD dwMask, DWORD dwBits)
{
    ChangeScope scope(*this);
    DWORD state = dwMask & kStateBits;
    if (state) {
        DWORD reported = dwBits;
        // The host's current answer wins over dwBits, which serves as the fallback. It is restored
        // on failure in case the call wrote to the variable.
        if (FAILED(host_->TxGetPropertyBits(state, &reported)))
            reported = dwBits;
        DWORD before = props_;
        // Only the bits named in the mask are taken over; the others keep their earlier state.
        props_ = (props_ & ~state) | (reported & state);
        // These bits affect how the text is laid out, so a flip needs a new version. Others, such
        // as read-only, do not.
        if ((before ^ props_) & (TXTBIT_WORDWRAP | TXTBIT_MULTILINE | TXTBIT_USEPASSWORD | TXTBIT_RICHTEXT))
            ++doc_->version;
    }
    if (dwMask & (TXTBIT_CHARFORMATCHANGE | TXTBIT_PARAFORMATCHANGE))
        LoadDefaultFormats(dwMask & TXTBIT_CHARFORMATCHANGE, dwMask & TXTBIT_PARAFORMATCHANGE);
    if (dwMask & TXTBIT_BACKSTYLECHANGE) {
        TXTBACKSTYLE style = backStyle_;
        if (SUCCEEDED(host_->TxGetBackStyle(&style)))
            backStyle_ = style;
    }
    if (dwMask & TXTBIT_MAXLENGTHCHANGE) {
        DWORD length = 0;
        if (SUCCEEDED(host_->TxGetMaxLength(&length)))
            maxLength_ = length;
    }
    const bool reflow = dwMask & (TXTBIT_VIEWINSETCHANGE | TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE |
                                  TXTBIT_SELBARCHANGE | TXTBIT_SCROLLBARCHANGE);
    if (reflow)
        ++doc_->version;
    Invalidate();
    // The text flows again in its new box: the host hears its new height, the caret moves with it.
    if (reflow)
        ViewChanged();
    return S_OK;
}

// ---- IRichEditOle ----

STDMETHODIMP TextServices::GetClientSite(IOleClientSite** lplpolesite)
{
    // The out pointer is cleared even though the call fails, so that the caller is not left with a
    // stray value to release.
    if (lplpolesite)
        *lplpolesite = nullptr;
    return E_NOTIMPL;
}
// The document holds no embedded objects. The counts are therefore 0, and the methods below that
// take an object index reject any value with E_INVALIDARG.
STDMETHODIMP_(LONG) TextServices::GetObjectCount() { return 0; }
STDMETHODIMP_(LONG) TextServices::GetLinkCount() { return 0; }
STDMETHODIMP TextServices::GetObject(LONG, REOBJECT*, DWORD) { return E_INVALIDARG; }
STDMETHODIMP TextServices::InsertObject(REOBJECT*) { return E_NOTIMPL; }
STDMETHODIMP TextServices::ConvertObject(LONG, REFCLSID, LPCSTR) { return E_NOTIMPL; }
STDMETHODIMP TextServices::ActivateAs(REFCLSID, REFCLSID) { return E_NOTIMPL; }
STDMETHODIMP TextServices::SetHostNames(LPCSTR, LPCSTR) { return S_OK; }
STDMETHODIMP TextServices::SetLinkAvailable(LONG, BOOL) { return E_INVALIDARG; }
STDMETHODIMP TextServices::SetDvaspect(LONG, DWORD) { return E_INVALIDARG; }
STDMETHODIMP TextServices::HandsOffStorage(LONG) { return E_INVALIDARG; }
STDMETHODIMP TextServices::SaveCompleted(LONG, IStorage*) { return E_INVALIDARG; }
STDMETHODIMP TextServices::InPlaceDeactivate() { return S_OK; }
STDMETHODIMP TextServices::ContextSensitiveHelp(BOOL) { return S_OK; }
STDMETHODIMP TextServices::GetClipboardData(CHARRANGE*, DWORD, IDataObject** lplpdataobj)
{
    if (lplpdataobj)
        *lplpdataobj = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP TextServices::ImportDataObject(IDataObject*, CLIPFORMAT, HGLOBAL) { return E_NOTIMPL; }

// ---- IDispatch ----

STDMETHODIMP TextServices::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo)
        *pctinfo = 0;
    return E_NOTIMPL;
}
STDMETHODIMP TextServices::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
// IDispatch can be queried, but calls by name or id are not supported. Callers have to use the
// interface methods directly.
STDMETHODIMP TextServices::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
STDMETHODIMP TextServices::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

// ---- ITextDocument ----

STDMETHODIMP TextServices::GetName(BSTR* pName)
{
    if (!pName)
        return E_INVALIDARG;
    *pName = nullptr;
    return S_FALSE;
}

STDMETHODIMP TextServices::GetSelection(ITextSelection** ppSel)
{
    if (!ppSel)
        return E_INVALIDARG;
    // The selection object is made on first request and then shared. The services keep one
    // reference until their destructor, and each caller gets another through AddRef.
    if (!selection_)
        selection_ = new TomRange(doc_, true, 0, 0);
    selection_->AddRef();
    *ppSel = selection_;
    return S_OK;
}

STDMETHODIMP TextServices::GetStoryCount(LONG* pCount)
{
    if (!pCount)
        return E_INVALIDARG;
    *pCount = 1;
    return S_OK;
}

STDMETHODIMP TextServices::GetStoryRanges(ITextStoryRanges** ppStories)
{
    if (ppStories)
        *ppStories = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::GetSaved(LONG* pValue)
{
    if (!pValue)
        return E_INVALIDARG;
    *pValue = doc_->saved ? tomTrue : tomFalse;
    return S_OK;
}

STDMETHODIMP TextServices::SetSaved(LONG Value)
{
    // Any value other than tomFalse counts as saved, not just tomTrue.
    doc_->saved = Value != tomFalse;
    return S_OK;
}

STDMETHODIMP TextServices::GetDefaultTabStop(FLOAT* pValue)
{
    if (!pValue)
        return E_INVALIDARG;
    *pValue = defaultTab_;
    return S_OK;
}

STDMETHODIMP TextServices::SetDefaultTabStop(FLOAT Value)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(Value > 0) || Value > 1584.0f)
        return E_INVALIDARG;
    defaultTab_ = Value;
    ++doc_->version;
    Invalidate();
    return S_OK;
}

STDMETHODIMP TextServices::New()
{
    ClearAll(u"");
    // Must follow ClearAll, which goes through Changed and so resets the flag.
    doc_->saved = true;
    return S_OK;
}

STDMETHODIMP TextServices::Open(VARIANT*, LONG, LONG) { return E_NOTIMPL; }
STDMETHODIMP TextServices::Save(VARIANT*, LONG, LONG) { return E_NOTIMPL; }

STDMETHODIMP TextServices::Freeze(LONG* pCount)
{
    if (pCount)
        *pCount = 0;
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::Unfreeze(LONG* pCount)
{
    if (pCount)
        *pCount = 0;
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::BeginEditCollection() { return E_NOTIMPL; }
STDMETHODIMP TextServices::EndEditCollection() { return E_NOTIMPL; }

STDMETHODIMP TextServices::Undo(LONG Count, LONG* pCount)
{
    LONG done = 0;
    // Stops at the first step that fails. Asking for 5 with 3 available reports 3 and returns
    // S_FALSE. Each step closes its own scope, so the host is notified step by step.
    while (done < Count && UndoStep(false))
        ++done;
    if (pCount)
        *pCount = done;
    return done == Count ? S_OK : S_FALSE;
}

STDMETHODIMP TextServices::Redo(LONG Count, LONG* pCount)
{
    LONG done = 0;
    while (done < Count && UndoStep(true))
        ++done;
    if (pCount)
        *pCount = done;
    return done == Count ? S_OK : S_FALSE;
}

STDMETHODIMP TextServices::Range(LONG cpActive, LONG cpAnchor, ITextRange** ppRange)
{
    if (!ppRange)
        return E_INVALIDARG;
    LONG n = doc_->store.Length();
    // The two ends may come in either order. Unlike a caret in SetSelection, an empty range may
    // stand at n, behind the final mark.
    LONG a = std::clamp<LONG>(cpActive, 0, n), b = std::clamp<LONG>(cpAnchor, 0, n);
    *ppRange = new TomRange(doc_, false, std::min(a, b), std::max(a, b));
    return S_OK;
}

} // namespace qvre

// ---- the library's entry point ----

STDAPI CreateTextServices(IUnknown* punkOuter, ITextHost* pITextHost, IUnknown** ppUnk)
{
    // The result is cleared before the checks, so that it is null on each failing path.
    if (ppUnk)
        *ppUnk = nullptr;
    if (punkOuter)
        return CLASS_E_NOAGGREGATION;
    if (!pITextHost || !ppUnk)
        return E_INVALIDARG;
    auto* s = new qvre::TextServices(pITextHost);
    *ppUnk = static_cast<ITextServices*>(s);
    return S_OK;
}
