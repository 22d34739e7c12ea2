// The numbering page of the text properties sheet: picks one of the document's numbered list
// styles and edits its nine levels in place. Edits of a built-in numbered list go to a
// placeholder style that OK keeps as a new style; Cancel restores the table, and deletions
// wait for OK.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "apps/qvwrite/document/StyleTables.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>
#include <vector>

class CWDocument;
class CTextBody;

// The list-style array operations the page and the document share.
// The index of the first style named `name` (case ignored), -1 when none.
int FindListStyleByName(const std::vector<ListStyleEntry>& styles, std::u16string_view name);
// Removes the style at index; nothing for a bad index.
void RemoveListStyleAt(std::vector<ListStyleEntry>& styles, int index);

class CNumbersDlg : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14120 };
    // The first six list styles are the bullets page's; the next six the built-in numbered lists.
    static constexpr int FirstNumbered = 6;
    static constexpr int FirstCustom = 12;

    // No document: the page shows nothing and adds no placeholder.
    CNumbersDlg();
    // requested: the selection's numbered list style, 0 for none. Without a document given,
    // the active view's.
    explicit CNumbersDlg(int requested, CWDocument* document = nullptr, CTextBody* body = nullptr);
    ~CNumbersDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnKillActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // After OK: the chosen list style (-1: no numbering) and level (0..8).
    int GetChosenListStyle() const { return m_nChosen; }
    int GetChosenLevel() const { return m_nLevel; }
    // The style the controls edit: the placeholder when its entry is chosen; -1 none.
    int EffectiveIndex() const;
    // The preview text of a list format (at most nine lines).
    static std::u16string PreviewText(const GListFormat& format);

    CWDocument* m_pDocument = nullptr;
    CTextBody* m_pBody = nullptr;
    std::vector<ListStyleEntry> m_backup;
    int m_nPlaceholder = -1;
    int m_nRequested = 0;
    int m_nCombo = -1;
    int m_nLevel = 0;
    int m_nMaxDistance = 0;
    // The bullets page's chosen preset; set to 6 (no bullets) when this page leaves with a style.
    int* m_pBulletPreset = nullptr;
    // List styles deleted on the page; the document loses them at OK.
    std::vector<int> m_pendingDeletes;

    CComboBox m_styles, m_levels, m_kinds;
    CMsrEdit m_indent, m_gap;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    ListStyleEntry* Effective();
    void OnStyleChanged();
    void LoadLevel();
    void RefreshPreview();
    void EnableIndents();
    // A built-in numbered list being edited moves to the placeholder first.
    void Redirect();
    void OnLevelValueChanged(UINT id);
    void OnDelete();
    void OnRename();
    int ReadNumber(int id, int low, int high);

    std::vector<int> m_entryStyle; // list-style index of each combo entry
    // On until the page has filled its controls: spins report changes while it is being made.
    bool m_bLoading = true;
    int m_nChosen = -1;
};
