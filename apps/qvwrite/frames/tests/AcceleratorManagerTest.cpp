// Keyboard shortcuts: their display text, the "Keyboard" registry value written and read back,
// and the program's accelerator tables.
#include "apps/qvwrite/frames/AcceleratorManager.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/keys/ShortcutManager.h"

#include "platform/mfc/AfxResource.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserResource.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// The same bits as FSHIFT, FCONTROL and FALT in an ACCEL entry, so they can be combined with |.
constexpr WORD kShift = 0x04, kCtrl = 0x08, kAlt = 0x10;
constexpr WORD kMinus = 0xBD; // VK_OEM_MINUS
constexpr const char16_t* kKeyPath = u"Software\\QvWriteTest\\Accelerators\\Settings";

// Finds the command's entry or makes it, then appends. The order of calls matters, because the
// accelerator added last is the one displayed.
void AddAccel(CXAcceleratorManager& m, WORD command, WORD mods, WORD key, int builtIn)
{
    CXAccelCmdOb* cmd = nullptr;
    if (!m.m_mapAccelTable.Lookup(command, cmd)) {
        cmd = new CXAccelCmdOb(command);
        m.m_mapAccelTable.SetAt(command, cmd);
    }
    cmd->Add(new CXAccelsOb(mods, key, builtIn));
}

// Reads the raw "Keyboard" bytes, asking for the size first and the data second. A missing key
// gives an empty vector; a missing value also leaves the type at 0, so the type check below
// reports it.
std::vector<BYTE> KeyboardValue()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    DWORD type = 0, size = 0;
    RegQueryValueExW(key, u"Keyboard", nullptr, &type, nullptr, &size);
    std::vector<BYTE> bytes(size);
    if (size)
        RegQueryValueExW(key, u"Keyboard", nullptr, &type, bytes.data(), &size);
    RegCloseKey(key);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    return bytes;
}

// Builds the expected bytes: a two-byte count of words, then each word in four bytes, low byte
// first. {0x0000FFFF} becomes 01 00 FF FF 00 00. The count is in words, not bytes.
std::vector<BYTE> Archived(std::vector<DWORD> words)
{
    std::vector<BYTE> out = {BYTE(words.size()), BYTE(words.size() >> 8)};
    for (DWORD w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back(BYTE(w >> (8 * i)));
    return out;
}

// For the tests that use the registry or start the program; those that work only on a manager in
// memory use plain TEST.
class Accelerators : public qvwtest::AppFixture {};

TEST(AcceleratorText, LastAcceleratorOfTheCommandWithModifiersInOrder)
{
    CXAcceleratorManager m;
    AddAccel(m, 100, kCtrl, 'S', 1);
    AddAccel(m, 100, kShift | kCtrl, 0x74, 0); // the last one is shown
    AddAccel(m, 101, kAlt | kShift | kCtrl, 0x08, 1);
    // Key 0 gives an empty text although a modifier is set, and the lookup still succeeds because
    // the command is known.
    AddAccel(m, 102, kCtrl, 0, 0);
    AddAccel(m, 103, kAlt, 0xFF, 0); // a key without a name
    AddAccel(m, 104, 0, 0xBD, 1);
    const std::map<UINT, const char16_t*> expected = {
        {100, u"Ctrl+Shift+F5"}, {101, u"Ctrl+Alt+Shift+BackSpace"}, {102, u""}, {103, u"Alt+"}, {104, u"Hyphen"}};
    for (const auto& [command, text] : expected) {
        // Starts with other text to prove that the call replaces it, also when the result is
        // empty.
        CString got = u"stale";
        EXPECT_TRUE(m.GetShortcutText(command, got)) << command;
        EXPECT_EQ(got, text) << command;
    }
    CString none = u"stale";
    // An unknown command differs from an empty shortcut only in the return value; both clear the
    // text.
    EXPECT_FALSE(m.GetShortcutText(999, none));
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(Accelerators, UserShortcutsAreWrittenCreatingTheKeyAndReadBack)
{
    HeadlessLogTakeForTesting(); // boxes of earlier tests in the same run
    {
        // The inner scope ends the manager's life before the value is read, since its destructor
        // does the writing.
        CXAcceleratorManager m;
        m.SetRegistryKey(HKEY_CURRENT_USER, kKeyPath); // the key does not exist yet
        AddAccel(m, 57603, kCtrl, 'S', 1);              // built in only: no group
        AddAccel(m, 38519, 0, 0x74, 1);
        AddAccel(m, 38519, kShift | kCtrl, 0x74, 0);
        m.m_bModified = 1; // written by the destructor
    }
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty()) << "no error box";
    const std::vector<BYTE> value = KeyboardValue();
    // The header has the mark 0xFFFF in its low half and the group count 1 in its high half. Next
    // comes one accelerator for command 38519. In 0x020C0074 the low half is the key 0x74 (F5) and
    // 0x0C is Shift (0x04) plus Ctrl (0x08). The built-in F5 of the same command is left out.
    EXPECT_EQ(value, Archived({0x0001FFFF, (1u << 16) | 38519, 0x020C0074}));

    CXAcceleratorManager back;
    back.SetRegistryKey(HKEY_CURRENT_USER, kKeyPath);
    // This manager starts with an empty table, so the text checked below can only come from the
    // registry.
    ASSERT_TRUE(back.Read());
    CString text;
    EXPECT_TRUE(back.GetShortcutText(38519, text));
    EXPECT_EQ(text, u"Ctrl+Shift+F5");

    // Nothing defined by the user: the header alone.
    CXAcceleratorManager builtIn;
    builtIn.SetRegistryKey(HKEY_CURRENT_USER, kKeyPath);
    AddAccel(builtIn, 57603, kCtrl, 'S', 1);
    ASSERT_TRUE(builtIn.Write());
    // The group from the first write is gone: writing replaces the whole value, and a group count
    // of 0 is stored as such.
    EXPECT_EQ(KeyboardValue(), Archived({0x0000FFFF}));
    // An empty key path writes nothing and shows nothing.
    {
        CXAcceleratorManager unnamed;
        unnamed.m_bModified = 1;
    }
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty());
}

TEST(AcceleratorRead, DamagedValuesChangeNothing)
{
    // Two groups: command 10 with Ctrl+A and Alt+B, command 11 with Shift+C. That makes 6 words,
    // or 26 bytes with the count.
    const std::vector<BYTE> good = Archived({0x0002FFFF, (2u << 16) | 10, 0x02080041, 0x02100042, (1u << 16) | 11, 0x02040043});
    // Each case breaks one rule of the format. A count may not exceed what follows: "accelerators
    // past the array" claims five and holds one. Nothing may remain after the last group either,
    // as the word 7 does in "words left over". "cut" keeps the count of 6 words but only 23 of the
    // 26 bytes.
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"empty", {}},
        {"count only", {3, 0}},
        {"count past the data", Archived({0x0001FFFF, (1u << 16) | 10})},
        {"no header mark", Archived({0x00010000, (0u << 16) | 10})},
        {"group past the array", Archived({0x0002FFFF, (1u << 16) | 10, 0x02080041})},
        {"accelerators past the array", Archived({0x0001FFFF, (5u << 16) | 10, 0x02080041})},
        {"built-in accelerator", Archived({0x0001FFFF, (1u << 16) | 10, 0x01080041})},
        {"words left over", Archived({0x0000FFFF, 7})},
        {"cut", std::vector<BYTE>(good.begin(), good.end() - 3)},
    };
    for (const Case& c : cases) {
        CXAcceleratorManager m;
        // A shortcut already present for command 10, which several of the damaged values also
        // name. After a refused read it must still be the only one, so a reader may not apply
        // groups before the whole value has been checked.
        AddAccel(m, 10, kCtrl, 'Z', 1);
        EXPECT_FALSE(m.ReadKeyboard(c.bytes)) << c.name;
        CXAccelCmdOb* cmd = nullptr;
        ASSERT_TRUE(m.m_mapAccelTable.Lookup(10, cmd)) << c.name;
        EXPECT_EQ(cmd->m_accels.GetSize(), 1) << c.name;
        EXPECT_EQ(m.m_mapAccelTable.GetCount(), 1) << c.name;
    }
    CXAcceleratorManager m;
    ASSERT_TRUE(m.ReadKeyboard(good));
    CString text;
    m.GetShortcutText(10, text);
    // The second accelerator of the group, 0x02100042, is the last and so the one shown: 0x10 is
    // Alt and 0x42 is B.
    EXPECT_EQ(text, u"Alt+B");
    m.GetShortcutText(11, text);
    EXPECT_EQ(text, u"Shift+C");
    // The long count form.
    std::vector<BYTE> longForm = {0xFF, 0xFF, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0};
    // FF FF in place of the short count says that a four-byte count follows, here 1. The single
    // word after it is the header 0x0000FFFF with no groups.
    EXPECT_TRUE(CXAcceleratorManager().ReadKeyboard(longForm));
}

TEST_F(Accelerators, ProgramTablesAndTheMainFrameUsesThem)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    // Copies a table out of the resources. The first copy call has no buffer and only returns the
    // number of entries. A table that is not found gives an empty vector, which fails the size
    // check below.
    auto table = [](int id) {
        std::vector<ACCEL> entries;
        HACCEL h = LoadAcceleratorsW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
        if (!h)
            return entries;
        entries.resize(size_t(CopyAcceleratorTableW(h, nullptr, 0)));
        CopyAcceleratorTableW(h, entries.data(), int(entries.size()));
        DestroyAcceleratorTable(h);
        return entries;
    };
    // Looks for an exact match of modifiers and key and returns -1 when there is none. FNOINVERT
    // is masked out because it does not affect which keys match. FVIRTKEY is required in each
    // entry, so passing it alone means "no modifier".
    auto command = [](const std::vector<ACCEL>& t, BYTE flags, WORD key) {
        for (const ACCEL& a : t)
            if ((a.fVirt & ~FNOINVERT) == (flags | FVIRTKEY) && a.key == key)
                return int(a.cmd);
        return -1;
    };
    const std::map<int, size_t> sizes = {{14000, 11}, {14001, 59}, {14002, 8}, {14003, 48}, {14004, 48}};
    for (const auto& [id, n] : sizes)
        EXPECT_EQ(table(id).size(), n) << id;
    EXPECT_EQ(command(table(14001), FCONTROL, kMinus), 38988);
    EXPECT_EQ(command(table(14001), FALT, VK_BACK), 57643);
    EXPECT_EQ(command(table(14001), FVIRTKEY, VK_F12), 57604);
    // Shift+Esc leaves full screen: the view's cancel command with Shift held.
    EXPECT_EQ(command(table(14001), FSHIFT, VK_ESCAPE), 38506);
    EXPECT_EQ(command(table(14003), FVIRTKEY, VK_F12), 38532);
    // Ctrl+Shift+R must stay unassigned in this table.
    EXPECT_EQ(command(table(14003), FCONTROL | FSHIFT, 'R'), -1);
    EXPECT_EQ(command(table(14003), FVIRTKEY, VK_ESCAPE), 38506);
    EXPECT_EQ(command(table(14004), FVIRTKEY, VK_ESCAPE), 38507);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    // The frame's keys go through its command bars' shortcut manager, which holds table 14001.
    ASSERT_NE(frame->GetCommandBars(), nullptr);
    // 59 is also the size expected of table 14001 above; the two numbers must change together.
    EXPECT_EQ(frame->GetCommandBars()->GetShortcutManager()->GetAccels().size(), 59u);
    Finish(*app);
}

} // namespace
