/*
 * Creates workbook documents and their frames, either from a path or as new documents. The public
 * entry points create the document, then hand it to OpenFromPath when a path is given, or to
 * CreateFrameFor and the new-document steps otherwise. Both helpers delete the document when they
 * fail, so a caller must not touch it afterwards. Template mode and the template file are members
 * that shape the next new document and are reset once it succeeds.
 */
#include "apps/qvcalc/model/workbook/SMultiDocTemplate.h"

#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNAMIC(CSMultiDocTemplate, CQVMultiDocTemplate)

namespace {

constexpr UINT kCannotCreate = 61700;

} // namespace

CSMultiDocTemplate::CSMultiDocTemplate(CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CQVMultiDocTemplate(11453, pDocClass, pFrameClass, pViewClass)
{
}

CSMultiDocTemplate::~CSMultiDocTemplate() = default;

CDocument* CSMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    return OpenDocumentFile(lpszPathName, TRUE, bMakeVisible);
}

// Loads an already created document and builds no frame. The path is set only after a successful
// load.
CDocument* CSMultiDocTemplate::OpenFromPath(CDocument* doc, LPCTSTR path, BOOL addToMRU)
{
    doc->BeginWaitCursor();
    const BOOL opened = doc->OnOpenDocument(path);
    doc->EndWaitCursor();
    if (!opened) {
        RemoveDocument(doc);
        delete doc;
        return nullptr;
    }
    doc->SetPathName(path, addToMRU);
    return doc;
}

// Returns true with a null frame when the template has no frame class, so callers must test the
// frame separately.
bool CSMultiDocTemplate::CreateFrameFor(CDocument* doc, CFrameWnd*& frame)
{
    frame = nullptr;
    if (!m_pFrameClass)
        return true;
    const BOOL autoDelete = doc->m_bAutoDelete;
    // Auto-delete is off during creation so that a failing frame does not destroy the document,
    // which is still needed below.
    doc->m_bAutoDelete = FALSE;
    frame = CreateNewFrame(doc, nullptr);
    doc->m_bAutoDelete = autoDelete;
    if (frame)
        return true;
    AfxMessageBox(kCannotCreate, MB_OK | MB_ICONWARNING);
    RemoveDocument(doc);
    delete doc;
    return false;
}

CDocument* CSMultiDocTemplate::CreateDocumentOfKind(LPCTSTR lpszPathName, int kind)
{
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox(kCannotCreate, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    // The kind is set before loading or initialising, so it is already in place while those run.
    if (auto* workbook = dynamic_cast<CSWorkbook*>(doc))
        workbook->SetDocumentKind(kind);
    if (lpszPathName && *lpszPathName)
        return OpenFromPath(doc, lpszPathName, TRUE);
    CFrameWnd* frame = nullptr;
    if (!CreateFrameFor(doc, frame))
        return nullptr;
    SetDefaultTitle(doc);
    if (!doc->OnNewDocument()) {
        // Destroying the frame also disposes of its auto-deleting document; without a frame that
        // has to be done by hand.
        if (frame)
            frame->DestroyWindow();
        else {
            RemoveDocument(doc);
            delete doc;
        }
        return nullptr;
    }
    if (frame)
        InitialUpdateFrame(frame, doc, TRUE);
    return doc;
}

CDocument* CSMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bAddToMRU, BOOL bMakeVisible)
{
    CDocument* doc = CreateNewDocument();
    if (!doc) {
        AfxMessageBox(kCannotCreate, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    auto* workbook = dynamic_cast<CSWorkbook*>(doc);
    if (lpszPathName && *lpszPathName)
        return OpenFromPath(doc, lpszPathName, bAddToMRU);
    CFrameWnd* frame = nullptr;
    if (!CreateFrameFor(doc, frame))
        return nullptr;
    // Remembered now because m_ordinaryMode is changed further down.
    const bool ordinary = m_ordinaryMode != 0;
    if (ordinary) {
        SetDefaultTitle(doc);
    } else {
        CString title;
        title.Format(u"Template%d", m_templateCounter);
        doc->SetTitle(title);
        if (workbook)
            workbook->SetDocumentKind(2);
    }
    const BOOL ok = workbook ? workbook->NewFromTemplate(m_templateFile) : doc->OnNewDocument();
    if (!ok) {
        if (frame)
            frame->DestroyWindow();
        else {
            RemoveDocument(doc);
            delete doc;
        }
        return nullptr;
    }
    // Template mode lasts for one successful document: with the counter at 3 the title is
    // Template3, then the counter becomes 4 and ordinary mode returns. A failure above leaves both
    // as they were.
    if (!ordinary) {
        ++m_templateCounter;
        m_ordinaryMode = 1;
    } else {
        ++m_nUntitledCount;
    }
    if (frame)
        InitialUpdateFrame(frame, doc, bMakeVisible);
    // Cleared so that the next new document does not start from the same file.
    m_templateFile.Empty();
    return doc;
}
