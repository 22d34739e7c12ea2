// A range of the text object model, or the selection. A range follows the text as it changes;
// the selection is the services' own. Both answer CO_E_RELEASED once the services are gone.
#pragma once

#include "platform/richedit/public/Tom.h"
#include "platform/richedit/internal/Document.h"

#include <atomic>
#include <memory>

namespace qvre {

// A forward declaration is enough because this header handles the services just as a pointer; code
// that calls through it needs the full type.
class TextServices;

// Moves pos by one unit (tomCharacter ... tomParaFormat) forward or back; pos itself when it
// cannot move.
LONG UnitStep(const Document& doc, LONG unit, LONG pos, bool forward);
// UnitStep returns a bare position and has no error result, so a caller that must tell an
// unsupported unit from a range that cannot move has to ask here first.
bool UnitSupported(LONG unit);

// One class serves both kinds of object because an ITextSelection is also an ITextRange;
// selection_ records which kind this is. LiveRange is a private base, so code outside the class
// cannot convert a TomRange to it.
class TomRange final : public ITextSelection, private LiveRange {
public:
    // The reference count starts at 1, so whoever constructs the object already holds a reference
    // and must hand it on or release it; one more AddRef for the same holder would leak the
    // object.
    TomRange(std::shared_ptr<Document> doc, bool selection, LONG start, LONG end);
    ~TomRange() override;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // These four methods are the IDispatch side, for callers that bind at run time; callers
    // compiled against the interface go straight to the methods below.
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    STDMETHODIMP GetText(BSTR* pbstr) override;
    STDMETHODIMP SetText(BSTR bstr) override;
    STDMETHODIMP GetChar(LONG* pChar) override;
    STDMETHODIMP SetChar(LONG Char) override;
    STDMETHODIMP GetDuplicate(ITextRange** ppRange) override;
    STDMETHODIMP GetFormattedText(ITextRange** ppRange) override;
    STDMETHODIMP SetFormattedText(ITextRange* pRange) override;
    STDMETHODIMP GetStart(LONG* pcpFirst) override;
    STDMETHODIMP SetStart(LONG cpFirst) override;
    STDMETHODIMP GetEnd(LONG* pcpLim) override;
    STDMETHODIMP SetEnd(LONG cpLim) override;
    STDMETHODIMP GetFont(ITextFont** pFont) override;
    STDMETHODIMP SetFont(ITextFont* pFont) override;
    STDMETHODIMP GetPara(ITextPara** pPara) override;
    STDMETHODIMP SetPara(ITextPara* pPara) override;
    STDMETHODIMP GetStoryLength(LONG* pCount) override;
    STDMETHODIMP GetStoryType(LONG* pValue) override;
    STDMETHODIMP Collapse(LONG bStart) override;
    STDMETHODIMP Expand(LONG Unit, LONG* pDelta) override;
    STDMETHODIMP GetIndex(LONG Unit, LONG* pIndex) override;
    STDMETHODIMP SetIndex(LONG Unit, LONG Index, LONG Extend) override;
    STDMETHODIMP SetRange(LONG cpAnchor, LONG cpActive) override;
    STDMETHODIMP InRange(ITextRange* pRange, LONG* pValue) override;
    STDMETHODIMP InStory(ITextRange* pRange, LONG* pValue) override;
    STDMETHODIMP IsEqual(ITextRange* pRange, LONG* pValue) override;
    STDMETHODIMP Select() override;
    STDMETHODIMP StartOf(LONG Unit, LONG Extend, LONG* pDelta) override;
    STDMETHODIMP EndOf(LONG Unit, LONG Extend, LONG* pDelta) override;
    // A move can fall short of Count at the edge of the text, so the distance goes back through
    // pDelta, apart from the HRESULT.
    STDMETHODIMP Move(LONG Unit, LONG Count, LONG* pDelta) override;
    STDMETHODIMP MoveStart(LONG Unit, LONG Count, LONG* pDelta) override;
    STDMETHODIMP MoveEnd(LONG Unit, LONG Count, LONG* pDelta) override;
    STDMETHODIMP MoveWhile(VARIANT* Cset, LONG Count, LONG* pDelta) override;
    STDMETHODIMP MoveStartWhile(VARIANT* Cset, LONG Count, LONG* pDelta) override;
    STDMETHODIMP MoveEndWhile(VARIANT* Cset, LONG Count, LONG* pDelta) override;
    STDMETHODIMP MoveUntil(VARIANT* Cset, LONG Count, LONG* pDelta) override;
    STDMETHODIMP MoveStartUntil(VARIANT* Cset, LONG Count, LONG* pDelta) override;
    STDMETHODIMP MoveEndUntil(VARIANT* Cset, LONG Count, LONG* pDelta) override;
    STDMETHODIMP FindText(BSTR bstr, LONG Count, LONG Flags, LONG* pLength) override;
    STDMETHODIMP FindTextStart(BSTR bstr, LONG Count, LONG Flags, LONG* pLength) override;
    STDMETHODIMP FindTextEnd(BSTR bstr, LONG Count, LONG Flags, LONG* pLength) override;
    STDMETHODIMP Delete(LONG Unit, LONG Count, LONG* pDelta) override;
    STDMETHODIMP Cut(VARIANT* pVar) override;
    STDMETHODIMP Copy(VARIANT* pVar) override;
    STDMETHODIMP Paste(VARIANT* pVar, LONG Format) override;
    STDMETHODIMP CanPaste(VARIANT* pVar, LONG Format, LONG* pValue) override;
    STDMETHODIMP CanEdit(LONG* pValue) override;
    STDMETHODIMP ChangeCase(LONG Type) override;
    STDMETHODIMP GetPoint(LONG Type, LONG* px, LONG* py) override;
    STDMETHODIMP SetPoint(LONG x, LONG y, LONG Type, LONG Extend) override;
    STDMETHODIMP ScrollIntoView(LONG Value) override;
    STDMETHODIMP GetEmbeddedObject(IUnknown** ppObject) override;

    STDMETHODIMP GetFlags(LONG* pFlags) override;
    STDMETHODIMP SetFlags(LONG Flags) override;
    STDMETHODIMP GetType(LONG* pType) override;
    STDMETHODIMP MoveLeft(LONG Unit, LONG Count, LONG Extend, LONG* pDelta) override;
    STDMETHODIMP MoveRight(LONG Unit, LONG Count, LONG Extend, LONG* pDelta) override;
    STDMETHODIMP MoveUp(LONG Unit, LONG Count, LONG Extend, LONG* pDelta) override;
    STDMETHODIMP MoveDown(LONG Unit, LONG Count, LONG Extend, LONG* pDelta) override;
    STDMETHODIMP HomeKey(LONG Unit, LONG Extend, LONG* pDelta) override;
    STDMETHODIMP EndKey(LONG Unit, LONG Extend, LONG* pDelta) override;
    STDMETHODIMP TypeText(BSTR bstr) override;

    // With no HRESULT, these two cannot report CO_E_RELEASED the way GetStart and GetEnd can.
    LONG First() const;
    LONG Last() const;

private:
    // Read from the document on each call, because holding the document does not keep the services
    // alive. Test the result before use, and do not keep it across calls that could end the
    // services.
    TextServices* Services() const { return doc_->services; }
    // The bounds go in text order, so a flag has to say which one is the active end; left out, it
    // is last. An anchor of 9 with an active end of 4 corresponds to 4, 9, true.
    void Set(LONG first, LONG last, bool activeAtStart = false);
    // UnitStep gives back its input when it is stuck, so stepping count times has to stop at an
    // unchanged position and report the steps made, not those asked for.
    HRESULT MoveEdge(bool startEdge, LONG unit, LONG count, LONG* pDelta);
    HRESULT Horizontal(LONG unit, LONG count, LONG extend, LONG* pDelta, bool right);

    // Atomic, so references may be taken and dropped on several threads; this covers the count
    // alone, not the flags or positions.
    std::atomic<ULONG> refs_{1};
    // Shared ownership lets a range that a client still holds outlive the services and find out
    // that they are gone.
    std::shared_ptr<Document> doc_;
    bool selection_;
    LONG flags_ = 0;
};

} // namespace qvre
