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
    ID_S_SPELL_AUTO_RECOGNIZE = 37067,
    ID_S_ZOOM_SLIDER = 37431,
    CSIDR_FUNCTION_MENU = 11454,
};

class CSSimpleTextProvider;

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
    // Switches automatic spelling, stores it ("Spelling"/"Auto Recognize") and reloads settings.
    void ToggleAutoRecognize();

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
    // The framework's pane updates, then the function box, spelling pane and indicator texts.
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    // In the function box: the function menu.
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CSStatusBarImpl m_impl;
};
