// The English resource library as the programs use it: loaded by name from the program's
// folder, as data.
#include "platform/user/Menu.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Resource.h"
#include "platform/win/WinError.h"

#include "LangResSupport.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <unistd.h>

namespace {

using langrestest::Bytes;
using langrestest::Resource;

class LanguageLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_lib = LoadLibraryW(u"QVEnu.dll");
        ASSERT_TRUE(m_lib) << GetLastError();
    }
    void TearDown() override { FreeLibrary(m_lib); }
    HMODULE m_lib = nullptr;
};

TEST_F(LanguageLibrary, LoadsByNameFromTheProgramsFolderAsData)
{
    WCHAR file[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(m_lib, file, MAX_PATH), 0u);
    EXPECT_EQ(qvwin::ToLinuxPath(file), std::string(QV_BIN_DIR) + "/QVEnu.dll");
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(m_lib, "DllMain"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    WCHAR text[256];
    ASSERT_GT(LoadStringW(m_lib, 42186, text, 256), 0);
    EXPECT_EQ(std::u16string(text), u"The change takes effect the next time you start the program.");
    ASSERT_GT(LoadStringW(m_lib, 12027, text, 256), 0);
    EXPECT_EQ(std::u16string(text), u"Series %d"); // the form its readers format
}

TEST_F(LanguageLibrary, LanguageMenuHoldsOneCommandALanguage)
{
    HMENU menu = LoadMenuW(m_lib, MAKEINTRESOURCEW(23164));
    ASSERT_TRUE(menu);
    HMENU sub = GetSubMenu(menu, 0);
    ASSERT_TRUE(sub);
    ASSERT_EQ(GetMenuItemCount(sub), 23);
    for (int i = 0; i < 23; ++i)
        EXPECT_EQ(GetMenuItemID(sub, i), UINT(45081 + i)) << i;
    DestroyMenu(menu);
}

TEST_F(LanguageLibrary, DialogTemplatesHoldTheirNamedControls)
{
    const std::vector<int> controls = langrestest::DialogControls(Resource(m_lib, RT_DIALOG, MAKEINTRESOURCEW(23135)));
    for (int id : {55233, 55234, 55216, 55217, 55218, 55220, 55222, 55223, 55221, 55224, 55225, 55226, 55227, 55228,
                   55229, 55230, 55263, 55264})
        EXPECT_NE(std::find(controls.begin(), controls.end(), id), controls.end()) << id;
}

// A control shown by a template is big enough to be seen: one of a dialog unit or two each
// way is a speck on the dialog (the common dialog's own margin fields of the page setup
// template, which the template feeds from its own fields, showed as four dots).
TEST_F(LanguageLibrary, NoDialogShowsAControlTooSmallToBeSeen)
{
    const auto rows = langrestest::ReadIds(std::string(LANGRES_SOURCE_DIR) + "/ids.tsv");
    int dialogs = 0;
    for (const auto& row : rows) {
        if (row.type != "DIALOG" || row.where != "QVEnu.dll")
            continue;
        const int id = std::atoi(row.id.c_str());
        const Bytes b = Resource(m_lib, RT_DIALOG, MAKEINTRESOURCEW(id));
        if (!b.found())
            continue;
        ++dialogs;
        for (const langrestest::DialogItem& item : langrestest::DialogItems(b)) {
            const bool shown = (item.style & 0x10000000) != 0; // WS_VISIBLE
            const bool speck = item.cx > 0 && item.cy > 0 && item.cx <= 2 && item.cy <= 2;
            EXPECT_FALSE(shown && speck) << "dialog " << id << " control " << item.id << " is " << item.cx << " x "
                                         << item.cy;
        }
    }
    EXPECT_GT(dialogs, 100);
}

// The text of an XML resource as libxml2 reads it: UTF-16 after a byte-order mark.
xmlDocPtr ParseXml(const Bytes& b)
{
    return xmlReadMemory(reinterpret_cast<const char*>(b.data), int(b.size), "resource.xml", nullptr,
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

// A ribbon definition read by the ribbon reader's rules: tabs, groups and controls in document
// order, by their cmdid; groups outside a tab and controls outside a group are dropped.
struct Tab {
    int id;
    std::map<int, std::vector<int>> groups; // group id -> control ids
    std::vector<int> order;
};

int Number(xmlNodePtr n, const char* name)
{
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    const int value = v ? std::atoi(reinterpret_cast<const char*>(v)) : 0;
    xmlFree(v);
    return value;
}

std::vector<Tab> ReadRibbon(const Bytes& b)
{
    std::vector<Tab> tabs;
    xmlDocPtr doc = ParseXml(b);
    if (!doc)
        return tabs;
    int group = -1;
    std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr n) {
        for (; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE) {
                const std::string name = reinterpret_cast<const char*>(n->name);
                if (name == "XTPRibbonTab") {
                    tabs.push_back({Number(n, "cmdid"), {}, {}});
                    group = -1;
                } else if (name == "XTPRibbonGroup" && !tabs.empty()) {
                    group = Number(n, "cmdid");
                    tabs.back().groups[group];
                    tabs.back().order.push_back(group);
                } else if (name == "XTPRibbonControl" && !tabs.empty() && group != -1) {
                    tabs.back().groups[group].push_back(Number(n, "cmdid"));
                }
            }
            walk(n->children);
        }
    };
    walk(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return tabs;
}

TEST_F(LanguageLibrary, RibbonDefinitionsDefineTheFrameworksTabs)
{
    const Bytes format = Resource(m_lib, u"XML", MAKEINTRESOURCEW(19001));
    ASSERT_TRUE(format.found());
    bool mark = false;
    langrestest::Text(format, &mark);
    EXPECT_TRUE(mark) << "the first unit is U+FEFF";

    std::vector<Tab> tabs = ReadRibbon(format);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].id, 42164);
    EXPECT_EQ(tabs[0].order, (std::vector<int>{42165, 42168}));
    const auto& insert = tabs[0].groups[42165];
    EXPECT_NE(std::find(insert.begin(), insert.end(), 42107), insert.end());
    const auto& styles = tabs[0].groups[42168];
    for (int id : {42096, 42097, 42010, 42211, 42035, 42291, 42264, 42266})
        EXPECT_NE(std::find(styles.begin(), styles.end(), id), styles.end()) << id;
    EXPECT_NE(std::find(insert.begin(), insert.end(), 42171), insert.end());

    std::vector<Tab> pdf = ReadRibbon(Resource(m_lib, u"XML", MAKEINTRESOURCEW(19017)));
    ASSERT_EQ(pdf.size(), 1u);
    EXPECT_EQ(pdf[0].id, 42366);
    std::vector<Tab> cloud = ReadRibbon(Resource(m_lib, u"XML", MAKEINTRESOURCEW(19018)));
    ASSERT_EQ(cloud.size(), 1u);
    EXPECT_EQ(cloud[0].id, 42376);
    std::vector<int> commands;
    for (const auto& [id, controls] : cloud[0].groups)
        commands.insert(commands.end(), controls.begin(), controls.end());
    EXPECT_EQ(commands, (std::vector<int>{42379, 42380, 42381}));

    // The caption of every tab, group and control is the string of its command id.
    for (UINT id : {42164u, 42165u, 42168u, 42107u, 42366u, 42376u, 42379u}) {
        WCHAR text[128];
        EXPECT_GT(LoadStringW(m_lib, id, text, 128), 0) << id;
    }
}

TEST_F(LanguageLibrary, EveryIconTheDefinitionsNameIsAnIconResource)
{
    int named = 0;
    for (WORD xml : {19001, 19013, 19014, 19015, 19016, 19017, 19018}) {
        xmlDocPtr doc = ParseXml(Resource(m_lib, u"XML", MAKEINTRESOURCEW(xml)));
        ASSERT_TRUE(doc) << xml;
        std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr n) {
            for (; n; n = n->next) {
                if (n->type == XML_ELEMENT_NODE) {
                    for (const char* attr : {"icon16", "icon32"}) {
                        if (const int icon = Number(n, attr)) {
                            ++named;
                            EXPECT_TRUE(FindResourceW(m_lib, MAKEINTRESOURCEW(icon), RT_GROUP_ICON)) << xml << ": " << icon;
                        }
                    }
                    // A popup loaded from a menu binds the icon of each item's id.
                    if (xmlHasProp(n, reinterpret_cast<const xmlChar*>("menu")) &&
                        xmlHasProp(n, reinterpret_cast<const xmlChar*>("noCreateColorPopupBar"))) {
                        for (int item : langrestest::MenuItems(Resource(m_lib, RT_MENU, MAKEINTRESOURCEW(Number(n, "menu"))))) {
                            if (item) {
                                EXPECT_TRUE(FindResourceW(m_lib, MAKEINTRESOURCEW(item), RT_GROUP_ICON)) << item;
                            }
                        }
                    }
                }
                walk(n->children);
            }
        };
        walk(xmlDocGetRootElement(doc));
        xmlFreeDoc(doc);
    }
    // Icons that code loads by id: the text-effect sheet's window icon.
    EXPECT_TRUE(FindResourceW(m_lib, MAKEINTRESOURCEW(4038), RT_GROUP_ICON));
    EXPECT_GT(named, 40);
}

TEST_F(LanguageLibrary, XmlResourcesAreWellFormedUtf16ForAnOutsideReader)
{
    if (::access("/usr/bin/xmllint", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/xmllint (libxml2-utils) is not installed";
    const auto dir = std::filesystem::temp_directory_path() / ("langres-xml-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (WORD xml : {19001, 19013, 19014, 19015, 19016, 19017, 19018}) {
        const Bytes b = Resource(m_lib, u"XML", MAKEINTRESOURCEW(xml));
        ASSERT_TRUE(b.found()) << xml;
        ASSERT_GE(b.size, 2u);
        EXPECT_EQ(b.data[0], 0xFF) << xml;
        EXPECT_EQ(b.data[1], 0xFE) << xml;
        const auto path = dir / (std::to_string(xml) + ".xml");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data), b.size);
        std::string out;
        EXPECT_EQ(langrestest::Run("/usr/bin/xmllint --noout '" + path.string() + "'", &out), 0) << xml << ": " << out;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(LanguageLibrary, ToolBarsHaveTheirImages)
{
    for (WORD bar : {19004, 19005, 19007, 19008, 19009, 19010, 19011, 19012}) {
        const Bytes b = Resource(m_lib, MAKEINTRESOURCEW(241), MAKEINTRESOURCEW(bar));
        ASSERT_TRUE(b.found()) << bar;
        ASSERT_GE(b.size, 8u);
        const int width = b.data[2] | (b.data[3] << 8), count = b.data[6] | (b.data[7] << 8);
        int buttons = 0;
        for (int i = 0; i < count; ++i)
            buttons += (b.data[8 + 2 * i] | b.data[9 + 2 * i]) != 0;
        const Bytes image = Resource(m_lib, RT_BITMAP, MAKEINTRESOURCEW(bar));
        ASSERT_TRUE(image.found()) << bar;
        const int imageWidth = image.data[4] | (image.data[5] << 8);
        EXPECT_EQ(imageWidth, width * buttons) << bar;
    }
    // The shape category bars of the shapes gallery: 43001 to 43127 in their bars.
    std::set<int> shapes;
    for (WORD bar : {19007, 19008, 19009, 19010, 19011, 19012}) {
        const Bytes b = Resource(m_lib, MAKEINTRESOURCEW(241), MAKEINTRESOURCEW(bar));
        for (int i = 0; i < (b.data[6] | (b.data[7] << 8)); ++i)
            shapes.insert(b.data[8 + 2 * i] | (b.data[9 + 2 * i] << 8));
    }
    EXPECT_TRUE(shapes.count(43001) && shapes.count(43127) && shapes.count(43063) && shapes.count(43079));
}

} // namespace

TEST_F(LanguageLibrary, ThePivotWizardHasItsTablePicture)
{
    // One 16-pixel image for the wizard's table list.
    const Bytes image = Resource(m_lib, RT_BITMAP, MAKEINTRESOURCEW(10000));
    ASSERT_TRUE(image.found());
    ASSERT_GE(image.size, 12u);
    EXPECT_EQ(image.data[4] | (image.data[5] << 8), 16);
    EXPECT_EQ(image.data[8] | (image.data[9] << 8), 16);
}

TEST_F(LanguageLibrary, ThePresentationsShowAndSlideViewResources)
{
    WCHAR text[256];
    const struct {
        UINT id;
        const char16_t* text;
    } strings[] = {{17324, u"Slide %d of %d"}, {17365, u"&Pause"}, {17366, u"&Resume"}};
    for (const auto& s : strings) {
        ASSERT_GT(LoadStringW(m_lib, s.id, text, 256), 0) << s.id;
        EXPECT_EQ(std::u16string(text), s.text) << s.id;
    }
    // The zoom lists end with the fit text.
    ASSERT_GT(LoadStringW(m_lib, 17337, text, 256), 0);
    EXPECT_TRUE(std::u16string(text).ends_with(u"\nFit"));

    // The show's menu: its first submenu holds the commands the show window checks and renames.
    HMENU menu = LoadMenuW(m_lib, MAKEINTRESOURCEW(17112));
    ASSERT_TRUE(menu);
    HMENU popup = GetSubMenu(menu, 0);
    ASSERT_TRUE(popup);
    for (UINT id : {40225u, 40226u, 40227u, 40228u, 40229u, 40230u, 40231u, 40232u, 40233u, 40237u})
        EXPECT_NE(CheckMenuItem(popup, id, MF_BYCOMMAND | MF_UNCHECKED), DWORD(-1)) << id;
    DestroyMenu(menu);
    // The thumbnail list's menus: the pane removes "open slide" from the first.
    const struct {
        UINT menu, command;
    } listItems[] = {{17106, 40262}, {17106, 17294}, {17108, 17294}, {17108, 57637}};
    for (const auto& item : listItems) {
        HMENU m = LoadMenuW(m_lib, MAKEINTRESOURCEW(item.menu));
        ASSERT_TRUE(m) << item.menu;
        EXPECT_NE(CheckMenuItem(GetSubMenu(m, 0), item.command, MF_BYCOMMAND | MF_UNCHECKED), DWORD(-1)) << item.menu;
        DestroyMenu(m);
    }

    // The show's and the slide view's keys.
    const struct {
        UINT table;
        WORD key, command;
        BYTE modifiers;
    } keys[] = {{17114, 'B', 40231, 0}, {17114, VK_ESCAPE, 40233, 0}, {17114, VK_SPACE, 40225, 0},
                {17114, 'P', 40229, FCONTROL}, {17114, VK_BACK, 40226, 0}, {17115, VK_ESCAPE, 40259, 0}};
    for (const auto& k : keys) {
        HACCEL table = LoadAcceleratorsW(m_lib, MAKEINTRESOURCEW(k.table));
        ASSERT_TRUE(table) << k.table;
        ACCEL entries[64];
        const int n = CopyAcceleratorTableW(table, entries, 64);
        const bool found = std::any_of(entries, entries + n, [&](const ACCEL& a) {
            return a.key == k.key && a.cmd == k.command && (a.fVirt & (FCONTROL | FSHIFT | FALT)) == k.modifiers;
        });
        EXPECT_TRUE(found) << k.table << " " << k.key;
        DestroyAcceleratorTable(table);
    }

    // The cursors, each with its hot spot (the tools' cross at 7, 9; the pencil at its tip).
    const struct {
        UINT id;
        WORD x, y;
    } cursors[] = {{18010, 0, 0}, {18011, 0, 0}, {18012, 15, 15}, {18013, 15, 15}, {18014, 15, 15},
                   {18015, 15, 15}, {18016, 7, 9}, {18020, 6, 19}, {18021, 8, 8}, {18022, 0, 0}};
    for (const auto& c : cursors) {
        const Bytes file = Resource(m_lib, MAKEINTRESOURCEW(12), MAKEINTRESOURCEW(c.id));
        ASSERT_GE(file.size, 22u) << c.id;
        EXPECT_EQ(file.data[10] | file.data[11] << 8, c.x) << c.id;
        EXPECT_EQ(file.data[12] | file.data[13] << 8, c.y) << c.id;
        HANDLE cursor = LoadImageW(m_lib, MAKEINTRESOURCEW(c.id), IMAGE_CURSOR, 0, 0, 0);
        EXPECT_TRUE(cursor) << c.id;
        if (cursor)
            DestroyCursor(static_cast<HCURSOR>(cursor));
    }
}

TEST_F(LanguageLibrary, TheWordProcessorsTableCursorsAndFindQuestions)
{
    // The table's cursors: the cell, the two boundaries, rows and columns with and without Ctrl.
    const struct {
        UINT id;
        WORD x, y;
    } cursors[] = {{14271, 9, 9},   {14272, 15, 15}, {14273, 15, 15}, {14274, 20, 10},
                   {14275, 20, 10}, {14276, 15, 24}, {14277, 15, 24}};
    for (const auto& c : cursors) {
        const Bytes file = Resource(m_lib, MAKEINTRESOURCEW(12), MAKEINTRESOURCEW(c.id));
        ASSERT_GE(file.size, 22u) << c.id;
        EXPECT_EQ(file.data[10] | file.data[11] << 8, c.x) << c.id;
        EXPECT_EQ(file.data[12] | file.data[13] << 8, c.y) << c.id;
        HANDLE cursor = LoadImageW(m_lib, MAKEINTRESOURCEW(c.id), IMAGE_CURSOR, 0, 0, 0);
        EXPECT_TRUE(cursor) << c.id;
        if (cursor)
            DestroyCursor(static_cast<HCURSOR>(cursor));
    }
    // The find questions and the table options' undo description.
    for (UINT id : {15029u, 15113u, 15114u, 15115u}) {
        WCHAR text[256];
        EXPECT_GT(LoadStringW(m_lib, id, text, 256), 0) << id;
    }
}

// The spreadsheet's messages that ask or warn have words (a message box without them was
// shown empty, or not at all), and its questions ask.
TEST_F(LanguageLibrary, TheSpreadsheetsSheetMessagesHaveTheirTexts)
{
    const struct {
        UINT id;
        bool question;
    } messages[] = {{10041, false}, {10045, false}, {10046, true},  {10047, true},  {10048, false},
                    {10049, true},  {10053, false}, {10054, false}, {10055, false}, {10065, true},
                    {10075, true},  {10076, false}, {10029, true},  {10069, false}, {10070, false}};
    for (const auto& m : messages) {
        WCHAR text[512];
        const int n = LoadStringW(m_lib, m.id, text, 512);
        ASSERT_GT(n, 0) << m.id;
        EXPECT_EQ(text[n - 1] == u'?', m.question) << m.id;
    }
    // The find dialog's look-in choices and the replacement's and repeat's names.
    std::set<std::u16string> choices;
    for (UINT id : {10113u, 10114u, 10115u, 10116u, 10117u}) {
        WCHAR text[128];
        ASSERT_GT(LoadStringW(m_lib, id, text, 128), 0) << id;
        choices.insert(text);
    }
    EXPECT_EQ(choices.size(), 5u) << "each names something of its own";
    // The insert dialog's title and the default sheet names' stem.
    for (UINT id : {10248u, 10308u}) {
        WCHAR text[128];
        EXPECT_GT(LoadStringW(m_lib, id, text, 128), 0) << id;
    }
}

// Every drop-down of the spreadsheet's ribbon has a menu: the one its control names, else the
// one of its own id, whose first item may be a gallery's placeholder.
TEST_F(LanguageLibrary, TheSpreadsheetsRibbonDropDownsHaveTheirMenus)
{
    const struct {
        UINT menu;
        UINT first; // the first submenu's first item
    } menus[] = {
        {37404, 57637}, {37432, 37434}, {37253, 37252}, {37295, 37017}, {37296, 37005}, {37292, 37054},
        {37299, 37328}, {37300, 37332}, {37302, 37339}, {37303, 37343}, {37304, 37347}, {37305, 37351},
        {37306, 37318}, {37307, 37312}, {37308, 37314}, {37309, 37249}, {37310, 37405}, {37381, 37390},
        {37600, 37390}, {37382, 37391}, {37383, 37392}, {37384, 37393}, {37385, 37394}, {37386, 37395},
        {37387, 37396}, {37388, 37397}, {37418, 37419},
    };
    for (const auto& m : menus) {
        HMENU menu = LoadMenuW(m_lib, MAKEINTRESOURCEW(m.menu));
        ASSERT_TRUE(menu) << m.menu;
        HMENU sub = GetSubMenu(menu, 0);
        ASSERT_TRUE(sub) << m.menu;
        EXPECT_EQ(GetMenuItemID(sub, 0), m.first) << m.menu;
        DestroyMenu(menu);
    }
    // The galleries' items are named: a chart type, a margins preset, a border.
    for (UINT id : {37348u, 37320u, 37423u, 37129u, 10686u}) {
        WCHAR text[256];
        EXPECT_GT(LoadStringW(m_lib, id, text, 256), 0) << id;
    }
}

// Every shortcut the spreadsheet's menus name after their tab ("Ctrl+G", "F7") is a key of the
// main frame's table that runs the item's command: the menu never promises a key that does
// nothing (Go To said Ctrl+G, and Ctrl+G did nothing).
TEST_F(LanguageLibrary, TheSpreadsheetsMenuShortcutsAreItsKeys)
{
    HACCEL table = LoadAcceleratorsW(m_lib, MAKEINTRESOURCEW(11452));
    ASSERT_TRUE(table);
    ACCEL keys[128];
    const int count = CopyAcceleratorTableW(table, keys, 128);
    DestroyAcceleratorTable(table);
    ASSERT_GT(count, 0);
    int named = 0;
    const std::function<void(HMENU)> walk = [&](HMENU menu) {
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            if (HMENU sub = GetSubMenu(menu, i)) {
                walk(sub);
                continue;
            }
            WCHAR text[256] = {};
            GetMenuStringW(menu, UINT(i), text, 256, MF_BYPOSITION);
            const std::u16string caption(text);
            const size_t tab = caption.find(u'\t');
            if (tab == std::u16string::npos)
                continue;
            std::u16string shortcut = caption.substr(tab + 1);
            BYTE modifiers = 0;
            if (shortcut.starts_with(u"Ctrl+")) {
                modifiers = FCONTROL;
                shortcut.erase(0, 5);
            }
            if (shortcut.starts_with(u"Shift+")) {
                modifiers |= FSHIFT;
                shortcut.erase(0, 6);
            }
            WORD key = 0;
            if (shortcut.size() == 1)
                key = WORD(shortcut[0]);
            else if (shortcut.size() >= 2 && shortcut[0] == u'F')
                key = WORD(VK_F1 + std::stoi(std::string(shortcut.begin() + 1, shortcut.end())) - 1);
            ASSERT_NE(key, 0) << "an unread shortcut in the menus";
            const UINT command = GetMenuItemID(menu, i);
            // The ribbon's spelling command (42055) is the sheet's spelling command (37028).
            const UINT same = command == 42055 ? 37028 : command;
            ++named;
            EXPECT_TRUE(std::any_of(keys, keys + count, [&](const ACCEL& a) {
                return a.key == key && (a.cmd == command || a.cmd == same) &&
                       (a.fVirt & (FCONTROL | FSHIFT | FALT)) == modifiers;
            })) << "command " << command << " names a key the frame does not take";
        }
    };
    for (UINT id : {11452u, 11453u}) {
        HMENU menu = LoadMenuW(m_lib, MAKEINTRESOURCEW(id));
        ASSERT_TRUE(menu) << id;
        walk(menu);
        DestroyMenu(menu);
    }
    EXPECT_GT(named, 10);
}
