// A workbook edited in place inside a container of this process: the in-place frame, its three
// bars with their boxes and pickers in the container's frame, the commands it refuses or allows
// only while a cell is edited, and a clean end.
#include "apps/qvcalc/frame/IPPickers.h"
#include "apps/qvcalc/frame/InPlaceBoxes.h"
#include "apps/qvcalc/frame/SInPlaceFrame.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/frame/UITable.h"
#include "apps/qvcalc/frame/tests/app/ProgramTesting.h"
#include "apps/qvcalc/views/Edit.h"
#include "apps/qvcalc/views/ZoomCommands.h"
#include "platform/com/ComImpl.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/OleServer.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/UserResource.h"

#include <string>
#include <vector>

namespace {

// The container: one object is its client site, in-place site and in-place frame.
class Container final : public qvcom::ComImpl<IOleClientSite> {
public:
    // The container's top-level window, in which the in-place bars are placed. The tests set it
    // and siteWnd before the activation, because the GetWindow methods below hand them out.
    HWND frameWnd = nullptr;
    HWND siteWnd = nullptr;
    // The object last passed to SetActiveObject. It is kept without a reference, so the container
    // does not release it.
    IOleInPlaceActiveObject* active = nullptr;

    // A member object and not a base of Container, because the site and the frame both have a
    // GetWindow and must answer it with different windows.
    struct Site final : IOleInPlaceSite {
        // Points back to the object this one is part of. It is set in Container's constructor and
        // not counted, since both live and die together.
        Container* c;
        // The three IUnknown methods go to the container, so site, frame and client site share one
        // reference count and one identity.
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return c->QueryInterface(riid, ppv); }
        STDMETHODIMP_(ULONG) AddRef() override { return c->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return c->Release(); }
        STDMETHODIMP GetWindow(HWND* p) override
        {
            *p = c->siteWnd;
            return S_OK;
        }
        STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
        STDMETHODIMP OnUIActivate() override { return S_OK; }
        // Tells the object where it is to be edited. There is no separate document window, so that
        // pointer is null. The position is 400 by 300 pixels at (10, 10), the same rectangle the
        // tests pass to DoVerb, and the clip rectangle is as large as the site window. The frame
        // info is left untouched.
        STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** doc, LPRECT pos, LPRECT clip,
                                      LPOLEINPLACEFRAMEINFO) override
        {
            *frame = &c->frame;
            // The caller receives the frame with a reference it must release. The frame has no
            // count of its own, so the container's goes up.
            c->AddRef();
            *doc = nullptr;
            *pos = RECT{10, 10, 410, 310};
            *clip = RECT{0, 0, 600, 400};
            return S_OK;
        }
        STDMETHODIMP Scroll(SIZE) override { return S_OK; }
        STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
        STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
        STDMETHODIMP DiscardUndoState() override { return S_OK; }
        STDMETHODIMP DeactivateAndUndo() override { return S_OK; }
        STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
    } site{};
    // The second member object, made like the site: its IUnknown is the container's, and its
    // GetWindow gives the top-level window.
    struct Frame final : IOleInPlaceFrame {
        Container* c;
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return c->QueryInterface(riid, ppv); }
        STDMETHODIMP_(ULONG) AddRef() override { return c->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return c->Release(); }
        STDMETHODIMP GetWindow(HWND* p) override
        {
            *p = c->frameWnd;
            return S_OK;
        }
        STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
        // There is no real negotiation about border space: no border rectangle is given, while the
        // two calls below agree to whatever widths they get and keep none of them.
        STDMETHODIMP GetBorder(LPRECT) override { return E_NOTIMPL; }
        STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
        STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
        STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* a, LPCOLESTR) override
        {
            c->active = a;
            return S_OK;
        }
        // The menu calls report success without doing anything, so the container never shows the
        // object's menus.
        STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return S_OK; }
        STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
        STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
        STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
        STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
        // S_FALSE says that the container had no use for the key, which leaves it to the object.
        STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
    } frame{};

    // The initializers of site and frame leave their pointers null, so they are set here, before
    // QueryInterface can hand either object out.
    Container()
    {
        site.c = this;
        frame.c = this;
    }
    // Chooses the part that answers: the site, the frame, or the base class for the rest. Each
    // pointer given out carries a reference on the container.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // IOleWindow is a base of both the site and the frame interface. It is always answered
        // with the site, so the same question gets the same pointer wherever it is asked.
        if (riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) {
            *ppv = &site;
            AddRef();
            return S_OK;
        }
        if (riid == IID_IOleInPlaceFrame || riid == IID_IOleInPlaceUIWindow) {
            *ppv = &frame;
            AddRef();
            return S_OK;
        }
        return qvcom::ComImpl<IOleClientSite>::QueryInterface(riid, ppv);
    }
    STDMETHODIMP SaveObject() override { return S_OK; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    // No container interface is offered, so the object works with its site and frame alone.
    STDMETHODIMP GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
};

// Asks the frame's update handler of a command, as the bars and menus do.
struct Probe : CCmdUI {
    // -1 means that no handler has answered. That keeps a command nobody handles apart from one
    // that was disabled (FALSE) or unchecked (0).
    BOOL enabled = -1;
    int checked = -1;
    // The two overrides only note the answer; the probe has no menu item or button behind it that
    // could be changed.
    void Enable(BOOL on = TRUE) override { enabled = on; }
    void SetCheck(int check = 1) override { checked = check; }
};

// Activates the fixture's workbook in place inside a container window before each test and takes
// everything apart afterwards. A test finds the in-place frame in ip, which the workbook owns and
// which is no longer valid once the edit has ended.
class InPlaceFrame : public frametest::ProgramTest {
protected:
    void SetUp() override
    {
        frametest::ProgramTest::SetUp();
        // A fatal assertion leaves only the function it stands in, so a failed base setup would
        // otherwise run on into the use of book.
        if (HasFatalFailure())
            return;
        // A CFrameWnd deletes itself when its window is destroyed. It is therefore made with new
        // and ended by DestroyWindow, never by delete.
        m_container = new CFrameWnd;
        ASSERT_TRUE(m_container->Create(nullptr, u"Container"));
        m_container->ShowWindow(SW_SHOW);
        ASSERT_TRUE(m_site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), m_container, 1));
        // The fixture keeps a reference of its own, given back in TearDown, so the container
        // outlives what the object does with its site.
        m_cntr = new Container;
        m_cntr->frameWnd = m_container->m_hWnd;
        m_cntr->siteWnd = m_site.m_hWnd;
        // The workbook is asked for its OLE interface from outside, as a container would ask. The
        // reference stays in m_object until TearDown.
        ASSERT_EQ(HRESULT(book->ExternalQueryInterface(&IID_IOleObject, reinterpret_cast<void**>(&m_object))), S_OK);
        // The site has to be known before the verb runs, because the object finds the container's
        // windows and rectangles through it.
        ASSERT_EQ(m_object->SetClientSite(m_cntr), S_OK);
        RECT pos{10, 10, 410, 310};
        ASSERT_EQ(m_object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, m_cntr, 0, m_site.m_hWnd, &pos), S_OK);
        TestPumpMessages();
        // The container's bars stand above the object's window.
        ::SetWindowPos(m_site.m_hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The cast gives null both when there is no in-place frame and when it is of another
        // class, so the assertion covers both.
        ip = dynamic_cast<CSInPlaceFrame*>(book->GetInPlaceFrame());
        ASSERT_NE(ip, nullptr) << "the workbook's in-place frame";
    }
    // Undoes SetUp in reverse: the edit ends, the object loses its site and its reference, the
    // container is released, then the windows go. Each step checks its pointer or handle, since
    // SetUp may have stopped halfway.
    void TearDown() override
    {
        if (m_object) {
            IOleInPlaceObject* ipo = nullptr;
            // Also runs after the tests that have ended the edit themselves, so a second
            // deactivation has to be harmless.
            if (SUCCEEDED(book->ExternalQueryInterface(&IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo)))) {
                ipo->InPlaceDeactivate();
                ipo->Release();
            }
            TestPumpMessages();
            // Clearing the site comes before the container's Release, so the object no longer
            // points to the container when the fixture gives it up.
            m_object->SetClientSite(nullptr);
            m_object->Release();
        }
        if (m_cntr)
            m_cntr->Release();
        if (m_site.GetSafeHwnd())
            m_site.DestroyWindow();
        if (m_container && m_container->GetSafeHwnd())
            m_container->DestroyWindow();
        TestPumpMessages();
        frametest::ProgramTest::TearDown();
    }
    // Sends the update question through the in-place frame's handlers. FALSE keeps DoUpdate from
    // disabling a command without a handler, so enabled stays -1 in that case.
    Probe Ask(UINT id)
    {
        Probe probe;
        probe.m_nID = id;
        probe.DoUpdate(ip, FALSE);
        return probe;
    }
    CSSpreadView* IpGrid() { return ip->GetActiveGrid(); }

    CFrameWnd* m_container = nullptr;
    CWnd m_site;
    Container* m_cntr = nullptr;
    IOleObject* m_object = nullptr;
    CSInPlaceFrame* ip = nullptr;
};

} // namespace

TEST_F(InPlaceFrame, BuildsItsBarsInTheContainersFrame)
{
    // The in-place frame is a child of the site window, while its bars belong to the container's
    // top-level frame. The loop below checks that second half.
    EXPECT_EQ(::GetParent(ip->m_hWnd), m_site.m_hWnd);
    EXPECT_EQ(ip->GetContainerFrame(), m_container);
    ASSERT_NE(IpGrid(), nullptr) << "the in-place frame shows the workbook's sheet";
    for (UINT id : {CSInPlaceFrame::StandardBarId, CSInPlaceFrame::FormattingBarId, CSInPlaceFrame::FormulaBarId}) {
        CToolBar* bar = ip->GetBar(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_EQ(bar->GetTopLevelParent(), m_container) << id;
        EXPECT_EQ(bar->GetOwner(), ip) << id << ": its commands come to the in-place frame";
    }
    struct Control {
        CWnd* wnd;
        UINT bar, id;
    };
    // Each control is listed with the bar it must stand in and its command, which is also its
    // window id.
    const Control controls[] = {
        {ip->GetZoomBox(), CSInPlaceFrame::StandardBarId, 40016},
        {ip->GetFontNameBox(), CSInPlaceFrame::FormattingBarId, 40032},
        {ip->GetFontSizeBox(), CSInPlaceFrame::FormattingBarId, 40048},
        {ip->GetFontColorPicker(), CSInPlaceFrame::FormattingBarId, 40064},
        {ip->GetFillColorPicker(), CSInPlaceFrame::FormattingBarId, 40208},
        {ip->GetBorderPicker(), CSInPlaceFrame::FormattingBarId, 40160},
        {ip->GetFormulaEdit(), CSInPlaceFrame::FormulaBarId, 40112},
    };
    for (const Control& c : controls) {
        ASSERT_NE(c.wnd, nullptr) << c.id;
        ASSERT_NE(c.wnd->GetSafeHwnd(), nullptr) << c.id;
        EXPECT_EQ(c.wnd->GetParent(), ip->GetBar(c.bar)) << c.id;
        EXPECT_EQ(UINT(c.wnd->GetDlgCtrlID()), c.id);
        // The control sits over the separator its button became.
        CToolBar* bar = ip->GetBar(c.bar);
        // The position is found by the command, and -1 would mean that the bar has no such button.
        const int index = bar->CommandToIndex(c.id);
        ASSERT_GE(index, 0) << c.id;
        EXPECT_NE(bar->GetButtonStyle(index) & TBBS_SEPARATOR, 0u) << c.id;
    }
    EXPECT_EQ(ip->GetZoomBox()->GetCount(), 7) << "the zoom steps";
    // The presets' bar has 12 buttons: 12 icons, the last shown first.
    EXPECT_EQ(ip->GetBorderPicker()->Icons().size(), 12u);
    // Presets count from 0, so the last of 12 is 11.
    EXPECT_EQ(ip->GetBorderPicker()->GetPreset(), 11);
    // The icons are the bars' images: each draws its picture, never the bars' grey.
    {
        HDC dc = ::CreateCompatibleDC(nullptr);
        HBITMAP canvas = ::CreateCompatibleBitmap(dc, 16, 15);
        HGDIOBJ old = ::SelectObject(dc, canvas);
        std::vector<HICON> icons = ip->GetBorderPicker()->Icons();
        // The two colour pickers' icons join the 12 presets, so one loop checks all 14.
        icons.push_back(ip->GetFontColorPicker()->GetIcon());
        icons.push_back(ip->GetFillColorPicker()->GetIcon());
        for (size_t i = 0; i < icons.size(); ++i) {
            const RECT all{0, 0, 16, 15};
            HBRUSH paper = ::CreateSolidBrush(RGB(1, 2, 3));
            ::FillRect(dc, &all, paper);
            ::DeleteObject(paper);
            ASSERT_TRUE(::DrawIcon(dc, 0, 0, icons[i])) << i;
            // Counts the pixels that no longer have the fill colour and those in the bars' grey.
            // Of 16 x 15 = 240, more than 10 must be drawn and none may be grey.
            int drawn = 0, grey = 0;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 16; ++x) {
                    const COLORREF c = ::GetPixel(dc, x, y) & 0xFFFFFF;
                    drawn += c != RGB(1, 2, 3) ? 1 : 0;
                    grey += c == RGB(192, 192, 192) ? 1 : 0;
                }
            EXPECT_GT(drawn, 10) << i;
            EXPECT_EQ(grey, 0) << i;
        }
        ::SelectObject(dc, old);
        ::DeleteObject(canvas);
        ::DeleteDC(dc);
    }
    EXPECT_EQ(ip->GetFontColorPicker()->GetCustomText(), CString(u""));
    EXPECT_EQ(ip->GetFillColorPicker()->GetDefaultColor(), RGB(255, 255, 255));
    // Buttons the standard list does not name are hidden.
    CToolBar* standard = ip->GetBar(CSInPlaceFrame::StandardBarId);
    const int newFile = standard->CommandToIndex(57600);
    ASSERT_GE(newFile, 0);
    // The hidden bit must be clear, as this button is one of those that stay.
    EXPECT_EQ(standard->GetButtonStyle(newFile) & TBBS_HIDDEN, 0u);
    EXPECT_TRUE(ip->GetStatusBar().GetSafeHwnd() != nullptr);
    EXPECT_EQ(ip->GetStatusBar().GetParent(), m_container);
    // The cast picks the CSFrameData part of the in-place frame, whose address need not be that of
    // the frame object itself.
    EXPECT_EQ(ip->GetStatusBar().Impl().GetFrameData(), static_cast<CSFrameData*>(ip))
        << "the bar's panes follow the sheet in place";
    EXPECT_EQ(ip->GetStatusBar().FindPane(ID_ZOOM_SLIDER_PANE), nullptr) << "no zoom slider in place";
    EXPECT_NE(frame->GetSheetStatusBar().FindPane(ID_ZOOM_SLIDER_PANE), nullptr) << "the main bar has one";
    EXPECT_GE(ip->GetStatusBar().CommandToIndex(ID_S_INDICATOR_SPELLING), 0);
}

TEST_F(InPlaceFrame, CommandsOfTheFrameInPlace)
{
    // Full screen is refused: a beep, the command disabled and unchecked.
    const DWORD fullScreen = ip->m_fullScreen;
    // Sent and not posted, so the handler has finished before the flag is compared with its
    // earlier value.
    ip->SendMessage(WM_COMMAND, 37038, 0);
    EXPECT_EQ(ip->m_fullScreen, fullScreen);
    Probe full = Ask(37038);
    // FALSE and 0 instead of the probe's -1 show that a handler did answer, for the state as well
    // as for the check mark.
    EXPECT_EQ(full.enabled, FALSE);
    EXPECT_EQ(full.checked, 0);
    EXPECT_EQ(Ask(37035).enabled, FALSE) << "the options command is disabled in place";

    // Insert Function only while a cell is edited; Sum while the grid is there.
    EXPECT_EQ(Ask(ID_S_FUNCTION).enabled, FALSE);
    EXPECT_EQ(Ask(ID_S_SUM).enabled, TRUE);
    EXPECT_EQ(Ask(37174).enabled, TRUE);
    // Starting an entry turns the states around: Insert Function goes from disabled to enabled,
    // 37174 from enabled to disabled. Cancelling puts Insert Function back and drops the typed 12.
    ip->BeginEdit(u"12", CSEDIT_ENTER);
    CString idle;
    ip->GetMessageString(AFX_IDS_IDLEMESSAGE, idle);
    EXPECT_EQ(idle, CString(u"Enter")) << "the idle text tells the entry mode";
    EXPECT_EQ(Ask(ID_S_FUNCTION).enabled, TRUE);
    EXPECT_EQ(Ask(ID_S_OK).enabled, TRUE);
    EXPECT_EQ(Ask(37174).enabled, FALSE) << "not while editing";
    ip->CancelEdit();
    EXPECT_EQ(Ask(ID_S_FUNCTION).enabled, FALSE);

    // The focus commands reach the boxes.
    EXPECT_EQ(Ask(37088).enabled, TRUE);
    ip->SendMessage(WM_COMMAND, 37088, 0);
    EXPECT_EQ(::GetFocus(), ip->GetZoomBox()->m_hWnd);
    // Escape hands the focus back to the sheet in place, not to the program's hidden frame.
    MSG escape{ip->GetZoomBox()->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    // The key is handed to the box directly. A true result means that the box has used it up and
    // it is not dispatched any further.
    EXPECT_TRUE(ip->GetZoomBox()->PreTranslateMessage(&escape));
    EXPECT_EQ(::GetFocus(), ip->GetActiveView()->m_hWnd);

    // The box's update shows the frame's zoom.
    ip->m_zoom = 200;
    // Asking about the box's command is what refreshes the box, so the returned probe is not
    // needed: m_zoom 200 must then read "200%".
    Ask(40016);
    CString shown;
    ip->GetZoomBox()->GetWindowText(shown);
    EXPECT_EQ(shown, CString(u"200%"));
}

TEST_F(InPlaceFrame, ThePickersApplyToTheSheetInPlace)
{
    CSSpreadView* grid = IpGrid();
    ASSERT_NE(grid, nullptr);
    sheet->SetCellText(0, 0, u"x");
    // The picker works on the grid's selection, here A1 alone, and the same cell is read back
    // below.
    grid->SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    CSIPBorderPicker* borders = ip->GetBorderPicker();
    // The main part applies the shown preset: 8, all borders.
    borders->SetPreset(8);
    // A disabled window gets no mouse input, and the click below would then fail for a reason that
    // has nothing to do with the preset.
    ASSERT_TRUE(borders->IsWindowEnabled());
    TestInputMouseAt(borders->m_hWnd, WM_LBUTTONDOWN, 2, 5);
    TestInputMouseAt(borders->m_hWnd, WM_LBUTTONUP, 2, 5);
    TestPumpMessages();
    EXPECT_EQ(ip->m_borderPreset, 8);
    CSFormat f;
    // Reads the format the cell is shown with, in which each of the four sides must have border
    // style 1.
    grid->GetDisplayFormat(0, 0, f);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(f.Record().GetBorderStyle(side), 1) << side;
}

TEST_F(InPlaceFrame, AResizeEndsOnCellEdges)
{
    CSSpreadView* grid = IpGrid();
    ASSERT_NE(grid, nullptr);
    // Cell rectangles are in the grid host's coordinates and AdjustRect works in the resize bar's,
    // so the cell is mapped from one window to the other before use.
    HWND host = grid->GetHostWindow();
    HWND bar = ip->GetResizeBar().GetSafeHwnd();
    ASSERT_NE(host, nullptr);
    ASSERT_NE(bar, nullptr);
    // Cell B2 in the resize bar's coordinates.
    RECT b2 = grid->RangeToClientRect(RECT{1, 1, 1, 1}, 0);
    ::MapWindowPoints(host, bar, reinterpret_cast<POINT*>(&b2), 2);
    // The cell must be large enough to make the nearer edge clear. At 9 pixels wide, 3 from the
    // left is 6 from the right; at 7 high, 2 from the bottom is 5 from the top.
    ASSERT_GT(b2.right - b2.left, 8);
    ASSERT_GT(b2.bottom - b2.top, 6);
    // The right side ends 3 pixels past B2's left edge and the bottom 2 pixels short of B2's lower
    // edge, so they snap back to the left and down to the bottom.
    const RECT proposed{b2.left - 40, b2.top - 30, b2.left + 3, b2.bottom - 2};
    struct Case {
        int handle;
        RECT expected;
    };
    // The handles are CRectTracker's hit codes: 2 is the bottom right corner, 5 the right side and
    // 8 the middle. Left and top stay as proposed in all three, since none of them drags those
    // sides.
    const Case cases[] = {
        {2, {proposed.left, proposed.top, b2.left, b2.bottom}},   // bottom right: both to the nearer edges
        {5, {proposed.left, proposed.top, b2.left, proposed.bottom}}, // the right side alone
        {8, proposed},                                            // a move is not snapped
    };
    for (const Case& c : cases) {
        // AdjustRect changes the rectangle it is given, so each case starts from a fresh copy.
        RECT r = proposed;
        ip->AdjustRect(c.handle, &r);
        EXPECT_EQ(CRect(r), CRect(c.expected)) << "handle " << c.handle;
    }
}

TEST_F(InPlaceFrame, EndingTheEditLeavesNothingInTheContainer)
{
    // The handles are collected while the edit is still running. Afterwards ip and its bars no
    // longer exist and only the bare handles can be asked about.
    std::vector<HWND> made;
    for (UINT id : {CSInPlaceFrame::StandardBarId, CSInPlaceFrame::FormattingBarId, CSInPlaceFrame::FormulaBarId})
        made.push_back(ip->GetBar(id)->GetSafeHwnd());
    made.push_back(ip->GetBorderPicker()->GetSafeHwnd());
    made.push_back(ip->GetStatusBar().GetSafeHwnd());
    IOleInPlaceObject* ipo = nullptr;
    ASSERT_EQ(HRESULT(book->ExternalQueryInterface(&IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo))), S_OK);
    EXPECT_EQ(ipo->InPlaceDeactivate(), S_OK);
    ipo->Release();
    TestPumpMessages();
    EXPECT_FALSE(book->IsInPlaceActive());
    for (HWND h : made)
        EXPECT_FALSE(::IsWindow(h)) << "the in-place frame's windows go with it";
    // The container's own frame must survive, as only what the object added to it may go.
    EXPECT_TRUE(::IsWindow(m_container->m_hWnd));
    // The workbook stays open in the program.
    EXPECT_EQ(book->GetActiveSheet(), sheet);
}

TEST_F(InPlaceFrame, TheUITableNamesTheFramesAndTheirBarsWhileTheyLive)
{
    // A reference to the one shared table, so the checks after the deactivation read its entries
    // as they are then.
    const CSUITable& table = CSUITable::Get();
    EXPECT_EQ(table.mainFrame, frame);
    EXPECT_EQ(table.commandBars, frame->GetCommandBars());
    // The ribbon bar is expected only when the main frame uses the ribbon style.
    if (frame->IsRibbonStyle()) {
        EXPECT_NE(table.ribbonBar, nullptr);
    }
    EXPECT_EQ(table.inPlaceFrame, ip);
    EXPECT_EQ(CSUITable::InPlaceFrameData(), static_cast<CSFrameData*>(ip));
    // The boxes and pickers were given no frame: they reach it through the table.
    EXPECT_EQ(ip->GetBorderPicker()->Data(), static_cast<CSFrameData*>(ip));
    IOleInPlaceObject* ipo = nullptr;
    ASSERT_EQ(HRESULT(book->ExternalQueryInterface(&IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo))), S_OK);
    EXPECT_EQ(ipo->InPlaceDeactivate(), S_OK);
    ipo->Release();
    TestPumpMessages();
    // The entry must be null once the frame is gone, because the boxes and pickers reach their
    // frame through this table. The main frame's entry stays.
    EXPECT_EQ(table.inPlaceFrame, nullptr) << "the in-place frame's entry goes with it";
    EXPECT_EQ(table.mainFrame, frame);
}

namespace {

// Starts with nothing embedded. The test builds its container by hand, because the order in which
// the last references go is part of what it checks.
class EmbeddedByClass : public frametest::ProgramTest {
protected:
    int OpenWorkbooks()
    {
        int n = 0;
        // GetNextDoc moves the position on and makes it null after the last document, which ends
        // the loop.
        for (POSITION pos = app->GetSTemplate()->GetFirstDocPosition(); pos; app->GetSTemplate()->GetNextDoc(pos))
            ++n;
        return n;
    }
};

} // namespace

// A container of this process creates an embedded workbook by the workbook's class: a new,
// unseen workbook of the program's template whose storage names the class, edited in place in
// the container, and closed once the container lets it go.
TEST_F(EmbeddedByClass, AContainerCreatesAWorkbookByItsClassAndEditsItInPlace)
{
    constexpr CLSID workbookClass = {0xDD388B21, 0x9CF4, 0x11D3, {0xA4, 0x9E, 0x00, 0x20, 0xAF, 0x44, 0x31, 0x6C}};
    // Without the registration CoCreateInstance would find no factory for the class in this
    // process.
    ASSERT_TRUE(app->GetTemplateServer().IsRegistered());
    EXPECT_EQ(app->GetSTemplate()->m_nIDContainerResource, 11451u);
    EXPECT_TRUE(AfxIsControlContainerEnabled());
    // The fixture has a workbook open already, so the test compares counts and does not expect
    // fixed numbers.
    const int before = OpenWorkbooks();
    IOleObject* object = nullptr;
    ASSERT_EQ(CoCreateInstance(workbookClass, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IOleObject,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(OpenWorkbooks(), before + 1);
    CSWorkbook* embedded = nullptr;
    // Finds the new workbook as the one document that is not the fixture's. GetNextDoc advances
    // the position inside the condition, so the loop header has no step of its own.
    for (POSITION pos = app->GetSTemplate()->GetFirstDocPosition(); pos;)
        if (auto* wb = dynamic_cast<CSWorkbook*>(app->GetSTemplate()->GetNextDoc(pos)); wb && wb != book)
            embedded = wb;
    ASSERT_NE(embedded, nullptr);
    // Its window is the container's business: the program shows none.
    for (POSITION v = embedded->GetFirstViewPosition(); v;) {
        CView* shown = embedded->GetNextView(v);
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(::IsWindowVisible(shown->GetParentFrame()->m_hWnd));
    }

    IPersistStorage* persist = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID named{};
    EXPECT_EQ(persist->GetClassID(&named), S_OK);
    EXPECT_EQ(named, workbookClass) << "a container stores the workbook under its class";
    ILockBytes* bytes = nullptr;
    IStorage* storage = nullptr;
    // With a null handle the memory is allocated here, and TRUE frees it with the last reference,
    // so the storage needs no file on disk.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, &storage), S_OK);
    // A new embedded object gets its storage through InitNew before it is activated.
    EXPECT_EQ(persist->InitNew(storage), S_OK);

    CFrameWnd* container = new CFrameWnd;
    ASSERT_TRUE(container->Create(nullptr, u"Container"));
    CWnd site;
    ASSERT_TRUE(site.Create(nullptr, u"site", WS_CHILD | WS_VISIBLE, CRect(0, 0, 600, 400), container, 1));
    // The creating reference belongs to the test and is released at the end, after the object has
    // let go of its site.
    auto* client = new Container;
    client->frameWnd = container->m_hWnd;
    client->siteWnd = site.m_hWnd;
    ASSERT_EQ(object->SetClientSite(client), S_OK);
    RECT pos{10, 10, 410, 310};
    ASSERT_EQ(object->DoVerb(OLEIVERB_UIACTIVATE, nullptr, client, 0, site.m_hWnd, &pos), S_OK);
    TestPumpMessages();
    EXPECT_NE(dynamic_cast<CSInPlaceFrame*>(embedded->GetInPlaceFrame()), nullptr);
    IOleInPlaceObject* ipo = nullptr;
    // Ending the edit is only the first of three steps. The workbook stays open after it, and
    // after Close as well, for as long as object and persist are held.
    ASSERT_EQ(object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&ipo)), S_OK);
    EXPECT_EQ(ipo->InPlaceDeactivate(), S_OK);
    ipo->Release();
    TestPumpMessages();
    EXPECT_FALSE(embedded->IsInPlaceActive());
    EXPECT_EQ(object->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_EQ(OpenWorkbooks(), before + 1) << "held by the container";
    // The site is cleared first, then both references to the workbook go, and only then the
    // storage, its bytes and the client that the workbook was using.
    object->SetClientSite(nullptr);
    persist->Release();
    object->Release();
    storage->Release();
    bytes->Release();
    client->Release();
    TestPumpMessages();
    // Nobody can reach the workbook once the container let it go: it is closed.
    EXPECT_EQ(OpenWorkbooks(), before);
    // The site window is a local and is destroyed while its object still exists. The container is
    // its parent, goes last and deletes itself.
    site.DestroyWindow();
    container->DestroyWindow();
    TestPumpMessages();
}
