// The spreadsheet's status bar: beside the message pane, a function box showing one function
// (SUM, AVERAGE, COUNT, MAX or MIN) over the selection, the active cell's misspelt word and an
// indicator, and a zoom slider. CSStatusBarImpl holds the logic the bars share; CSStatusBar is
// the main frame's bar.
#pragma once

#include "support/qvshare/ui/ProgressStatusBar.h"
#include "support/qvspell/SpellTypes.h"

#include <memory>
#include <string>
#include <vector>

class CCFunc;
class CFrameWnd;
class CSFrameData;
class CSSpreadView;

enum : UINT {
    ID_S_INDICATOR_FUNCBOX = 40080,
    ID_S_INDICATOR_SPELLING = 40096,
    ID_S_INDICATOR_MODE = 40128,
    ID_S_FUNCBOX_COUNT = 37056,
    ID_S_FUNCBOX_SUM = 37057,
    ID_S_FUNCBOX_AVERAGE = 37058,
    ID_S_FUNCBOX_MAX = 37059,
    ID_S_FUNCBOX_MIN = 37060,
    ID_S_FUNCBOX_NONE = 37061,
    ID_S_SPELL_ADD_WORD = 37066,
    ID_S_SPELL_AUTO_RECOGNIZE = 37067,
    ID_S_SPELL_SUGGESTION_0 = 37068, // to 37077
    ID_S_TOOLS_SPELLING = 37028,
    ID_S_ZOOM_SLIDER = 37431,
    CSIDR_FUNCTION_MENU = 11454,
    CSIDR_SPELLING_MENU = 11459,
};

class CSSimpleTextProvider;

// The frame's status bar shows a sheet's zoom: its slider pane (42389) moves to the zoom and its
// zoom text pane (37431) reads string 10602 with the zoom. Nothing for a frame without a bar or
// a bar without those panes (the in-place bar).
void ShowZoomInStatusBar(CFrameWnd* frame, int zoom);

class CSStatusBarImpl : public CSpellUIProviderBase {
public:
    // Picks the function named in "Function Box"/"Function Name" (none when empty or unknown).
    explicit CSStatusBarImpl(CWnd* owner);
    // Writes the function's name back (empty for none).
    ~CSStatusBarImpl() override;
    CSStatusBarImpl(const CSStatusBarImpl&) = delete;
    CSStatusBarImpl& operator=(const CSStatusBarImpl&) = delete;

    // The frame data above the bar; null when none.
    CSFrameData* GetFrameData() const;
    // The frame's active sheet view when it shows a worksheet; null otherwise.
    CSSpreadView* GetGridView() const;

    const CCFunc* GetFunction() const { return m_function; }
    void SetFunction(const CCFunc* function) { m_function = function; }
    // The function of a command 37056-37061 (null for none); FALSE for another id.
    static BOOL FunctionOfCommand(UINT id, const CCFunc*& function);
    // "SUM = 12": the function over every selected range, each cut to the used area but never
    // below its first cell; empty without a function or a sheet view.
    std::u16string FunctionBoxText() const;
    // String 10231 + the frame data's grid value; empty without frame data.
    std::u16string IndicatorText() const;
    // Menu 11454's first sub-menu with the current function checked (the caller destroys the
    // loaded menu); null when the resource is missing.
    HMENU LoadFunctionMenu(HMENU& loaded) const;
    // Switches automatic spelling, stores it ("Spelling"/"Auto Recognize"), reloads settings and
    // re-marks the open workbooks' active sheets.
    void ToggleAutoRecognize();

    // The active cell's first misspelt word (checked only when automatic spelling is on and the
    // cell carries the misspelt mark); false when there is none.
    bool FindActiveCellMisspelling();
    // Menu 11459's first sub-menu (the caller destroys the loaded menu), with the misspelt word's
    // commands and suggestions above when there is one; the main bar lists the suggestions when
    // "Always Suggest" is on. Null without a spelling language or the resource.
    HMENU LoadSpellingMenu(HMENU& loaded, bool mainBar);
    // The suggestion of a menu slot (empty for a slot the menu did not fill).
    std::u16string SuggestionSlotForTesting(int slot) const;
    // The misspelt word's first occurrence in the cell's text becomes the slot's suggestion,
    // entered into the cell as the user would type it; nothing without a grid view or the word.
    void ReplaceWithSuggestion(int slot);
    // The misspelt word goes to the user dictionary and the active sheets are re-marked; nothing
    // without a spelling language or a word.
    void AddWordToUserDictionary();
    // Sends the spelling command to the main window's active sheet view, when there is one.
    static void ForwardSpellingCommand();

    // The first misspelt word of the active cell, checked when automatic spelling is on and the
    // cell carries the misspelt mark (none while the speller is in a session of its own).
    void UpdateSpellingPane();
    const std::u16string& GetMisspeltWord() const { return m_misspelt; }
    const std::vector<std::u16string>& GetSuggestions() const { return m_suggestions; }

    // The speller's callbacks: the first wrong word ends the check.
    void onWrongWord(const SpellItem& item, const SpellResult& result) override;
    void setSpeller(CSpeller* speller) override;

private:
    CWnd* m_owner; // the bar
    const CCFunc* m_function = nullptr;
    std::u16string m_misspelt;
    std::u16string m_cellText; // at most 1023 units
    int m_cellColumn = 0, m_cellRow = 0;
    std::vector<std::u16string> m_suggestions; // at most 10
    std::u16string m_slots[10];                // as the spelling menu placed them
    CSpeller* m_speller = nullptr;
    std::unique_ptr<CSSimpleTextProvider> m_provider;
};

class CSStatusBar : public CXProgressStatusBar {
public:
    CSStatusBar();
    ~CSStatusBar() override;

    CSStatusBarImpl& Impl() { return m_impl; }
    // The window (bottom, 59393), the indicators and their widths, the zoom slider 25-400.
    BOOL CreateSheetBar(CFrameWnd* parent);
    // FALSE for the in-place frame's bar, which shows no suggestions and no zoom pane.
    void SetMainBar(bool main) { m_mainBar = main; }
    // The framework's pane updates, then the function box, spelling pane and indicator texts.
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    // In the function box: the function menu; in the spelling pane: the spelling menu.
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CSStatusBarImpl m_impl;
    bool m_mainBar = true;
};
