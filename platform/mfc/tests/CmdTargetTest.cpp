/*
 * Checks how a command, notification, update request or window message finds its handler through
 * message maps. Two targets, one derived from the other, map ids to handlers, many of which append
 * a text to the shared g_log, so a test can see which one ran and in what order. Tests drive them
 * through OnCmdMsg, CCmdUI::DoUpdate or qvmfc::DispatchMessageEntry, directly or through a route
 * that offers the message to several targets in turn. The fixture empties the log before each
 * test, and comparisons with the whole log rely on that.
 */
#include "platform/mfc/CmdTarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Field order and types must stay those of NMHDR, because a pointer to this struct is cast to
// tagNMHDR* for the call and cast back in OnItemChanged to read idFrom.
struct TestNotify { // laid out as NMHDR
    void* hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};

std::vector<std::string> g_log;

class CBaseTarget : public CCmdTarget {
public:
    void OnBaseOnly() { g_log.push_back("base:only"); }
    void OnShared() { g_log.push_back("base:shared"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
    ON_COMMAND(100, &CBaseTarget::OnBaseOnly)
    ON_COMMAND(101, &CBaseTarget::OnShared)
END_MESSAGE_MAP()

UINT g_registeredMessage = 0xC123;

class CDerivedTarget : public CBaseTarget {
public:
    // Becomes the return value of OnEx. With FALSE the handler still runs and logs, yet the
    // command counts as not handled, so a route goes on to its next target.
    BOOL m_bExHandles = TRUE;
    BOOL m_bEnableSave = FALSE;
    LRESULT m_lastResultSet = 0;

    void OnShared() { g_log.push_back("derived:shared"); }
    void OnRange(UINT nID) { g_log.push_back("range:" + std::to_string(nID)); }
    BOOL OnEx(UINT nID)
    {
        g_log.push_back("ex:" + std::to_string(nID));
        return m_bExHandles;
    }
    void OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bEnableSave); }
    // Sets the check mark for 302 and clears it for the rest of 300 to 305. It leaves Enable
    // uncalled, which the test of the enabled state relies on.
    void OnUpdateRange(CCmdUI* pCmdUI) { pCmdUI->SetCheck(pCmdUI->m_nID == 302 ? 1 : 0); }
    void OnUpdatePassOn(CCmdUI* pCmdUI) { pCmdUI->ContinueRouting(); }
    void OnClicked() { g_log.push_back("clicked"); }
    void OnItemChanged(tagNMHDR* pNMHDR, LRESULT* pResult)
    {
        g_log.push_back("notify:" + std::to_string(reinterpret_cast<TestNotify*>(pNMHDR)->idFrom));
        *pResult = 7;
    }
    // Reports the id it was routed with, not the one in the header: the test sends 1150 with a
    // header that still says 1001, and 1150 is logged.
    void OnNotifyRange(UINT nID, tagNMHDR*, LRESULT* pResult)
    {
        g_log.push_back("notifyrange:" + std::to_string(nID));
        *pResult = 8;
    }
    LRESULT OnUserMessage(WPARAM wParam, LPARAM lParam) { return LRESULT(wParam + lParam); }
    LRESULT OnRegistered(WPARAM, LPARAM) { return 42; }
    DECLARE_MESSAGE_MAP()
};

// Entries here are searched before those of CBaseTarget, so 101 resolves to the derived handler
// while 100 falls through to the base map. Ranges include both ends: 200 and 209 match, 199 and
// 210 do not.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
    ON_COMMAND(101, &CDerivedTarget::OnShared)
    ON_COMMAND_RANGE(200, 209, &CDerivedTarget::OnRange)
    ON_COMMAND_EX(250, &CDerivedTarget::OnEx)
    ON_UPDATE_COMMAND_UI(103, &CDerivedTarget::OnUpdateSave)
    ON_UPDATE_COMMAND_UI_RANGE(300, 305, &CDerivedTarget::OnUpdateRange)
    ON_UPDATE_COMMAND_UI(400, &CDerivedTarget::OnUpdatePassOn)
    ON_CONTROL(5 /* BN_DOUBLECLICKED */, 1000, &CDerivedTarget::OnClicked)
    ON_NOTIFY(-101 /* LVN_ITEMCHANGED */, 1001, &CDerivedTarget::OnItemChanged)
    ON_NOTIFY_RANGE(-2 /* NM_CLICK */, 1100, 1199, &CDerivedTarget::OnNotifyRange)
    ON_MESSAGE(0x0400 + 5, &CDerivedTarget::OnUserMessage)
    ON_REGISTERED_MESSAGE(g_registeredMessage, &CDerivedTarget::OnRegistered)
END_MESSAGE_MAP()

// A CCmdUI that records what the handlers set.
class CRecordingCmdUI : public CCmdUI {
public:
    // -1 means the setter was not called, which keeps an untouched item apart from FALSE (0) and
    // TRUE (1).
    int enabled = -1;
    int checked = -1;
    void Enable(BOOL bOn) override
    {
        CCmdUI::Enable(bOn);
        enabled = bOn;
    }
    void SetCheck(int nCheck) override { checked = nCheck; }
};

// A route of targets tried in order, as a frame routes to its view, document and application.
class CRouteTarget : public CCmdTarget {
public:
    // Not owned: the targets must outlive the route, and their order decides who is asked first.
    std::vector<CCmdTarget*> route;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        // The first TRUE ends the loop, and the route's own map is tried only once every target
        // has declined. Both pointers go on unchanged, so updates and handler queries travel the
        // same way as commands.
        for (CCmdTarget* t : route)
            if (t->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
                return TRUE;
        return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
};

class CmdTargetTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

} // namespace

TEST_F(CmdTargetTest, CommandsFindTheMostDerivedEntryThenTheBaseMaps)
{
    CDerivedTarget target;
    struct Case {
        UINT id;
        BOOL handled;
        const char* logged;
    } cases[] = {
        {100, TRUE, "base:only"},   {101, TRUE, "derived:shared"}, {200, TRUE, "range:200"},
        {209, TRUE, "range:209"},   {210, FALSE, nullptr},         {199, FALSE, nullptr},
        {250, TRUE, "ex:250"},      {999, FALSE, nullptr},
    };
    for (const Case& c : cases) {
        g_log.clear();
        EXPECT_EQ(target.OnCmdMsg(c.id, CN_COMMAND, nullptr, nullptr), c.handled) << c.id;
        if (c.logged != nullptr)
            EXPECT_EQ(g_log, std::vector<std::string>{c.logged}) << c.id;
        else
            EXPECT_TRUE(g_log.empty()) << c.id;
    }
}

TEST_F(CmdTargetTest, CommandExHandlerReturningFalseLetsRoutingGoOn)
{
    CDerivedTarget first;
    first.m_bExHandles = FALSE;
    CDerivedTarget second;
    CRouteTarget route;
    route.route = {&first, &second};
    EXPECT_TRUE(route.OnCmdMsg(250, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_log, (std::vector<std::string>{"ex:250", "ex:250"}));
}

TEST_F(CmdTargetTest, HandlerInfoQueryFindsTheTargetWithoutCalling)
{
    CDerivedTarget target;
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    // A non-null handler info turns the call into a query: the target that has the entry is
    // reported in pTarget and the handler is not run.
    EXPECT_TRUE(target.OnCmdMsg(100, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &target);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(CmdTargetTest, RouteStopsAtTheFirstTargetThatHandles)
{
    CBaseTarget view;
    CDerivedTarget doc;
    CRouteTarget frame;
    frame.route = {&view, &doc};
    EXPECT_TRUE(frame.OnCmdMsg(101, CN_COMMAND, nullptr, nullptr)); // view's base entry wins
    EXPECT_TRUE(frame.OnCmdMsg(205, CN_COMMAND, nullptr, nullptr)); // only the document has it
    EXPECT_FALSE(frame.OnCmdMsg(777, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(g_log, (std::vector<std::string>{"base:shared", "range:205"}));
}

TEST_F(CmdTargetTest, UpdateHandlersSetTheItemState)
{
    CDerivedTarget target;
    CRecordingCmdUI ui;
    ui.m_nID = 103;
    EXPECT_TRUE(ui.DoUpdate(&target, TRUE));
    EXPECT_EQ(ui.enabled, FALSE);
    target.m_bEnableSave = TRUE;
    ui.DoUpdate(&target, TRUE);
    EXPECT_EQ(ui.enabled, TRUE);

    CRecordingCmdUI range;
    range.m_nID = 302;
    // TRUE asks for items without a command handler to be disabled. 302 has only an update entry,
    // so the item ends up disabled although its check mark was set.
    range.DoUpdate(&target, TRUE);
    EXPECT_EQ(range.checked, 1);
    EXPECT_EQ(range.enabled, FALSE) << "the handler did not enable it and no command handler exists";
}

TEST_F(CmdTargetTest, ItemsWithoutUpdateHandlerAreEnabledExactlyWhenACommandHandlerExists)
{
    CDerivedTarget target;
    struct Case {
        UINT id;
        BOOL disableIfNoHandler;
        int enabled;
    } cases[] = {
        {100, TRUE, TRUE},   // command handler in the base map
        {205, TRUE, TRUE},   // in a command range
        {777, TRUE, FALSE},  // no handler at all
        {777, FALSE, -1},    // left alone
        {0, TRUE, -1},       // separator
        {0xFFFF, TRUE, -1},  // invalid id
    };
    for (const Case& c : cases) {
        CRecordingCmdUI ui;
        ui.m_nID = c.id;
        ui.DoUpdate(&target, c.disableIfNoHandler);
        EXPECT_EQ(ui.enabled, c.enabled) << c.id;
    }
    EXPECT_TRUE(g_log.empty()) << "asking for a handler must not run it";
}

TEST_F(CmdTargetTest, ContinueRoutingPassesTheUpdateToTheNextTarget)
{
    CDerivedTarget first;
    CRouteTarget route;
    route.route = {&first};
    CRecordingCmdUI ui;
    ui.m_nID = 400;
    // ContinueRouting makes the update count as not handled even though a handler ran. No further
    // target has an entry for 400, so the whole route answers FALSE.
    EXPECT_FALSE(route.OnCmdMsg(400, static_cast<int>(CN_UPDATE_COMMAND_UI), &ui, nullptr));
    EXPECT_FALSE(ui.m_bContinueRouting) << "reset after each handler";
}

TEST_F(CmdTargetTest, ControlNotificationsAndNotifyMessages)
{
    CDerivedTarget target;
    EXPECT_TRUE(target.OnCmdMsg(1000, 5, nullptr, nullptr));
    EXPECT_FALSE(target.OnCmdMsg(1000, CN_COMMAND, nullptr, nullptr)) << "a clicked code has no entry";

    TestNotify nm{nullptr, 1001, static_cast<UINT>(-101)};
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, reinterpret_cast<tagNMHDR*>(&nm)};
    // MAKELONG keeps only the low 16 bits of the notification code, so -101 travels as 0xFF9B and
    // still has to match the -101 in the map.
    EXPECT_TRUE(target.OnCmdMsg(1001, MAKELONG(-101, 0x004E), &notify, nullptr));
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(target.OnCmdMsg(1001, MAKELONG(-2, 0x004E), &notify, nullptr));
    EXPECT_TRUE(target.OnCmdMsg(1150, MAKELONG(-2, 0x004E), &notify, nullptr));
    EXPECT_EQ(result, 8);
    EXPECT_EQ(g_log, (std::vector<std::string>{"clicked", "notify:1001", "notifyrange:1150"}));
}

TEST_F(CmdTargetTest, WindowMessagesAndRegisteredMessages)
{
    CDerivedTarget target;
    LRESULT result = 0;
    EXPECT_TRUE(qvmfc::DispatchMessageEntry(&target, 0x0405, 3, 4, &result));
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(qvmfc::DispatchMessageEntry(&target, 0xC123, 0, 0, &result));
    EXPECT_EQ(result, 42);
    g_registeredMessage = 0xC124; // the number is read when the message arrives
    EXPECT_FALSE(qvmfc::DispatchMessageEntry(&target, 0xC123, 0, 0, &result));
    EXPECT_TRUE(qvmfc::DispatchMessageEntry(&target, 0xC124, 0, 0, &result));
    // Put back because the variable is global and is read again on dispatch; a later test would
    // otherwise see 0xC124.
    g_registeredMessage = 0xC123;
    EXPECT_FALSE(qvmfc::DispatchMessageEntry(&target, 0x0111, 100, 0, &result)) << "commands are not window messages";
    EXPECT_FALSE(qvmfc::DispatchMessageEntry(&target, 0x0406, 0, 0, &result));
}
