// The styles dialog: lists a document's named styles and creates, renames, modifies (through the
// text properties sheet), deletes and applies them, with their keyboard shortcuts and kind.
// Every action changes the document at once.
#pragma once

#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>

class CWDocument;
class CTextBody;

// Runs the text properties sheet on named style index and stores its result in the style, one
// undo step; the sheet starts from the style's formats, or from those at body's selection when a
// body is given. 1 after OK, 0 after Cancel or for a bad index.
int ModifyNamedStyle(CWDocument* doc, CTextBody* body, int index);

class CWNewStyleNameDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14119 };
    explicit CWNewStyleNameDlg(CWnd* pParent = nullptr);
    ~CWNewStyleNameDlg() override;
    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWStylesDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 14130 };
    static constexpr int MaxName = 27;

    // selectionStyle: the paragraph style common to the selection (empty when mixed); body: the
    // active body the formats and Apply work on (none: Apply and the selection's formats do nothing).
    CWStylesDlg(CWDocument* document, CTextBody* body, const std::u16string& selectionStyle, CWnd* pParent = nullptr);
    ~CWStylesDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    void FillList();
    void OnSelect();
    void OnNameChanged();
    void ShowDescription();
    void OnNew();
    void OnRename();
    // 1 after OK of the text properties sheet, 0 after Cancel.
    int OnModify(bool fromSelection);
    void OnDelete();
    void OnShortcutChanged();
    void OnCharacterStyleClicked();
    void OnApply();

    // The style list index of a name with its prefix, case ignored (either prefix finds the
    // style); -1 when absent.
    int FindStyle(const std::u16string& prefixed) const;
    // The list's selected style index, -1 when none.
    int SelectedStyle() const;
    // Selects the list row of a shown name (case ignored); false when none.
    bool SelectName(const std::u16string& name);
    // Key of a combo index and back: 0 none, 'A'..'Z', '0'..'9', 112..123.
    static WORD KeyOfIndex(int index);
    static int IndexOfKey(WORD key);

    CWDocument* m_pDoc;
    CTextBody* m_pBody;
    std::u16string m_selectionStyle;
    CListBox m_list;
    CComboBox m_keys;
    CEdit m_name;

private:
    std::u16string Prefix() const;
    void ReadShortcut(BYTE& modifiers, WORD& key) const;
    void ShowShortcut(BYTE modifiers, WORD key);
    void EnableForFound(bool found);
    bool m_bReady = false;
};
