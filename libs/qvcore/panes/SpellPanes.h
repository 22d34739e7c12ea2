// The spelling and grammar task panes: each shows the word or error a session of qvspell
// found, its suggestions and the actions on it while the session runs, and the language and
// the links that start one outside it. They are the sessions' user-interface providers.
#pragma once

#include "libs/qvcore/panes/PaneBase.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvspell/Grammarer.h"
#include "support/qvspell/Speller.h"

// The spelling languages: each entry's data is its language number. A change of selection is
// sent to the owner window as message 2048 (lParam: the number).
class CLangComboBox : public CComboBox {
public:
    void SetOwnerWnd(CWnd* owner) { m_pOwnerWnd = owner; }
    void SetHostItem(CXTPTaskPanelGroupItem* item) { m_pItem = item; }

protected:
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnSelChange();
    DECLARE_MESSAGE_MAP()

private:
    CBrush m_brush;
    COLORREF m_brushColor = COLORREF(-1);
    CWnd* m_pOwnerWnd = nullptr;
    CXTPTaskPanelGroupItem* m_pItem = nullptr;
};

class CQVSpellPane : public COrvantaPaneBase, public CSpellUIProviderBase {
public:
    enum : UINT {
        ItemWordCaption = 10, ItemWord = 1, ItemMessageCaption = 11, ItemMessage = 2, ItemSuggestionsCaption = 12,
        ItemSuggestions = 3, ItemActionsCaption = 13, ItemIgnore = 4, ItemIgnoreAll = 5, ItemChange = 6,
        ItemChangeAll = 7, ItemAdd = 8, ItemDelete = 9, ItemEnd = 18, ItemLanguageCaption = 14, ItemLanguage = 15,
        ItemLink1 = 16, ItemLink2 = 17,
    };

    // The given speller, else (with applicationSpeller) the application's; the pane registers
    // with it.
    explicit CQVSpellPane(CSpeller* speller = nullptr, bool applicationSpeller = true);
    ~CQVSpellPane() override;

    using CWnd::Create;
    // The pane window (caption string 23378) with its panel; 0 when the window cannot be made.
    int Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

    void notify(CXTPMDIFrameWnd* frame, int code, void* param) override;
    void onActivate() override {}
    void onDeactivate() override {}

    void onWrongWord(const SpellItem& item, const SpellResult& result) override;
    void setSpeller(CSpeller* speller) override;
    void beginSpell() override;
    void endSpell() override;
    void showSpellItems(bool show);
    void onClick(CXTPTaskPanelItem* item);

    COrvantaTaskPanelBase& GetPanel() { return m_panel; }
    CListBox& GetSuggestions() { return m_suggestions; }
    CLangComboBox& GetLanguages() { return m_languages; }
    CXTPTaskPanelGroupItem* FindItem(UINT id);

protected:
    void Fill();
    void initSpellLanguagesCombo();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnTaskPanelNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CSpeller* m_pSpeller = nullptr;
    std::u16string m_word; // the text of the current wrong word
    SpellItem m_item;
    CWnd* m_pOwnerWnd = nullptr;
    COrvantaTaskPanelBase m_panel;
    CListBox m_suggestions;
    CLangComboBox m_languages;
    std::u16string m_chosen; // the suggestion passed to the speller
};

class CQVGrammarPane : public COrvantaPaneBase, public CGrammarUIProviderBase {
public:
    enum : UINT {
        ItemCaption = 1, ItemError = 2, ItemSuggestionsCaption = 12, ItemSuggestions = 13, ItemActionsCaption = 3,
        ItemIgnore = 4, ItemReplace = 5, ItemThird = 6, ItemLanguageCaption = 9, ItemCombo = 10, ItemCheck = 8,
        ItemEnd = 7, ItemLink = 11,
    };

    CQVGrammarPane() = default;
    ~CQVGrammarPane() override;

    using CWnd::Create;
    // The pane window (caption string 23379) with its panel; 0 when the window cannot be made.
    int Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

    void notify(CXTPMDIFrameWnd* frame, int code, void* param) override;
    void onActivate() override {}
    void onDeactivate() override {}

    void onGrammarErrors(GrammarItemBase* item, const GrammarErrors& errors) override;
    void setGrammarer(CGrammarer* grammarer) override { m_pGrammarer = grammarer; }
    bool onBeginCheck() override;
    bool onEndCheck() override;

    // The programs' actions; the framework's do nothing.
    virtual void onIgnore() {}
    virtual void onThirdAction() {}
    // Replaces the current error by the selected suggestion (nothing without one).
    virtual void onReplace();
    void onClick(CXTPTaskPanelItem* item);

    COrvantaTaskPanelBase& GetPanel() { return m_panel; }
    CListBox& GetSuggestions() { return m_suggestions; }
    CXTPTaskPanelGroupItem* FindItem(UINT id);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnTaskPanelNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Show(std::initializer_list<UINT> ids, bool show);

    COrvantaTaskPanelBase m_panel;
    CListBox m_suggestions;
    CComboBox m_combo;
    CGrammarer* m_pGrammarer = nullptr;
    GrammarErrors m_errors;
    GrammarItemBase* m_pItem = nullptr;
    int m_nCurrent = 0;
};
