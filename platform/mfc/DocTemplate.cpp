/*
 * Keeps the open documents of one document class, creates and numbers new ones, and judges how
 * well a path fits the class. CreateNewDocument builds an object from the runtime class and hands
 * it to AddDocument, which sets the back pointer that ~CDocument later follows to RemoveDocument.
 * The document strings must be in place, through LoadTemplate or set directly, before MatchDocType
 * can use the filter or SetDefaultTitle the name. Frame work goes to a table of functions set with
 * SetFrameHost; until there is one, CreateNewFrame answers null and InitialUpdateFrame does
 * nothing.
 */
#include "platform/mfc/DocTemplate.h"

#include "platform/mfc/Document.h"
#include "platform/win/File.h"

#include <atomic>
#include <memory>
#include <vector>

// Type information only, with no CreateObject: the class is abstract because OpenDocumentFile is
// pure virtual.
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

namespace {
std::atomic<const qvmfc::FrameHost*> g_frameHost{nullptr};
}

namespace qvmfc {
// Only the pointer is kept, so the table must outlive its use by templates and documents.
void SetFrameHost(const FrameHost* host) { g_frameHost.store(host); }
const FrameHost* GetFrameHost() { return g_frameHost.load(); }
} // namespace qvmfc

namespace {
CString FullPath(LPCTSTR lpszPath)
{
    DWORD n = GetFullPathNameW(lpszPath, 0, nullptr, nullptr);
    if (n == 0)
        return CString(lpszPath);
    CString full;
    DWORD got = GetFullPathNameW(lpszPath, n, full.GetBuffer(int(n)), nullptr);
    // The first call gives the size with the terminator, the second the length without it: for
    // "C:\a.qvw" n is 9 and got is 8. A result of n or more means the text did not fit; the string
    // is then emptied and the path is returned as it came.
    full.ReleaseBuffer(got < n ? int(got) : 0);
    return full.IsEmpty() ? CString(lpszPath) : full;
}

CString ExtensionOf(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i) {
        if (path[i] == u'.')
            return path.Mid(i);
        // A dot in a folder name is no extension: "C:\v1.2\readme" gives an empty string,
        // "a.tar.gz" gives ".gz".
        if (path[i] == u'\\' || path[i] == u'/')
            break;
    }
    return CString();
}
} // namespace

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass),
      m_nUntitledCount(0)
{
}

CDocTemplate::~CDocTemplate()
{
    // Documents still open belong to the template and go with it.
    while (!m_docList.IsEmpty()) {
        auto* pDoc = static_cast<CDocument*>(m_docList.RemoveHead());
        // With the back pointer cleared, ~CDocument does not call back into this half-destroyed
        // template.
        pDoc->m_pDocTemplate = nullptr;
        delete pDoc;
    }
}

void CDocTemplate::LoadTemplate()
{
    if (m_strDocStrings.IsEmpty() && m_nIDResource != 0)
        m_strDocStrings.LoadString(m_nIDResource);
}

BOOL CDocTemplate::GetDocString(CString& rString, DocStringIndex index) const
{
    // The enum value is the field number, so docName is the second field and filterExt the fifth.
    // An empty field counts as missing.
    return AfxExtractSubString(rString, m_strDocStrings, int(index), u'\n') && !rString.IsEmpty();
}

POSITION CDocTemplate::GetFirstDocPosition() const { return m_docList.GetHeadPosition(); }

CDocument* CDocTemplate::GetNextDoc(POSITION& rPos) const
{
    if (rPos == nullptr)
        return nullptr;
    return static_cast<CDocument*>(m_docList.GetNext(rPos));
}

void CDocTemplate::AddDocument(CDocument* pDoc)
{
    if (pDoc == nullptr || m_docList.Find(pDoc) != nullptr)
        return;
    pDoc->m_pDocTemplate = this;
    m_docList.AddTail(pDoc);
}

// Takes the document off the list without deleting it; from then on the template's destructor will
// not delete it either.
void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    POSITION pos = m_docList.Find(pDoc);
    if (pos == nullptr)
        return;
    m_docList.RemoveAt(pos);
    pDoc->m_pDocTemplate = nullptr;
}

CDocTemplate::Confidence CDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    if (lpszPathName == nullptr || *lpszPathName == 0)
        return noAttempt;
    // Compared as a full path, so a relative name still finds the document already open under its
    // full one.
    CString full = FullPath(lpszPathName);
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr;) {
        CDocument* pDoc = GetNextDoc(pos);
        if (!pDoc->GetPathName().IsEmpty() && pDoc->GetPathName().CompareNoCase(full) == 0) {
            rpDocMatch = pDoc;
            return yesAlreadyOpen;
        }
    }
    CString filters;
    if (GetDocString(filters, filterExt)) {
        CString ext = ExtensionOf(full);
        // The filter may list several patterns: "*.qvw;*.txt".
        for (int i = 0;; ++i) {
            CString pattern;
            if (!AfxExtractSubString(pattern, filters, i, u';'))
                break;
            pattern.Trim();
            // Only a leading star is dropped; the rest is compared literally, ignoring case. For
            // "a.TXT" and "*.qvw;*.txt", ".qvw" fails, then ".txt" matches ".TXT".
            if (pattern.Left(1) == u"*")
                pattern = pattern.Mid(1);
            if (!pattern.IsEmpty() && pattern.CompareNoCase(ext) == 0)
                return yesAttemptNative;
        }
    }
    return yesAttemptForeign;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (m_pDocClass == nullptr)
        return nullptr;
    CObject* pObject = m_pDocClass->CreateObject();
    auto* pDoc = static_cast<CDocument*>(pObject);
    // The cast pointer is used only after this check has shown that the object really is a
    // document.
    if (pObject == nullptr || !pObject->IsKindOf(RUNTIME_CLASS(CDocument))) {
        delete pObject;
        return nullptr;
    }
    AddDocument(pDoc);
    return pDoc;
}

BOOL CDocTemplate::SaveAllModified()
{
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr;)
        if (!GetNextDoc(pos)->SaveModified())
            return FALSE;
    return TRUE;
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    // Closing one document can close others (an object it embeds from this program): each
    // of the documents open at the start is closed only while the template still lists it.
    std::vector<CDocument*> open;
    for (POSITION pos = GetFirstDocPosition(); pos != nullptr;)
        open.push_back(GetNextDoc(pos));
    // Pointers are only compared until one is found listed. If closing A also deletes B,
    // ~CDocument has taken B off the list, and B's stale pointer is skipped without being
    // followed.
    for (CDocument* pDoc : open) {
        bool listed = false;
        for (POSITION pos = GetFirstDocPosition(); pos != nullptr && !listed;)
            listed = GetNextDoc(pos) == pDoc;
        if (listed)
            pDoc->OnCloseDocument();
    }
}

void CDocTemplate::SetDefaultTitle(CDocument* pDocument)
{
    if (pDocument == nullptr)
        return;
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty())
        title = u"Untitled";
    // Multi-document templates number their new documents: "Name1", "Name2", ...
    CString numbered;
    // Counted up before use, so a docName of "Sheet" gives "Sheet1" first. Closing a document does
    // not give its number back.
    numbered.Format(u"%s%u", static_cast<LPCTSTR>(title), ++m_nUntitledCount);
    pDocument->SetTitle(numbered);
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // Loaded once, so the checks and the call use the same table even if another is set meanwhile.
    const auto* host = g_frameHost.load();
    return host && host->createNewFrame ? host->createNewFrame(this, pDoc, pOther) : nullptr;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    const auto* host = g_frameHost.load();
    if (host && host->initialUpdateFrame && pFrame != nullptr)
        host->initialUpdateFrame(pFrame, pDoc, bMakeVisible);
}

void CDocTemplate::SetServerInfo(UINT nIDOleEmbedding, UINT nIDOleInPlaceServer, CRuntimeClass* pOleFrameClass,
                                 CRuntimeClass* pOleViewClass)
{
    m_nIDEmbeddingResource = nIDOleEmbedding;
    m_nIDServerResource = nIDOleInPlaceServer;
    m_pOleFrameClass = pOleFrameClass;
    m_pOleViewClass = pOleViewClass;
}

void CDocTemplate::SetContainerInfo(UINT nIDOleInPlaceContainer) { m_nIDContainerResource = nIDOleInPlaceContainer; }

void CDocTemplate::OnIdle()
{
    POSITION pos = GetFirstDocPosition();
    // GetNextDoc moves the position on before the document runs, so a document that removes itself
    // does not break the walk.
    while (pos != nullptr)
        if (CDocument* doc = GetNextDoc(pos))
            doc->OnIdle();
}
