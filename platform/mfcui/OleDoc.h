// OLE documents: COleStreamFile (a CFile over an IStream), CDocItem (an item a document keeps
// in its list and serialises), COleDocument (compound files: the document is a root storage
// whose stream "Contents" holds what Serialize writes) and COleLinkingDoc (registered in the
// running object table under its path, so that links and monikers reach the open document).
#pragma once

#include "platform/com/OleIdl.h"
#include "platform/mfc/Dispatch.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/File.h"

class COleDocument;
class COleObjectFactory;
class CWnd;

class COleStreamFile : public CFile {
    DECLARE_DYNAMIC(COleStreamFile)
public:
    COleStreamFile();
    explicit COleStreamFile(IStream* lpStream); // takes over the reference
    ~COleStreamFile() override;

    void Attach(IStream* lpStream);
    IStream* Detach();
    IStream* GetStream() const { return m_lpStream; }
    // FALSE with the error in pError (CFileException::m_lOsError holds the HRESULT).
    BOOL OpenStream(IStorage* lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags, CFileException* pError = nullptr);
    BOOL CreateStream(IStorage* lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags, CFileException* pError = nullptr);
    BOOL CreateMemoryStream(CFileException* pError = nullptr);

    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetLength() const override;
    // A failing stream throws CFileException.
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void Abort() override;
    void Flush() override;
    void Close() override;
    CFile* Duplicate() const override;

private:
    IStream* m_lpStream = nullptr;
};

class CDocItem : public CCmdTarget {
    DECLARE_SERIAL(CDocItem)
public:
    CDocItem();
    // Leaves its document's list.
    ~CDocItem() override;

    COleDocument* GetDocument() const { return m_pDocument; }
    // Blank items are not written.
    virtual BOOL IsBlank() const;
    // Whether the item is active in place in that window (the container items answer).
    virtual BOOL IsInPlaceActiveIn(CWnd* pWnd) const;
    // Of an item active in place (the container items answer): its in-place window (null
    // here), bringing its window rectangles up to date after the view changed, and leaving the
    // in-place state.
    virtual CWnd* GetInPlaceWindow() const { return nullptr; }
    virtual void SetItemRects() {}
    virtual void DeactivateInPlace() {}

    COleDocument* m_pDocument = nullptr;
};

class COleDocument : public CDocument {
    DECLARE_DYNAMIC(COleDocument)
public:
    COleDocument();
    // Deletes the items still in the list and releases the root storage.
    ~COleDocument() override;

    // Files of the document are compound files from now on.
    void EnableCompoundFile(BOOL bEnable = TRUE);
    BOOL HasCompoundFile() const { return m_bCompoundFile; }

    // The list owns its items: an item removed is the caller's.
    virtual void AddItem(CDocItem* pItem);
    virtual void RemoveItem(CDocItem* pItem);
    POSITION GetStartPosition() const;
    CDocItem* GetNextItem(POSITION& pos) const;
    // A number for a new client item's storage, unique in the document (1 upwards); a loaded
    // item's number is noted so that new ones follow it.
    DWORD GetNewItemNumber() { return m_dwNextItemNumber++; }
    void NoteItemNumber(DWORD n)
    {
        if (n >= m_dwNextItemNumber)
            m_dwNextItemNumber = n + 1;
    }
    // The item active in place in pWnd (a view's frame), null when none.
    virtual CDocItem* GetInPlaceActiveItem(CWnd* pWnd);

    // Compound files: the root storage opened on the document's file, its stream "Contents"
    // read and written through Serialize. A damaged or missing file reports and answers FALSE;
    // a save goes to a new file that replaces the old only when complete.
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;
    // With m_bRemember clear the save goes to the file without renaming the document.
    BOOL DoSave(LPCTSTR lpszPathName, BOOL bReplace = TRUE) override;
    virtual void LoadFromStorage();
    // pObject: serialise that object instead of the document.
    virtual void SaveToStorage(CObject* pObject = nullptr);
    // Writes the items, or reads them (each a serialisable CDocItem).
    void Serialize(CArchive& ar) override;

    IStorage* m_lpRootStg = nullptr; // owned
    BOOL m_bCompoundFile = FALSE;
    BOOL m_bRemember = TRUE;
    BOOL m_bSameAsLoad = TRUE;

    // Each client item saves its object into the item's own storage: as the storage it was
    // loaded from while m_bSameAsLoad is set, else as a copy. COleException from the first
    // object that refuses (the items before it stay saved).
    virtual void SaveItems();
    // Ends a save of the items: each client item keeps what it wrote (bSuccess) or drops it.
    virtual void CommitItems(BOOL bSuccess);

protected:
    CPtrList m_docItemList;
    DWORD m_dwNextItemNumber = 1;
};

class COleLinkingDoc : public COleDocument {
    DECLARE_DYNAMIC(COleLinkingDoc)
public:
    COleLinkingDoc();
    ~COleLinkingDoc() override;

    // Registers the document (its IUnknown) in the running object table under a file moniker
    // of lpszPathName; a registration made before is revoked first. FALSE on failure.
    BOOL Register(COleObjectFactory* pFactory, LPCTSTR lpszPathName);
    void Revoke();
    BOOL IsRegistered() const { return m_dwRegister != 0; }
    // The file moniker of the document's path; null without one.
    virtual IMoniker* GetMoniker(OLEGETMONIKER nAssign);

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;
    BOOL OnSaveDocument(LPCTSTR lpszPathName) override;
    void OnCloseDocument() override;

    DWORD m_dwRegister = 0;
    COleObjectFactory* m_pFactory = nullptr;

protected:
    // Registers under the path when the template has a connected server (COleTemplateServer).
    void RegisterIfServerAttached(LPCTSTR lpszPathName);
};
