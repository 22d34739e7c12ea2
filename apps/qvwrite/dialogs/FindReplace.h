// The find and replace sheet: its find page and replace page, the find/replace item both share
// with the text body's replacement, and the two histories of the program run.
#pragma once

#include "apps/qvwrite/document/StyleTables.h"
#include "libs/qvcore/textfind/FormatCheckers.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <memory>
#include <string>
#include <vector>

class CTextBody;
class CWDocument;

struct FindReplaceItem {
    FindReplaceItem();
    FindReplaceItem(const FindReplaceItem& other);
    FindReplaceItem& operator=(const FindReplaceItem& other);

    // At most 255 characters are kept.
    void SetText(std::u16string_view text);
    std::u16string GetText() const { return Text; }

    char16_t Text[256] = {};
    FontStyleEntry FontEntry;
    char16_t ParaName[32] = {};
    INT ParaNumber = 0;
    GParaStyle ParaFormat;
    INT UseParaFormat = 0;
    INT UseFontFormat = 0;
    BYTE Scope = 2; // 0 whole document, 1 upwards, 2 downwards
    INT NextStart = 0;
};

// Most recent first; they last for the program run.
std::vector<FindReplaceItem>& FindHistory();
std::vector<FindReplaceItem>& ReplaceHistory();
// An entry with the same text is overwritten by the item (and moved to the front when asked);
// otherwise the item goes to the front.
void PutInHistory(std::vector<FindReplaceItem>& history, const FindReplaceItem& item, bool moveToFront);

// Replaces [start, end) of the body by the item's text, with its character format when the
// item says so; the item's paragraph format goes to the paragraphs it covers.
void ReplaceMatch(CTextBody* body, int start, int end, const FindReplaceItem& item);

// What both pages share: special characters typed into the active combo box, the style and
// font conditions of each side with their summaries, and the search with its scope.
class CWBaseFindReplacePage : public CXHelpPropertyPage {
public:
    CWBaseFindReplacePage(UINT nIDTemplate, CTextBody* body, int scope, int wholeWords, int matchCase);
    ~CWBaseFindReplacePage() override;

    // The active side's combo box (null before one had the focus) and its saved selection.
    virtual CWnd* GetActiveCombo(int& start, int& end);
    // The summary static and the two conditions of the active side.
    virtual int GetConditionSide() const { return 0; }
    virtual int SummaryId(int side) const = 0;
    // Inserts "^" and the symbol of special character i at the saved selection.
    void InsertSpecialChar(int i);
    void SetStyleCondition(int style);
    void ClearStyleCondition();
    void SetFontCondition(const textFRG::Font& font);
    void ClearFontCondition();
    // Removes every condition of every side.
    void ClearAllConditions();
    // Menu 14040's submenu under the button (0 special characters for the find text, 1 the
    // conditions, 2 special characters for the replacement); its choice runs as a command of
    // the page. Nothing when the menu or the button is missing.
    void ShowConditionMenu(int buttonId, int submenu);
    // The find-style dialog for the active side: OK on a style sets the condition, on the empty
    // entry clears it; the summaries follow. Cancel changes nothing.
    void RunStyleCondition();
    // The font dialog for the active side: OK with any attribute chosen sets the condition,
    // with none clears it; the summaries follow. Cancel changes nothing.
    void RunFontCondition();
    // The summaries of the sides' conditions.
    void ShowConditions();
    // A new set with the find side's style condition, then its font condition (the caller owns
    // it); null when there is none to build.
    textFRG::IFormatCheckerArray* BuildConditionSet() const;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The commands of the page's menus are enabled: OnCommand runs them.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // ---- search state ----
    CTextBody* m_pBody;
    FindReplaceItem m_findItem;
    FindReplaceItem m_replaceItem;
    int m_nScope;
    int m_bWholeWords;
    int m_bMatchCase;
    INT m_nNextStart = 0;
    int m_nLastScope = 3;
    bool m_bUpwards = false;
    int m_nActiveSide = 2;
    int m_nSelStart = 0, m_nSelEnd = 0;
    // Per side (0 find, 1 replace).
    std::unique_ptr<textFRG::CStyleFormat> m_style[2];
    std::unique_ptr<textFRG::CFontFormat> m_font[2];
    // The find text's combo box and, on the replace page, the replacement's.
    CComboBox m_findCombo;
    CComboBox m_replaceCombo;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    virtual int FindComboId() const = 0;
    virtual int ReplaceComboId() const { return 0; }
    virtual int ScopeRadio() const = 0;
    virtual int WholeWordsCheck() const = 0;
    virtual int MatchCaseCheck() const = 0;
    virtual int NoFormattingButton() const = 0;
    // A page without a replacement has the find side only.
    int ConditionSide() const { return m_nActiveSide == 0 || ReplaceComboId() == 0 ? 0 : 1; }
    // Searches the expression over the body by the scope; the match position or -1.
    LONG Search(const std::u16string& text, LONG* length);
    void OnScopeClicked(int scope);
    // Reads the controls; a scope chosen without a click takes effect as a click would.
    void ReadControls();
    // The find text derived from the selection or the word at the caret.
    void DeriveFindText();
    void UpdateNoFormattingButton();
    // Remembers where the focus left a combo box's edit.
    void SaveComboSelection(int comboId);
};

class CWFindDlg : public CWBaseFindReplacePage {
public:
    enum : UINT { IDD = 14112 };
    // On after a successful search, off after an unsuccessful one (process-wide).
    static bool s_bFoundBefore;

    CWFindDlg(CTextBody* body, int scope, int wholeWords, int matchCase);
    ~CWFindDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int SummaryId(int) const override { return 55483; }
    CWnd* GetActiveCombo(int& start, int& end) override;
    void OnFindNext();

protected:
    int ScopeRadio() const override { return 55191; }
    int WholeWordsCheck() const override { return 55372; }
    int MatchCaseCheck() const override { return 55264; }
    int NoFormattingButton() const override { return 55490; }
    int FindComboId() const override { return 55204; }
};

class CWReplaceDlg : public CWBaseFindReplacePage {
public:
    enum : UINT { IDD = 14128 };
    CWReplaceDlg(CTextBody* body, int scope, int wholeWords, int matchCase);
    ~CWReplaceDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    int SummaryId(int side) const override { return 55493 + side; }
    CWnd* GetActiveCombo(int& start, int& end) override;

    // FALSE when nothing was found.
    BOOL OnFindNext();
    void OnReplace();
    void OnReplaceAll();

    bool m_bMustFindFirst = true;
    bool m_bReplaceAll = false;

protected:
    int ScopeRadio() const override { return 55192; }
    int WholeWordsCheck() const override { return 55373; }
    int MatchCaseCheck() const override { return 55265; }
    int NoFormattingButton() const override { return 55492; }
    int FindComboId() const override { return 55205; }
    int ReplaceComboId() const override { return 55339; }
};

// The style condition's dialog: the document's named styles (without their kind prefix) after
// an empty entry. m_nIndex is the chosen entry (-1 at first); m_styles[i] is the style number
// of entry i (0 for the empty entry).
class CWFindStyle : public CXHelpDialog {
public:
    enum : UINT { IDD = 14101 };
    explicit CWFindStyle(CWDocument* doc, CWnd* pParent = nullptr);
    ~CWFindStyle() override;
    BOOL OnInitDialog() override;

    int m_nIndex = -1;
    std::vector<int> m_styles;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CWDocument* m_pDoc;
    CComboBox m_combo;
};

class CWFindReplaceGotoDlg : public CXHelpPropertySheet {
public:
    CWFindReplaceGotoDlg(LPCTSTR title, CTextBody* body, int scope, int wholeWords, int matchCase);
    ~CWFindReplaceGotoDlg() override;
    INT_PTR DoModal() override;

    CWFindDlg m_find;
    CWReplaceDlg m_replace;
};

// The view's Find (38516) and Replace (38524) commands: runs the sheet on the body and keeps the
// page's scope and check values for the command's next run. The sheet's result.
INT_PTR RunFindReplaceCommand(CTextBody* body, UINT command);
