// CStringException: the exception of qvmcommon's file, format and parser failures, and the
// functions that throw it.
#pragma once

#include "platform/mfc/Exceptions.h"

class CStringException : public CException {
    DECLARE_DYNAMIC(CStringException)
public:
    CStringException(int nErrorCode, const CString& description);
    ~CStringException() override;

    int GetErrorCode() const { return m_nErrorCode; }
    const CString& GetDescription() const { return m_strDescription; }
    // Copies the description cut to nMaxError - 1 characters; the help context is left alone.
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) const override;
    // Shows the description in an application message box of that type (nMessageID unused).
    int ReportError(UINT nType = 0, UINT nMessageID = 0) override;

private:
    int m_nErrorCode;
    CString m_strDescription;
};

// Throws a CStringException whose description is formatted from the language resources:
// 1539 (code, text), 1537 (code), 1538 (text) or 1536. Never returns.
[[noreturn]] void ThrowCStringException(int nErrorCode, LPCTSTR lpszText);
// The same with the text of string resource nTextID (0: no text).
[[noreturn]] void ThrowCStringException(int nErrorCode, UINT nTextID);
// The text of a string resource of the language resources (empty when missing).
CString QvLoadString(UINT nID);
// out = the string resource nFormatID of the language resources, formatted printf-style.
void QvFormatString(CString& out, UINT nFormatID, ...);
