// CDocTemplate: creates documents of one class and keeps the open ones; knows the document
// strings (title, file type, filter) and which files it takes. Frames and views come from the
// window half's templates, which implement OpenDocumentFile.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/List.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
    enum Confidence { noAttempt, maybeAttemptForeign, maybeAttemptNative, yesAttemptForeign, yesAttemptNative, yesAlreadyOpen };

    ~CDocTemplate() override;

    // Loads the document strings from string resource nIDResource ('\n'-separated); keeps any
    // strings set before.
    virtual void LoadTemplate();
    // The field of the document strings; FALSE (empty) when it is missing.
    virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;

    // The open documents, in the order they were added.
    virtual POSITION GetFirstDocPosition() const;
    virtual CDocument* GetNextDoc(POSITION& rPos) const;
    virtual void AddDocument(CDocument* pDoc);
    virtual void RemoveDocument(CDocument* pDoc);

    // yesAlreadyOpen (rpDocMatch set) for a path of an open document, yesAttemptNative for an
    // extension in the filter, else yesAttemptForeign.
    virtual Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch);
    // A new document of the template's class, added to the list; null when not creatable.
    virtual CDocument* CreateNewDocument();
    // Opens the file (null: a new document) with its frame and view.
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
    // Asks each document to save changes; FALSE when one was cancelled.
    virtual BOOL SaveAllModified();
    // Closes every document (without asking).
    virtual void CloseAllDocuments(BOOL bEndSession);
    virtual void SetDefaultTitle(CDocument* pDocument);
    // Gives each open document its idle time.
    virtual void OnIdle();
    // A frame of m_pFrameClass loaded from m_nIDResource, with a view of m_pViewClass on pDoc
    // (pOther: the frame it is a new window of). Null when the window half is absent or the
    // frame cannot be made (the frame object is then gone).
    virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
    // Gives the frame's views their first update and shows and activates the frame.
    virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);

    // OLE: the resources and classes of the frames an embedded document is edited in.
    // nIDOleEmbedding: the menu and accelerators of a document opened from a container;
    // nIDOleInPlaceServer: those of in-place editing, whose frame is of pOleFrameClass with a
    // view of pOleViewClass (null: the template's view class).
    void SetServerInfo(UINT nIDOleEmbedding, UINT nIDOleInPlaceServer = 0, CRuntimeClass* pOleFrameClass = nullptr,
                       CRuntimeClass* pOleViewClass = nullptr);
    // The menu and accelerators of the container while one of its items is active in place.
    void SetContainerInfo(UINT nIDOleInPlaceContainer);

    UINT m_nIDResource;
    UINT m_nIDServerResource = 0;
    UINT m_nIDEmbeddingResource = 0;
    UINT m_nIDContainerResource = 0;
    CRuntimeClass* m_pOleFrameClass = nullptr;
    CRuntimeClass* m_pOleViewClass = nullptr;
    HMENU m_hMenuInPlace = nullptr;       // container, in place
    HACCEL m_hAccelInPlace = nullptr;
    HMENU m_hMenuEmbedding = nullptr;     // server, opened embedding
    HACCEL m_hAccelEmbedding = nullptr;
    HMENU m_hMenuInPlaceServer = nullptr; // server, in place
    HACCEL m_hAccelInPlaceServer = nullptr;
    // The class factory a COleTemplateServer connected to the template; not owned.
    CCmdTarget* m_pAttachedFactory = nullptr;
    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pFrameClass;
    CRuntimeClass* m_pViewClass;
    CString m_strDocStrings;
    UINT m_nUntitledCount;

protected:
    CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);

    CPtrList m_docList;
};

namespace qvmfc {
// What the templates and documents need of frames; the window half installs it.
struct FrameHost {
    CFrameWnd* (*createNewFrame)(CDocTemplate* pTemplate, CDocument* pDoc, CFrameWnd* pOther);
    void (*initialUpdateFrame)(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible);
    BOOL (*hasOtherFrames)(CDocument* pDoc); // the document's views are in more than one frame
};
void SetFrameHost(const FrameHost* host);
const FrameHost* GetFrameHost();
} // namespace qvmfc
