/*
 * Exercises the QVFORM text format on its own and then a live form built from it. The first test
 * parses a design, writes it back and feeds the parser texts it has to refuse. The second
 * registers the script engines, opens the same design through a document and its view, and
 * simulates a button click to see the script change the other controls. Both start from one sample
 * design, so its control order and initial values determine the numbers expected later.
 */
#include "support/qvviewforms/FormDesign.h"
#include "support/qvviewforms/ScriptHost.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes text by pointer and length, so an empty string reaches the parser as zero bytes and needs
// no terminator.
std::optional<qvforms::FormDesign> Parse(const std::string& text, std::string* error = nullptr)
{
    return qvforms::ParseDesign(reinterpret_cast<const uint8_t*>(text.data()), text.size(), error);
}

// Amount starts at 12 and Urgent unchecked, so one run of Double_Click leaves 24 and a checked
// box. Changing the order of the controls also changes the window ids used in the host test.
const char kOrder[] = "QVFORM 1\r\n"
                      "TITLE Order form\r\n"
                      "SIZE 300 200\r\n"
                      "CONTROL edit Amount 10 10 100 20 12\r\n"
                      "CONTROL button Double 10 40 80 24 Double it\r\n"
                      "CONTROL check Urgent 10 70 80 20 Urgent\r\n"
                      "SCRIPT vbscript\r\n"
                      "Sub Double_Click()\r\n"
                      "  Amount.Text = Amount.Text * 2\r\n"
                      "  Urgent.Value = 1\r\n"
                      "End Sub\r\n";

} // namespace

TEST(FormDesign, ReadsWritesAndRefusesWhatTheFormatDoesNotAllow)
{
    auto design = Parse(kOrder);
    ASSERT_TRUE(design);
    EXPECT_EQ(design->title, u"Order form");
    EXPECT_EQ(design->width, 300);
    ASSERT_EQ(design->controls.size(), 3u);
    EXPECT_EQ(design->controls[1].text, u"Double it");
    EXPECT_EQ(design->controls[1].kind, qvforms::FormControl::Kind::Button);
    // The written text need not equal kOrder byte for byte; what must hold is that writing,
    // reading and writing again gives the same text.
    const std::string text = qvforms::WriteDesign(*design);
    auto again = Parse(text);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->script, design->script);
    EXPECT_EQ(qvforms::WriteDesign(*again), text);

    // Apart from the empty text, each entry has one thing to refuse, such as a second control
    // whose name differs only in case (A and a). A new format rule needs an entry of its own here.
    const char* bad[] = {
        "",
        "QVFORM 2\nSIZE 1 1\n",
        "QVFORM 1\nTITLE no size\n",
        "QVFORM 1\nSIZE 0 10\n",
        "QVFORM 1\nSIZE 10 5000\n",
        "QVFORM 1\nSIZE 10 10\nCONTROL slider A 0 0 1 1 x\n",
        "QVFORM 1\nSIZE 10 10\nCONTROL button 1A 0 0 1 1 x\n",
        "QVFORM 1\nSIZE 10 10\nCONTROL button A 0 0 1 1 x\nCONTROL edit a 0 0 1 1 y\n",
        "QVFORM 1\nSIZE 10 10\nCONTROL button A 0 0 0 1 x\n",
        "QVFORM 1\nSIZE 10 10\nSCRIPT perl\n",
        "QVFORM 1\nSIZE 10 10\nCOLOR red\n",
    };
    for (const char* b : bad) {
        std::string why;
        EXPECT_FALSE(Parse(b, &why)) << b;
        EXPECT_FALSE(why.empty()) << b;
    }
    // The labels run from L0 to L256, all with different names, so the refusal comes from their
    // number and not from a duplicate name.
    std::string many = "QVFORM 1\nSIZE 10 10\n";
    for (int i = 0; i < 257; ++i)
        many += "CONTROL label L" + std::to_string(i) + " 0 0 1 1 x\n";
    EXPECT_FALSE(Parse(many));
}

// A form runs its script over its controls: a button's click procedure reads and writes the
// other controls as named items.
TEST(FormHost, ControlEventsRunTheScriptOverTheControls)
{
    TempConfigDir registry;
    CoInitialize(nullptr);
    HMODULE engines = LoadLibraryW(u"platform_activescript");
    ASSERT_NE(engines, nullptr);
    // DllRegisterServer takes no arguments and returns an HRESULT; the null test below comes
    // first, so a missing export fails the assertion instead of being called.
    auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(engines, "DllRegisterServer"));
    ASSERT_TRUE(reg && SUCCEEDED(reg()));

    AfxRegisterControlClasses();
    HWND parent = ::CreateWindowExW(0, u"STATIC", u"host", WS_OVERLAPPED, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    auto* doc = new SECScriptHostDoc;
    doc->m_bAutoDelete = FALSE; // the test deletes it
    auto* view = new SECScriptHostView;
    // As a hosting dialog does: the view takes over a placeholder child.
    HWND placeholder = ::CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent,
                                         reinterpret_cast<HMENU>(INT_PTR(55124)), nullptr, nullptr);
    ASSERT_TRUE(view->SubclassWindow(placeholder));
    doc->AddView(view);
    // The size leaves out the literal's terminating NUL, which is not part of the design.
    CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(kOrder)), UINT(sizeof kOrder - 1));
    ASSERT_EQ(doc->OpenDocument(&file), 1) << doc->GetOpenError();
    EXPECT_EQ(doc->GetTitle(), u"Order form");
    EXPECT_EQ(doc->GetFormSize().cx, 300);
    EXPECT_TRUE(doc->GetScriptErrors().empty());

    // Ids count up from 1000 in design order: Amount is 1000, Double 1001 and Urgent 1002.
    HWND amount = ::GetDlgItem(view->m_hWnd, 1000);
    HWND urgent = ::GetDlgItem(view->m_hWnd, 1002);
    ASSERT_NE(amount, nullptr);
    ::SendMessageW(view->m_hWnd, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), LPARAM(::GetDlgItem(view->m_hWnd, 1001)));
    char16_t text[16] = {};
    ::GetWindowTextW(amount, text, 16);
    EXPECT_EQ(std::u16string(text), u"24");
    EXPECT_EQ(::SendMessageW(urgent, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(doc->GetScriptErrors().empty());

    // A damaged design does not open and says why.
    CMemFile bad(reinterpret_cast<BYTE*>(const_cast<char*>("QVFORM 1\n")), 9);
    auto* other = new SECScriptHostDoc;
    EXPECT_EQ(other->OpenDocument(&bad), 0);
    EXPECT_EQ(other->GetOpenError(), "a form without size");
    delete other;

    // Windows, view, script model and document all go before CoUninitialize, so COM is still
    // initialized while they are torn down.
    view->DestroyWindow();
    delete view;
    doc->DestroyScriptingModel();
    delete doc;
    ::DestroyWindow(parent);
    CoUninitialize();
}
