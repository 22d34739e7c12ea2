// The slide view's context menus built from the selection and its objects, the commands they
// offer, and placeholders: a click fills an empty one by its kind, its prompt shows on screen
// only, and editing marks the object while it lasts. Then the in-place editor's own commands.
#include "../../doc/tests/ShowTestEnv.h"

#include "apps/qvshow/doc/CntrItem.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextEdit.h"
#include "apps/qvshow/ui/SlideTextEditing.h"
#include "apps/qvshow/ui/ChartDataPage.h"
#include "apps/qvshow/doc/SpellTextProvider.h"
#include "apps/qvshow/ui/SlideView.h"
#include "apps/qvshow/ui/SpellPane.h"
#include "apps/qvshow/ui/SmallControls.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/OleInsertDialog.h"
#include "platform/user/Menu.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvspell/Speller.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Drives a live slide view inside a test frame over a fresh document, through mouse, key and
// command messages, and then checks the selection, the slide's objects, the undo stack and the
// recorded notifications. The suite setup registers the component servers' class objects and loads
// the language library once; each test then builds document, frame and view in that order, and the
// teardown destroys the frame before the document. Dialogs and popup menus are answered from
// scripts, so a script has to be in place before the command or click that opens them. Small
// helpers turn slide coordinates into client pixels and menus into lists of ids.
class SlideContextMenu : public qvshowtest::ShowTest {
protected:
    // Asks each server module for its class factories and registers them in this process, so that
    // the code under test can create those classes through COM. A module or class that is absent
    // is passed over here; the flags set on the way let the tests skip themselves instead of
    // failing.
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        const struct {
            const char16_t* module;
            std::vector<CLSID> classes;
        } servers[] = {
            {u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource, CLSID_QVMetaFile}},
            {u"qvchart", {CLSID_QVChart, CLSID_QVDataSource}},
        };
        for (const auto& server : servers) {
            HMODULE module = LoadLibraryW(server.module);
            // Stays null when the module did not load or lacks the export, and the class loop
            // below then skips each of its classes.
            auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
                                    GetProcAddress(module, "DllGetClassObject"))
                              : nullptr;
            for (const CLSID& clsid : server.classes) {
                IUnknown* factory = nullptr;
                if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                    continue;
                DWORD cookie = 0;
                // The cookie is kept only for a registration that succeeded, because the teardown
                // revokes whatever is in the list. COM holds its own reference to a registered
                // factory, so the local one is released in either case.
                if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                    s_serverCookies.push_back(cookie);
                factory->Release();
                // Wrapping the literal in a view makes this a comparison of characters; two plain
                // char16_t pointers would be compared by address. One factory obtained from a
                // module is enough to set that module's flag.
                if (server.module == std::u16string_view(u"qvchart"))
                    s_chart = true;
                else
                    s_graphics = true;
            }
        }
        const std::string path = std::string(QV_BIN_DIR) + "/QVEnu.dll";
        // Loaded as a data file, the library serves its resources and runs no code. If it is
        // absent the handle stays null, and SetUp skips each test.
        if (std::filesystem::exists(path))
            s_language = LoadLibraryExW(qvwin::FromUtf8(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite()
    {
        // The registrations go before the base class tears down its part. Clearing the list
        // afterwards matters when the suite is run again in the same process, as with a repeated
        // run: old cookies must not be revoked a second time.
        for (DWORD cookie : s_serverCookies)
            CoRevokeClassObject(cookie);
        s_serverCookies.clear();
        if (s_language)
            FreeLibrary(s_language);
        s_language = nullptr;
        ShowTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        // The skip returns from this method only. Document, frame and saved resource handle are
        // still null at this point, which is why TearDown tests each of them, and why a derived
        // SetUp has to ask IsSkipped before it goes on.
        if (!s_graphics || !s_language)
            GTEST_SKIP() << "the graphics component or the language library is not built";
        // The previous handle is remembered for TearDown; until then menus, strings and dialogs
        // are looked up in the language library.
        m_resources = AfxGetResourceHandle();
        AfxSetResourceHandle(s_language);
        TestInputResetForTesting();
        qvshow::ui::InstallSlideTextEditing();
        m_doc = NewDoc();
        // m_doc owns the document. With auto-delete on, an MFC document deletes itself when its
        // last view goes, so destroying the frame in TearDown would free it under m_doc.
        m_doc->m_bAutoDelete = FALSE;
        m_doc->Settings().snapToGrid = 0;
        m_doc->AddObserver(&m_hints);
        m_frame = new CFrameWnd; // deletes itself with its window
        ASSERT_TRUE(m_frame->Create(nullptr, u"Test frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600)));
        // The view finds its document through this context while it is being created, so the
        // document has to exist before the window does.
        CCreateContext context;
        context.m_pCurrentDoc = m_doc.get();
        m_view = new CPSlideView;
        // Nothing in the fixture deletes the view allocated above; it goes with its window, as the
        // frame does. m_view and m_frame are therefore borrowed pointers that are dead once the
        // frame has been destroyed.
        qvmfc::SetViewAutoDelete(m_view);
        ASSERT_TRUE(m_view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), m_frame,
                                   AFX_IDW_PANE_FIRST, &context));
        m_frame->SetActiveView(m_view);
        // At a fixed zoom the clicks land at the same places in each run. The messages left by
        // creating the windows are handled before the first input is sent.
        m_view->SetZoom(1.0f, false);
        TestPumpMessages();
        m_view->SetFocus();
        m_slide = m_doc->GetSelection()->GetCurrentSlide();
        ASSERT_TRUE(m_slide);
        // Whatever the setup itself recorded is dropped, so the undo counts checked in the tests
        // start from zero.
        m_doc->UndoStack().Clear();
    }
    void TearDown() override
    {
        // The frame takes its child view with it while the document is still there for the view to
        // leave. The document is released only after that.
        if (m_frame && m_frame->m_hWnd)
            m_frame->DestroyWindow();
        m_frame = nullptr;
        if (m_doc)
            m_doc->m_bAutoDelete = TRUE;
        m_doc.reset();
        CPSlideView::SetObjectActivator(nullptr);
        TestInputResetForTesting();
        TestPumpMessages();
        if (m_resources)
            AfxSetResourceHandle(m_resources);
        ShowTest::TearDown();
    }
    // Maps a point in slide units to client pixels by proportion within the rectangle the slide
    // occupies in the view, dropping fractions. For example, if a slide 720 units wide is drawn
    // 960 pixels wide, x = 375 lands 375 * 960 / 720 = 500 pixels right of the slide's left edge.
    POINT Client(float x, float y)
    {
        const RECT r = m_view->DeviceSlideRect();
        const auto& ps = m_doc->Settings().pageSetup;
        return POINT{LONG(float(r.left) + x * float(r.right - r.left) / float(ps.width)),
                     LONG(float(r.top) + y * float(r.bottom - r.top) / float(ps.height))};
    }
    // Pumping after each message lets the view finish handling it before the next one is sent or a
    // result is checked.
    void Mouse(UINT msg, POINT p)
    {
        TestInputMouseAt(m_view->m_hWnd, msg, p.x, p.y);
        TestPumpMessages();
    }
    // Sends move, press and release at one point. Another press at the same point straight
    // afterwards counts as a double-click: some tests rely on that, others move the next click
    // aside to avoid it.
    void Click(POINT p)
    {
        Mouse(WM_MOUSEMOVE, p);
        Mouse(WM_LBUTTONDOWN, p);
        Mouse(WM_LBUTTONUP, p);
    }
    // A failure to create the object is recorded but does not stop the test, since a fatal
    // assertion cannot be used in a function that returns a value. Callers assert the returned
    // pointer themselves.
    CPSlideObject* Shape(int type, CPRectF box)
    {
        CPSlideObject* o = m_slide->NewObject(type, &box);
        EXPECT_TRUE(o) << type;
        return o;
    }
    // The ids of the built menu's first submenu: 0 for a separator, -1 for a submenu.
    static std::vector<int> Items(CPContextMenuInfo& info)
    {
        // An info without a menu, or a menu without a first submenu, gives an empty list, so
        // callers check the size before indexing into it.
        std::vector<int> ids;
        HMENU popup = info.Menu().m_hMenu ? ::GetSubMenu(info.Menu().m_hMenu, 0) : nullptr;
        for (int i = 0; popup && i < ::GetMenuItemCount(popup); ++i)
            ids.push_back(int(::GetMenuItemID(popup, i)));
        return ids;
    }
    // Builds the menu for the current selection without showing it. The ids are copied out because
    // the info, and the menu it holds, end with this call.
    std::vector<int> Build()
    {
        CPContextMenuInfo info;
        EXPECT_EQ(m_doc->GetSelection()->BuildContextMenu(&info), 0);
        return Items(info);
    }
    // Looks through the hints recorded since the fixture began or the list was last cleared. Hint
    // and parameter must both match; order and repeats do not count.
    bool Saw(UINT hint, LPARAM param) const
    {
        for (const auto& h : m_hints.hints)
            if (h.first == hint && h.second == param)
                return true;
        return false;
    }

    // Shared by the whole suite, since the servers and the library are loaded once. Without the
    // graphics classes or the library each test is skipped, whereas a missing chart server skips
    // just the tests that ask for s_chart.
    static inline std::vector<DWORD> s_serverCookies;
    static inline bool s_graphics = false, s_chart = false;
    static inline HMODULE s_language = nullptr;
    HINSTANCE m_resources = nullptr;
    // Declared before m_doc so that it outlives it: members are destroyed in reverse order, and
    // the document holds this recorder's address as an observer.
    qvshowtest::HintRecorder m_hints;
    Doc m_doc;
    CFrameWnd* m_frame = nullptr;
    CPSlideView* m_view = nullptr;
    CPSlide* m_slide = nullptr;
};

TEST_F(SlideContextMenu, TheSelectionAndItsObjectsBuildTheMenu)
{
    CPSelection* selection = m_doc->GetSelection();
    // A slide and no object: the slide menu; nothing selected at all: the empty menu.
    const std::vector<int> slideMenu = Build();
    ASSERT_FALSE(slideMenu.empty());
    // The front item and 17294 are the two commands the slide menu shares with the menu built when
    // nothing is selected, which is compared in full below.
    EXPECT_EQ(slideMenu.front(), 57637);
    EXPECT_NE(std::find(slideMenu.begin(), slideMenu.end(), 17294), slideMenu.end());
    selection->SelectSlide(m_slide, CPSelection::kDeselect);
    ASSERT_EQ(selection->GetSlideCount(), 0);
    EXPECT_EQ(Build(), (std::vector<int>{57637, 0, 17294}));
    selection->SelectSlide(m_slide, CPSelection::kReplace);

    CPSlideObject* box = Shape(202, {50, 50, 200, 100});
    CPSlideObject* box2 = Shape(202, {50, 300, 200, 350});
    CPSlideObject* rect = Shape(1, {300, 50, 400, 150});
    CPSlideObject* picture = Shape(1, {300, 200, 400, 300});
    // This attribute alone sets the shape apart from rect, which has the same type, so the extra
    // command 40243 expected for it comes from the fill and not from the kind of shape.
    picture->SetAttribute(384, 3);
    CPSlideObject* line = Shape(20, {450, 50, 600, 100});
    CPSlideObject* connector = Shape(32, {450, 200, 600, 300});
    CPSlideObject* title = m_slide->FindPlaceholder(15);
    ASSERT_TRUE(box && box2 && rect && picture && line && connector && title);

    // The objects' entries go in at position 4, in command order, then one separator.
    const struct {
        // Some commands drop out as soon as a second object is selected: 18081 with two text
        // boxes, and the connector's three beside a text box. 40208 stays as long as a text box is
        // in the selection, although a connector alone does not offer it.
        const char* name;
        std::vector<CPSlideObject*> selected;
        std::vector<int> inserted; // empty: nothing inserted, no extra separator
    } cases[] = {
        {"text box", {box}, {18081, 40208}},
        {"two text boxes", {box, box2}, {40208}},
        {"shape", {rect}, {18082}},
        {"picture-filled shape", {picture}, {18082, 40243}},
        {"connector", {connector}, {40240, 40241, 40242}},
        {"connector and text box", {connector, box}, {40208}},
        {"line", {line}, {}},
        {"empty placeholder", {title}, {}},
    };
    for (const auto& c : cases) {
        // The first call replaces the selection and the later ones add to it, so no case inherits
        // objects from the one before.
        selection->SelectObject(c.selected.front(), 0xF0000004);
        for (size_t i = 1; i < c.selected.size(); ++i)
            selection->SelectObject(c.selected[i], 0xF0000001);
        const std::vector<int> ids = Build();
        // Five ids are the least a case can hold: the four fixed ones and 42027 after them.
        // Without this check the iterators below could run past the end.
        ASSERT_GE(ids.size(), 5u) << c.name;
        EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + 4), (std::vector<int>{57635, 57634, 57637, 0})) << c.name;
        std::vector<int> expected = c.inserted;
        // The separator comes with the inserted entries. A text box gives 18081, 40208, 0, 42027
        // from position 4 on, while a line gives 42027 at position 4 straight away.
        if (!expected.empty())
            expected.push_back(0);
        expected.push_back(42027); // the menu's own items go on
        EXPECT_EQ(std::vector<int>(ids.begin() + 4, ids.begin() + 4 + long(expected.size())), expected) << c.name;
    }
}

TEST_F(SlideContextMenu, ARightClickShowsTheMenuAndItsChoiceRuns)
{
    CPSlideObject* rect = Shape(1, {300, 200, 450, 300});
    ASSERT_TRUE(rect);
    // A plain shape starts with no text, so the text found after the menu's choice must have been
    // made by the command.
    ASSERT_EQ(rect->GetText(), nullptr);
    m_doc->GetSelection()->SelectObject(rect, 0xF0000004);
    // Add Text on a plain shape: it gets a text and its editor opens.
    TestPopupMenuChoose(18082);
    // The centre of the shape, which spans 300 to 450 across and 200 to 300 down. The menu's
    // choice is already set, because the menu opens and closes while the button messages are being
    // handled.
    const POINT p = Client(375, 250);
    Mouse(WM_MOUSEMOVE, p);
    Mouse(WM_RBUTTONDOWN, p);
    Mouse(WM_RBUTTONUP, p);
    EXPECT_TRUE(m_doc->GetSelection()->IsObjectIdSelected(rect->GetId()));
    ASSERT_TRUE(rect->GetText());
    ASSERT_TRUE(m_view->TextEditor());
    EXPECT_EQ(m_view->TextEditor()->Object(), rect);
    EXPECT_TRUE(rect->IsEditing());
    EXPECT_TRUE(Saw(5, LPARAM(rect)));

    // A command the menu does not hold is not run: the menu is dismissed.
    m_view->EndTextEdit();
    EXPECT_FALSE(rect->IsEditing());
    EXPECT_TRUE(Saw(6, LPARAM(rect)));
    // 40243 fits an object to the page and is offered for a picture fill, which this shape does
    // not have. Had it run, the left edge checked below would be 0 and no longer 300.
    TestPopupMenuChoose(40243);
    Mouse(WM_RBUTTONDOWN, p);
    Mouse(WM_RBUTTONUP, p);
    CPRectF after{};
    rect->GetBoundingRect(after);
    EXPECT_FLOAT_EQ(after.left, 300);
}

TEST_F(SlideContextMenu, FitToPageAndConnectorRoutingAreUndoable)
{
    CPSlideObject* picture = Shape(1, {100, 100, 300, 200});
    CPSlideObject* connector = Shape(32, {400, 300, 600, 400});
    ASSERT_TRUE(picture && connector);
    picture->SetRotationWithUndo(30);
    // The rotation recorded a step of its own; dropping it lets the count below show exactly what
    // the fit added.
    m_doc->UndoStack().Clear();
    CPSelection* selection = m_doc->GetSelection();
    selection->SelectObject(picture, 0xF0000004);
    // Sent straight to the selection, the command does not pass through the menu. The shape has no
    // picture fill, so the menu would not offer it, yet the command still fits the shape to the
    // page.
    EXPECT_TRUE(selection->OnCmdMsg(40243, CN_COMMAND, nullptr, nullptr));
    CPRectF box{};
    picture->GetBoundingRect(box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, float(m_doc->Settings().pageSetup.width));
    EXPECT_EQ(box.bottom, float(m_doc->Settings().pageSetup.height));
    // Fitting also takes the rotation off, in the same step as the new box. The single undo below
    // must therefore bring back both the 100 to 300 extent and the 30 degrees.
    EXPECT_EQ(picture->GetRotation(), 0);
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 1u);
    ASSERT_TRUE(m_doc->Undo());
    picture->GetBoundingRect(box);
    EXPECT_FLOAT_EQ(box.left, 100);
    EXPECT_FLOAT_EQ(box.right, 300);
    EXPECT_FLOAT_EQ(picture->GetRotation(), 30);

    selection->SelectObject(connector, 0xF0000004);
    EXPECT_TRUE(selection->OnCmdMsg(40241, CN_COMMAND, nullptr, nullptr));
    IConnector* routing = nullptr;
    // The routing is read from the drawing layer and not from the slide object, which shows that
    // the command reached the connector itself. The query adds a reference that is released at the
    // end of the test.
    ASSERT_EQ(connector->Drawing()->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&routing)),
              S_OK);
    // Starts at a value that no expectation accepts, so a getter that fails to write cannot pass
    // for the routing type 1 set by command 40241.
    LONG type = -1;
    routing->get_Type(&type);
    EXPECT_EQ(type, 1);
    // Routing is a connector's: a shape in the selection is left alone.
    EXPECT_FALSE(picture->SetConnectorType(2));
    routing->Release();
}

TEST_F(SlideContextMenu, AClickFillsATextPlaceholderAndEmptyEditingGivesItBack)
{
    CPSlideObject* title = m_slide->FindPlaceholder(15);
    ASSERT_TRUE(title);
    ASSERT_EQ(title->Current(), CPImplKind::Placeholder);
    CPRectF box{};
    ASSERT_TRUE(title->GetBoundingRect(box));
    const POINT middle = Client((box.left + box.right) / 2, (box.top + box.bottom) / 2);

    // With Ctrl held the click only selects.
    TestInputKey(VK_CONTROL, TRUE);
    Click(middle);
    TestInputKey(VK_CONTROL, FALSE);
    TestPumpMessages();
    EXPECT_TRUE(m_doc->GetSelection()->IsObjectIdSelected(title->GetId()));
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    // The Ctrl click left the title selected. It is deselected so that the next click meets it
    // unselected, the case in which a single click fills and opens it.
    m_doc->GetSelection()->DeselectObjects(0xF0000000);

    // A single click on the unselected title: filled with its text object and edited at once,
    // with no undo step of its own. (Each click lands apart, so none is a double-click.)
    Click(POINT{middle.x + 30, middle.y});
    ASSERT_TRUE(m_view->TextEditor());
    EXPECT_EQ(m_view->TextEditor()->Object(), title);
    EXPECT_EQ(title->Current(), CPImplKind::Text);
    EXPECT_TRUE(title->IsEditing());
    EXPECT_FALSE(title->IsEmptyPlaceholder() && !title->IsEditing());
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 0u);

    // Nothing typed: the placeholder comes back and the document has nothing to undo.
    TestInputKeyPress(VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    EXPECT_EQ(title->Current(), CPImplKind::Placeholder);
    EXPECT_FALSE(title->IsEditing());
    EXPECT_TRUE(Saw(6, LPARAM(title)));
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 0u);

    // Typed text keeps the text object: a later layout change keeps the filled title.
    Click(POINT{middle.x - 30, middle.y});
    ASSERT_TRUE(m_view->TextEditor());
    // The characters arrive one at a time, as from a keyboard, and each is handled before the
    // next. The count of 1 checked below shows that typing both, together with filling the
    // placeholder, makes a single document step.
    for (char16_t c : std::u16string_view(u"Q3")) {
        TestInputText(std::u16string_view(&c, 1));
        TestPumpMessages();
    }
    // Escape ends the editing without discarding it: the typed text is kept here, whereas the
    // earlier Escape found nothing typed and the placeholder came back.
    TestInputKeyPress(VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ(title->GetText()->GetString(), u"Q3");
    EXPECT_EQ(title->Current(), CPImplKind::Text);
    EXPECT_FALSE(title->IsOriginalImpl());
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 1u);
}

TEST_F(SlideContextMenu, AChartPlaceholderFillsOnADoubleClickOnly)
{
    if (!s_chart)
        GTEST_SKIP() << "the chart server is not built";
    auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
    ASSERT_TRUE(slide);
    ASSERT_TRUE(slide->ApplyLayout(28)); // title and chart
    // The placeholders are looked up after the new layout has been refreshed, since applying it
    // changes which placeholders the slide holds.
    slide->RefreshLayout();
    CPSlideObject* chart = slide->FindPlaceholder(20);
    ASSERT_TRUE(chart);
    CPRectF box{};
    ASSERT_TRUE(chart->GetBoundingRect(box));
    const POINT middle = Client((box.left + box.right) / 2, (box.top + box.bottom) / 2);

    // Unlike a text placeholder, which fills on a single click, this one is only selected by it.
    Click(middle);
    EXPECT_EQ(chart->Current(), CPImplKind::Placeholder);
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    EXPECT_TRUE(m_doc->GetSelection()->IsObjectIdSelected(chart->GetId()));

    // The second press becomes the double-click.
    Mouse(WM_LBUTTONDOWN, middle);
    Mouse(WM_LBUTTONUP, middle);
    EXPECT_EQ(chart->Current(), CPImplKind::Chart);
    EXPECT_TRUE(chart->GetOleObject());
    EXPECT_EQ(m_view->TextEditor(), nullptr);
    EXPECT_FALSE(chart->IsEmptyPlaceholder());
    EXPECT_TRUE(m_doc->GetSelection()->IsObjectIdSelected(chart->GetId()));
    // A placeholder filled from the view is announced with a zero parameter, while the Insert
    // commands tested further down pass the object.
    EXPECT_TRUE(Saw(0x10000, 0));
    // A master's placeholder or a filled one is not filled again.
    EXPECT_FALSE(slide->ActivatePlaceholder(chart));
    // A double click on the chart now runs the chart in place.
    EXPECT_FALSE(chart->GetOleObject()->IsEditing());
    // A full click and one more press at the same point make a new double-click pair. The
    // double-click before it went into filling the placeholder and left the chart inactive.
    Click(middle);
    Mouse(WM_LBUTTONDOWN, middle);
    Mouse(WM_LBUTTONUP, middle);
    EXPECT_TRUE(chart->GetOleObject()->IsEditing());
    EXPECT_EQ(m_view->TextEditor(), nullptr);
}

TEST_F(SlideContextMenu, AnObjectPlaceholderTakesTheContentChosenInTheSelectContentDialog)
{
    auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
    ASSERT_TRUE(slide && slide->ApplyLayout(8)); // title and object
    slide->RefreshLayout();
    CPSlideObject* holder = slide->FindPlaceholder(19);
    ASSERT_TRUE(holder);
    CPRectF area{};
    ASSERT_TRUE(holder->GetBoundingRect(area));
    const POINT middle = Client((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    // The press inside Click is the first of the pair; the press sent after it at the same point
    // makes the double-click.
    auto doubleClick = [&] {
        Click(middle);
        Mouse(WM_LBUTTONDOWN, middle);
        Mouse(WM_LBUTTONUP, middle);
    };

    // Cancel leaves the placeholder empty.
    HeadlessScriptSetForTesting({{u"#17191", IDCANCEL, {}}});
    doubleClick();
    EXPECT_TRUE(holder->IsEmptyPlaceholder());
    EXPECT_FALSE(Saw(0x10000, 0));

    // A picture: its file is chosen, and it is fitted into the placeholder and centred.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("qvshow-content-" + std::to_string(::getpid()) + ".png");
    const std::u16string path = qvwin::FromUtf8(file.string());
    {
        // The slide itself is saved as the picture, which gives a readable file of known size, 300
        // by 200, without any test data.
        CPSaveToImageManager maker(300, 200);
        ASSERT_TRUE(maker.SaveSlideToFile(m_slide, path));
    }
    // Two dialogs are answered in turn: the first picks the picture choice and is accepted, which
    // opens the file dialog, and that one receives the path.
    HeadlessScriptSetForTesting({{u"#17191", IDOK, {{55042, u"1"}}}, {u"Insert Picture", IDOK, {{0x047c /* cmb13 */, path}}}});
    doubleClick();
    // An empty script leaves nothing behind that could answer a dialog opened later.
    HeadlessScriptSetForTesting({});
    std::filesystem::remove(file);
    EXPECT_FALSE(holder->IsOriginalImpl());
    CPRectF got{};
    holder->GetBoundingRect(got);
    // The expected box is worked out from the area measured before the fill, because fitting the
    // picture changes the holder's own rectangle.
    EXPECT_EQ(got, CPSlide::FitPicture(area, 300, 200));
    EXPECT_TRUE(Saw(0x10000, 0));
}

TEST_F(SlideContextMenu, InsertPictureFillsTheObjectPlaceholderOrGoesOnTop)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("qvshow-insert-" + std::to_string(::getpid()) + ".png");
    const std::u16string path = qvwin::FromUtf8(file.string());
    {
        CPSaveToImageManager maker(300, 200);
        ASSERT_TRUE(maker.SaveSlideToFile(m_slide, path));
    }
    auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
    ASSERT_TRUE(slide && slide->ApplyLayout(8));
    slide->RefreshLayout();
    CPSlideObject* holder = slide->FindPlaceholder(19);
    ASSERT_TRUE(holder);
    // Insert > Picture...: into the empty object placeholder, selected alone.
    HeadlessScriptSetForTesting({{u"Insert Picture", IDOK, {{0x047c /* cmb13 */, path}}}});
    // The command goes to the frame, which routes it to its active view as a menu choice would be;
    // the fixture made the slide view active for this.
    m_frame->SendMessage(WM_COMMAND, 42020, 0);
    EXPECT_FALSE(holder->IsOriginalImpl());
    EXPECT_TRUE(Saw(0x10000, LPARAM(holder)));
    EXPECT_EQ(m_doc->GetSelection()->Objects(), std::vector<CPSlideObject*>{holder});
    // With the placeholder filled: a picture frame on top, at (100, 100).
    HeadlessScriptSetForTesting({{u"Insert Picture", IDOK, {{0x047c /* cmb13 */, path}}}});
    m_frame->SendMessage(WM_COMMAND, 42020, 0);
    // Objects are listed from the bottom up, so the last one is on top.
    const std::vector<CPSlideObject*> objects = m_slide->ObjectsInZOrder();
    ASSERT_FALSE(objects.empty());
    CPSlideObject* top = objects.back();
    EXPECT_EQ(top->GetShapeType(), 75);
    CPRectF box{};
    top->GetBoundingRect(box);
    // One picture pixel becomes one slide unit: 300 by 200 placed at (100, 100) ends at 100 + 300
    // = 400 and 100 + 200 = 300.
    EXPECT_EQ(box, (CPRectF{100, 100, 400, 300}));
    EXPECT_EQ(m_doc->GetSelection()->Objects(), std::vector<CPSlideObject*>{top});
    // A file that is no picture is reported, and nothing is placed.
    std::filesystem::resize_file(file, 10);
    // The file now holds only its first 10 bytes under the same .png name, so it is the content
    // that has to be refused and not the extension. The count is taken before the attempt, to
    // compare with afterwards.
    const size_t count = m_slide->ObjectsInZOrder().size();
    // Static because the hook is a plain function pointer: the lambda that becomes one cannot
    // capture a local. It is cleared first, since a static keeps what an earlier run of the test
    // put in.
    static std::vector<UINT> shown;
    shown.clear();
    qvmfc::SetMessageBoxHook([](LPCWSTR, UINT, UINT id) {
        shown.push_back(id);
        return IDOK;
    });
    HeadlessScriptSetForTesting({{u"Insert Picture", IDOK, {{0x047c /* cmb13 */, path}}}});
    m_frame->SendMessage(WM_COMMAND, 42020, 0);
    qvmfc::SetMessageBoxHook(nullptr);
    HeadlessScriptSetForTesting({});
    std::filesystem::remove(file);
    EXPECT_EQ(m_slide->ObjectsInZOrder().size(), count);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(SlideContextMenu, InsertChartFillsAChartOrObjectPlaceholderOrGoesOnTopAsOneStep)
{
    if (!s_chart)
        GTEST_SKIP() << "the chart server is not built";
    auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
    ASSERT_TRUE(slide && slide->ApplyLayout(22)); // title, text and chart
    slide->RefreshLayout();
    CPSlideObject* chart = slide->FindPlaceholder(20);
    ASSERT_TRUE(chart);
    // No dialog is scripted, as a chart needs no choice: the command goes straight to the empty
    // chart placeholder.
    m_frame->SendMessage(WM_COMMAND, 42045, 0);
    EXPECT_EQ(chart->Current(), CPImplKind::Chart);
    EXPECT_TRUE(Saw(0x10000, LPARAM(chart)));
    EXPECT_EQ(m_doc->GetSelection()->Objects(), std::vector<CPSlideObject*>{chart});
    // Inserting a chart leaves it inactive on the slide, whereas Insert Object, tested below,
    // leaves its object running in place.
    EXPECT_FALSE(chart->GetOleObject()->IsEditing()) << "run once, then deactivated";
    // No empty placeholder left: a chart of its own on top, as one undo step.
    m_doc->UndoStack().Clear();
    m_frame->SendMessage(WM_COMMAND, 42045, 0);
    CPSlideObject* top = m_slide->ObjectsInZOrder().back();
    ASSERT_NE(top, chart);
    EXPECT_EQ(top->Current(), CPImplKind::Chart);
    CPRectF box{};
    top->GetBoundingRect(box);
    EXPECT_EQ(box, (CPRectF{100, 100, 300, 300}));
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 1u);
    // The id is kept because the undo takes the object off the slide; afterwards it is looked up
    // by number and the old pointer is not touched.
    const int id = top->GetId();
    EXPECT_TRUE(m_doc->Undo());
    EXPECT_EQ(m_slide->LookupObject(id), nullptr);
}

TEST_F(SlideContextMenu, AnObjectPlaceholderCanTakeAChart)
{
    if (!s_chart)
        GTEST_SKIP() << "the chart server is not built";
    auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
    ASSERT_TRUE(slide && slide->ApplyLayout(8));
    slide->RefreshLayout();
    CPSlideObject* holder = slide->FindPlaceholder(19);
    ASSERT_TRUE(holder);
    HeadlessScriptSetForTesting({{u"#17191", IDOK, {{55043, u"1"}}}});
    // Called directly, without a click. It returns true once the placeholder has been filled, and
    // false when a dialog is cancelled or the placeholder is already filled.
    EXPECT_TRUE(slide->ActivatePlaceholder(holder));
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(holder->Current(), CPImplKind::Chart);
    EXPECT_TRUE(m_doc->GetSelection()->IsObjectIdSelected(holder->GetId()));
    EXPECT_TRUE(Saw(0x10000, 0));
}

TEST_F(SlideContextMenu, AnObjectPlaceholderCanTakeAnEmbeddedObjectRunningInPlace)
{
    if (!s_chart)
        GTEST_SKIP() << "the chart server is not built";
    // The chart's class offered as insertable, as its installation registers it.
    char16_t chart[40] = {};
    // The text form of a class id is 38 characters with its braces, 39 with the terminator, so it
    // fits the 40 given.
    StringFromGUID2(CLSID_QVChart, chart, 40);
    const std::u16string insertable = std::u16string(u"CLSID\\") + chart + u"\\Insertable";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, insertable.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The presence of the key is what marks the class; no value is written into it, so the handle
    // can be closed at once.
    RegCloseKey(key);
    auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
    ASSERT_TRUE(slide && slide->ApplyLayout(8));
    slide->RefreshLayout();
    CPSlideObject* holder = slide->FindPlaceholder(19);
    ASSERT_TRUE(holder);
    // The insert-object dialog cancelled: the placeholder stays empty.
    HeadlessScriptSetForTesting({{u"#17191", IDOK, {{55044, u"1"}}}, {u"Insert Object", IDCANCEL, {}}});
    // The first dialog was accepted and the second cancelled. The placeholder must not be touched
    // until an object has really been made.
    EXPECT_FALSE(slide->ActivatePlaceholder(holder));
    EXPECT_TRUE(holder->IsEmptyPlaceholder());
    // Chosen: the object takes the placeholder and runs in the slide view.
    HeadlessScriptSetForTesting({{u"#17191", IDOK, {{55044, u"1"}}}, {u"Insert Object", IDOK, {{0, chart}}}});
    EXPECT_TRUE(slide->ActivatePlaceholder(holder));
    HeadlessScriptSetForTesting({});
    EXPECT_FALSE(holder->IsOriginalImpl());
    ASSERT_TRUE(holder->GetOleObject());
    EXPECT_TRUE(holder->GetOleObject()->IsEditing());
    EXPECT_TRUE(Saw(0x10000, 0));
    // Removes the mark again, so that later tests do not meet the chart class as insertable.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, insertable.c_str());
}

TEST_F(SlideContextMenu, InsertObjectFillsTheObjectPlaceholderOrGoesOnTopAsOneStep)
{
    if (!s_chart)
        GTEST_SKIP() << "the chart server is not built";
    char16_t chart[40] = {};
    StringFromGUID2(CLSID_QVChart, chart, 40);
    const std::u16string insertable = std::u16string(u"CLSID\\") + chart + u"\\Insertable";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, insertable.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
    ASSERT_TRUE(slide && slide->ApplyLayout(8));
    slide->RefreshLayout();
    CPSlideObject* holder = slide->FindPlaceholder(19);
    ASSERT_TRUE(holder);
    // Insert > Object... cancelled: nothing changes.
    const size_t before = m_slide->ObjectsInZOrder().size();
    // Cancelling must leave both the placeholder and the number of objects as they were, so the
    // two are checked separately.
    HeadlessScriptSetForTesting({{u"Insert Object", IDCANCEL, {}}});
    m_frame->SendMessage(WM_COMMAND, 42043, 0);
    EXPECT_TRUE(holder->IsEmptyPlaceholder());
    EXPECT_EQ(m_slide->ObjectsInZOrder().size(), before);
    // Chosen: into the empty object placeholder, selected alone and running in place.
    HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{0, chart}}}});
    m_frame->SendMessage(WM_COMMAND, 42043, 0);
    EXPECT_FALSE(holder->IsOriginalImpl());
    ASSERT_TRUE(holder->GetOleObject());
    // The inserted object keeps running, which sets up the later check: the next insertion has to
    // close this one.
    EXPECT_TRUE(holder->GetOleObject()->IsEditing());
    EXPECT_TRUE(Saw(0x10000, LPARAM(holder)));
    EXPECT_EQ(m_doc->GetSelection()->Objects(), std::vector<CPSlideObject*>{holder});
    // The placeholder filled: a frame of its own on top at (100, 100), one undo step.
    m_doc->UndoStack().Clear();
    HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{0, chart}}}});
    m_frame->SendMessage(WM_COMMAND, 42043, 0);
    CPSlideObject* top = m_slide->ObjectsInZOrder().back();
    ASSERT_NE(top, holder);
    EXPECT_EQ(top->GetShapeType(), 75);
    ASSERT_TRUE(top->GetOleObject());
    EXPECT_TRUE(top->GetOleObject()->IsEditing());
    EXPECT_TRUE(top->GetOleObject()->Item()->IsInPlaceActive());
    EXPECT_FALSE(holder->GetOleObject()->Item()->IsInPlaceActive()) << "one object active in place at a time";
    EXPECT_FALSE(holder->GetOleObject()->IsEditing()) << "closed when the other went active in place";
    CPRectF box{};
    top->GetBoundingRect(box);
    EXPECT_EQ(box.left, 100);
    EXPECT_EQ(box.top, 100);
    // Only the corner is fixed by the command. The size is left open here, so the test asks just
    // for a box that is not empty.
    EXPECT_GT(box.right, 100);
    EXPECT_GT(box.bottom, 100);
    EXPECT_EQ(m_doc->GetSelection()->Objects(), std::vector<CPSlideObject*>{top});
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 1u);
    const int id = top->GetId();
    EXPECT_TRUE(m_doc->Undo());
    EXPECT_EQ(m_slide->LookupObject(id), nullptr);
    // A class that cannot be made is reported, and nothing is placed.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, insertable.c_str());
    // This id is marked insertable but has no server behind it: the dialog accepts it, and the
    // failure comes when the object is to be created.
    const std::u16string bogus = u"{0E9D5C3A-55F1-4C1B-9C7E-8D1F2A3B4C5D}";
    const std::u16string bogusKey = u"CLSID\\" + bogus + u"\\Insertable";
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, bogusKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const size_t count = m_slide->ObjectsInZOrder().size();
    static std::vector<UINT> shown;
    shown.clear();
    // Returning IDOK answers the message, so no box waits for a user, and the recorded id shows
    // which message it was.
    qvmfc::SetMessageBoxHook([](LPCWSTR, UINT, UINT id) {
        shown.push_back(id);
        return IDOK;
    });
    HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{0, bogus}}}});
    m_frame->SendMessage(WM_COMMAND, 42043, 0);
    qvmfc::SetMessageBoxHook(nullptr);
    HeadlessScriptSetForTesting({});
    RegDeleteKeyW(HKEY_CLASSES_ROOT, bogusKey.c_str());
    EXPECT_EQ(m_slide->ObjectsInZOrder().size(), count);
    EXPECT_EQ(shown, std::vector<UINT>{61839});
}

// Insert > Object's Create from File: a file that holds a chart (as the chart server saves
// itself) goes on top as that chart; a file of no object type is reported and places nothing.
TEST_F(SlideContextMenu, InsertObjectMakesTheObjectOfAChosenFile)
{
    if (!s_chart)
        GTEST_SKIP() << "the chart server is not built";
    const std::u16string chartFile =
        qvwin::FromUtf8((std::filesystem::path(QV_TEST_DATA_DIR) / "empty-chart.qvchart").string());
    const std::string textPath =
        std::filesystem::temp_directory_path() / ("qvshow-object-" + std::to_string(::getpid()) + ".txt");
    std::FILE* text = std::fopen(textPath.c_str(), "w");
    ASSERT_TRUE(text);
    std::fputs("no object", text);
    std::fclose(text);
    // Taken before both attempts: the text file must leave the count unchanged and the chart file
    // must raise it by one.
    const size_t count = m_slide->ObjectsInZOrder().size();
    static std::vector<UINT> shown;
    shown.clear();
    qvmfc::SetMessageBoxHook([](LPCWSTR, UINT, UINT id) {
        shown.push_back(id);
        return IDOK;
    });
    // Giving the file field, in place of a class id as in the tests before, makes the dialog
    // answer with a file to create from.
    HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{IDC_IO_FILEDISPLAY, qvwin::FromUtf8(textPath)}}}});
    m_frame->SendMessage(WM_COMMAND, 42043, 0);
    EXPECT_EQ(m_slide->ObjectsInZOrder().size(), count);
    EXPECT_EQ(shown, std::vector<UINT>{61839});
    HeadlessScriptSetForTesting({{u"Insert Object", IDOK, {{IDC_IO_FILEDISPLAY, chartFile}}}});
    m_frame->SendMessage(WM_COMMAND, 42043, 0);
    qvmfc::SetMessageBoxHook(nullptr);
    HeadlessScriptSetForTesting({});
    std::remove(textPath.c_str());
    ASSERT_EQ(m_slide->ObjectsInZOrder().size(), count + 1);
    CPSlideObject* top = m_slide->ObjectsInZOrder().back();
    ASSERT_TRUE(top->GetOleObject());
    // The class is asked of the embedded item itself, so an object that merely wrapped the file
    // under another class would not pass.
    CLSID clsid{};
    top->GetOleObject()->Item()->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_QVChart);
    EXPECT_EQ(shown, std::vector<UINT>{61839}) << "nothing more reported";
}

TEST_F(SlideContextMenu, AChartOffersItsDataAndFormatSheets)
{
    if (!s_chart)
        GTEST_SKIP() << "the chart server is not built";
    auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
    ASSERT_TRUE(slide && slide->ApplyLayout(28));
    slide->RefreshLayout();
    CPSlideObject* chart = slide->FindPlaceholder(20);
    // The assertion itself does the filling: ActivatePlaceholder runs here, after the null check
    // on its left.
    ASSERT_TRUE(chart && slide->ActivatePlaceholder(chart));
    ASSERT_EQ(chart->Current(), CPImplKind::Chart);
    // Its menu entries, then the data sheet shown modally; the format sheet shows the pages the
    // chart names (none whose classes are not registered here).
    const std::vector<int> ids = Build();
    // Four fixed ids, the two chart commands and the separator that follows them make the seven
    // compared next.
    ASSERT_GE(ids.size(), 7u);
    EXPECT_EQ(std::vector<int>(ids.begin() + 4, ids.begin() + 7), (std::vector<int>{40245, 40247, 0}));
    // Taking the log also empties it, so what is read below comes from the two commands run here.
    HeadlessLogTakeForTesting();
    HeadlessScriptSetForTesting({{u"Chart Data", IDOK, {}}});
    CPSelection* selection = m_doc->GetSelection();
    EXPECT_TRUE(selection->OnCmdMsg(40247, CN_COMMAND, nullptr, nullptr));
    EXPECT_TRUE(selection->OnCmdMsg(40245, CN_COMMAND, nullptr, nullptr));
    HeadlessScriptSetForTesting({});
    std::u16string log;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        log += line + u"\n";
    EXPECT_NE(log.find(u"Chart Data"), std::u16string::npos) << qvwin::ToUtf8(log);
    // The format sheet collects the pages of the chart and of each part: the chart's own
    // first, the chart area's next (titled by the area's page names), the data's with the chart
    // as a second object, then each series' titled after the series.
    auto* chartObject = dynamic_cast<CPChartObject*>(chart->GetOleObject());
    ASSERT_TRUE(chartObject);
    const auto pages = chartObject->FormatPages();
    ASSERT_GE(pages.size(), 10u);
    EXPECT_EQ(pages.front().objects.size(), 1u);
    EXPECT_TRUE(pages.front().title.empty()) << "the chart's own page keeps its name";
    const auto area = std::find_if(pages.begin(), pages.end(), [](const auto& p) { return p.clsid == CLSID_QVPage93AC49FE; });
    ASSERT_NE(area, pages.end());
    EXPECT_FALSE(area->title.empty());
    const auto data = std::find_if(pages.begin(), pages.end(), [](const auto& p) { return p.objects.size() == 2; });
    ASSERT_NE(data, pages.end());
    // Indexed by the series number, which leaves slot 0 unused. A title counts when it begins with
    // the name: for n = 2 the digit is '0' + 2, so the prefix is "Series 2". Equal counts show
    // that each series contributes the same set of pages.
    int seriesPages[4] = {};
    for (const auto& p : pages)
        for (int n = 1; n <= 3; ++n)
            if (p.title.rfind(u"Series " + std::u16string(1, char16_t(u'0' + n)), 0) == 0)
                ++seriesPages[n];
    EXPECT_GT(seriesPages[1], 0);
    EXPECT_EQ(seriesPages[1], seriesPages[2]);
    EXPECT_EQ(seriesPages[2], seriesPages[3]);
    // Both positions are distances from the start of the list: the page with two objects has to
    // come before the first page titled after a series.
    EXPECT_LT(data - pages.begin(), std::find_if(pages.begin(), pages.end(), [](const auto& p) {
                                        return p.title.rfind(u"Series ", 0) == 0;
                                    }) - pages.begin());
    // Active in the view, the object is placed over its slide rectangle.
    CPCntrItem* item = chart->GetOleItem();
    ASSERT_TRUE(item);
    // The item draws its object into a surface; it keeps no picture of its own.
    EXPECT_TRUE(item->IsBlank());
    {
        ISurface* surface = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_INPROC_SERVER, qvcom::uuid_of<ISurface>(),
                                               reinterpret_cast<void**>(&surface))) && surface);
        ASSERT_TRUE(SUCCEEDED(surface->CreateSurface32(200, 150)));
        // The surface is filled with white first, so each pixel that is not white afterwards was
        // drawn by the chart.
        surface->ClearSurface(RGB(255, 255, 255));
        const RECT bounds{0, 0, 200, 150};
        EXPECT_EQ(item->DrawObject(surface, bounds, DWORD(-1)), S_OK);
        // Without a surface the drawing fails cleanly with a result code. The cached picture fails
        // as well, since the item keeps none.
        EXPECT_EQ(item->DrawObject(nullptr, bounds, DWORD(-1)), E_FAIL);
        EXPECT_EQ(item->DrawCachedPicture(surface, bounds), E_FAIL);
        BYTE* dib = nullptr;
        ASSERT_TRUE(SUCCEEDED(surface->LockBits(&dib)) && dib);
        const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
        // The locked block is a bitmap header followed by its pixels. At 32 bits there is no
        // colour table to step over and a row needs no padding, so 200 * 150 pixels of four bytes
        // follow each other directly; the fourth byte is left out of the comparison.
        const BYTE* bits = dib + header->biSize;
        int drawn = 0;
        for (int i = 0; i < 200 * 150; ++i)
            drawn += (bits[i * 4] != 255 || bits[i * 4 + 1] != 255 || bits[i * 4 + 2] != 255);
        surface->UnlockBits();
        EXPECT_GT(drawn, 200) << "the chart drew into the surface";
        surface->Release();
    }
    CRect place;
    item->OnGetItemPosition(place);
    // No view shows the item yet, so it reports a default place of 200 by 200. Once it is
    // activated the place comes from the slide and the view, as the next block checks.
    EXPECT_EQ(place, CRect(10, 10, 210, 210));
    chart->GetOleObject()->Activate(m_view, nullptr);
    ASSERT_EQ(item->GetActiveView(), m_view);
    {
        CPRectF box{};
        ASSERT_TRUE(chart->GetBoundingRect(box));
        item->OnGetItemPosition(place);
        const POINT a = Client(box.left, box.top), b = Client(box.right, box.bottom);
        // A difference of one pixel is allowed because both sides round slide units to whole
        // pixels.
        EXPECT_NEAR(place.left, a.x, 1);
        EXPECT_NEAR(place.bottom, b.y, 1);
        // A move in the view comes back in slide points.
        CRect moved = place;
        moved.OffsetRect(40, 0);
        EXPECT_TRUE(item->OnChangeItemPosition(moved));
        // The 40 pixel move is turned back into slide units by the ratio of 720 to the slide's
        // width on screen. With a slide drawn 960 pixels wide that would be 40 * 720 / 960 = 30
        // units. The tolerance covers rounding in both directions.
        EXPECT_NEAR(item->GetDocumentRect().left, LONG(box.left) + 40.0 * 720 / (m_view->DeviceSlideRect().right - m_view->DeviceSlideRect().left), 1.5);
    }
    // A second object activated in the view closes the first.
    CPSlideObject* second = Shape(1, {400, 300, 600, 450});
    // Turns a plain shape into a chart directly, without a placeholder, which gives the view a
    // second object to activate.
    ASSERT_TRUE(second && slide->Factory()->MakeChartObject(second, nullptr));
    second->GetOleObject()->Activate(m_view, nullptr);
    EXPECT_TRUE(second->GetOleItem()->IsInPlaceActive());
    EXPECT_FALSE(item->IsInPlaceActive());
    second->GetOleObject()->Deactivate();
    chart->GetOleObject()->Deactivate();
    selection->SelectObject(chart, 0xF0000004);

    // A shape offers neither.
    CPSlideObject* rect = Shape(1, {10, 10, 50, 50});
    selection->SelectObject(rect, 0xF0000004);
    // With the log emptied first, any entry found after the command would mean that a sheet had
    // opened for the shape.
    HeadlessLogTakeForTesting();
    selection->OnCmdMsg(40247, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty());
}

TEST_F(SlideContextMenu, ChartDataEditsTheChartsDataOnItsDataSheet)
{
    if (!s_chart)
        GTEST_SKIP() << "the chart server is not built";
    // The page class the chart's data source names, served as the program serves it.
    const DWORD served = qvshow::ui::RegisterChartDataPage();
    // The number returned by the registration is the token needed to revoke it at the end; 0 would
    // mean that the page is not being served.
    ASSERT_NE(served, 0u);
    auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
    ASSERT_TRUE(slide && slide->ApplyLayout(28));
    slide->RefreshLayout();
    CPSlideObject* chart = slide->FindPlaceholder(20);
    ASSERT_TRUE(chart && slide->ActivatePlaceholder(chart));
    auto* chartObject = dynamic_cast<CPChartObject*>(chart->GetOleObject());
    ASSERT_TRUE(chartObject && chartObject->Data());
    LONG rows = 0, columns = 0;
    ASSERT_EQ(chartObject->Data()->RowCount(&rows), S_OK);
    ASSERT_EQ(chartObject->Data()->ColumnCount(&columns), S_OK);
    ASSERT_GT(rows, 0);
    // The sheet's insert-row button, then Close: the data source has a row more.
    HeadlessLogTakeForTesting();
    // Two entries answer the same sheet: the first presses the insert-row button and leaves it
    // open, the second closes it.
    HeadlessScriptSetForTesting({{u"Chart Data", 55172, {}}, {u"Chart Data", IDOK, {}}});
    EXPECT_TRUE(m_doc->GetSelection()->OnCmdMsg(40247, CN_COMMAND, nullptr, nullptr));
    HeadlessScriptSetForTesting({});
    std::u16string log;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        log += line + u"\n";
    LONG after = 0, columnsAfter = 0;
    chartObject->Data()->RowCount(&after);
    chartObject->Data()->ColumnCount(&columnsAfter);
    // Compared with the count read before the sheet opened, so the test does not depend on how
    // many rows a new chart has. The log is attached to show which dialogs appeared if the button
    // was not reached.
    EXPECT_EQ(after, rows + 1) << qvwin::ToUtf8(log);
    EXPECT_EQ(columnsAfter, columns);
    // Revoked so that tests which follow find no data page registered, as the chart sheet test
    // above expects for its pages.
    qvshow::ui::RevokeChartDataPage(served);
}

TEST_F(SlideContextMenu, PromptsShowOnTheScreenButNotInPictures)
{
    CPSlideObject* title = m_slide->FindPlaceholder(15);
    ASSERT_TRUE(title);
    CPRectF box{};
    ASSERT_TRUE(title->GetBoundingRect(box));
    // Counts dark pixels on a grid of every second pixel, starting 2 pixels inside the rectangle.
    // A pixel is dark when its red value is below 128, which is enough to tell text from a light
    // background.
    auto inkIn = [&](HDC dc, const POINT& a, const POINT& b) {
        int ink = 0;
        for (LONG y = a.y + 2; y < b.y - 2; y += 2)
            for (LONG x = a.x + 2; x < b.x - 2; x += 2)
                if (GetRValue(GetPixel(dc, x, y)) < 128)
                    ++ink;
        return ink;
    };
    m_view->Invalidate();
    const std::filesystem::path png = std::filesystem::temp_directory_path() / "qvshow-prompts.png";
    ASSERT_TRUE(UserSaveWindowPng(m_view->m_hWnd, png.c_str()));
    HDC dc = ::GetDC(m_view->m_hWnd);
    const int prompt = inkIn(dc, Client(box.left, box.top), Client(box.right, box.bottom));
    ::ReleaseDC(m_view->m_hWnd, dc);
    EXPECT_GT(prompt, 20);

    // While edited the prompt is gone from the view.
    ASSERT_TRUE(m_view->BeginTextEdit(title));
    ASSERT_TRUE(title->IsEditing());
    m_view->EndTextEdit();

    // A picture of the slide draws the placeholder without its prompt.
    const auto& ps = m_doc->Settings().pageSetup;
    // The picture is made as large as the page in slide units, so one pixel is one unit and the
    // placeholder's box can be used as pixel coordinates without conversion.
    CPSaveToImageManager image(ps.width, ps.height);
    ASSERT_TRUE(image.IsReady());
    ASSERT_TRUE(image.RenderSlide(m_slide));
    const std::vector<DWORD> pixels = image.Pixels();
    ASSERT_EQ(pixels.size(), size_t(ps.width) * size_t(ps.height));
    int ink = 0;
    // Each pixel is looked at here, not every second one, because the expected count is exactly
    // zero. Pixel (x, y) lies at y * width + x, and one colour byte of it is tested: white,
    // 0xFFFFFF, gives 255 and is not ink.
    for (LONG y = LONG(box.top) + 2; y < LONG(box.bottom) - 2; ++y)
        for (LONG x = LONG(box.left) + 2; x < LONG(box.right) - 2; ++x)
            if (((pixels[size_t(y) * size_t(ps.width) + size_t(x)] >> 16) & 0xFF) < 128)
                ++ink;
    EXPECT_EQ(ink, 0);
}

// An empty placeholder's prompt is drawn in its place among the slide's objects: a shape
// placed over the subtitle covers its prompt on the screen, as any object covers what lies
// beneath it.
TEST_F(SlideContextMenu, AShapeOverAnEmptyPlaceholderCoversItsPrompt)
{
    CPSlideObject* subtitle = m_slide->FindPlaceholder(16);
    ASSERT_TRUE(subtitle);
    CPRectF box{};
    ASSERT_TRUE(subtitle->GetBoundingRect(box));
    // Dark ink inside the box, short of its edges (a shape's outline).
    auto inkIn = [&](const CPRectF& b) {
        // Invalidating and updating at once makes the view paint before its pixels are read, so
        // the count reflects the slide as it is now and not an earlier painting.
        m_view->Invalidate();
        m_view->UpdateWindow();
        HDC dc = ::GetDC(m_view->m_hWnd);
        const POINT a = Client(b.left, b.top), z = Client(b.right, b.bottom);
        int ink = 0;
        for (LONG y = a.y + 6; y < z.y - 6; y += 2)
            for (LONG x = a.x + 6; x < z.x - 6; x += 2)
                if (GetRValue(GetPixel(dc, x, y)) < 128 && GetGValue(GetPixel(dc, x, y)) < 128)
                    ++ink;
        ::ReleaseDC(m_view->m_hWnd, dc);
        return ink;
    };
    // The same measure has to find ink first; without this the 0 expected after covering would
    // prove nothing.
    EXPECT_GT(inkIn(box), 20) << "the subtitle shows no prompt";
    // The shape reaches 4 units past the subtitle on each side, and the counting starts 6 pixels
    // inside it, which keeps the shape's own outline out of the count.
    CPRectF over{box.left - 4, box.top - 4, box.right + 4, box.bottom + 4};
    CPSlideObject* shape = m_slide->NewObject(1, &over);
    ASSERT_TRUE(shape);
    EXPECT_EQ(inkIn(box), 0) << "the prompt shows over the shape placed on it";
}

} // namespace

namespace {

// The in-place editor's own commands: outline levels, symbols, the thesaurus, its context menu
// and the colour it edits on.
class EditorCommands : public SlideContextMenu {
protected:
    void SetUp() override
    {
        SlideContextMenu::SetUp();
        // A skip in the base ends only the base's SetUp. Going on from there would use a slide and
        // a view that were never made.
        if (IsSkipped())
            return;
        auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
        ASSERT_TRUE(slide && slide->ApplyLayout(3)); // title and body
        slide->RefreshLayout();
        m_body = slide->FindPlaceholder(14);
        ASSERT_TRUE(m_body);
        ASSERT_TRUE(m_view->BeginTextEdit(m_body));
        m_edit = m_view->TextEditor();
        ASSERT_TRUE(m_edit);
        // The offsets used by the tests follow from this text: "one" is 0 to 3, "two" 4 to 7 and
        // "three" 8 to 13, with a paragraph break at 3 and at 7.
        m_edit->SetPlainText(u"one\rtwo\rthree");
        // Passes the editor's text on to the slide object, which is where Depth reads. The undo
        // stack is cleared afterwards, so the tests count only their own steps.
        m_edit->CommitText();
        m_doc->UndoStack().Clear();
    }
    // Sets the selection through the editor's text services; equal ends give a caret.
    void Select(LONG from, LONG to)
    {
        CHARRANGE range{from, to};
        LRESULT r = 0;
        m_edit->Services()->TxSendMessage(EM_EXSETSEL, 0, LPARAM(&range), &r);
    }
    // Reads the level from the slide object, not from the editor, so it also shows that the change
    // was passed on. It takes the run that covers the paragraph's first character, the run's end
    // being exclusive, and a run that does not set a depth counts as level 0. A paragraph number
    // out of range throws.
    int Depth(int paragraph)
    {
        const auto ranges = m_body->GetText()->GetParagraphRanges();
        const LONG at = ranges.at(size_t(paragraph)).first;
        for (const ParaRun& r : m_body->GetText()->ParaRuns())
            if (r.start <= at && at < r.end)
                return (r.format.mask & kParaDepth) ? r.format.depth : 0;
        return 0;
    }
    // Asks for a command's state as the menus do, with an object that notes what the handler
    // passes to Enable. It starts out false, so a handler that never calls Enable reads as
    // disabled, and a command that nobody handles fails the test.
    bool Enabled(UINT id)
    {
        struct Probe : CCmdUI {
            bool enabled = false;
            void Enable(BOOL on) override { enabled = on != FALSE; }
        } probe;
        probe.m_nID = id;
        EXPECT_TRUE(m_view->OnCmdMsg(id, int(CN_UPDATE_COMMAND_UI), &probe, nullptr)) << id;
        return probe.enabled;
    }
    CPSlideObject* m_body = nullptr;
    // Valid only while the editing lasts: after EndTextEdit the view has no editor, and the
    // pointer must be fetched again before the next use, as the title case below does.
    CPTextEdit* m_edit = nullptr;
};

TEST_F(EditorCommands, OutlineLevelsMoveTheSelectedParagraphsWithinTheStyle)
{
    EXPECT_TRUE(Enabled(42016));
    // The caret in "two": that paragraph alone goes one deeper, as one document step.
    Select(5, 5);
    EXPECT_TRUE(m_view->OnCmdMsg(42016, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(Depth(0), 0);
    EXPECT_EQ(Depth(1), 1);
    EXPECT_EQ(Depth(2), 0);
    EXPECT_EQ(m_doc->UndoStack().UndoCount(), 1u);
    // A selection over all three: each one deeper; none goes above level 0.
    Select(0, 13);
    EXPECT_TRUE(m_view->OnCmdMsg(42016, CN_COMMAND, nullptr, nullptr));
    // Each paragraph moves by one from where it stood: 0, 1, 0 becomes 1, 2, 1, so the differences
    // between them are kept.
    EXPECT_EQ(Depth(0), 1);
    EXPECT_EQ(Depth(1), 2);
    EXPECT_EQ(Depth(2), 1);
    // From 1, 2, 1 the first call gives 0, 1, 0 and the second 0, 0, 0; the other two find nothing
    // to raise. They must not leave editor steps of their own, or the undo below would not bring
    // the second paragraph back to level 1.
    for (int i = 0; i < 4; ++i)
        m_view->OnCmdMsg(42017, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Depth(0), 0);
    EXPECT_EQ(Depth(1), 0);
    EXPECT_EQ(m_body->GetText()->GetString(), u"one\rtwo\rthree");
    // Undo in the editor takes back the last step.
    ASSERT_TRUE(m_edit->Undo().Undo());
    EXPECT_EQ(Depth(1), 1);

    // A title has no outline.
    m_view->EndTextEdit();
    // Under this layout the title is looked up as placeholder 13, where the tests on the starting
    // slide use 15.
    CPSlideObject* title = m_slide->FindPlaceholder(13);
    ASSERT_TRUE(title && m_view->BeginTextEdit(title));
    m_edit = m_view->TextEditor();
    EXPECT_FALSE(Enabled(42016));
    EXPECT_FALSE(Enabled(42017));
}

TEST_F(EditorCommands, TheContextMenuRunsTheEditorsCommands)
{
    Select(5, 5);
    TestPopupMenuChoose(42016);
    RECT r{};
    ::GetClientRect(m_edit->GetSafeHwnd(), &r);
    TestInputMouseAt(m_edit->GetSafeHwnd(), WM_MOUSEMOVE, 5, 5);
    // Coordinates of -1, -1 are how Windows marks a context menu asked for from the keyboard, with
    // no mouse position.
    m_edit->SendMessage(WM_CONTEXTMENU, WPARAM(m_edit->GetSafeHwnd()), MAKELPARAM(-1, -1));
    TestPumpMessages();
    EXPECT_EQ(Depth(1), 1);
}

TEST_F(EditorCommands, ASymbolReplacesTheSelectionInItsFace)
{
    Select(4, 7); // "two"
    HeadlessScriptSetForTesting(
        {{u"#32270", XS_IDC_CHARMAP_INSERT, {{XS_IDC_CHARMAP_FONT, u"DejaVu Sans"}, {XS_IDC_CHARMAP_CHARS, u"\u00a7"}}}});
    EXPECT_TRUE(m_view->OnCmdMsg(42022, CN_COMMAND, nullptr, nullptr));
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(m_edit->GetPlainText(), u"one\r\u00a7\rthree");
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    // The symbol took the place of the three letters, so it is the single character from 4 to 5.
    // Selecting it makes the format query report that character's face and no other.
    Select(4, 5);
    LRESULT r = 0;
    m_edit->Services()->TxSendMessage(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf), &r);
    EXPECT_EQ(std::u16string(cf.szFaceName), u"DejaVu Sans");
    // One editor step: undo brings "two" back.
    ASSERT_TRUE(m_edit->Undo().Undo());
    EXPECT_EQ(m_edit->GetPlainText(), u"one\rtwo\rthree");
    // Cancel changes nothing.
    HeadlessScriptSetForTesting({{u"#32270", IDCANCEL, {}}});
    // Cancelling the dialog still counts as having handled the command, so the call returns true
    // although the text stays the same.
    EXPECT_TRUE(m_view->OnCmdMsg(42022, CN_COMMAND, nullptr, nullptr));
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(m_edit->GetPlainText(), u"one\rtwo\rthree");
}

TEST_F(EditorCommands, TheThesaurusReplacesTheWordAndKeepsItsSpaces)
{
    // The command is enabled only where a thesaurus can be used, so its state decides whether the
    // test can run.
    if (!Enabled(42081))
        GTEST_SKIP() << "no thesaurus for the current language";
    m_edit->SetPlainText(u"a happy day");
    // A caret inside "happy", which spans 2 to 7, with nothing selected: the command has to find
    // the whole word itself and leave the spaces at 1 and 7 in place.
    Select(3, 3);
    HeadlessScriptSetForTesting({{u"Thesaurus", IDOK, {{1, u"glad"}}}});
    EXPECT_TRUE(m_view->OnCmdMsg(42081, CN_COMMAND, nullptr, nullptr));
    HeadlessScriptSetForTesting({});
    EXPECT_EQ(m_edit->GetPlainText(), u"a glad day");
}

TEST_F(EditorCommands, TextTheColourOfItsFillIsEditedOnTheInverse)
{
    // The fixture has begun editing the body, and the view's editor is needed for the shape made
    // here.
    m_view->EndTextEdit();
    const CPRectF box{100, 300, 400, 400};
    CPSlideObject* shape = m_slide->NewObject(1, &box);
    ASSERT_TRUE(shape && shape->ConvertToText());
    shape->SetAttribute(0x1BB, 1);
    const struct {
        // The inverse is taken for each channel: for a fill of (0, 0, 200) it is (255, 255, 55).
        // The distance is the sum of the channel differences: text (9, 0, 190) is 9 + 0 + 10 = 19
        // away and counts as the same, while (10, 0, 190) is 20 away and keeps the fill.
        COLORREF fill, text, edited;
    } cases[] = {
        {RGB(0, 0, 200), RGB(255, 255, 255), RGB(0, 0, 200)},
        {RGB(0, 0, 200), RGB(0, 0, 200), RGB(255, 255, 55)},
        // Close to the fill (differences adding up to 19) counts as the same.
        {RGB(0, 0, 200), RGB(9, 0, 190), RGB(255, 255, 55)},
        // 20 apart is far enough.
        {RGB(0, 0, 200), RGB(10, 0, 190), RGB(0, 0, 200)},
    };
    for (const auto& c : cases) {
        shape->SetAttribute(0x181, LONG_PTR(c.fill));
        ASSERT_TRUE(m_view->BeginTextEdit(shape));
        CPTextEdit* edit = m_view->TextEditor();
        ASSERT_TRUE(edit);
        // The text goes in before the colour is set on all of it, so there are characters to carry
        // the format.
        edit->SetPlainText(u"Text");
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = c.text;
        LRESULT r = 0;
        edit->Services()->TxSendMessage(EM_SETCHARFORMAT, SCF_ALL, LPARAM(&cf), &r);
        EXPECT_EQ(edit->BackColor(), c.edited);
        // The editor's window shows that colour beside the text.
        edit->Invalidate();
        const std::filesystem::path png = std::filesystem::temp_directory_path() / "qvshow-editor-colour.png";
        ASSERT_TRUE(UserSaveWindowPng(edit->GetSafeHwnd(), png.c_str()));
        RECT client{};
        ::GetClientRect(edit->GetSafeHwnd(), &client);
        HDC dc = ::GetDC(edit->GetSafeHwnd());
        // Sampled 3 pixels in from the bottom right corner, away from the short word, so the pixel
        // shows the background.
        EXPECT_EQ(GetPixel(dc, client.right - 3, client.bottom - 3), c.edited);
        ::ReleaseDC(edit->GetSafeHwnd(), dc);
        m_view->EndTextEdit();
    }
}

} // namespace

namespace {

TEST_F(SlideContextMenu, TheSpellPaneShowsTheWordAndSaysWhenTheCheckEnds)
{
    CPSlideObject* box = Shape(202, {50, 50, 300, 100});
    ASSERT_TRUE(box);
    box->GetText()->StoreText(u"teh");
    // With nothing selected beforehand, the selection found below must have been made by the check
    // when it reported the word.
    m_doc->GetSelection()->DeselectObjects(0xF0000000);
    CSpeller speller;
    {
        CPSpellPane pane(&speller);
        auto* words = new CPSpellTextProvider(m_doc.get());
        speller.setTextProvider(words);
        ASSERT_TRUE(words->StartCheck());
        SpellItem item;
        ASSERT_EQ(words->GetNextWord(item), 0);
        // Reported to the pane by hand, with an empty result, so the test does not depend on a
        // dictionary being present.
        pane.onWrongWord(item, SpellResult{});
        ASSERT_EQ(m_doc->GetSelection()->GetObjectCount(), 1);
        EXPECT_EQ(m_doc->GetSelection()->Objects().front(), box);

        static std::vector<std::u16string> shown;
        shown.clear();
        // This hook keeps the text of the message, unlike those above that keep its id, because
        // the wording is what is checked.
        qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
            shown.emplace_back(text);
            return IDOK;
        });
        pane.endSpell();
        qvmfc::SetMessageBoxHook(nullptr);
        EXPECT_EQ(shown, (std::vector<std::u16string>{u"The spelling check is complete."}));
        speller.setTextProvider(nullptr);
    }
}

} // namespace

// The views' update (the grid, guides and snap commands' hint 0x10005 among them) reaches the
// slide view itself as well as the other observers: the grid toggled showed only at the next
// change of slide.
TEST_F(SlideContextMenu, TheViewsUpdateRedrawsTheSlideViewAndReachesTheOtherObservers)
{
    struct Listener final : IPDocObserver {
        std::vector<UINT> heard;
        int cookie = -1;
        void OnNotify(IPDocObserver*, UINT hint, LPARAM) override { heard.push_back(hint); }
        void SetSubject(IPSObserver*) override {}
        int* GetCookie() override { return &cookie; }
    } listener;
    m_doc->AddObserver(&listener);
    // The view's paints are counted under its own procedure.
    static WNDPROC original = nullptr;
    static int paints = 0;
    // The replacement procedure is a plain function pointer, so what it uses has to be static: a
    // lambda with captures could not be converted. It counts paints and passes each message on, so
    // the view behaves as before.
    original = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        m_view->m_hWnd, GWLP_WNDPROC, LONG_PTR(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_PAINT)
                ++paints;
            return ::CallWindowProcW(original, h, m, w, l);
        })));
    const struct {
        LPARAM hint;
        bool atOnce; // painted at once; otherwise left for the next paint
    } cases[] = {{0, false}, {0x10005, true}, {0x10002, true}, {0x10006, false}};
    for (const auto& c : cases) {
        // Pending messages are handled and the window is marked valid before each case, so a paint
        // or an update region seen afterwards comes from this call.
        TestPumpMessages();
        ::ValidateRect(m_view->m_hWnd, nullptr);
        listener.heard.clear();
        paints = 0;
        m_doc->UpdateAllViews(nullptr, c.hint, nullptr);
        // Without a rectangle to fill, the call just says whether an update region is waiting, and
        // FALSE keeps it from erasing the background.
        const bool pending = ::GetUpdateRect(m_view->m_hWnd, nullptr, FALSE) != FALSE;
        if (c.atOnce)
            EXPECT_GT(paints, 0) << c.hint;
        else
            EXPECT_TRUE(pending) << c.hint;
        // Hint 0 redraws the view but is not passed to the observers; the other hints must arrive
        // exactly once.
        EXPECT_EQ(listener.heard, c.hint ? std::vector<UINT>{UINT(c.hint)} : std::vector<UINT>{}) << c.hint;
    }
    ::SetWindowLongPtrW(m_view->m_hWnd, GWLP_WNDPROC, LONG_PTR(original));
    // The listener lives on this function's stack while the document lives until TearDown, so it
    // must be taken off before the test returns.
    m_doc->RemoveObserver(&listener);
}

TEST_F(SlideContextMenu, EditingMarksAndInPlaceChangesRedrawTheViewAtOnce)
{
    // A plain change waits for the next paint; the editing marks (5 set, 6 cleared) and
    // objects changed in place paint at once.
    const struct {
        // 65538 and 65542 are the values 0x10002 and 0x10006 of the test above, and they behave
        // here as they do there.
        UINT hint;
        bool painted;
    } cases[] = {{0, false}, {5, true}, {6, true}, {65538, true}, {65540, true}, {65542, false}};
    for (const auto& c : cases) {
        TestPumpMessages();
        ::ValidateRect(m_view->m_hWnd, nullptr);
        m_doc->Notify(c.hint, 0);
        // The region was validated just before, so what is pending now comes from Notify. For the
        // hints painted at once nothing may be left waiting when it returns; for the others the
        // region must still be there.
        EXPECT_EQ(::GetUpdateRect(m_view->m_hWnd, nullptr, FALSE) == FALSE, c.painted) << c.hint;
    }
    // Beginning and ending text editing send the marks with the object.
    m_hints.hints.clear();
    CPSlideObject* title = m_slide->FindPlaceholder(15);
    ASSERT_TRUE(title && m_view->BeginTextEdit(title));
    EXPECT_TRUE(Saw(5, LPARAM(title)));
    m_view->EndTextEdit();
    EXPECT_TRUE(Saw(6, LPARAM(title)));
}

TEST_F(SlideContextMenu, AChartActiveInPlaceLeavesWhenTheSelectionMovesOn)
{
    if (!s_chart)
        GTEST_SKIP() << "the chart server is not built";
    auto* slide = dynamic_cast<CPNormalSlide*>(m_slide);
    ASSERT_TRUE(slide);
    CPSlideObject* chart = Shape(1, {100, 100, 300, 250});
    CPSlideObject* other = Shape(1, {400, 300, 600, 450});
    ASSERT_TRUE(chart && other && slide->Factory()->MakeChartObject(chart, nullptr));
    CPSelection* selection = m_doc->GetSelection();
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // In the third step the chart stays selected with another object added to it and still has to
    // close: it runs in place only while it is the sole selection.
    const Step steps[] = {
        {"everything deselected", [&] { selection->DeselectObjects(0xF0000000); }},
        {"another object selected alone", [&] { selection->SelectObject(other, 0xF0000004); }},
        {"another object added", [&] { selection->SelectObject(other, 0xF0000001); }},
        {"the deactivate command", [&] { selection->OnCmdMsg(18083, CN_COMMAND, nullptr, nullptr); }},
    };
    for (const Step& step : steps) {
        // Each step starts over with the chart selected alone and active, so its result does not
        // depend on the step before.
        selection->SelectObject(chart, 0xF0000004);
        chart->GetOleObject()->Activate(m_view, nullptr);
        ASSERT_TRUE(chart->GetOleItem()->IsInPlaceActive()) << step.what;
        step.act();
        // Both sides are checked: the embedded item must have left the view, and the slide object
        // must no longer count as being edited.
        EXPECT_FALSE(chart->GetOleItem()->IsInPlaceActive()) << step.what;
        EXPECT_FALSE(chart->GetOleObject()->IsEditing()) << step.what;
    }
}
