// OLE servers: COleServerDoc (a document that can be embedded in a container and edited there
// in place), COleServerItem (the object the container holds: IOleObject and IDataObject) and
// COleIPFrameWnd (the frame of in-place editing, a child of the container's window whose
// tool bars go into the container's frame). The container is any IOleClientSite with
// IOleInPlaceSite in this process; no other process is reached.
#pragma once

#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/OleDoc.h"

class COleServerItem;
class COleServerItemDataSource;
class COleDataSource;
class CFile;
class COleIPFrameWnd;
class CDC;

class COleServerDoc : public COleLinkingDoc {
    DECLARE_DYNAMIC(COleServerDoc)
public:
    COleServerDoc();
    ~COleServerDoc() override;

    // Opened from a container (not a file of its own).
    BOOL IsEmbedded() const { return m_bEmbedded; }
    BOOL IsInPlaceActive() const { return m_pInPlaceFrame != nullptr; }
    COleIPFrameWnd* GetInPlaceFrame() const { return m_pInPlaceFrame; }
    // The item a container embeds; made once by OnGetEmbeddedItem.
    COleServerItem* GetEmbeddedItem();
    // The container's site, or null.
    IOleClientSite* GetClientSite() const { return m_lpClientSite; }
    // Of an embedded document, the container's moniker of it; else the file's.
    IMoniker* GetMoniker(OLEGETMONIKER nAssign) override;

    // Tells the items (and so their containers) that the document changed.
    void UpdateAllItems(COleServerItem* pSender, LPARAM lHint = 0, CObject* pHint = nullptr,
                        DVASPECT nDrawAspect = DVASPECT_CONTENT);
    void NotifyChanged();
    void NotifyClosed();
    void NotifySaved();
    // An embedded document saves into its container.
    void SaveEmbedding();
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    void OnCloseDocument() override;
    // IOleObject of the document is that of its embedded item.
    IUnknown* GetInterfaceHook(const void* iid) override;

    // In-place activation: creates the in-place frame inside the site's window, its bars in
    // the container's frame, and makes the document's view active. FALSE when the site
    // refuses or the frame cannot be made.
    virtual BOOL ActivateInPlace();
    // Leaves the user-interface state (tool bars hidden, menus given back) and tells the site.
    virtual void OnDeactivateUI(BOOL bUndoable);
    // Ends in-place activity: the frame is destroyed and the site told.
    virtual void OnDeactivate();
    virtual void OnShowControlBars(CFrameWnd* pFrameWnd, BOOL bShow);
    virtual void OnSetItemRects(LPCRECT lpPosRect, LPCRECT lpClipRect);
    virtual void OnDocWindowActivate(BOOL bActivate);
    virtual void OnFrameWindowActivate(BOOL bActivate);
    virtual COleIPFrameWnd* CreateInPlaceFrame(CWnd* pParentWnd);
    virtual void DestroyInPlaceFrame(COleIPFrameWnd* pFrameWnd);
    // The container closes the object: saved first when asked and modified, in-place activity
    // ended, the containers told.
    virtual void OnClose(OLECLOSE dwCloseOption);
    // The embedded item when one has been made, else null (nothing is made).
    COleServerItem* GetExistingEmbeddedItem() const { return m_pEmbeddedItem; }

protected:
    // The embedded item of the document (the derived document makes it).
    virtual COleServerItem* OnGetEmbeddedItem() = 0;
    // A container embeds a new document, or one from its storage.
    virtual BOOL OnNewEmbedding(IStorage* lpStorage);
    virtual BOOL OnOpenEmbedding(IStorage* lpStorage);
    virtual BOOL OnSaveEmbedding(IStorage* lpStorage);

public:
    BOOL m_bEmbedded = FALSE;
    IOleClientSite* m_lpClientSite = nullptr; // held
    COleIPFrameWnd* m_pInPlaceFrame = nullptr;
    // The parent and styles of a view an in-place frame borrowed from the document's own frame;
    // destroying the in-place frame gives the view back to that parent as it was.
    CWnd* m_pOrigParent = nullptr;
    DWORD m_dwOrigStyle = 0;
    DWORD m_dwOrigStyleEx = 0;
    BOOL m_bUIActive = FALSE;

    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(PersistStorage, IPersistStorage)
        STDMETHOD(GetClassID)(CLSID* pClassID) override;
        STDMETHOD(IsDirty)() override;
        STDMETHOD(InitNew)(IStorage* pStg) override;
        STDMETHOD(Load)(IStorage* pStg) override;
        STDMETHOD(Save)(IStorage* pStgSave, BOOL fSameAsLoad) override;
        STDMETHOD(SaveCompleted)(IStorage* pStgNew) override;
        STDMETHOD(HandsOffStorage)() override;
    END_INTERFACE_PART(PersistStorage)

    BEGIN_INTERFACE_PART(OleInPlaceObject, IOleInPlaceObject)
        STDMETHOD(GetWindow)(HWND* phwnd) override;
        STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) override;
        STDMETHOD(InPlaceDeactivate)() override;
        STDMETHOD(UIDeactivate)() override;
        STDMETHOD(SetObjectRects)(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
        STDMETHOD(ReactivateAndUndo)() override;
    END_INTERFACE_PART(OleInPlaceObject)

    BEGIN_INTERFACE_PART(OleInPlaceActiveObject, IOleInPlaceActiveObject)
        STDMETHOD(GetWindow)(HWND* phwnd) override;
        STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) override;
        STDMETHOD(TranslateAccelerator)(LPMSG lpmsg) override;
        STDMETHOD(OnFrameWindowActivate)(BOOL fActivate) override;
        STDMETHOD(OnDocWindowActivate)(BOOL fActivate) override;
        STDMETHOD(ResizeBorder)(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fFrameWindow) override;
        STDMETHOD(EnableModeless)(BOOL fEnable) override;
    END_INTERFACE_PART(OleInPlaceActiveObject)

private:
    COleServerItem* m_pEmbeddedItem = nullptr;
    IOleInPlaceFrame* m_lpFrame = nullptr;
    IOleInPlaceUIWindow* m_lpDocFrame = nullptr;
    friend class COleServerItem;
};

class COleServerItem : public CDocItem {
    DECLARE_DYNAMIC(COleServerItem)
public:
    explicit COleServerItem(COleServerDoc* pServerDoc, BOOL bAutoDelete = TRUE);
    ~COleServerItem() override;

    COleServerDoc* GetDocument() const;
    BOOL IsLinkedItem() const { return !m_bEmbedded; }
    // Draws the item for the container (hundredths of a millimetre in rSize).
    virtual BOOL OnDraw(CDC* pDC, CSize& rSize) = 0;
    virtual BOOL OnGetExtent(DVASPECT nDrawAspect, CSize& rSize);
    virtual BOOL OnSetExtent(DVASPECT nDrawAspect, const CSize& size);
    // Verbs: primary and show activate in place (opening when that is refused), open opens.
    virtual void OnDoVerb(LONG iVerb);
    virtual void OnShow();
    virtual void OnOpen();
    virtual void OnHide();
    virtual void OnUpdate(COleServerItem* pSender, LPARAM lHint, CObject* pHint, DVASPECT nDrawAspect);
    void NotifyChanged(DVASPECT nDrawAspect = DVASPECT_CONTENT);
    // A client holds an advise connection on the item.
    BOOL IsConnected() const;
    IOleObject* GetOleObject();
    // The embedded item is one object with its document: what the item lacks (persistence,
    // in-place object, automation) its document answers.
    IUnknown* GetInterfaceHook(const void* iid) override;
    // Server items are views of their document's data: never written with its items.
    BOOL IsBlank() const override { return TRUE; }

    // ---- data transfer ----
    // The item's own data source (made on first use): what it offers besides the embedding,
    // rendered through the item's OnRender* operations.
    COleDataSource* GetDataSource();
    // A new data source with the item's clipboard formats (GetClipboardData), for the caller.
    virtual COleDataSource* OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize);
    // Adds "Embed Source" (OnSaveEmbedding into a storage in memory), "Object Descriptor"
    // (lpSize null: the item's extent) and what the item's own data source offers. Links are
    // not offered. Throws COleException when the item cannot be saved.
    void GetClipboardData(COleDataSource* pDataSource, BOOL bIncludeLink = FALSE, LPPOINT lpOffset = nullptr,
                          LPSIZE lpSize = nullptr);
    void GetEmbedSourceData(LPSTGMEDIUM lpStgMedium);
    void GetObjectDescriptorData(LPPOINT lpOffset, LPSIZE lpSize, LPSTGMEDIUM lpStgMedium);
    // Puts OnGetClipboardData's source on the clipboard.
    void CopyToClipboard(BOOL bIncludeLink = FALSE);
    // Drags OnGetClipboardData's source; lpItemRect and ptOffset (the press within the item) in
    // device pixels. The effect carried out, DROPEFFECT_NONE when cancelled or never started.
    DROPEFFECT DoDragDrop(LPCRECT lpItemRect, CPoint ptOffset, BOOL bIncludeLink = FALSE,
                          DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE, LPCRECT lpRectStartDrag = nullptr);

    BOOL m_bEmbedded = TRUE;
    CSize m_sizeExtent{0, 0};

protected:
    // The document's embedded item saves the document; any other item (a part of it, as a
    // copy) saves itself through Serialize into the storage's "Contents" stream. Throws on
    // failure.
    virtual void OnSaveEmbedding(LPSTORAGE lpStorage);
    // A format of the item's data source is asked for: as COleDataSource's, through these.
    virtual BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium);
    virtual BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL* phGlobal);
    virtual BOOL OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile);

    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(OleObject, IOleObject)
        STDMETHOD(SetClientSite)(IOleClientSite* pClientSite) override;
        STDMETHOD(GetClientSite)(IOleClientSite** ppClientSite) override;
        STDMETHOD(SetHostNames)(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
        STDMETHOD(Close)(DWORD dwSaveOption) override;
        STDMETHOD(SetMoniker)(DWORD dwWhichMoniker, IMoniker* pmk) override;
        STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
        STDMETHOD(InitFromData)(IDataObject* pDataObject, BOOL fCreation, DWORD dwReserved) override;
        STDMETHOD(GetClipboardData)(DWORD dwReserved, IDataObject** ppDataObject) override;
        STDMETHOD(DoVerb)(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex, HWND hwndParent,
                          LPCRECT lprcPosRect) override;
        STDMETHOD(EnumVerbs)(IEnumOLEVERB** ppEnumOleVerb) override;
        STDMETHOD(Update)() override;
        STDMETHOD(IsUpToDate)() override;
        STDMETHOD(GetUserClassID)(CLSID* pClsid) override;
        STDMETHOD(GetUserType)(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
        STDMETHOD(SetExtent)(DWORD dwDrawAspect, SIZEL* psizel) override;
        STDMETHOD(GetExtent)(DWORD dwDrawAspect, SIZEL* psizel) override;
        STDMETHOD(Advise)(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
        STDMETHOD(Unadvise)(DWORD dwConnection) override;
        STDMETHOD(EnumAdvise)(IEnumSTATDATA** ppenumAdvise) override;
        STDMETHOD(GetMiscStatus)(DWORD dwAspect, DWORD* pdwStatus) override;
        STDMETHOD(SetColorScheme)(void* pLogpal) override;
    END_INTERFACE_PART(OleObject)

private:
    std::vector<IAdviseSink*> m_sinks; // a revoked sink leaves a null slot
    BOOL m_bAutoDelete;
    COleServerItemDataSource* m_pDataSource = nullptr; // owned
    friend class COleServerDoc;
    friend class COleServerItemDataSource;
};

// The container's frame window as seen by an in-place frame: the frame of this process when
// there is one, else a wrapper of the container's window.
class COleCntrFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(COleCntrFrameWnd)
public:
    COleCntrFrameWnd();
    ~COleCntrFrameWnd() override;
};

class COleIPFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(COleIPFrameWnd)
public:
    COleIPFrameWnd();
    ~COleIPFrameWnd() override;

    // The tool bars of in-place editing, made in the container's frame (pWndFrame) and its
    // document window (pWndDoc); TRUE here.
    virtual BOOL OnCreateControlBars(CFrameWnd* pWndFrame, CFrameWnd* pWndDoc);
    // Places the frame at the object's rectangle within the site's window.
    virtual void RepositionFrame(LPCRECT lpPosRect, LPCRECT lpClipRect);
    // The document shows (activation) or hides its bars in pFrameWnd; nothing more here.
    virtual void OnShowControlBars(CFrameWnd* /*pFrameWnd*/, BOOL /*bShow*/) {}

    CFrameWnd* m_pMainFrame = nullptr; // the container's frame (not owned unless m_bOwnMainFrame)
    CFrameWnd* m_pDocFrame = nullptr;
    CRect m_rectPos;
    CRect m_rectClip;
    BOOL m_bUIActive = FALSE;
    BOOL m_bOwnMainFrame = FALSE;
    IOleInPlaceFrame* m_lpFrame = nullptr;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()
};
