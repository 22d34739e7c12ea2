/*
 * Drives a scripted composition through the TestIme calls and compares what the focus window
 * received with an expected list of text lines. ImeWindowProc turns each message of interest into
 * one line in g_events and reads the composition's parts while the message is being handled, so
 * the order and the content are checked together. The fixture gives the window the focus and a
 * fixed keyboard layout, then empties the log; a test that needs to drop its own set-up messages
 * clears it again. Other tests check the return values of the Imm functions directly.
 */
#include "platform/user/Imm.h"

#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the focus window saw, with the composition parts it read while handling each message.
std::vector<std::string> g_events;
// While true, the window procedure answers the start and composition messages itself. When false
// they go on to DefWindowProcW, which then turns a result string into character messages.
bool g_handleComposition = true;

// Asks twice: a null buffer yields the size in bytes, then the second call fills a string of half
// that many UTF-16 units, so 6 bytes make 3 units. Zero and the negative error codes both come
// back as an empty string.
std::u16string ReadString(HIMC imc, DWORD part)
{
    LONG bytes = ImmGetCompositionStringW(imc, part, nullptr, 0);
    if (bytes <= 0)
        return {};
    std::u16string s(size_t(bytes) / 2, u'\0');
    ImmGetCompositionStringW(imc, part, s.data(), DWORD(bytes));
    return s;
}

// Reads what the message's lParam announces. A cancelled composition sends 0, so nothing is
// appended and its line is just "COMPOSITION 0".
std::string ReadCompositionParts(HWND h, LPARAM flags)
{
    HIMC imc = ImmGetContext(h);
    std::string out;
    if (flags & GCS_COMPSTR) {
        std::u16string text = ReadString(imc, GCS_COMPSTR);
        out += " comp=" + std::to_string(text.size());
        // Attributes are one byte per UTF-16 unit, so the text's length is also the buffer size in
        // bytes.
        std::vector<BYTE> attrs(text.size());
        LONG n = ImmGetCompositionStringW(imc, GCS_COMPATTR, attrs.data(), DWORD(attrs.size()));
        out += " attr=";
        // An error code in n is negative and leaves the loop unentered. Each value becomes one
        // digit, which holds for values up to 9.
        for (LONG i = 0; i < n; ++i)
            out += char('0' + attrs[size_t(i)]);
        // Clauses are DWORD boundaries that include the end of the text: three units in clauses of
        // two and one give 0,2,3, which is 12 bytes. There is room for 16 boundaries.
        DWORD clauses[16]{};
        LONG cb = ImmGetCompositionStringW(imc, GCS_COMPCLAUSE, clauses, sizeof clauses);
        out += " clause=";
        for (LONG i = 0; i < cb / 4; ++i)
            out += std::to_string(clauses[i]) + (i + 1 < cb / 4 ? "," : "");
        // The cursor position is the return value itself, so no buffer is passed.
        out += " cursor=" + std::to_string(ImmGetCompositionStringW(imc, GCS_CURSORPOS, nullptr, 0));
    }
    if (flags & GCS_RESULTSTR) {
        std::u16string result = ReadString(imc, GCS_RESULTSTR);
        // The first unit is written as a decimal number, which keeps the log plain ASCII: "ab"
        // becomes result=2:97.
        out += " result=" + std::to_string(result.size()) + ":" + std::to_string(result.empty() ? 0 : result[0]);
    }
    ImmReleaseContext(h, imc);
    return out;
}

// Each line is logged before DefWindowProcW runs, so messages that the default handling sends from
// within appear after the one that caused them.
LRESULT CALLBACK ImeWindowProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_IME_STARTCOMPOSITION:
        g_events.push_back("START");
        if (g_handleComposition)
            return 0;
        break;
    case WM_IME_COMPOSITION:
        g_events.push_back("COMPOSITION " + std::to_string(lp) + ReadCompositionParts(h, lp));
        if (g_handleComposition)
            return 0;
        break;
    case WM_IME_ENDCOMPOSITION: g_events.push_back("END"); break;
    case WM_IME_NOTIFY: g_events.push_back("NOTIFY " + std::to_string(wp) + " " + std::to_string(lp)); break;
    case WM_IME_SETCONTEXT: g_events.push_back("SETCONTEXT " + std::to_string(wp)); break;
    case WM_SETFOCUS: g_events.push_back("SETFOCUS"); break;
    case WM_KILLFOCUS: g_events.push_back("KILLFOCUS"); break;
    case WM_IME_CHAR: g_events.push_back("IMECHAR " + std::to_string(wp)); break;
    case WM_CHAR: g_events.push_back("CHAR " + std::to_string(wp)); break;
    case WM_INPUTLANGCHANGE:
        g_events.push_back("LANG " + std::to_string(wp) + " " + std::to_string(lp & 0xFFFF));
        break;
    }
    return DefWindowProcW(h, m, wp, lp);
}

class ImmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ImeWindowProc;
        wc.lpszClassName = u"QvImeWindow";
        RegisterClassW(&wc);
        m_wnd = CreateWindowW(u"QvImeWindow", u"ime", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                              nullptr);
        ASSERT_TRUE(m_wnd);
        // The composition steps need a focus window; the last test shows them failing without one.
        SetFocus(m_wnd);
        m_oldLayout = GetKeyboardLayout(0);
        ActivateKeyboardLayout(reinterpret_cast<HKL>(UINT_PTR(0xE0010411)), 0);
        // Messages from creation, focus and the layout change must arrive before the log is
        // cleared, or they would show up in the test's own events.
        TestPumpMessages();
        g_events.clear();
        g_handleComposition = true;
    }
    void TearDown() override
    {
        // A test may end with its composition still running. Starting another is refused while one
        // runs, so it is cancelled here, before the window goes.
        if (TestImeIsComposing())
            TestImeCancel();
        ActivateKeyboardLayout(m_oldLayout, 0);
        DestroyWindow(m_wnd);
        TestPumpMessages();
    }
    HWND m_wnd = nullptr;
    HKL m_oldLayout = nullptr;
};

// The complete lParam of an update and of a commit. The log compares the whole number, so an extra
// or absent flag fails the test.
constexpr LPARAM kUpdate = GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE | GCS_CURSORPOS | GCS_DELTASTART;
constexpr LPARAM kResult = GCS_RESULTSTR | GCS_RESULTCLAUSE;

TEST_F(ImmTest, JapaneseCompositionReachesTheFocusWindowWithItsParts)
{
    ASSERT_TRUE(TestImeStartComposition());
    // With no clauses given, the text is reported as a single clause, here 0,2.
    ASSERT_TRUE(TestImeUpdateComposition(u"\u304b\u3093", {ATTR_INPUT, ATTR_INPUT}, {}, 2));
    ASSERT_TRUE(TestImeUpdateComposition(u"\u6f22\u5b57\u3092", {ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_CONVERTED},
                                         {0, 2, 3}, 2));
    ASSERT_TRUE(TestImeCommit(u"\u6f22\u5b57\u3092"));
    std::vector<std::string> expected = {
        "START",
        "COMPOSITION " + std::to_string(kUpdate) + " comp=2 attr=00 clause=0,2 cursor=2",
        "COMPOSITION " + std::to_string(kUpdate) + " comp=3 attr=112 clause=0,2,3 cursor=2",
        "COMPOSITION " + std::to_string(kResult) + " result=3:" + std::to_string(0x6f22),
        "END",
    };
    EXPECT_EQ(g_events, expected);
    EXPECT_FALSE(TestImeIsComposing());
    HIMC imc = ImmGetContext(m_wnd);
    // With no composition left, the string has length 0 but the cursor position is an error code,
    // because 0 would be a valid position.
    EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_COMPSTR, nullptr, 0), 0);
    EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_CURSORPOS, nullptr, 0), IMM_ERROR_NODATA);
    ImmReleaseContext(m_wnd, imc);
}

TEST_F(ImmTest, CompleteCommitsARunningCompositionAndCancelDropsIt)
{
    HIMC imc = ImmGetContext(m_wnd);
    EXPECT_FALSE(ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0)); // nothing runs

    TestImeStartComposition();
    TestImeUpdateComposition(u"ab", {}, {}, 2);
    // Drops the start and update lines, so the expected list holds just what the notification
    // causes.
    g_events.clear();
    EXPECT_TRUE(ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
    EXPECT_EQ(g_events, (std::vector<std::string>{"COMPOSITION " + std::to_string(kResult) + " result=2:97", "END"}));

    TestImeStartComposition();
    TestImeUpdateComposition(u"cd", {}, {}, 2);
    g_events.clear();
    EXPECT_TRUE(ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0));
    EXPECT_EQ(g_events, (std::vector<std::string>{"COMPOSITION 0", "END"}));
    EXPECT_FALSE(ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CONVERT, 0));
    ImmReleaseContext(m_wnd, imc);
}

TEST_F(ImmTest, BadContextsAndIndexesFail)
{
    HIMC imc = ImmGetContext(m_wnd);
    ASSERT_NE(imc, nullptr);
    EXPECT_EQ(ImmGetContext(reinterpret_cast<HWND>(UINT_PTR(0xdead0))), nullptr);
    HIMC bogus = reinterpret_cast<HIMC>(UINT_PTR(1));
    EXPECT_EQ(ImmGetCompositionStringW(bogus, GCS_COMPSTR, nullptr, 0), IMM_ERROR_GENERAL);
    EXPECT_EQ(ImmGetCompositionStringW(imc, 0x40000, nullptr, 0), IMM_ERROR_GENERAL);
    EXPECT_FALSE(ImmNotifyIME(bogus, NI_COMPOSITIONSTR, CPS_COMPLETE, 0));
    // Candidate window index 4 is refused, while index 0 below is stored and can be read back.
    CANDIDATEFORM cf{4, CFS_CANDIDATEPOS, {1, 2}, {}};
    EXPECT_FALSE(ImmSetCandidateWindow(imc, &cf));
    cf.dwIndex = 0;
    EXPECT_TRUE(ImmSetCandidateWindow(imc, &cf));
    CANDIDATEFORM back{};
    EXPECT_TRUE(ImmGetCandidateWindow(imc, 0, &back));
    EXPECT_EQ(back.ptCurrentPos.y, 2);
    // A short buffer gets what fits.
    TestImeStartComposition();
    TestImeUpdateComposition(u"abcd", {}, {}, 4);
    char16_t two[2]{};
    // Four bytes hold two of the four units, and the return value is the number of bytes copied.
    // No terminator is added.
    EXPECT_EQ(ImmGetCompositionStringW(imc, GCS_COMPSTR, two, 4), 4);
    EXPECT_EQ(two[1], u'b');
    ImmReleaseContext(m_wnd, imc);
}

TEST_F(ImmTest, UnhandledResultBecomesCharacters)
{
    g_handleComposition = false;
    TestImeStartComposition();
    TestImeUpdateComposition(u"x", {}, {}, 1);
    TestImeCommit(u"xy");
    // Pumped before the log is read, so queued character messages are in it. Both WM_IME_CHAR
    // lines are expected ahead of the first WM_CHAR.
    TestPumpMessages();
    std::vector<std::string> chars;
    for (const auto& e : g_events)
        if (e.rfind("IMECHAR", 0) == 0 || e.rfind("CHAR", 0) == 0)
            chars.push_back(e);
    EXPECT_EQ(chars, (std::vector<std::string>{"IMECHAR 120", "IMECHAR 121", "CHAR 120", "CHAR 121"}));
}

TEST_F(ImmTest, LayoutsAndTheirProperties)
{
    // The order matters: activating the current layout sends no message, so each row must differ
    // from the one before. The fixture's own layout therefore comes last. The first row expects
    // "LANG 0 1031", as 0x0407 is 1031.
    struct Case {
        UINT_PTR layout;
        DWORD property;
        int charset;
    } cases[] = {
        {0x04070407, 0, ANSI_CHARSET},
        {0xE0010412, IME_PROP_AT_CARET | IME_PROP_UNICODE, HANGUL_CHARSET},
        {0x08040804, IME_PROP_AT_CARET | IME_PROP_UNICODE, GB2312_CHARSET},
        {0x04190419, 0, RUSSIAN_CHARSET},
        {0xE0010411, IME_PROP_AT_CARET | IME_PROP_UNICODE, SHIFTJIS_CHARSET},
    };
    for (const Case& c : cases) {
        HKL hkl = reinterpret_cast<HKL>(c.layout);
        EXPECT_EQ(ImmGetProperty(hkl, IGP_PROPERTY), c.property) << std::hex << c.layout;
        g_events.clear();
        ActivateKeyboardLayout(hkl, KLF_REORDER);
        EXPECT_EQ(LOWORD(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0))), LOWORD(c.layout));
        ASSERT_EQ(g_events.size(), 1u);
        EXPECT_EQ(g_events[0], "LANG " + std::to_string(c.charset) + " " + std::to_string(c.layout & 0xFFFF));
    }
    g_events.clear();
    ActivateKeyboardLayout(GetKeyboardLayout(0), 0); // no change, no message
    EXPECT_TRUE(g_events.empty());
}

TEST_F(ImmTest, CandidateListsPositionsAndFocusAreNotified)
{
    HIMC imc = ImmGetContext(m_wnd);
    EXPECT_FALSE(ImmNotifyIME(imc, NI_OPENCANDIDATE, 0, 0)); // nothing to choose from yet
    TestImeStartComposition();
    TestImeUpdateComposition(u"\u304b", {}, {}, 1);
    g_events.clear();
    EXPECT_TRUE(ImmNotifyIME(imc, NI_OPENCANDIDATE, 0, 0));
    EXPECT_FALSE(ImmNotifyIME(imc, NI_OPENCANDIDATE, 0, 0)); // already open
    CANDIDATEFORM cf{1, CFS_CANDIDATEPOS, {10, 20}, {}};
    EXPECT_TRUE(ImmSetCandidateWindow(imc, &cf));
    COMPOSITIONFORM comp{CFS_POINT, {5, 6}, {}};
    EXPECT_TRUE(ImmSetCompositionWindow(imc, &comp));
    TestImeCommit(u"\u8ab2"); // the open list closes with the composition
    SetFocus(nullptr);
    SetFocus(m_wnd);
    // Candidate notifications carry a bit for the list, not its index: list 0 gives 1 and list 1
    // gives 2. The refused second open adds no line. The list closes after the result and before
    // the end, and each context change comes before its focus message.
    std::vector<std::string> expected = {
        "NOTIFY 5 1", "NOTIFY 9 2", "NOTIFY 11 0",
        "COMPOSITION " + std::to_string(kResult) + " result=1:" + std::to_string(0x8ab2),
        "NOTIFY 4 1", "END",
        "SETCONTEXT 0", "KILLFOCUS", "SETCONTEXT 1", "SETFOCUS",
    };
    EXPECT_EQ(g_events, expected);
    ImmReleaseContext(m_wnd, imc);
}

TEST_F(ImmTest, StepsNeedAFocusWindowAndTheRightState)
{
    EXPECT_FALSE(TestImeUpdateComposition(u"a", {}, {}, 1)); // not started
    EXPECT_FALSE(TestImeCommit(u"a"));
    EXPECT_TRUE(TestImeStartComposition());
    EXPECT_FALSE(TestImeStartComposition()); // already running
    SetFocus(nullptr);
    EXPECT_FALSE(TestImeUpdateComposition(u"a", {}, {}, 1));
    SetFocus(m_wnd);
    // Succeeds because the composition outlives the loss of focus; just the update was refused
    // meanwhile.
    EXPECT_TRUE(TestImeCancel());
}

} // namespace
