/*
 * Holds the menus and accelerator tables that the documents of one template share, and opens
 * documents with a frame each. OpenDocumentFile creates the document, then the frame, then fills
 * the document from nothing or from a path, and updates the frame last. A failing step removes
 * what the earlier ones made. LoadTemplate fills the handles that the destructor frees.
 */
#include "platform/mfcui/MultiDocTemplate.h"

#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "platform/user/UserResource.h"

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_hMenuShared(nullptr), m_hAccelTable(nullptr)
{
}

CMultiDocTemplate::~CMultiDocTemplate()
{
    if (m_hMenuShared != nullptr)
        ::DestroyMenu(m_hMenuShared);
    if (m_hAccelTable != nullptr)
        ::DestroyAcceleratorTable(m_hAccelTable);
    for (HMENU m : {m_hMenuInPlace, m_hMenuEmbedding, m_hMenuInPlaceServer})
        if (m)
            ::DestroyMenu(m);
    for (HACCEL a : {m_hAccelInPlace, m_hAccelEmbedding, m_hAccelInPlaceServer})
        if (a)
            ::DestroyAcceleratorTable(a);
}

void CMultiDocTemplate::LoadTemplate()
{
    CDocTemplate::LoadTemplate();
    // A menu already loaded is kept, so a second call does not replace a handle that frames may be
    // using.
    if (m_nIDResource != 0 && m_hMenuShared == nullptr) {
        LPCWSTR name = MAKEINTRESOURCEW(m_nIDResource);
        m_hMenuShared = ::LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
        m_hAccelTable = ::LoadAcceleratorsW(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
    }
    // The OLE menus of SetServerInfo and SetContainerInfo.
    auto load = [](UINT id, HMENU& menu, HACCEL& accel) {
        // An id of 0 means that no such OLE menu was set, and a menu already held is not loaded
        // twice.
        if (id == 0 || menu != nullptr)
            return;
        LPCWSTR name = MAKEINTRESOURCEW(id);
        menu = ::LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name);
        accel = ::LoadAcceleratorsW(AfxFindResourceHandle(name, RT_ACCELERATOR), name);
    };
    load(m_nIDContainerResource, m_hMenuInPlace, m_hAccelInPlace);
    load(m_nIDEmbeddingResource, m_hMenuEmbedding, m_hAccelEmbedding);
    load(m_nIDServerResource, m_hMenuInPlaceServer, m_hAccelInPlaceServer);
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    CString title;
    if (GetDocString(title, docName)) {
        CString number;
        // The count rises only after a new document succeeds: a count of 0 gives the number 1, and
        // a document that fails leaves its number to the next one.
        number.Format(u"%u", m_nUntitledCount + 1);
        title += number;
    } else {
        title = u"Untitled";
    }
    pDocument->SetTitle(title);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    CDocument* pDocument = CreateNewDocument();
    if (pDocument == nullptr) {
        AfxMessageBox(u"Failed to create empty document.", MB_ICONEXCLAMATION);
        return nullptr;
    }
    BOOL bAutoDelete = pDocument->m_bAutoDelete;
    pDocument->m_bAutoDelete = FALSE; // a failing frame must not take the document with it
    CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
    pDocument->m_bAutoDelete = bAutoDelete;
    if (pFrame == nullptr) {
        AfxMessageBox(u"Failed to create empty document.", MB_ICONEXCLAMATION);
        // Without a frame only the document has to go, so it is deleted directly; from here on
        // frame and document are destroyed together.
        delete pDocument;
        return nullptr;
    }
    if (lpszPathName == nullptr) {
        SetDefaultTitle(pDocument);
        // An invisible new document is marked embedded before OnNewDocument runs, so an override
        // can already test the flag.
        if (!bMakeVisible)
            pDocument->m_bEmbedded = TRUE;
        if (!pDocument->OnNewDocument()) {
            qvmfc::DestroyFrameAndDocument(this, pFrame, pDocument);
            return nullptr;
        }
        ++m_nUntitledCount;
    } else {
        if (!pDocument->OnOpenDocument(lpszPathName)) {
            qvmfc::DestroyFrameAndDocument(this, pFrame, pDocument);
            return nullptr;
        }
        // The path is recorded only once the document has been read from it.
        pDocument->SetPathName(lpszPathName);
    }
    InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
    return pDocument;
}
