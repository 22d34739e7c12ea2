#include "platform/mfc/Exceptions.h"
#include "platform/mfc/AppMessageBox.h"

#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iterator>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)
IMPLEMENT_DYNAMIC(COleException, CException)

namespace {

std::atomic<qvmfc::MessageBoxHook> g_messageBox{nullptr};
std::atomic<qvmfc::AppMessageBox> g_appMessageBox{nullptr};

BOOL CopyMessage(const CString& text, LPTSTR lpszError, UINT nMaxError)
{
    if (!lpszError || nMaxError == 0)
        return FALSE;
    UINT n = std::min<UINT>(UINT(text.GetLength()), nMaxError - 1);
    for (UINT i = 0; i < n; ++i)
        lpszError[i] = text.GetString()[i];
    lpszError[n] = 0;
    return TRUE;
}

const char16_t* FileCauseText(int cause)
{
    switch (cause) {
    case CFileException::none:
        return u"No error occurred.";
    case CFileException::fileNotFound:
        return u"%1 was not found.";
    case CFileException::badPath:
        return u"%1 contains an invalid path.";
    case CFileException::tooManyOpenFiles:
        return u"%1 could not be opened because there are too many open files.";
    case CFileException::accessDenied:
        return u"Access to %1 was denied.";
    case CFileException::invalidFile:
        return u"An invalid file handle was associated with %1.";
    case CFileException::removeCurrentDir:
        return u"%1 could not be removed because it is the current directory.";
    case CFileException::directoryFull:
        return u"%1 could not be created because the directory is full.";
    case CFileException::badSeek:
        return u"Seek failed on %1.";
    case CFileException::hardIO:
        return u"A hardware I/O error was reported while accessing %1.";
    case CFileException::sharingViolation:
        return u"A sharing violation occurred while accessing %1.";
    case CFileException::lockViolation:
        return u"A locking violation occurred while accessing %1.";
    case CFileException::diskFull:
        return u"Disk full while accessing %1.";
    case CFileException::endOfFile:
        return u"An attempt was made to access %1 past its end.";
    default:
        return u"An unexpected error occurred while accessing %1.";
    }
}

const char16_t* ArchiveCauseText(int cause)
{
    switch (cause) {
    case CArchiveException::none:
        return u"No error occurred.";
    case CArchiveException::readOnly:
        return u"An attempt was made to write to %1 while it was being read.";
    case CArchiveException::endOfFile:
        return u"An attempt was made to read %1 past its end.";
    case CArchiveException::writeOnly:
        return u"An attempt was made to read from %1 while it was being written.";
    case CArchiveException::badIndex:
        return u"%1 has a bad format.";
    case CArchiveException::badClass:
        return u"%1 contains an unexpected object.";
    case CArchiveException::badSchema:
        return u"%1 contains an incorrect schema.";
    case CArchiveException::bufferFull:
        return u"The buffer of %1 is full.";
    default:
        return u"An unexpected error occurred while reading or writing %1.";
    }
}

CString WithName(const char16_t* text, const CString& name)
{
    CString shown = name.IsEmpty() ? CString(u"an unnamed file") : name;
    CString out(text);
    out.Replace(u"%1", shown);
    return out;
}

} // namespace

namespace qvmfc {

void SetMessageBoxHook(MessageBoxHook hook) { g_messageBox.store(hook); }

void SetAppMessageBox(AppMessageBox box) { g_appMessageBox.store(box); }

AppMessageBox GetAppMessageBox() { return g_appMessageBox.load(); }

int ShowMessage(LPCWSTR text, UINT type, UINT helpId)
{
    MessageBoxHook hook = g_messageBox.load();
    if (hook)
        return hook(text, type, helpId);
    int answer = DefaultMessageBoxAnswer(type);
    std::fprintf(stderr, "message box answered %d: %s\n", answer,
                 qvwin::ToUtf8(text ? std::u16string_view(text) : std::u16string_view()).c_str());
    return answer;
}

int DefaultMessageBoxAnswer(UINT type)
{
    // The buttons of each MB_ set (low four bits) by their ids, in screen order.
    static constexpr int kButtons[][3] = {
        {1, 0, 0},   // MB_OK: IDOK
        {1, 2, 0},   // MB_OKCANCEL: IDOK, IDCANCEL
        {3, 4, 5},   // MB_ABORTRETRYIGNORE: IDABORT, IDRETRY, IDIGNORE
        {6, 7, 2},   // MB_YESNOCANCEL: IDYES, IDNO, IDCANCEL
        {6, 7, 0},   // MB_YESNO: IDYES, IDNO
        {4, 2, 0},   // MB_RETRYCANCEL: IDRETRY, IDCANCEL
        {2, 10, 11}, // MB_CANCELTRYCONTINUE: IDCANCEL, IDTRYAGAIN, IDCONTINUE
    };
    UINT set = type & 0x0F;
    if (set >= std::size(kButtons))
        set = 0;
    UINT def = (type & 0xF00) >> 8; // MB_DEFBUTTON1..4
    while (def > 0 && (def >= 3 || kButtons[set][def] == 0))
        --def;
    return kButtons[set][def];
}

} // namespace qvmfc

// ---- CException ----

CException::CException() : m_bAutoDelete(TRUE) {}
CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}
CException::~CException() = default;

void CException::Delete()
{
    if (m_bAutoDelete > 0)
        delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT*) const
{
    if (lpszError && nMaxError)
        *lpszError = 0;
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    TCHAR buf[512];
    CString text;
    if (GetErrorMessage(buf, 512))
        text = buf;
    else if (nMessageID)
        text.LoadString(nMessageID);
    if (text.IsEmpty())
        text = u"An unsupported operation was attempted.";
    return qvmfc::ShowMessage(text, nType, 0);
}

// ---- simple exceptions ----

CSimpleException::CSimpleException() = default;
CSimpleException::CSimpleException(BOOL bAutoDelete) : CException(bAutoDelete) {}
CSimpleException::~CSimpleException() = default;

const char16_t* CSimpleException::Description() const { return nullptr; }

BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT*) const
{
    const char16_t* d = Description();
    if (!d) {
        if (lpszError && nMaxError)
            *lpszError = 0;
        return FALSE;
    }
    return CopyMessage(CString(d), lpszError, nMaxError);
}

#define QV_SIMPLE(name, text)                                             \
    name::name() = default;                                               \
    name::name(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}       \
    name::~name() = default;
QV_SIMPLE(CMemoryException, )
QV_SIMPLE(CNotSupportedException, )
QV_SIMPLE(CInvalidArgException, )
QV_SIMPLE(CResourceException, )
QV_SIMPLE(CUserException, )
#undef QV_SIMPLE

const char16_t* CMemoryException::Description() const { return u"Out of memory."; }
const char16_t* CNotSupportedException::Description() const { return u"An unsupported operation was attempted."; }
const char16_t* CInvalidArgException::Description() const { return u"Encountered an improper argument."; }
const char16_t* CResourceException::Description() const { return u"A required resource was unavailable."; }

// ---- CFileException ----

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

CFileException::~CFileException() = default;

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT*) const
{
    return CopyMessage(WithName(FileCauseText(m_cause), m_strFileName), lpszError, nMaxError);
}

int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case 0:
        return none;
    case ERROR_FILE_NOT_FOUND:
        return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_FILENAME_EXCED_RANGE:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES:
        return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY:
        return removeCurrentDir;
    case ERROR_NO_MORE_FILES:
        return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
        return hardIO;
    case ERROR_SHARING_VIOLATION:
        return sharingViolation;
    case ERROR_LOCK_VIOLATION:
        return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF:
        return endOfFile;
    default:
        return genericException;
    }
}

int PASCAL CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno) {
    case 0:
        return none;
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case ENOSPC:
        return diskFull;
    default:
        return genericException;
    }
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void PASCAL CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    AfxThrowFileException(ErrnoToException(nErrno), nErrno, lpszFileName);
}

// ---- CArchiveException ----

CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

CArchiveException::~CArchiveException() = default;

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT*) const
{
    return CopyMessage(WithName(ArchiveCauseText(m_cause), m_strFileName), lpszError, nMaxError);
}

// ---- COleException ----

COleException::COleException() : m_sc(S_OK) {}
COleException::COleException(HRESULT sc) : m_sc(sc) {}
COleException::~COleException() = default;

BOOL COleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT*) const
{
    CString text;
    text.Format(u"An OLE error 0x%08X occurred.", UINT(m_sc));
    return CopyMessage(text, lpszError, nMaxError);
}

HRESULT PASCAL COleException::Process(const CException* pAnyException)
{
    if (!pAnyException)
        return E_UNEXPECTED;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(COleException)))
        return static_cast<const COleException*>(pAnyException)->m_sc;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CMemoryException)))
        return E_OUTOFMEMORY;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CNotSupportedException)))
        return E_NOTIMPL;
    if (pAnyException->IsKindOf(RUNTIME_CLASS(CInvalidArgException)))
        return E_INVALIDARG;
    return E_UNEXPECTED;
}

// ---- throwing ----

void AFXAPI AfxThrowMemoryException() { throw new CMemoryException; }
void AFXAPI AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AFXAPI AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AFXAPI AfxThrowResourceException() { throw new CResourceException; }
void AFXAPI AfxThrowUserException() { throw new CUserException; }

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}

void AFXAPI AfxThrowOleException(HRESULT sc) { throw new COleException(sc); }
