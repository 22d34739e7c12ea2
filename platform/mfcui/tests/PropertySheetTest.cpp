#include "platform/mfcui/PropertySheet.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT IDD_GENERAL = 210, IDD_VIEW = 211, IDD_SAVE = 212, IDS_OPTIONS = 4101;
constexpr int IDC_NAME = 1001, IDC_COUNT = 1002, IDC_RULER = 1003, IDC_MINUTES = 1004;

std::vector<std::string> g_events;
std::vector<std::u16string> g_messages;

int recordMessage(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

// A page that records what the sheet asks of it, as "<page>:<what>".
class CTestPage : public CPropertyPage {
public:
    CTestPage(UINT id, const char* name) : CPropertyPage(id), m_name(name) {}

    const char* m_name;
    BOOL m_vetoKill = FALSE;
    BOOL m_refuseActive = FALSE;
    BOOL m_vetoCancel = FALSE;
    BOOL m_refuseApply = FALSE;
    LRESULT m_next = 0;
    DWORD m_wizButtons = 0;

    BOOL OnInitDialog() override
    {
        log("init");
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override
    {
        log("set");
        if (m_wizButtons)
            static_cast<CPropertySheet*>(GetParent())->SetWizardButtons(m_wizButtons);
        return !m_refuseActive && CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        log("kill");
        return !m_vetoKill && CPropertyPage::OnKillActive();
    }
    BOOL OnApply() override
    {
        log("apply");
        return !m_refuseApply && CPropertyPage::OnApply();
    }
    void OnOK() override { log("ok"); }
    void OnCancel() override { log("cancel"); }
    BOOL OnQueryCancel() override
    {
        log("querycancel");
        return !m_vetoCancel;
    }
    LRESULT OnWizardNext() override
    {
        log("next");
        return m_next;
    }
    BOOL OnWizardFinish() override
    {
        log("finish");
        return TRUE;
    }

private:
    void log(const char* what) { g_events.push_back(std::string(m_name) + ":" + what); }
};

class CGeneralPage : public CTestPage {
public:
    CGeneralPage() : CTestPage(IDD_GENERAL, "General") {}
    CString m_title = u"Draft";
    int m_count = 3;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, m_title);
        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 1, 10);
    }
};

class CViewPage : public CTestPage {
public:
    CViewPage() : CTestPage(IDD_VIEW, "View") {}
    int m_ruler = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Check(pDX, IDC_RULER, m_ruler); }
};

class CSavePage : public CTestPage {
public:
    CSavePage() : CTestPage(IDD_SAVE, "Save") {}
    int m_minutes = 10;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, IDC_MINUTES, m_minutes); }
};

class PropertySheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        g_events.clear();
        g_messages.clear();
        qvmfc::SetMessageBoxHook(&recordMessage);
        sheet.AddPage(&general);
        sheet.AddPage(&view);
        sheet.AddPage(&save);
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        HeadlessScriptSetForTesting({});
    }

    BOOL ApplyEnabled() const { return ::IsWindowEnabled(::GetDlgItem(sheet.m_hWnd, ID_APPLY_NOW)); }

    CPropertySheet sheet{IDS_OPTIONS};
    CGeneralPage general;
    CViewPage view;
    CSavePage save;
};

using Events = std::vector<std::string>;

TEST_F(PropertySheetTest, OkSavesScriptedValuesOfEveryCreatedPage)
{
    EXPECT_EQ(sheet.GetPageCount(), 3);
    EXPECT_EQ(sheet.GetPage(1), &view);
    EXPECT_EQ(sheet.GetActivePage(), &general) << "the start page before the sheet is shown";
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{IDC_NAME, u"Report"}, {IDC_RULER, u"1"}}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(general.m_title, CString(u"Report"));
    EXPECT_EQ(view.m_ruler, 1) << "a page made to take a scripted value saves it too";
    EXPECT_EQ(g_events, (Events{"General:init", "General:set", "View:init", "General:kill", "General:apply", "General:ok", "View:apply", "View:ok"}));
    EXPECT_EQ(save.m_hWnd, nullptr);
    EXPECT_EQ(general.m_hWnd, nullptr) << "page windows end with the sheet";
    EXPECT_EQ(sheet.m_hWnd, nullptr);

    // Shown again, pages start afresh from their members.
    g_events.clear();
    HeadlessScriptSetForTesting({{u"Options", IDOK, {}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(general.m_title, CString(u"Report"));
    EXPECT_EQ(g_events, (Events{"General:init", "General:set", "General:kill", "General:apply", "General:ok"}));
}

TEST_F(PropertySheetTest, CancelDropsChangesAndMayBeRefused)
{
    HeadlessScriptSetForTesting({{u"Options", IDCANCEL, {{IDC_NAME, u"Changed"}}}});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(general.m_title, CString(u"Draft"));
    EXPECT_EQ(g_events, (Events{"General:init", "General:set", "General:querycancel", "General:cancel"}));

    // A refused cancel keeps the sheet open for the next answer.
    g_events.clear();
    general.m_vetoCancel = TRUE;
    HeadlessScriptSetForTesting({{u"Options", IDCANCEL, {}}, {u"Options", IDOK, {}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(g_events, (Events{"General:init", "General:set", "General:querycancel", "General:kill", "General:apply", "General:ok"}));
}

TEST_F(PropertySheetTest, InvalidValueKeepsThePageUntilCorrected)
{
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{IDC_COUNT, u"99"}}}, {u"Options", IDOK, {{IDC_COUNT, u"5"}}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(general.m_count, 5);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"Please enter an integer between 1 and 10.");
    EXPECT_EQ(g_events, (Events{"General:init", "General:set", "General:kill", "General:kill", "General:apply", "General:ok"}));

    // A page refusing to apply keeps the sheet open too.
    g_events.clear();
    view.m_refuseApply = TRUE;
    HeadlessScriptSetForTesting({{u"Options", IDOK, {{IDC_RULER, u"1"}}}});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(g_events, (Events{"General:init", "General:set", "View:init", "General:kill", "General:apply",
                                "General:ok", "View:apply", "General:querycancel", "General:cancel", "View:cancel"}));
    view.m_refuseApply = FALSE;

    // Without a further answer the sheet is cancelled.
    g_events.clear();
    general.m_vetoKill = TRUE;
    HeadlessScriptSetForTesting({{u"Options", IDOK, {}}});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(g_events.back(), "General:cancel");
}

TEST_F(PropertySheetTest, ActivationOrderAndVetoes)
{
    ASSERT_TRUE(sheet.Create());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_TRUE(sheet.SetActivePage(&general));
    EXPECT_EQ(g_events, (Events{"General:init", "General:set", "General:kill", "View:init", "View:set", "View:kill",
                                "General:set"}));
    EXPECT_TRUE(general.IsWindowVisible());
    EXPECT_FALSE(view.IsWindowVisible());
    EXPECT_EQ(reinterpret_cast<HWND>(sheet.SendMessage(PSM_GETCURRENTPAGEHWND)), general.m_hWnd);

    // The leaving page may refuse; so may the arriving one, and the old page comes back.
    g_events.clear();
    general.m_vetoKill = TRUE;
    EXPECT_FALSE(sheet.SetActivePage(2));
    EXPECT_EQ(save.m_hWnd, nullptr);
    general.m_vetoKill = FALSE;
    save.m_refuseActive = TRUE;
    EXPECT_FALSE(sheet.SetActivePage(2));
    EXPECT_EQ(sheet.GetActivePage(), &general);
    EXPECT_EQ(g_events, (Events{"General:kill", "General:kill", "Save:init", "Save:set", "General:set"}));
    EXPECT_FALSE(sheet.SetActivePage(7));

    // Removing the active page hands over to the next one.
    EXPECT_TRUE(sheet.SetActivePage(1));
    sheet.RemovePage(&view);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(view.m_hWnd, nullptr);
    EXPECT_EQ(sheet.GetActivePage(), &general) << "the Save page refuses, so the one before takes over";
    sheet.DestroyWindow();
}

TEST_F(PropertySheetTest, ClickOnAPagesTabShowsThePage)
{
    ASSERT_TRUE(sheet.Create());
    // The tabs stand in a row over the pages, each its title's width and 8 pixels each side.
    HDC dc = ::GetDC(sheet.m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
    CString first;
    general.GetWindowText(first);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, first.GetString(), first.GetLength(), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(sheet.m_hWnd, dc);
    ASSERT_FALSE(first.IsEmpty());
    g_events.clear();
    struct Click {
        int x;
        int page; // shown after it
    };
    const int second = 7 + int(size.cx) + 16 + 4;
    for (const Click& c : {Click{second, 1}, Click{second, 1}, Click{10, 0}}) {
        sheet.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, 15));
        EXPECT_EQ(sheet.GetActiveIndex(), c.page) << c.x;
    }
    EXPECT_EQ(g_events, (Events{"General:kill", "View:init", "View:set", "View:kill", "General:set"}));
    sheet.DestroyWindow();
}

TEST_F(PropertySheetTest, ModifiedPagesEnableApply)
{
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION));
    EXPECT_FALSE(sheet.IsWindowVisible());
    EXPECT_FALSE(ApplyEnabled());
    general.SetModified();
    EXPECT_TRUE(ApplyEnabled());
    general.SetModified(FALSE);
    EXPECT_FALSE(ApplyEnabled());

    general.SetModified();
    g_events.clear();
    ::SetWindowTextW(::GetDlgItem(general.m_hWnd, IDC_NAME), u"Applied");
    EXPECT_TRUE(sheet.PressButton(PSBTN_APPLYNOW));
    EXPECT_EQ(general.m_title, CString(u"Applied"));
    EXPECT_EQ(g_events, (Events{"General:kill", "General:apply", "General:ok"}));
    EXPECT_FALSE(ApplyEnabled());
    EXPECT_FALSE(sheet.PressButton(PSBTN_APPLYNOW)) << "a disabled button cannot be pressed";
    EXPECT_NE(sheet.m_hWnd, nullptr) << "Apply keeps the sheet open";

    // OK on a modeless sheet ends it.
    EXPECT_TRUE(sheet.PressButton(PSBTN_OK));
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_EQ(general.m_hWnd, nullptr);

    // Without an Apply button there is nothing to enable.
    CPropertySheet plain(u"Plain");
    plain.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    CGeneralPage page;
    plain.AddPage(&page);
    ASSERT_TRUE(plain.Create());
    EXPECT_EQ(::GetDlgItem(plain.m_hWnd, ID_APPLY_NOW), nullptr);
    EXPECT_NE(::GetDlgItem(plain.m_hWnd, IDOK), nullptr);
    plain.DestroyWindow();
}

TEST_F(PropertySheetTest, WizardStepsThroughPagesToFinish)
{
    sheet.SetWizardMode();
    general.m_wizButtons = PSWIZB_NEXT;
    view.m_wizButtons = PSWIZB_BACK | PSWIZB_NEXT;
    save.m_wizButtons = PSWIZB_BACK | PSWIZB_FINISH;
    HeadlessScriptSetForTesting({{u"Options", ID_WIZNEXT, {}},
                                 {u"Options", ID_WIZFINISH, {}}, // not enabled yet: ignored
                                 {u"Options", ID_WIZNEXT, {{IDC_RULER, u"1"}}},
                                 {u"Options", ID_WIZFINISH, {}}});
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(view.m_ruler, 1);
    EXPECT_EQ(g_events, (Events{"General:init", "General:set", "General:next", "General:kill", "View:init", "View:set",
                                "View:next", "View:kill", "Save:init", "Save:set", "Save:finish"}));

    // A page may jump to another page by its template id, or stay.
    g_events.clear();
    general.m_next = IDD_SAVE;
    HeadlessScriptSetForTesting({{u"Options", ID_WIZNEXT, {}}, {u"Options", IDCANCEL, {}}});
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(g_events, (Events{"General:init", "General:set", "General:next", "General:kill", "Save:init", "Save:set",
                                "Save:querycancel", "General:cancel", "Save:cancel"}));
}

// A sheet that keeps Back and Next in step with the page, on top of the sheet's own page change.
class CSteppingSheet : public CPropertySheet {
public:
    CSteppingSheet() : CPropertySheet(u"Stepping") { SetWizardMode(); }
    LRESULT OnSetCurSel(WPARAM, LPARAM)
    {
        LRESULT result = Default();
        CWnd* back = GetDlgItem(ID_WIZBACK);
        CWnd* next = GetDlgItem(ID_WIZNEXT);
        if (back != nullptr && next != nullptr) {
            next->EnableWindow(GetActiveIndex() != GetPageCount() - 1);
            back->EnableWindow(GetActiveIndex() != 0);
        }
        return result;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSteppingSheet, CPropertySheet)
    ON_MESSAGE(PSM_SETCURSEL, &CSteppingSheet::OnSetCurSel)
END_MESSAGE_MAP()

TEST_F(PropertySheetTest, DerivedSheetSeesPageChangesThroughItsMessageMap)
{
    CSteppingSheet stepping;
    stepping.AddPage(&general);
    stepping.AddPage(&view);
    ASSERT_TRUE(stepping.Create());
    stepping.SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    EXPECT_TRUE(stepping.SetActivePage(1));
    EXPECT_EQ(stepping.GetActivePage(), &view);
    EXPECT_TRUE(stepping.GetDlgItem(ID_WIZBACK)->IsWindowEnabled());
    EXPECT_FALSE(stepping.GetDlgItem(ID_WIZNEXT)->IsWindowEnabled()) << "the last page";
    EXPECT_TRUE(stepping.PressButton(PSBTN_BACK));
    EXPECT_EQ(stepping.GetActiveIndex(), 0);
    stepping.DestroyWindow();
}

TEST(PropertySheet, WithoutPagesOrTemplatesNothingIsShown)
{
    CPropertySheet empty(u"Empty");
    EXPECT_EQ(empty.DoModal(), -1);
    CPropertySheet broken(u"Broken");
    CPropertyPage missing(999u);
    broken.AddPage(&missing);
    broken.AddPage(&missing);
    EXPECT_EQ(broken.GetPageCount(), 1);
    HeadlessLogTakeForTesting();
    EXPECT_EQ(broken.DoModal(), -1);
    EXPECT_EQ(broken.m_hWnd, nullptr);
    EXPECT_FALSE(HeadlessLogTakeForTesting().empty());
}

} // namespace

namespace {

// A page of the general template under a title of its own.
class CTitledPage : public CPropertyPage {
public:
    explicit CTitledPage(const char16_t* title) : CPropertyPage(IDD_GENERAL) { m_strCaption = title; }
};

TEST(PropertySheetTabs, TabsThatDoNotFitGoOnInMoreRowsAndEachShowsItsPage)
{
    std::vector<std::unique_ptr<CTitledPage>> pages;
    CPropertySheet sheet(u"Many");
    for (const char16_t* title : {u"General settings", u"Spelling and grammar", u"Colours of the page",
                                  u"Files and folders", u"Automatic corrections", u"Messages shown"})
        pages.push_back(std::make_unique<CTitledPage>(title));
    for (auto& p : pages)
        sheet.AddPage(p.get());
    ASSERT_TRUE(sheet.Create());
    RECT client, page;
    sheet.GetClientRect(&client);
    sheet.GetActivePage()->GetWindowRect(&page);
    ::MapWindowPoints(nullptr, sheet.m_hWnd, reinterpret_cast<POINT*>(&page), 2);
    ASSERT_GE(page.top, 7 + 2 * 21) << "two rows of tabs at least over the pages";
    // A click anywhere on a row of tabs: every page is reached, none beyond the sheet.
    std::vector<bool> reached(pages.size());
    for (int y = 7 + 10; y < page.top; y += 21)
        for (int x = 8; x < client.right; x += 10) {
            sheet.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            reached[size_t(sheet.GetActiveIndex())] = true;
            // The row of the current tab moves next to the pages: scan from the top again.
            if (std::find(reached.begin(), reached.end(), false) == reached.end())
                break;
        }
    EXPECT_EQ(std::count(reached.begin(), reached.end(), true), std::ptrdiff_t(pages.size()));
    sheet.DestroyWindow();
}

} // namespace
