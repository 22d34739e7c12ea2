// The field property sheet: its pages by control type, the order in which they load, start,
// are checked and applied, the field's notification codes, transport sessions, and the page
// base inside a sheet and a wizard.
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/OrvantaTaskPanelBase.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/prop/QVPropPage.h"
#include "libs/qvcore/prop/QVPropSheet.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using R = CQVPropSheet::PageRole;
using Log = std::vector<std::string>;

// Indexed by page role, so the names must stand in the order of the PageRole values.
const char* const kNames[] = {"general", "color", "font",  "border",     "alignment",
                              "line",    "check", "list",  "attributes", "number"};

// A page that writes what happens to it; refuse names the step it refuses.
class CLogPage : public CQVPropPage {
public:
    CLogPage(R role, Log& log) : CQVPropPage(23111), m_role(role), m_log(log) {}
    // Logging from the destructor makes the order in which a sheet deletes its pages visible. The
    // log is held by reference and must outlive the page.
    ~CLogPage() override { m_log.push_back(std::string("delete ") + kNames[m_role]); }
    BOOL OnLoadFromItem(CQVOleRectItem*) override { return Step("load"); }
    void OnInitPage() override
    {
        // The answer is dropped because this step returns nothing: setting refuse to "init" would
        // have no effect.
        Step("init");
        CQVPropPage::OnInitPage();
    }
    BOOL OnLeavePage() override { return Step("leave"); }
    BOOL OnApplyToItem(CQVOleRectItem*) override { return Step("apply"); }
    // Writes the entry before answering, so a refused step still shows in the log. With refuse set
    // to "load", the page logs its load and returns FALSE; an empty refuse matches no step.
    BOOL Step(const char* what)
    {
        m_log.push_back(std::string(what) + " " + kNames[m_role]);
        return refuse != what;
    }
    std::string refuse;
    R m_role;
    Log& m_log;
};

class CLogCell : public CQVCell {
public:
    explicit CLogCell(Log& log, int type) : m_log(log), m_type(type) {}
    int GetFieldControlType() const override { return m_type; }
    // Adds the page's position in the sheet, not its role: with control type 1 the number page has
    // role 9 but sits at index 8. A notice without a page logs the code alone, as in "notify 1".
    BOOL OnPSNotify(UINT code, CXPropSheetDialog* sheet, CWnd* page) override
    {
        std::string line = "notify " + std::to_string(code);
        if (page)
            for (int i = 0; i < sheet->GetPageCount(); ++i)
                if (sheet->GetPage(i)->GetDlg() == page)
                    line += " " + std::to_string(i);
        m_log.push_back(line);
        return TRUE;
    }
    void Close(OLECLOSE) override { m_log.push_back("close"); }
    BOOL DoVerb(LONG verb, CView*, LPMSG) override
    {
        m_log.push_back("verb " + std::to_string(verb));
        return TRUE;
    }
    void Invalidate(CView*) override { m_log.push_back("redraw"); }
    Log& m_log;
    int m_type;
};

// Gives each test a main window, the language library as resource source and a hook that makes
// logging pages.
class FieldSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        ASSERT_NE(m_language, nullptr);
        // Kept so that TearDown can put it back; the dialog templates 23110 and 23111 are looked
        // up through the handle set next.
        m_oldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_language);
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Main"));
        app.m_pMainWnd = frame;
        pages.clear();
        // Remembers each page by role so a test can set its refuse. The map does not own the
        // pages: the sheet deletes them, and a later sheet in the same test overwrites the
        // entries.
        hook.emplace(qvcore::seams::Get().createFieldPage, [this](int role, CQVOleRectItem*) -> CQVPropPage* {
            auto* page = new CLogPage(R(role), log);
            pages[role] = page;
            return page;
        });
    }
    void TearDown() override
    {
        // The lambda captures this fixture, so it must be gone before the fixture is. A test may
        // have reset it already; resetting an empty optional does nothing.
        hook.reset();
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        // Cleared before the frame is destroyed: MFC takes the loss of the main window as the end
        // of the program and posts a quit message, which would reach the next test.
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
        // The old handle comes back before the library is freed, so the resource handle does not
        // point to an unloaded module.
        AfxSetResourceHandle(m_oldResource);
        ::FreeLibrary(m_language);
    }
    std::vector<std::string> PageNames(CQVPropSheet& sheet)
    {
        std::vector<std::string> names;
        // The cast holds only for sheets whose pages came from the fixture's hook.
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            names.push_back(kNames[static_cast<CLogPage*>(sheet.GetPage(i))->m_role]);
        return names;
    }
    // Hands out the entries and empties the log, so each check sees only what happened since the
    // last call.
    Log Take()
    {
        Log out;
        out.swap(log);
        return out;
    }

    CWinApp app{u"QvCorePropTest"};
    CFrameWnd* frame = nullptr;
    HMODULE m_language = nullptr;
    HINSTANCE m_oldResource = nullptr;
    Log log;
    std::map<int, CLogPage*> pages;
    // Optional because it is filled in SetUp and a test may end it early.
    std::optional<qvcore::seams::Override<decltype(qvcore::seams::Hooks::createFieldPage)>> hook;
};

TEST_F(FieldSheet, TheControlTypeChoosesTheSeventhPageAndTheStartPageFollows)
{
    // start is the page asked for when the sheet is built, startAfter the one it reports once its
    // pages are chosen.
    struct Case {
        int type;
        int start;
        size_t count;
        const char* seventh;
        UINT startAfter;
    };
    // Types 2 and 3 share the list page. A start below the seventh page, such as 3 or 1, is left
    // alone. With type 9 the 7 stays although only eight pages exist, so it now means the last
    // one, number.
    const Case cases[] = {
        {0, 7, 8, "attributes", 6}, // no own page: page 7 named attributes, now index 6
        {0, 3, 8, "attributes", 3},
        {1, 7, 9, "check", 7},
        {2, 7, 9, "list", 7},
        {3, 1, 9, "list", 1},
        {9, 7, 8, "attributes", 7}, // an unknown type adds nothing and keeps the number
    };
    for (const Case& c : cases) {
        CLogCell cell(log, c.type);
        CQVPropSheet sheet(frame, &cell, nullptr, c.start);
        const auto names = PageNames(sheet);
        ASSERT_EQ(names.size(), c.count) << c.type;
        EXPECT_EQ(names[0], "general");
        EXPECT_EQ(names[5], "line");
        EXPECT_EQ(names[6], c.seventh) << c.type;
        EXPECT_EQ(names.back(), "number");
        EXPECT_EQ(sheet.GetStartPage(), c.startAfter) << c.type;
        Take();
    }
}

TEST_F(FieldSheet, OKLoadsStartsChecksAndAppliesInOrderWithTheFieldsCodes)
{
    auto* doc = new CQVDoc;
    // Keeps the framework from deleting the document, which the test checks after the sheet is
    // gone and then deletes itself.
    doc->m_bAutoDelete = FALSE;
    CLogCell cell(log, 1);
    {
        CQVPropSheet sheet(frame, &cell, doc, 0);
        EXPECT_EQ(doc->GetSessionCount(), 1); // no data source open: the sheet holds a session
        EXPECT_EQ(Take(), Log{"notify 1"});
        // Answers the modal dialog in place of a user: the sheet with template 23110 gets OK.
        HeadlessScriptSetForTesting({{u"#23110", IDOK, {}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
        // Each stage finishes for all nine pages before the next begins, and its notices follow in
        // index order. The page order is not the same throughout: starting takes alignment before
        // border, while loading, leaving and applying take border first. Closing the field, the
        // verb and the redraw come once, at the very end.
        const Log expected = {
            "load general", "load attributes", "load check", "load font", "load color", "load line", "load border",
            "load alignment", "load number",
            "notify 5 0", "notify 5 1", "notify 5 2", "notify 5 3", "notify 5 4", "notify 5 5", "notify 5 6",
            "notify 5 7", "notify 5 8",
            "init general", "init attributes", "init check", "init font", "init color", "init line",
            "init alignment", "init border", "init number",
            "notify 2 0", "notify 2 1", "notify 2 2", "notify 2 3", "notify 2 4", "notify 2 5", "notify 2 6",
            "notify 2 7", "notify 2 8",
            "leave general", "leave attributes", "leave check", "leave font", "leave color", "leave line",
            "leave border", "leave alignment", "leave number",
            "notify 6 0", "notify 6 1", "notify 6 2", "notify 6 3", "notify 6 4", "notify 6 5", "notify 6 6",
            "notify 6 7", "notify 6 8",
            "apply general", "apply attributes", "apply check", "apply font", "apply color", "apply line",
            "apply border", "apply alignment", "apply number",
            "notify 4 0", "notify 4 1", "notify 4 2", "notify 4 3", "notify 4 4", "notify 4 5", "notify 4 6",
            "notify 4 7", "notify 4 8",
            "close", "verb -1", "redraw",
        };
        EXPECT_EQ(Take(), expected);
    }
    // Deletion has an order of its own, with general next to last, and notice 3 follows when no
    // page is left. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Take(), (Log{"delete number", "delete attributes", "delete check", "delete font", "delete color",
                           "delete line", "delete border", "delete general", "delete alignment", "notify 3"}));
    EXPECT_EQ(doc->GetSessionCount(), 0);
    delete doc;
}

TEST_F(FieldSheet, RefusalsStopTheirStage)
{
    // Type 0 brings neither a check nor a list page, so attributes is loaded right after general.
    CLogCell cell(log, 0);
    {
        // A page that refuses loading leaves the rest unloaded and no notice 5.
        CQVPropSheet sheet(frame, &cell, nullptr, 0);
        // The pages exist as soon as the sheet is constructed, so refusals can be set before
        // DoModal.
        pages[R::kAttributes]->refuse = "load";
        pages[R::kFont]->refuse = "apply";
        Take();
        HeadlessScriptSetForTesting({{u"#23110", IDOK, {}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
        const Log got = Take();
        const Log loads(got.begin(), got.begin() + 2);
        EXPECT_EQ(loads, (Log{"load general", "load attributes"}));
        // Third entry overall: loading ended at the refusal, yet the sheet still went on to start
        // its pages and could be closed with OK.
        EXPECT_EQ(got[2], "init general");
        EXPECT_EQ(std::count(got.begin(), got.end(), "notify 5 0"), 0);
        // Applying stops at the font page: no notice 4, no redraw.
        EXPECT_NE(std::find(got.begin(), got.end(), "apply font"), got.end());
        // In a full run color is applied directly after font, so its absence shows that the stage
        // ended there.
        EXPECT_EQ(std::find(got.begin(), got.end(), "apply color"), got.end());
        EXPECT_EQ(std::find(got.begin(), got.end(), "redraw"), got.end());
    }
    // Drops what the first sheet logged while it was destroyed.
    Take();
    {
        // A page that refuses to be left keeps the sheet open: nothing is applied then.
        CQVPropSheet sheet(frame, &cell, nullptr, 0);
        pages[R::kColor]->refuse = "leave";
        Take();
        // Two answers for one dialog: the color page refuses the first, OK, so the sheet stays
        // open and takes the second, Cancel, which is what DoModal returns.
        HeadlessScriptSetForTesting({{u"#23110", IDOK, {}}, {u"#23110", IDCANCEL, {}}});
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
        const Log got = Take();
        EXPECT_NE(std::find(got.begin(), got.end(), "leave color"), got.end());
        // Line follows color when pages are left in turn; the refusal also keeps back notice 6,
        // which comes after the whole stage.
        EXPECT_EQ(std::find(got.begin(), got.end(), "leave line"), got.end());
        EXPECT_EQ(std::find(got.begin(), got.end(), "notify 6 0"), got.end());
        EXPECT_EQ(std::find(got.begin(), got.end(), "apply general"), got.end());
    }
}

// A wizard that names its field but no document.
class CTestWizard : public CXPropWizardDialog, public CQVFieldWizardHost {
public:
    CTestWizard(CWnd* parent, CQVOleRectItem* item) : CXPropWizardDialog(23110, parent), m_item(item) {}
    // Returning null forces a page to find the document through the wizard's field instead.
    CQVDoc* GetWizardDocument() const override { return nullptr; }
    CQVOleRectItem* GetWizardItem() const override { return m_item; }
    CQVOleRectItem* m_item;
};

TEST_F(FieldSheet, APageKnowsItsSheetOrItsWizardAndTheirDocument)
{
    hook.reset(); // sheets without pages of their own
    auto* doc = new CQVDoc;
    doc->m_bAutoDelete = FALSE;
    // On the heap because the document holds it from AddItem on; the test takes it out again
    // before deleting it, and only then deletes the document.
    auto* cell = new CLogCell(log, 0);
    doc->AddItem(cell);

    // A page without a parent window belongs to nothing, and both lookups must answer null.
    CQVPropPage loose(23111);
    EXPECT_EQ(loose.GetDocument(), nullptr);
    EXPECT_EQ(loose.GetPropSheet(), nullptr);

    {
    // The block makes the sheet, the wizard and their pages go before the field and the document
    // they point to.
    CQVPropSheet sheet(frame, cell, doc, 0);
    ASSERT_TRUE(sheet.Create(23110, frame));
    CQVPropPage page(23111);
    ASSERT_TRUE(page.Create(23111, &sheet));
    EXPECT_EQ(page.GetPropSheet(), &sheet);
    EXPECT_EQ(page.GetWizard(), nullptr);
    EXPECT_EQ(page.GetDocument(), doc);

    CTestWizard wizard(frame, cell);
    ASSERT_TRUE(wizard.Create(23110, frame));
    CQVPropPage step(23111);
    // Marks the page as a wizard's before its window is created; it then finds the wizard and
    // reports no sheet.
    step.m_bWizardPage = 1;
    ASSERT_TRUE(step.Create(23111, &wizard));
    EXPECT_EQ(step.GetWizard(), &wizard);
    EXPECT_EQ(step.GetPropSheet(), nullptr);
    EXPECT_EQ(step.GetDocument(), doc); // the wizard has none: its field's

    // The page's only child is a label: no control takes the focus, which stays where it was.
    ::SetFocus(frame->m_hWnd);
    EXPECT_FALSE(step.SetFocusToFirstControl());
    EXPECT_EQ(::GetFocus(), frame->m_hWnd);

    // Each page's window goes before its parent's, because destroying a parent window also
    // destroys its children.
    step.DestroyWindow();
    wizard.DestroyWindow();
    page.DestroyWindow();
    sheet.DestroyWindow();
    }
    doc->RemoveItem(cell);
    delete cell;
    delete doc;
}

TEST(TaskPanelBase, HasNoBrushUntilOneIsMade)
{
    COrvantaTaskPanelBase panel;
    // A GDI object with nothing attached gives a null handle. The brush made next belongs to the
    // member, which frees it with the panel.
    EXPECT_EQ(panel.m_brush.GetSafeHandle(), nullptr);
    EXPECT_TRUE(panel.m_brush.CreateSolidBrush(RGB(1, 2, 3)));
}

} // namespace
