// CSOptionsPropertySheet: the application options on pages (general, default font, background
// colour, margins, header, footer, spelling, custom lists, recent files, view, AutoCorrect,
// print options). OK writes only what changed, through the settings' setters; a defaults button resets
// every option at once (Cancel can no longer undo that).
#pragma once

#include "apps/qvcalc/frame/CustomFillLists.h"
#include "apps/qvcalc/formatdlg/ColorCtrl.h"
#include "apps/qvcalc/frame/ColorComboBox.h"
#include "apps/qvcalc/formatdlg/FontPage.h"
#include "apps/qvcalc/printing/HeaderFooterEditors.h"
#include "apps/qvcalc/printing/MarginsPage.h"
#include "apps/qvcalc/printing/PrintOptionsDlg.h"
#include "libs/qvcore/autocorrect/AutoCorrectDlg.h"
#include "libs/qvcore/files/OpenSaveOptions.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <memory>
#include <vector>

namespace qvmfc {
class AppProfile;
}
class CSAppSettings;
class CXIPMMessageSettingsDlg;

enum : int {
    CSIDD_OPTIONS_GENERAL = 11318,
    CSIDD_OPTIONS_LISTS = 11321,
    CSIDD_OPTIONS_VIEW = 11338,
    CSIDD_OPTIONS_SPELLING = 11320,
    CSIDD_OPTIONS_BACKGROUND = 11351,
    CSIDC_OPT_BACKGROUND = 1405,
    CSIDC_OPT_SPELL_COLOR = 1078,
    CSIDC_OPT_ALWAYS_SUGGEST = 1113,
    CSIDC_OPT_MAIN_DICTIONARY_ONLY = 1115,
    CSIDC_OPT_USER_DICTIONARY = 1116,
    CSIDC_OPT_USER_DICTIONARY_BROWSE = 1117,
    CSIDC_OPT_AUTO_RECOGNIZE = 1121,
    CSIDC_OPT_SPELL_LANGUAGE = 1119,
    CSIDC_OPT_COLUMNS = 1096,
    CSIDC_OPT_COLUMNS_SPIN = 1097,
    CSIDC_OPT_ROWS = 1098,
    CSIDC_OPT_ROWS_SPIN = 1099,
    CSIDC_OPT_COLUMN_SIZE = 1100,
    CSIDC_OPT_COLUMN_SIZE_SPIN = 1101,
    CSIDC_OPT_ROW_SIZE = 1102,
    CSIDC_OPT_ROW_SIZE_SPIN = 1103,
    CSIDC_OPT_UNITS = 1106,
    CSIDC_OPT_AUTOCALC = 1109,
    CSIDC_OPT_UNDO = 1110,
    CSIDC_OPT_TEMPLATES = 1188,
    CSIDC_OPT_TEMPLATES_BROWSE = 1189,
    CSIDC_OPT_LT_STRINGS = 1111,
    CSIDC_OPT_SHEETS = 1112,
    CSIDC_OPT_SHEETS_SPIN = 1114,
    CSIDC_OPT_UNDO_STEPS = 1118,
    CSIDC_OPT_UNDO_STEPS_SPIN = 1120,
    CSIDC_OPT_UNDO_STEPS_LABEL = 1190,
    CSIDC_OPT_AUTO_CELL_SIZE = 1428,
    CSIDC_OPT_COLUMN_SIZE_LABEL = 1429,
    CSIDC_OPT_ROW_SIZE_LABEL = 1430,
    CSIDC_OPT_LISTS = 1122,
    CSIDC_OPT_LIST_ENTRIES = 1123,
    CSIDC_OPT_LIST_ADD = 1124,
    CSIDC_OPT_LIST_DELETE = 1125,
    CSIDC_OPT_LIST_CHANGE = 1126,
    CSIDC_OPT_ZOOM = 1104,
    CSIDC_OPT_GRID_COLOR = 1299,
    CSIDC_OPT_ZOOM_SPIN = 1105,
    CSIDC_OPT_VIEW_PAGE_BREAKS = 1287,
    CSIDC_OPT_VIEW_HSCROLL = 1296,
    CSIDC_OPT_VIEW_VSCROLL = 1297,
    CSIDC_OPT_VIEW_TABS = 1298,
    CSIDC_OPT_VIEW_COMMENT_MARKS = 1295,
    CSIDC_OPT_DEFAULTS = 15,
};

class CSGeneralPage : public CXHelpPropertyPage {
public:
    CSGeneralPage();
    UINT columnSize = 0, rowSize = 0, columnCount = 0, rowCount = 0;
    int unitIndex = 0; // 0 centimetres, 1 inches
    int autoCalc = 0, performUndo = 0;
    CString ltStrings; // the engine's default lead/trail strings, one a line
    CString templatePath;
    int worksheetCount = 0, undoSteps = 0;
    int autoCellSize = 0;
    bool created = false;

protected:
    BOOL OnInitDialog() override;
    // Saving checks columns 1..256 (10062), rows 1..65536 (10063), sizes 0..16384 (10060,
    // 10061), undo steps and sheets 1..255 (10066, 10067), in that order; the first failure
    // shows its message and keeps the page.
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void EnableDependents();
    // Picks the template folder from the computer's drives, file-system folders only, starting
    // at the current one.
    void OnBrowseTemplates();
};

// The folder browsers' start-up callback: preselects lpData's path (a null-terminated string)
// when it is at most MAX_PATH characters.
int CALLBACK BrowseFolderCallback(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

// The default background colour: a colour grid on 1405 that the sheet reads directly.
class CSColorPage : public CXHelpPropertyPage {
public:
    CSColorPage();
    qvcalc::CSColorCtrl color;
    bool created = false;

protected:
    BOOL OnInitDialog() override;
};

class CSSpleThesPage : public CXHelpPropertyPage {
public:
    CSSpleThesPage();
    qvcalc::CSColorCtrl color; // the spelling marks' colour
    int alwaysSuggest = 0, useOnlyMainDictionary = 0, autoRecognize = 0;
    CString userDictionary;
    int language = -1;
    bool created = false;

    // The open dialog's filter for the user dictionary: the description and extension of string
    // 10168 (one a line), then all files (string 61442); the extension out.
    static CString DictionaryFilter(const CString& types, const CString& allFiles, CString& extension);

protected:
    // The language list: the names of string 1345 (one a line) whose dictionary is there, by
    // language number, and string 10416 for -1 when the speller has one for it.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // The browse button picks the user dictionary's file into its box.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBrowseDictionary();
};

class CSCustomListsPage : public CXHelpPropertyPage {
public:
    CSCustomListsPage();
    // The stored form of the lists (entries one a line, lists apart by an empty line).
    std::u16string customListsText;
    bool created = false;
    // Empties the list box and fills it again from customListsText.
    void Refill();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

private:
    void ShowSelected();
    std::u16string LineOf(const CSFillList& list) const;
    // The entries typed in the box; empty (after message 10034) when it holds no line.
    CSFillList TypedEntries();
    // Parallel to the list box from item 1 on (item 0 is the new-list entry).
    std::vector<CSFillList> m_lists;
};

class CSOptionsView : public CXHelpPropertyPage {
public:
    CSOptionsView();
    // The gridlines' colour, made in place of control 1299.
    CSColorComboBox gridColor;
    DWORD optionMask = 0, optionValues = 0;
    // Bits: 0 page breaks, 1 horizontal scroll bar, 2 vertical scroll bar, 3 sheet tabs,
    // 4 comment marks.
    DWORD viewFlags = 0;
    int zoom = 10;
    bool created = false;

protected:
    BOOL OnInitDialog() override;
    // Saving refuses a zoom outside the zoom range (10064).
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CSOptionsPropertySheet : public CXHelpPropertySheet {
public:
    enum : UINT { kPageRecentFiles = 8, kPageAutoCorrect = 10 };
    // startPage: the page shown first, in page order.
    explicit CSOptionsPropertySheet(CWnd* parent, UINT startPage = 0);
    ~CSOptionsPropertySheet() override;

    // The settings into the pages' data (and controls of pages that exist).
    void LoadSettingsIntoPages();
    // After IDOK: each changed value is stored and written; then the fill lists are parsed
    // again and the print options written.
    void ApplyChangedSettings(const qvmfc::AppProfile& profile);
    // Every option back to its default (written at once), the pages refreshed, Cancel renamed.
    void RestoreDefaults();
    // A margin as shown: hundredths of the unit and its suffix (metric 0: centimetres).
    static std::u16string FormatMargin(int pixels, DWORD metric);
    // A typed margin back to 1/96 inch; text that is no number reads as 0.
    static int ParseMargin(const CString& text, DWORD metric);

    CSGeneralPage general;
    CSFontPage font;
    CSColorPage background;
    CSMarginsPage margins;
    CSHeaderFooterPage header;
    CSHeaderFooterPage footer;
    CSSpleThesPage spelling;
    CSCustomListsPage lists;
    CSetNumRecentFilesAndDirsDlg recent;
    CSOptionsView view;
    CQVAutoCorrectDlg autoCorrect;
    CSPrintOptionsPage print;
    // The Messages page, last; none while the program's messaging is not started.
    std::unique_ptr<CXIPMMessageSettingsDlg> messages;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CString* Margin(int index);
    // The unit the margins were shown in, kept for reading them back.
    DWORD m_shownMetric = 0;
    int m_loadedFontPicker = 0;
    // The colour grids' selections as loaded: only a changed selection is written.
    int m_loadedBackground = -1, m_loadedSpellColor = -1;
};
