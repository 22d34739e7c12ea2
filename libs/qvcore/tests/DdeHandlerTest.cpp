/*
 * Plays the shell's side of a DDE conversation against the application's hidden handler window and
 * checks when the commands it receives are run. A client window sends initiate, execute and
 * terminate messages and records the answers, while a test application records the commands
 * instead of opening files. Commands that arrive during start-up are acknowledged at once but
 * queued until endOfInitInstance.
 */
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/dde/DDEHandlerWnd.h"
#include "platform/user/Dde.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/Atom.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Records the commands the application is given instead of opening files.
class CDdeApp : public CQVApp {
public:
    CDdeApp() { m_pszAppName = u"QvDdeTestApp"; }
    BOOL OnDDECommand(LPTSTR lpszCommand) override
    {
        commands.emplace_back(lpszCommand);
        // The text is copied into the list first, so this change reaches only the handler's buffer
        // and not the recorded command.
        lpszCommand[0] = u'#'; // the handler owns a copy it may change
        return TRUE;
    }
    std::vector<std::u16string> commands;
};

// The shell's side of the conversation.
struct Client {
    // Static because the window procedure is a static function without access to a Client object.
    static inline std::vector<std::pair<UINT, UINT_PTR>> acks; // (message, status or atom pair)
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_DDE_ACK) {
            UINT_PTR lo = 0, hi = 0;
            ::UnpackDDElParam(WM_DDE_ACK, lp, &lo, &hi);
            // 0x8000 is the positive acknowledgement bit. An initiate is answered with an atom in
            // this place, and string atoms start at 0xC000, so the two do not mix. The handle was
            // unpacked before the packed parameter is freed.
            if (lo == 0x8000) { // an execute's acknowledgement: the command memory comes back
                ::FreeDDElParam(WM_DDE_ACK, lp);
                ::GlobalFree(HGLOBAL(hi));
            }
            acks.emplace_back(m, lo);
            return 0;
        }
        if (m == WM_DDE_TERMINATE) {
            acks.emplace_back(m, 0);
            return 0;
        }
        return ::DefWindowProcW(h, m, wp, lp);
    }
    Client()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"QvDdeShellClient";
        ::RegisterClassW(&wc);
        hwnd = ::CreateWindowW(u"QvDdeShellClient", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        // The list is shared by all clients, so each new one starts it empty.
        acks.clear();
    }
    ~Client() { ::DestroyWindow(hwnd); }
    // The message is sent, not posted, so an answer is already recorded when this returns.
    void Initiate(HWND server, ATOM app, ATOM topic)
    {
        ::SendMessageW(server, WM_DDE_INITIATE, WPARAM(hwnd), MAKELPARAM(app, topic));
    }
    void Execute(HWND server, const std::u16string& text)
    {
        // DDE needs movable global memory, and the size includes the terminating zero. The client
        // frees the block when the positive acknowledgement comes back.
        HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
        std::memcpy(::GlobalLock(mem), text.c_str(), (text.size() + 1) * sizeof(char16_t));
        ::GlobalUnlock(mem);
        ::PostMessageW(server, WM_DDE_EXECUTE, WPARAM(hwnd), LPARAM(mem)); // the handle itself
        // Both the command and its acknowledgement are posted, so they are handled only while
        // messages are pumped.
        TestPumpMessages();
    }
    HWND hwnd = nullptr;
};

class DdeWindow : public ::testing::Test {
protected:
    // EnableShellOpen has to come first: it makes the application and topic atoms that the
    // conversations are matched by.
    void SetUp() override
    {
        app.EnableShellOpen();
        app.initDDE();
        handler = dynamic_cast<CDDEHandlerWnd*>(app.GetDdeHandler());
        ASSERT_NE(handler, nullptr);
        server = handler->GetSafeHwnd();
        ASSERT_NE(server, nullptr);
    }
    // Also runs after the test that has already called exitDDE, so a second call must do no harm.
    void TearDown() override { app.exitDDE(TRUE); }

    TempConfigDir dir;
    CDdeApp app;
    Client client;
    CDDEHandlerWnd* handler = nullptr;
    HWND server = nullptr;
};

} // namespace

TEST_F(DdeWindow, CommandsDuringStartUpRunInOrderWhenItEnds)
{
    WCHAR name[64] = {};
    ::GetWindowTextW(server, name, 63);
    EXPECT_EQ(std::u16string(name), u"DDEProcessor");
    // Another service or topic gets no answer.
    client.Initiate(server, app.m_atomApp, ::GlobalAddAtomW(u"OtherTopic"));
    client.Initiate(server, 0, app.m_atomSystemTopic);
    EXPECT_TRUE(Client::acks.empty());
    client.Initiate(server, app.m_atomApp, app.m_atomSystemTopic);
    ASSERT_EQ(Client::acks.size(), 1u);
    EXPECT_EQ(handler->GetState(), CDDEHandlerWnd::Initiated);
    // A second conversation is refused while one is open.
    client.Initiate(server, app.m_atomApp, app.m_atomSystemTopic);
    EXPECT_EQ(Client::acks.size(), 1u);

    client.Execute(server, u"[open(\"a.qvw\")]");
    client.Execute(server, u"[print(\"b.qvw\")]");
    EXPECT_EQ(handler->GetState(), CDDEHandlerWnd::CommandsReceived);
    // One answer to the initiate and one to each of the two commands. The acknowledgement means
    // received, not executed.
    ASSERT_EQ(Client::acks.size(), 3u);
    EXPECT_EQ(Client::acks[1].second, 0x8000u);
    EXPECT_EQ(Client::acks[2].second, 0x8000u);
    EXPECT_TRUE(app.commands.empty()); // nothing runs before start-up is over
    EXPECT_EQ(handler->GetPending().size(), 2u);

    // Ending start-up empties the queue in the order of arrival: open before print.
    app.endOfInitInstance();
    ASSERT_EQ(app.commands.size(), 2u);
    EXPECT_EQ(app.commands[0], u"[open(\"a.qvw\")]");
    EXPECT_EQ(app.commands[1], u"[print(\"b.qvw\")]");
    EXPECT_TRUE(handler->GetPending().empty());
    EXPECT_TRUE(handler->IsStartupOver());

    ::SendMessageW(server, WM_DDE_TERMINATE, WPARAM(client.hwnd), 0);
    TestPumpMessages();
    EXPECT_EQ(Client::acks.back().first, UINT(WM_DDE_TERMINATE));
    EXPECT_EQ(handler->GetState(), CDDEHandlerWnd::NoConversation);
    // After start-up a new conversation gets no acknowledgement.
    const size_t before = Client::acks.size();
    client.Initiate(server, app.m_atomApp, app.m_atomSystemTopic);
    EXPECT_EQ(Client::acks.size(), before);
}

TEST_F(DdeWindow, AFirstCommandAfterStartUpRunsAtOnceAndEmptyOnesAreSkipped)
{
    client.Initiate(server, app.m_atomApp, app.m_atomSystemTopic);
    // With an empty queue the end of start-up runs nothing, and the conversation stays open for
    // its first command.
    app.endOfInitInstance(); // nothing queued yet
    EXPECT_TRUE(app.commands.empty());
    client.Execute(server, u"[open(\"late.qvw\")]");
    ASSERT_EQ(app.commands.size(), 1u);
    EXPECT_EQ(app.commands[0], u"[open(\"late.qvw\")]");
    // Later commands of the conversation wait for the next run of the queue.
    client.Execute(server, u"");
    client.Execute(server, u"[new]");
    EXPECT_EQ(app.commands.size(), 1u);
    // Runs what has waited. The total is 2 and not 3 because the empty command was dropped.
    app.execDDECommand();
    ASSERT_EQ(app.commands.size(), 2u);
    EXPECT_EQ(app.commands[1], u"[new]");
}

TEST_F(DdeWindow, TheFinalExitDestroysTheWindow)
{
    app.exitDDE(TRUE);
    EXPECT_EQ(app.GetDdeHandler(), nullptr);
    // Only the window handle is checked, since the handler object is gone.
    EXPECT_FALSE(::IsWindow(server));
}
