// The text services object: ITextServices and ITextDocument over one story, for one host.
#pragma once

#include "platform/richedit/public/RichOle.h"
#include "platform/richedit/public/TextServ.h"
#include "platform/richedit/public/Tom.h"
#include "platform/richedit/internal/Document.h"

#include <atomic>
#include <memory>
#include <span>
#include <string>

namespace qvre {

class TomRange;
class Layout;
class FontCache;
struct LayoutParams;

class TextServices final : public ITextServices, public ITextDocument, public IRichEditOle {
public:
    explicit TextServices(ITextHost* host);
    ~TextServices();
    TextServices(const TextServices&) = delete;
    TextServices& operator=(const TextServices&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // ITextServices
    STDMETHODIMP TxSendMessage(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* plresult) override;
    STDMETHODIMP TxDraw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcDraw,
                        HDC hicTargetDev, LPCRECTL lprcBounds, LPCRECTL lprcWBounds, LPRECT lprcUpdate,
                        BOOL(CALLBACK* pfnContinue)(DWORD), DWORD dwContinue, LONG lViewId) override;
    STDMETHODIMP TxGetHScroll(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled) override;
    STDMETHODIMP TxGetVScroll(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled) override;
    STDMETHODIMP OnTxSetCursor(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcDraw,
                               HDC hicTargetDev, LPCRECT lprcClient, INT x, INT y) override;
    STDMETHODIMP TxQueryHitPoint(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd, HDC hdcDraw,
                                 HDC hicTargetDev, LPCRECT lprcClient, INT x, INT y, DWORD* pHitResult) override;
    STDMETHODIMP OnTxInPlaceActivate(LPCRECT prcClient) override;
    STDMETHODIMP OnTxInPlaceDeactivate() override;
    STDMETHODIMP OnTxUIActivate() override;
    STDMETHODIMP OnTxUIDeactivate() override;
    STDMETHODIMP TxGetText(BSTR* pbstrText) override;
    STDMETHODIMP TxSetText(LPCWSTR pszText) override;
    STDMETHODIMP TxGetCurTargetX(LONG* x) override;
    STDMETHODIMP TxGetBaseLinePos(LONG* x) override;
    STDMETHODIMP TxGetNaturalSize(DWORD dwAspect, HDC hdcDraw, HDC hicTargetDev, DVTARGETDEVICE* ptd, DWORD dwMode,
                                  const SIZEL* psizelExtent, LONG* pwidth, LONG* pheight) override;
    STDMETHODIMP TxGetDropTarget(IDropTarget** ppDropTarget) override;
    STDMETHODIMP OnTxPropertyBitsChange(DWORD dwMask, DWORD dwBits) override;
    STDMETHODIMP TxGetCachedSize(DWORD* pdwWidth, DWORD* pdwHeight) override;

    // IDispatch (nothing is answered through it)
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // ITextDocument
    STDMETHODIMP GetName(BSTR* pName) override;
    STDMETHODIMP GetSelection(ITextSelection** ppSel) override;
    STDMETHODIMP GetStoryCount(LONG* pCount) override;
    STDMETHODIMP GetStoryRanges(ITextStoryRanges** ppStories) override;
    STDMETHODIMP GetSaved(LONG* pValue) override;
    STDMETHODIMP SetSaved(LONG Value) override;
    STDMETHODIMP GetDefaultTabStop(FLOAT* pValue) override;
    STDMETHODIMP SetDefaultTabStop(FLOAT Value) override;
    STDMETHODIMP New() override;
    STDMETHODIMP Open(VARIANT* pVar, LONG Flags, LONG CodePage) override;
    STDMETHODIMP Save(VARIANT* pVar, LONG Flags, LONG CodePage) override;
    STDMETHODIMP Freeze(LONG* pCount) override;
    STDMETHODIMP Unfreeze(LONG* pCount) override;
    STDMETHODIMP BeginEditCollection() override;
    STDMETHODIMP EndEditCollection() override;
    STDMETHODIMP Undo(LONG Count, LONG* pCount) override;
    STDMETHODIMP Redo(LONG Count, LONG* pCount) override;
    STDMETHODIMP Range(LONG cpActive, LONG cpAnchor, ITextRange** ppRange) override;
    STDMETHODIMP RangeFromPoint(LONG x, LONG y, ITextRange** ppRange) override;

    // IRichEditOle (the control holds no objects)
    STDMETHODIMP GetClientSite(IOleClientSite** lplpolesite) override;
    STDMETHODIMP_(LONG) GetObjectCount() override;
    STDMETHODIMP_(LONG) GetLinkCount() override;
    STDMETHODIMP GetObject(LONG iob, REOBJECT* lpreobject, DWORD dwFlags) override;
    STDMETHODIMP InsertObject(REOBJECT* lpreobject) override;
    STDMETHODIMP ConvertObject(LONG iob, REFCLSID rclsidNew, LPCSTR lpstrUserTypeNew) override;
    STDMETHODIMP ActivateAs(REFCLSID rclsid, REFCLSID rclsidAs) override;
    STDMETHODIMP SetHostNames(LPCSTR lpstrContainerApp, LPCSTR lpstrContainerObj) override;
    STDMETHODIMP SetLinkAvailable(LONG iob, BOOL fAvailable) override;
    STDMETHODIMP SetDvaspect(LONG iob, DWORD dvaspect) override;
    STDMETHODIMP HandsOffStorage(LONG iob) override;
    STDMETHODIMP SaveCompleted(LONG iob, IStorage* lpstg) override;
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP ContextSensitiveHelp(BOOL fEnterMode) override;
    STDMETHODIMP GetClipboardData(CHARRANGE* lpchrg, DWORD reco, IDataObject** lplpdataobj) override;
    STDMETHODIMP ImportDataObject(IDataObject* lpdataobj, CLIPFORMAT cf, HGLOBAL hMetaPict) override;

    // ---- used by the ranges, the clipboard and the window ----
    Document& Doc() { return *doc_; }
    const std::shared_ptr<Document>& SharedDoc() { return doc_; }
    ITextHost* Host() const { return host_; }
    DWORD Props() const { return props_; }
    bool ReadOnly() const { return props_ & TXTBIT_READONLY; }
    bool Rich() const { return props_ & TXTBIT_RICHTEXT; }

    // The selection, clamped into the story; the caret stays before the final mark.
    void SetSelection(LONG anchor, LONG active);
    CHARRANGE Selection() const { return CHARRANGE{doc_->SelMin(), doc_->SelMax()}; }

    // kNoUndo: neither recorded nor clearing the history (an input method's passing text);
    // kLimited: what the user puts in, cut to the maximum length (EN_MAXTEXT when it was cut).
    enum ChangeFlags : unsigned { kUndoable = 1, kTyping = 2, kSelectAfter = 4, kNoUndo = 8, kLimited = 16 };
    // Replaces [from, to) by the fragment; returns the positions inserted.
    LONG Replace(LONG from, LONG to, Fragment f, unsigned flags);
    // Plain text in the format typing at `from` would take.
    Fragment PlainFragment(LONG from, LONG to, std::u16string_view text) const;
    // Formats over [from, to); false for a record of a refused size.
    bool SetCharFormat(LONG from, LONG to, const CHARFORMATW& cf, bool undoable);
    bool SetParaFormat(LONG from, LONG to, const PARAFORMAT& pf, bool undoable);
    // The format at an empty selection: what typing there would take.
    CharProps InsertionFormat() const;
    // What text inserted at pos takes: the format of the character before it, or of the one at
    // it at the start of a paragraph.
    CharProps FormatAt(LONG pos) const;
    bool UndoStep(bool redo);

    // Stream-in of RTF or text; the count of characters inserted, or -1 on a fault (the
    // text is left as it was).
    LONG ReadStream(std::span<const BYTE> bytes, WPARAM format, bool selection, HRESULT* hr);
    // The bytes EM_STREAMOUT writes for [from, to).
    std::string WriteStream(WPARAM format, LONG from, LONG to) const;

    // Sends a notification to the host when the event mask lets it through.
    HRESULT Notify(DWORD code, void* pv);
    void Changed();           // text or formats changed: marks unsaved, EN_CHANGE, redraw
    void SelectionChanged();  // EN_SELCHANGE when the selection moved
    void Invalidate();

    const CharProps& DefaultChar() const { return defaultChar_; }
    const ParaProps& DefaultPara() const { return defaultPara_; }

    // ---- layout and view ----
    // The text laid out for a device context and a box (logical units); textRect gets the box
    // less the view insets.
    const Layout& LayoutFor(HDC dc, const RECT& bounds, RECT* textRect);
    // Laid out for the host's own view (its client rectangle and device context).
    const Layout& ViewLayout(RECT* textRect);
    COLORREF BackgroundColor() const;

private:
    HRESULT Draw(HDC dc, const RECT& bounds, bool activeView, const RECT* update);
    // The box the view lays text out in: the client less the margins, or the format rectangle.
    RECT ViewBox(const RECT& client) const;
    // Keys, mouse, input method, focus, scrolling and the view's messages.
    LRESULT HandleInput(UINT msg, WPARAM wparam, LPARAM lparam, HRESULT& hr);
    LRESULT HandleKey(WPARAM vk, HRESULT& hr);
    void TypeText(std::u16string_view text);
    void DeleteBack(bool word);
    void DeleteForward(bool word);
    void MoveActive(LONG to, bool extend, bool keepColumn = false);
    LONG CpFromClient(LONG x, LONG y);
    void UpdateCaret();
    void ScrollToCaret();
    void ScrollTo(LONG x, LONG y);
    void RequestResize(bool always);
    void ViewChanged(); // after a change or a move: caret, scrolling, resize request
    LayoutParams ParamsFor(HDC dc, const RECT& bounds, RECT* textRect);

    LRESULT HandleMessage(UINT msg, WPARAM wparam, LPARAM lparam, HRESULT& hr);
    LRESULT StreamIn(WPARAM format, EDITSTREAM* es, HRESULT& hr);
    LRESULT StreamOut(WPARAM format, EDITSTREAM* es, HRESULT& hr);
    LRESULT GetCharFormatMsg(WPARAM which, CHARFORMATW* cf) const;
    LRESULT GetParaFormatMsg(PARAFORMAT* pf) const;
    LRESULT FindText(WPARAM flags, LONG from, LONG to, LPCWSTR what, CHARRANGE* found) const;
    LONG MaxInsert(LONG from, LONG to) const;
    void LoadDefaultFormats(bool chars, bool paras);
    void ClearAll(std::u16string_view text);

    std::atomic<ULONG> refs_{1};
    ITextHost* host_;
    std::shared_ptr<Document> doc_;
    TomRange* selection_ = nullptr;
    DWORD props_ = 0;
    DWORD eventMask_ = 0;
    DWORD maxLength_ = 0xFFFFFFFF;
    DWORD typography_ = 0;
    DWORD options_ = 0;
    LONG changeDepth_ = 0;
    bool pendingChange_ = false;
    bool pendingSel_ = false;
    CHARRANGE lastSel_{0, 0};
    TXTBACKSTYLE backStyle_ = TXTBACK_OPAQUE;
    COLORREF background_ = 0;
    bool systemBackground_ = true;
    WCHAR passwordChar_ = u'*';
    CharProps defaultChar_;
    ParaProps defaultPara_;
    FLOAT defaultTab_ = 36.0f; // points
    bool active_ = false;
    bool showingBar_ = false; // the vertical bar is being shown or hidden
    bool focused_ = false;
    bool hideSelection_ = false;
    std::unique_ptr<Layout> layout_;
    std::unique_ptr<FontCache> fonts_;
    LONG scrollX_ = 0;
    LONG scrollY_ = 0;
    std::optional<RECT> formatRect_;
    LONG marginLeft_ = 0;
    LONG marginRight_ = 0;
    LONG requestedHeight_ = -1;
    LONG column_ = -1; // the x that up and down keep
    bool composing_ = false;
    LONG compStart_ = 0;
    LONG compLength_ = 0;
    bool dragging_ = false;
    bool caretShown_ = false;

    friend class ChangeScope;
};

// Groups the notifications of one operation into one EN_CHANGE and one EN_SELCHANGE.
class ChangeScope {
public:
    explicit ChangeScope(TextServices& s);
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    TextServices& s_;
};

} // namespace qvre
