// MFC's exception classes, thrown as C++ exceptions by pointer (throw new ...; the catcher calls
// Delete), and the TRY/CATCH macros mapped onto try/catch (the macros delete the caught object
// at the end of its handler unless THROW_LAST passes it on).
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/CString.h"

#include <string>

namespace qvmfc {
// Where ReportError shows its text. The window half installs the application's message box;
// until then the text goes to standard error.
using MessageBoxHook = int (*)(LPCWSTR text, UINT type, UINT helpId);
void SetMessageBoxHook(MessageBoxHook hook);
// Without a hook a message box answers its default button (MB_DEFBUTTONn of type) and logs
// one line to standard error.
int ShowMessage(LPCWSTR text, UINT type, UINT helpId);
// The id of the default button of a message box of this MB_ type.
int DefaultMessageBoxAnswer(UINT type);
} // namespace qvmfc

class CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    CException();
    explicit CException(BOOL bAutoDelete);
    ~CException() override;

    // Frees a heap exception; one thrown from static storage stays.
    void Delete();
    // Copies the description, cut to nMaxError - 1 units; FALSE when the class has none.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const;
    // Shows the description (or the string nMessageID when there is none) in a message box.
    virtual int ReportError(UINT nType = 0 /* MB_OK */, UINT nMessageID = 0);

    BOOL m_bAutoDelete;
};

class CSimpleException : public CException {
    DECLARE_DYNAMIC(CSimpleException)
public:
    CSimpleException();
    explicit CSimpleException(BOOL bAutoDelete);
    ~CSimpleException() override;
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

protected:
    virtual const char16_t* Description() const;
};

class CMemoryException : public CSimpleException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException();
    explicit CMemoryException(BOOL bAutoDelete);
    ~CMemoryException() override;

protected:
    const char16_t* Description() const override;
};

class CNotSupportedException : public CSimpleException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException();
    explicit CNotSupportedException(BOOL bAutoDelete);
    ~CNotSupportedException() override;

protected:
    const char16_t* Description() const override;
};

class CInvalidArgException : public CSimpleException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    CInvalidArgException();
    explicit CInvalidArgException(BOOL bAutoDelete);
    ~CInvalidArgException() override;

protected:
    const char16_t* Description() const override;
};

class CResourceException : public CSimpleException {
    DECLARE_DYNAMIC(CResourceException)
public:
    CResourceException();
    explicit CResourceException(BOOL bAutoDelete);
    ~CResourceException() override;

protected:
    const char16_t* Description() const override;
};

// The user already saw a message; handlers report nothing.
class CUserException : public CSimpleException {
    DECLARE_DYNAMIC(CUserException)
public:
    CUserException();
    explicit CUserException(BOOL bAutoDelete);
    ~CUserException() override;
};

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszArchiveName = nullptr);
    ~CFileException() override;

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    static int PASCAL OsErrorToException(LONG lOsError);
    static int PASCAL ErrnoToException(int nErrno);
    [[noreturn]] static void PASCAL ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);
    [[noreturn]] static void PASCAL ThrowErrno(int nErrno, LPCTSTR lpszFileName = nullptr);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
        bufferFull = 8
    };

    explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = nullptr);
    ~CArchiveException() override;

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;

    int m_cause;
    CString m_strFileName;
};

class COleException : public CException {
    DECLARE_DYNAMIC(COleException)
public:
    COleException();
    explicit COleException(HRESULT sc);
    ~COleException() override;

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
    // The status code an exception stands for (E_OUTOFMEMORY, E_UNEXPECTED for non-OLE ones).
    static HRESULT PASCAL Process(const CException* pAnyException);

    HRESULT m_sc;
};

[[noreturn]] void AFXAPI AfxThrowMemoryException();
[[noreturn]] void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] void AFXAPI AfxThrowInvalidArgException();
[[noreturn]] void AFXAPI AfxThrowResourceException();
[[noreturn]] void AFXAPI AfxThrowUserException();
[[noreturn]] void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
[[noreturn]] void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = nullptr);
[[noreturn]] void AFXAPI AfxThrowOleException(HRESULT sc);

// MFC's parameter checks: a false condition throws CInvalidArgException (or the given one).
#define ENSURE(cond)                          \
    do {                                      \
        if (!(cond))                          \
            AfxThrowInvalidArgException();    \
    } while (0)
#define ENSURE_THROW(cond, exception) \
    do {                              \
        if (!(cond)) {                \
            exception;                \
        }                             \
    } while (0)
#define ENSURE_ARG(cond) ENSURE(cond)
#define ENSURE_VALID(pOb) ENSURE((pOb) != nullptr)

namespace qvmfc {
// Deletes the exception caught by a CATCH macro when its handler ends, unless passed on.
class ExceptionLink {
public:
    explicit ExceptionLink(CException* e) : m_e(e) {}
    ~ExceptionLink()
    {
        if (m_e)
            m_e->Delete();
    }
    void Release() { m_e = nullptr; }
    ExceptionLink(const ExceptionLink&) = delete;
    ExceptionLink& operator=(const ExceptionLink&) = delete;

private:
    CException* m_e;
};
} // namespace qvmfc

#define TRY try {
#define CATCH(class_name, e)                        \
    }                                               \
    catch (class_name * e)                          \
    {                                               \
        ::qvmfc::ExceptionLink _afxExceptionLink(e); \
        (void)e;
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL }
#define END_TRY }
#define THROW(e) throw e
#define THROW_LAST()                    \
    do {                                \
        _afxExceptionLink.Release();    \
        throw;                          \
    } while (0)
