/*
 * Runs the PDF export dialog: the constructor takes the proposed path and flags, OnInitDialog
 * fills the encryption list, and DoDataExchange carries values between the controls and m_options
 * in both directions. On the way back from the controls it also checks the file name, the folder
 * and a possible overwrite. The path is stored last, so the name getters give the proposed path
 * until one passes those checks.
 */
#include "support/qvshare/pdf/PrintToPdf.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"
#include "platform/win/Path.h"
#include "platform/win/Resource.h"

IMPLEMENT_DYNAMIC(CXPrintToPDFDlg, CXHelpDialog)

namespace {
// With a buffer size of 0, LoadStringW hands back a pointer to the resource text itself, which
// need not end in a zero; hence the copy by length.
CString LoadText(UINT nID, const char16_t* fallback)
{
    const WCHAR* text = nullptr;
    int n = ::LoadStringW(nullptr, nID, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text != nullptr ? CString(text, n) : CString(fallback);
}

// ReverseFind gives -1 for a missing separator, so a bare name starts at 0; for "C:\a\b.pdf" the
// last separator is at 4 and the name starts at 5.
int NameStart(const CString& path) { return std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/')) + 1; }
} // namespace

CXPrintToPDFDlg::CXPrintToPDFDlg(BOOL, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags, LPCTSTR lpszFilter,
                                 CWnd* pParentWnd)
    : CXHelpDialog(XS_IDD_PRINTTOPDF, pParentWnd), m_strDefExt(lpszDefExt ? lpszDefExt : u""),
      m_strPath(lpszFileName ? lpszFileName : u""), m_strFilter(lpszFilter ? lpszFilter : u""), m_dwFlags(dwFlags)
{
}

CXPrintToPDFDlg::~CXPrintToPDFDlg() = default;

CString CXPrintToPDFDlg::GetFileName() const { return m_strPath.Mid(NameStart(m_strPath)); }

CString CXPrintToPDFDlg::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(u'.');
    // A leading dot does not start an extension here: ".pdf" is its own title, though GetFileExt
    // gives "pdf" for it.
    return dot > 0 ? name.Left(dot) : name;
}

CString CXPrintToPDFDlg::GetFileExt() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind(u'.');
    return dot >= 0 ? name.Mid(dot + 1) : CString();
}

BOOL CXPrintToPDFDlg::OnInitDialog()
{
    // The entries go in before the base call, whose MFC counterpart runs the first data exchange:
    // DDX_CBIndex can select only an entry that exists.
    if (HWND level = ::GetDlgItem(m_hWnd, XS_IDC_PDF_LEVEL)) {
        ::SendMessageW(level, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"40-bit"));
        ::SendMessageW(level, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"128-bit"));
    }
    CXHelpDialog::OnInitDialog();
    if (!m_strTitle.IsEmpty())
        SetWindowText(m_strTitle.GetString());
    return TRUE;
}

void CXPrintToPDFDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    auto check = [&](int id, BOOL& value) {
        int v = value ? 1 : 0;
        DDX_Check(pDX, id, v);
        value = v != 0;
    };
    // The exchange works on a copy, so a failed check leaves m_strPath as it was. The m_options
    // fields have no such copy.
    CString path = m_strPath;
    DDX_Text(pDX, XS_IDC_PDF_FILENAME, path);
    check(XS_IDC_PDF_OPENAFTER, m_options.bOpenAfterSave);
    check(XS_IDC_PDF_CONCATENATE, m_bConcatenate);
    check(XS_IDC_PDF_SENDMAIL, m_bSendMail);
    check(XS_IDC_PDF_XPS, m_bXPS);
    check(XS_IDC_PDF_ENCRYPT, m_options.bEncrypt);
    BOOL watermark = (m_options.dwFlags & PDFOPT_WATERMARK) != 0;
    BOOL multi = (m_options.dwFlags & PDFOPT_MULTILANGUAGE) != 0;
    check(XS_IDC_PDF_WATERMARK, watermark);
    check(XS_IDC_PDF_MULTILANG, multi);
    DDX_Text(pDX, XS_IDC_PDF_WATERMARKTEXT, m_options.strWatermark);
    int level = m_options.nEncryptionLevel == 1 ? 0 : 1;
    DDX_CBIndex(pDX, XS_IDC_PDF_LEVEL, level);
    DDX_Text(pDX, XS_IDC_PDF_USERPW, m_options.strUserPassword);
    DDX_Text(pDX, XS_IDC_PDF_OWNERPW, m_options.strOwnerPassword);
    check(XS_IDC_PDF_PRINT, m_options.bAllowPrint);
    check(XS_IDC_PDF_COPY, m_options.bAllowCopy);
    check(XS_IDC_PDF_MODIFY, m_options.bAllowModify);
    check(XS_IDC_PDF_ANNOTATE, m_options.bAllowAnnotate);
    if (!pDX->m_bSaveAndValidate)
        return;
    // Both bits are cleared and set anew while the others stay: 0x41 with the watermark off and
    // multilanguage on becomes 0x81.
    m_options.dwFlags = (m_options.dwFlags & ~DWORD(PDFOPT_WATERMARK | PDFOPT_MULTILANGUAGE)) |
                        (watermark ? PDFOPT_WATERMARK : 0) | (multi ? PDFOPT_MULTILANGUAGE : 0);
    m_options.nEncryptionLevel = level == 0 ? 1 : 2;
    path.Trim();
    CString name = path.Mid(NameStart(path));
    if (name.IsEmpty()) {
        // Fail throws in MFC, so nothing below runs and the dialog stays open.
        pDX->Fail();
    }
    // The extension is added before the checks below so that they test the final name: "report"
    // with "pdf" becomes "report.pdf", while "a.b" stays.
    if (!m_strDefExt.IsEmpty() && name.Find(u'.') < 0)
        path += u"." + m_strDefExt;
    int cut = NameStart(path);
    CString folder = cut > 0 ? path.Left(cut - 1) : CString();
    if (!folder.IsEmpty() && !::PathIsDirectoryW(folder.GetString())) {
        ::MessageBoxW(m_hWnd, LoadText(XS_IDS_PDF_NOFOLDER, u"The folder does not exist.").GetString(), nullptr,
                      MB_OK | MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    if ((m_dwFlags & OFN_OVERWRITEPROMPT) && ::PathFileExistsW(path.GetString()) &&
        ::MessageBoxW(m_hWnd, LoadText(XS_IDS_PDF_OVERWRITE, u"The file already exists. Replace it?").GetString(), nullptr,
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        pDX->Fail();
    m_strPath = path;
}
