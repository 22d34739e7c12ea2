#include "support/qvshare/summary/SummPages.h"

#include "platform/mfcui/DialogControls.h"

IMPLEMENT_DYNAMIC(CXSummPage, CXHelpPropertyPage)
IMPLEMENT_DYNAMIC(CXStatPage, CXHelpPropertyPage)

CXSummPage::CXSummPage(BOOL bThumbnailPossible) : CXHelpPropertyPage(XS_IDD_SUMMPAGE), m_bThumbnailPossible(bThumbnailPossible) {}

BOOL CXSummPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    if (CWnd* thumb = GetDlgItem(XS_IDC_SUMM_THUMBNAIL))
        thumb->EnableWindow(m_bThumbnailPossible);
    return TRUE;
}

void CXSummPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, XS_IDC_SUMM_APPNAME, m_strAppName);
    DDX_Text(pDX, XS_IDC_SUMM_TITLE, m_strTitle);
    DDX_Text(pDX, XS_IDC_SUMM_SUBJECT, m_strSubject);
    DDX_Text(pDX, XS_IDC_SUMM_AUTHOR, m_strAuthor);
    DDX_Text(pDX, XS_IDC_SUMM_KEYWORDS, m_strKeywords);
    DDX_Text(pDX, XS_IDC_SUMM_COMMENTS, m_strComments);
    DDX_Text(pDX, XS_IDC_SUMM_TEMPLATE, m_strTemplate);
    DDX_Text(pDX, XS_IDC_SUMM_MANAGER, m_strManager);
    DDX_Text(pDX, XS_IDC_SUMM_COMPANY, m_strCompany);
    DDX_Text(pDX, XS_IDC_SUMM_CATEGORY, m_strCategory);
    int thumb = m_bThumbnail && m_bThumbnailPossible ? 1 : 0;
    DDX_Check(pDX, XS_IDC_SUMM_THUMBNAIL, thumb);
    if (pDX->m_bSaveAndValidate)
        m_bThumbnail = thumb != 0 && m_bThumbnailPossible;
}

CXStatPage::CXStatPage() : CXHelpPropertyPage(XS_IDD_STATPAGE) {}

void CXStatPage::AddStatistic(LPCTSTR lpszName, LPCTSTR lpszValue)
{
    m_stats.emplace_back(CString(lpszName ? lpszName : u""), CString(lpszValue ? lpszValue : u""));
}

BOOL CXStatPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    if (HWND list = ::GetDlgItem(m_hWnd, XS_IDC_STAT_LIST))
        for (const auto& [name, value] : m_stats) {
            CString line = name + u"\t" + value;
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.GetString()));
        }
    return TRUE;
}

void CXStatPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    // Shown only: the controls are read-only and never read back.
    if (pDX->m_bSaveAndValidate)
        return;
    DDX_Text(pDX, XS_IDC_STAT_LASTAUTHOR, m_strLastAuthor);
    DDX_Text(pDX, XS_IDC_STAT_REVNUM, m_strRevNum);
    DDX_Text(pDX, XS_IDC_STAT_EDITTIME, m_strEditTime);
    DDX_Text(pDX, XS_IDC_STAT_LASTPRINT, m_strLastPrint);
    DDX_Text(pDX, XS_IDC_STAT_CREATED, m_strCreated);
    DDX_Text(pDX, XS_IDC_STAT_LASTSAVE, m_strLastSave);
}
