// The container side of OLE documents: COleClientItem, an embedded object of a document with its
// own storage, its client, advise and in-place sites, and its clipboard form (a COleDataSource).
//
// Each item keeps its object in a storage of its own in memory. A document on a compound file
// writes it as the sub-storage "Embedding <item number>" of its root storage; any other document
// writes the storage's bytes into its archive. Objects persist through IPersistStorage, or, for
// controls that have only IPersistStreamInit or IPersistStream, as the stream "Contents" of that
// storage.
#pragma once

#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfc/Geometry.h"

#include <vector>

class CDC;
class CFrameWnd;
class CMenu;
class COleDataObject;
class CView;

enum OLE_NOTIFICATION {
    OLE_CHANGED = 0,
    OLE_SAVED = 1,
    OLE_CLOSED = 2,
    OLE_RENAMED = 3,
    OLE_CHANGED_STATE = 4,
    OLE_CHANGED_ASPECT = 5,
};

enum OLE_OBJTYPE { OT_UNKNOWN = 0, OT_LINK = 1, OT_EMBEDDED = 2, OT_STATIC = 3 };

class COleClientItem : public CDocItem {
    DECLARE_DYNAMIC(COleClientItem)
public:
    // With a document the item joins its list at once; without, AddItem does it later.
    explicit COleClientItem(COleDocument* pContainerDoc = nullptr);
    // Releases the object (not saved) and the storage.
    ~COleClientItem() override;

    enum ItemState { emptyState = 0, loadedState = 1, openState = 2, activeState = 3, activeUIState = 4 };

    // ---- creation: FALSE when the class is unknown or the object refuses ----
    BOOL CreateNewItem(REFCLSID clsid);
    // A copy of the source's object (saved and loaded through a storage); FALSE when the source
    // has none or it cannot be copied.
    BOOL CreateCloneFrom(const COleClientItem* pSrcItem);
    // An embedded copy of the object the data offers ("Embed Source", a storage), drawn in the
    // aspect of its "Object Descriptor" when that names one; FALSE when the data offers no object
    // or it does not load.
    BOOL CreateFromData(COleDataObject* pDataObject);
    // An embedded object made from the file, which is only read: a compound file loads from a
    // copy of its storage (the class it records); another file is loaded by the class that
    // clsid names, else the class its extension is registered for. FALSE for an empty name, a
    // file that is missing or of no registered class, or one the object cannot load.
    BOOL CreateFromFile(LPCTSTR lpszFileName, REFCLSID clsid = CLSID_NULL, OLERENDER render = OLERENDER_DRAW,
                        CLIPFORMAT cfFormat = 0, LPFORMATETC lpFormatEtc = nullptr);
    // A link to the file, which is recorded and never opened or bound here (the link shows a
    // frame with the file's name); FALSE for an empty name.
    BOOL CreateLinkFromFile(LPCTSTR lpszFileName, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
                            LPFORMATETC lpFormatEtc = nullptr);
    // A link to the source that the data's "Link Source" names (the source's saved file moniker,
    // then its class), recorded and never opened, bound or run; FALSE when the data offers no
    // link or it names no file.
    BOOL CreateLinkFromData(COleDataObject* pDataObject, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
                            LPFORMATETC lpFormatEtc = nullptr);
    // A picture without a server: a copy of the data's enhanced metafile, else its DIB (or of the
    // format given); FALSE when the data offers neither.
    BOOL CreateStaticFromData(COleDataObject* pDataObject, OLERENDER render = OLERENDER_DRAW, CLIPFORMAT cfFormat = 0,
                              LPFORMATETC lpFormatEtc = nullptr);
    // TRUE when the data offers an object to embed.
    static BOOL CanCreateFromData(COleDataObject* pDataObject);
    // TRUE when the data offers a link ("Link Source").
    static BOOL CanCreateLinkFromData(COleDataObject* pDataObject);
    // Ends every creation: FALSE (and no object) when sc is a failure.
    virtual BOOL FinishCreate(SCODE sc);

    // ---- state ----
    UINT GetItemState() const { return m_nItemState; }
    // A link, a static picture or an embedding; OT_UNKNOWN without an object.
    OLE_OBJTYPE GetType() const;
    BOOL IsInPlaceActive() const { return m_nItemState == activeState || m_nItemState == activeUIState; }
    BOOL IsInPlaceActiveIn(CWnd* pWnd) const override;
    DVASPECT GetDrawAspect() const { return m_nDrawAspect; }
    virtual void SetDrawAspect(DVASPECT nDrawAspect);
    CView* GetActiveView() const { return m_pView; }
    DWORD GetItemNumber() const { return m_dwItemNumber; }
    // Copied into the item when nothing was drawn from a server yet; FALSE without an extent.
    BOOL GetExtent(LPSIZE lpSize, DWORD nDrawAspect = DWORD(-1));
    // The extent the object's view keeps (IViewObject2), else the object's own.
    BOOL GetCachedExtent(LPSIZE lpSize, DWORD nDrawAspect = DWORD(-1));
    void SetExtent(const CSize& size, DVASPECT nDrawAspect = DVASPECT_CONTENT);
    DWORD GetMiscStatus(DWORD nDrawAspect = DWORD(-1)) const;
    // The object's CLSID; CLSID_NULL without an object.
    void GetClassID(CLSID* pClassID) const;
    IOleObject* GetOleObject() const { return m_lpObject; }
    // Puts the object into the running state. Objects live in this process and run from their
    // creation, so there is nothing to start; FALSE without an object.
    BOOL Run() const { return m_lpObject != nullptr; }

    // ---- verbs and activation ----
    // Runs the verb with the view as the place of in-place activation; FALSE when it fails.
    virtual BOOL DoVerb(LONG nVerb, CView* pView, LPMSG lpMsg = nullptr);
    BOOL Activate(LONG nVerb, CView* pView, LPMSG lpMsg = nullptr);
    virtual void Close(OLECLOSE dwCloseOption = OLECLOSE_SAVEIFDIRTY);
    void Deactivate();
    void DeactivateUI();
    void DeactivateInPlace() override { Deactivate(); }
    // Tells the object active in place its rectangles (defaults from OnGetItemPosition).
    BOOL SetItemRects(LPCRECT lpPosRect, LPCRECT lpClipRect);
    void SetItemRects() override { SetItemRects(nullptr, nullptr); }
    CWnd* GetInPlaceWindow() const override { return nullptr; }
    // Releases the object (closing it with the option); the item stays.
    virtual void Release(OLECLOSE dwCloseOption = OLECLOSE_NOSAVE);
    // Releases the object and, with bAutoDelete, leaves the document and deletes the item.
    virtual void Delete(BOOL bAutoDelete = TRUE);
    // Draws through the object's view; FALSE without one. In the icon aspect a picture given by
    // SetIconicMetafile is drawn instead.
    BOOL Draw(CDC* pDC, LPCRECT lpBounds, DWORD nDrawAspect = DWORD(-1));
    // A copy of the METAFILEPICT block becomes the picture the item shows as its icon; null
    // drops it. FALSE (the picture as it was) for a block that holds no records.
    BOOL SetIconicMetafile(HGLOBAL hMetaPict);
    BOOL HasIconicMetafile() const { return m_hIconicPicture != nullptr; }

    // ---- clipboard ----
    // A new data source with the object (owned by the caller).
    virtual COleDataSource* OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize);
    // Adds "Embed Source" (a copy of the object's storage) and "Object Descriptor". There are no
    // links between processes here: the link flag adds nothing.
    void GetClipboardData(COleDataSource* pDataSource, BOOL bIncludeLink = FALSE, LPPOINT lpOffset = nullptr,
                          LPSIZE lpSize = nullptr);

    // ---- storage ----
    // Item number, aspect and the object's storage (see above). Loading a damaged storage throws
    // CArchiveException; an item without object writes an empty storage.
    void Serialize(CArchive& ar) override;
    // Saves the object into the item's own storage; FALSE when the object refuses.
    BOOL SaveObjectToItemStorage();
    // The same, telling the object whether the storage is the one it was loaded from (FALSE:
    // a copy, after which the object still counts as unsaved).
    BOOL SaveObjectToItemStorage(BOOL bSameAsLoad);
    // After a save: the item's storage keeps what was written into it (bSuccess), else goes
    // back to what it last kept.
    virtual void CommitItem(BOOL bSuccess);
    // The item's storage (made on first use); null when none can be made.
    IStorage* GetItemStorage();

    // ---- notifications the containers override ----
    virtual void OnChange(OLE_NOTIFICATION nCode, DWORD dwParam);
    virtual void OnGetItemPosition(CRect& rPosition);
    virtual BOOL OnChangeItemPosition(const CRect& rectPos);
    virtual void OnGetClipRect(CRect& rClipRect);
    virtual BOOL CanActivate();
    virtual void OnActivate();
    virtual void OnActivateUI();
    virtual void OnDeactivate();
    virtual void OnDeactivateUI(BOOL bUndoable);
    virtual void OnShowItem();
    virtual void OnSetMenu(CMenu* pMenuShared, HOLEMENU holemenu, HWND hwndActiveObject);
    virtual BOOL OnShowControlBars(CFrameWnd* pFrameWnd, BOOL bShow);

    IOleObject* m_lpObject = nullptr;     // held
    IViewObject2* m_lpViewObject = nullptr; // held
    IStorage* m_lpStorage = nullptr;      // held
    ILockBytes* m_lpLockBytes = nullptr;  // held, under m_lpStorage
    DWORD m_dwItemNumber = 0;
    DVASPECT m_nDrawAspect = DVASPECT_CONTENT;
    HENHMETAFILE m_hIconicPicture = nullptr; // owned
    UINT m_nItemState = emptyState;
    CView* m_pView = nullptr;
    DWORD m_dwConnection = 0; // of the advise sink on the object
    IOleInPlaceObject* m_lpInPlaceObject = nullptr; // held while active in place
    IOleInPlaceActiveObject* m_lpActiveObject = nullptr; // held while UI-active

protected:
    // Saves the object into a storage (its own or another), with the icon picture as its icon
    // presentation; an S_ code or the object's error.
    HRESULT SaveObject(IStorage* pStorage, BOOL bSameAsLoad);
    // Loads the object of a storage into m_lpObject with the item's site; an icon presentation
    // in the storage becomes the icon picture (a damaged one is passed over).
    HRESULT LoadObject(IStorage* pStorage);
    // A fresh, empty storage in memory for the item.
    HRESULT CreateItemStorage();
    // The frame the in-place object sees (the view's frame), made on first use.
    IOleInPlaceFrame* GetInPlaceFrame();
    // Writes the icon picture into the storage, or removes an icon presentation left there.
    HRESULT SaveIconPresentation(IStorage* pStorage);

    DECLARE_INTERFACE_MAP()
public:
    BEGIN_INTERFACE_PART(OleClientSite, IOleClientSite)
        STDMETHOD(SaveObject)() override;
        STDMETHOD(GetMoniker)(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
        STDMETHOD(GetContainer)(IOleContainer** ppContainer) override;
        STDMETHOD(ShowObject)() override;
        STDMETHOD(OnShowWindow)(BOOL fShow) override;
        STDMETHOD(RequestNewObjectLayout)() override;
    END_INTERFACE_PART(OleClientSite)

    BEGIN_INTERFACE_PART(AdviseSink, IAdviseSink)
        STDMETHOD_(void, OnDataChange)(FORMATETC* pFormatetc, STGMEDIUM* pStgmed) override;
        STDMETHOD_(void, OnViewChange)(DWORD dwAspect, LONG lindex) override;
        STDMETHOD_(void, OnRename)(IMoniker* pmk) override;
        STDMETHOD_(void, OnSave)() override;
        STDMETHOD_(void, OnClose)() override;
    END_INTERFACE_PART(AdviseSink)

    BEGIN_INTERFACE_PART(OleIPSite, IOleInPlaceSite)
        STDMETHOD(GetWindow)(HWND* phwnd) override;
        STDMETHOD(ContextSensitiveHelp)(BOOL fEnterMode) override;
        STDMETHOD(CanInPlaceActivate)() override;
        STDMETHOD(OnInPlaceActivate)() override;
        STDMETHOD(OnUIActivate)() override;
        STDMETHOD(GetWindowContext)(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                    LPRECT lprcClipRect, LPOLEINPLACEFRAMEINFO lpFrameInfo) override;
        STDMETHOD(Scroll)(SIZE scrollExtant) override;
        STDMETHOD(OnUIDeactivate)(BOOL fUndoable) override;
        STDMETHOD(OnInPlaceDeactivate)() override;
        STDMETHOD(DiscardUndoState)() override;
        STDMETHOD(DeactivateAndUndo)() override;
        STDMETHOD(OnPosRectChange)(LPCRECT lprcPosRect) override;
    END_INTERFACE_PART(OleIPSite)

private:
    class InPlaceFrame;
    InPlaceFrame* m_pInPlaceFrame = nullptr; // held
    friend class InPlaceFrame;
};

// The registered formats of embedded objects.
CLIPFORMAT AfxGetEmbedSourceFormat();
CLIPFORMAT AfxGetObjectDescriptorFormat();
CLIPFORMAT AfxGetLinkSourceFormat();
