// The find and replace task panes of the word processor's main frame: a task panel holding the
// searched text with its history, the whole-word and match-case options and the direction; the
// replace pane adds the replacement with its own history, replace and replace all. The panes
// search the active view's current text body.
#pragma once

#include "apps/qvwrite/fields/FindRequest.h"
#include "libs/qvcore/panes/PaneBase.h"
#include "libs/qvcore/textfind/FormatCheckers.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/StdControls.h"

#include <memory>
#include <string>
#include <vector>

class CTextBody;
class CWFindReplaceBasePane;
class CXTPTaskPanelGroupItem;

// Process-wide, most recent first, without duplicates.
std::vector<std::u16string>& PaneFindHistory();
// Only read by the panes.
std::vector<std::u16string>& PaneReplaceHistory();
// The text the last hidden pane held.
std::u16string& PaneLastFindText();

// The find (or replace) pane of the main window shown; false when the frame has none.
bool ShowFindReplacePane(bool replace);
// A new document's search: the first find or replace pane of the main frame forgets its saved
// selection, options and criteria. Nothing without such a pane.
void ResetFrameSearch();

// The text box of a find or replace combo (the combo edits in its own window here): Enter runs
// find next of its pane, Tab moves to the pane's second field; the selection is kept when the
// focus leaves, for the special characters.
class CWFndRlpEdit : public CComboBox {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CWFindReplaceBasePane* m_pPane = nullptr; // not owned
};

class CWFindReplaceBasePane : public COrvantaPaneBase {
public:
    enum : UINT {
        IdFindCombo = 206,
        IdFindNext = 207,
        IdWholeWord = 208,
        IdMatchCase = 209,
        IdDirectionAll = 210,
        IdDirectionUp = 211,
        IdDirectionDown = 212,
        IdFormatMenu = 213,
        IdSpecialMenu = 214,
        IdClearCriteria = 215,
    };
    // The criteria menu (its sub-menus: 0 special characters of the find field, 1 format,
    // 2 special characters of the replace field) and the format commands.
    enum : UINT { CriteriaMenu = 14040, CmdStyleCriterion = 55485, CmdFontCriterion = 55488 };

    // A check box or option button painted on the panel's colour.
    class CWPaneButton : public CButton {
    public:
        CWPaneButton();
        ~CWPaneButton() override;
        void SetColour(COLORREF colour);
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

        COLORREF m_colour;
        CBrush m_brush;
    };

    CWFindReplaceBasePane();
    ~CWFindReplaceBasePane() override;

    using CWnd::Create;
    // The hidden pane window (caption 15075) with its panel built and filled; FALSE when the
    // window cannot be made.
    BOOL Create(CWnd* pParent);

    CString getName() override;
    void notify(CXTPMDIFrameWnd* frame, int code, void* param) override;
    // The selection (letters, digits and punctuation only) or the last find text into the find
    // field, selected and focused.
    void onActivate() override;
    // The find field's text becomes the last find text.
    void onDeactivate() override;

    virtual void FocusSecondField() {}
    virtual void CreateContent();
    // TRUE when the item was this pane's.
    virtual BOOL OnItemClick(UINT id);
    virtual void InitFields();
    // The field that special characters go into.
    virtual CComboBox& GetTargetField() { return m_findField; }

    // "^" and the symbol of special character code (0 to 15) in place of the target field's
    // saved selection, or at its end when none was saved.
    void InsertSpecialChar(int code);
    // The special-character commands; the replace pane also follows the fields' focus.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The format criteria of the target field: the search state's for the find field, the
    // replace pane's own for its replace field. A style number is 1-based.
    virtual void ClearStyleCriterion() { m_state.m_pStyleFormat.reset(); }
    virtual void ClearFontCriterion() { m_state.m_pFontFormat.reset(); }
    virtual void SetStyleCriterion(int style);
    virtual void SetFontCriterion(const textFRG::Font& font);
    virtual textFRG::CStyleFormat* GetStyleCriterion() { return m_state.m_pStyleFormat.get(); }
    virtual textFRG::CFontFormat* GetFontCriterion() { return m_state.m_pFontFormat.get(); }
    virtual CXTPTaskPanelGroupItem* GetCriteriaItem() { return m_pCriteria; }
    // The target's criteria in words into its criteria item (empty without criteria); a style
    // outside the document's named styles leaves the caption as it was.
    void RefreshCriteriaCaption();
    // The style dialog (55485) and the font dialog (55488) set or clear the target's criterion.
    void RunStyleCriterion();
    void RunFontCriterion();
    // Sub-menu n of the criteria menu at the cursor; its command comes back to the pane.
    void PopupCriteriaMenu(int n);

    // The options back to their start and the search state emptied.
    void ResetSearch();
    // One step of the document's search: TRUE when it selected a new match; FALSE with an
    // empty find text, without a body, at the end (after its message) or when the user chose
    // not to go on from the other end.
    BOOL FindNext();

    COrvantaTaskPanelBase& GetPanel() { return m_panel; }
    CWPaneButton& Button(UINT id) { return m_buttons[id - IdWholeWord]; }
    // The criteria caption under the find field.
    CXTPTaskPanelGroupItem* m_pCriteria = nullptr;
    CWFndRlpEdit m_findField;
    CWPaneButton m_buttons[5]; // 208 to 212
    // The search the document runs for this pane, with the pane's options and criteria.
    FindRequest m_state;
    int m_nSavedSelStart = 0, m_nSavedSelEnd = 0;

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnTaskPanelNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

protected:
    static std::u16string TextOf(CComboBox& combo);
    bool IsChecked(UINT id);
    CTextBody* ActiveBody() const;

    COrvantaTaskPanelBase m_panel;
};

class CWFindPane : public CWFindReplaceBasePane {
public:
    // String 15073.
    CString getName() override;
};

class CWReplacePane : public CWFindReplaceBasePane {
public:
    enum : UINT {
        IdReplaceCombo = 216,
        IdReplace = 217,
        IdReplaceAll = 218,
        IdReplaceFormatMenu = 219,
        IdReplaceSpecialMenu = 220,
        IdReplaceClearCriteria = 221,
    };
    // The longest replacement kept whole; a longer one is cut to the field's limit of
    // kCutReplacement characters.
    static constexpr size_t kMaxReplacement = 255;
    static constexpr size_t kCutReplacement = 255;

    // String 15074.
    CString getName() override;
    void FocusSecondField() override;
    void CreateContent() override;
    BOOL OnItemClick(UINT id) override;
    void InitFields() override;
    CComboBox& GetTargetField() override { return m_bFindFieldIsTarget ? m_findField : m_replaceField; }
    void ClearStyleCriterion() override;
    void ClearFontCriterion() override;
    void SetStyleCriterion(int style) override;
    void SetFontCriterion(const textFRG::Font& font) override;
    textFRG::CStyleFormat* GetStyleCriterion() override;
    textFRG::CFontFormat* GetFontCriterion() override;
    CXTPTaskPanelGroupItem* GetCriteriaItem() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // One step: the first run (and one whose selection is not the find text) only searches;
    // otherwise the selection is replaced and the next match searched.
    void Replace();
    // Every match from the direction's start, as one undo step.
    void ReplaceAll();

    CWFndRlpEdit m_replaceField;
    CXTPTaskPanelGroupItem* m_pReplaceCriteria = nullptr;
    int m_bFindFieldIsTarget = 1;
    int m_bNeedsFind = 1;
    // The format the replacement takes; none when unset.
    std::unique_ptr<textFRG::CStyleFormat> m_pReplaceStyle;
    std::unique_ptr<textFRG::CFontFormat> m_pReplaceFont;
};
