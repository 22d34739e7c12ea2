/*
 * Builds error descriptions from string resources and throws them as CStringException objects.
 * Both throwing functions end in the one taking text, which picks a format by what it was given;
 * the exception then carries the finished description for GetErrorMessage and ReportError.
 */
#include "libs/qvmcommon/util/StringException.h"

#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"

#include <cstdarg>

IMPLEMENT_DYNAMIC(CStringException, CException)

CStringException::CStringException(int nErrorCode, const CString& description)
    : CException(TRUE), m_nErrorCode(nErrorCode), m_strDescription(description)
{
}

CStringException::~CStringException() = default;

BOOL CStringException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT*) const
{
    if (!lpszError || nMaxError == 0)
        return TRUE;
    // lstrcpynW counts the terminating null in nMaxError, so a buffer of 10 takes 9 characters.
    lstrcpynW(lpszError, m_strDescription.GetString(), int(nMaxError));
    return TRUE;
}

int CStringException::ReportError(UINT nType, UINT) { return AfxMessageBox(m_strDescription, nType); }

CString QvLoadString(UINT nID)
{
    CString s;
    if (!s.LoadString(nID))
        s.Empty();
    return s;
}

void QvFormatString(CString& out, UINT nFormatID, ...)
{
    CString format = QvLoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    out.FormatV(format, args);
    va_end(args);
}

void ThrowCStringException(int nErrorCode, LPCTSTR lpszText)
{
    CString description;
    // Code 100 with a text uses 1539 and passes both, in that order; a code of 0 counts as no
    // code.
    if (nErrorCode != 0 && lpszText)
        QvFormatString(description, 1539, nErrorCode, lpszText);
    else if (nErrorCode != 0)
        QvFormatString(description, 1537, nErrorCode);
    else if (lpszText)
        QvFormatString(description, 1538, lpszText);
    else
        description = QvLoadString(1536);
    // Made on the heap as MFC expects; the catcher releases it with Delete().
    throw new CStringException(nErrorCode, description);
}

void ThrowCStringException(int nErrorCode, UINT nTextID)
{
    // The cast selects the text overload; a plain 0 could not choose it. That call does not
    // return.
    if (nTextID == 0)
        ThrowCStringException(nErrorCode, static_cast<LPCTSTR>(nullptr));
    CString text = QvLoadString(nTextID);
    ThrowCStringException(nErrorCode, text.GetString());
}
