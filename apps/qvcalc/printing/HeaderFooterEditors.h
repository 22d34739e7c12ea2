// The header and footer editors: CSHeaderFooterPage (the defaults of new sheets, one page each
// for the header and the footer) and CSFormatHeaderFooterDialog (the active sheet's header,
// footer and first page number on two tabs). Code buttons insert a field code into the section
// being edited.
#pragma once

#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

enum : int {
    CSIDD_HEADER_FOOTER_PAGE = 11317,
    CSIDD_HEADER_FOOTER_DIALOG = 11314,
    CSIDC_HF_LEFT = 1079,
    CSIDC_HF_CENTRE = 1080,
    CSIDC_HF_RIGHT = 1081,
    CSIDC_HF_OFFSET = 1142,
    CSIDC_HF_FONT = 1146,
    CSIDC_HF_FILE = 1143,
    CSIDC_HF_PAGE = 1141,
    CSIDC_HF_DATE = 1144,
    CSIDC_HF_TIME = 1145,
    CSIDC_HF_PATH = 1431,
    CSIDC_HF_SHEET = 1432,
    CSIDC_HF_PAGES = 1433,
    CSIDC_HF_TABS = 1139,
    CSIDC_HF_FIRST_PAGE = 1140,
};

// What both editors share: the target section and the code buttons.
class CSHeaderFooterTarget {
public:
    CSHeaderFooterTarget() = default;
    ~CSHeaderFooterTarget();
    CSHeaderFooterTarget(const CSHeaderFooterTarget&) = delete;
    CSHeaderFooterTarget& operator=(const CSHeaderFooterTarget&) = delete;
    // A control gained the focus: a section edit becomes the target, the offset and page
    // number edits leave none.
    void OnFocus(HWND dialog, int id);
    // Inserts the button's code into the target section; nothing without a target.
    void InsertCode(HWND dialog, int button);
    int Target() const { return m_target; }
    void Reset(HWND dialog);
    // The three sections' fonts made for the screen and set on their edits (all-zero fonts
    // give the system's default).
    void ApplyFonts(HWND dialog, const CSHeaderFooterData& data);
    // The font button: the target section's font in the font dialog, limited to the sizes of
    // string 10164; on OK the record holds the choice (lfHeight in points) and the edit shows
    // it. FALSE without a target or when the dialog is cancelled.
    BOOL ChooseFont(CWnd* dialog, CSHeaderFooterData& data);

private:
    void Enable(HWND dialog);
    int m_target = 0;
    HFONT m_fonts[3]{}; // the edits' screen fonts, owned
};

class CSHeaderFooterPage : public CXHelpPropertyPage {
public:
    // caption: 10140 for the header page, 10141 for the footer page.
    explicit CSHeaderFooterPage(UINT caption, bool metric);
    CSHeaderFooterData record;
    CSHeaderFooterTarget target;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool m_metric;
};

class CSFormatHeaderFooterDialog : public CXHelpDialog {
public:
    explicit CSFormatHeaderFooterDialog(CWnd* parent, bool metric);
    CSHeaderFooterData header;
    CSHeaderFooterData footer;
    int firstPage = 1;
    CSHeaderFooterTarget target;

    // Stores the controls into the tab being left and loads the other (0 header, 1 footer).
    void SelectTab(int tab);
    int CurrentTab() const { return m_tab; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void Load(const CSHeaderFooterData& data);
    void Store(CSHeaderFooterData& data);
    bool m_metric;
    int m_tab = 0;
};
