#include "apps/qvwrite/dialogs/BulletsDlg.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/PaletteColors.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/win/WString.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvshare/dialogs/FontColorPages.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kPresetRadios[7] = {55126, 55127, 55129, 55130, 55131, 55132, 55133};
constexpr int kAlignRadios[3] = {55533, 55535, 55536};
constexpr COLORREF kAutomatic = 0x80000000;

bool IsPlainBulletList(const GListFormat& f)
{
    const GListLevel& first = f.m_levels[0];
    for (const GListLevel& l : f.m_levels)
        if (l.m_nKind != GListLevel::BulletKind || l.m_nKind != first.m_nKind || l.m_szPrefix[0] || l.m_szSuffix[0])
            return false;
    return true;
}
} // namespace

CWBulletsDlg::CWBulletsDlg(int requested, CWDocument* document) : CXHelpPropertyPage(IDD), m_pDocument(document)
{
    if (m_pDocument == nullptr)
        if (CWView* view = GetActiveWView())
            m_pDocument = dynamic_cast<CWDocument*>(view->GetDocument());
    m_nPreset = std::clamp(requested, 0, NoBullets);
    if (m_pDocument == nullptr)
        return;
    const auto& styles = m_pDocument->listStyles;
    for (size_t i = 0; i < 6 && i < styles.size(); ++i)
        if (IsPlainBulletList(styles[i].value))
            m_presets[i] = styles[i].value;
    if (requested > NoBullets && size_t(requested) < styles.size()) {
        const GListLevel& wanted = styles[size_t(requested)].value.m_levels[0];
        m_nPreset = 0;
        for (int i = 0; i < 6 && size_t(i) < styles.size(); ++i) {
            const GListLevel& l = styles[size_t(i)].value.m_levels[0];
            if (l.m_chBullet == wanted.m_chBullet &&
                std::memcmp(l.m_font.m_szFaceName, wanted.m_font.m_szFaceName, sizeof l.m_font.m_szFaceName) == 0)
                m_nPreset = i;
        }
        m_presets[size_t(m_nPreset)] = styles[size_t(requested)].value;
    }
    if (m_nPreset < NoBullets)
        m_nAlign = m_presets[size_t(m_nPreset)].m_levels[0].m_nNumberAlign;
}

CWBulletsDlg::~CWBulletsDlg() = default;

void CWBulletsDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 55134, m_colours);
    SetCurrentMeasureUnitFromOptions();
    DDX_Measure(pDX, 55219, m_gap, 0, m_nMaxDistance);
    DDX_Measure(pDX, 55221, m_indent, 0, m_nMaxDistance);
    DDX_Radio(pDX, 55533, m_nAlign);
}

BOOL CWBulletsDlg::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    if (m_pDocument != nullptr && m_pDocument->GetSectionCount() > 0) {
        const CTextBody* body = m_pDocument->GetMainBody();
        const int section = std::max(0, m_pDocument->FindSectionAt(body ? body->caretPos : 0));
        m_nMaxDistance = std::max(0, m_pDocument->GetSection(section).format.PrintableWidth() - 100);
    }
    m_bLoading = false;
    if (CWnd* spin = GetDlgItem(55343))
        spin->SendMessage(UDM_SETRANGE32, 0, 500);
    m_colours.ResetContent();
    for (int i = 0; i <= CXColor::kCount; ++i)
        m_colours.SetItemData(m_colours.AddString(CXColor::GetColorName(i)), DWORD_PTR(i));
    m_colours.SetCurSel(0);
    for (int k = 0; k < 7; ++k)
        CheckDlgButton(kPresetRadios[k], k == m_nPreset ? BST_CHECKED : BST_UNCHECKED);
    if (m_nPreset == NoBullets) {
        CheckDlgButton(55432, BST_CHECKED);
        EnableEditing(false);
    } else {
        CheckDlgButton(55432, m_presets[size_t(m_nPreset)].m_bDefined ? BST_CHECKED : BST_UNCHECKED);
        SelectPreset(m_nPreset);
    }
    DrawButtons();
    return TRUE;
}

void CWBulletsDlg::DrawButtons()
{
    for (int i = 0; i < 6; ++i) {
        GListLevel& l = m_presets[size_t(i)].m_levels[0];
        if (l.m_font.m_nSize < 1)
            l.m_font.SetSize(32);
        if (l.m_font.m_szFaceName[0] == 0)
            l.m_font.SetFaceName(u"Symbol");
        if (CWnd* button = GetDlgItem(kPresetRadios[i])) {
            CFont& font = m_buttonFonts[size_t(i)];
            font.DeleteObject();
            if (font.CreatePointFont(140, l.m_font.m_szFaceName))
                button->SetFont(&font, FALSE);
            button->SetWindowText(std::u16string(1, l.m_chBullet).c_str());
        }
    }
}

void CWBulletsDlg::EnableEditing(bool on)
{
    for (int id : {55135, 55343, 55134, 55145, 55533, 55535, 55536, 55432})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(on);
    const bool distances = on && IsDlgButtonChecked(55432) != BST_CHECKED;
    for (int id : {55219, 55220, 55221, 55223})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(distances);
    if (!on)
        SetDlgItemText(55135, u"");
}

void CWBulletsDlg::ShowPreset()
{
    const GListLevel& l = m_presets[size_t(m_nPreset)].m_levels[0];
    m_bLoading = true;
    if (l.m_font.m_nSize < 1) {
        CString unset;
        unset.LoadString(14647);
        SetDlgItemText(55135, unset);
    } else {
        const std::string size = std::to_string(l.m_font.m_nSize);
        SetDlgItemText(55135, std::u16string(size.begin(), size.end()).c_str());
    }
    // A colour that is none of the named ones selects no entry.
    int colour = -1;
    if (l.m_font.m_crColor == kAutomatic) {
        colour = CXColor::kAutomatic;
    } else {
        if (PaletteColorTable[1].colour == 0 && PaletteColorTable[15].colour == 0)
            BuildPaletteColorTable();
        const int nearest = FindPaletteColorIndex(l.m_font.m_crColor);
        if (PaletteColorTable[nearest].colour == l.m_font.m_crColor)
            colour = nearest;
    }
    m_colours.SetCurSel(colour);
    m_gap.SetValue(l.m_nNumberGap);
    m_indent.SetValue(l.m_nNumberIndent);
    m_nAlign = l.m_nNumberAlign;
    for (int k = 0; k < 3; ++k)
        CheckDlgButton(kAlignRadios[k], k == m_nAlign ? BST_CHECKED : BST_UNCHECKED);
    m_bLoading = false;
}

void CWBulletsDlg::SelectPreset(int preset)
{
    if (m_nPreset >= 0 && m_nPreset < NoBullets && preset < NoBullets) {
        // The alignment shown carries over to the preset picked now.
        UpdateData(TRUE);
        for (GListLevel& l : m_presets[size_t(preset)].m_levels)
            l.m_nNumberAlign = BYTE(std::clamp(m_nAlign, 0, 2));
    }
    m_nPreset = preset;
    EnableEditing(preset != NoBullets);
    if (preset != NoBullets)
        ShowPreset();
}

BOOL CWBulletsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (m_bLoading || m_hWnd == nullptr)
        return CXHelpPropertyPage::OnCommand(wParam, lParam);
    if (code == BN_CLICKED) {
        for (int k = 0; k < 7; ++k)
            if (id == kPresetRadios[k]) {
                SelectPreset(k);
                return TRUE;
            }
        for (int k = 0; k < 3; ++k)
            if (id == kAlignRadios[k]) {
                m_nAlign = k;
                ForLevels([k](GListLevel& l) { l.m_nNumberAlign = BYTE(k); });
                return TRUE;
            }
        if (id == 55432) {
            EnableEditing(m_nPreset != NoBullets);
            return TRUE;
        }
        if (id == 55145) {
            CXCharMapDialog map(this);
            if (map.DoModal() == IDOK && !map.GetResultText().IsEmpty() && m_pDocument &&
                size_t(m_nPreset) < m_pDocument->listStyles.size() &&
                IsPlainBulletList(m_pDocument->listStyles[size_t(m_nPreset)].value)) {
                const char16_t symbol = map.GetResultText().GetString()[0];
                const CString face = CXCharMapDialog::m_strFont;
                ForLevels([&](GListLevel& l) {
                    l.m_chBullet = symbol;
                    l.m_font.SetFaceName(face.GetString());
                    l.m_font.DropFonts();
                });
                DrawButtons();
            }
            return TRUE;
        }
    }
    if (id == 55135 && code == EN_CHANGE) {
        CString text;
        GetDlgItemText(55135, text);
        const int typed = _wtoi(text.GetString());
        if (typed < 1 && !text.IsEmpty()) {
            CString unset;
            unset.LoadString(14647);
            if (text != unset) {
                m_bLoading = true;
                SetDlgItemText(55135, unset);
                m_bLoading = false;
            }
            ForLevels([](GListLevel& l) { l.m_font.m_nSize = -1; });
        } else if (typed >= 1) {
            ForLevels([typed](GListLevel& l) { l.m_font.SetSize(typed); });
        }
        return TRUE;
    }
    if (id == 55134 && code == LBN_SELCHANGE) {
        const int sel = m_colours.GetCurSel();
        const COLORREF colour = sel >= 0 && sel < CXColor::kCount ? CXColor::GetColorREF(sel) : kAutomatic;
        ForLevels([colour](GListLevel& l) { l.m_font.SetColor(colour); });
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void CWBulletsDlg::OnOK()
{
    m_bWasActive = GetParent() && ::IsWindowVisible(m_hWnd);
    if (m_nPreset >= 0 && m_nPreset < NoBullets) {
        UpdateData(TRUE);
        const SHORT gap = SHORT(m_gap.GetValue());
        const SHORT indent = SHORT(m_indent.GetValue());
        const BYTE automatic = IsDlgButtonChecked(55432) == BST_CHECKED ? 1 : 0;
        ForLevels([&](GListLevel& l) {
            l.m_nNumberGap = gap;
            l.m_nNumberIndent = indent;
        });
        m_presets[size_t(m_nPreset)].m_bDefined = automatic;
        if (m_pDocument != nullptr && size_t(m_nPreset) < m_pDocument->listStyles.size())
            m_pDocument->listStyles[size_t(m_nPreset)].value = m_presets[size_t(m_nPreset)];
    }
    CXHelpPropertyPage::OnOK();
}

BOOL CWBulletsDlg::OnKillActive()
{
    if (!CXHelpPropertyPage::OnKillActive())
        return FALSE;
    if (m_nPreset != NoBullets && m_pNumberingCombo != nullptr)
        *m_pNumberingCombo = -6;
    return TRUE;
}
