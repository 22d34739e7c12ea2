// The two pages of the summary-information sheet: the summary fields with the thumbnail
// switch (CXSummPage) and the read-only statistics (CXStatPage).
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <utility>
#include <vector>

#define XS_IDD_SUMMPAGE 32200
#define XS_IDC_SUMM_APPNAME 32201
#define XS_IDC_SUMM_TITLE 32202
#define XS_IDC_SUMM_SUBJECT 32203
#define XS_IDC_SUMM_AUTHOR 32204
#define XS_IDC_SUMM_KEYWORDS 32205
#define XS_IDC_SUMM_COMMENTS 32206
#define XS_IDC_SUMM_TEMPLATE 32207
#define XS_IDC_SUMM_THUMBNAIL 32208
#define XS_IDC_SUMM_MANAGER 32209
#define XS_IDC_SUMM_COMPANY 32210
#define XS_IDC_SUMM_CATEGORY 32211
#define XS_IDD_STATPAGE 32220
#define XS_IDC_STAT_LASTAUTHOR 32221
#define XS_IDC_STAT_REVNUM 32222
#define XS_IDC_STAT_EDITTIME 32223
#define XS_IDC_STAT_LASTPRINT 32224
#define XS_IDC_STAT_CREATED 32225
#define XS_IDC_STAT_LASTSAVE 32226
#define XS_IDC_STAT_LIST 32227

class CXSummPage : public CXHelpPropertyPage {
    DECLARE_DYNAMIC(CXSummPage)
public:
    // bThumbnailPossible: the document can supply a thumbnail (else the switch is disabled).
    explicit CXSummPage(BOOL bThumbnailPossible = TRUE);
    CString m_strAppName, m_strTitle, m_strSubject, m_strAuthor, m_strKeywords, m_strComments, m_strTemplate;
    CString m_strManager, m_strCompany, m_strCategory;
    BOOL m_bThumbnail = FALSE;
    BOOL m_bThumbnailPossible;
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CXStatPage : public CXHelpPropertyPage {
    DECLARE_DYNAMIC(CXStatPage)
public:
    CXStatPage();
    CString m_strLastAuthor, m_strRevNum, m_strEditTime, m_strLastPrint, m_strCreated, m_strLastSave;
    // One line of the statistics list.
    void AddStatistic(LPCTSTR lpszName, LPCTSTR lpszValue);
    const std::vector<std::pair<CString, CString>>& GetStatistics() const { return m_stats; }
    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    std::vector<std::pair<CString, CString>> m_stats;
};
