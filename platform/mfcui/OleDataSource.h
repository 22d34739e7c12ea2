// Data transfer from this side: COleDataSource offers data through IDataObject (cached now or
// rendered on request) to the OLE clipboard and to drags; COleDropSource decides when a drag
// starts, drops or is cancelled.
#pragma once

#include "platform/com/OleIdl.h"
#include "platform/mfc/Dispatch.h"
#include "platform/mfc/Geometry.h"

#include <vector>

class CFile;
class CWnd;

class COleDropSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropSource)
public:
    COleDropSource();
    ~COleDropSource() override;

    // Headless, reads the input already queued: TRUE once the pointer leaves the start
    // rectangle (or the queue runs dry with the button still held, as the drag delay would);
    // FALSE when the button goes up or Escape is pressed first (that message stays queued).
    virtual BOOL OnBeginDrag(CWnd* pWnd);
    // Escape or the other button cancels; releasing the button that started the drag drops.
    virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
    virtual SCODE GiveFeedback(DROPEFFECT dropEffect);

    CRect m_rectStartDrag;   // empty: the drag distance around the pointer
    BOOL m_bDragStarted = FALSE;
    DWORD m_dwButtonCancel; // MK_RBUTTON until OnBeginDrag sees which button drags
    DWORD m_dwButtonDrop;   // MK_LBUTTON likewise

    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(DropSource, IDropSource)
        STDMETHOD(QueryContinueDrag)(BOOL fEscapePressed, DWORD grfKeyState) override;
        STDMETHOD(GiveFeedback)(DWORD dwEffect) override;
    END_INTERFACE_PART(DropSource)
};

class COleDataSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    // Frees every cached medium.
    ~COleDataSource() override;

    // The source takes the medium (freed when replaced or emptied); lpFormatEtc null: the
    // content aspect with the medium's kind. Cached data answer before delayed offers.
    void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    // Offers a format rendered only when asked (OnRenderData). lpFormatEtc null: the content
    // aspect in global memory.
    void DelayRenderData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // The same, rendered through OnRenderFileData, as a stream or global memory.
    void DelayRenderFileData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    void Empty();
    // The interface, referenced.
    IDataObject* GetDataObject();
    int GetFormatCount() const { return int(m_entries.size()); }

    // Hands the source to the clipboard, which owns it from then on (it is deleted when the
    // clipboard lets go; at once when the clipboard cannot be opened).
    void SetClipboard();
    // Renders what the clipboard's source offers and lets it go; the data stay.
    static void PASCAL FlushClipboard();
    // The source on the clipboard when it is one of ours, else null.
    static COleDataSource* PASCAL GetClipboardOwner();
    // Starts a drag of this data (when OnBeginDrag agrees) and runs it to its end: the effect
    // the target carried out, DROPEFFECT_NONE when cancelled or never started.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);

protected:
    // A delayed format is asked for: fill lpStgMedium (TYMED_NULL: make it; else the caller's
    // medium to fill). Here global memory goes to OnRenderGlobalData, then OnRenderFileData
    // on a shared-memory file; a stream to OnRenderFileData. FALSE: not rendered.
    virtual BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium);
    // *phGlobal null: allocate it; else write into it. FALSE here.
    virtual BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL* phGlobal);
    // Writes the data into pFile. FALSE here.
    virtual BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile);

public:
    DECLARE_INTERFACE_MAP()
    BEGIN_INTERFACE_PART(DataObject, IDataObject)
        STDMETHOD(GetData)(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
        STDMETHOD(GetDataHere)(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
        STDMETHOD(QueryGetData)(FORMATETC* pformatetc) override;
        STDMETHOD(GetCanonicalFormatEtc)(FORMATETC* pformatectIn, FORMATETC* pformatetcOut) override;
        STDMETHOD(SetData)(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
        STDMETHOD(EnumFormatEtc)(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
        STDMETHOD(DAdvise)(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
        STDMETHOD(DUnadvise)(DWORD dwConnection) override;
        STDMETHOD(EnumDAdvise)(IEnumSTATDATA** ppenumAdvise) override;
    END_INTERFACE_PART(DataObject)

private:
    struct Entry {
        FORMATETC fmt;
        STGMEDIUM medium; // TYMED_NULL: rendered on request
    };
    const Entry* Find(const FORMATETC* fmt) const;
    std::vector<Entry> m_entries;
};
