#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "libs/qvcore/autocorrect/AutoCorrectDlg.h"
#include "libs/qvcore/autocorrect/RListCtrl.h"
#include "libs/qvcore/tests/FrameworkTestSupport.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Autocorrect files assembled byte by byte, as the program's older versions wrote them.
struct FileBuilder {
    Bytes b;
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v)
    {
        u8(uint8_t(v));
        u8(uint8_t(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    }
    void text(const std::u16string& s)
    {
        u8(0xFF);
        u16(0xFFFE);
        if (s.size() < 255) {
            u8(uint8_t(s.size()));
        } else {
            u8(0xFF);
            u16(uint16_t(s.size()));
        }
        for (char16_t c : s)
            u16(c);
    }
    // An entry whose flag block announces flagBytes and holds that many bytes of flags.
    void entry(const std::u16string& replace, const std::u16string& with, uint32_t flagBytes,
               std::vector<uint32_t> flags, int runs = 0)
    {
        text(replace);
        text(with);
        u32(flagBytes);
        for (uint32_t f : flags)
            u32(f);
        u32(uint32_t(runs));
        for (int r = 0; r < runs; ++r) {
            u32(uint32_t(r));       // cpMin
            u32(uint32_t(r + 2));   // cpMax
            u32(92);                // cbSize
            u32(0x40000001);        // dwMask: bold and face
            u32(1);                 // dwEffects: bold
            u32(240);               // yHeight
            u32(uint32_t(-20));     // yOffset
            u32(0x000000FF);        // crTextColor
            u8(0);                  // bCharSet
            u8(0x22);               // bPitchAndFamily
            const std::u16string face = u"DejaVu Sans";
            for (size_t i = 0; i < 32; ++i)
                u16(i < face.size() ? face[i] : 0);
            u16(0); // padding
        }
    }
};

CQVAutoCorrArr Load(const Bytes& bytes)
{
    Bytes copy = bytes;
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    CQVAutoCorrArr list;
    list.Serialize(ar);
    return list;
}

Bytes Store(CQVAutoCorrArr& list)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        list.Serialize(ar);
        ar.Close();
    }
    const UINT size = UINT(file.GetLength());
    BYTE* data = file.Detach();
    Bytes out(data, data + size);
    free(data);
    return out;
}

CQVAutoCorrectItem* Item(const char16_t* replace, const char16_t* with, int autoText = 0)
{
    auto* item = new CQVAutoCorrectItem(replace, with);
    item->SetIsAutoText(autoText);
    return item;
}

} // namespace

TEST(AutoCorrectFile, OlderFlagBlocksLeaveTheMissingFlagsOff)
{
    struct Case {
        uint32_t bytes;
        std::vector<uint32_t> flags;
        int formatted, autoText, autoReplace;
    } cases[] = {
        {0, {}, 0, 0, 0},
        {4, {1}, 1, 0, 0},
        {8, {1, 1}, 1, 1, 0},
        {12, {0, 1, 1}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        FileBuilder f;
        f.u32(2);
        f.entry(u"teh", u"the", c.bytes, c.flags);
        f.entry(u"adn", u"and", c.bytes, c.flags, c.formatted ? 1 : 0);
        CQVAutoCorrArr list = Load(f.b);
        ASSERT_EQ(list.GetCount(), 2) << c.bytes;
        for (int i = 0; i < 2; ++i) {
            const CQVAutoCorrectItem* item = list.GetAutoCorrItemRef(i);
            EXPECT_EQ(item->IsFormatted(), c.formatted) << c.bytes;
            EXPECT_EQ(item->IsAutoText(), c.autoText) << c.bytes;
            EXPECT_EQ(item->IsAutoReplace(), c.autoReplace) << c.bytes;
        }
        EXPECT_EQ(list.GetAutoCorrItemRef(1)->GetStrWith(), CString(u"and"));
    }
}

TEST(AutoCorrectFile, WrittenFilesRoundTripByteForByte)
{
    FileBuilder f;
    f.u32(3);
    f.entry(u"(c)", u"\u00A9", 12, {0, 0, 1});
    f.entry(u"sig", u"Yours sincerely,\rA. N. Other", 12, {1, 1, 0}, 2);
    f.entry(std::u16string(300, u'x'), std::u16string(254, u'y'), 12, {0, 1, 1}); // both length forms
    CQVAutoCorrArr list = Load(f.b);
    ASSERT_EQ(list.GetCount(), 3);
    const CRRngFrmtArr& runs = list.GetAutoCorrItemRef(1)->GetFormatArrayRef();
    ASSERT_EQ(runs.GetCount(), 2);
    EXPECT_EQ(runs.GetFormatConstRef(1)->m_range.cpMax, 3);
    EXPECT_EQ(runs.GetFormatConstRef(0)->m_format.yOffset, -20);
    EXPECT_EQ(std::u16string(runs.GetFormatConstRef(0)->m_format.szFaceName), u"DejaVu Sans");
    EXPECT_EQ(Store(list), f.b);
    // A flag block of the older forms is written in the current one and read back equal.
    FileBuilder old;
    old.u32(1);
    old.entry(u"a", u"b", 4, {1});
    CQVAutoCorrArr fromOld = Load(old.b);
    EXPECT_TRUE(Load(Store(fromOld)) == fromOld);
}

TEST(AutoCorrectFile, ALargerFlagBlockIsPassedOver)
{
    FileBuilder f;
    f.u32(1);
    f.entry(u"x", u"y", 16, {1, 1, 1, 7}, 1);
    CQVAutoCorrArr list = Load(f.b);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetAutoCorrItemRef(0)->GetFormatArrayRef().GetCount(), 1);
}

TEST(AutoCorrectFile, DamagedFilesThrowAndKeepTheEntriesBefore)
{
    FileBuilder f;
    f.u32(0xFFFFFFFF); // far more entries than bytes
    f.entry(u"one", u"1", 12, {0, 0, 1});
    f.entry(u"two", u"2", 12, {0, 0, 1});
    f.text(u"three");
    f.u8(0xFF); // a with text cut short
    Bytes copy = f.b;
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    CQVAutoCorrArr list;
    bool thrown = false;
    try {
        list.Serialize(ar);
    } catch (CArchiveException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(list.GetCount(), 2);

    FileBuilder runs; // a run count beyond the data
    runs.u32(1);
    runs.text(u"a");
    runs.text(u"b");
    runs.u32(12);
    runs.u32(1);
    runs.u32(0);
    runs.u32(1);
    runs.u32(0x7FFFFFFF);
    EXPECT_THROW(
        try { Load(runs.b); } catch (CArchiveException* e) {
            e->Delete();
            throw std::runtime_error("end of file");
        },
        std::runtime_error);
}

TEST(AutoCorrectList, EntriesAreTrimmedWhenAddedAndFoundWithoutSpaces)
{
    FileBuilder f;
    f.u32(1);
    f.entry(u"  teh\t", u"the", 12, {0, 0, 1});
    CQVAutoCorrArr list = Load(f.b);
    EXPECT_EQ(list.IndexOf(CString(u"teh")), 0);
    EXPECT_EQ(list.IndexOf(CString(u"TEH")), -1);
    EXPECT_EQ(list.GetLongestStrReplaceLen(), 3);

    CQVAutoCorrArr own;
    EXPECT_EQ(own.GetLongestStrReplaceLen(), 0);
    CQVAutoCorrectItem spaced(u" abc ", u"x");
    EXPECT_EQ(own.AddAutoCorrItem(&spaced, TRUE, FALSE), 0);
    EXPECT_EQ(own.AddAutoCorrItem(&spaced, TRUE, TRUE), 1); // duplicates are kept
    EXPECT_EQ(own.GetAutoCorrItemRef(0)->GetStrReplace(), CString(u" abc "));
    EXPECT_EQ(own.GetAutoCorrItemRef(1)->GetStrReplace(), CString(u"abc"));
    EXPECT_EQ(spaced.GetStrReplace(), CString(u" abc ")); // the caller's entry is untouched
    EXPECT_EQ(own.GetAutoCorrItemRef(2), nullptr);
    EXPECT_EQ(own.GetAutoCorrItem(-1).GetStrReplace(), CString());
    EXPECT_EQ(own.GetAutoCorrItem(-1).IsAutoReplace(), 1);
    // Copies of the list trim too.
    CQVAutoCorrArr copy(own);
    EXPECT_EQ(copy.GetAutoCorrItemRef(0)->GetStrReplace(), CString(u"abc"));
}

TEST(AutoCorrectList, EqualityIgnoresOrderAndFormatRuns)
{
    CQVAutoCorrArr a, b;
    a.AddAutoCorrItem(Item(u"a", u"1"), FALSE, TRUE);
    a.AddAutoCorrItem(Item(u"b", u"2", 1), FALSE, TRUE);
    b.AddAutoCorrItem(Item(u"b", u"2", 1), FALSE, TRUE);
    b.AddAutoCorrItem(Item(u"a", u"1"), FALSE, TRUE);
    EXPECT_TRUE(a == b);
    b.AddAutoCorrItem(Item(u"c", u"3"), FALSE, TRUE);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(b != a);

    CQVAutoCorrectItem plain(u"x", u"y"), formatted(u"x", u"y");
    CHARFORMATW cf{};
    cf.cbSize = sizeof cf;
    formatted.AddFormat(CHARRANGE{0, 1}, cf);
    EXPECT_EQ(formatted.IsFormatted(), 1);
    EXPECT_TRUE(plain != formatted); // the formatted flag differs
    plain.SetIsFormatted(1);
    EXPECT_TRUE(plain == formatted); // the runs themselves are not compared
    CQVAutoCorrectItem upper(u"X", u"y");
    upper.SetIsFormatted(1);
    EXPECT_TRUE(upper != formatted);
    EXPECT_EQ(a.IndexOf(*b.GetAutoCorrItemRef(1)), 0);
}

TEST(AutoCorrectList, DeletionComparesOnlyTheChosenTexts)
{
    auto fill = [](CQVAutoCorrArr& list) {
        list.DeleteAll();
        list.AddAutoCorrItem(Item(u"a", u"1"), FALSE, TRUE);
        list.AddAutoCorrItem(Item(u"a", u"2"), FALSE, TRUE);
        list.AddAutoCorrItem(Item(u"b", u"1"), FALSE, TRUE);
    };
    struct Case {
        BOOL cmpReplace, cmpWith;
        const char16_t *replace, *with;
        int result, left;
    } cases[] = {
        {FALSE, FALSE, u"zz", u"zz", 1, 0}, {TRUE, FALSE, u"a", u"", 1, 1}, {FALSE, TRUE, u"", u"1", 1, 1},
        {TRUE, TRUE, u"a", u"2", 1, 2},      {TRUE, TRUE, u"b", u"2", 0, 3},
    };
    CQVAutoCorrArr list;
    for (const Case& c : cases) {
        fill(list);
        EXPECT_EQ(list.DeleteAutoCorrectItem(c.replace, c.with, c.cmpReplace, c.cmpWith), c.result);
        EXPECT_EQ(list.GetCount(), c.left);
    }
    fill(list);
    EXPECT_EQ(list.DeleteAutoCorrectItem(CQVAutoCorrectItem(u"b", u"1")), 1);
    EXPECT_EQ(list.IndexOf(CString(u"b")), -1);
}

namespace {

class CAutoCorrApp : public CQVApp {
public:
    CAutoCorrApp() { m_pszAppName = u"QvCoreAutoCorrectTest"; }
    int GetCurSpelling() override { return 1; }
};

} // namespace

TEST(AutoCorrectFile, TheApplicationStoresAndReloadsItsList)
{
    TempConfigDir dir;
    CAutoCorrApp app;
    CQVAutoCorrArr* list = app.GetAutoCorrArr();
    list->DeleteAll();
    list->AddAutoCorrItem(Item(u"teh", u"the"), FALSE, TRUE);
    list->AddAutoCorrItem(Item(u"sig", u"Regards", 1), FALSE, TRUE);
    EXPECT_EQ(app.GetAutocorrFilename(0), CString(u"AUTOCORR.US"));
    ASSERT_TRUE(app.SerializeAutoCorrectArr(FALSE, 0));
    const CString path = app.GetAutocorrPathname(0);
    EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(path + u".tmp"), INVALID_FILE_ATTRIBUTES);
    CQVAutoCorrArr stored(*list);

    list->DeleteAll();
    ASSERT_TRUE(app.SerializeAutoCorrectArr(TRUE, 0));
    EXPECT_TRUE(*list == stored);
    // Another language has no file yet: the load fails and the list is left empty.
    EXPECT_FALSE(app.OnSpellingChange(1, 2));
    EXPECT_EQ(list->GetCount(), 0);
    list->DeleteAll();
}

TEST(AutoCorrectList, TheListControlKeepsRowsInCodeUnitOrder)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"Page", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr));
    CRListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | LVS_REPORT, CRect(0, 0, 200, 200), &parent, CQVAutoCorrectDlg::IdList));
    list.InsertColumn(0, u"-0-");
    list.InsertColumn(1, u"-1-");
    EXPECT_EQ(list.GetInsertIndex(nullptr), -1);
    EXPECT_EQ(list.GetInsertIndex(u"x"), 0);
    for (const char16_t* text : {u"teh", u"Adn", u"adn", u"zz", u"b", u"\u00E9t\u00E9"})
        EXPECT_GE(list.AddListItem(text, CString(text) + u"!", FALSE), 0);
    const std::vector<std::u16string> order = {u"Adn", u"adn", u"b", u"teh", u"zz", u"\u00E9t\u00E9"};
    ASSERT_EQ(list.GetItemCount(), int(order.size()));
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(list.GetStrReplace(int(i)), CString(order[i].c_str()));
        EXPECT_EQ(list.IndexOf(CString(order[i].c_str())), int(i));
    }
    EXPECT_EQ(list.GetStrWith(3), CString(u"teh!"));
    EXPECT_EQ(list.IndexOf(CString(u"c")), -1);
    EXPECT_EQ(list.GetInsertIndex(u"c"), 3);
    EXPECT_EQ(list.GetStrReplace(99), CString());
    list.SelectListItem(5);
    EXPECT_TRUE(list.DeleteSelectedItem(TRUE));
    EXPECT_EQ(list.GetSelectionMark(), 4); // the new last row
    parent.DestroyWindow();
}

namespace {

class AutoCorrectPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = app.GetAutoCorrArr();
        list->DeleteAll();
        list->AddAutoCorrItem(Item(u"teh", u"the"), FALSE, TRUE);
        ASSERT_TRUE(app.SerializeAutoCorrectArr(FALSE, 0));
    }
    void TearDown() override { list->DeleteAll(); }
    TempConfigDir dir;
    qvcoretest::LanguageScope language;
    CAutoCorrApp app;
    CQVAutoCorrArr* list = nullptr;
};

} // namespace

TEST_F(AutoCorrectPage, ASecondInstanceCannotTakeTheLock)
{
    CQVAutoCorrectDlg first, second;
    first.Init(nullptr, &app, 0);
    second.Init(nullptr, &app, 0);
    EXPECT_EQ(first.GetLockFileName(), app.GetAutocorrPathname(0) + u"$");
    EXPECT_TRUE(first.OnSetActive());
    EXPECT_TRUE(first.IsLocked());
    EXPECT_TRUE(first.AreItemsEnabled());

    HeadlessScriptSetForTesting({});
    HeadlessLogTakeForTesting();
    second.OnSetActive();
    EXPECT_FALSE(second.IsLocked());
    EXPECT_FALSE(second.AreItemsEnabled());
    ASSERT_TRUE(language.loaded());
    CString message;
    message.LoadString(23585);
    bool shown = false;
    for (const std::u16string& line : HeadlessLogTakeForTesting())
        shown = shown || (!message.IsEmpty() && line.find(message.GetString()) != std::u16string::npos);
    EXPECT_TRUE(shown);

    // Releasing the lock (apply-and-close, cancel or revert) lets the other instance in.
    first.RevertChanges();
    EXPECT_FALSE(first.IsLocked());
    EXPECT_EQ(GetFileAttributesW(first.GetLockFileName()), INVALID_FILE_ATTRIBUTES);
    second.OnSetActive();
    EXPECT_TRUE(second.IsLocked());
    EXPECT_TRUE(second.AreItemsEnabled());
    EXPECT_EQ(second.UnlockAutocorr(), 1);
    EXPECT_EQ(second.UnlockAutocorr(), 1); // nothing held
}

TEST_F(AutoCorrectPage, ThePageWorksOnACopyAndAppliesIt)
{
    CQVAutoCorrectDlg page;
    page.Init(nullptr, &app, 0x301);
    EXPECT_TRUE(page.AmbiguousFlags());
    // The file holds a list another instance stored: activation takes it.
    list->AddAutoCorrItem(Item(u"adn", u"and"), FALSE, TRUE);
    ASSERT_TRUE(app.SerializeAutoCorrectArr(FALSE, 0));
    list->DeleteAutoCorrectItem(u"adn", u"", TRUE, FALSE);
    page.OnSetActive();
    EXPECT_EQ(page.GetWorkingList().GetCount(), 2);

    page.AddItem(CQVAutoCorrectItem(u"recieve", u"receive"), TRUE);
    HeadlessScriptSetForTesting({{u"teh", IDNO, {}}});
    page.AddItem(CQVAutoCorrectItem(u"teh", u"THE"), TRUE); // refused
    EXPECT_EQ(page.GetWorkingList().GetAutoCorrItem(page.GetWorkingList().IndexOf(CString(u"teh"))).GetStrWith(),
              CString(u"the"));
    page.AddItem(CQVAutoCorrectItem(u"teh", u"THE"), FALSE);
    EXPECT_EQ(page.GetWorkingList().GetCount(), 3);
    EXPECT_EQ(list->GetCount(), 1); // the application's list is untouched until applied

    EXPECT_EQ(page.ApplyChanges(), 1);
    EXPECT_EQ(list->GetCount(), 3);
    list->DeleteAll();
    ASSERT_TRUE(app.SerializeAutoCorrectArr(TRUE, 0));
    EXPECT_EQ(list->GetAutoCorrItem(list->IndexOf(CString(u"teh"))).GetStrWith(), CString(u"THE"));
    page.OnCancel();
    EXPECT_FALSE(page.IsLocked());

    CQVAutoCorrectDlg orphan;
    EXPECT_EQ(orphan.SaveAll(), 0);
}

// The page on its template: the list, the edits and the buttons follow what is typed.
TEST_F(AutoCorrectPage, ThePagesControlsShowAndEditEntries)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"Sheet", WS_POPUP, 0, 0, 600, 500, nullptr, nullptr));
    list->AddAutoCorrItem(Item(u"recieve", u"receive"), FALSE, TRUE);
    CQVAutoCorrectDlg page;
    page.Init(nullptr, &app, 0);
    ASSERT_TRUE(page.Create(CQVAutoCorrectDlg::IDD, &parent));
    for (UINT id : {55197u, 55198u, 55199u, 55200u, 55201u, 55207u, 55208u, 55209u, 55210u})
        EXPECT_NE(page.GetDlgItem(int(id)), nullptr) << id;
    // Outside the word processor the four options are hidden.
    EXPECT_FALSE(page.GetDlgItem(55211)->IsWindowVisible());
    CRListCtrl& rows = page.GetList();
    ASSERT_EQ(rows.GetItemCount(), 2);
    EXPECT_EQ(rows.GetStrReplace(0), CString(u"recieve"));

    // Leading blanks go at once; a prefix of a listed text selects its row.
    page.GetReplaceEdit().SetWindowText(u"  te");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55197, EN_CHANGE), LPARAM(page.GetReplaceEdit().m_hWnd));
    EXPECT_EQ(page.GetReplaceEdit().GetText(), CString(u"te"));
    LONG start = 0, end = 0;
    page.GetReplaceEdit().GetSel(start, end);
    EXPECT_LE(start, 2);
    EXPECT_EQ(rows.GetSelectionMark(), 1);
    CString add, replace;
    add.LoadString(23583);
    replace.LoadString(23584);
    CString caption;
    page.GetDlgItem(55200)->GetWindowText(caption);
    EXPECT_EQ(caption, add);
    EXPECT_TRUE(page.GetDlgItem(55200)->IsWindowEnabled());

    // A click on a row shows its entry: the listed one as it is stored, Delete enabled.
    NMITEMACTIVATE click{};
    click.hdr.code = NM_CLICK;
    click.hdr.idFrom = 55199;
    click.hdr.hwndFrom = rows.m_hWnd;
    click.iItem = 1;
    page.SendMessage(WM_NOTIFY, 55199, LPARAM(&click));
    EXPECT_EQ(page.GetReplaceEdit().GetText(), CString(u"teh"));
    EXPECT_EQ(page.GetWithEdit().GetText(), CString(u"the"));
    page.GetDlgItem(55200)->GetWindowText(caption);
    EXPECT_EQ(caption, replace);
    EXPECT_FALSE(page.GetDlgItem(55200)->IsWindowEnabled());
    EXPECT_TRUE(page.GetDlgItem(55201)->IsWindowEnabled());

    // A new with text makes it a change to replace; Add replaces without asking twice.
    page.GetWithEdit().SetWindowText(u"THE");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55198, EN_CHANGE), LPARAM(page.GetWithEdit().m_hWnd));
    EXPECT_TRUE(page.GetDlgItem(55200)->IsWindowEnabled());
    HeadlessScriptSetForTesting({{u"teh", IDYES, {}}});
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55200, BN_CLICKED), LPARAM(page.GetDlgItem(55200)->m_hWnd));
    const CQVAutoCorrArr& working = page.GetWorkingList();
    EXPECT_EQ(working.GetAutoCorrItem(working.IndexOf(CString(u"teh"))).GetStrWith(), CString(u"THE"));
    // Delete takes the selected row.
    rows.SelectListItem(rows.IndexOf(CString(u"teh")));
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55201, BN_CLICKED), LPARAM(page.GetDlgItem(55201)->m_hWnd));
    EXPECT_EQ(working.IndexOf(CString(u"teh")), -1);
    EXPECT_EQ(rows.GetItemCount(), 1);

    // Special characters: spaces shown as dots and paragraph marks, given back as text.
    CQVRichEditCtrlEx& with = page.GetWithEdit();
    with.ShowSpecialChars(TRUE);
    with.SetText(u"a b\rc");
    CString shown;
    with.GetWindowText(shown);
    // (the control gives a paragraph break back as CR LF)
    EXPECT_EQ(shown.Left(5), CString(u"a\u00B7b\u00B6\r"));
    CString text = with.GetText();
    text.Remove(u'\n');
    EXPECT_EQ(text, CString(u"a b\rc"));
    page.DestroyWindow();
    parent.DestroyWindow();
}

// Escape on the page is the Cancel of the sheet it sits in; hosted by the main window itself,
// the page takes it (the focus goes to that window).
TEST_F(AutoCorrectPage, EscapeCancelsTheSheetThePageSitsIn)
{
    struct Case {
        bool inMainWindow;
        bool sheetOpenAfter;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        CPropertySheet sheet(u"Options");
        CQVAutoCorrectDlg page;
        page.Init(nullptr, &app, 0);
        sheet.AddPage(&page);
        ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
        if (c.inMainWindow)
            app.m_pMainWnd = &sheet;
        page.GetReplaceEdit().SetFocus();
        MSG escape{page.GetReplaceEdit().m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
        if (!app.PreTranslateMessage(&escape)) {
            ::TranslateMessage(&escape);
            ::DispatchMessageW(&escape);
        }
        EXPECT_EQ(sheet.m_hWnd != nullptr, c.sheetOpenAfter) << c.inMainWindow;
        app.m_pMainWnd = nullptr;
        if (sheet.m_hWnd != nullptr)
            sheet.DestroyWindow();
    }
}
