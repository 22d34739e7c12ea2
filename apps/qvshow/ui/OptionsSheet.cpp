/*
 * Runs the options sheet: RunOptions builds it, shows it modally and calls Apply when it closes
 * with IDOK. The view and spelling pages keep their values in plain members. Load fills these from
 * the stored settings, DoDataExchange moves them between members and controls, and Apply hands
 * them to CPGlobalSettings. What is typed on these two pages therefore stays in the controls and
 * members until Apply, which relies on the exchange done when the sheet is closed with OK.
 */
#include "apps/qvshow/ui/OptionsSheet.h"

#include "apps/qvshow/doc/Settings.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/panes/PaneBase.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvspell/Speller.h"

namespace {

constexpr int kNewSlide = 55072, kBlackSlide = 55074, kPopupMenu = 55073, kStatusBar = 55205;
constexpr int kOnlyMain = 55201, kUserDictionary = 55202, kBrowse = 55203, kLanguage = 55204;
constexpr int kTabControl = 12320;
constexpr UINT kSpellingChanged = 2038, kStrReset = 17313, kStrClose = 17314, kStrDictionaryTypes = 10168,
               kStrAllFiles = 61442;

// The fallback stands in both for a string that fails to load and for one that loads empty, so a
// resource without the text still gives a usable caption.
CString Text(UINT id, const char16_t* fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        text = fallback;
    return text;
}

} // namespace

// ---- the view page ----

CPOptionViewPage::CPOptionViewPage() : CXHelpPropertyPage(IDD) { m_psp.dwFlags &= ~PSP_HASHELP; }

CPOptionViewPage::~CPOptionViewPage() = default;

void CPOptionViewPage::Load()
{
    const CPGlobalSettings& s = CPGlobalSettings::Instance();
    newSlideDialog = s.newSlideDialog;
    blackSlide = s.blackSlide;
    popupMenu = s.popupMenu;
    statusBar = s.statusBar;
    // UpdateData needs existing controls, and a property page gets its window when it is first
    // shown. Before that the members alone are set, and the page's first exchange displays them.
    if (m_hWnd)
        UpdateData(FALSE);
}

void CPOptionViewPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, kNewSlide, newSlideDialog);
    DDX_Check(pDX, kBlackSlide, blackSlide);
    DDX_Check(pDX, kPopupMenu, popupMenu);
    DDX_Check(pDX, kStatusBar, statusBar);
}

// ---- the spelling page ----

CPSpellOption::CPSpellOption() : CXHelpPropertyPage(IDD) { m_psp.dwFlags &= ~PSP_HASHELP; }

CPSpellOption::~CPSpellOption() = default;

// Without an application object the three members keep the values they have.
void CPSpellOption::Load()
{
    // As stored: the settings' language may be one the speller has instead.
    if (CWinApp* app = AfxGetApp()) {
        language = int(app->GetProfileInt(u"Options", u"Language", 0));
        onlyMainDictionary = int(app->GetProfileInt(u"Options", u"Use Only Main Dictionary", 0));
        userDictionary = app->GetProfileString(u"Options", u"User Dictionary", u"");
    }
    if (m_hWnd)
        UpdateData(FALSE);
}

BOOL CPSpellOption::OnInitDialog()
{
    // With another application class, or without a speller, the list stays empty and the rest of
    // the page still works.
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    CSpeller* speller = app ? app->GetSpeller() : nullptr;
    if (HWND box = ::GetDlgItem(m_hWnd, kLanguage); box && speller) {
        const std::vector<std::u16string> names = speller->enumSpellLanguages();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].empty())
                continue;
            const LRESULT at = ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
            // The speller's index travels as item data because the position in the list can differ
            // from it: of the names "A", "" and "B" the empty one is skipped, so B may stand at
            // position 1 but carries 2.
            if (at >= 0)
                ::SendMessageW(box, CB_SETITEMDATA, WPARAM(at), LPARAM(i));
        }
    }
    // The base class comes last: its OnInitDialog runs the first exchange towards the controls,
    // and DoDataExchange can select the stored language just when the list is already filled.
    return CXHelpPropertyPage::OnInitDialog();
}

void CPSpellOption::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, kOnlyMain, onlyMainDictionary);
    DDX_Text(pDX, kUserDictionary, userDictionary);
    HWND box = ::GetDlgItem(m_hWnd, kLanguage);
    const int count = int(::SendMessageW(box, CB_GETCOUNT, 0, 0));
    if (!pDX->m_bSaveAndValidate) {
        // A language that the list lacks leaves pick at -1, which clears the selection. On the way
        // back no selection means that language is left alone, so OK writes the stored number
        // again instead of replacing it.
        int pick = -1;
        for (int i = 0; i < count; ++i)
            if (int(::SendMessageW(box, CB_GETITEMDATA, WPARAM(i), 0)) == language)
                pick = i;
        ::SendMessageW(box, CB_SETCURSEL, WPARAM(pick), 0);
    } else if (const int sel = int(::SendMessageW(box, CB_GETCURSEL, 0, 0)); sel >= 0) {
        language = int(::SendMessageW(box, CB_GETITEMDATA, WPARAM(sel), 0));
    }
}

// The types hold the description and the extension, separated by a line feed. "Dictionaries\n.dic"
// with "All Files" gives "Dictionaries|*.dic|All Files|*.*||" and the extension ".dic"; the double
// bar ends the list for the file dialog.
CString CPSpellOption::DictionaryFilter(const CString& types, const CString& allFiles, CString& extension)
{
    CString description;
    AfxExtractSubString(description, types.GetString(), 0, u'\n');
    AfxExtractSubString(extension, types.GetString(), 1, u'\n');
    CString filter = description;
    filter += u"|*";
    filter += extension;
    filter += u"|";
    filter += allFiles;
    filter += u"|*.*||";
    return filter;
}

BOOL CPSpellOption::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) != kBrowse || HIWORD(wParam) != BN_CLICKED)
        return CXHelpPropertyPage::OnCommand(wParam, lParam);
    CString current, types, extension;
    // The dialog starts from the text now in the box, which may be newer than userDictionary,
    // since the member changes at the next exchange.
    GetDlgItemText(kUserDictionary, current);
    types.LoadString(kStrDictionaryTypes);
    const CString filter = DictionaryFilter(types, Text(kStrAllFiles, u"All Files (*.*)"), extension);
    // The file dialog expects the default extension without its dot, so ".dic" becomes "dic"; an
    // empty one is passed as null.
    const CString defaultExtension = extension.Left(1) == u"." ? extension.Mid(1) : extension;
    CFileDialog dialog(TRUE, defaultExtension.IsEmpty() ? nullptr : defaultExtension.GetString(), current.GetString(),
                       OFN_LONGNAMES | OFN_PATHMUSTEXIST, filter.GetString(), this);
    // The choice goes into the control alone, so cancelling the sheet still discards it.
    if (dialog.DoModal() == IDOK)
        SetDlgItemText(kUserDictionary, dialog.GetPathName().GetString());
    return TRUE;
}

// ---- the sheet ----

CPOptionsPropertySheet::CPOptionsPropertySheet(CWnd* parent, int startPage)
    : CXHelpPropertySheet(Text(kCaption, u"Options").GetString(), dynamic_cast<CQVMDIFrame*>(parent) ? parent : nullptr,
                          UINT(startPage)),
      recent(1)
{
    // The other two pages clear this flag in their own constructors; here it is done from outside
    // for the recent-files page.
    recent.m_psp.dwFlags &= ~PSP_HASHELP;
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    // The order must match kPageView, kPageRecentFiles and kPageSpelling, since startPage is an
    // index into the pages as added. The pages are members of the sheet and so live as long as it
    // does.
    AddPage(&view);
    AddPage(&recent);
    AddPage(&spelling);
    view.Load();
    spelling.Load();
}

CPOptionsPropertySheet::~CPOptionsPropertySheet() = default;

BOOL CPOptionsPropertySheet::OnInitDialog()
{
    const BOOL result = CXHelpPropertySheet::OnInitDialog();
    HWND ok = ::GetDlgItem(m_hWnd, IDOK), tab = ::GetDlgItem(m_hWnd, kTabControl);
    // Without a tab control the active page gives the left edge instead.
    if (!tab && GetActivePage())
        tab = GetActivePage()->m_hWnd;
    if (ok && tab) {
        RECT okRect{}, tabRect{};
        ::GetWindowRect(ok, &okRect);
        ::GetWindowRect(tab, &tabRect);
        // Window rectangles are in screen coordinates, but a child window is placed in its
        // parent's client coordinates. The size needs no conversion: an OK button from 200 to 275
        // gives a width of 75.
        POINT okAt{okRect.left, okRect.top}, tabAt{tabRect.left, tabRect.top};
        ::ScreenToClient(m_hWnd, &okAt);
        ::ScreenToClient(m_hWnd, &tabAt);
        HWND button = ::CreateWindowExW(0, u"BUTTON", Text(kStrReset, u"Reset").GetString(),
                                        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, tabAt.x, okAt.y,
                                        okRect.right - okRect.left, okRect.bottom - okRect.top, m_hWnd,
                                        reinterpret_cast<HMENU>(INT_PTR(kReset)), nullptr, nullptr);
        ::SendMessageW(button, WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    }
    return result;
}

BOOL CPOptionsPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kReset && HIWORD(wParam) == BN_CLICKED) {
        Reload();
        return TRUE;
    }
    return CXHelpPropertySheet::OnCommand(wParam, lParam);
}

void CPOptionsPropertySheet::Reload()
{
    view.Load();
    spelling.Load();
    recent.LoadVarsFromRegistry();
    // A page that was not yet shown has no controls to refresh; its members are already reloaded.
    if (recent.m_hWnd)
        recent.UpdateData(FALSE);
    if (HWND cancel = m_hWnd ? ::GetDlgItem(m_hWnd, IDCANCEL) : nullptr)
        ::SetWindowTextW(cancel, Text(kStrClose, u"Close").GetString());
}

void CPOptionsPropertySheet::Apply(CWnd* mainFrame)
{
    CPGlobalSettings& s = CPGlobalSettings::Instance();
    s.SetNewSlideDialog(view.newSlideDialog);
    s.SetBlackSlide(view.blackSlide);
    s.SetPopupMenu(view.popupMenu);
    s.SetStatusBar(view.statusBar);
    auto* frame = dynamic_cast<CQVMDIFrame*>(mainFrame);
    // The bar is switched at once, and the layout is recalculated so that the frame's other
    // windows take or give up its space.
    if (CXProgressStatusBar* bar = frame ? frame->GetStatusbar() : nullptr; bar && bar->GetSafeHwnd()) {
        bar->ShowWindow(view.statusBar ? SW_SHOW : SW_HIDE);
        frame->RecalcLayout();
    }
    // The speller takes the spelling values too.
    s.SetLanguage(spelling.language);
    s.SetUseOnlyMainDictionary(spelling.onlyMainDictionary);
    s.SetUserDictionary(spelling.userDictionary.GetString());
    if (mainFrame && mainFrame->GetSafeHwnd()) {
        // The record and the language are locals whose addresses go into the message. That works
        // because SendMessage returns after the receiver has finished; a posted message would find
        // them gone.
        int language = spelling.language;
        PaneNotify notify{PaneNotifySpelling, &language};
        mainFrame->SendMessage(kSpellingChanged, 0, LPARAM(&notify));
    }
}

void RunOptions(CWnd* mainFrame, int startPage)
{
    CPOptionsPropertySheet sheet(mainFrame, startPage);
    if (sheet.DoModal() == IDOK)
        sheet.Apply(mainFrame);
}
