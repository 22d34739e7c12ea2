// The label sheet dialog: the labels database (read back and written by the sqlite3 program),
// fitting, the preview and the result of OK.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/LabelsDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/win/Path.h"
#include "support/qvshare/shell/Shell.h"

#include <cstdio>
#include <fstream>

using namespace wpdtest;

namespace {
class Labels : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().m_nUnits = 1;
        doc = new CWDocument;
        // The edges are positions measured from the sheet's corner, not margins on the far side.
        // The usable width is 2000 - 100 = 1900 and the usable height 2820 - 150 = 2670; the
        // fitting tests count on the 1900.
        PageFormat& f = doc->GetSection(0).format;
        f.Width() = 2100;
        f.Height() = 2970;
        f.LeftMargin() = 100;
        f.TopMargin() = 150;
        f.RightEdge() = 2000;
        f.BottomEdge() = 2820;
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    // The dialog gives a Windows path; the shell command and the sqlite3 program need the Linux
    // one.
    std::string DatabaseFile() const { return qvwin::ToLinuxPath(CWLabelsDlg::DatabasePath().GetString()); }
    // The sqlite3 program's answer to one statement; empty when the program is absent.
    std::string Sqlite(const std::string& sql) const
    {
        // The answer goes through a file in the test's own directory. The statement is placed
        // between double quotes on the shell line, so it must use single quotes for its strings.
        const std::string out = (root / "sqlite.txt").string();
        const std::string cmd = "/usr/bin/sqlite3 '" + DatabaseFile() + "' \"" + sql + "\" > '" + out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        // The whole file is returned with its line ends, which is why the expected answers end
        // with a newline.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool HasSqlite() { return std::filesystem::exists("/usr/bin/sqlite3"); }
    // Opens the dialog modeless, so a test can set its members and call its methods directly
    // between messages. The caller destroys the window before letting go of the pointer.
    std::unique_ptr<CWLabelsDlg> Open(const LabelSettings& settings = {})
    {
        auto dlg = std::make_unique<CWLabelsDlg>(doc, settings, 0);
        EXPECT_TRUE(dlg->Create(CWLabelsDlg::IDD, frame));
        return dlg;
    }
    CWDocument* doc = nullptr;
};

// Sends the notification a control would send to its parent, with the control's handle in LPARAM.
// SendMessage returns after the handler has run, so results can be checked on the next line.
void Command(CWnd& dlg, int id, int code)
{
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), LPARAM(::GetDlgItem(dlg.m_hWnd, id)));
}
} // namespace

TEST_F(Labels, TheShippedDatabaseHoldsTheBuiltInTypes)
{
    if (!HasSqlite())
        GTEST_SKIP() << "/usr/bin/sqlite3 is not installed";
    auto dlg = Open();
    ASSERT_TRUE(dlg->HasDatabase());
    // The column order matters as well as the names: the INSERT in the next test gives its values
    // without naming columns.
    EXPECT_EQ(Sqlite("SELECT name FROM pragma_table_info('Labels') ORDER BY cid;"),
              "LabelTitle\nLabelWidth\nLabelHeight\nLabelCols\nLabelRows\nGapH\nGapV\nPaperWidth\nPaperHeight\n"
              "OffsetV\nOffsetH\n");
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Labels;"), "199\n");
    // One entry stands ahead of the 199 types, so the type in row n, counted from 1, is at list
    // index n.
    EXPECT_EQ(dlg->m_list.GetCount(), 200);
    CString first;
    dlg->m_list.GetLBText(1, first);
    EXPECT_EQ(std::u16string(first.GetString()), u"A4 1 x 1, 210 x 297 mm");
    dlg->DestroyWindow();
}

TEST_F(Labels, UserTypesAreSavedFoundAndDeleted)
{
    if (!HasSqlite())
        GTEST_SKIP() << "/usr/bin/sqlite3 is not installed";
    {
        auto dlg = Open();
        // The members hold tenths of a millimetre and the database whole millimetres with a
        // decimal: 635 is written as 63.5.
        dlg->m_W = 635;
        dlg->m_H = 381;
        dlg->m_cols = 3;
        // The result is a row index counted from 0: the built-in types take 0 to 198, so the first
        // user type is 199. Getting 199 again from the second save shows that the row was replaced
        // rather than added.
        dlg->m_rows = 7;
        // A built-in title (in other case) becomes a user type; the same title again replaces it.
        EXPECT_EQ(dlg->SaveLabelType(CString(u"a4 1 X 1, 210 x 297 MM")), 199);
        dlg->m_cols = 2;
        EXPECT_EQ(dlg->SaveLabelType(CString(u"A4 1 x 1, 210 x 297 mm")), 199);
        // The first dialog is closed so that the one opened below has to take its list from the
        // database.
        dlg->DestroyWindow();
    }
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Labels;"), "200\n");
    // The 2 columns come from the second save. Paper width and top offset come from the section
    // set up by the fixture: 2100 and 150.
    EXPECT_EQ(Sqlite("SELECT LabelWidth, LabelHeight, LabelCols, LabelRows, PaperWidth, OffsetV FROM Labels "
                     "WHERE rowid = (SELECT max(rowid) FROM Labels);"),
              "63.5|38.1|2|7|210.0|15.0\n");
    // A row another program adds shows in the list.
    Sqlite("INSERT INTO Labels VALUES ('Outside', 50, 20, 4, 13, 2, 0, 210, 297, 10, 5);");
    auto dlg = Open();
    // One leading entry, 199 built-in types, the saved type and the row added from outside make
    // 202, so the last index is 201.
    ASSERT_EQ(dlg->m_list.GetCount(), 202);
    CString text;
    dlg->m_list.GetLBText(201, text);
    EXPECT_EQ(std::u16string(text.GetString()), u"Outside");
    // Saving through the dialog's button asks for the title (the selected user entry's).
    dlg->m_list.SetCurSel(201);
    // The number 55417 is used twice: as the save button in this dialog and as the title box in
    // the dialog that asks for the name. The same title replaces its row, so the count stays at
    // 201.
    HeadlessScriptSetForTesting({{u"#14141", IDOK, {{55417, u"Outside"}}}});
    Command(*dlg, 55417, BN_CLICKED);
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Labels;"), "201\n");
    EXPECT_EQ(dlg->m_list.GetCurSel(), 201);
    // Built-in types stay; a user type goes after its question.
    dlg->m_list.SetCurSel(5);
    // The script expects the message about built-in types; after it, no row may be gone.
    HeadlessScriptSetForTesting({{u"built-in", IDOK, {}}});
    Command(*dlg, 55186, BN_CLICKED);
    EXPECT_EQ(Sqlite("SELECT count(*) FROM Labels;"), "201\n");
    // Index 200 is the first user type, directly after the built-in ones.
    dlg->m_list.SetCurSel(200);
    HeadlessScriptSetForTesting({{u"Delete this", IDYES, {}}});
    Command(*dlg, 55186, BN_CLICKED);
    EXPECT_EQ(Sqlite("SELECT LabelTitle FROM Labels WHERE rowid > 199;"), "Outside\n");
    EXPECT_EQ(dlg->m_list.GetCount(), 201);
    dlg->DestroyWindow();
}

TEST_F(Labels, ChoosingATypeSetsTheSheetAtOnce)
{
    auto dlg = Open();
    ASSERT_TRUE(dlg->HasDatabase());
    // Row 1: 195 x 277 mm on A4 with 10 mm at the top and 7.5 mm at the left.
    dlg->m_list.SetCurSel(2);
    // SetCurSel sends no notification, so the closing of the drop-down list is sent by hand; that
    // is what makes the dialog apply the type.
    Command(*dlg, 55387, CBN_CLOSEUP);
    EXPECT_EQ(dlg->m_W, 1950);
    EXPECT_EQ(dlg->m_H, 2770);
    const PageFormat& f = doc->GetSection(0).format;
    // The indexes are those of the page format: 2 is the width, 4 and 5 the left and top margins,
    // 6 and 7 the right and bottom edges. An edge is margin plus label size, here 75 + 1950 =
    // 2025.
    EXPECT_EQ(f.w[2], 2100);
    EXPECT_EQ(f.w[4], 75);
    EXPECT_EQ(f.w[5], 100);
    EXPECT_EQ(f.w[6], 75 + 1950);
    EXPECT_EQ(f.w[7], 100 + 2770);
    // The section was changed without OK, so the document must count as modified already.
    EXPECT_TRUE(doc->IsModified());
    dlg->DestroyWindow();
}

TEST_F(Labels, FittingNeverGrowsAndNeverDividesByZero)
{
    auto dlg = Open();
    // Available width 1900: three 600-wide labels leave gaps of 50.
    dlg->m_W = 600;
    dlg->m_cols = 3;
    dlg->m_gapH = 200;
    // Three labels take 1800 of the 1900, and the remaining 100 is shared by the two gaps between
    // them. The gap falls from 200 to 50 and the count is kept.
    dlg->FitToSize(true);
    EXPECT_EQ(dlg->m_gapH, 50);
    EXPECT_EQ(dlg->m_cols, 3);
    // One column: the gap candidate divides by 1.
    dlg->m_cols = 1;
    dlg->m_gapH = 500;
    dlg->FitToCount(true);
    EXPECT_EQ(dlg->m_gapH, 500); // never grows past itself, (1900 - 600) / 1 is larger
    // A sheet narrower than one label: the width becomes 100.
    PageFormat& f = doc->GetSection(0).format;
    // The usable width is now 150 - 100 = 50. OnPageSetup must be called by hand, since writing to
    // the format directly tells the dialog nothing.
    f.RightEdge() = 150;
    dlg->OnPageSetup();
    EXPECT_EQ(dlg->m_W, 100);
    EXPECT_EQ(dlg->m_cols, 1);
    dlg->DestroyWindow();
}

TEST_F(Labels, KeepModesFitTheOtherQuantities)
{
    auto dlg = Open();
    dlg->m_W = 600;
    dlg->m_cols = 3;
    dlg->m_gapH = 50;
    // The mode names the quantity that fitting leaves alone. The values before it fill the width
    // exactly: 3 * 600 + 2 * 50 = 1900.
    dlg->SetLockMode(CWLabelsDlg::KeepCount);
    // Keeping the count, a wider gap narrows the labels.
    dlg->m_gapH = 200;
    dlg->FitToGap(true);
    // Two gaps of 200 leave 1500, so each of the three labels becomes 500 wide.
    EXPECT_EQ(dlg->m_W, (1900 - 2 * 200) / 3);
    dlg->SetLockMode(CWLabelsDlg::KeepGap);
    dlg->m_W = 900;
    dlg->FitToSize(true);
    // Each label needs its width plus a gap, and the last one needs no gap, hence the extra 200 on
    // top: 2100 / 1100 gives 1 column.
    EXPECT_EQ(dlg->m_cols, (1900 + 200) / (900 + 200));
    dlg->DestroyWindow();
}

TEST_F(Labels, PreviewShapes)
{
    struct Case {
        int pw, ph;
        LONG width, height;
    };
    // The sheet is scaled with its proportions kept and the result truncated. A4 upright is 135
    // high and 135 * 2100 / 2970 = 95 wide; the 4200 x 2100 sheet is 160 wide and 80 high.
    const Case cases[] = {{2100, 2970, 95, 135}, {4200, 2100, 160, 80}, {3000, 2000, 202, 135}};
    for (const Case& c : cases) {
        PageFormat& f = doc->GetSection(0).format;
        f.Width() = c.pw;
        f.Height() = c.ph;
        f.LeftMargin() = f.TopMargin() = 0;
        f.RightEdge() = c.pw;
        f.BottomEdge() = c.ph;
        // The window is never created: the geometry comes from the section's format and the
        // dialog's members alone.
        CWLabelsDlg dlg(doc, {}, 0);
        const auto g = dlg.Geometry();
        EXPECT_EQ(g.sheet.right - g.sheet.left, c.width) << c.pw;
        EXPECT_EQ(g.sheet.bottom - g.sheet.top, c.height) << c.pw;
    }
    // Two columns of two 1000 x 1400 labels with gaps of 100 on A4 at 10 mm.
    PageFormat& f = doc->GetSection(0).format;
    // The loop left the size at 3000 x 2000, so A4 is set again before the next dialog reads it.
    f.Width() = 2100;
    f.Height() = 2970;
    CWLabelsDlg dlg(doc, {}, 0);
    dlg.m_offsetLeft = dlg.m_offsetTop = 0;
    dlg.m_W = 1000;
    dlg.m_H = 1400;
    dlg.m_gapH = dlg.m_gapV = 100;
    dlg.m_cols = dlg.m_rows = 2;
    dlg.m_outlines = 1;
    // Labels are listed row by row: 0 and 1 are the top row, 2 and 3 the bottom one.
    const auto g = dlg.Geometry();
    ASSERT_EQ(g.labels.size(), 4u);
    EXPECT_EQ(g.labels[1].left, g.labels[0].right + 4); // 100 * 95 / 2100 truncated
    dlg.DrawPreview();
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    // A bitmap can be selected into only one device context at a time, so the old one is put back
    // before the preview is saved below.
    HGDIOBJ old = ::SelectObject(dc, dlg.PreviewBitmap());
    // The four samples tell the areas apart: the grey surround outside the sheet, the light fill
    // of a label, its black outline, and the white sheet in the gap, which is 4 pixels wide.
    EXPECT_EQ(::GetPixel(dc, 1, 1), RGB(128, 128, 128));
    EXPECT_EQ(::GetPixel(dc, g.labels[0].left + 5, g.labels[0].top + 5), RGB(224, 224, 224));
    EXPECT_EQ(::GetPixel(dc, g.labels[0].left, g.labels[0].top + 5), RGB(0, 0, 0));
    EXPECT_EQ(::GetPixel(dc, g.labels[0].right + 2, g.labels[0].top + 5), RGB(255, 255, 255));
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);

    // The same picture saved as PNG and read back from the file.
    const std::string png = (root / "labels.png").string();
    ASSERT_TRUE(GdiSaveBitmapPng(dlg.PreviewBitmap(), png.c_str()));
    HBITMAP saved = GdiLoadBitmapPng(png.c_str());
    ASSERT_NE(saved, nullptr);
    BITMAP info{};
    ::GetObjectW(saved, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 170);
    HDC read = ::CreateCompatibleDC(nullptr);
    HGDIOBJ was = ::SelectObject(read, saved);
    EXPECT_EQ(::GetPixel(read, 1, 1), RGB(128, 128, 128));
    // The samples now come from the bottom row, so the file must hold the lower part of the
    // picture too.
    EXPECT_EQ(::GetPixel(read, g.labels[3].left + 5, g.labels[3].top + 5), RGB(224, 224, 224));
    EXPECT_EQ(::GetPixel(read, g.labels[3].left, g.labels[3].top + 5), RGB(0, 0, 0));
    EXPECT_EQ(::GetPixel(read, g.labels[2].right + 2, g.labels[2].top + 5), RGB(255, 255, 255));
    ::SelectObject(read, was);
    ::DeleteObject(saved);
    ::DeleteDC(read);
}

TEST_F(Labels, OkTurnsLabelsOnAndWritesTheResult)
{
    LabelSettings off;
    // Here the format describes a single label, not the sheet: w[2] is the label's width, 600,
    // against which the insets are limited.
    off.format.w[2] = 600;
    off.format.w[3] = 370;
    off.columns = 3;
    off.rows = 8;
    off.skipFlag = 1;
    off.skipCount = 4;
    CWLabelsDlg dlg(doc, off, 0);
    // Sets the left inset to 50, the right inset to 2000, which is far too much, and the copies to
    // 2.
    HeadlessScriptSetForTesting({{u"#14140", IDOK, {{55412, u"50"}, {55415, u"2000"}, {55391, u"2"}}}});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const LabelSettings& r = dlg.m_result;
    // The settings passed in had labels off; OK alone turns them on.
    EXPECT_EQ(r.labelsOn, 1);
    EXPECT_EQ(r.columns, 3);
    EXPECT_EQ(r.copies, 2);
    EXPECT_EQ(r.insetLeft, 50);
    EXPECT_EQ(r.insetRight, 3 * 600 / 8); // at most 3/8 of the width
    EXPECT_EQ(r.format.w[4], 50);
    // The right inset is cut to 3 * 600 / 8 = 225, and the format stores it as an edge: 600 - 225
    // = 375.
    EXPECT_EQ(r.format.w[6], 600 - 3 * 600 / 8);
    EXPECT_EQ(r.skipCount, 4);

    // A negative copy count is refused; the dialog stays and Cancel ends it.
    CWLabelsDlg refused(doc, off, 0);
    // The second entry is reached only because the first OK did not close the dialog.
    HeadlessScriptSetForTesting({{u"#14140", IDOK, {{55391, u"-3"}}}, {u"#14140", IDCANCEL, {}}});
    EXPECT_EQ(refused.DoModal(), IDCANCEL);

    // Turning the skip box off clears the count.
    auto open = Open(off);
    EXPECT_EQ(open->IsDlgButtonChecked(55393), 1u);
    EXPECT_EQ(open->m_labels, 1);
    // CheckDlgButton changes the box without notifying the dialog, so the click is sent
    // separately.
    open->CheckDlgButton(55429, BST_UNCHECKED);
    Command(*open, 55429, BN_CLICKED);
    EXPECT_EQ(open->m_skipCount, 0);
    EXPECT_EQ(open->GetDlgItemInt(55430), 0u);
    open->DestroyWindow();
}

TEST(LabelSettingsRecord, MapsOntoTheSection)
{
    SectionRecord s;
    // The numeric fields get different values, so two that were swapped on the way would show up.
    LabelSettings l;
    l.labelsOn = 1;
    l.gapH = 2;
    l.gapV = 3;
    l.columns = 4;
    l.rows = 5;
    l.outlines = 1;
    l.copies = 6;
    l.format.w[2] = 700;
    l.insetLeft = 7;
    l.insetBottom = 8;
    l.skipFlag = 1;
    l.skipCount = 9;
    l.entry = 10;
    l.ToSection(s);
    EXPECT_EQ(s.alternative, 1);
    EXPECT_EQ(s.LabelColumns(), 4);
    EXPECT_EQ(s.LabelRows(), 5);
    EXPECT_EQ(s.LabelsPerRecord(), 6);
    EXPECT_EQ(s.SkipFlag(), 1);
    EXPECT_EQ(s.SkipCount(), 9);
    // The section's names for entry and bottom inset are not checked directly; reading the record
    // back shows that both survive the round trip.
    const LabelSettings back = LabelSettings::FromSection(s);
    EXPECT_EQ(back.entry, 10);
    EXPECT_EQ(back.insetBottom, 8);
    EXPECT_EQ(back.format.w[2], 700);
}
