#include "apps/qvshow/ui/SlideCommands.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/UndoCommand.h"
#include "apps/qvshow/ui/MinuteEdit.h"
#include "apps/qvshow/ui/PropsHook.h"
#include "apps/qvshow/ui/SlideLayouts.h"
#include "apps/qvshow/ui/SlideTransDlg.h"
#include "apps/qvshow/ui/SlideZoomDlg.h"
#include "apps/qvshow/doc/SaveToImage.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Locale.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "apps/qvshow/ui/ColorSchemeSheet.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/ShowSettings.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/ControlGallery.h"

#include <algorithm>

namespace {
constexpr WORD kFlagClick = 0x0001, kFlagHidden = 0x0004, kFlagAutomatic = 0x0400;
constexpr LPARAM kHintHidden = 0x10008;

// The transition record as a slide keeps it after a change of its advance time (-1: none).
void SetTime(CPAnimationSettings& a, int seconds)
{
    if (seconds < 0) {
        a.flags = WORD(a.flags & ~kFlagAutomatic);
        a.advanceTime = 0;
    } else {
        a.flags = WORD(a.flags | kFlagAutomatic);
        a.advanceTime = seconds;
    }
}
} // namespace

// ---- slides ----

IMPLEMENT_DYNAMIC(IMP_commands_selection_slide, IMP_commands_base)

BEGIN_MESSAGE_MAP(IMP_commands_selection_slide, IMP_commands_base)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_slide::kLayoutGallery, &IMP_commands_selection_slide::OnUpdateSlides)
    ON_NOTIFY(IMP_commands_selection_slide::kGalleryPick, IMP_commands_selection_slide::kLayoutGallery,
              &IMP_commands_selection_slide::OnLayoutPicked)
    ON_UPDATE_COMMAND_UI(40359, &IMP_commands_selection_slide::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(17295, &IMP_commands_selection_slide::OnUpdateAlways)
    ON_COMMAND(IMP_commands_selection_slide::kCmdFormatBackground, &IMP_commands_selection_slide::OnFormatBackground)
    ON_COMMAND(IMP_commands_selection_slide::kCmdSlideUp, &IMP_commands_selection_slide::OnSlideUp)
    ON_COMMAND(IMP_commands_selection_slide::kCmdSlideDown, &IMP_commands_selection_slide::OnSlideDown)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_slide::kCmdSlideUp, &IMP_commands_selection_slide::OnUpdateSlides)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_slide::kCmdSlideDown, &IMP_commands_selection_slide::OnUpdateSlides)
    ON_COMMAND(IMP_commands_selection_slide::kCmdSlideDelete, &IMP_commands_selection_slide::OnDelete)
    ON_COMMAND(IMP_commands_selection_slide::kCmdColorScheme, &IMP_commands_selection_slide::OnColorScheme)
    ON_COMMAND(IMP_commands_selection_slide::kCmdSaveSlideToImage, &IMP_commands_selection_slide::OnSaveSlideToImage)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_slide::kCmdSlideDelete, &IMP_commands_selection_slide::OnUpdateDelete)
END_MESSAGE_MAP()

IMP_commands_selection_slide::~IMP_commands_selection_slide() = default;

void IMP_commands_selection_slide::OnFormatBackground()
{
    CPShowPropsHook* hook = CPShowPropsHook::CreateSlidePropsHook(m_selection);
    if (!hook)
        return;
    hook->RunSheet(nullptr, 0);
    hook->Delete();
}

void IMP_commands_selection_slide::OnUpdateSlides(CCmdUI* pCmdUI) { pCmdUI->Enable(m_selection->GetSlideCount() > 0); }

void IMP_commands_selection_slide::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void IMP_commands_selection_slide::OnLayoutPicked(tagNMHDR* pNotify, LRESULT*)
{
    if (!pNotify)
        return;
    const UINT item = *reinterpret_cast<const UINT*>(pNotify);
    int layout = 0;
    for (int row = 0; row < qvshow::layoutgrid::kRows; ++row)
        if (qvshow::layoutgrid::ResourceOfRow(row) == item)
            layout = qvshow::layoutgrid::CodeOfRow(row);
    m_lastLayout = layout;
    m_selection->SetSlidesLayout(layout); // the request's result stays 0
}

void IMP_commands_selection_slide::OnSlideUp()
{
    if (CPSlide* slide = m_selection->GetCurrentSlide())
        slide->MoveBy(-1);
}

void IMP_commands_selection_slide::OnSlideDown()
{
    if (CPSlide* slide = m_selection->GetCurrentSlide())
        slide->MoveBy(1);
}

void IMP_commands_selection_slide::OnDelete()
{
    if (m_selection->GetSlideCount() > 0)
        m_selection->DeleteSlides(1);
}

void IMP_commands_selection_slide::OnUpdateDelete(CCmdUI* pCmdUI)
{
    CPDoc* doc = m_selection->GetDocument();
    pCmdUI->Enable(doc->CurrentCollection() == doc->Slides() && doc->Slides()->GetCount() > 0);
}

void IMP_commands_selection_slide::OnSaveSlideToImage()
{
    CPSlide* current = m_selection->GetCurrentSlide();
    if (!current)
        return;
    IQVImage* image = nullptr;
    if (FAILED(CoCreateInstance(CLSID_QVImage, nullptr, CLSCTX_INPROC_SERVER, IID_IQVImage,
                                reinterpret_cast<void**>(&image))) ||
        !image)
        return;
    image->SetLocaleID(LONG(GetUserDefaultLCID()));
    BSTR filter = nullptr;
    image->GetSaveString(&filter);
    CFileDialog save(FALSE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter ? filter : u"", nullptr);
    SysFreeString(filter);
    if (save.DoModal() == IDOK) {
        // The path keeps its letter case: the file system tells capitals apart.
        const std::u16string path = save.GetPathName().GetString();
        const auto& page = m_selection->GetDocument()->Settings().pageSetup;
        CPImagePropertiesDlg size(page.width, page.height);
        if (size.DoModal() == IDOK) {
            CPSaveToImageManager saver(size.m_width, size.m_height);
            if (!saver.SaveSlideToFile(current, path))
                AfxMessageBox((CString(u"The picture ") + path.c_str() + u" could not be saved.").GetString(), MB_OK);
        }
    }
    image->Release();
}

void IMP_commands_selection_slide::OnColorScheme()
{
    CPSlide* current = m_selection->GetCurrentSlide();
    auto* master = current ? dynamic_cast<CPMasterSlide*>(current->IsMaster() ? current : current->GetMaster()) : nullptr;
    if (!current || !master)
        return;
    CPColorSchemes& standard = master->Schemes();
    const CPColorSchemes saved = standard;
    CPColorSchemeSheet sheet(standard, current->EffectiveColorScheme());
    const INT_PTR button = sheet.DoModal();
    if (button != IDOK && button != CPColorSchemeSheet::kApplyToSelection) {
        standard = saved; // a cancelled sheet keeps the list as it was
        return;
    }
    CPDoc* doc = m_selection->GetDocument();
    CPUndoCommandData* bracket = doc->AddUndoCommand(m_selection, 0, CPSelection::kUndoEdit, 1);
    if (button == IDOK) {
        if (doc->CurrentCollection() == doc->Masters()) {
            for (const auto& m : doc->Masters()->Elements())
                m->SetColorScheme(sheet.m_result, false);
        } else {
            master->SetColorScheme(sheet.m_result, false);
            for (const auto& slide : doc->Slides()->Elements())
                slide->SetColorScheme(CPColorScheme(), true);
        }
    } else {
        for (const auto& slide : m_selection->GetSlides()->Elements())
            slide->SetColorScheme(sheet.m_result, false);
    }
    if (bracket)
        bracket->End();
    doc->UpdateAllViews(nullptr, 0x10007);
}

// ---- transitions ----

IMPLEMENT_DYNAMIC(IMP_commands_selection_transition, IMP_commands_base)

BEGIN_MESSAGE_MAP(IMP_commands_selection_transition, IMP_commands_base)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_transition::kCmdTransition, &IMP_commands_selection_transition::OnUpdateShown)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_transition::kCmdApplyAll, &IMP_commands_selection_transition::OnUpdateShown)
    ON_COMMAND(IMP_commands_selection_transition::kCmdApplyAll, &IMP_commands_selection_transition::OnApplyAll)
    ON_COMMAND(IMP_commands_selection_transition::kCmdTransition, &IMP_commands_selection_transition::OnTransitionDialog)
    ON_COMMAND_RANGE(IMP_commands_selection_transition::kGalleryFirst, IMP_commands_selection_transition::kGalleryLast,
                     &IMP_commands_selection_transition::OnGallery)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_transition::kGallery, &IMP_commands_selection_transition::OnUpdateGallery)
    ON_NOTIFY(IMP_commands_selection_transition::kEditEntered, IMP_commands_selection_transition::kSpeedCombo,
              &IMP_commands_selection_transition::OnSpeedChosen)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_transition::kSpeedCombo, &IMP_commands_selection_transition::OnUpdateSpeed)
    ON_COMMAND(IMP_commands_selection_transition::kCmdClick, &IMP_commands_selection_transition::OnClick)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_transition::kCmdClick, &IMP_commands_selection_transition::OnUpdateClick)
    ON_COMMAND(IMP_commands_selection_transition::kCmdAutomatic, &IMP_commands_selection_transition::OnAutomatic)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_transition::kCmdAutomatic,
                         &IMP_commands_selection_transition::OnUpdateAutomatic)
    ON_COMMAND(IMP_commands_selection_transition::kCmdHide, &IMP_commands_selection_transition::OnHide)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_transition::kCmdHide, &IMP_commands_selection_transition::OnUpdateHide)
    ON_NOTIFY(IMP_commands_selection_transition::kEditEntered, IMP_commands_selection_transition::kCmdTimeEdit,
              &IMP_commands_selection_transition::OnTimeEntered)
    ON_NOTIFY(IMP_commands_selection_transition::kSpinUp, IMP_commands_selection_transition::kCmdTimeEdit,
              &IMP_commands_selection_transition::OnTimeStepped)
    ON_NOTIFY(IMP_commands_selection_transition::kSpinDown, IMP_commands_selection_transition::kCmdTimeEdit,
              &IMP_commands_selection_transition::OnTimeStepped)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_transition::kCmdTimeEdit,
                         &IMP_commands_selection_transition::OnUpdateTimeEdit)
END_MESSAGE_MAP()

IMP_commands_selection_transition::~IMP_commands_selection_transition() = default;

int IMP_commands_selection_transition::TypeOfCommand(UINT id)
{
    if (id >= 40428 && id <= 40435)
        return int(id - 40428) + 18;
    if (id >= 40408 && id <= 40411)
        return int(id - 40408) + 26;
    static constexpr std::pair<UINT, int> kSingles[] = {
        {40407, 13}, {40421, 3},  {40422, 4},  {40444, 8},  {40453, 2},  {40436, 15}, {40437, 16}, {40438, 17},
        {40439, 14}, {40452, 1},  {40445, 6},  {40446, 7},  {40447, 5},  {40448, 12}, {40449, 9},  {40450, 11},
        {40451, 10}, {40460, 30},
    };
    for (const auto& [command, type] : kSingles)
        if (command == id)
            return type;
    return 0;
}

template <typename Change> void IMP_commands_selection_transition::ForSelected(Change change)
{
    CPDoc* doc = m_selection->GetDocument();
    CPUndoCommandData* bracket = doc->AddUndoCommand(m_selection, 0, CPSelection::kUndoEdit, 1);
    for (const auto& slide : m_selection->GetSlides()->Elements()) {
        CPAnimationSettings a = slide->Animation();
        change(a);
        slide->SetAnimationWithUndo(a);
    }
    if (bracket)
        bracket->End();
}

void IMP_commands_selection_transition::RefreshShown()
{
    bool first = true;
    for (const auto& slide : m_selection->GetSlides()->Elements()) {
        const CPAnimationSettings& a = slide->Animation();
        const int time = (a.flags & kFlagAutomatic) ? a.advanceTime : -1;
        if (first) {
            m_speed = a.speed;
            m_type = a.effect;
            m_time = time;
            m_click = (a.flags & kFlagClick) != 0;
            m_automatic = (a.flags & kFlagAutomatic) != 0;
            first = false;
            continue;
        }
        if (a.speed != m_speed)
            m_speed = -1;
        if (a.effect != m_type)
            m_type = -1;
        if (time != m_time)
            m_time = -1;
        m_click = m_click && (a.flags & kFlagClick);
        m_automatic = m_automatic && (a.flags & kFlagAutomatic);
    }
}

void IMP_commands_selection_transition::OnUpdateShown(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection->GetSlideCount() > 0);
    RefreshShown();
}

void IMP_commands_selection_transition::OnApplyAll()
{
    CPDoc* doc = m_selection->GetDocument();
    CPUndoCommandData* bracket = doc->AddUndoCommand(m_selection, 0, CPSelection::kUndoEdit, 1);
    auto apply = [&](CPSlide* slide) {
        CPAnimationSettings a = slide->Animation();
        a.effect = m_type < 0 ? a.effect : m_type;
        a.speed = m_speed < 0 ? a.speed : m_speed;
        a.flags = WORD(m_click ? (a.flags | kFlagClick) : (a.flags & ~kFlagClick));
        SetTime(a, m_automatic ? m_time : -1);
        slide->SetAnimationWithUndo(a);
    };
    for (const auto& slide : doc->Slides()->Elements()) {
        apply(slide.get());
        if (CPSlide* master = slide->GetMaster())
            apply(master);
    }
    if (bracket)
        bracket->End();
}

void IMP_commands_selection_transition::OnTransitionDialog()
{
    CPSlide* current = m_selection->GetCurrentSlide();
    if (!current)
        return;
    const CPAnimationSettings& a = current->Animation();
    CPSlideTransDlg dlg;
    dlg.m_type = a.effect;
    dlg.m_speed = a.speed;
    dlg.m_click = (a.flags & kFlagClick) != 0;
    dlg.SetAdvanceTime((a.flags & kFlagAutomatic) != 0 ? a.advanceTime : -1);
    if (dlg.DoModal() != IDOK)
        return;
    const int type = dlg.m_type, speed = dlg.m_speed;
    const bool click = dlg.m_click != 0;
    const long long time = dlg.GetAdvanceTime();
    const int seconds = time < 0 ? -1 : int(std::min<long long>(time, 0x7FFFFFFF));
    auto apply = [&](CPSlide* slide) {
        CPAnimationSettings s = slide->Animation();
        s.effect = type;
        s.speed = speed;
        s.flags = WORD(click ? (s.flags | kFlagClick) : (s.flags & ~kFlagClick));
        SetTime(s, seconds);
        slide->SetAnimationWithUndo(s);
    };
    CPDoc* doc = m_selection->GetDocument();
    CPUndoCommandData* bracket = doc->AddUndoCommand(m_selection, 0, CPSelection::kUndoEdit, 1);
    if (dlg.m_applyAll) {
        for (const auto& slide : doc->Slides()->Elements()) {
            apply(slide.get());
            if (CPSlide* master = slide->GetMaster())
                apply(master);
        }
    } else {
        for (const auto& slide : m_selection->GetSlides()->Elements())
            apply(slide.get());
    }
    if (bracket)
        bracket->End();
}

void IMP_commands_selection_transition::OnGallery(UINT nID)
{
    m_type = TypeOfCommand(nID);
    ForSelected([&](CPAnimationSettings& a) { a.effect = m_type; });
}

void IMP_commands_selection_transition::OnUpdateGallery(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection->GetSlideCount() > 0);
    auto* gallery = dynamic_cast<CXTPControlGallery*>(CXTPControl::FromUI(pCmdUI));
    if (!gallery)
        return;
    RefreshShown();
    int checked = -1;
    for (UINT id = kGalleryFirst; m_type >= 0 && id <= kGalleryLast && checked < 0; ++id)
        if (TypeOfCommand(id) == m_type)
            checked = int(id);
    gallery->SetCheckedItem(checked);
}

void IMP_commands_selection_transition::OnSpeedChosen(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
    auto* combo = pNotify ? dynamic_cast<CXTPControlComboBox*>(reinterpret_cast<NMXTPCONTROL*>(pNotify)->pControl) : nullptr;
    if (!combo || combo->GetCurSel() < 0)
        return;
    m_speed = combo->GetCurSel();
    ForSelected([&](CPAnimationSettings& a) { a.speed = m_speed; });
}

void IMP_commands_selection_transition::OnUpdateSpeed(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection->GetSlideCount() > 0);
    auto* combo = dynamic_cast<CXTPControlComboBox*>(CXTPControl::FromUI(pCmdUI));
    if (!combo)
        return;
    RefreshShown();
    combo->SetCurSel(m_speed >= 0 && m_speed < combo->GetCount() ? m_speed : -1);
}

void IMP_commands_selection_transition::OnClick()
{
    m_click = !m_click;
    ForSelected([&](CPAnimationSettings& a) { a.flags = WORD(m_click ? (a.flags | kFlagClick) : (a.flags & ~kFlagClick)); });
}

void IMP_commands_selection_transition::OnUpdateClick(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection->GetSlideCount() > 0);
    pCmdUI->SetCheck(m_click ? 1 : 0);
}

void IMP_commands_selection_transition::OnAutomatic()
{
    m_automatic = !m_automatic;
    ForSelected([&](CPAnimationSettings& a) { SetTime(a, m_automatic ? std::max(m_time, 0) : -1); });
}

void IMP_commands_selection_transition::OnUpdateAutomatic(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection->GetSlideCount() > 0);
    pCmdUI->SetCheck(m_automatic ? 1 : 0);
}

void IMP_commands_selection_transition::EnterTime(std::u16string_view text)
{
    m_time = int(std::min<long long>(CPMinuteEdit::Parse(text), 0x7FFFFFFF));
    m_automatic = true;
    ForSelected([&](CPAnimationSettings& a) { SetTime(a, m_time); });
}

void IMP_commands_selection_transition::StepTime(bool up)
{
    m_time = int(CPMinuteEdit::Step(std::max(m_time, 0), up));
    m_automatic = true;
    ForSelected([&](CPAnimationSettings& a) { SetTime(a, m_time); });
}

namespace {
CXTPControlEdit* EditOf(tagNMHDR* pNotify)
{
    return pNotify ? dynamic_cast<CXTPControlEdit*>(reinterpret_cast<NMXTPCONTROL*>(pNotify)->pControl) : nullptr;
}
} // namespace

void IMP_commands_selection_transition::OnTimeEntered(tagNMHDR* pNotify, LRESULT* pResult)
{
    CXTPControlEdit* edit = EditOf(pNotify);
    if (pResult)
        *pResult = 1;
    if (!edit)
        return;
    EnterTime(std::u16string_view(edit->GetEditText().GetString()));
    edit->SetEditText(CPMinuteEdit::Format(m_time).c_str());
}

void IMP_commands_selection_transition::OnTimeStepped(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
    if (!pNotify)
        return;
    StepTime(pNotify->code == kSpinUp);
    if (CXTPControlEdit* edit = EditOf(pNotify))
        edit->SetEditText(CPMinuteEdit::Format(m_time).c_str());
}

void IMP_commands_selection_transition::OnUpdateTimeEdit(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection->GetSlideCount() > 0);
    auto* edit = dynamic_cast<CXTPControlEdit*>(CXTPControl::FromUI(pCmdUI));
    if (!edit || edit->HasFocus())
        return;
    RefreshShown();
    edit->SetEditText(m_time < 0 ? CString(u"") : CString(CPMinuteEdit::Format(m_time).c_str()));
}

void IMP_commands_selection_transition::OnHide()
{
    bool allHidden = m_selection->GetSlideCount() > 0;
    for (const auto& slide : m_selection->GetSlides()->Elements())
        allHidden = allHidden && (slide->Animation().flags & kFlagHidden);
    ForSelected([&](CPAnimationSettings& a) {
        a.flags = WORD(allHidden ? (a.flags & ~kFlagHidden) : (a.flags | kFlagHidden));
    });
    m_selection->GetDocument()->UpdateAllViews(nullptr, kHintHidden);
}

void IMP_commands_selection_transition::OnUpdateHide(CCmdUI* pCmdUI)
{
    bool allHidden = m_selection->GetSlideCount() > 0;
    for (const auto& slide : m_selection->GetSlides()->Elements())
        allHidden = allHidden && (slide->Animation().flags & kFlagHidden);
    pCmdUI->Enable(m_selection->GetSlideCount() > 0);
    pCmdUI->SetCheck(allHidden ? 1 : 0);
}
