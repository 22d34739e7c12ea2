// The PDF export's options (PDFOptions, passed by value to the framework's PDF functions) and
// the export dialog CXPrintToPDFDlg: a save-file dialog with those options and three choices of
// its own (concatenate, send by e-mail, also write XPS).
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

// PDFOptions::dwFlags.
#define PDFOPT_CONCATENATE1 0x01
#define PDFOPT_CONCATENATE2 0x04
#define PDFOPT_WATERMARK 0x40
#define PDFOPT_MULTILANGUAGE 0x80

struct PDFOptions {
    BOOL bOpenAfterSave = FALSE; // the first field: open the file once written
    BOOL bEncrypt = FALSE;
    DWORD dwFlags = 0;
    CString strWatermark;
    CString strWatermarkFont = u"Liberation Sans";
    int nWatermarkSize = 48;
    int nWatermarkAngle = 45;
    COLORREF clrWatermark = RGB(192, 192, 192);
    int nWatermarkOpacity = 50;
    int nHorzOffset = 0;
    int nVertOffset = 0;
    int nOrientation = 1;
    int nEncryptionLevel = 2; // 1: 40-bit, other: 128-bit
    CString strUserPassword;
    CString strOwnerPassword;
    BOOL bAllowPrint = TRUE;
    BOOL bAllowCopy = TRUE;
    BOOL bAllowModify = TRUE;
    BOOL bAllowAnnotate = TRUE;
};

#define XS_IDD_PRINTTOPDF 32330
#define XS_IDC_PDF_FILENAME 32331
#define XS_IDC_PDF_OPENAFTER 32332
#define XS_IDC_PDF_CONCATENATE 32333
#define XS_IDC_PDF_SENDMAIL 32334
#define XS_IDC_PDF_XPS 32335
#define XS_IDC_PDF_ENCRYPT 32336
#define XS_IDC_PDF_WATERMARK 32337
#define XS_IDC_PDF_WATERMARKTEXT 32338
#define XS_IDC_PDF_LEVEL 32339
#define XS_IDC_PDF_USERPW 32340
#define XS_IDC_PDF_OWNERPW 32341
#define XS_IDC_PDF_PRINT 32342
#define XS_IDC_PDF_COPY 32343
#define XS_IDC_PDF_MODIFY 32344
#define XS_IDC_PDF_ANNOTATE 32345
#define XS_IDC_PDF_MULTILANG 32346
#define XS_IDS_PDF_OVERWRITE 32347
#define XS_IDS_PDF_NOFOLDER 32348

#ifndef OFN_READONLY
#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_PATHMUSTEXIST 0x00000800
#endif

class CXPrintToPDFDlg : public CXHelpDialog {
    DECLARE_DYNAMIC(CXPrintToPDFDlg)
public:
    // As a save-file dialog: open flag (only FALSE is meaningful), default extension, proposed
    // file name (a Windows-style path or a bare name), OFN_* flags, filter, parent.
    CXPrintToPDFDlg(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                    DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                    CWnd* pParentWnd = nullptr);
    ~CXPrintToPDFDlg() override;

    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : u""; }
    // The chosen path (the default extension added when it had none), its file name and title.
    CString GetPathName() const { return m_strPath; }
    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFileExt() const;

    // The framework's PDF driver session the dialog works with (not owned).
    HANDLE m_hPDFLib = nullptr;
    BOOL m_bConcatenate = FALSE;
    BOOL m_bSendMail = FALSE;
    BOOL m_bXPS = FALSE;
    PDFOptions m_options;
    PDFOptions GetOptions() const { return m_options; }

    BOOL OnInitDialog() override;

protected:
    // The folder must exist; an existing file is overwritten only when the user agrees
    // (OFN_OVERWRITEPROMPT).
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CString m_strDefExt;
    CString m_strPath;
    CString m_strTitle;
    CString m_strFilter;
    DWORD m_dwFlags;
};
