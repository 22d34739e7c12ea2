/*
 * Implements text ranges and the selection as COM objects over a shared Document. A plain range
 * keeps its own start and end and is listed in the document, while the selection reads the
 * document's anchor and active ends and writes them through TextServices. Methods take their
 * bounds from First() and Last(), find new positions with UnitStep, edit through
 * TextServices::Replace and store the outcome with Set. Once Services() gives null, the methods
 * that need it answer kReleased.
 */
#include "platform/richedit/internal/TomRange.h"

#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "platform/richedit/internal/Find.h"
#include "platform/richedit/internal/TextClipboard.h"
#include "platform/richedit/internal/TextServices.h"
#include "platform/richedit/internal/WordBreak.h"
#include "platform/win/WString.h"

#include <algorithm>

namespace qvre {

namespace {

constexpr HRESULT kReleased = HRESULT(0x800401FF); // CO_E_RELEASED

// Asks for the range object behind an ITextRange of this library.
constexpr IID kTomRangeSelf = qvcom::ParseGuidLiteral("6c1f8d8e-3f0a-4f0e-9d4e-2b7a1c5e9a01");

// True when a high surrogate at i is followed by a low one, as in D83D DE00. The caller must not
// pass a negative i; an i at the last character is handled.
bool IsSurrogatePair(const std::u16string& t, LONG i)
{
    return i + 1 < LONG(t.size()) && t[size_t(i)] >= 0xD800 && t[size_t(i)] < 0xDC00 && t[size_t(i) + 1] >= 0xDC00 &&
           t[size_t(i) + 1] < 0xE000;
}

// Forward, a sentence takes in its closing marks and the blanks after them, or ends right after a
// paragraph mark: in "Hi. Go" a step from 0 gives 4.
LONG SentenceStep(const std::u16string& t, LONG pos, bool forward)
{
    LONG n = LONG(t.size());
    auto isEnd = [&](LONG i) { return t[size_t(i)] == u'.' || t[size_t(i)] == u'!' || t[size_t(i)] == u'?'; };
    if (forward) {
        LONG i = pos;
        while (i < n && t[size_t(i)] != kParaMark && !isEnd(i))
            ++i;
        if (i < n && t[size_t(i)] == kParaMark)
            return i + 1;
        while (i < n && isEnd(i))
            ++i;
        while (i < n && ClassOf(t[size_t(i)]) == CharClass::Space)
            ++i;
        return std::min(i, n);
    }
    // Blanks and closing marks just before pos belong to the previous sentence, so they are passed
    // first. In "Hi. Go", 6 leads to 4, and 4 leads to 0.
    LONG i = pos;
    while (i > 0 && ClassOf(t[size_t(i) - 1]) == CharClass::Space)
        --i;
    while (i > 0 && isEnd(i - 1))
        --i;
    while (i > 0 && t[size_t(i) - 1] != kParaMark && !isEnd(i - 1))
        --i;
    // Leading blanks are not part of the sentence start; stopping at pos keeps a backward step
    // from ending beyond where it began.
    while (i < pos && ClassOf(t[size_t(i)]) == CharClass::Space)
        ++i;
    return i;
}

// Maps one UTF-16 unit to one unit, so the text keeps its length; ChangeCase relies on this to
// reuse its old positions.
WCHAR ToUpper(WCHAR c)
{
    WCHAR s[2] = {c, 0};
    CharUpperBuffW(s, 1);
    return s[0];
}

WCHAR ToLower(WCHAR c)
{
    WCHAR s[2] = {c, 0};
    CharLowerBuffW(s, 1);
    return s[0];
}

// A VARIANT that names no data object: the clipboard is meant.
// The data object a variant holds (a reference the caller releases), else null.
IDataObject* DataObjectOf(const VARIANT* v)
{
    // The type must be checked before punkVal is read, since other types keep other data there. An
    // IDispatch pointer can be read as IUnknown because it derives from it.
    if (!v || (v->vt != VT_UNKNOWN && v->vt != VT_DISPATCH) || !v->punkVal)
        return nullptr;
    IDataObject* data = nullptr;
    if (FAILED(v->punkVal->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data))))
        return nullptr;
    return data;
}

// Automation passes an omitted optional argument as VT_ERROR, so that counts as no object, as do a
// null variant and a null object pointer.
bool MeansClipboard(const VARIANT* v)
{
    if (!v)
        return true;
    VARTYPE t = v->vt;
    return t == VT_EMPTY || t == VT_ERROR || t == VT_NULL || ((t == VT_UNKNOWN || t == VT_DISPATCH) && !v->punkVal);
}

} // namespace

// Must list the same units as the switch in UnitStep, which leaves the position unchanged for
// others. Callers check here first and answer E_NOTIMPL.
bool UnitSupported(LONG unit)
{
    switch (unit) {
    case tomCharacter:
    case tomWord:
    case tomSentence:
    case tomParagraph:
    case tomStory:
    case tomCharFormat:
    case tomParaFormat:
        return true;
    default:
        return false;
    }
}

// Takes one step and returns the new position. At either end of the story it returns the position
// it was given, which the counting loops use as their sign to stop.
LONG UnitStep(const Document& doc, LONG unit, LONG pos, bool forward)
{
    const TextStore& s = doc.store;
    const std::u16string& t = s.Text();
    LONG n = s.Length();
    pos = std::clamp<LONG>(pos, 0, n);
    switch (unit) {
    case tomCharacter:
        if (forward)
            return pos >= n ? n : pos + (IsSurrogatePair(t, pos) ? 2 : 1);
        // Looks at the two units before pos, so a surrogate pair is crossed as one character and
        // not split.
        return pos <= 0 ? 0 : pos - (pos >= 2 && IsSurrogatePair(t, pos - 2) ? 2 : 1);
    case tomWord:
        return forward ? NextWordStart(t, pos) : PrevWordStart(t, pos);
    case tomSentence:
        return SentenceStep(t, pos, forward);
    case tomParagraph:
        if (forward)
            return pos >= n ? n : s.ParaEnd(pos);
        // Inside a paragraph this goes to its start, and from a start to the previous one: in
        // "ab\rcd\r", 4 gives 3 and 3 gives 0.
        return pos <= 0 ? 0 : s.ParaStart(s.ParaStart(pos) == pos ? pos - 1 : pos);
    case tomStory:
        return forward ? n : 0;
    case tomCharFormat:
    case tomParaFormat: {
        // The two run lists have different types, so the lambda is generic. Backward it looks up
        // pos - 1, which at the first character of a run finds the run before it.
        auto step = [&](const auto& runs) -> LONG {
            if (forward)
                return pos >= n ? n : runs.RunEnd(runs.IndexAt(pos));
            if (pos <= 0)
                return 0;
            return runs.Runs()[runs.IndexAt(pos - 1)].start;
        };
        return unit == tomCharFormat ? step(s.Chars()) : step(s.Paras());
    }
    default:
        return pos;
    }
}

TomRange::TomRange(std::shared_ptr<Document> doc, bool selection, LONG first, LONG last)
    : doc_(std::move(doc)), selection_(selection)
{
    // The document's list holds raw pointers to ranges, so the destructor must take this one out
    // again. The selection is not listed because its bounds live in the document.
    start = first;
    end = last;
    if (!selection_)
        doc_->ranges.push_back(this);
}

TomRange::~TomRange()
{
    if (!selection_)
        std::erase(doc_->ranges, static_cast<LiveRange*>(this));
}

STDMETHODIMP TomRange::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // Identifies ranges of this class, so callers can reach their document and bounds directly.
    // The caller must not release the pointer and may use it only while the range it came from is
    // alive.
    if (riid == kTomRangeSelf) {
        *ppv = this;
        return S_OK; // no reference: internal use only
    }
    // ITextSelection derives from ITextRange, IDispatch and IUnknown in turn, so one pointer
    // serves all four. A plain range refuses ITextSelection.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ITextRange ||
        (selection_ && riid == IID_ITextSelection)) {
        *ppv = static_cast<ITextSelection*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) TomRange::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) TomRange::Release()
{
    // The count is kept in a local because the member is gone after the delete.
    ULONG n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

// There is no type information and no name lookup, so callers must use the interface methods
// directly instead of late binding through Invoke.
STDMETHODIMP TomRange::GetTypeInfoCount(UINT* pctinfo)
{
    if (pctinfo)
        *pctinfo = 0;
    return E_NOTIMPL;
}
STDMETHODIMP TomRange::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
STDMETHODIMP TomRange::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
STDMETHODIMP TomRange::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

// For the selection these are read from the document each time, so a change made elsewhere shows
// at once; its own start and end are not used.
LONG TomRange::First() const { return selection_ ? doc_->SelMin() : start; }
LONG TomRange::Last() const { return selection_ ? doc_->SelMax() : end; }

// Clamps both ends to the story and swaps them if reversed. The upper limit is Length(), so a
// range may take in the final mark. For a selection, activeAtStart chooses which end is active; a
// plain range has no such end and ignores it.
void TomRange::Set(LONG first, LONG last, bool activeAtStart)
{
    LONG n = doc_->store.Length();
    first = std::clamp<LONG>(first, 0, n);
    last = std::clamp<LONG>(last, 0, n);
    if (last < first)
        std::swap(first, last);
    if (selection_) {
        if (Services())
            activeAtStart ? Services()->SetSelection(last, first) : Services()->SetSelection(first, last);
        return;
    }
    start = first;
    end = last;
}

// Returns from the method that uses it, so out parameters must be checked and cleared beforehand,
// and Services() may be used without a test afterwards.
#define REQUIRE_SERVICES()          \
    if (!Services())                \
        return kReleased;

STDMETHODIMP TomRange::GetText(BSTR* pbstr)
{
    if (!pbstr)
        return E_INVALIDARG;
    *pbstr = nullptr;
    REQUIRE_SERVICES();
    // The string is built from pointer and length, so an empty range gives an empty string, and a
    // null result means that memory ran out.
    const std::u16string& t = doc_->store.Text();
    *pbstr = SysAllocStringLen(t.data() + First(), UINT(Last() - First()));
    return *pbstr ? S_OK : E_OUTOFMEMORY;
}

// A null string counts as empty text and so deletes the range. Afterwards the range covers what
// was put in.
STDMETHODIMP TomRange::SetText(BSTR bstr)
{
    REQUIRE_SERVICES();
    TextServices& s = *Services();
    if (s.ReadOnly())
        return E_ACCESSDENIED;
    // The bounds are taken before the edit, since the selection's are read live and may differ
    // once the text has changed.
    LONG a = First(), b = Last();
    std::u16string_view text = bstr ? std::u16string_view(bstr, SysStringLen(bstr)) : std::u16string_view();
    LONG n = s.Replace(a, b, s.PlainFragment(a, b, text), TextServices::kUndoable);
    Set(a, a + n);
    return S_OK;
}

STDMETHODIMP TomRange::GetChar(LONG* pChar)
{
    if (!pChar)
        return E_INVALIDARG;
    REQUIRE_SERVICES();
    *pChar = doc_->store.At(First());
    return S_OK;
}

STDMETHODIMP TomRange::SetChar(LONG Char)
{
    REQUIRE_SERVICES();
    TextServices& s = *Services();
    if (s.ReadOnly())
        return E_ACCESSDENIED;
    LONG a = First();
    // The final mark cannot be overwritten, and the value must fit one UTF-16 unit, so 1 to 0xFFFF
    // is accepted.
    if (a >= doc_->store.Length() - 1 || Char <= 0 || Char > 0xFFFF)
        return E_INVALIDARG;
    std::u16string text(1, WCHAR(Char));
    // Replaces the one unit at the start of the range, whatever its length, even when it is empty.
    s.Replace(a, a + 1, s.PlainFragment(a, a + 1, text), TextServices::kUndoable);
    return S_OK;
}

// The copy is a plain range even when taken from the selection, so it stays put when the selection
// is moved.
STDMETHODIMP TomRange::GetDuplicate(ITextRange** ppRange)
{
    if (!ppRange)
        return E_INVALIDARG;
    REQUIRE_SERVICES();
    *ppRange = new TomRange(doc_, false, First(), Last());
    return S_OK;
}

STDMETHODIMP TomRange::GetFormattedText(ITextRange** ppRange) { return GetDuplicate(ppRange); }

STDMETHODIMP TomRange::SetFormattedText(ITextRange* pRange)
{
    if (!pRange)
        return E_INVALIDARG;
    REQUIRE_SERVICES();
    TextServices& s = *Services();
    if (s.ReadOnly())
        return E_ACCESSDENIED;
    // Reading formatted text needs the other range's document, so a range of another
    // implementation is refused.
    TomRange* other = nullptr;
    if (FAILED(pRange->QueryInterface(kTomRangeSelf, reinterpret_cast<void**>(&other))) || !other)
        return E_INVALIDARG;
    // The source is copied out before anything is replaced, so it may overlap this range or be the
    // same one.
    Fragment f = other->doc_->store.Copy(other->First(), other->Last());
    LONG a = First();
    LONG n = s.Replace(a, Last(), std::move(f), TextServices::kUndoable);
    Set(a, a + n);
    return S_OK;
}

STDMETHODIMP TomRange::GetStart(LONG* pcpFirst)
{
    if (!pcpFirst)
        return E_INVALIDARG;
    REQUIRE_SERVICES();
    *pcpFirst = First();
    return S_OK;
}

// A start beyond the end takes the end along: [2, 5) with start 8 becomes [8, 8).
STDMETHODIMP TomRange::SetStart(LONG cpFirst)
{
    REQUIRE_SERVICES();
    LONG e = Last();
    Set(cpFirst, std::max(cpFirst, e));
    return S_OK;
}

STDMETHODIMP TomRange::GetEnd(LONG* pcpLim)
{
    if (!pcpLim)
        return E_INVALIDARG;
    REQUIRE_SERVICES();
    *pcpLim = Last();
    return S_OK;
}

// The mirror of SetStart: an end before the start pulls the start back, so [2, 5) with end 1
// becomes [1, 1).
STDMETHODIMP TomRange::SetEnd(LONG cpLim)
{
    REQUIRE_SERVICES();
    LONG b = First();
    Set(std::min(b, cpLim), cpLim);
    return S_OK;
}

STDMETHODIMP TomRange::GetFont(ITextFont** pFont)
{
    if (pFont)
        *pFont = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP TomRange::SetFont(ITextFont*) { return E_NOTIMPL; }
STDMETHODIMP TomRange::GetPara(ITextPara** pPara)
{
    if (pPara)
        *pPara = nullptr;
    return E_NOTIMPL;
}
STDMETHODIMP TomRange::SetPara(ITextPara*) { return E_NOTIMPL; }

STDMETHODIMP TomRange::GetStoryLength(LONG* pCount)
{
    if (!pCount)
        return E_INVALIDARG;
    REQUIRE_SERVICES();
    *pCount = doc_->store.Length();
    return S_OK;
}

STDMETHODIMP TomRange::GetStoryType(LONG* pValue)
{
    if (!pValue)
        return E_INVALIDARG;
    REQUIRE_SERVICES();
    *pValue = tomMainTextStory;
    return S_OK;
}

STDMETHODIMP TomRange::Collapse(LONG bStart)
{
    REQUIRE_SERVICES();
    LONG a = First(), b = Last();
    if (a == b)
        return S_FALSE;
    // Any value other than tomEnd collapses to the start.
    LONG p = bStart != tomEnd ? a : b;
    Set(p, p);
    return S_OK;
}

// Grows both ends outwards to unit boundaries and never shrinks the range. The delta is the number
// of characters gained, and S_FALSE means both ends were already on boundaries.
STDMETHODIMP TomRange::Expand(LONG Unit, LONG* pDelta)
{
    if (pDelta)
        *pDelta = 0;
    REQUIRE_SERVICES();
    if (!UnitSupported(Unit))
        return E_NOTIMPL;
    LONG a = First(), b = Last();
    LONG na = a, nb = b;
    // Stepping back from a + 1 keeps a start that is already on a boundary: with paragraphs
    // "ab\rcd\r" and a at 3, the step from 4 gives 3, while one from 3 would give 0.
    LONG probe = std::min(a + 1, doc_->store.Length());
    na = UnitStep(*doc_, Unit, probe, false);
    if (na > a)
        na = a;
    // An empty range takes in the unit at its position; otherwise the existing end is the starting
    // point.
    nb = a == b ? UnitStep(*doc_, Unit, a, true) : b;
    if (nb > a) {
        // Stepping back and then forward rounds the end up to its unit. With paragraphs in
        // "ab\rcd\r", an end of 4 goes to 3 and then 6, while an end of 3 goes to 0 and returns to
        // 3.
        LONG back = UnitStep(*doc_, Unit, nb, false);
        if (back != nb && back < b)
            nb = UnitStep(*doc_, Unit, back, true);
    }
    nb = std::max(nb, b);
    Set(na, nb);
    if (pDelta)
        *pDelta = (nb - na) - (b - a);
    return (nb - na) != (b - a) ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::GetIndex(LONG Unit, LONG* pIndex)
{
    if (!pIndex)
        return E_INVALIDARG;
    *pIndex = 0;
    REQUIRE_SERVICES();
    if (!UnitSupported(Unit))
        return E_NOTIMPL;
    // The index counts from 1 and is found by walking from the start of the story, so the cost
    // grows with the position. In "ab\rcd\r", position 4 is in paragraph 2: the step to 3 counts,
    // the one to 6 passes the target.
    LONG index = 1, pos = 0, target = First();
    for (;;) {
        LONG next = UnitStep(*doc_, Unit, pos, true);
        if (next <= pos || next > target)
            break;
        pos = next;
        ++index;
    }
    *pIndex = index;
    return S_OK;
}

// Walks Index - 1 units from the start of the story and takes the unit found there. With Extend
// the range becomes the smallest one that holds both the old range and that unit.
STDMETHODIMP TomRange::SetIndex(LONG Unit, LONG Index, LONG Extend)
{
    REQUIRE_SERVICES();
    if (!UnitSupported(Unit))
        return E_NOTIMPL;
    if (Index <= 0)
        return E_INVALIDARG;
    LONG pos = 0;
    for (LONG i = 1; i < Index; ++i) {
        LONG next = UnitStep(*doc_, Unit, pos, true);
        // No progress means the story has ended before the requested unit.
        if (next <= pos)
            return E_INVALIDARG;
        pos = next;
    }
    LONG endPos = UnitStep(*doc_, Unit, pos, true);
    Set(Extend ? std::min(First(), pos) : pos, Extend ? std::max(Last(), endPos) : endPos);
    return S_OK;
}

STDMETHODIMP TomRange::SetRange(LONG cpAnchor, LONG cpActive)
{
    REQUIRE_SERVICES();
    // The selection gets the two ends in the order given, because Set would sort them and lose
    // which one is active.
    if (selection_) {
        Services()->SetSelection(cpAnchor, cpActive);
        return S_OK;
    }
    Set(cpAnchor, cpActive);
    return S_OK;
}

// A range lies within itself, and ranges of different documents or of another implementation give
// S_FALSE. The value is optional; the return code carries the same answer.
STDMETHODIMP TomRange::InRange(ITextRange* pRange, LONG* pValue)
{
    if (pValue)
        *pValue = tomFalse;
    REQUIRE_SERVICES();
    TomRange* other = nullptr;
    if (!pRange || FAILED(pRange->QueryInterface(kTomRangeSelf, reinterpret_cast<void**>(&other))) || !other)
        return S_FALSE;
    bool in = other->doc_ == doc_ && First() >= other->First() && Last() <= other->Last();
    if (pValue)
        *pValue = in ? tomTrue : tomFalse;
    return in ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::InStory(ITextRange* pRange, LONG* pValue)
{
    if (pValue)
        *pValue = tomFalse;
    REQUIRE_SERVICES();
    TomRange* other = nullptr;
    if (!pRange || FAILED(pRange->QueryInterface(kTomRangeSelf, reinterpret_cast<void**>(&other))) || !other)
        return S_FALSE;
    // Documents are compared by identity, so two with equal text are still different stories.
    bool same = other->doc_ == doc_;
    if (pValue)
        *pValue = same ? tomTrue : tomFalse;
    return same ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::IsEqual(ITextRange* pRange, LONG* pValue)
{
    if (pValue)
        *pValue = tomFalse;
    REQUIRE_SERVICES();
    TomRange* other = nullptr;
    if (!pRange || FAILED(pRange->QueryInterface(kTomRangeSelf, reinterpret_cast<void**>(&other))) || !other)
        return S_FALSE;
    bool same = other->doc_ == doc_ && First() == other->First() && Last() == other->Last();
    if (pValue)
        *pValue = same ? tomTrue : tomFalse;
    return same ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::Select()
{
    REQUIRE_SERVICES();
    // The end of the range becomes the active end of the selection.
    Services()->SetSelection(First(), Last());
    return S_OK;
}

STDMETHODIMP TomRange::StartOf(LONG Unit, LONG Extend, LONG* pDelta)
{
    if (pDelta)
        *pDelta = 0;
    REQUIRE_SERVICES();
    if (!UnitSupported(Unit))
        return E_NOTIMPL;
    LONG a = First(), b = Last();
    // As in Expand, the step starts one character on so that a start already on a boundary stays
    // there.
    LONG s = UnitStep(*doc_, Unit, std::min(a + 1, doc_->store.Length()), false);
    s = std::min(s, a);
    Set(s, Extend ? b : s);
    if (pDelta)
        *pDelta = s - a;
    // Collapsing a range counts as a change even if its start did not move, so the delta can be 0
    // with S_OK.
    return s != a || (!Extend && a != b) ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::EndOf(LONG Unit, LONG Extend, LONG* pDelta)
{
    if (pDelta)
        *pDelta = 0;
    REQUIRE_SERVICES();
    if (!UnitSupported(Unit))
        return E_NOTIMPL;
    LONG a = First(), b = Last();
    // Starts from the last character inside the range, so an end on a boundary stays: for
    // paragraphs in "ab\rcd\r", [0, 3) steps from 2 to 3, whereas a step from 3 would give 6.
    LONG from = b > a ? b - 1 : b;
    LONG e = std::max(UnitStep(*doc_, Unit, from, true), b);
    Set(Extend ? a : e, e);
    if (pDelta)
        *pDelta = e - b;
    return e != b || (!Extend && a != b) ? S_OK : S_FALSE;
}

// Shared by MoveStart and MoveEnd. It moves one edge by up to count units, stops early at the end
// of the story, and reports the units really moved, negative when going back.
HRESULT TomRange::MoveEdge(bool startEdge, LONG unit, LONG count, LONG* pDelta)
{
    if (pDelta)
        *pDelta = 0;
    REQUIRE_SERVICES();
    if (!UnitSupported(unit))
        return E_NOTIMPL;
    LONG a = First(), b = Last();
    LONG pos = startEdge ? a : b;
    LONG moved = 0;
    bool forward = count > 0;
    // The smallest LONG has no positive counterpart, so the count is raised by one before it is
    // negated.
    for (LONG i = 0; i < (forward ? count : -LONG(std::max<LONG>(count, -0x7FFFFFFF))); ++i) {
        LONG next = UnitStep(*doc_, unit, pos, forward);
        if (next == pos)
            break;
        pos = next;
        ++moved;
    }
    // An edge that passes the other takes it along, leaving an empty range at the new position.
    if (startEdge)
        Set(pos, std::max(pos, b));
    else
        Set(std::min(a, pos), pos);
    if (pDelta)
        *pDelta = forward ? moved : -moved;
    return moved ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::Move(LONG Unit, LONG Count, LONG* pDelta)
{
    if (pDelta)
        *pDelta = 0;
    REQUIRE_SERVICES();
    if (!UnitSupported(Unit))
        return E_NOTIMPL;
    if (Count == 0)
        return S_FALSE;
    LONG a = First(), b = Last();
    bool forward = Count > 0;
    LONG remaining = forward ? Count : -std::max<LONG>(Count, -0x7FFFFFFF);
    // The move starts from the edge it heads for. With characters, [1, 3) moved by 2 collapses to
    // 3, which uses one unit, then steps to 4 and reports 2.
    LONG pos = forward ? b : a;
    LONG moved = 0;
    // A range that is not empty first collapses towards the move, which counts as one unit.
    if (a != b) {
        moved = 1;
        --remaining;
    }
    for (LONG i = 0; i < remaining; ++i) {
        LONG next = UnitStep(*doc_, Unit, pos, forward);
        if (next == pos)
            break;
        pos = next;
        ++moved;
    }
    Set(pos, pos);
    if (pDelta)
        *pDelta = forward ? moved : -moved;
    return moved ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::MoveStart(LONG Unit, LONG Count, LONG* pDelta) { return MoveEdge(true, Unit, Count, pDelta); }
STDMETHODIMP TomRange::MoveEnd(LONG Unit, LONG Count, LONG* pDelta) { return MoveEdge(false, Unit, Count, pDelta); }

// The other While and Until methods come here too, so each clears its delta before it answers
// E_NOTIMPL.
STDMETHODIMP TomRange::MoveWhile(VARIANT*, LONG, LONG* pDelta)
{
    if (pDelta)
        *pDelta = 0;
    return E_NOTIMPL;
}
STDMETHODIMP TomRange::MoveStartWhile(VARIANT* v, LONG c, LONG* d) { return MoveWhile(v, c, d); }
STDMETHODIMP TomRange::MoveEndWhile(VARIANT* v, LONG c, LONG* d) { return MoveWhile(v, c, d); }
STDMETHODIMP TomRange::MoveUntil(VARIANT* v, LONG c, LONG* d) { return MoveWhile(v, c, d); }
STDMETHODIMP TomRange::MoveStartUntil(VARIANT* v, LONG c, LONG* d) { return MoveWhile(v, c, d); }
STDMETHODIMP TomRange::MoveEndUntil(VARIANT* v, LONG c, LONG* d) { return MoveWhile(v, c, d); }

STDMETHODIMP TomRange::FindText(BSTR bstr, LONG Count, LONG Flags, LONG* pLength)
{
    if (pLength)
        *pLength = 0;
    REQUIRE_SERVICES();
    if (!bstr || !SysStringLen(bstr))
        return E_INVALIDARG;
    // The story has lone carriage returns as marks, so the search text is converted to match.
    // Lengths below are of the converted text, which may be shorter than the string passed in.
    std::u16string what = ToStoreText(std::u16string_view(bstr, SysStringLen(bstr)));
    const std::u16string& t = doc_->store.Text();
    LONG n = doc_->store.Length();
    LONG a = First(), b = Last();
    bool forward = Count >= 0;
    // Zero and the two tom constants search as far as the story goes; other counts limit the
    // distance, and their sign gives the direction.
    LONG limit = Count == 0 || Count == tomForward || Count == tomBackward ? n : std::abs(Count);
    // Forward the search runs from the start of the range and backward it runs up to its end. With
    // a at 2, a count of 10 and a long story, the window is [2, 12).
    LONG from = forward ? a : std::max<LONG>(0, b - limit);
    LONG to = forward ? std::min<LONG>(n, a + limit) : b;
    if (!forward && a == b)
        to = a;
    LONG at = FindInText(t, what, from, to, forward, Flags & tomMatchCase, Flags & tomMatchWord);
    if (at < 0)
        return S_FALSE;
    Set(at, at + LONG(what.size()));
    if (pLength)
        *pLength = LONG(what.size());
    return S_OK;
}

STDMETHODIMP TomRange::FindTextStart(BSTR bstr, LONG Count, LONG Flags, LONG* pLength)
{
    // FindText moves the range onto the match, so the old end must be saved first. With [0, 10)
    // and a match at [4, 6) the result is [4, 10); a match that starts beyond the old end leaves
    // an empty range.
    LONG b = Last();
    HRESULT hr = FindText(bstr, Count, Flags, pLength);
    if (hr == S_OK)
        Set(First(), std::max(First(), b));
    return hr;
}

STDMETHODIMP TomRange::FindTextEnd(BSTR bstr, LONG Count, LONG Flags, LONG* pLength)
{
    // Keeps the old start and takes the end of the match: [0, 10) with a match at [4, 6) gives [0,
    // 6).
    LONG a = First();
    HRESULT hr = FindText(bstr, Count, Flags, pLength);
    if (hr == S_OK)
        Set(std::min(a, Last()), Last());
    return hr;
}

STDMETHODIMP TomRange::Delete(LONG Unit, LONG Count, LONG* pDelta)
{
    if (pDelta)
        *pDelta = 0;
    REQUIRE_SERVICES();
    TextServices& s = *Services();
    if (s.ReadOnly())
        return E_ACCESSDENIED;
    LONG a = First(), b = Last();
    // Unit and Count choose what to delete only when the range is empty; otherwise the range
    // itself goes. A Count of 0 then means one unit forward.
    if (a == b) {
        if (!UnitSupported(Unit))
            return E_NOTIMPL;
        if (Count == 0)
            Count = 1;
        LONG pos = a;
        for (LONG i = 0; i < std::abs(Count); ++i)
            pos = UnitStep(*doc_, Unit, pos, Count > 0);
        a = std::min(a, pos);
        b = std::max(b, pos);
    }
    // The final mark stays, so with nothing else to delete the answer is S_FALSE.
    b = std::min(b, doc_->store.Length() - 1);
    if (a >= b)
        return S_FALSE;
    s.Replace(a, b, Fragment{}, TextServices::kUndoable);
    Set(a, a);
    // The delta gives only the direction, 1 or -1, not the number of units deleted.
    if (pDelta)
        *pDelta = Count < 0 ? -1 : 1;
    return S_OK;
}

// Copies to the clipboard only; a variant that holds anything else gets E_NOTIMPL.
STDMETHODIMP TomRange::Copy(VARIANT* pVar)
{
    REQUIRE_SERVICES();
    if (!MeansClipboard(pVar))
        return E_NOTIMPL;
    return ClipboardCopy(doc_->store, First(), Last());
}

STDMETHODIMP TomRange::Cut(VARIANT* pVar)
{
    REQUIRE_SERVICES();
    if (Services()->ReadOnly())
        return E_ACCESSDENIED;
    // The text is deleted only after the copy has succeeded, so a failed copy loses nothing.
    HRESULT hr = Copy(pVar);
    if (FAILED(hr))
        return hr;
    // A final mark inside the range is part of the copy but stays in the story.
    LONG a = First(), b = std::min(Last(), doc_->store.Length() - 1);
    if (a < b)
        Services()->Replace(a, b, Fragment{}, TextServices::kUndoable);
    Set(a, a);
    return S_OK;
}

STDMETHODIMP TomRange::Paste(VARIANT* pVar, LONG Format)
{
    REQUIRE_SERVICES();
    TextServices& s = *Services();
    if (s.ReadOnly())
        return E_ACCESSDENIED;
    Fragment f;
    // This answer remains when the variant is neither a stand for the clipboard nor a data object.
    HRESULT hr = E_NOTIMPL;
    if (MeansClipboard(pVar)) {
        hr = ClipboardRead(UINT(Format), s.FormatAt(First()), s.DefaultChar(), s.DefaultPara(), f);
    } else if (IDataObject* data = DataObjectOf(pVar)) {
        hr = DataObjectRead(data, UINT(Format), s.FormatAt(First()), s.DefaultChar(), s.DefaultPara(), f);
        data->Release();
    }
    if (FAILED(hr))
        return hr;
    // In plain text mode the formats that came with the data are dropped and only its text is
    // used.
    if (!s.Rich())
        f = s.PlainFragment(First(), Last(), f.text);
    LONG a = First();
    LONG n = s.Replace(a, Last(), std::move(f), TextServices::kUndoable | TextServices::kLimited);
    // Leaves an empty range behind the pasted text, unlike SetText, which covers the new text.
    Set(a + n, a + n);
    return S_OK;
}

STDMETHODIMP TomRange::CanPaste(VARIANT* pVar, LONG Format, LONG* pValue)
{
    if (pValue)
        *pValue = tomFalse;
    REQUIRE_SERVICES();
    bool can = false;
    if (MeansClipboard(pVar)) {
        // A read-only document can take nothing, whatever the clipboard holds.
        can = !Services()->ReadOnly() && ClipboardCanPaste(UINT(Format));
    } else if (IDataObject* data = DataObjectOf(pVar)) {
        can = !Services()->ReadOnly() && DataObjectCanPaste(data, UINT(Format));
        data->Release();
    }
    if (pValue)
        *pValue = can ? tomTrue : tomFalse;
    return can ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::CanEdit(LONG* pValue)
{
    if (pValue)
        *pValue = tomFalse;
    REQUIRE_SERVICES();
    bool can = !Services()->ReadOnly();
    if (pValue)
        *pValue = can ? tomTrue : tomFalse;
    return can ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::ChangeCase(LONG Type)
{
    REQUIRE_SERVICES();
    TextServices& s = *Services();
    if (s.ReadOnly())
        return E_ACCESSDENIED;
    if (Type != tomLowerCase && Type != tomUpperCase && Type != tomTitleCase && Type != tomSentenceCase &&
        Type != tomToggleCase)
        return E_INVALIDARG;
    // The final mark is left out, so a range holding nothing else gives S_FALSE.
    LONG a = First(), b = std::min(Last(), doc_->store.Length() - 1);
    if (a >= b)
        return S_FALSE;
    const std::u16string& t = doc_->store.Text();
    // The copy carries its formats, so changing the letters in it and putting it back keeps the
    // formatting.
    Fragment f = doc_->store.Copy(a, b);
    // Whether a letter starts a sentence depends on what comes before the range too.
    bool sentenceStart = true;
    // Looks back past blanks for the nearest other character: for a range at 4 in "Hi. go" it
    // finds the full stop, so "go" starts a sentence. With only blanks or nothing before the
    // range, the flag stays true.
    for (LONG i = a - 1; i >= 0; --i) {
        WCHAR c = t[size_t(i)];
        if (ClassOf(c) == CharClass::Space)
            continue;
        sentenceStart = c == kParaMark || c == u'.' || c == u'!' || c == u'?';
        break;
    }
    bool wordStart = a == 0 || ClassOf(t[size_t(a) - 1]) != CharClass::Letter;
    for (WCHAR& c : f.text) {
        bool letter = IsCharAlphaW(c);
        switch (Type) {
        case tomLowerCase: c = ToLower(c); break;
        case tomUpperCase: c = ToUpper(c); break;
        case tomTitleCase: c = letter && wordStart ? ToUpper(c) : ToLower(c); break;
        case tomSentenceCase: c = letter && sentenceStart ? ToUpper(c) : ToLower(c); break;
        case tomToggleCase: c = IsCharUpperW(c) ? ToLower(c) : ToUpper(c); break;
        default: break;
        }
        // Only a letter uses up the sentence start, so in a quoted sentence the opening quote is
        // passed and the first letter is still raised. The flags are updated after the switch
        // because they describe the next character.
        if (letter)
            sentenceStart = false;
        if (c == kParaMark || c == u'.' || c == u'!' || c == u'?')
            sentenceStart = true;
        wordStart = ClassOf(c) != CharClass::Letter;
    }
    // Text that would not change is not replaced, so no edit takes place and the answer is
    // S_FALSE.
    if (f.text == t.substr(size_t(a), size_t(b - a)))
        return S_FALSE;
    bool wasSelection = selection_;
    // Saved before the edit and restored after it, which keeps the direction of the selection. The
    // positions still fit because the text keeps its length.
    LONG anchor = doc_->anchor, active = doc_->active;
    s.Replace(a, b, std::move(f), TextServices::kUndoable);
    if (wasSelection)
        s.SetSelection(anchor, active);
    else
        Set(a, b);
    return S_OK;
}

STDMETHODIMP TomRange::GetPoint(LONG, LONG* px, LONG* py)
{
    if (px)
        *px = 0;
    if (py)
        *py = 0;
    return E_NOTIMPL;
}
STDMETHODIMP TomRange::SetPoint(LONG, LONG, LONG, LONG) { return E_NOTIMPL; }
STDMETHODIMP TomRange::ScrollIntoView(LONG) { return E_NOTIMPL; }

STDMETHODIMP TomRange::GetEmbeddedObject(IUnknown** ppObject)
{
    if (!ppObject)
        return E_INVALIDARG;
    *ppObject = nullptr;
    return S_FALSE;
}

// ---- ITextSelection ----

STDMETHODIMP TomRange::GetFlags(LONG* pFlags)
{
    // The start-active bit is worked out from the document's anchor and active ends on each call.
    if (!pFlags)
        return E_INVALIDARG;
    REQUIRE_SERVICES();
    *pFlags = flags_ | (doc_->active < doc_->anchor ? tomSelStartActive : 0);
    return S_OK;
}

STDMETHODIMP TomRange::SetFlags(LONG Flags)
{
    REQUIRE_SERVICES();
    // The start-active bit is dropped because GetFlags derives it; setting it here does not turn
    // the selection round.
    flags_ = Flags & ~tomSelStartActive;
    return S_OK;
}

STDMETHODIMP TomRange::GetType(LONG* pType)
{
    if (!pType)
        return E_INVALIDARG;
    REQUIRE_SERVICES();
    *pType = First() == Last() ? tomSelectionIP : tomSelectionNormal;
    return S_OK;
}

// Does the work of MoveLeft and MoveRight, and of MoveUp and MoveDown by paragraph. The delta is
// the number of moves made, positive in both directions, and a count of 0 or less takes no steps.
HRESULT TomRange::Horizontal(LONG unit, LONG count, LONG extend, LONG* pDelta, bool right)
{
    if (pDelta)
        *pDelta = 0;
    REQUIRE_SERVICES();
    if (!UnitSupported(unit))
        return E_NOTIMPL;
    // A plain range has no direction, so its end is treated as the active one.
    LONG anchor = selection_ ? doc_->anchor : First();
    LONG active = selection_ ? doc_->active : Last();
    LONG moved = 0;
    if (!extend && anchor != active) {
        // An extended selection collapses to the side moved towards, which counts as one move.
        active = right ? std::max(anchor, active) : std::min(anchor, active);
        anchor = active;
        moved = 1;
        --count;
    }
    for (LONG i = 0; i < count; ++i) {
        LONG next = UnitStep(*doc_, unit, active, right);
        // An insertion point must stay before the final mark, at most Length() - 1, but an
        // extended selection may include that mark.
        if (right)
            next = std::min(next, doc_->store.Length() - (extend ? 0 : 1));
        if (next == active)
            break;
        active = next;
        ++moved;
    }
    if (!extend)
        anchor = active;
    // The anchor may lie after the active end here, and Set would put the two in order.
    if (selection_)
        Services()->SetSelection(anchor, active);
    else
        Set(anchor, active);
    if (pDelta)
        *pDelta = moved;
    return moved ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::MoveLeft(LONG Unit, LONG Count, LONG Extend, LONG* pDelta)
{
    return Horizontal(Unit, Count, Extend, pDelta, false);
}

STDMETHODIMP TomRange::MoveRight(LONG Unit, LONG Count, LONG Extend, LONG* pDelta)
{
    return Horizontal(Unit, Count, Extend, pDelta, true);
}

STDMETHODIMP TomRange::MoveUp(LONG Unit, LONG Count, LONG Extend, LONG* pDelta)
{
    // Paragraphs can be stepped without knowing how lines are laid out, so they are the one unit
    // handled; up is a move to the left.
    if (Unit == tomParagraph)
        return Horizontal(Unit, Count, Extend, pDelta, false);
    if (pDelta)
        *pDelta = 0;
    return E_NOTIMPL;
}

STDMETHODIMP TomRange::MoveDown(LONG Unit, LONG Count, LONG Extend, LONG* pDelta)
{
    // Down by paragraph is a move to the right; other units clear the delta and answer E_NOTIMPL.
    if (Unit == tomParagraph)
        return Horizontal(Unit, Count, Extend, pDelta, true);
    if (pDelta)
        *pDelta = 0;
    return E_NOTIMPL;
}

STDMETHODIMP TomRange::HomeKey(LONG Unit, LONG Extend, LONG* pDelta)
{
    if (pDelta)
        *pDelta = 0;
    REQUIRE_SERVICES();
    if (Unit != tomStory && Unit != tomParagraph)
        return E_NOTIMPL;
    LONG anchor = selection_ ? doc_->anchor : First();
    LONG active = selection_ ? doc_->active : Last();
    // The move starts from the active end, and the delta is its change in characters, not in
    // units: zero or negative here.
    LONG to = Unit == tomStory ? 0 : doc_->store.ParaStart(active);
    if (pDelta)
        *pDelta = to - active;
    if (selection_)
        Services()->SetSelection(Extend ? anchor : to, to);
    else
        Set(Extend ? anchor : to, to);
    return to != active ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::EndKey(LONG Unit, LONG Extend, LONG* pDelta)
{
    if (pDelta)
        *pDelta = 0;
    REQUIRE_SERVICES();
    if (Unit != tomStory && Unit != tomParagraph)
        return E_NOTIMPL;
    LONG anchor = selection_ ? doc_->anchor : First();
    LONG active = selection_ ? doc_->active : Last();
    // Stops before the mark, where typing still adds to the same paragraph: in "ab\rcd\r", active
    // 4 gives 6 - 1 = 5.
    LONG to = Unit == tomStory ? doc_->store.Length() - 1 : doc_->store.ParaEnd(active) - 1;
    if (pDelta)
        *pDelta = to - active;
    if (selection_)
        Services()->SetSelection(Extend ? anchor : to, to);
    else
        Set(Extend ? anchor : to, to);
    return to != active ? S_OK : S_FALSE;
}

STDMETHODIMP TomRange::TypeText(BSTR bstr)
{
    REQUIRE_SERVICES();
    TextServices& s = *Services();
    if (s.ReadOnly())
        return E_ACCESSDENIED;
    LONG a = First(), b = Last();
    std::u16string_view text = bstr ? std::u16string_view(bstr, SysStringLen(bstr)) : std::u16string_view();
    // Differs from SetText in the typing and limit flags, and in leaving an empty range after the
    // text so that the next call continues there.
    LONG n = s.Replace(a, b, s.PlainFragment(a, b, text), TextServices::kUndoable | TextServices::kTyping | TextServices::kLimited);
    Set(a + n, a + n);
    return S_OK;
}

} // namespace qvre
