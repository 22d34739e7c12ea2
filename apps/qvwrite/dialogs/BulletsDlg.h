// The bullets page of the text properties sheet: the document's six built-in bullet lists as
// presets, with the chosen preset's character, size, colour, alignment and distances edited;
// OK writes the preset back into the document's list style of its index.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <array>

class CWDocument;

class CWBulletsDlg : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14105 };
    static constexpr int NoBullets = 6;

    // requested: 0-5 a built-in bullet list, 6 none, above 6 a custom bullet list.
    explicit CWBulletsDlg(int requested = NoBullets, CWDocument* document = nullptr);
    ~CWBulletsDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnKillActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    std::array<GListFormat, 6> m_presets;
    int m_nPreset = NoBullets;
    int m_nAlign = 0;
    int m_nMaxDistance = 10000;
    CWDocument* m_pDocument = nullptr;
    // The numbering page's selection; set to "no numbering" when this page leaves with a preset.
    int* m_pNumberingCombo = nullptr;
    bool m_bWasActive = false;
    CListBox m_colours;
    CMsrEdit m_gap, m_indent;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void SelectPreset(int preset);
    void EnableEditing(bool on);
    void ShowPreset();
    void DrawButtons();
    template <class F>
    void ForLevels(F f)
    {
        if (m_nPreset >= 0 && m_nPreset < NoBullets)
            for (GListLevel& l : m_presets[size_t(m_nPreset)].m_levels)
                f(l);
    }
    bool m_bLoading = true;
    // Each preset button shows its bullet in the bullet's own face (a symbol face's code).
    std::array<CFont, 6> m_buttonFonts;
};
