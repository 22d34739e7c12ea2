/*
 * Moves document contents between COM storages and memory, and publishes open documents in the
 * running object table. Loading runs from OnOpenDocument to LoadFromStorage, which puts a
 * COleStreamFile under a CArchive and calls Serialize; saving takes the same path the other way,
 * into a fresh storage that stands in m_lpRootStg while it is filled. Items and documents are tied
 * both ways, by the list and by m_pDocument, and AddItem and RemoveItem keep the two in step. The
 * linking document wraps these steps: it revokes its registration before a new or opened document
 * replaces the old one, and registers again after success.
 */
#include "platform/mfcui/OleDoc.h"

#include "platform/com/ObjBase.h"
#include "platform/com/ReplacingDocfile.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/win/WinError.h"

#include <string>

// ---- COleStreamFile ----

IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

namespace {

// Call with a failed code only, as this throws whatever hr is. Codes without a case of their own,
// such as the E_POINTER used for a file with no stream, become genericException, and m_lOsError
// still carries the exact HRESULT. The exception is on the heap, so the catcher ends it with
// Delete.
[[noreturn]] void ThrowStreamError(HRESULT hr)
{
    int cause = hr == STG_E_FILENOTFOUND       ? CFileException::fileNotFound
                : hr == STG_E_ACCESSDENIED     ? CFileException::accessDenied
                : hr == HRESULT(0x80030070L)   ? CFileException::diskFull // STG_E_MEDIUMFULL
                                               : CFileException::genericException;
    throw new CFileException(cause, LONG(hr));
}

} // namespace

COleStreamFile::COleStreamFile() = default;

COleStreamFile::COleStreamFile(IStream* lpStream) : m_lpStream(lpStream) {}

COleStreamFile::~COleStreamFile()
{
    // Gives the reference back without a Commit; only Flush and Close commit.
    if (m_lpStream)
        m_lpStream->Release();
}

// Takes over the caller's reference, without an AddRef of its own, and gives up the stream held
// before.
void COleStreamFile::Attach(IStream* lpStream)
{
    if (m_lpStream)
        m_lpStream->Release();
    m_lpStream = lpStream;
}

IStream* COleStreamFile::Detach()
{
    // The reference passes to the caller, and the destructor then finds nothing to release.
    IStream* s = m_lpStream;
    m_lpStream = nullptr;
    return s;
}

BOOL COleStreamFile::OpenStream(IStorage* lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags, CFileException* pError)
{
    IStream* s = nullptr;
    // A null storage takes the same failure path as a refused open, with E_POINTER as its code.
    HRESULT hr = lpStorage ? lpStorage->OpenStream(lpszStreamName, nullptr, nOpenFlags, 0, &s) : E_POINTER;
    if (FAILED(hr)) {
        if (pError) {
            pError->m_cause = hr == STG_E_FILENOTFOUND ? CFileException::fileNotFound : CFileException::genericException;
            pError->m_lOsError = LONG(hr);
        }
        return FALSE;
    }
    // Reached only on success, so a failed open leaves the stream attached before in place.
    Attach(s);
    return TRUE;
}

BOOL COleStreamFile::CreateStream(IStorage* lpStorage, LPCTSTR lpszStreamName, DWORD nOpenFlags, CFileException* pError)
{
    IStream* s = nullptr;
    HRESULT hr = lpStorage ? lpStorage->CreateStream(lpszStreamName, nOpenFlags, 0, 0, &s) : E_POINTER;
    if (FAILED(hr)) {
        if (pError) {
            pError->m_cause = CFileException::genericException;
            pError->m_lOsError = LONG(hr);
        }
        return FALSE;
    }
    Attach(s);
    return TRUE;
}

BOOL COleStreamFile::CreateMemoryStream(CFileException* pError)
{
    IStream* s = nullptr;
    // TRUE ties the memory block to the stream: it is freed with the stream's last release.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &s);
    if (FAILED(hr)) {
        if (pError)
            pError->m_lOsError = LONG(hr);
        return FALSE;
    }
    Attach(s);
    return TRUE;
}

ULONGLONG COleStreamFile::GetPosition() const
{
    LARGE_INTEGER zero{};
    ULARGE_INTEGER pos{};
    // Moving by zero from the current place changes nothing but reports the position. No stream or
    // a failing one gives 0 here, where Seek throws.
    if (!m_lpStream || FAILED(m_lpStream->Seek(zero, STREAM_SEEK_CUR, &pos)))
        return 0;
    return pos.QuadPart;
}

ULONGLONG COleStreamFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER off;
    off.QuadPart = lOff;
    ULARGE_INTEGER pos{};
    // nFrom goes through unconverted, since CFile's begin, current and end have the same values 0,
    // 1 and 2 as the STREAM_SEEK constants.
    HRESULT hr = m_lpStream ? m_lpStream->Seek(off, nFrom, &pos) : E_POINTER;
    if (FAILED(hr))
        ThrowStreamError(hr);
    return pos.QuadPart;
}

void COleStreamFile::SetLength(ULONGLONG dwNewLen)
{
    ULARGE_INTEGER size;
    size.QuadPart = dwNewLen;
    HRESULT hr = m_lpStream ? m_lpStream->SetSize(size) : E_POINTER;
    if (FAILED(hr))
        ThrowStreamError(hr);
}

ULONGLONG COleStreamFile::GetLength() const
{
    STATSTG st{};
    // STATFLAG_NONAME spares the name string, which the caller would otherwise have to free.
    if (!m_lpStream || FAILED(m_lpStream->Stat(&st, STATFLAG_NONAME)))
        return 0;
    return st.cbSize.QuadPart;
}

UINT COleStreamFile::Read(void* lpBuf, UINT nCount)
{
    ULONG got = 0;
    HRESULT hr = m_lpStream ? m_lpStream->Read(lpBuf, nCount, &got) : E_POINTER;
    if (FAILED(hr))
        ThrowStreamError(hr);
    // May be less than nCount at the end of the stream; that is no error, so callers must look at
    // the count.
    return got;
}

void COleStreamFile::Write(const void* lpBuf, UINT nCount)
{
    ULONG done = 0;
    HRESULT hr = m_lpStream ? m_lpStream->Write(lpBuf, nCount, &done) : E_POINTER;
    if (FAILED(hr))
        ThrowStreamError(hr);
    // A stream may report success and still take fewer bytes. With nCount 100 and done 60 the
    // write counts as a full disk, so no caller goes on with a truncated record.
    if (done != nCount)
        throw new CFileException(CFileException::diskFull);
}

void COleStreamFile::Abort()
{
    // Lets go without a Commit and without throwing. The pointer is cleared so that the destructor
    // does not release a second time.
    if (m_lpStream) {
        m_lpStream->Release();
        m_lpStream = nullptr;
    }
}

void COleStreamFile::Flush()
{
    if (m_lpStream)
        m_lpStream->Commit(0);
}

void COleStreamFile::Close()
{
    // A second Close finds no stream and does nothing.
    if (m_lpStream) {
        m_lpStream->Commit(0);
        m_lpStream->Release();
        m_lpStream = nullptr;
    }
}

CFile* COleStreamFile::Duplicate() const
{
    // The clone shares the bytes but has its own seek position. The caller owns the returned file,
    // which in turn owns the clone's reference.
    IStream* clone = nullptr;
    if (!m_lpStream || FAILED(m_lpStream->Clone(&clone)))
        AfxThrowNotSupportedException();
    return new COleStreamFile(clone);
}

// ---- CDocItem ----

IMPLEMENT_SERIAL(CDocItem, CCmdTarget, 0)

CDocItem::CDocItem() = default;

CDocItem::~CDocItem()
{
    // Unlinking here is what lets the document's destructor delete the head item repeatedly until
    // the list is empty.
    if (m_pDocument)
        m_pDocument->RemoveItem(this);
}

BOOL CDocItem::IsBlank() const { return FALSE; }

BOOL CDocItem::IsInPlaceActiveIn(CWnd*) const { return FALSE; }

// ---- COleDocument ----

IMPLEMENT_DYNAMIC(COleDocument, CDocument)

COleDocument::COleDocument() = default;

COleDocument::~COleDocument()
{
    // The head is fetched afresh each time, because a position kept across the delete would point
    // at a removed node.
    while (!m_docItemList.IsEmpty()) {
        auto* item = static_cast<CDocItem*>(m_docItemList.GetHead());
        delete item; // leaves the list as it goes
    }
    if (m_lpRootStg)
        m_lpRootStg->Release();
}

void COleDocument::EnableCompoundFile(BOOL bEnable) { m_bCompoundFile = bEnable; }

void COleDocument::AddItem(CDocItem* pItem)
{
    // An item already in this document is left alone, so it cannot be listed twice. One from
    // another document is taken out there first, which keeps it in a single list with a single
    // owner.
    if (!pItem || pItem->m_pDocument == this)
        return;
    if (pItem->m_pDocument)
        pItem->m_pDocument->RemoveItem(pItem);
    m_docItemList.AddTail(pItem);
    pItem->m_pDocument = this;
}

void COleDocument::RemoveItem(CDocItem* pItem)
{
    // An item of another document is refused, so its link to its real owner stays intact. Nothing
    // is deleted here.
    if (!pItem || pItem->m_pDocument != this)
        return;
    if (POSITION pos = m_docItemList.Find(pItem))
        m_docItemList.RemoveAt(pos);
    pItem->m_pDocument = nullptr;
}

POSITION COleDocument::GetStartPosition() const { return m_docItemList.GetHeadPosition(); }

CDocItem* COleDocument::GetNextItem(POSITION& pos) const
{
    // Moves pos on to the next entry before returning, so a caller may remove the returned item
    // and continue; pos becomes null after the last one.
    return static_cast<CDocItem*>(const_cast<CPtrList&>(m_docItemList).GetNext(pos));
}

CDocItem* COleDocument::GetInPlaceActiveItem(CWnd* pWnd)
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (CDocItem* item = GetNextItem(pos); item && item->IsInPlaceActiveIn(pWnd))
            return item;
    return nullptr;
}

void COleDocument::SaveItems()
{
    POSITION pos = GetStartPosition();
    while (pos) {
        // Items that are not client items, and client items without an object, have nothing to
        // store and are passed over.
        auto* item = dynamic_cast<COleClientItem*>(GetNextItem(pos));
        if (item && item->m_lpObject && !item->SaveObjectToItemStorage(m_bSameAsLoad))
            AfxThrowOleException(E_FAIL);
    }
}

void COleDocument::CommitItems(BOOL bSuccess)
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* item = dynamic_cast<COleClientItem*>(GetNextItem(pos)))
            item->CommitItem(bSuccess);
}

BOOL COleDocument::OnNewDocument()
{
    // The new document must not stay tied to the file of the one before.
    if (m_lpRootStg) {
        m_lpRootStg->Release();
        m_lpRootStg = nullptr;
    }
    return CDocument::OnNewDocument();
}

BOOL COleDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    if (!m_bCompoundFile)
        return CDocument::OnOpenDocument(lpszPathName);
    IStorage* stg = nullptr;
    // Opened before anything is discarded: if this fails, the current contents and root storage
    // are untouched.
    HRESULT hr = StgOpenStorage(lpszPathName, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &stg);
    if (FAILED(hr)) {
        const bool missing = hr == STG_E_FILENOTFOUND, shared = hr == HRESULT(0x80030020L); // STG_E_SHAREVIOLATION
        if (missing || shared || hr == STG_E_ACCESSDENIED) {
            // This exception lives on the stack and is only lent to the report, so it gets no
            // Delete, unlike the caught ones below.
            CFileException e(missing  ? CFileException::fileNotFound
                             : shared ? CFileException::sharingViolation
                                      : CFileException::accessDenied,
                             LONG(hr), lpszPathName);
            ReportSaveLoadException(lpszPathName, &e, FALSE, 0);
        } else {
            // A file that is there and readable but no sound compound file: damaged.
            CArchiveException e(CArchiveException::badIndex, lpszPathName);
            ReportSaveLoadException(lpszPathName, &e, FALSE, 0);
        }
        return FALSE;
    }
    // From here on the old contents are gone. If loading then throws, the document is emptied
    // again, so no half-read items remain.
    DeleteContents();
    SetModifiedFlag(FALSE);
    if (m_lpRootStg)
        m_lpRootStg->Release();
    m_lpRootStg = stg;
    try {
        LoadFromStorage();
    } catch (CException* e) {
        DeleteContents();
        ReportSaveLoadException(lpszPathName, e, FALSE, 0);
        e->Delete();
        return FALSE;
    }
    m_bSameAsLoad = TRUE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL COleDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (!m_bCompoundFile)
        return CDocument::OnSaveDocument(lpszPathName);
    // A new compound file that takes the target's place only when complete (see
    // StgCreateReplacingDocfile): its bytes have no name until then, a name planted beside the
    // target is neither replaced nor followed, and a save that fails or is killed leaves the old
    // file and nothing else.
    const std::u16string target = lpszPathName ? lpszPathName : u"";
    IStorage* stg = nullptr;
    HRESULT hr = qvcom::StgCreateReplacingDocfile(target.c_str(), &stg);
    if (FAILED(hr)) {
        CFileException e(CFileException::genericException, LONG(hr), lpszPathName);
        ReportSaveLoadException(lpszPathName, &e, TRUE, 0);
        return FALSE;
    }
    // SaveToStorage writes to whatever m_lpRootStg holds, so the new storage takes that place
    // during the call. The earlier one is put back afterwards whether the save worked or not,
    // still holding its reference.
    IStorage* previous = m_lpRootStg;
    m_lpRootStg = stg;
    BOOL ok = TRUE;
    try {
        SaveToStorage();
    } catch (CException* e) {
        ReportSaveLoadException(lpszPathName, e, TRUE, 0);
        e->Delete();
        ok = FALSE;
    }
    m_lpRootStg = previous;
    // The order matters: the data is committed first, and only a committed file may replace the
    // target. A failed commit skips the replacement, and hr keeps the code of the step that
    // stopped.
    if (ok && (FAILED(hr = stg->Commit(0)) || FAILED(hr = qvcom::StgReplaceWithDocfile(stg)))) {
        // Where the commit stopped: the folder (access), the disk (space) or the writing.
        const int cause = hr == STG_E_ACCESSDENIED  ? CFileException::accessDenied
                          : hr == STG_E_MEDIUMFULL ? CFileException::diskFull
                                                   : CFileException::genericException;
        CFileException e(cause, LONG(hr), lpszPathName);
        ReportSaveLoadException(lpszPathName, &e, TRUE, 0);
        ok = FALSE;
    }
    // Releases the new file on success and failure alike, and before the target is opened again
    // below.
    stg->Release();
    if (!ok)
        return FALSE;
    if (m_bRemember) {
        // The document goes on with the file it was saved to.
        IStorage* reopened = nullptr;
        if (SUCCEEDED(StgOpenStorage(target.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &reopened))) {
            if (m_lpRootStg)
                m_lpRootStg->Release();
            m_lpRootStg = reopened;
        }
        SetModifiedFlag(FALSE);
    }
    return TRUE;
}

void COleDocument::OnCloseDocument() { CDocument::OnCloseDocument(); }

// With m_bRemember clear, bReplace reaches the base as FALSE whatever the caller asked for.
BOOL COleDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace) { return CDocument::DoSave(lpszPathName, bReplace && m_bRemember); }

void COleDocument::LoadFromStorage()
{
    // Declared before the archive, so that if Serialize throws the archive is destroyed first,
    // while its file still exists.
    COleStreamFile file;
    CFileException fe;
    // The error arrives in a local object and is thrown as a heap copy, as the handler in
    // OnOpenDocument deletes what it catches. A storage without this stream gives fileNotFound.
    if (!file.OpenStream(m_lpRootStg, u"Contents", STGM_READ | STGM_SHARE_EXCLUSIVE, &fe))
        throw new CFileException(fe.m_cause, fe.m_lOsError);
    CArchive ar(&file, CArchive::load);
    ar.m_pDocument = this;
    Serialize(ar);
    ar.Close();
    file.Close();
}

void COleDocument::SaveToStorage(CObject* pObject)
{
    COleStreamFile file;
    CFileException fe;
    if (!file.CreateStream(m_lpRootStg, u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &fe))
        throw new CFileException(fe.m_cause, fe.m_lOsError);
    CArchive ar(&file, CArchive::store);
    ar.m_pDocument = this;
    if (pObject)
        pObject->Serialize(ar);
    else
        Serialize(ar);
    // The archive closes first, as it may still hold buffered bytes for the file; closing the file
    // then commits the stream, and the root is committed last.
    ar.Close();
    file.Close();
    // A commit that fails fails the save: the file must not be taken for written.
    if (m_lpRootStg) {
        const HRESULT hr = m_lpRootStg->Commit(0);
        if (FAILED(hr))
            AfxThrowFileException(hr == STG_E_MEDIUMFULL ? CFileException::diskFull : CFileException::genericException, LONG(hr));
    }
}

void COleDocument::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // The reader trusts this number, so both passes must skip the same items. With three
        // items, one of them blank, 2 is written and then two objects.
        DWORD count = 0;
        POSITION pos = GetStartPosition();
        while (pos)
            if (CDocItem* item = GetNextItem(pos); item && !item->IsBlank())
                ++count;
        ar << count;
        pos = GetStartPosition();
        while (pos)
            if (CDocItem* item = GetNextItem(pos); item && !item->IsBlank())
                ar << item;
    } else {
        DWORD count = 0;
        ar >> count;
        for (DWORD i = 0; i < count; ++i) {
            // Objects come back in the order written, and AddItem makes the document their owner.
            CObject* o = ar.ReadObject(RUNTIME_CLASS(CDocItem));
            if (auto* item = dynamic_cast<CDocItem*>(o))
                AddItem(item);
            else
                delete o;
        }
    }
}

// ---- COleLinkingDoc ----

IMPLEMENT_DYNAMIC(COleLinkingDoc, COleDocument)

COleLinkingDoc::COleLinkingDoc() = default;

COleLinkingDoc::~COleLinkingDoc()
{
    // The table's release must not end the document a second time.
    m_dwRef = 0;
    Revoke();
}

BOOL COleLinkingDoc::Register(COleObjectFactory* pFactory, LPCTSTR lpszPathName)
{
    // Done first, even when the path turns out to be empty, so one document never holds two
    // registrations.
    Revoke();
    m_pFactory = pFactory;
    if (!lpszPathName || !*lpszPathName)
        return FALSE;
    IMoniker* mk = nullptr;
    if (FAILED(CreateFileMoniker(lpszPathName, &mk)))
        return FALSE;
    IRunningObjectTable* rot = nullptr;
    GetRunningObjectTable(0, &rot);
    // With this flag the table holds a strong reference to the document until Revoke, so a
    // registered document is kept alive by the table itself.
    HRESULT hr = rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, GetControllingUnknown(), mk, &m_dwRegister);
    rot->Release();
    mk->Release();
    // Zero stands for unregistered, both in IsRegistered and in Revoke.
    if (FAILED(hr))
        m_dwRegister = 0;
    return SUCCEEDED(hr);
}

void COleLinkingDoc::Revoke()
{
    if (!m_dwRegister)
        return;
    IRunningObjectTable* rot = nullptr;
    GetRunningObjectTable(0, &rot);
    // The cookie is cleared before the table is called, because the table's release can lead back
    // into this object; a nested Revoke then returns at once.
    DWORD cookie = m_dwRegister;
    m_dwRegister = 0;
    rot->Revoke(cookie);
    rot->Release();
}

IMoniker* COleLinkingDoc::GetMoniker(OLEGETMONIKER)
{
    // A document never saved has no path to name it by. A moniker returned here carries a
    // reference that the caller must release.
    if (m_strPathName.IsEmpty())
        return nullptr;
    IMoniker* mk = nullptr;
    CreateFileMoniker(m_strPathName.GetString(), &mk);
    return mk;
}

void COleLinkingDoc::RegisterIfServerAttached(LPCTSTR lpszPathName)
{
    CDocTemplate* t = GetDocTemplate();
    // Without a template, or with a factory of another kind, the document simply stays
    // unregistered.
    auto* factory = t ? dynamic_cast<COleObjectFactory*>(t->m_pAttachedFactory) : nullptr;
    if (factory && lpszPathName && *lpszPathName)
        Register(factory, lpszPathName);
}

BOOL COleLinkingDoc::OnNewDocument()
{
    Revoke();
    return COleDocument::OnNewDocument();
}

BOOL COleLinkingDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    // Comes before the open, so a failed open leaves the document unregistered.
    Revoke();
    if (!COleDocument::OnOpenDocument(lpszPathName))
        return FALSE;
    RegisterIfServerAttached(lpszPathName);
    return TRUE;
}

BOOL COleLinkingDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (!COleDocument::OnSaveDocument(lpszPathName))
        return FALSE;
    // Saved under a new name: reachable under that name from now on.
    if (m_bRemember && lpszPathName && m_strPathName.CompareNoCase(lpszPathName) != 0)
        RegisterIfServerAttached(lpszPathName);
    return TRUE;
}

void COleLinkingDoc::OnCloseDocument()
{
    // Held while the table lets go, so that its release cannot end the document in the middle
    // of its close; given back without a final release, as the close decides its end.
    InternalAddRef();
    Revoke();
    // A plain decrement, so reaching zero here does not delete the document; the check keeps the
    // count from going negative.
    if (m_dwRef > 0)
        --m_dwRef;
    COleDocument::OnCloseDocument();
}
