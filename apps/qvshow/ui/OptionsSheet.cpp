#include "apps/qvshow/ui/OptionsSheet.h"

#include "apps/qvshow/doc/Settings.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/panes/PaneBase.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"

namespace {

constexpr int kNewSlide = 55072, kBlackSlide = 55074, kPopupMenu = 55073, kStatusBar = 55205;
constexpr int kOnlyMain = 55201, kLanguage = 55204, kUserDictionary = 55202;
constexpr UINT kSpellingChanged = 2038;

int Flag(const std::u16string& value) { return value == u"1" ? 1 : 0; }

int Index(const std::u16string& value)
{
    int n = 0;
    for (char16_t c : value) {
        if (c < u'0' || c > u'9' || n > 100000)
            return 0;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace

CPOptionsPropertySheet::CPOptionsPropertySheet(int page) : startPage(page) { Load(); }

void CPOptionsPropertySheet::Load()
{
    const CPGlobalSettings& s = CPGlobalSettings::Instance();
    newSlideDialog = s.newSlideDialog;
    blackSlide = s.blackSlide;
    popupMenu = s.popupMenu;
    statusBar = s.statusBar;
    if (CWinApp* app = AfxGetApp()) {
        language = int(app->GetProfileInt(u"Options", u"Language", 0));
        onlyMainDictionary = int(app->GetProfileInt(u"Options", u"Use Only Main Dictionary", 0));
        userDictionary = app->GetProfileString(u"Options", u"User Dictionary", u"").GetString();
    }
}

void CPOptionsPropertySheet::SetValues(const std::vector<std::pair<int, std::u16string>>& values)
{
    for (const auto& [id, value] : values) {
        switch (id) {
        case kNewSlide: newSlideDialog = Flag(value); break;
        case kBlackSlide: blackSlide = Flag(value); break;
        case kPopupMenu: popupMenu = Flag(value); break;
        case kStatusBar: statusBar = Flag(value); break;
        case kOnlyMain: onlyMainDictionary = Flag(value); break;
        case kLanguage: language = Index(value); break;
        case kUserDictionary: userDictionary = value; break;
        default: break;
        }
    }
}

INT_PTR CPOptionsPropertySheet::DoModal()
{
    CString caption;
    if (!caption.LoadString(kCaption) || caption.IsEmpty())
        caption = u"Options";
    for (;;) {
        HeadlessAnswer answer;
        if (!HeadlessScriptTake(caption.GetString(), u"", &answer)) {
            HeadlessLog(std::u16string(u"sheet \"") + caption.GetString() + u"\" cancelled: no one to answer it");
            return IDCANCEL;
        }
        SetValues(answer.values);
        if (answer.button == int(kReset)) {
            Load();
            continue;
        }
        return answer.button == IDOK ? IDOK : IDCANCEL;
    }
}

void CPOptionsPropertySheet::Apply(CWnd* mainFrame)
{
    CPGlobalSettings& s = CPGlobalSettings::Instance();
    s.SetNewSlideDialog(newSlideDialog);
    s.SetBlackSlide(blackSlide);
    s.SetPopupMenu(popupMenu);
    s.SetStatusBar(statusBar);
    auto* frame = dynamic_cast<CQVMDIFrame*>(mainFrame);
    if (CXProgressStatusBar* bar = frame ? frame->GetStatusbar() : nullptr; bar && bar->GetSafeHwnd()) {
        bar->ShowWindow(statusBar ? SW_SHOW : SW_HIDE);
        frame->RecalcLayout();
    }
    // The speller takes the spelling values too.
    s.SetLanguage(language);
    s.SetUseOnlyMainDictionary(onlyMainDictionary);
    s.SetUserDictionary(userDictionary);
    if (mainFrame && mainFrame->GetSafeHwnd()) {
        PaneNotify notify{PaneNotifySpelling, &language};
        mainFrame->SendMessage(kSpellingChanged, 0, LPARAM(&notify));
    }
}

void RunOptions(CWnd* mainFrame, int startPage)
{
    CPOptionsPropertySheet sheet(startPage);
    if (sheet.DoModal() == IDOK)
        sheet.Apply(mainFrame);
}
