/*
 * Holds a document's path, title, modified flag and view list, and carries it through opening,
 * saving and closing. File commands arrive through OnCmdMsg and lead to DoSave and OnSaveDocument,
 * or to OnCloseDocument; Serialize does both the reading and the writing. Views, frame closing,
 * the recent-file list and the name prompt are reached through the table set with SetDocumentHost,
 * and a call is skipped when the table or its entry is null. Closing an auto-deleting document,
 * directly or by removing its last view, deletes it, so callers must not touch it afterwards.
 */
#include "platform/mfc/Document.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <unistd.h>

// CDocTemplate::CreateNewDocument relies on this type information to refuse objects that are not
// documents.
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, &CDocument::OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, &CDocument::OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs)
END_MESSAGE_MAP()

namespace {
std::atomic<const qvmfc::DocumentHost*> g_host{nullptr};

// These match the Win32 message box flags and button results, as ShowMessage takes and returns
// them.
constexpr UINT kMbYesNoCancel = 0x03;
constexpr UINT kMbIconExclamation = 0x30;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;

CString FullPath(LPCTSTR lpszPath)
{
    DWORD n = GetFullPathNameW(lpszPath, 0, nullptr, nullptr);
    if (n == 0)
        return CString(lpszPath);
    CString full;
    DWORD got = GetFullPathNameW(lpszPath, n, full.GetBuffer(int(n)), nullptr);
    // A second result of n or more means the text did not fit; the empty string then makes the
    // function return the path unchanged.
    full.ReleaseBuffer(got < n ? int(got) : 0);
    return full.IsEmpty() ? CString(lpszPath) : full;
}

CString FileNameOf(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (path[i] == u'\\' || path[i] == u'/' || path[i] == u':')
            return path.Mid(i + 1);
    return path;
}
} // namespace

namespace qvmfc {
void SetDocumentHost(const DocumentHost* host) { g_host.store(host); }
const DocumentHost* GetDocumentHost() { return g_host.load(); }
} // namespace qvmfc

CDocument::CDocument()
    : m_pDocTemplate(nullptr), m_bModified(FALSE), m_bAutoDelete(TRUE), m_bEmbedded(FALSE)
{
}

CDocument::~CDocument()
{
    // Views still attached lose their document; the template forgets this one.
    const auto* host = g_host.load();
    for (POSITION pos = m_viewList.GetHeadPosition(); pos != nullptr;) {
        auto* pView = static_cast<CView*>(m_viewList.GetNext(pos));
        if (host && host->setViewDocument)
            host->setViewDocument(pView, nullptr);
    }
    // Emptied directly and not through RemoveView, whose OnChangedViewList could close and delete
    // the document a second time.
    m_viewList.RemoveAll();
    // Null when the template's own destructor is deleting the document, or when it was never added
    // to one.
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle ? lpszTitle : u"";
    UpdateFrameCounts();
}

void CDocument::UpdateFrameCounts()
{
    if (const auto* host = g_host.load(); host && host->titleChanged)
        host->titleChanged(this);
}

void CDocument::PreCloseFrame(CFrameWnd*) {}
HMENU CDocument::GetDefaultMenu() { return nullptr; }
HACCEL CDocument::GetDefaultAccelerator() { return nullptr; }

void CDocument::SetPathName(LPCTSTR lpszPathName, BOOL bAddToMRU)
{
    if (lpszPathName == nullptr || *lpszPathName == 0) {
        // Only the path is dropped; the title stays, and the next save asks for a name.
        ClearPathName();
        return;
    }
    m_strPathName = FullPath(lpszPathName);
    SetTitle(FileNameOf(m_strPathName));
    if (bAddToMRU)
        if (const auto* host = g_host.load(); host && host->addToRecentFileList)
            host->addToRecentFileList(m_strPathName);
}

void CDocument::ClearPathName() { m_strPathName.Empty(); }

BOOL CDocument::IsModified() { return m_bModified; }
void CDocument::SetModifiedFlag(BOOL bModified) { m_bModified = bModified; }

void CDocument::AddView(CView* pView)
{
    if (pView == nullptr || m_viewList.Find(pView) != nullptr)
        return;
    // Listed before the view is told, so a callback that walks the views already finds it.
    m_viewList.AddTail(pView);
    if (const auto* host = g_host.load(); host && host->setViewDocument)
        host->setViewDocument(pView, this);
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    POSITION pos = m_viewList.Find(pView);
    if (pos == nullptr)
        return;
    m_viewList.RemoveAt(pos);
    if (const auto* host = g_host.load(); host && host->setViewDocument)
        host->setViewDocument(pView, nullptr);
    // This may delete the document, so nothing may follow it here, and the caller must not use its
    // pointer without knowing that the document still exists.
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // The last view gone closes an auto-deleting document.
    if (m_viewList.IsEmpty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

POSITION CDocument::GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }

CView* CDocument::GetNextView(POSITION& rPosition) const
{
    if (rPosition == nullptr)
        return nullptr;
    return static_cast<CView*>(m_viewList.GetNext(rPosition));
}

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    const auto* host = g_host.load();
    if (host == nullptr || host->updateView == nullptr)
        return;
    for (POSITION pos = GetFirstViewPosition(); pos != nullptr;) {
        CView* pView = GetNextView(pos);
        // A null pSender matches no view, so every view is updated.
        if (pView != pSender)
            host->updateView(pView, pSender, lHint, pHint);
    }
}

// Overrides free the document's data here. It runs before a new document or a load, after a failed
// load and on closing, so it must cope with a document that is already empty.
void CDocument::DeleteContents() {}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The caller owns the returned file and gives it back through ReleaseFile. On failure the object
// is freed here and pError tells why.
CFile* CDocument::GetFile(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    auto pFile = std::make_unique<CFile>();
    if (!pFile->Open(lpszFileName, nOpenFlags, pError))
        return nullptr;
    return pFile.release();
}

void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort)
{
    if (pFile == nullptr)
        return;
    if (bAbort)
        pFile->Abort();
    else
        pFile->Close();
    delete pFile;
}

BOOL CDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    CFileException fe;
    CFile* pFile = GetFile(lpszPathName, CFile::modeRead | CFile::shareDenyWrite, &fe);
    if (pFile == nullptr) {
        ReportSaveLoadException(lpszPathName, &fe, FALSE, 0);
        return FALSE;
    }
    // Emptied only once the file is open, so a path that cannot be opened leaves the present
    // contents alone.
    DeleteContents();
    SetModifiedFlag(); // dirty while loading
    try {
        // When Serialize throws, the archive is destroyed while the exception is under way;
        // bNoFlushOnDelete keeps its destructor from touching the file then. The archive is gone
        // before the catch block releases the file.
        CArchive loadArchive(pFile, CArchive::load | CArchive::bNoFlushOnDelete);
        loadArchive.m_pDocument = this;
        // An empty file opens successfully as an empty document, without Serialize meeting the end
        // of the file at once.
        if (pFile->GetLength() != 0)
            Serialize(loadArchive);
        loadArchive.Close();
        ReleaseFile(pFile, FALSE);
    } catch (CException* e) {
        ReleaseFile(pFile, TRUE);
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE, 0);
        // The exception is reported first, because Delete may free it.
        e->Delete();
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (lpszPathName == nullptr || *lpszPathName == 0)
        return FALSE;
    // Written beside the target first: the old file stays intact until the new one is complete.
    // The name is the save's own (the process and a random number) and nothing stands under it
    // yet: a name planted beside the target (a link to another file) is never written through.
    CString target = FullPath(lpszPathName);
    static std::mt19937 rng{std::random_device{}()};
    CString temp;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[40];
        std::snprintf(suffix, sizeof suffix, ".~%d-%08x.qvsave", int(::getpid()), unsigned(rng()));
        // For "C:\d\a.qvw", process 1234 and number 0badf00d this gives
        // "C:\d\a.qvw.~1234-0badf00d.qvsave". Being in the target's folder, the file can take the
        // target's place by a rename. The suffix needs at most 30 characters with its terminator,
        // so it fits the buffer.
        temp = target + CString(std::u16string(suffix, suffix + std::strlen(suffix)).c_str());
        if (GetFileAttributesW(temp) == INVALID_FILE_ATTRIBUTES)
            break;
    }
    CFileException fe;
    CFile* pFile = GetFile(temp, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive, &fe);
    if (pFile == nullptr) {
        // The user is told the name they chose, not the temporary one.
        fe.m_strFileName = lpszPathName;
        ReportSaveLoadException(lpszPathName, &fe, TRUE, 0);
        return FALSE;
    }
    try {
        CArchive saveArchive(pFile, CArchive::store | CArchive::bNoFlushOnDelete);
        saveArchive.m_pDocument = this;
        Serialize(saveArchive);
        // The order matters: the archive writes out its buffer, then the file is closed, and only
        // a complete file is renamed.
        saveArchive.Close();
        ReleaseFile(pFile, FALSE);
        // If the rename fails, the catch block releases pFile again; null makes that call do
        // nothing.
        pFile = nullptr;
        if (!MoveFileExW(temp, target, MOVEFILE_REPLACE_EXISTING))
            CFileException::ThrowOsError(LONG(GetLastError()), lpszPathName);
    } catch (CException* e) {
        ReleaseFile(pFile, TRUE);
        DeleteFileW(temp);
        ReportSaveLoadException(lpszPathName, e, TRUE, 0);
        e->Delete();
        return FALSE;
    }
    // Reached only on success. After a failure the flag is as it was, so closing a modified
    // document still prompts.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    CString text;
    // An error from below the document (a stream of its storage, say) names no file of its own:
    // it is the document's file that could not be read or written.
    if (lpszPathName != nullptr && *lpszPathName != 0) {
        // The name is filled in before GetErrorMessage is called, so that the message can include
        // it. A name already present is kept. A null e passes both casts as null.
        if (auto* fe = dynamic_cast<CFileException*>(e); fe && fe->m_strFileName.IsEmpty())
            fe->m_strFileName = lpszPathName;
        else if (auto* ae = dynamic_cast<CArchiveException*>(e); ae && ae->m_strFileName.IsEmpty())
            ae->m_strFileName = lpszPathName;
    }
    if (e != nullptr) {
        char16_t buf[512] = {};
        if (e->GetErrorMessage(buf, 512, nullptr))
            text = buf;
    }
    // The exception's own text comes first, then the caller's default string, then a fixed
    // sentence, so the message is never blank. Opening and saving here pass 0 and so skip the
    // second step.
    if (text.IsEmpty() && nIDPDefault != 0)
        text.LoadString(nIDPDefault);
    if (text.IsEmpty())
        text = bSaving ? u"Failed to save document." : u"Failed to open document.";
    qvmfc::ShowMessage(text, kMbIconExclamation, nIDPDefault);
}

void CDocument::OnCloseDocument()
{
    // Frames go first; they may remove views, which must not close us again.
    BOOL bAutoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    if (const auto* host = g_host.load(); host && host->closeFrames)
        host->closeFrames(this);
    m_bAutoDelete = bAutoDelete;
    // Called while the object is still whole: from ~CDocument a derived class's override would no
    // longer be reached.
    DeleteContents();
    // Without auto-delete the object lives on, still listed by its template, and can be used
    // again.
    if (m_bAutoDelete)
        delete this;
}

BOOL CDocument::CanCloseFrame(CFrameWnd*)
{
    // Closing one of several frames loses nothing.
    if (const auto* frames = qvmfc::GetFrameHost(); frames && frames->hasOtherFrames && frames->hasOtherFrames(this))
        return TRUE;
    return SaveModified();
}

BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    CString name = m_strPathName.IsEmpty() ? m_strTitle : FileNameOf(m_strPathName);
    if (name.IsEmpty())
        name = u"Untitled";
    CString prompt = u"Save changes to " + name + u"?";
    switch (qvmfc::ShowMessage(prompt, kMbYesNoCancel, 0)) {
    case kIdCancel:
        return FALSE;
    case kIdYes:
        return DoFileSave();
    default:
        // The modified flag stays set; the caller goes on to close or replace the contents.
        return TRUE; // No: discard
    }
}

BOOL CDocument::DoFileSave()
{
    DWORD attrib = m_strPathName.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(m_strPathName);
    // INVALID_FILE_ATTRIBUTES has all its bits set, the read-only bit included, so it must be
    // ruled out first. A path whose file has since vanished is therefore saved again under the
    // same name.
    if (m_strPathName.IsEmpty() || (attrib != INVALID_FILE_ATTRIBUTES && (attrib & FILE_ATTRIBUTE_READONLY)))
        return DoSave(nullptr);
    return DoSave(m_strPathName);
}

BOOL CDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString newName = lpszPathName ? lpszPathName : u"";
    if (newName.IsEmpty()) {
        newName = m_strPathName;
        // A name is made up only when the document will take it. With bReplace FALSE the prompt
        // starts from the current path, even an empty one.
        if (bReplace && newName.IsEmpty()) {
            newName = m_strTitle;
            // A title that is not a valid file name is cut at the first bad character.
            int bad = newName.FindOneOf(u" #%;/\\");
            if (bad != -1)
                newName.ReleaseBuffer(bad);
            CString ext;
            if (m_pDocTemplate != nullptr && m_pDocTemplate->GetDocString(ext, CDocTemplate::filterExt) &&
                !ext.IsEmpty()) {
                // The first pattern of the filter supplies the extension: "*.qvw;*.txt" becomes
                // "*.qvw", then ".qvw", and "Q1" is offered as "Q1.qvw".
                int semi = ext.Find(u';');
                if (semi != -1)
                    ext = ext.Left(semi);
                if (ext.Left(1) == u"*")
                    ext = ext.Mid(1);
                newName += ext;
            }
        }
        const auto* host = g_host.load();
        if (host == nullptr || host->promptFileName == nullptr ||
            !host->promptFileName(newName, bReplace ? 0xF000u : 0xF001u, 0, FALSE, m_pDocTemplate))
            return FALSE; // cancelled
    }
    if (!OnSaveDocument(newName))
        return FALSE;
    // Only after a successful save, so a failed one keeps the old path and title. This also
    // renames the document in its frames and adds the path to the recent files.
    if (bReplace)
        SetPathName(newName);
    return TRUE;
}

void CDocument::OnFileClose()
{
    if (!SaveModified())
        return;
    // Must stay last, since it may delete this object.
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
void CDocument::OnFileSaveAs() { DoSave(nullptr); }

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The document's own message map, with that of its derived class, goes first; the template
    // gets only what they leave unhandled.
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CDocument::OnIdle() {}
