/*
 * Binds two command bar combo boxes to the active view: one lists zoom presets, the other the
 * view's style names. Moving a box to another bar refills its list, each update copies the view's
 * state into the box, and executing it sends the edit text back to the view. The view is looked up
 * afresh in each call, and with none active the update and the hand-over are skipped. The zoom
 * presets are one table shared by all zoom boxes, and the mode names are found in it by position.
 */
#include "apps/qvwrite/frames/ZoomCombo.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextUtils.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/WinApp.h"
#include <algorithm>
#include <array>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CWZoomCombo, CXTPControlComboBox)
IMPLEMENT_DYNCREATE(CWStyleNameComboBoxBtn, CXTPControlComboBox)

namespace {
// One more than the presets: the last stays empty and ends the list.
std::array<CString, CWZoomCombo::MaxPresets + 1>& Presets()
{
    // Built on first use and shared by the whole process, so SetPresets changes what GetPreset
    // returns for all boxes.
    static std::array<CString, CWZoomCombo::MaxPresets + 1> presets;
    return presets;
}

// The presets that name the view's zoom modes: page width (0), text width (3), whole page (1).
constexpr int PresetPageWidth = 4, PresetTextWidth = 5, PresetWholePage = 6;
} // namespace

CWZoomCombo::CWZoomCombo()
{
    SetWidth(85);
    SetDropDownWidth(85);
    SetDropDownListStyle(TRUE);
}

CWZoomCombo::~CWZoomCombo() = default;

void CWZoomCombo::SetParent(CXTPCommandBar* pParent)
{
    // Compared before the base call below, which is handed the new parent; afterwards the old one
    // could no longer be told apart.
    if (pParent != nullptr && pParent != GetParent())
        Fill();
    CXTPControlComboBox::SetParent(pParent);
}

void CWZoomCombo::SetPresets(const CString& text)
{
    auto& presets = Presets();
    // Cleared first, so a shorter text leaves no old presets behind. For example "50%,75%,,100%"
    // gives two presets, since the empty third piece stops the copy.
    for (CString& p : presets)
        p.Empty();
    std::vector<std::u16string> items;
    SplitCommaList(LPCTSTR(text), items);
    // An empty entry ends the list.
    for (size_t i = 0; i < items.size() && i < size_t(MaxPresets) && !items[i].empty(); ++i)
        presets[i] = items[i].substr(0, MaxPresetLength).c_str();
}

CString CWZoomCombo::GetPreset(int i)
{
    return i >= 0 && i < MaxPresets ? Presets()[size_t(i)] : CString();
}

int CWZoomCombo::Fill()
{
    CString text;
    // Tested before ResetContent, so a failed load keeps both the list and the presets.
    if (!text.LoadString(IdZoomPresets))
        return 0;
    ResetContent();
    SetPresets(text);
    for (const CString& p : Presets()) {
        if (p.IsEmpty())
            break;
        AddString(p);
    }
    return 1;
}

int CWZoomCombo::OnUpdateControl()
{
    // While the box has the focus, an update would overwrite half-typed text.
    if (HasFocus())
        return 1;
    CWView* view = GetActiveWView();
    if (view == nullptr)
        return 1;
    const CString text = view->GetZoomName();
    const int found = FindStringExact(-1, text);
    if (found >= 0)
        SetCurSel(found);
    // Set even when the list has no such entry, so a zoom like 83% still shows.
    SetEditText(text);
    return 1;
}

void CWZoomCombo::OnExecute()
{
    const CString text = GetEditText();
    if (CWView* view = GetActiveWView())
        SetViewZoomText(*view, text);
    CXTPControlComboBox::OnExecute();
}

CString CWZoomCombo::GetViewZoomText(const CWView& view)
{
    switch (view.GetZoomMode()) {
    case 1:
        return GetPreset(PresetWholePage);
    case 3:
        return GetPreset(PresetTextWidth);
    case 4: {
        auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
        // Primary language 31 is Turkish, which writes the sign first: 75 becomes "%75" there and
        // "75%" elsewhere.
        const bool signFirst = app && PRIMARYLANGID(app->GetActiveLanguageData().lcid) == 31;
        CString s;
        s.Format(signFirst ? u"%%%d" : u"%d%%", view.GetZoomPercent());
        return s.Left(MaxPresetLength);
    }
    default:
        return GetPreset(PresetPageWidth);
    }
}

void CWZoomCombo::SetViewZoomText(CWView& view, const CString& text) { view.SetZoomByName(text); }

CWStyleNameComboBoxBtn::CWStyleNameComboBoxBtn()
{
    SetWidth(100);
    SetDropDownWidth(180);
    SetDropDownListStyle(TRUE);
}

CWStyleNameComboBoxBtn::~CWStyleNameComboBoxBtn() = default;

void CWStyleNameComboBoxBtn::SetParent(CXTPCommandBar* pParent)
{
    if (pParent != nullptr && pParent != GetParent())
        Fill();
    CXTPControlComboBox::SetParent(pParent);
}

int CWStyleNameComboBoxBtn::Fill()
{
    const CWView* view = GetActiveWView();
    if (view == nullptr)
        return 1;
    ResetContent();
    for (int i = 0; i < view->GetStyleCount(); ++i) {
        CString name;
        view->GetStyleName(i, name);
        AddString(name);
    }
    return 1;
}

int CWStyleNameComboBoxBtn::OnUpdateControl()
{
    if (HasFocus())
        return 1;
    const CWView* view = GetActiveWView();
    if (view == nullptr)
        return 1;
    if (CWDocument* doc = view->GetWDocument(); doc && doc->styleListChanged) {
        // The flag is cleared so that the list is rebuilt once per change and not on each update.
        doc->styleListChanged = 0;
        Fill();
    }
    const CString name(view->GetSelectionStyleName().c_str());
    // With no common style the index -1 removes the selection, and the empty text below blanks the
    // edit field.
    SetCurSel(name.IsEmpty() ? -1 : FindStringExact(-1, name));
    SetEditText(name);
    return 1;
}

void CWStyleNameComboBoxBtn::OnExecute()
{
    const CString text = GetEditText();
    // An empty text, as shown for a mixed selection, is not applied as a style name.
    if (CWView* view = GetActiveWView(); view && !text.IsEmpty())
        view->ApplyStyleByName(text);
    CXTPControlComboBox::OnExecute();
}
