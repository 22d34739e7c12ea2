/*
 * Checks that workbook files survive saving and opening, and that damaged ones are refused with a
 * message and a fresh workbook. Tests either build a workbook in memory, save it to a temporary
 * path and open that in a second workbook, or write the streams of a file byte by byte and open
 * those. Results are compared as text dumps, as hex of the streams or as the cause of an archive
 * exception. The application settings are shared by all workbooks, so a test that needs a certain
 * sheet count sets it before it calls NewBook. Messages raised by the program collect in Shown(),
 * which is cleared before an open or save whose messages are counted.
 */
#include "apps/qvcalc/exchange/native/RWExchange.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/ObjectsStream.h"
#include "support/qvcells/Parse.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "platform/com/Storage/FileLockBytes.h"
#include "platform/com/tests/MemoryCeiling.h"

#include <algorithm>
#include <sstream>

using booktest::BookTest;
using booktest::Bytes;
using booktest::Shown;

namespace {

// Dump flattens a workbook into one string, so two workbooks can be compared with a single
// EXPECT_EQ. Sample sets the features that Dump prints to values unlike a new workbook's, so that
// losing one of them in a save changes the text. A feature added to one of the two should be added
// to the other.
class Storage : public BookTest {
protected:
    // What a save must keep, as text: sheets, names, flags, cells, merges, page settings.
    static std::string Dump(CSWorkbook& wb)
    {
        std::ostringstream o;
        for (int i = 0; i < wb.GetSheetCount(); ++i) {
            CSDoc* s = wb.GetSheet(i);
            o << booktest::U8(s->GetSheetName()) << " shown " << s->IsShown() << " colour " << s->HasTabColor() << '/'
              << s->GetTabColor() << " zoom " << s->GetZoom() << " grid " << s->GetShowGrid() << " paper "
              << s->GetPaperSize() << '/' << s->GetOrientation() << " margins";
            for (int m : s->GetMargins())
                o << ' ' << m;
            o << " scaling";
            for (int v : s->GetScaling())
                o << ' ' << v;
            o << " frozen " << s->GetFrozenColumns() << '/' << s->GetFrozenRows() << " width3 "
              << s->GetColumnWidth(3) << " height4 " << s->GetRowHeight(4) << " footer "
              << booktest::U8(s->GetFooter().text[2].GetString()) << '/' << int(s->GetFooter().font[2].lfItalic) << '/'
              << s->GetFooter().offset << " options " << s->ViewOptions().mask << '/' << s->ViewOptions().values
              << "\n  cells";
            int cols = 0, rows = 0;
            s->GetLastCell(cols, rows);
            // GetLastCell supplies the bounds, so the text grows with the used area of the sheet
            // and not with its full size.
            s->EnumCells(0, 0, cols, rows, [&](CCCell* c, int col, int row) {
                auto* cell = static_cast<CSCell*>(c);
                o << ' ' << col << ',' << row << '=' << booktest::U8(cell->GetValueString(*s->ctx()));
                // The value and the formula are both printed, so a formula that came back as a
                // plain result is noticed. Sample's C1 prints as 2,0=25 with its formula in braces
                // behind it.
                if (cell->GetFormula())
                    o << "{" << booktest::U8(cell->GetFormula()->PrintText(*s->ctx())) << "}";
                CSFormat f;
                cell->GetFormat(f);
                o << '[' << f.Record().flags << '/' << int(f.Record().extra) << '/' << f.Record().borders << ']';
                if (const CSConditionalFormat* cf = cell->GetConditionalFormat()) {
                    o << "<cf";
                    // This i hides the sheet index of the outer loop until the conditions are
                    // done.
                    for (int i = 0; i < cf->GetConditionCount(); ++i) {
                        const CSCondition* k = cf->GetCondition(i);
                        // A condition may lack an operand or a format. These print as an empty
                        // text and 0, which keeps the positions in the dump the same.
                        o << ' ' << int(k->op) << ':' << (k->first ? booktest::U8(k->first->PrintText(*s->ctx())) : "")
                          << ':' << (k->format ? k->format->Record().flags : 0);
                    }
                    o << '>';
                }
                if (cell->GetComment())
                    o << "<note>";
                return true;
            });
            o << "\n  hidden";
            // Twelve rows are enough for Sample, which hides row 7 and filters rows 0 to 2. A
            // sample that hides rows further down needs a higher limit here.
            for (int r = 0; r < 12; ++r)
                if (s->IsRowHidden(r))
                    o << ' ' << r << '/' << s->GetRowRecord(r)->restoreSize;
            o << " header " << booktest::U8(s->GetHeader().text[1].GetString());
            o << "\n  rules";
            for (const auto& [key, rule] : s->GetValidationRules())
                o << ' ' << key << ':' << int(rule->type) << ':' << booktest::U8(rule->formula1);
            o << "\n  filter " << s->HasAutoFilter();
            if (s->HasAutoFilter()) {
                const CSRange r = s->GetFilterRange();
                o << ' ' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
                for (int col = r.left; col <= r.right; ++col) {
                    // The unique_ptr takes over the returned formula and deletes it after
                    // printing. Columns of the filter range without a criterion give null and are
                    // left out.
                    std::unique_ptr<CCFormula> f(s->GetFilterCriterion(col));
                    if (f)
                        o << ' ' << col << '=' << booktest::U8(f->PrintText(*s->ctx()));
                }
            }
            o << "\n  merged";
            for (const CSRange& r : s->GetMergedRegions())
                o << ' ' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
            o << "\n";
        }
        o << "named formats";
        // Condition 0 is read without a count check, so each named format in a dumped workbook
        // needs at least one condition.
        for (const auto& [name, cf] : wb.NamedConditionalFormats())
            o << ' ' << booktest::U8(name) << ':' << cf->GetConditionCount() << ':' << cf->GetWord() << ':'
              << int(cf->GetCondition(0)->op);
        o << "\n";
        std::vector<std::u16string> names;
        wb.GetNameManager().GetNameList(names);
        o << "names";
        for (const auto& n : names) {
            // The names come from the same manager's list a moment earlier, so the result is used
            // without a null test.
            const CSNamedRegion* item = wb.GetNameManager().FindName(n);
            o << ' ' << booktest::U8(n) << '@' << item->sheet << ':' << item->areas.GetCount();
        }
        return o.str();
    }

    // The caller gets an open workbook and has to pass it to Close. The order of the steps matters
    // in several places: values go in before the filter, the row height before the hiding, and the
    // active sheet is chosen last.
    CSWorkbook* Sample()
    {
        // This comes before NewBook because the new workbook takes its number of sheets from the
        // setting, and all three are used below.
        CSAppSettings::Get().worksheetCount = 3;
        CSWorkbook* wb = NewBook();
        CSDoc* a = wb->GetSheet(0);
        CSDoc* b = wb->GetSheet(1);
        CSDoc* c = wb->GetSheet(2);
        Enter(*a, 0, 0, u"12.5");
        Enter(*a, 1, 0, u"text");
        Enter(*a, 2, 0, u"=A1*2");
        // A formula on the second sheet that reads the first: 12.5 + 1 gives 13.5, so the dump
        // also covers references between sheets.
        Enter(*b, 4, 9, u"=Sheet1!A1+1");
        Enter(*c, 0, 3, u"last");
        CSFormat bold;
        bold.Record().SetBold(true);
        a->ApplyFormatToRange({1, 0, 1, 0}, bold, nullptr);
        // Ranges are given as left, top, right, bottom, counted from 0. This one is D4:F7, columns
        // 3 to 5 and rows 3 to 6.
        a->MergeCells({3, 3, 5, 6}, nullptr);
        // A double bottom border, a hidden row with its own height, a header.
        CSFormat ruled;
        ruled.Record().SetBottomBorder(9);
        ruled.Record().SetBorderColor(3, 5);
        a->ApplyFormatToRange({0, 0, 0, 0}, ruled, nullptr);
        // The height is set before the row is hidden, so that there is a height of 40 to restore.
        // Dump prints it from restoreSize beside the row number.
        a->SetRowHeight(7, 40);
        // Columns 0 to 255 of row 7 stand for the whole row.
        a->HideRows(CSRangeNode(nullptr, CSRange{0, 7, 255, 7}));
        CSHeaderFooterData header;
        header.text[1] = u"Title \u00e9";
        a->SetHeader(header);
        // A conditional format, a validation rule and a filter with one criterion.
        {
            CSConditionalFormat cf;
            auto k = CSConditionalFormat::NewCondition();
            k->op = CSCOND_GREATER;
            k->first.reset(ParseFormula(*a->ctx(), u"=10"));
            k->format = std::make_unique<CSFormat>();
            k->format->Record().SetItalic(true);
            cf.AddCondition(std::move(k));
            a->GetOrCreateCell(0, 0)->SetConditionalFormat(*a->ctx(), &cf);
        }
        {
            auto named = std::make_unique<CSConditionalFormat>();
            auto k = CSConditionalFormat::NewCondition();
            k->op = CSCOND_LESS;
            k->first.reset(ParseFormula(*a->ctx(), u"=0"));
            k->format = std::make_unique<CSFormat>();
            named->AddCondition(std::move(k));
            // 0x0302 has two different bytes, so a swap on the way through the file would show.
            // Dump prints it as 770.
            named->SetWord(0x0302);
            named->SetText(u"Negatives");
            wb->NamedConditionalFormats()[u"Negatives"] = std::move(named);
        }
        CSValidationRule rule;
        rule.type = CSVT_WHOLE;
        rule.op = CSVO_BETWEEN;
        rule.formula1 = u"1";
        rule.formula2 = u"9";
        a->SetValidationRule(2, 2, rule);
        // The heading and the values 5 and 50 are entered before the criterion is applied, so that
        // there is one row failing A1>10 and one passing it. The text in row 3 lies below the
        // filter range.
        Enter(*c, 0, 0, u"Head");
        Enter(*c, 0, 1, u"5");
        Enter(*c, 0, 2, u"50");
        c->SetAutoFilter({0, 0, 1, 2});
        std::unique_ptr<CCFormula> criterion(ParseFormula(*c->ctx(), u"=A1>10"));
        // The criterion is passed with get(), so the local unique_ptr still owns this formula and
        // deletes it when Sample returns.
        EXPECT_TRUE(c->ApplyFilterCriterion(0, criterion.get()));
        a->SetColumnWidth(3, 120);
        b->SetRowHeight(4, 33);
        b->SetTabColor(RGB(255, 0, 0));
        b->SetOrientation(2);
        b->SetMargins({10, 20, 30, 40});
        b->SetScaling({0, 2, 100, 2, 3});
        b->SetFrozenPanes(1, 2);
        c->SetZoom(150);
        CSHeaderFooterData footer;
        footer.text[2] = u"page &P";
        footer.font[2].lfItalic = 1;
        footer.offset = 30;
        c->SetFooter(footer);
        c->ViewOptions().Set(SSOPT_GRID, 0);
        c->SetShowGrid(FALSE);
        // The two names belong to different sheets, 0 and 2, and Dump prints the sheet with each
        // name, so a name attached to the wrong sheet after loading shows up.
        EXPECT_TRUE(wb->GetNameManager().DefineName(u"=A1", *a->ctx(), 0, a, u"Markup"));
        EXPECT_TRUE(wb->GetNameManager().DefineNameForRange({0, 3, 0, 3}, u"Last", *c->ctx(), 2, c));
        // HideActiveSheet works on whichever sheet is active, so sheet 1 is made active first.
        // This is the sheet missing from the tab labels after reopening.
        wb->SetActiveSheet(1);
        wb->HideActiveSheet();
        return wb;
    }
};

} // namespace

// Two comparisons complement each other. The dump shows that what was loaded equals what was
// built, and the byte comparison of a second save catches stored details that Dump does not print.
TEST_F(Storage, SaveOpenSaveKeepsEverythingAndTheStreamBytes)
{
    const std::string path = TempPath("round.qzs");
    CSWorkbook* wb = Sample();
    const std::string before = Dump(*wb);
    // Hiding the active sheet moves the activity elsewhere, so the index is read from the workbook
    // instead of being written here as a number.
    const int active = wb->GetActiveSheetIndex();
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    EXPECT_FALSE(wb->IsModified());
    Close(wb);
    const std::vector<std::u16string> streams{u"Workbook", u"Spreadsheet", u"Pivots", u"Objects", u"DGS"};
    const auto first = booktest::ReadStreams(path, streams);
    // Five entries mean that each requested stream was found in the file. A missing one stops the
    // test here, before the comparison loop.
    ASSERT_EQ(first.size(), 5u);

    CSWorkbook* again = NewBook();
    CSSheetTabs tabs;
    // The tabs are attached before the open, so their labels show what loading made of them. They
    // are a local object and the workbook is closed before they go out of scope.
    again->AttachTabs(&tabs);
    ASSERT_TRUE(again->OnOpenDocument(booktest::Path16(path))) << (Shown().empty() ? "" : booktest::U8(Shown()[0]));
    EXPECT_FALSE(again->IsModified());
    EXPECT_EQ(again->GetActiveSheetIndex(), active);
    EXPECT_EQ(Dump(*again), before);
    // Sheet 2 of 3 is hidden: two tabs.
    EXPECT_EQ(tabs.Labels(), u"Sheet1,Sheet3");
    const std::string second = TempPath("round2.qzs");
    ASSERT_TRUE(again->OnSaveDocument(booktest::Path16(second)));
    Close(again);
    const auto again2 = booktest::ReadStreams(second, streams);
    // The loop runs over the first save, and at() throws if the second save lacks one of its
    // streams.
    for (const auto& [name, bytes] : first)
        EXPECT_EQ(calctest::Hex(again2.at(name)), calctest::Hex(bytes)) << booktest::U8(name);
}

// The first sheet is read last and the others in their order: an opened workbook calculates
// each formula once, when every sheet is in, so a formula reading a sheet read after its own
// (Sheet2 reads Sheet3 and Sheet1) sees that sheet's cells. A sheet saved to calculate by hand
// keeps its formulas waiting for the user's calculation.
TEST_F(Storage, AnOpenedWorkbookCalculatesOnceWhenEverySheetIsInAndAHandSheetWaits)
{
    CSAppSettings::Get().worksheetCount = 4;
    const std::string path = TempPath("order.qzs");
    {
        CSWorkbook* wb = NewBook();
        CSDoc& first = *wb->GetSheet(0);
        CSDoc& second = *wb->GetSheet(1);
        CSDoc& third = *wb->GetSheet(2);
        CSDoc& hand = *wb->GetSheet(3);
        // The values are chosen so that each result shows which cells were read: 7*2 is 14 on
        // Sheet2, 10+5 is 15 beside it, and Sheet1 adds them to 29. Sheet2's second formula is
        // entered while Sheet1!A1 is still empty, and 29 below proves that it followed the later
        // 10.
        Enter(third, 0, 0, u"7");
        Enter(second, 0, 0, u"=Sheet3!A1*2");
        Enter(second, 1, 0, u"=Sheet1!A1+5");
        Enter(first, 0, 0, u"10");
        Enter(first, 1, 0, u"=Sheet2!A1+Sheet2!B1");
        Enter(hand, 0, 0, u"3");
        Enter(hand, 1, 0, u"=A1*3+Sheet1!A1");
        // Automatic calculation goes off after the formula has given 3*3+10 = 19. The 4 entered
        // next leaves that result standing, so the file holds an input and a result that do not
        // match, which is what the reopened sheet is checked for.
        hand.SetAutoCalc(FALSE, true);
        Enter(hand, 0, 0, u"4");
        EXPECT_EQ(Text(first, 1, 0), u"29");
        EXPECT_EQ(Text(hand, 1, 0), u"19");
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        Close(wb);
    }
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << (Shown().empty() ? "" : booktest::U8(Shown()[0]));
    CSDoc& first = *wb->GetSheet(0);
    CSDoc& second = *wb->GetSheet(1);
    CSDoc& hand = *wb->GetSheet(3);
    EXPECT_EQ(Text(second, 0, 0), u"14");
    EXPECT_EQ(Text(second, 1, 0), u"15");
    EXPECT_EQ(Text(first, 1, 0), u"29");
    // Three formulas lie outside the hand sheet, one on Sheet1 and two on Sheet2, so a total of 3
    // means one evaluation each. A formula calculated early and again once its inputs arrived
    // would raise the sum.
    EXPECT_EQ(first.GetEvaluationCount() + second.GetEvaluationCount() + wb->GetSheet(2)->GetEvaluationCount(), 3);
    EXPECT_EQ(first.GetRecalcCount() + second.GetRecalcCount(), 0);
    // Later checks mean nothing if the sheet came back calculating by itself, so this one is an
    // ASSERT.
    ASSERT_FALSE(hand.GetAutoCalc());
    EXPECT_EQ(hand.GetEvaluationCount(), 0);
    // The formula counts as waiting, yet its stored result 19 is what the cell shows until the
    // user calculates.
    EXPECT_GT(hand.GetRecalcCount(), 0);
    EXPECT_EQ(Text(hand, 1, 0), u"19");
    // The user's calculation: the waiting formula reads the loaded cells.
    hand.DoNonIdleCalc();
    // The loaded 4 now counts: 4*3+10 = 22.
    EXPECT_EQ(Text(hand, 1, 0), u"22");
    EXPECT_EQ(hand.GetRecalcCount(), 0);
    Close(wb);
}

// A single sheet keeps its cells out of the Workbook stream, which leaves a stream short enough to
// compare as a whole. A change to the layout of the sheet attributes shows here first.
TEST_F(Storage, OneSheetWorkbookStreamIsCountsNameAndThreeWords)
{
    CSAppSettings::Get().worksheetCount = 1;
    const std::string path = TempPath("one.qzs");
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    const auto streams = booktest::ReadStreams(path, {u"Workbook"});
    ASSERT_EQ(streams.count(u"Workbook"), 1u);
    // 01 01, "Sheet1" as a wide string, shown 1, own colour 0, the sheet's colour (white).
    EXPECT_EQ(calctest::Hex(streams.at(u"Workbook")),
              "0101FFFEFF065300680065006500740031000100000000000000FFFFFF00");
}

// Reads a saved file with a reader independent of this program, so an error shared by our writer
// and our reader cannot hide. The test is skipped where Python or its olefile module is not
// installed.
TEST_F(Storage, PeerListsTheStreamsOfASavedWorkbook)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/python3";
    CSAppSettings::Get().worksheetCount = 1;
    const std::string path = TempPath("peer.qzs");
    CSWorkbook* wb = NewBook();
    Enter(*wb->GetSheet(0), 0, 0, u"1");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    // The script stands in double quotes for the shell and uses single quotes inside, and the path
    // is passed as its argument. Errors are sent to the same output, which is how the missing
    // module is recognised below.
    const std::string cmd = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                            "print(sorted('/'.join(e) for e in o.listdir())); "
                            "print(o.openstream('Workbook').read().hex().upper())\" '" +
                            path + "' 2>&1";
    std::string out;
    // If the process cannot be started, out stays empty and the searches for the stream names
    // fail.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[1024];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    if (out.find("No module named") != std::string::npos)
        GTEST_SKIP() << "python3-olefile is missing";
    // The names are searched with their quotes, as Python prints list items, so that a longer name
    // containing one of them does not count as a match.
    for (const char* name : {"'Workbook'", "'Spreadsheet'", "'Objects'", "'Pivots'", "'DGS'", "'Contents'"})
        EXPECT_NE(out.find(name), std::string::npos) << name << "\n" << out;
    EXPECT_NE(out.find("0101FFFEFF065300680065006500740031000100000000000000FFFFFF00"), std::string::npos) << out;
}

namespace {

// A workbook file another writer made: the streams of the description.
struct FileCase {
    const char* name;
    // Complete bytes of the Workbook stream, placed in the file as they are.
    std::vector<BYTE> workbook;
    // Left empty, the file gets no Objects stream at all, which is different from a stream without
    // bytes.
    std::vector<BYTE> objects;
    // When false, the test also expects one damaged-file message and a workbook of default sheets.
    bool opens;
};

// The header and sheet 0's attributes; sheet 1's archive form and attributes follow.
std::vector<BYTE> TwoSheets(int firstByte)
{
    // After the first byte come the sheet count, both names and three words for sheet 0: shown, no
    // colour of its own, colour 0. A caller has to append sheet 1 to get a whole stream.
    return Bytes().u8(firstByte).u8(2).wstr(u"Alpha").wstr(u"Beta").u32(1).u32(0).u32(0).b;
}

// The archive exception's cause, or -1 when none was thrown.
int ScanCause(const std::vector<BYTE>& bytes, int sheets)
{
    // A result of -1 therefore means that the stream was accepted, and the tables of cases below
    // use it in that sense.
    return calctest::ArchiveCause([&] {
        CSObjectsScan scan;
        ScanObjectsStream(bytes, sheets, scan);
    });
}

} // namespace

// Each case writes a small file, opens it in a workbook with attached tabs and checks one of two
// outcomes: the two sheets of the file, or the message and the default sheets. In both outcomes
// the file on disk has to stay unchanged.
TEST_F(Storage, OtherWritersFilesAndDamagedFiles)
{
    // Sheet 1's archive form (the earlier one) and command stream, taken from a sheet of ours.
    std::vector<BYTE> sheetForm;
    std::vector<BYTE> commandForm;
    {
        CSAppSettings::Get().worksheetCount = 1;
        CSWorkbook* wb = NewBook();
        CSDoc* s = wb->GetSheet(0);
        Enter(*s, 1, 1, u"beta");
        // The same sheet is stored in both forms, so the cases can check one known cell, "beta" in
        // column 1 of row 1, whichever form the file uses.
        sheetForm = calctest::Store([&](CArchive& ar) { s->WriteCells(ar); });
        commandForm = calctest::Store([&](CArchive& ar) { WriteSheetCommandStream(ar, *s, 0); });
        Close(wb);
    }
    auto workbook = [&](int firstByte, DWORD shown, DWORD own, DWORD colour) {
        Bytes b;
        b.raw(TwoSheets(firstByte)).raw(sheetForm).u32(shown).u32(own).u32(colour);
        return b.b;
    };
    // With cut 0 the attributes of sheet 1 follow and the stream is whole. With any other value
    // the last bytes of the form go and nothing follows, so the reader meets the end of the stream
    // inside the commands.
    auto commands = [&](size_t cut) {
        std::vector<BYTE> form(commandForm.begin(), commandForm.end() - std::ptrdiff_t(cut));
        Bytes b;
        b.raw(TwoSheets(2)).raw(form);
        if (cut == 0)
            b.u32(1).u32(0).u32(0);
        return b.b;
    };
    // Records are a 16-bit number, a 32-bit length and a body. Record 528 has four words and a
    // byte, 17 in all, and its container 258 has those plus 6 bytes of record header, 23. The
    // final 5 names a sheet that a workbook of two does not have.
    const std::vector<BYTE> objectsMergeElsewhere =
        Bytes().u16(256).u32(0).u16(258).u32(23).u16(528).u32(17).u32(0).u32(0).u32(1).u32(1).u8(5).b;
    // Lengths have to add up even for records the reader skips. Container 259 holds one empty
    // record of 6 bytes, and record 275 holds 2 bytes and the 10 bytes of record 579, which makes
    // 12. The value in 579 is sheet index 1, the last valid one here.
    const std::vector<BYTE> objectsUnknown = Bytes()
                                                 .u16(256).u32(0)
                                                 .u16(300).u32(3).u8(1).u8(2).u8(3) // unknown record
                                                 .u16(4).u16(0x228).u32(8).u32(0).u32(0) // nested run
                                                 .u16(259).u32(6).u16(301).u32(0) // a container
                                                 .u16(276).u32(0)
                                                 .u16(0).u16(275).u32(12).u16(0).u16(579).u32(4).u32(1)
                                                 .b;
    // The chart run names sheet 2, just past the valid indexes 0 and 1.
    const std::vector<BYTE> objectsBadIndex =
        Bytes().u16(256).u32(0).u16(276).u32(0).u16(0).u16(275).u32(12).u16(0).u16(579).u32(4).u32(2).b;
    // The record promises 1000 bytes and one follows.
    const std::vector<BYTE> objectsPastEnd = Bytes().u16(256).u32(0).u16(300).u32(1000).u8(1).b;
    // Two names are announced, but after the first there is just a single byte of the second
    // string's marker.
    std::vector<BYTE> cutName = Bytes().u8(1).u8(2).wstr(u"Alpha").b;
    cutName.push_back(0xFF);
    // The attributes take 12 bytes. Without the last 5, the first word is whole and the second has
    // three of its four bytes.
    std::vector<BYTE> cutAttributes = workbook(2, 1, 0, 0);
    cutAttributes.resize(cutAttributes.size() - 5);
    // The last case but two uses names that differ in capitals alone, so sheet names are held to
    // be equal regardless of case. An Objects stream that does not begin with record 256 does not
    // stop the open.
    const FileCase cases[] = {
        {"another writer's first byte", workbook(0xEE, 1, 0, 0), {}, true},
        {"unknown objects and nested runs", workbook(2, 1, 0, 0), objectsUnknown, true},
        {"objects not starting with 256", workbook(2, 1, 0, 0), Bytes().u16(999).u32(0).b, true},
        {"sheet 1 as a command stream", commands(0), {}, true},
        {"a command stream cut short", commands(3), {}, false},
        {"a merged region on a sheet that is not there", workbook(2, 1, 0, 0), objectsMergeElsewhere, false},
        {"no sheets", Bytes().u8(1).u8(0).b, {}, false},
        {"cut name", cutName, {}, false},
        {"cut attributes", cutAttributes, {}, false},
        {"duplicate names", Bytes().u8(2).u8(2).wstr(u"Same").wstr(u"SAME").b, {}, false},
        {"chart run of a sheet that is not there", workbook(2, 1, 0, 0), objectsBadIndex, false},
        {"objects record past the end", workbook(2, 1, 0, 0), objectsPastEnd, false},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The messages are counted for each case, so those of the case before must be gone.
        Shown().clear();
        const std::string path = TempPath("case.qzs");
        std::map<std::u16string, std::vector<BYTE>> streams{{u"Workbook", c.workbook}};
        if (!c.objects.empty())
            streams[u"Objects"] = c.objects;
        booktest::WriteStreams(path, streams);
        const auto bytesBefore = booktest::ReadFile(path);
        // Three default sheets, against two in the files, let the checks tell a fresh workbook
        // from a partly loaded one by its names.
        CSAppSettings::Get().worksheetCount = 3;
        CSWorkbook* wb = NewBook();
        CSSheetTabs tabs;
        wb->AttachTabs(&tabs);
        EXPECT_EQ(wb->OnOpenDocument(booktest::Path16(path)), c.opens ? TRUE : FALSE);
        if (c.opens) {
            EXPECT_EQ(Names(*wb), u"Alpha,Beta");
            EXPECT_EQ(Text(*wb->GetSheet(1), 1, 1), u"beta");
            EXPECT_TRUE(Shown().empty());
        } else {
            // A clear error, and a fresh workbook rather than half a file.
            ASSERT_EQ(Shown().size(), 1u);
            // The first six characters hold the message number, and the comparison ignores
            // whatever text comes after it.
            EXPECT_EQ(Shown()[0].substr(0, 6), u"#15108");
            EXPECT_EQ(Names(*wb), u"Sheet1,Sheet2,Sheet3");
            EXPECT_EQ(tabs.Labels(), u"Sheet1,Sheet2,Sheet3");
            EXPECT_EQ(wb->GetSheet(0)->GetCellCount(), 0u);
        }
        Close(wb);
        // Opening never writes: the file is as it was, no stream was added.
        EXPECT_EQ(booktest::ReadFile(path), bytesBefore);
    }
}

// A workbook whose Workbook stream's directory entry claims 1.5 GB of a small file is refused as
// damaged, the open taking the memory of what the file holds: the claim was allocated first, and
// ran out of memory.
TEST_F(Storage, AStreamClaimingMoreThanTheFileHoldsIsRefusedWithoutItsClaim)
{
    // The second sheet's cells go in the Workbook stream: enough of them fill regular sectors.
    CSAppSettings::Get().worksheetCount = 2;
    const std::string path = TempPath("claims.qzs");
    CSWorkbook* wb = NewBook();
    for (int row = 0; row < 400; ++row)
        Enter(*wb->GetSheet(1), 0, row, u"a longer text of the second sheet");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    // A compound file keeps streams under 4096 bytes in its mini stream. Being above that limit
    // makes sure that the altered size belongs to a stream in regular sectors.
    ASSERT_GT(booktest::ReadStreams(path, {u"Workbook"})[u"Workbook"].size(), 4096u);
    // 0x60000000 is 1,610,612,736 bytes. The directory entry is what changes, while the stream's
    // contents stay as saved.
    booktest::StateStreamSize(path, u"Workbook", 0x60000000);
    Shown().clear();
    // The workbook is created before the ceiling is set, so that the limit applies to the open
    // alone.
    wb = NewBook();
    {
        // 320 << 20 is 320 MiB, far below the claimed size, so an attempt to allocate the claim
        // fails. The ceiling ends with this block, before the remaining checks run.
        qvtest::MemoryCeiling ceiling(size_t(320) << 20);
        BOOL opened = TRUE;
        // Running out of memory arrives as an exception, which is turned into a test failure here
        // so the workbook can still be closed. A refusal has to come as a return value of FALSE.
        try {
            opened = wb->OnOpenDocument(booktest::Path16(path));
        } catch (...) {
            ADD_FAILURE() << "the open ran out of memory";
        }
        EXPECT_FALSE(opened);
    }
    EXPECT_EQ(Shown().size(), 1u);
    Close(wb);
}

// Writes the Workbook stream by hand to tie each attribute word to what the workbook reports after
// opening.
TEST_F(Storage, AHiddenSheetWithItsOwnTabColour)
{
    std::vector<BYTE> sheetForm;
    {
        CSAppSettings::Get().worksheetCount = 1;
        CSWorkbook* wb = NewBook();
        sheetForm = calctest::Store([&](CArchive& ar) { wb->GetSheet(0)->WriteCells(ar); });
        Close(wb);
    }
    Bytes b;
    // Sheet 0 has its three words straight after the names, and sheet 1 has its cells first and
    // then its words: shown 0, own colour 1, blue.
    b.u8(2).u8(2).wstr(u"Shown").wstr(u"Hidden").u32(1).u32(0).u32(0).raw(sheetForm).u32(0).u32(1).u32(RGB(0, 0, 255));
    const std::string path = TempPath("hidden.qzs");
    // There is no Spreadsheet stream for the first sheet, and the file is still expected to open.
    booktest::WriteStreams(path, {{u"Workbook", b.b}});
    // The sheet count setting is 1 at this point, so the second sheet has to come from the file.
    CSWorkbook* wb = NewBook();
    CSSheetTabs tabs;
    wb->AttachTabs(&tabs);
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(tabs.Labels(), u"Shown");
    EXPECT_FALSE(wb->GetSheet(1)->IsShown());
    EXPECT_TRUE(wb->GetSheet(1)->HasTabColor());
    EXPECT_EQ(wb->GetSheet(1)->GetTabColor(), RGB(0, 0, 255));
    Close(wb);
}

// A tab's colour and the sheet's fill are two things: the tab colour paints no cell, a fill of
// the whole sheet colours no tab, and a save keeps each where it was (the tab's colour in the
// sheet's attributes, with its own-colour flag set).
TEST_F(Storage, TabColourAndWholeSheetFillStayApart)
{
    CSAppSettings::Get().worksheetCount = 2;
    // Both colours are taken from the palette, because a fill is kept as a palette index. A colour
    // between two entries would come back changed and fail the exact comparisons.
    const COLORREF red = PaletteIndexToRGB(NearestAppPaletteIndex(RGB(255, 0, 0)));
    const COLORREF blue = PaletteIndexToRGB(NearestAppPaletteIndex(RGB(0, 0, 255)));
    // The name has spaces and a letter outside ASCII, given as its UTF-8 bytes, so path conversion
    // is covered as well.
    const std::string path = TempPath("tab and fill \xc3\xa9.qzs");
    {
        CSWorkbook* wb = NewBook();
        wb->GetSheet(0)->SetTabColor(red);
        wb->GetSheet(1)->GetDefaultRecord().Record().SetBackColorRGB(blue);
        ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
        Close(wb);
    }
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << (Shown().empty() ? "" : booktest::U8(Shown()[0]));
    const COLORREF plain = PaletteIndexToRGB(NearestAppPaletteIndex(CSAppSettings::Get().backgroundColor));
    // Sheet 0 has a tab colour and the plain fill, sheet 1 the reverse. A tab without its own
    // colour reports the application's background colour, so blue must not appear there.
    const struct {
        int sheet;
        bool tab;
        COLORREF tabColour, fill;
    } cases[] = {
        {0, true, red, plain},
        {1, false, CSAppSettings::Get().backgroundColor, blue},
    };
    for (const auto& c : cases) {
        CSDoc* sheet = wb->GetSheet(c.sheet);
        EXPECT_EQ(sheet->HasTabColor(), c.tab) << c.sheet;
        EXPECT_EQ(sheet->GetTabColor(), c.tabColour) << c.sheet;
        // The colour a cell without a fill of its own shows.
        CSFormat shown;
        // Nothing was entered at column 2, row 2, so the format found there is what a cell
        // inherits from its sheet.
        sheet->MergeInheritedFormat(shown, 2, 2);
        ASSERT_TRUE(shown.Record().IsSet(CSCF_BACKGROUND)) << c.sheet;
        EXPECT_EQ(PaletteIndexToRGB(shown.Record().background), c.fill) << c.sheet;
    }
    Close(wb);
}

// Makes one file operation after another fail during a save. However far the save got, the file
// from the earlier save has to be intact and a message has to appear.
TEST_F(Storage, AFailedSaveLeavesThePreviousFileByteIdentical)
{
    const std::string path = TempPath("keep.qzs");
    CSWorkbook* wb = Sample();
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const auto good = booktest::ReadFile(path);
    // The change makes the next successful save differ from the stored bytes, which the last
    // comparison relies on.
    Enter(*wb->GetSheet(0), 7, 7, u"changed");
    int failures = 0;
    // Each round lets the save get one operation further. The loop ends when n is past the last
    // operation and the save succeeds, and 400 merely bounds it should that not happen.
    for (int n = 1; n < 400; ++n) {
        qvcom::storage::FailNthFileOperationForTesting(n);
        Shown().clear();
        const BOOL ok = wb->OnSaveDocument(booktest::Path16(path));
        // The failure is switched off before anything else touches a file, so that it cannot hit a
        // later operation.
        qvcom::storage::FailNthFileOperationForTesting(0);
        if (ok)
            break;
        ++failures;
        EXPECT_EQ(booktest::ReadFile(path), good) << "write " << n;
        EXPECT_FALSE(Shown().empty());
    }
    // Without at least one failure the loop would have ended at once and checked nothing.
    EXPECT_GT(failures, 0);
    EXPECT_NE(booktest::ReadFile(path), good);
    Close(wb);
}

// Checks the scanner without a workbook file around it: what the builder writes comes back, an
// empty stream has no records, and two faulty streams give their separate causes.
TEST_F(Storage, ObjectsStreamFramingAlone)
{
    CSObjectsScan scan;
    ScanObjectsStream(BuildObjectsStream({0, 2}), 3, scan);
    EXPECT_EQ(scan.chartSheets, (std::vector<DWORD>{0, 2}));
    CSObjectsScan none;
    ScanObjectsStream({}, 1, none);
    EXPECT_EQ(none.records, 0);
    // Record 275 announces 12 bytes and has 10, because the value in record 579 is two bytes
    // instead of four.
    const std::vector<BYTE> shortIndex = Bytes().u16(256).u32(0).u16(276).u32(0).u16(0).u16(275).u32(12).u16(0).u16(579).u32(4).u16(0).b;
    EXPECT_EQ(ScanCause(shortIndex, 3), CArchiveException::endOfFile);
    // The stream accepted above for three sheets is refused for two, since index 2 no longer names
    // one.
    EXPECT_EQ(ScanCause(BuildObjectsStream({0, 2}), 2), CArchiveException::badIndex);
}

TEST_F(Storage, AFileOfTheEarlierArchiveFormStillOpens)
{
    // Sheet 0's "Spreadsheet" stream in the archive form earlier versions wrote.
    std::vector<BYTE> sheetForm;
    {
        CSAppSettings::Get().worksheetCount = 1;
        CSWorkbook* wb = NewBook();
        Enter(*wb->GetSheet(0), 2, 3, u"=1+2");
        wb->GetSheet(0)->SetOrientation(2);
        // WriteCells gives the older form, and the formula and the orientation let the test see
        // that cells and page settings are both read from it.
        sheetForm = calctest::Store([&](CArchive& ar) { wb->GetSheet(0)->WriteCells(ar); });
        Close(wb);
    }
    const std::string path = TempPath("earlier.qzs");
    booktest::WriteStreams(path, {{u"Workbook", Bytes().u8(1).u8(1).wstr(u"Old").u32(1).u32(0).u32(0).b},
                                  {u"Spreadsheet", sheetForm}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Text(*wb->GetSheet(0), 2, 3), u"3");
    EXPECT_EQ(wb->GetSheet(0)->GetOrientation(), 2);
    // Saved again, it is the command stream.
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    const auto streams = booktest::ReadStreams(path, {u"Spreadsheet"});
    ASSERT_EQ(streams.count(u"Spreadsheet"), 1u);
    EXPECT_TRUE(IsSheetCommandStream(streams.at(u"Spreadsheet")));
}

namespace {

// The named styles, the current number-format table and the number formats of row 0, as text.
std::string DumpFormats(CSWorkbook& wb)
{
    // NumFormats below is a static pointer shared by all workbooks, so this workbook's tables have
    // to be made current before it is read. Otherwise the dump could describe another workbook.
    wb.MakeFormatTablesCurrent();
    std::ostringstream o;
    for (int i = 0; i < wb.GetStyles().GetSize(); ++i) {
        const CSFormat* s = wb.GetStyles().GetAt(i);
        const CCNumberFormat& nf = s->Engine().GetNumberFormat();
        const CSCellFormat& r = s->Record();
        // A style without a name prints as "?:" at the start of its line. The round-trip test
        // searches for that mark to cut the line out.
        o << booktest::U8(s->GetName().value_or(u"?")) << ": engine " << s->Engine().GetSetMask() << '/'
          << int(s->Engine().GetAttributes()) << " nf " << booktest::U8(nf.convertToFormatString()) << '/'
          << nf.getSetMask() << '/' << int(nf.getType()) << " attrs " << r.flags << '/' << r.fontIndex << '/'
          << int(r.size) << '/' << int(r.style) << '/' << int(r.background) << '/' << r.borders << '/'
          << int(r.alignment) << '/' << int(r.extra) << "\n";
    }
    const CCNumberFormatTable& table = *CCNumberFormatTable::NumFormats;
    o << "number formats";
    // The listing starts at entry 1 and leaves entry 0 out.
    for (int i = 1; i < table.GetSize(); ++i)
        o << " [" << booktest::U8(table.Get(i).convertToFormatString()) << '/' << table.Get(i).getSetMask() << ']';
    o << "\ncells";
    CSDoc* sheet = wb.GetSheet(0);
    for (int col = 0; col < 3; ++col) {
        CSFormat f;
        CSCell* cell = sheet->GetOrCreateCell(0, BYTE(col));
        cell->GetFormat(f);
        // The cell class has its own GetFormat that fills an argument and hides the one in the
        // base class. The cast reaches the base version, which returns the engine's half of the
        // format.
        const CCCellFormat& engine = static_cast<CCCell*>(cell)->GetFormat();
        o << ' ' << booktest::U8(engine.GetNumberFormat().convertToFormatString()) << '/' << engine.GetSetMask() << '/'
          << int(engine.GetAttributes()) << '/' << f.Record().flags;
    }
    return o.str();
}

} // namespace

// Cell formats have two halves, the engine's number format and the record with font, fill and
// borders, and both are set here. The test compares the dumps across a save, then the bytes of a
// second save.
TEST_F(Storage, NumberFormatsCellFormatsAndNamedStylesSurviveSaveAndReload)
{
    CSAppSettings::Get().worksheetCount = 1;
    const std::string path = TempPath("styles.qzs");
    CSWorkbook* wb = NewBook();
    // The tables of this workbook are made current before numbers are entered and formats are
    // built.
    wb->MakeFormatTablesCurrent();
    CSDoc* a = wb->GetSheet(0);
    for (int col = 0; col < 3; ++col)
        Enter(*a, col, 0, u"-1234.5");
    // A custom format and a structured one on cells, with font, fill, borders and alignment.
    CSFormat custom;
    CCNumberFormat weight;
    weight.setCustomFormat(u"0.000\" kg\";[Red]-0.000\" kg\"");
    custom.Engine().SetNumberFormat(weight);
    custom.Record().fontIndex = 2;
    custom.Record().flags |= CSCF_FONT;
    custom.Record().SetItalic(true);
    custom.Record().SetBackground(5);
    custom.Record().SetLeftBorder(2);
    custom.Record().SetBorderColor(0, 4);
    custom.Record().SetHAlign(1);
    custom.Record().SetWrap(true);
    a->ApplyFormatToRange({0, 0, 0, 0}, custom, nullptr);
    CSFormat fixed;
    CCNumberFormat three;
    three.SetType(NFT_FIXED);
    three.SetPrecision(3);
    three.SetCommas(TRUE);
    three.SetNegRed(TRUE);
    fixed.Engine().SetNumberFormat(three);
    fixed.Engine().SetHideError(TRUE);
    fixed.Record().SetHAlign(2);
    a->ApplyFormatToRange({1, 0, 1, 0}, fixed, nullptr);
    // Named styles: one with a format no cell uses and a double border, one unnamed (not kept).
    auto money = std::make_unique<CSFormat>();
    CCNumberFormat euros;
    euros.setCustomFormat(u"#,##0.00 \"EUR\"");
    money->Engine().SetNumberFormat(euros);
    money->Engine().SetHideZero(TRUE);
    money->Record().SetBold(true);
    money->Record().SetBottomBorder(9);
    money->Record().SetVAlign(2);
    money->SetName(u"Money \u00e9");
    wb->GetStyles().Add(std::move(money));
    auto plain = std::make_unique<CSFormat>();
    plain->Record().SetUnderline(true);
    plain->SetName(u"Plain");
    wb->GetStyles().Add(std::move(plain));
    // The unnamed style is added last on purpose of the comparison below, where everything from
    // its line to the number formats is cut out.
    wb->GetStyles().Add(std::make_unique<CSFormat>());
    const std::string before = DumpFormats(*wb);
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);
    const std::vector<std::u16string> streams{u"Workbook", u"Objects"};
    const auto first = booktest::ReadStreams(path, streams);

    CSWorkbook* again = NewBook();
    ASSERT_TRUE(again->OnOpenDocument(booktest::Path16(path))) << (Shown().empty() ? "" : booktest::U8(Shown()[0]));
    // The unnamed style is not stored; the rest comes back as it was.
    EXPECT_EQ(again->GetStyles().GetSize(), 2);
    // The expected text is the part before "?:" joined to the part from "number formats" on, which
    // removes the unnamed style's line. This works while that style is last and no other style
    // name contains "?:".
    EXPECT_EQ(DumpFormats(*again), before.substr(0, before.find("?:")) + before.substr(before.find("number formats")));
    // Shows that the format used by a style alone was in the dump to begin with, so its survival
    // was really compared.
    EXPECT_NE(before.find("EUR"), std::string::npos) << before;
    const std::string second = TempPath("styles2.qzs");
    ASSERT_TRUE(again->OnSaveDocument(booktest::Path16(second)));
    Close(again);
    const auto again2 = booktest::ReadStreams(second, streams);
    for (const auto& [name, bytes] : first)
        EXPECT_EQ(calctest::Hex(again2.at(name)), calctest::Hex(bytes)) << booktest::U8(name);
}

// Feeds the scanner tables that are wrong in one respect each and checks the cause it reports,
// then repeats one damage in a whole file to see the effect on the workbook.
TEST_F(Storage, DamagedFormatTablesAreRefused)
{
    // Container 259 holding one table container; the entries as the description gives them.
    auto tables = [](WORD table, const std::vector<BYTE>& entries) {
        Bytes inner;
        inner.u16(table).u32(DWORD(entries.size())).raw(entries);
        return Bytes().u16(256).u32(0).u16(259).u32(DWORD(inner.b.size())).raw(inner.b).b;
    };
    // An entry of 5 bytes: type 1, precision 2, one more byte and a 16-bit word. Type and
    // precision are checked again after the open at the end.
    const std::vector<BYTE> number = Bytes().u16(544).u32(5).u8(1).u8(2).u8(0).u16(0).b;
    // The mask 0x1F, number format 1 and one attribute byte make 7 bytes. Because it refers to
    // entry 1, this format is valid just where the number-format table holds such an entry.
    const std::vector<BYTE> cell = Bytes().u16(545).u32(7).u16(0x1F).u32(1).u8(0).b;
    const std::vector<BYTE> attribute = Bytes().u16(546).u32(17).u32(0x8).u16(0).u8(0).u8(0).u8(1).u8(0).u8(0).u8(0).u32(0).u8(0).b;
    // The body has four words, 16 bytes, and then the name. The count n is in characters of two
    // bytes and is given apart from nameBytes, so that the two can disagree.
    auto style = [](DWORD nf, DWORD cf, DWORD attr, DWORD n, size_t nameBytes) {
        Bytes b;
        b.u16(547).u32(DWORD(16 + nameBytes)).u32(nf).u32(cf).u32(attr).u32(n);
        for (size_t i = 0; i < nameBytes; ++i)
            b.u8('A');
        return b.b;
    };
    // Containers 260 to 263 hold number formats, cell formats, attributes and styles. The first
    // three have one entry each, so a style may refer to 1, while 2 points past the end.
    auto all = [&](const std::vector<BYTE>& styles) {
        Bytes inner;
        inner.u16(260).u32(DWORD(number.size())).raw(number);
        inner.u16(261).u32(DWORD(cell.size())).raw(cell);
        inner.u16(262).u32(DWORD(attribute.size())).raw(attribute);
        inner.u16(263).u32(DWORD(styles.size())).raw(styles);
        return Bytes().u16(256).u32(0).u16(259).u32(DWORD(inner.b.size())).raw(inner.b).b;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> objects;
        int cause; // -1: read
    };
    // The name rules show in the numbers: 2 characters in 4 bytes fit, 1 character in 3 bytes
    // leaves the one extension byte, 3 characters would need 6 bytes, and 1 character in 4 leaves
    // two, which is refused. A style also has to name the number format its cell format uses: 0
    // beside cell format 1 fails, as that one uses 1.
    const Case cases[] = {
        {"whole tables and a style", all(style(1, 1, 1, 2, 4)), -1},
        {"a style without attributes", all(style(1, 1, DWORD(-1), 1, 2)), -1},
        {"a style with its extension byte", all(style(0, 0, 0, 1, 3)), -1},
        {"number-format entry of 4 bytes", tables(260, Bytes().u16(544).u32(4).u32(0).b), CArchiveException::badSchema},
        {"number-format type past the last", tables(260, Bytes().u16(544).u32(5).u8(9).u32(0).b), CArchiveException::badSchema},
        {"odd format string", tables(260, Bytes().raw(number).u16(260).u32(3).u8(0x30).u16(0).b), CArchiveException::badSchema},
        {"mask of 3 bytes", tables(260, Bytes().raw(number).u16(549).u32(3).u16(0).u8(0).b), CArchiveException::badSchema},
        {"cell format with an unknown mask bit", tables(261, Bytes().u16(545).u32(7).u16(0x200).u32(0).u8(0).b), CArchiveException::badSchema},
        {"cell format naming a missing number format", tables(261, cell), CArchiveException::badIndex},
        {"attribute entry of 16 bytes", tables(262, Bytes().u16(546).u32(16).u32(0).u32(0).u32(0).u32(0).b), CArchiveException::badSchema},
        {"style naming a missing cell format", all(style(1, 2, 1, 0, 0)), CArchiveException::badIndex},
        {"style naming a missing attribute entry", all(style(1, 1, 2, 0, 0)), CArchiveException::badIndex},
        {"style whose number format is not its cell format's", all(style(0, 1, 1, 0, 0)), CArchiveException::badIndex},
        {"style name longer than its record", all(style(1, 1, 1, 3, 4)), CArchiveException::badSchema},
        {"style name with two bytes to spare", all(style(1, 1, 1, 1, 4)), CArchiveException::badSchema},
        {"style record of 15 bytes", tables(263, Bytes().u16(547).u32(15).u32(0).u32(0).u32(0).u16(0).u8(0).b), CArchiveException::badSchema},
        {"table past its container", Bytes().u16(256).u32(0).u16(259).u32(6).u16(260).u32(40).raw(number).b, CArchiveException::endOfFile},
        {"entry past its table", tables(261, Bytes().u16(545).u32(70).u16(0).u32(0).u8(0).b), CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScanCause(c.objects, 1), c.cause);
    }
    // A damaged table refuses the open with the damaged-file message and leaves no style behind.
    std::vector<BYTE> sheetForm;
    {
        CSAppSettings::Get().worksheetCount = 1;
        CSWorkbook* wb = NewBook();
        sheetForm = calctest::Store([&](CArchive& ar) { wb->GetSheet(0)->WriteCells(ar); });
        Close(wb);
    }
    const std::vector<BYTE> workbook = Bytes().raw(TwoSheets(2)).raw(sheetForm).u32(1).u32(0).u32(0).b;
    // The two runs differ just in the length of the style name. Two characters take 4 bytes, and 6
    // bytes leave two over, so the refusal comes from that alone.
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        Shown().clear();
        const std::string path = TempPath("tables.qzs");
        booktest::WriteStreams(path, {{u"Workbook", workbook}, {u"Objects", all(style(1, 1, 1, 2, damaged ? 6 : 4))}});
        CSWorkbook* wb = NewBook();
        EXPECT_EQ(wb->OnOpenDocument(booktest::Path16(path)), damaged ? FALSE : TRUE);
        if (damaged) {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0].substr(0, 6), u"#15108");
            EXPECT_EQ(wb->GetStyles().GetSize(), 0);
        } else {
            ASSERT_EQ(wb->GetStyles().GetSize(), 1);
            const CSFormat* s = wb->GetStyles().GetAt(0);
            // The name bytes are all 'A', 0x41, and each pair reads as the single character
            // U+4141.
            EXPECT_EQ(*s->GetName(), u"\u4141\u4141");
            EXPECT_TRUE(s->Record().IsBold());
            EXPECT_EQ(s->Engine().GetSetMask(), 0x1F);
            EXPECT_EQ(s->Engine().GetNumberFormat().getType(), 1);
            EXPECT_EQ(s->Engine().GetNumberFormat().getPrecision(), 2);
        }
        Close(wb);
    }
}

TEST_F(Storage, ChartSheetRecordsNameSheetsOfTheWorkbook)
{
    CSObjectsContent content;
    content.chartSheets = {0, 2};
    const std::vector<BYTE> bytes = BuildObjectsStream({0, 1, 2}, {}, &content);
    // The list in content is separate from the first argument {0, 1, 2} and comes back in
    // scan.content, not in scan.chartSheets.
    CSObjectsScan scan;
    ScanObjectsStream(bytes, 3, scan);
    EXPECT_EQ(scan.content.chartSheets, (std::vector<int>{0, 2}));
    EXPECT_EQ(ScanCause(bytes, 2), CArchiveException::badIndex);
}

namespace {

// Asks for protection from inside its own load, as a reader meeting a protection record does,
// and notes whether any sheet was protected at that moment.
class ProtectingBook : public CSWorkbook {
public:
    void SetModifiedFlag(BOOL modified = TRUE) override
    {
        // The flag is set before Protect is called, because Protect marks the workbook modified
        // and so enters this method again. Without that order the call would repeat itself.
        if (IsLoading() && modified && !asked) {
            asked = true;
            Protect(u"late");
            // PeekSheet looks without making the sheet, so a sheet that does not exist yet counts
            // as unprotected.
            secondProtectedWhileLoading = PeekSheet(1) && PeekSheet(1)->IsProtected();
            engineProtectedWhileLoading = CCWorkbook::IsProtected();
        }
        // The base class is called in each case, so the workbook's own modified state stays
        // correct.
        CSWorkbook::SetModifiedFlag(modified);
    }
    bool asked = false;
    bool secondProtectedWhileLoading = false;
    BOOL engineProtectedWhileLoading = FALSE;
};

} // namespace

// Workbook protection reaches every sheet, also one not yet made; unprotecting the workbook
// leaves the sheets' own protection; both mark the workbook modified.
TEST_F(Storage, WorkbookProtectionReachesEverySheet)
{
    CSAppSettings::Get().worksheetCount = 3;
    CSAppSettings::Get().lock = 1; // cells locked by default, as a new workbook's are
    CSWorkbook* wb = NewBook();
    // The third sheet does not exist yet, which sets up the harder case for Protect.
    ASSERT_EQ(wb->PeekSheet(2), nullptr);
    // The flag is cleared first, so finding it set afterwards is the work of Protect. The same is
    // done before the unprotecting.
    wb->SetModifiedFlag(FALSE);
    EXPECT_TRUE(wb->Protect(u"pw"));
    EXPECT_TRUE(wb->IsModified());
    EXPECT_TRUE(wb->CCWorkbook::IsProtected());
    for (int i = 0; i < 3; ++i) {
        // Peeking comes before GetSheet, so the check shows that Protect itself made the sheet.
        ASSERT_NE(wb->PeekSheet(i), nullptr) << i;
        EXPECT_TRUE(wb->GetSheet(i)->IsProtected()) << i;
    }
    // A protected sheet refuses its locked cells (10041) and changes nothing.
    CSDoc& s = *wb->GetSheet(1);
    Shown().clear();
    s.SetCellText(0, 0, u"refused");
    // The refused text must not leave an empty cell behind either.
    EXPECT_EQ(s.FindCell(0, 0), nullptr);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10041");

    wb->SetModifiedFlag(FALSE);
    EXPECT_FALSE(wb->UnProtect(u"wrong"));
    EXPECT_TRUE(wb->CCWorkbook::IsProtected());
    EXPECT_TRUE(wb->UnProtect(u"pw"));
    EXPECT_FALSE(wb->CCWorkbook::IsProtected());
    EXPECT_TRUE(wb->IsModified());
    // The sheets keep the password given to the workbook, so each has to be unprotected with "pw"
    // by itself.
    EXPECT_TRUE(wb->GetSheet(1)->IsProtected());
    EXPECT_FALSE(wb->GetSheet(1)->UnProtect(u"wrong"));
    EXPECT_TRUE(wb->GetSheet(1)->UnProtect(u"pw"));
    Close(wb);
}

// A sheet's protection and password are kept by the file; a request made while loading takes
// effect only after the last stream.
TEST_F(Storage, ProtectionSurvivesTheFileAndALoadsRequestWaitsForItsEnd)
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = NewBook();
    Enter(*wb->GetSheet(0), 0, 0, u"kept");
    Enter(*wb->GetSheet(1), 0, 0, u"open");
    // Protection comes after the cells are filled, since a protected sheet refuses entries in
    // locked cells. The other sheet stays open, to show that the file keeps protection for each
    // sheet separately.
    ASSERT_TRUE(wb->GetSheet(0)->Protect(u"secret"));
    const std::string path = TempPath("protected.qzs");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    Close(wb);

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_TRUE(back->GetSheet(0)->IsProtected());
    EXPECT_FALSE(back->GetSheet(1)->IsProtected());
    EXPECT_FALSE(back->GetSheet(0)->UnProtect(u"other"));
    EXPECT_TRUE(back->GetSheet(0)->UnProtect(u"secret"));
    Close(back);

    auto* late = new ProtectingBook;
    ASSERT_TRUE(late->OnOpenDocument(booktest::Path16(path)));
    // The flags below start as false, so they prove something only if the request was really made
    // during the load.
    ASSERT_TRUE(late->asked);
    EXPECT_FALSE(late->engineProtectedWhileLoading);
    EXPECT_FALSE(late->secondProtectedWhileLoading);
    EXPECT_TRUE(late->CCWorkbook::IsProtected());
    // Sheet 1 was saved unprotected, so its protection and the password "late" can come from the
    // delayed request alone. Sheet 0 could not show this, as the file already protects it.
    EXPECT_TRUE(late->GetSheet(1)->IsProtected());
    EXPECT_TRUE(late->GetSheet(1)->UnProtect(u"late"));
    EXPECT_EQ(Text(*late->GetSheet(1), 0, 0), u"open");
    Close(late);
}
