#include "libs/qvcore/ribbon/CommandHandlers.h"

#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/database/QVBarComboBox.h"
#include "libs/qvcore/controls/ATComboBox.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/look/SkinManager.h"

#include <vector>

namespace NSCommandHandler {

IMPLEMENT_DYNCREATE(IMP_base, CCmdTarget)

BEGIN_MESSAGE_MAP(IMP_UI_base, IMP_base)
    ON_UPDATE_COMMAND_UI(42159, &IMP_UI_base::OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(42160, &IMP_UI_base::OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(42192, &IMP_UI_base::OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(45037, &IMP_UI_base::OnUpdateAlwaysEnabled)
    ON_NOTIFY(1425, 2035, &IMP_UI_base::OnThemeControl)
END_MESSAGE_MAP()

const IMP_UI_base::SkinFiles IMP_UI_base::kSkins[8] = {
    {u"Vista.cjstyles", u"NormalBlack.INI", u"Office2007.dll", u"OFFICE2007BLACK.INI"},
    {u"Office2007.cjstyles", u"NormalBlue.INI", u"Office2007.dll", u"OFFICE2007BLUE.INI"},
    {u"Office2007.cjstyles", u"NormalAqua.INI", u"Office2007.dll", u"OFFICE2007AQUA.INI"},
    {u"Office2007.cjstyles", u"NormalSilver.INI", u"Office2007.dll", u"OFFICE2007SILVER.INI"},
    {u"Office2007.cjstyles", u"NormalSilver.INI", u"Windows7.dll", u"WINDOWS7BLUE.INI"},
    {u"Office2007.cjstyles", u"NormalSilver.INI", u"Office2010.dll", u"OFFICE2010BLUE.INI"},
    {u"Office2007.cjstyles", u"NormalBlack.INI", u"Office2010.dll", u"OFFICE2010BLACK.INI"},
    {u"Office2007.cjstyles", u"NormalSilver.INI", u"Office2010.dll", u"OFFICE2010SILVER.INI"},
};

namespace {

COrvantaPanesManager* PanesOf(CQVMDIFrame* frame)
{
    return frame ? dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager()) : nullptr;
}

// Redraws what shows the new look: the bars, the paint manager's metrics, the frame.
void RefreshLook(CQVMDIFrame* frame)
{
    if (frame == nullptr)
        return;
    if (CXTPCommandBars* bars = frame->GetCommandBars())
        bars->GetImageManager()->RefreshAll();
    XTPPaintManager()->RefreshMetrics();
    if (frame->GetSafeHwnd() != nullptr)
        ::RedrawWindow(frame->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

} // namespace

IMP_UI_base::IMP_UI_base(CQVMDIFrame* frame) : IMP_base(frame) {}

CString IMP_UI_base::GetThemeSection() const
{
    CString section;
    section.Format(u"%s-Theme", m_pFrame ? m_pFrame->GetAppActiveLangCommandBarsRegKey().GetString() : u"");
    return section;
}

BOOL IMP_UI_base::CreateUI()
{
    CWinApp* app = AfxGetApp();
    const int theme = app ? int(app->GetProfileInt(GetThemeSection(), u"CurrentTheme", m_nTheme)) : m_nTheme;
    SetTheme(theme);

    int skin = kDefaultSkin;
    std::vector<BYTE> data;
    if (qvcore::ReadUserOrMachineValue(qvcore::kCommonKey, u"SkinType", data) && !data.empty())
        skin = data[0];
    SetSkin(skin, TRUE);

    if (CXTPCommandBars* bars = m_pFrame ? m_pFrame->GetCommandBars() : nullptr) {
        CXTPCommandBarsOptions* options = bars->GetCommandBarsOptions();
        options->bShowContextMenuAccelerators = TRUE;
        options->bAutoHideUnusedPopups = TRUE;
        options->ShowKeyboardCues(2);
        // Chinese, Japanese, Korean and Thai interfaces type digits through the input method.
        if (auto* qvApp = dynamic_cast<CQVApp*>(app)) {
            const WORD primary = WORD(qvApp->GetActiveLanguageData().lcid & 0x3FF);
            if (primary == 4 || primary == 17 || primary == 18 || primary == 30)
                options->bUseAltNumPadKeys = TRUE;
        }
    }
    return TRUE;
}

void IMP_UI_base::SetTheme(int theme)
{
    m_nTheme = theme;
    if (CWinApp* app = AfxGetApp()) {
        const CString section = GetThemeSection();
        app->WriteProfileString(section, nullptr, nullptr);
        app->WriteProfileInt(section, u"CurrentTheme", theme);
    }
    CXTPPaintManager::SetTheme(theme);
    if (COrvantaPanesManager* panes = PanesOf(m_pFrame))
        panes->onThemeChanged(m_pFrame);
    RefreshLook(m_pFrame);
}

CString IMP_UI_base::GetSkinFolder()
{
    WCHAR path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    CString name(path);
    const int slash = name.ReverseFind(u'\\');
    return slash > 0 ? name.Left(slash + 1) : CString(u"\\");
}

void IMP_UI_base::SetSkin(int nIndex, BOOL bSave)
{
    if (nIndex >= 0 && nIndex < 8) {
        const SkinFiles& files = kSkins[nIndex];
        const CString folder = GetSkinFolder();
        XTPSkinManager()->LoadSkin(folder + files.skin, files.skinIni);
        if (m_nTheme == 5) {
            // The theme images load from the program's folder by full path, never by search.
            if (HMODULE images = ::LoadLibraryW(folder + files.images))
                CXTPOffice2007Theme::SetImageHandle(images, files.imagesIni);
        }
    }
    // Headless there is no desktop composition: the skin applies to all but the frame, and to
    // the frame only when the frame asks for it.
    XTPSkinManager()->SetApplyOptions(7);
    m_nSkin = nIndex;
    if (COrvantaPanesManager* panes = PanesOf(m_pFrame))
        panes->onStyleChanged(m_pFrame);
    if (m_pFrame != nullptr)
        m_pFrame->OnStyleChanged(nIndex);
    if (bSave) {
        qvcore::WriteSettingDword(HKEY_CURRENT_USER, qvcore::kCommonKey, u"SkinType", DWORD(nIndex));
        if (m_pFrame != nullptr && m_pFrame->GetSafeHwnd() != nullptr)
            m_pFrame->SendMessage(WM_SYSCOLORCHANGE, 0, 0);
        RefreshLook(m_pFrame);
    }
}

void IMP_UI_base::CreateGalleryItems()
{
    m_galleries.CreateGalleryItems(m_pFrame ? m_pFrame->GetCommandBars() : nullptr);
}

BOOL IMP_UI_base::OnCreateControl(XTP_COMMANDBARS_CREATECONTROL* cc)
{
    if (cc == nullptr)
        return FALSE;
    const UINT id = UINT(cc->nID);
    switch (id) {
    case 42047:
    case 42147:
    case 42157:
    case 42204:
    case 42265:
        cc->controlType = xtpControlButtonPopup;
        cc->buttonStyle = XTPButtonStyle(2);
        return TRUE;
    case CQVDrawingGalleries::IdShapes:
    case CQVDrawingGalleries::IdInsertShapes:
    case CQVDrawingGalleries::IdTextArt:
    case CQVDrawingGalleries::IdShadows:
    case CQVDrawingGalleries::IdDashes:
    case CQVDrawingGalleries::IdArrows:
    case CQVDrawingGalleries::IdLineWeights:
        cc->pControl = m_galleries.CreateGalleryControl(id);
        return cc->pControl != nullptr;
    default:
        break;
    }
    if (!cc->bToolBar || cc->pCommandBar == nullptr)
        return FALSE;
    const UINT bar = cc->pCommandBar->GetBarID();
    if ((id == 55261 && bar == 23156) || (id == 55262 && bar == 23158)) {
        cc->controlType = xtpControlEdit;
        return TRUE;
    }
    if ((id == 23170 || id == 23171 || id == 23172) && bar == 23159) {
        cc->pControl = CQVBarComboBox::CreateFor(id);
        return cc->pControl != nullptr;
    }
    if (id == 55255 && bar == 23176) {
        cc->controlType = xtpControlComboBox;
        auto* combo = new CQVATComboBox();
        combo->SetID(int(id));
        cc->pControl = combo;
        return TRUE;
    }
    return FALSE;
}

namespace {

// A hidden bar of the frame's command bars named by string nName, loaded from tool bar nBar.
CXTPToolBar* AddHiddenBar(CQVMDIFrame* frame, UINT nName, XTPBarPosition position, UINT nBar)
{
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    if (bars == nullptr)
        return nullptr;
    CString name;
    name.LoadString(nName);
    CXTPToolBar* bar = bars->Add(name, position);
    if (bar == nullptr || !bar->LoadToolBar(nBar))
        return nullptr;
    bar->SetVisible(FALSE);
    return bar;
}

void RemoveControl(CXTPToolBar* bar, int id)
{
    CXTPControls* controls = bar->GetControls();
    for (int i = 0; i < controls->GetCount(); ++i)
        if (controls->GetAt(i)->GetID() == id) {
            controls->Remove(i);
            return;
        }
}

} // namespace

BOOL IMP_UI_base::CreateLaunchBar()
{
    CXTPToolBar* bar = AddHiddenBar(m_pFrame, 23587, xtpBarTop, 23183);
    if (bar == nullptr)
        return FALSE;
    // The running program's own button goes.
    const unsigned me = WhoAmI();
    const int index = me == 5 ? 0 : me == 4 ? 1 : me == 7 ? 2 : -1;
    if (index >= 0 && index < bar->GetControls()->GetCount())
        bar->GetControls()->Remove(index);
    return TRUE;
}

BOOL IMP_UI_base::CreateFieldBars()
{
    if (!AddHiddenBar(m_pFrame, 23588, xtpBarTop, 23159) || !AddHiddenBar(m_pFrame, 23589, xtpBarBottom, 23158))
        return FALSE;
    CXTPToolBar* navigation = AddHiddenBar(m_pFrame, 23590, xtpBarTop, 23156);
    if (navigation == nullptr)
        return FALSE;
    RemoveControl(navigation, 45027);
    RemoveControl(navigation, 45028);
    return AddHiddenBar(m_pFrame, 23591, xtpBarBottom, 23176) != nullptr;
}

BOOL IMP_UI_base::CreateImageBar() { return AddHiddenBar(m_pFrame, 23592, xtpBarTop, 23178) != nullptr; }

void IMP_UI_base::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void IMP_UI_base::OnThemeControl(tagNMHDR* pNotify, LRESULT* pResult)
{
    // The control passes the theme it was set to.
    const int theme = pNotify ? *reinterpret_cast<const int*>(pNotify) : m_nTheme;
    SetTheme(theme);
    if (m_pFrame != nullptr)
        m_pFrame->OnThemeChanged(theme);
    if (pResult != nullptr)
        *pResult = 1;
}

} // namespace NSCommandHandler
