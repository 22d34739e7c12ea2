// The program's options sheet (templates 17187 and 17218 for its own pages): the view page
// (new-slide dialog, black slide at the end of a show, the show's pop-up menu, the status bar),
// the recent-files page and the spelling page (language, main dictionary only, user dictionary),
// read from and written to the program's settings. A reset button reloads every page.
#pragma once

#include "libs/qvcore/files/OpenSaveOptions.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CPOptionViewPage : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 17187 };
    CPOptionViewPage();
    ~CPOptionViewPage() override;
    // From the settings (the controls too once the page is made).
    void Load();

    int newSlideDialog = 1, blackSlide = 1, popupMenu = 1, statusBar = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPSpellOption : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 17218 };
    CPSpellOption();
    ~CPSpellOption() override;
    // From the settings (the controls too once the page is made).
    void Load();
    // The open dialog's filter for the user dictionary: sub-string 0 of the types with "*" and
    // sub-string 1, then all files with "*.*"; the extension (sub-string 1) out.
    static CString DictionaryFilter(const CString& types, const CString& allFiles, CString& extension);

    int language = 0, onlyMainDictionary = 0;
    CString userDictionary;

protected:
    // The list holds the speller's languages that have a name, each with its index.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The browse button picks the user dictionary's file into its box.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CPOptionsPropertySheet : public CXHelpPropertySheet {
public:
    enum : UINT { kCaption = 17312, kReset = 1233 };
    enum : int { kPageView = 0, kPageRecentFiles = 1, kPageSpelling = 2 };

    // Without the caption's text the sheet is called "Options".
    CPOptionsPropertySheet(CWnd* parent, int startPage);
    ~CPOptionsPropertySheet() override;
    // Every page loaded again from the stored settings; Cancel becomes Close.
    void Reload();
    // After OK: the view page's four settings, the status bar of the main frame (shown or
    // hidden), the spelling settings; then the main window hears of the spelling change (2038,
    // kind 5).
    void Apply(CWnd* mainFrame);

    CPOptionViewPage view;
    CSetNumRecentFilesAndDirsDlg recent;
    CPSpellOption spelling;

protected:
    // The reset button on the row of OK, as large as OK, at the tab control's left edge.
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The options commands (42187, 40476, 43200): the sheet at the page, applied on OK.
void RunOptions(CWnd* mainFrame, int startPage);
