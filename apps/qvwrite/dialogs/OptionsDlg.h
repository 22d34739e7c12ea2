// The Options dialog: a property sheet whose pages edit the global options (and a few settings
// of the framework). Pages keep working copies; nothing reaches the options before a page's OK,
// except the unit (when the General page is left, so that later pages show it).
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "libs/qvcore/autocorrect/AutoCorrectDlg.h"
#include "libs/qvcore/files/OpenSaveOptions.h"
#include "support/qvshare/dialogs/FontColorPages.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <array>
#include <memory>
#include <vector>

class CWOptionsGeneral : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14122 };
    CWOptionsGeneral();
    ~CWOptionsGeneral() override;

    BOOL OnInitDialog() override;
    // Writes the chosen unit to the options at once, so later pages show it.
    BOOL OnKillActive() override;
    // A missing template folder is reported and stored anyway, with one trailing backslash.
    void OnOK() override;
    // Browse: the folder picker starts at the edit's folder and replaces its text.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int m_nUnits = 0;
    int m_bMakeBackup = 0;
    int m_bAutoURL = 0;
    int m_bShowHidden = 0;
    int m_bSmartCutPaste = 0;
    int m_bCloseBlanks = 0;
    int m_nUndoSteps = 0;
    CString m_strTemplatePath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWOptionsSpelling : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14124 };
    CWOptionsSpelling();
    ~CWOptionsSpelling() override;

    BOOL OnInitDialog() override;
    void OnOK() override { ApplyChanges(); }
    void OnCancel() override { RevertChanges(); }
    BOOL ApplyChanges() override;
    // Back to the language in force when the sheet was built.
    void RevertChanges() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int m_bAlwaysSuggest = 0;
    int m_bUseUserDictionary = 0;
    int m_bSmartQuotes = 0;
    int m_bAutoSpell = 0;
    int m_bPrintAutoSpell = 0;
    CString m_strDictionary;
    SHORT m_nInitialLanguage = 0;
    CComboBox m_languages;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Tells the application, the speller and the main window that the language is now `code`.
    void AnnounceLanguage(SHORT from, SHORT to);
};

class CWOptionsColors : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14121 };
    // The bullets colour remembered while automatic is chosen (process-wide, starts black).
    static COLORREF s_rememberedBulletColor;

    CWOptionsColors();
    ~CWOptionsColors() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::array<COLORREF, 10> m_colours{};
    int m_bEnableFieldColor = 0;
    // The default font colour the two reset buttons chose; stored only on OK.
    COLORREF m_defaultFontColor = 0;
    bool m_bFontColorChosen = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnAutomaticBullets();
    void RebuildBrushes();
    void FreeBrushes();
    std::array<HBRUSH, 10> m_brushes{};
};

class CWOptionsZoom : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14125 };
    CWOptionsZoom();
    ~CWOptionsZoom() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    int m_nChoice = 0;
    int m_nPercent = 20;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWOptionsPageMargins : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14123 };
    CWOptionsPageMargins();
    ~CWOptionsPageMargins() override;

    // Shows the margins again in the unit in force (the General page may have changed it).
    BOOL OnSetActive() override;
    void OnOK() override;

    CMsrEdit m_left, m_right, m_top, m_bottom;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The default-font page: the options' default font on the shared font page.
class CWOptionsFont : public CXFontPage {
public:
    CWOptionsFont();
    ~CWOptionsFont() override;
    void OnOK() override;
};

class CWOptionsGlobalization : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14150 };
    CWOptionsGlobalization();
    ~CWOptionsGlobalization() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    LineBreakRules m_rules;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableEdits();
};

class CXIPMMessageSettingsDlg;

class CWOptionsDlg : public CXHelpPropertySheet {
public:
    enum Page {
        General,
        Spelling,
        Colors,
        Zoom,
        PageMargins,
        DefaultFont,
        RecentFiles,
        AutoCorrect,
        Globalization,
        Messages
    };

    explicit CWOptionsDlg(UINT firstPage, unsigned autoCorrectFlags = 0);
    ~CWOptionsDlg() override;

    CWOptionsGeneral m_general;
    CWOptionsSpelling m_spelling;
    CWOptionsColors m_colors;
    CWOptionsZoom m_zoom;
    CWOptionsPageMargins m_margins;
    CWOptionsFont m_font;
    CSetNumRecentFilesAndDirsDlg m_recent{1};
    CQVAutoCorrectDlg m_autoCorrect;
    CWOptionsGlobalization m_globalization;
    // The messaging library's settings page: only under the framework's application, and only
    // while the program's messaging runs (the page's template is in its resource library).
    std::unique_ptr<CXIPMMessageSettingsDlg> m_messages;
};

// Runs the options sheet for one of its commands (38610, 42187, 45039, 45038, 39043, 39050, or
// 0 for the framework's recent-files request) and, after OK, applies and saves the options.
// The sheet's run result; -1 for an unknown command.
INT_PTR RunOptionsCommand(UINT commandId);
