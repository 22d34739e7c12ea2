// Drawings and charts saved with the workbook and read back, through the real drawing server,
// drawing exchange filter, graphics component and chart server registered in process.
#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/ChartImage.h"
#include "apps/qvcalc/drawing/ChartSheets.h"
#include "apps/qvcalc/drawing/ChartTypes.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingStorage.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "libs/qvo/objects/DeepIteration.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvom/app/Exports.h"
#include "libs/qvow/impex/Escher.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "platform/com/StgApi.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvow/zoo/TextItem.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/GlobalMemory.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>

using namespace qvo;

namespace {

// Records with an object id, a count and data; builds a run of 580 records.
std::vector<BYTE> Record(DWORD id, std::vector<BYTE> data, DWORD count, DWORD type = 580)
{
    booktest::Bytes b;
    // Writes a word 0, the type word, a length that counts the id, the count and the data, then
    // those three. Record(7, {1, 2, 3}, 3) gives length 8 + 3 = 11 and 19 bytes in all. The count
    // is an argument of its own, not taken from the data, so that a test can make the two
    // disagree.
    b.u16(0).u16(int(type)).u32(DWORD(8 + data.size())).u32(id).u32(count).raw(data);
    return b.b;
}

// Derives straight from the sheet fixture: these tests build their records by hand and embed no
// chart, so they run even where the chart server is not built.
class ChartRecords : public drawtest::SheetTest {};

// Follows one hand-made run from bytes to commands, then executes a command under growing
// conditions to see which answer comes first. Execute can be called again on the same command:
// commands[0] answers -2, -3 and -4 in turn as the map and its node are supplied.
TEST_F(ChartRecords, RunsBecomeCommandsNewestFirst)
{
    std::vector<BYTE> run = Record(7, {1, 2, 3}, 3);
    // The run is 7, 8, 9 and then a record of another type. Record 8 has no data and yields no
    // command, but it must be stepped over by its length or 9 would not be found.
    const std::vector<BYTE> empty = Record(8, {}, 0), second = Record(9, {4, 5}, 2), other = Record(1, {6}, 1, 581);
    for (const auto* part : {&empty, &second, &other})
        run.insert(run.end(), part->begin(), part->end());
    EXPECT_EQ(calcdraw::ReadChartDataSourceRecords(*doc, run), 2) << "n = 0 makes none; 581 ends the run";
    const auto& commands = calcdraw::GetDrawingHolder(*wb)->commands.Commands();
    ASSERT_EQ(commands.size(), 2u);
    // Record 9 was read last and stands at index 0, record 7 at index 1. The casts rely on this
    // list holding nothing but chart data source commands here.
    EXPECT_EQ(static_cast<CSDGSIEChartDataSource*>(commands[0].get())->ObjectId(), 9u);
    EXPECT_EQ(static_cast<CSDGSIEChartDataSource*>(commands[1].get())->ObjectId(), 7u);
    // Without a node map, and without a node for the id.
    EXPECT_EQ(commands[0]->Execute(c, nullptr), -2);
    TPtr<impex::I_node_map> map = impex::create_node_map(c);
    EXPECT_EQ(commands[0]->Execute(c, map.get()), -3);
    // Id 1 has no node in the map either, so the answer -1 and not -3 shows that the empty block
    // is noticed before the id is looked up.
    CSDGSIEChartDataSource none(doc, 1, {});
    EXPECT_EQ(none.Execute(c, map.get()), -1);
    // A node whose object has no OLE part.
    TPtr<I_base_object> plain = Object({});
    // The node is now found for id 9, but it belongs to a plain shape. That moves the answer one
    // step on, from -3 to -4.
    map->set_node(c, 9, query<I_node>(plain));
    EXPECT_EQ(commands[0]->Execute(c, map.get()), -4);
}

// Each run here claims more bytes than it holds, and the reader must throw the archive's
// end-of-file cause instead of reading past the vector. An empty run is no damage: it gives 0
// commands and no exception.
TEST_F(ChartRecords, DamagedRunsAreRefused)
{
    const std::vector<BYTE> good = Record(7, {1, 2, 3}, 3);
    // Header and count still say three data bytes, but only two are left.
    std::vector<BYTE> cut(good.begin(), good.end() - 1);
    // The length of 11 matches the bytes present; only the count of 4 goes beyond the three data
    // bytes. So the count has to be checked as well as the length.
    std::vector<BYTE> countTooLong = Record(7, {1, 2, 3}, 4);
    // A count near the top of the 32-bit range catches arithmetic that wraps: 8 + 0xFFFFFFFF is 7
    // in a DWORD, which would look smaller than the bytes at hand.
    std::vector<BYTE> hugeCount = Record(7, {1}, 0xFFFFFFFF);
    for (const auto* bad : {&cut, &countTooLong, &hugeCount})
        EXPECT_EQ(calctest::ArchiveCause([&] { calcdraw::ReadChartDataSourceRecords(*doc, *bad); }),
                  CArchiveException::endOfFile);
    EXPECT_EQ(calcdraw::ReadChartDataSourceRecords(*doc, {}), 0);
}

// Fixture for the tests that need the real servers in process. Registration happens once for the
// suite, each test checks its outcome in SetUp, and the helpers build charts and data sources and
// print a whole workbook as text. Interface pointers here are counted by hand: whoever receives an
// IQVChart or IQVDataSource releases it.
class Servers : public drawtest::SheetTest {
protected:
    // The result goes into a static member because gtest makes a new fixture object for each test,
    // while this runs once before the first of them.
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        // The base sets up the workbook and sheet first. A skip in SetUp keeps the test body from
        // running, so the bodies can use the servers without asking again.
        SheetTest::SetUp();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
    }

    // A chart object on the sheet; its data: a range of the workbook or typed-in values.
    TPtr<I_base_object> Chart(STUB_sheet& sheet, const DRect& r, IQVDataSource* data, qvChartType type)
    {
        // Uses the context of the sheet passed in, not the fixture's, because a caller may pass a
        // sheet of another workbook, as the clipboard test does. The data source may be null for
        // an empty chart, and the caller keeps its own reference to it and releases that
        // afterwards.
        const ctx::c_ctx ctx = sheet.Context();
        auto* item = calcdraw::CreateWorkbookClientItem(ctx);
        // The item must hold a chart object before the sheet object is asked for its chart. An
        // item that skips this step has an OLE part but no chart, which is what
        // CreateItemObjectWithoutChart makes.
        EXPECT_TRUE(item->create_stored_item_embed(CLSID_QVChart, nullptr));
        // This also places the object on the sheet. Callers may therefore drop the returned
        // pointer and still find the chart there, and a caller who wants it inside a group must
        // remove it from the sheet first.
        TPtr<I_the_object> object = calcdraw::CreateItemObject(sheet, r, item);
        IQVChart* chart = calcdraw::GetDrawingChart(query<I_base_object>(object), ctx);
        // An ASSERT macro can't be used in a function that returns a value, so the failure is
        // recorded and the null check below keeps the helper from using the missing chart.
        EXPECT_TRUE(chart);
        if (chart) {
            chart->put_Data(data);
            // The chart is first made as a column chart over the data just bound and then switched
            // to the wanted type, always with subtype 0.
            chart->CreateColumnChart();
            chart->ChangeType(type, qvChartSubType(0));
            chart->Release();
        }
        // The chart pointer taken above has been released by now; callers that want the chart ask
        // GetDrawingChart again and own that new reference.
        return query<I_base_object>(object);
    }
    TPtr<I_the_object> CreateItemObjectWithoutChart()
    {
        return calcdraw::CreateItemObject(*stub, {0, 0, 50, 50}, calcdraw::CreateWorkbookClientItem(c));
    }
    // Builds a typed-in data source from a list of columns, each a list of rows.
    // Values({{Num(1.5), abc}, {Num(2), Num(3)}}) puts abc at column 0, row 1 and 3 at column 1,
    // row 1. The caller owns the returned reference. Text values remain the caller's too and are
    // cleared after the call.
    static IQVDataSource* Values(std::initializer_list<std::initializer_list<VARIANT>> columns)
    {
        IQVDataSource* ds = nullptr;
        CoCreateInstance(CLSID_QVDataSource, nullptr, CLSCTX_INPROC_SERVER, IID_IQVDataSource,
                         reinterpret_cast<void**>(&ds));
        LONG c = 0;
        for (const auto& column : columns) {
            LONG r = 0;
            for (const VARIANT& v : column)
                ds->SetValue(c, r++, v);
            ++c;
        }
        return ds;
    }
    // A VT_R8 variant owns no memory, so a value made here can be passed along and dropped without
    // VariantClear.
    static VARIANT Num(double d)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = d;
        return v;
    }
    // The string is allocated, so the caller has to call VariantClear. Copying the VARIANT into an
    // initializer list copies only the pointer: one Text value must be cleared once, and not
    // before Values has returned.
    static VARIANT Text(const char16_t* s)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(s);
        return v;
    }

    // Objects, kinds, rectangles and each chart's type, data range and values, per sheet.
    static std::string Dump(CSWorkbook& book)
    {
        // The round-trip tests compare two of these texts, one from before saving and one from the
        // reopened workbook. Only what is printed here is compared, so a property that must
        // survive a save has to be added to this output or checked on its own.
        std::ostringstream o;
        for (int i = 0; i < book.GetSheetCount(); ++i) {
            STUB_sheet* stub = calcdraw::GetSheetStub(*book.GetSheet(i));
            const ctx::c_ctx& c = stub->Context();
            o << "sheet " << i << "\n";
            for (const auto& obj : stub->Objects().items()) {
                // The exchange keeps places to its own fixed units: a tenth of a point is the grain.
                auto n = [](double v) {
                    // Rounds to one decimal, so 10.04 and 9.98 both print as 10 and small shifts
                    // from the unit conversion do not fail the comparison.
                    const double r = std::round(v * 10) / 10;
                    // A value such as -0.04 rounds to negative zero, which a stream prints as
                    // "-0". Returning a plain 0.0 keeps it equal to a true zero in the text.
                    return r == 0 ? 0.0 : r;
                };
                const DRect r = query<I_anchor>(obj)->get_rect(c);
                o << "  kind " << calcdraw::GetObjectKind(obj, c) << " type " << obj->get_shape_type(c) << " rect "
                  << n(r.x0) << ',' << n(r.y0) << ',' << n(r.x1) << ',' << n(r.y1) << " angle "
                  << n(query<I_anchor>(obj)->get_angle(c)) << "\n";
                // Both steps may yield nothing: an object may not be a shell, and a shell may have
                // no "text" decorator. Such an object simply gets no text entry.
                if (TPtr<I_the_object> shell = query<I_the_object>(obj))
                    if (TPtr<zoo::text::I_text_item> t =
                            query<zoo::text::I_text_item>(shell->find_decorator(c, u"text")))
                        o << "    text '" << booktest::U8(zoo::text::buffer_text(t->get_plain_text(c).get())) << "'\n";
                // A group prints only how many members it has. Their kinds and places are not
                // listed, so a change inside a group that keeps the count does not show up in the
                // comparison.
                if (TPtr<I_base_object_holder> group = query<I_base_object_holder>(obj))
                    o << "    group of " << group->count() << "\n";
                // Null for objects that are not charts. When a chart does come back, the reference
                // belongs to this block and is released at its end, as is that of the data source.
                if (IQVChart* chart = calcdraw::GetDrawingChart(obj, c)) {
                    qvChartType type{};
                    chart->get_ChartType(&type);
                    o << "    chart type " << int(type);
                    IQVDataSource* ds = nullptr;
                    chart->get_Data(&ds);
                    if (ds) {
                        BSTR range = nullptr;
                        ds->get_DataRange(&range);
                        // A null BSTR stands for an empty string, so it is replaced before
                        // conversion. SysFreeString accepts null as well.
                        o << " range " << booktest::U8(range ? range : u"");
                        SysFreeString(range);
                        LONG cols = 0, rows = 0;
                        ds->ColumnCount(&cols);
                        ds->RowCount(&rows);
                        o << " values";
                        // Goes one beyond both counts. ColumnCount and RowCount do not include
                        // label columns and rows, which the typed series test adds separately, so
                        // stopping at the counts could leave out values at the far edge. Cells
                        // that are neither number nor text print nothing.
                        for (LONG x = 0; x < cols + 1; ++x)
                            for (LONG y = 0; y < rows + 1; ++y) {
                                VARIANT v;
                                // Set up afresh for each cell and cleared after printing: clearing
                                // frees the string of a text cell, and a cell that is not filled
                                // in can't repeat the value of the one before.
                                VariantInit(&v);
                                ds->ValueOf(x, y, &v);
                                if (v.vt == VT_R8)
                                    o << ' ' << v.dblVal;
                                else if (v.vt == VT_BSTR)
                                    o << " '" << booktest::U8(v.bstrVal) << "'";
                                VariantClear(&v);
                            }
                        ds->Release();
                    }
                    o << "\n";
                    chart->Release();
                }
            }
            // Each cell comment and its note's text.
            CSDoc* sheet = book.GetSheet(i);
            int cols = 0, rows = 0;
            sheet->GetLastCell(cols, rows);
            sheet->EnumCells(0, 0, cols, rows, [&](CCCell* cell, int col, int row) {
                CSCommentData* record = static_cast<CSCell*>(cell)->GetComment();
                if (!record)
                    return true;
                // Looks the note up by the id stored in the cell's comment. A link that was lost
                // in a save prints "missing", so a broken connection shows even when the comment
                // itself survived.
                TPtr<I_the_object> note = stub->comment_find(c, record->GetNoteId());
                o << "  comment " << col << ',' << row << " note " << (note ? "found" : "missing");
                if (note)
                    if (TPtr<zoo::text::I_text_item> t = query<zoo::text::I_text_item>(note->find_decorator(c, u"text")))
                        o << " '" << booktest::U8(zoo::text::buffer_text(t->get_plain_text(c).get())) << "'";
                o << "\n";
                return true;
            });
        }
        return o.str();
    }

    // Inline, so the class needs no separate definition of the static. It stays false until
    // registration has succeeded, and then each test in this fixture is skipped.
    static inline bool s_ready = false;
};

// Saves a chart with typed values to an image, looks for the text cell's encoding in the bytes,
// and loads the image into a chart that had no data. Finding the text at its old cell proves the
// values travel in the image itself.
TEST_F(Servers, ChartImageCarriesRangesAndTypedValues)
{
    Enter(*doc, 0, 0, u"a");
    Enter(*doc, 1, 0, u"b");
    Enter(*doc, 0, 1, u"1");
    Enter(*doc, 1, 1, u"2");
    IQVDataSource* range = calcdraw::CreateSheetDataSource(wb);
    // The numbers are the sheet, then left, top, right and bottom, columns before rows: 0, 0, 0,
    // 1, 1 is A1:B2 of the first sheet.
    ASSERT_TRUE(calcdraw::SetSourceRange(range, 0, 0, 0, 1, 1));
    TPtr<I_base_object> onRange = Chart(*stub, {10, 10, 200, 150}, range, qvChartType(0));
    range->Release();
    VARIANT abc = Text(u"abc");
    IQVDataSource* typed = Values({{Num(1.5), abc}, {Num(2), Num(3)}});
    // The source has been filled by now, so the caller's string can go. The comparison with "abc"
    // further down would fail if the source had merely kept the pointer.
    VariantClear(&abc);
    TPtr<I_base_object> onValues = Chart(*stub, {300, 10, 500, 150}, typed, qvChartType(2));
    typed->Release();

    IQVChart* chart = calcdraw::GetDrawingChart(onValues, c);
    ASSERT_TRUE(chart);
    const std::vector<BYTE> image = calcdraw::SaveChartImage(chart, 5);
    ASSERT_FALSE(image.empty());
    // The chart fuzz target's seed: selector 1, then the image.
    if (std::getenv("QVCALC_WRITE_SEEDS")) {
        // Written only when the environment variable is set, because the target lies in the test
        // data folder. An ordinary run leaves that folder untouched.
        std::vector<BYTE> seed{1};
        seed.insert(seed.end(), image.begin(), image.end());
        booktest::WriteFile(std::string(qv_test_data_dir) + "/fuzz/qvcalc_chart/image", seed);
    }
    // The text "abc": kind 2, count 3 and six bytes.
    const std::vector<BYTE> abcBytes{2, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b', 0, 'c', 0};
    // The search covers the whole image because the values sit somewhere inside a compound file,
    // not at a fixed offset.
    EXPECT_NE(std::search(image.begin(), image.end(), abcBytes.begin(), abcBytes.end()), image.end());

    IQVChart* fresh = calcdraw::GetDrawingChart(Chart(*stub, {0, 300, 100, 400}, nullptr, qvChartType(0)), c);
    ASSERT_TRUE(fresh);
    // LoadChartImage answers 1 when the chart has been read and 0 when it has not, as the three
    // stray bytes further down show.
    EXPECT_EQ(calcdraw::LoadChartImage(fresh, wb, image), 1);
    IQVDataSource* back = nullptr;
    fresh->get_Data(&back);
    ASSERT_TRUE(back);
    VARIANT v;
    VariantInit(&v);
    // Column 0, row 1 is where abc was placed in the typed source.
    back->ValueOf(0, 1, &v);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(v.bstrVal), u"abc");
    VariantClear(&v);
    back->Release();
    EXPECT_EQ(calcdraw::LoadChartImage(fresh, wb, std::vector<BYTE>{1, 2, 3}), 0) << "not a compound file";
    fresh->Release();
    chart->Release();
}

// Forces the in-memory way to fail so that the load goes through a temporary file, and checks that
// no file or folder remains after a good load or a failed one.
TEST_F(Servers, AnImageThatDoesNotOpenInMemoryIsReadThroughATemporaryFile)
{
    VARIANT abc = Text(u"abc");
    IQVDataSource* typed = Values({{Num(1.5), abc}});
    VariantClear(&abc);
    IQVChart* chart = calcdraw::GetDrawingChart(Chart(*stub, {0, 0, 100, 100}, typed, qvChartType(2)), c);
    typed->Release();
    ASSERT_TRUE(chart);
    const std::vector<BYTE> image = calcdraw::SaveChartImage(chart, 5);
    chart->Release();
    ASSERT_FALSE(image.empty());
    IQVChart* fresh = calcdraw::GetDrawingChart(Chart(*stub, {0, 200, 100, 300}, nullptr, qvChartType(0)), c);
    ASSERT_TRUE(fresh);

    // The temporary folder of the test's own: whatever the load made there is gone afterwards.
    const std::filesystem::path tmp = drawtest::ServersDir() / "tmp";
    std::filesystem::create_directories(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    // Copied at once because a later setenv may invalidate the pointer getenv returned. The
    // pointer itself is afterwards used only to tell an unset variable, which must be unset again,
    // from one that had a value.
    const std::string kept = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // The switch and TMPDIR apply to the whole process. Results are therefore only stored until
    // both are restored; an ASSERT in between would return early and leave them changed for the
    // following tests.
    calcdraw::FailChartImagesInMemoryForTesting(true);
    const int read = calcdraw::LoadChartImage(fresh, wb, image);
    const bool emptyAfterRead = std::filesystem::is_empty(tmp);
    // Run after the good load on the same chart. The check for "abc" below thus also shows that a
    // failed load leaves the earlier data in place.
    const int damaged = calcdraw::LoadChartImage(fresh, wb, std::vector<BYTE>{1, 2, 3});
    const bool emptyAfterDamage = std::filesystem::is_empty(tmp);
    calcdraw::FailChartImagesInMemoryForTesting(false);
    if (oldTmp)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");

    EXPECT_EQ(read, 1);
    EXPECT_TRUE(emptyAfterRead) << "the temporary file and its folder are removed";
    EXPECT_EQ(damaged, 0) << "neither way opens it";
    EXPECT_TRUE(emptyAfterDamage);
    IQVDataSource* back = nullptr;
    fresh->get_Data(&back);
    ASSERT_TRUE(back);
    VARIANT v;
    VariantInit(&v);
    back->ValueOf(0, 1, &v);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(v.bstrVal), u"abc") << "read from the file";
    VariantClear(&v);
    back->Release();
    fresh->Release();
}

// Bytes that open neither in memory nor as a file tell the user (10635) on every path; a
// compound file without the chart's stream leaves the chart as it was and says nothing.
TEST_F(Servers, AChartImageThatDoesNotOpenIsReportedOnEveryPath)
{
    // Tries two kinds of bad image with the in-memory way allowed and refused, directly and
    // through the archive form. The point is the number of messages: unreadable bytes give exactly
    // one even when both ways fail, and a readable file without the chart's stream gives none.
    IQVChart* chart = calcdraw::GetDrawingChart(Chart(*stub, {0, 0, 100, 100}, nullptr, qvChartType(0)), c);
    ASSERT_TRUE(chart);
    // An empty compound file.
    std::vector<BYTE> bare;
    {
        ILockBytes* bytes = nullptr;
        // TRUE makes the memory belong to the lock bytes object and go away with it. The bytes
        // must therefore be copied into the vector before its Release.
        ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
        IStorage* storage = nullptr;
        ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage),
                  S_OK);
        storage->Commit(STGC_DEFAULT);
        storage->Release();
        HGLOBAL global = nullptr;
        GetHGlobalFromILockBytes(bytes, &global);
        // The size is asked of the lock bytes and not of the memory handle, since a global block
        // can be larger than the data written to it.
        STATSTG st{};
        bytes->Stat(&st, STATFLAG_NONAME);
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(global));
        bare.assign(p, p + size_t(st.cbSize.QuadPart));
        GlobalUnlock(global);
        bytes->Release();
    }
    // Replaces string resources by their number, so message 10635 arrives as "#10635" and the test
    // depends on neither resources nor language.
    qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) {
        out = u"#" + qvwin::FromUtf8(std::to_string(id));
        return TRUE;
    });
    // Static so that the hook can use it without a capture. It outlives the test, which is why it
    // is cleared before use; otherwise a repeated run would count old messages.
    static std::vector<std::u16string> shown;
    shown.clear();
    qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
        shown.emplace_back(text ? text : u"");
        return IDOK;
    });
    // Counts the messages since the last call and empties the list, so each check sees only its
    // own step. Messages with another number are dropped without being counted.
    auto told = [] {
        const int n = int(std::count(shown.begin(), shown.end(), u"#10635"));
        shown.clear();
        return n;
    };
    // The archive form: its size, then the bytes.
    auto archived = [&](const std::vector<BYTE>& image) {
        // The storing archive lives in an inner block because its destructor flushes the buffered
        // bytes into the file. Rewinding and loading before that could find the file short or
        // empty.
        CMemFile file;
        {
            CArchive out(&file, CArchive::store);
            out << DWORD(image.size());
            out.Write(image.data(), UINT(image.size()));
        }
        file.SeekToBegin();
        CArchive in(&file, CArchive::load);
        calcdraw::SerializeChartData(chart, wb, in);
    };
    const std::vector<BYTE> junk{1, 2, 3};
    struct Case {
        const char* what;
        bool failInMemory;
        const std::vector<BYTE>* image;
        int result, messages;
    } cases[] = {
        {"junk", false, &junk, 0, 1},
        {"junk, memory refused", true, &junk, 0, 1},
        {"no chart stream", false, &bare, 0, 0},
        {"no chart stream, memory refused", true, &bare, 0, 0},
    };
    // The loop uses EXPECT and not ASSERT, so a failing case still reaches the lines below that
    // take the hooks and the switch back.
    for (const Case& k : cases) {
        calcdraw::FailChartImagesInMemoryForTesting(k.failInMemory);
        EXPECT_EQ(calcdraw::LoadChartImage(chart, wb, *k.image), k.result) << k.what;
        EXPECT_EQ(told(), k.messages) << k.what;
        archived(*k.image);
        EXPECT_EQ(told(), k.messages) << "archive form: " << k.what;
    }
    calcdraw::FailChartImagesInMemoryForTesting(false);
    qvmfc::SetMessageBoxHook(nullptr);
    qvmfc::SetStringLoader(nullptr);
    chart->Release();
}

// First no records for a sheet without charts, then one record for a chart inside a group, then
// that record's own bytes bound back through a node map. The hand-decoded offsets check the
// written layout independently of the reader.
TEST_F(Servers, ChartRecordsForChartsAtAnyDepthAndTheirBinding)
{
    EXPECT_TRUE(calcdraw::WriteChartDataSourceRecords(*doc).empty()) << "no chart, no record";
    stub->insert(c, Object({0, 0, 10, 10}), -1);
    EXPECT_TRUE(calcdraw::WriteChartDataSourceRecords(*doc).empty());

    IQVDataSource* typed = Values({{Num(1), Num(2)}});
    TPtr<I_base_object> chart = Chart(*stub, {0, 0, 100, 100}, typed, qvChartType(0));
    typed->Release();
    // Chart has already placed the object on the sheet, so it is taken off before it becomes a
    // member of the group. Otherwise it would be reachable both directly and through the group.
    stub->remove(c, chart);
    std::vector<TPtr<I_base_object>> members{chart, Object({200, 0, 210, 10})};
    TPtr<I_group> group = create_group_object(c, iterators::impl::make_simple<object_iterator>(members));
    ASSERT_TRUE(group);
    stub->insert(c, query<I_base_object>(group), -1);
    const std::vector<BYTE> run = calcdraw::WriteChartDataSourceRecords(*doc);
    // Sixteen bytes come before the image: a word, the type at 2, the length at 4, the id at 8 and
    // the count at 12.
    ASSERT_GE(run.size(), 16u);
    EXPECT_EQ(run[2] | (run[3] << 8), 580);
    // The top byte is cast before it is shifted: as an int, a byte of 0x80 or more moved up by 24
    // bits would run into the sign bit.
    const DWORD id = DWORD(run[8] | run[9] << 8 | run[10] << 16 | DWORD(run[11]) << 24);
    EXPECT_EQ(id, impex::identity_of(query<I_entity>(chart))) << "the chart inside the group";
    const DWORD n = DWORD(run[12] | run[13] << 8 | run[14] << 16 | DWORD(run[15]) << 24);
    EXPECT_EQ(run.size(), 16u + n) << "one record";

    // Binding: 0 for the chart, -3 for an id without node, -6 for an image the chart refuses.
    std::vector<BYTE> image(run.begin() + 16, run.end());
    // The map stands for what a drawing reader would have recorded: it leads from the id in the
    // record to the node of the object. Only this one id is entered, so id + 1 finds nothing.
    TPtr<impex::I_node_map> map = impex::create_node_map(c);
    map->set_node(c, id, query<I_node>(chart));
    EXPECT_EQ(CSDGSIEChartDataSource(doc, id, image).Execute(c, map.get()), 0);
    EXPECT_EQ(CSDGSIEChartDataSource(doc, id + 1, image).Execute(c, map.get()), -3);
    // Forty bytes are too few for the image to open, but the chart itself is found. That separates
    // -6 from the earlier answers, which are given before the image is used.
    std::vector<BYTE> damaged(image.begin(), image.begin() + 40);
    EXPECT_EQ(CSDGSIEChartDataSource(doc, id, damaged).Execute(c, map.get()), -6);
}

// Looks for two byte patterns in a saved image: the class id of the sheet's data source followed
// by the version word, and the record that carries a series' range. The first must follow the
// version passed to SaveChartImage, the second must be the same for versions 5 and 4.
TEST_F(Servers, ImagesCarryTheirVersionWordAndRangeRecords)
{
    Enter(*doc, 0, 0, u"1");
    Enter(*doc, 0, 1, u"2");
    IQVDataSource* range = calcdraw::CreateSheetDataSource(wb);
    ASSERT_TRUE(calcdraw::SetSourceRange(range, 0, 0, 0, 0, 1));
    TPtr<I_base_object> object = Chart(*stub, {0, 0, 100, 100}, range, qvChartType(0));
    IQVChart* chart = calcdraw::GetDrawingChart(object, c);
    ASSERT_TRUE(chart);
    // Each series gets the range as its values: a 1038 record with the range text.
    IQVChartSeriesCollection* series = nullptr;
    chart->get_Series(&series);
    ASSERT_TRUE(series);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 0;
    IQVChartSeries* first = nullptr;
    series->DoGetSeries(index, &first);
    ASSERT_TRUE(first);
    // The 1 is the number of the series' data. It returns as the record's instance, the upper part
    // of the first header word.
    first->put_Data(1, range);
    first->Release();
    series->Release();
    range->Release();
    for (DWORD version : {5u, 4u}) {
        const std::vector<BYTE> image = calcdraw::SaveChartImage(chart, version);
        ASSERT_FALSE(image.empty());
        // The class id of the sheet's data source, then the version word.
        std::vector<BYTE> head(20);
        // A GUID is laid out here as in memory on Windows: Data1, Data2 and Data3 with the low
        // byte first, Data4 in plain order. Byte 16 then holds the version and bytes 17 to 19 stay
        // zero, which completes a little-endian DWORD.
        const GUID& g = CLSID_CSDataSource;
        for (int i = 0; i < 4; ++i)
            head[size_t(i)] = BYTE(g.Data1 >> (8 * i));
        head[4] = BYTE(g.Data2);
        head[5] = BYTE(g.Data2 >> 8);
        head[6] = BYTE(g.Data3);
        head[7] = BYTE(g.Data3 >> 8);
        for (int i = 0; i < 8; ++i)
            head[size_t(8 + i)] = g.Data4[i];
        head[16] = BYTE(version);
        EXPECT_NE(std::search(image.begin(), image.end(), head.begin(), head.end()), image.end()) << version;
        const std::u16string text = u"Sheet1!A1:A2";
        // The first word is 4 | 1 << 4 = 0x0014, the second 0x040E = 1038. "Sheet1!A1:A2" has 12
        // characters, so the length is 24 and fits in its low byte. The text has no terminator.
        std::vector<BYTE> record{0x14, 0x00, 0x0E, 0x04, BYTE(text.size() * 2), 0, 0, 0};
        for (char16_t ch : text) {
            record.push_back(BYTE(ch));
            record.push_back(0);
        }
        EXPECT_NE(std::search(image.begin(), image.end(), record.begin(), record.end()), image.end())
            << "a 1038 record of version 4, which 1";
    }
    chart->Release();
}

// Gives a series typed values as its data 2, finds the record by its header and walks the cells
// one by one. The walk must end exactly where the header's length says.
TEST_F(Servers, TypedSeriesValuesGoInA1039RecordOfTheirCells)
{
    VARIANT abc = Text(u"abc");
    IQVDataSource* typed = Values({{Num(1.5), abc}, {Num(2), Num(3)}});
    VariantClear(&abc);
    IQVChart* chart = calcdraw::GetDrawingChart(Chart(*stub, {0, 0, 100, 100}, typed, qvChartType(0)), c);
    ASSERT_TRUE(chart);
    IQVChartSeriesCollection* series = nullptr;
    chart->get_Series(&series);
    ASSERT_TRUE(series);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 0;
    IQVChartSeries* first = nullptr;
    series->DoGetSeries(index, &first);
    ASSERT_TRUE(first);
    first->put_Data(2, typed);
    first->Release();
    series->Release();
    // Taken while the source is still held. The record counts label columns and rows together with
    // the others, so all four numbers are needed for the comparison.
    LONG cols = 0, rows = 0, labelCols = 0, labelRows = 0;
    typed->ColumnCount(&cols);
    typed->RowCount(&rows);
    typed->get_LabelColumns(&labelCols);
    typed->get_LabelRows(&labelRows);
    typed->Release();
    const std::vector<BYTE> image = calcdraw::SaveChartImage(chart, 5);
    chart->Release();

    // Version 4, instance 2 (the series' data 2), type 1039.
    const std::vector<BYTE> head{0x24, 0x00, 0x0F, 0x04};
    const auto at = std::search(image.begin(), image.end(), head.begin(), head.end());
    ASSERT_NE(at, image.end());
    const size_t p = size_t(at - image.begin());
    // Eight bytes of header, then C and R with four each, must be present before they are read.
    ASSERT_GE(image.size(), p + 16);
    auto u32 = [&](size_t i) { return DWORD(image[i] | image[i + 1] << 8 | image[i + 2] << 16 | DWORD(image[i + 3]) << 24); };
    const DWORD length = u32(p + 4), C = u32(p + 8), R = u32(p + 12);
    EXPECT_EQ(C, DWORD(cols + labelCols));
    EXPECT_EQ(R, DWORD(rows + labelRows));
    // The cells, column by column: the record holds exactly them.
    size_t q = p + 16;
    // Each cell starts with a kind: 0 has nothing more, 1 has an eight-byte number, 2 has a count
    // and that many UTF-16 units. So an empty cell takes 4 bytes, a number 12 and "abc" 4 + 4 + 6
    // = 14. The size test stops the walk if a wrong kind or count leads beyond the image.
    for (DWORD k = 0; k < C * R && q + 4 <= image.size(); ++k) {
        const DWORD kind = u32(q);
        q += 4;
        if (kind == 1)
            q += 8;
        else if (kind == 2)
            q += 4 + 2 * size_t(u32(q));
        else
            EXPECT_EQ(kind, 0u);
    }
    // Measured from just after the eight-byte header at p, because a record's length does not
    // include its own header.
    EXPECT_EQ(length, q - (p + 8)) << "the header's length covers C, R and the cells";
}

// A chart's series records written from a readable description: each record is its header
// (version 4 and instance, type, length) and body; containers hold their children.
struct SeriesRecord {
    // Type comes before instance here, the opposite of their order in the bytes. Initializers such
    // as {1039, 1, ...} depend on it.
    WORD type, instance;
    std::vector<BYTE> body;
    std::vector<SeriesRecord> children;
    // Builds the record from the inside out: each child is turned into bytes first, so the length
    // written covers the body and the children with their headers. No length has to be given by
    // hand, and nested records agree with each other.
    std::vector<BYTE> Bytes() const
    {
        std::vector<BYTE> inside = body;
        for (const SeriesRecord& child : children) {
            const std::vector<BYTE> b = child.Bytes();
            inside.insert(inside.end(), b.begin(), b.end());
        }
        // The version fills the low four bits and the instance the twelve above. Instance 1 gives
        // 0x0014.
        const WORD head = WORD(4 | instance << 4);
        const DWORD n = DWORD(inside.size());
        std::vector<BYTE> out;
        out.reserve(8 + inside.size());
        for (const BYTE b : {BYTE(head), BYTE(head >> 8), BYTE(type), BYTE(type >> 8), BYTE(n), BYTE(n >> 8),
                             BYTE(n >> 16), BYTE(n >> 24)})
            out.push_back(b);
        for (const BYTE b : inside)
            out.push_back(b);
        return out;
    }
};

// Appends the low byte first, so 2 becomes 02 00 00 00.
void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

// A 1039 body: C, R, then the cells as given (already encoded).
std::vector<BYTE> ValuesBody(DWORD columns, DWORD rows, std::initializer_list<std::vector<BYTE>> cells)
{
    // The column and row numbers are written as given and not compared with the cells. That lets a
    // case claim far more cells than it supplies.
    std::vector<BYTE> out;
    Put32(out, columns);
    Put32(out, rows);
    for (const std::vector<BYTE>& cell : cells)
        out.insert(out.end(), cell.begin(), cell.end());
    return out;
}

std::vector<BYTE> TextCell(DWORD count, std::u16string_view text)
{
    // The count is written as given, whatever the text's length. TextCell(3, u"abc") is a proper
    // cell; TextCell(1000, u"abc") promises 2000 bytes and has six.
    std::vector<BYTE> out;
    Put32(out, 2);
    Put32(out, count);
    for (char16_t ch : text) {
        out.push_back(BYTE(ch));
        out.push_back(BYTE(ch >> 8));
    }
    return out;
}

// Series 0's data 1 as text: its range, else its first cell; empty for none.
std::u16string SeriesData(IQVChart* chart)
{
    // Walks from the chart to its series, to the first one and to that one's data, releasing each
    // step once the next is held. Any step may give nothing, and the result is then an empty
    // string.
    std::u16string got;
    IQVChartSeriesCollection* series = nullptr;
    chart->get_Series(&series);
    IQVChartSeries* first = nullptr;
    if (series) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = 0;
        series->DoGetSeries(index, &first);
        series->Release();
    }
    IQVDataSource* data = nullptr;
    if (first) {
        first->get_Data(1, &data);
        first->Release();
    }
    if (!data)
        return got;
    BSTR text = nullptr;
    // A typed source has no range text, so the answer falls through to its cell (0, 0). A number
    // is cut to a whole one there: 7.0 comes back as "7".
    if (SUCCEEDED(data->get_DataRange(&text)) && text && *text) {
        got = text;
    } else {
        VARIANT v;
        VariantInit(&v);
        data->ValueOf(0, 0, &v);
        if (v.vt == VT_BSTR && v.bstrVal)
            got = v.bstrVal;
        else if (v.vt == VT_R8)
            got = qvwin::FromUtf8(std::to_string(static_cast<long long>(v.dblVal)));
        VariantClear(&v);
    }
    SysFreeString(text);
    data->Release();
    return got;
}

// Feeds the series reader records with right and wrong lengths. A good record must set the series'
// data and leave the stream just after the list; a bad one must be refused and leave the data as
// it was.
TEST_F(Servers, TheSeriesRecordsAreReadWithinTheirLengths)
{
    const std::vector<BYTE> abc = TextCell(3, u"abc");
    EXPECT_EQ(abc.size(), 4u + 4u + 6u) << "kind 2, count 3, six bytes";
    std::vector<BYTE> number;
    Put32(number, 1);
    const double two = 2.0;
    // Copies the eight bytes of the double as they lie in memory, the form the record uses for a
    // number cell.
    const BYTE* d = reinterpret_cast<const BYTE*>(&two);
    number.insert(number.end(), d, d + 8);
    std::vector<BYTE> range;
    for (char16_t ch : std::u16string_view(u"Sheet1!A1:A2"))
        range.insert(range.end(), {BYTE(ch), BYTE(ch >> 8)});
    std::vector<BYTE> oddRange = range;
    // Makes 25 bytes out of 24. Only whole two-byte characters count, so the twelve of the range
    // remain and the stray byte must not appear in the text.
    oddRange.push_back(u'9');
    struct Case {
        const char* what;
        SeriesRecord data; // the record series 0 holds as its data 1
        bool read;         // the reader ends well
        std::u16string value; // series 0's data 1, cell (0, 0), or its range; empty for none
    } cases[] = {
        {"typed text", {1039, 1, ValuesBody(1, 1, {abc}), {}}, true, u"abc"},
        {"typed number", {1039, 1, ValuesBody(1, 1, {number}), {}}, true, u"2"},
        {"a range", {1038, 1, range, {}}, true, u"Sheet1!A1:A2"},
        {"a range of odd length loses its last byte", {1038, 1, oddRange, {}}, true, u"Sheet1!A1:A2"},
        {"a count past the record", {1039, 1, ValuesBody(1, 1, {TextCell(1000, u"abc")}), {}}, false, u""},
        {"more cells than bytes", {1039, 1, ValuesBody(0x10000, 0x10000, {abc}), {}}, false, u""},
        {"C and R missing", {1039, 1, {1, 0, 0, 0}, {}}, false, u""},
    };
    // Among the refused cases, 0x10000 columns by 0x10000 rows is the sharp one: their product is
    // 2 to the power 32, which is 0 in a DWORD, so a check on a 32-bit product would see no cells
    // at all. Each case gets its own chart, so one result can't reach the next.
    for (const Case& k : cases) {
        IQVDataSource* own = Values({{Num(7)}});
        IQVChart* chart = calcdraw::GetDrawingChart(Chart(*stub, {0, 0, 100, 100}, own, qvChartType(0)), c);
        own->Release();
        ASSERT_TRUE(chart) << k.what;
        // Kept to compare with after a refused record, where the series must still show the data
        // it had.
        const std::u16string before = SeriesData(chart);
        // Three levels: the list 1036, the series 1037 with instance 0, and the data record. For
        // "abc" the cell has 14 bytes and the body 22, so the records come to 30, 38 and 46 bytes
        // from the inside out.
        const SeriesRecord list{1036, 1, {}, {SeriesRecord{1037, 0, {}, {k.data}}}};
        const std::vector<BYTE> bytes = list.Bytes();
        IStream* stream = nullptr;
        ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
        ULONG written = 0;
        stream->Write(bytes.data(), ULONG(bytes.size()), &written);
        // Bytes after the list, so that a reader which goes too far finds something to read and
        // ends at the wrong position instead of being stopped by the end of the stream.
        stream->Write("tail", 4, &written);
        LARGE_INTEGER zero{};
        // Writing left the position at the end, and the reader starts from the current position.
        stream->Seek(zero, STREAM_SEEK_SET, nullptr);
        EXPECT_EQ(calcdraw::ReadSeriesRecords(chart, stream, wb, 0x0101), k.read) << k.what;
        if (k.read) {
            ULARGE_INTEGER at{};
            // A move of zero from the current position only reports it. In the "abc" case it has
            // to be 46, not 50.
            stream->Seek(zero, STREAM_SEEK_CUR, &at);
            EXPECT_EQ(at.QuadPart, bytes.size()) << k.what << ": the reader ends after the list";
        }
        const std::u16string got = SeriesData(chart);
        EXPECT_EQ(got, k.value.empty() ? before : k.value) << k.what;
        stream->Release();
        chart->Release();
    }
}

TEST_F(Servers, ChartsTravelThroughArchivesAndTheClipboard)
{
    IQVDataSource* typed = Values({{Num(3), Num(4)}});
    IQVChart* chart = calcdraw::GetDrawingChart(Chart(*stub, {0, 0, 100, 100}, typed, qvChartType(4)), c);
    typed->Release();
    ASSERT_TRUE(chart);
    // Reads column 0 at the given row. It answers -1 when there is no source or no number, which
    // none of the expected values equals. The chart remains the caller's to release.
    auto valueOf = [](IQVChart* ch, LONG row) {
        IQVDataSource* ds = nullptr;
        ch->get_Data(&ds);
        double d = -1;
        if (ds) {
            VARIANT v;
            VariantInit(&v);
            ds->ValueOf(0, row, &v);
            if (v.vt == VT_R8)
                d = v.dblVal;
            ds->Release();
        }
        return d;
    };

    // The archive form: its size, then the image.
    const std::vector<BYTE> stored = calctest::Store([&](CArchive& ar) { calcdraw::SerializeChartData(chart, wb, ar); });
    ASSERT_GT(stored.size(), 4u);
    IQVChart* fromArchive = calcdraw::GetDrawingChart(Chart(*stub, {0, 0, 50, 50}, nullptr, qvChartType(0)), c);
    calctest::Load(stored, [&](CArchive& ar) { calcdraw::SerializeChartData(fromArchive, wb, ar); });
    EXPECT_EQ(valueOf(fromArchive, 1), 4);
    // Four of the 20 bytes are the size, which still names the whole image, so only 16 bytes of it
    // follow. The load must end with the end-of-file cause and not hand a shortened image to the
    // chart.
    std::vector<BYTE> cut(stored.begin(), stored.begin() + 20);
    EXPECT_EQ(calctest::ArchiveCause([&] {
                  calctest::Load(cut, [&](CArchive& ar) { calcdraw::SerializeChartData(fromArchive, wb, ar); });
              }),
              CArchiveException::endOfFile);
    fromArchive->Release();

    // The clipboard, into a chart of another workbook.
    ASSERT_TRUE(calcdraw::CopyChartToClipboard(chart));
    CSWorkbook* other = NewBook();
    STUB_sheet* otherStub = calcdraw::GetSheetStub(*other->GetSheet(0));
    // The target is made with the other workbook's own context and starts as type 0 without data.
    // Values 3 and type 4 can therefore only have come from the clipboard.
    IQVChart* pasted = calcdraw::GetDrawingChart(Chart(*otherStub, {0, 0, 50, 50}, nullptr, qvChartType(0)),
                                                 otherStub->Context());
    ASSERT_TRUE(calcdraw::PasteChart(pasted, other));
    EXPECT_EQ(valueOf(pasted, 0), 3);
    qvChartType type{};
    pasted->get_ChartType(&type);
    EXPECT_EQ(int(type), 4);
    // Released before its workbook is closed, so that no chart pointer outlives the document it
    // belongs to.
    pasted->Release();
    Close(other);
    chart->Release();
}

TEST_F(Servers, ARangeChartKeepsItsCellsThroughTheArchiveForm)
{
    // The archive form writes the version word 4 over the range source's wide text.
    Enter(*doc, 0, 0, u"1");
    Enter(*doc, 0, 1, u"2");
    // The range is A1:A2 of the first sheet. Unlike typed values, what has to survive here is the
    // reference to the cells, so the test compares the range text and not the numbers.
    IQVDataSource* range = calcdraw::CreateSheetDataSource(wb);
    ASSERT_TRUE(calcdraw::SetSourceRange(range, 0, 0, 0, 0, 1));
    IQVChart* chart = calcdraw::GetDrawingChart(Chart(*stub, {0, 0, 100, 100}, range, qvChartType(0)), c);
    range->Release();
    ASSERT_TRUE(chart);
    const std::vector<BYTE> stored = calctest::Store([&](CArchive& ar) { calcdraw::SerializeChartData(chart, wb, ar); });
    chart->Release();
    IQVChart* back = calcdraw::GetDrawingChart(Chart(*stub, {0, 0, 50, 50}, nullptr, qvChartType(0)), c);
    ASSERT_TRUE(back);
    calctest::Load(stored, [&](CArchive& ar) { calcdraw::SerializeChartData(back, wb, ar); });
    IQVDataSource* ds = nullptr;
    back->get_Data(&ds);
    ASSERT_TRUE(ds);
    BSTR text = nullptr;
    ds->get_DataRange(&text);
    // Uses the BSTR's stored length, so a stray character after the range, even a zero, would make
    // the comparison fail.
    EXPECT_EQ(text ? std::u16string(text, SysStringLen(text)) : std::u16string(), u"Sheet1!A1:A2");
    SysFreeString(text);
    ds->Release();
    back->Release();
}

// The item form puts a fixed string in front of the archive form of the chart. The test checks the
// bytes of that string, and then that loading steps over it and reaches the data.
TEST_F(Servers, AnObjectItemKeepsItsChartsDataAfterAMarker)
{
    IQVDataSource* typed = Values({{Num(3), Num(4)}});
    IQVChart* chart = calcdraw::GetDrawingChart(Chart(*stub, {0, 0, 100, 100}, typed, qvChartType(4)), c);
    typed->Release();
    ASSERT_TRUE(chart);
    EXPECT_TRUE(calcdraw::IsChartObject(chart));
    const std::vector<BYTE> stored = calctest::Store([&](CArchive& ar) { calcdraw::SerializeItemChart(chart, wb, ar); });
    // The archive's Unicode string form of "asdasd", then the chart's data.
    std::vector<BYTE> marker{0xFF, 0xFE, 0xFF, 6};
    for (char ch : std::string("asdasd"))
        marker.insert(marker.end(), {BYTE(ch), 0});
    // Four more bytes are the size of the image, so anything beyond 20 shows that chart data was
    // really stored.
    ASSERT_GT(stored.size(), marker.size() + 4);
    EXPECT_TRUE(std::equal(marker.begin(), marker.end(), stored.begin()));

    IQVChart* back = calcdraw::GetDrawingChart(Chart(*stub, {0, 0, 50, 50}, nullptr, qvChartType(0)), c);
    ASSERT_TRUE(back);
    calctest::Load(stored, [&](CArchive& ar) { calcdraw::SerializeItemChart(back, wb, ar); });
    IQVDataSource* data = nullptr;
    back->get_Data(&data);
    ASSERT_TRUE(data);
    VARIANT v;
    VariantInit(&v);
    data->ValueOf(0, 1, &v);
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_EQ(v.dblVal, 4);
    data->Release();
    back->Release();
    chart->Release();

    // Any other object keeps nothing more.
    EXPECT_FALSE(calcdraw::IsChartObject(nullptr));
    // For a null chart not even the marker is written.
    EXPECT_TRUE(calctest::Store([&](CArchive& ar) { calcdraw::SerializeItemChart(nullptr, wb, ar); }).empty());
}

TEST_F(Servers, ExcelRecordsCarryCellAnchors)
{
    // Through the real exchange with key 0x604: the records hold cells and offsets, and a sheet
    // of another workbook reads them back onto the same places (within a unit).
    const ctx::c_ctx sheetCtx = stub->Context();
    // The corners are placed at fractions of the first column's width and the first row's height,
    // so they fall inside cells. A record holding the cell alone, without the offset in it, would
    // miss by far more than the allowed unit.
    const double w = doc->GetColumnWidth(0), h = doc->GetRowHeight(0);
    const DRect placed{w * 1.5, h * 2.25, w * 4.75, h * 6.5};
    stub->insert(sheetCtx, query<I_base_object>(zoo::create_autoshape(sheetCtx, placed, 1, {})), -1);
    // The sheet's context is const, so the key is put into one derived from it. The reading side
    // below needs the same key in its own context, or the two would not agree on the kind of
    // anchor.
    ctx::c_ctx excel = ctx::c_ctx::method(sheetCtx);
    excel.put_value(calcdraw::key_excel, LONG{1});
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    std::vector<TPtr<I_base_object>> objects = stub->Objects().items();
    ASSERT_TRUE(impex::escher::save(excel, TComPtr<IStream>(stream), iterators::impl::make_simple<object_iterator>(objects)));
    LARGE_INTEGER zero{};
    // Saving left the stream at its end; pasting has to begin at the first record.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    CSWorkbook* other = NewBook();
    STUB_sheet* target = calcdraw::GetSheetStub(*other->GetSheet(0));
    ctx::c_ctx readExcel = ctx::c_ctx::method(target->Context());
    readExcel.put_value(calcdraw::key_excel, LONG{1});
    ASSERT_TRUE(impex::escher::paste(readExcel, TComPtr<IStream>(stream), TPtr<I_root_group>(static_cast<I_root_group*>(target))));
    stream->Release();
    ASSERT_EQ(target->count(), 1);
    const DRect r = query<I_anchor>(target->Objects().at(0))->get_rect(target->Context());
    EXPECT_NEAR(r.x0, placed.x0, 1);
    EXPECT_NEAR(r.y0, placed.y0, 1);
    EXPECT_NEAR(r.x1, placed.x1, 1);
    EXPECT_NEAR(r.y1, placed.y1, 1);
    Close(other);
}

TEST_F(Servers, AMultipleRemovalUndoneReconnectsItsCharts)
{
    // A chart hears its own data grow only while connected: the series follow the columns.
    IQVDataSource* first = Values({{Num(1), Num(2)}});
    IQVDataSource* second = Values({{Num(3), Num(4)}});
    TPtr<I_base_object> a = Chart(*stub, {0, 0, 100, 100}, first, qvChartType(0));
    TPtr<I_base_object> shape = Object({120, 0, 140, 20});
    stub->insert(c, shape, -1);
    TPtr<I_base_object> b = Chart(*stub, {200, 0, 300, 100}, second, qvChartType(0));
    // Works for a chart that has been removed too, because a and b still hold the objects. -1
    // means no chart or no series collection, which differs from a real count.
    auto seriesOf = [&](const TPtr<I_base_object>& o) {
        LONG n = -1;
        if (IQVChart* chart = calcdraw::GetDrawingChart(o, c)) {
            IQVChartSeriesCollection* series = nullptr;
            chart->get_Series(&series);
            if (series) {
                series->get_Count(&n);
                series->Release();
            }
            chart->Release();
        }
        return n;
    };
    // Starts at 1 because column 0 is filled already. Every call of grow writes the next new
    // column to both sources, so the two remain the same size and their charts can be compared.
    LONG column = 1;
    auto grow = [&] {
        for (IQVDataSource* ds : {first, second}) {
            VARIANT v = Num(double(column));
            ds->SetValue(column, 0, v);
        }
        ++column;
    };
    const LONG one = seriesOf(a);
    grow();
    ASSERT_GT(seriesOf(a), one) << "a connected chart follows its data";
    const LONG connected = seriesOf(a);
    EXPECT_EQ(seriesOf(b), connected);

    // The set names the objects in another order than the sheet has them. The undo must put them
    // back as a, shape, b and not in the order of the set.
    Step([&](const ctx::c_ctx& v) { stub->delete_objects(v, Set({b, a, shape})); });
    EXPECT_EQ(stub->count(), 0);
    grow();
    EXPECT_EQ(seriesOf(a), connected) << "a removed chart is disconnected";
    EXPECT_EQ(seriesOf(b), connected);

    doc->Undo();
    EXPECT_EQ(Order(), Ids({a, shape, b}));
    // Being listed on the sheet again is not enough: each object must also have the sheet as its
    // parent.
    for (const auto& o : {a, shape, b})
        EXPECT_EQ(query<I_node>(o)->get_parent()->identity(), static_cast<I_node*>(stub)->identity());
    // The charts also missed a column while they were removed, so the test asks only for more
    // series than before and not for exactly one more.
    grow();
    EXPECT_GT(seriesOf(a), connected) << "the undo reconnects each chart";
    EXPECT_GT(seriesOf(b), connected);

    const LONG back = seriesOf(a);
    doc->Redo();
    grow();
    EXPECT_EQ(seriesOf(a), back) << "the redo disconnects them again";
    EXPECT_EQ(seriesOf(b), back);
    first->Release();
    second->Release();
}

TEST_F(Servers, ImportedItemsBindToThePlaceholdersInOrder)
{
    // Frames marked 0x43003 between plain shapes; two chart items of this sheet, one of another.
    auto frame = [&](const DRect& r) {
        // Makes an empty picture frame and marks it as a place for an OLE object. The mark is set
        // with value 0 and the frame is still bound, so the value need not be different from zero.
        TPtr<I_the_object> f = zoo::create_pic_frame(c, r, 0);
        query<I_properties>(f)->set_property(c, calcdraw::prop_ole_placeholder, c_variant::make<ULONG>(0));
        stub->insert(c, query<I_base_object>(f), -1);
        return query<I_base_object>(f);
    };
    TPtr<I_base_object> shape = Object({0, 0, 10, 10});
    stub->insert(c, shape, -1);
    TPtr<I_base_object> first = frame({20, 30, 120, 90});
    TPtr<I_base_object> plain = Object({0, 100, 10, 110});
    stub->insert(c, plain, -1);
    TPtr<I_base_object> second = frame({200, 30, 260, 70});
    TPtr<I_base_object> spare = frame({300, 30, 360, 70});
    auto chartItem = [&] {
        zoo::ole::I_client_item* item = calcdraw::CreateWorkbookClientItem(c);
        EXPECT_TRUE(item->create_stored_item_embed(CLSID_QVChart, nullptr));
        return item;
    };
    zoo::ole::I_client_item* a = chartItem();
    zoo::ole::I_client_item* other = chartItem();
    zoo::ole::I_client_item* b = chartItem();
    // Each pair is the index of a sheet and an item. With sheet 0 asked for, a goes to the first
    // frame and b to the second; the item of sheet 1 is passed over and uses up no frame. That
    // makes 2 bound and leaves the third frame empty.
    EXPECT_EQ(calcdraw::BindImportedOleItems(*stub, c, 0, {{0, a}, {1, other}, {0, b}}), 2);

    EXPECT_EQ(Order(), Ids({shape, first, plain, second, spare})) << "binding moves nothing";
    for (const auto& [object, item] : {std::pair{first, a}, std::pair{second, b}}) {
        EXPECT_EQ(calcdraw::GetObjectKind(object, c), calcdraw::kind_chart);
        auto part = query<zoo::ole::I_ole_object>(calcdraw::GetDrawingOleObject(object, c));
        ASSERT_TRUE(part);
        // Compares the pointers: the frame must hold the very item it was given, not another one
        // of the same class.
        EXPECT_EQ(part->client_item(), item) << "the items in their order";
    }
    EXPECT_EQ(query<I_anchor>(first)->get_rect(c), (DRect{20, 30, 120, 90})) << "a frame keeps its rectangle";
    EXPECT_EQ(query<I_anchor>(second)->get_rect(c), (DRect{200, 30, 260, 70}));
    EXPECT_FALSE(calcdraw::GetDrawingOleObject(spare, c)) << "a placeholder beyond the items stays";
    EXPECT_FALSE(calcdraw::GetDrawingOleObject(plain, c));
    EXPECT_EQ(calcdraw::BindImportedOleItems(*stub, c, 2, {{0, a}}), 0) << "no item of this sheet";
}

TEST_F(Servers, AChartsItemHandedToAFrameKeepsItsDataConnected)
{
    IQVDataSource* data = Values({{Num(1), Num(2)}});
    TPtr<I_base_object> placed = Chart(*stub, {0, 0, 100, 100}, data, qvChartType(0));
    TPtr<I_the_object> frame = zoo::create_pic_frame(c, {50, 60, 150, 140}, 0);
    query<I_properties>(frame)->set_property(c, calcdraw::prop_ole_placeholder, c_variant::make<ULONG>(0));
    stub->insert(c, query<I_base_object>(frame), -1);

    // Takes the item out of its object and hands it to the caller, while the object leaves the
    // sheet. The item with its chart lives on, ready to be bound to the frame.
    zoo::ole::I_client_item* item = calcdraw::ReleaseObjectItem(*stub, c, placed);
    ASSERT_TRUE(item);
    EXPECT_EQ(stub->index_of(c, placed), -1) << "the placed chart leaves the sheet";
    EXPECT_FALSE(calcdraw::GetDrawingChart(placed, c)) << "and no longer reaches the item";
    EXPECT_FALSE(calcdraw::ReleaseObjectItem(*stub, c, query<I_base_object>(frame))) << "a frame has no item";
    ASSERT_EQ(calcdraw::BindImportedOleItems(*stub, c, 0, {{0, item}}), 1);
    IQVChart* chart = calcdraw::GetDrawingChart(query<I_base_object>(frame), c);
    ASSERT_TRUE(chart);
    auto series = [&] {
        LONG n = -1;
        IQVChartSeriesCollection* all = nullptr;
        chart->get_Series(&all);
        if (all) {
            all->get_Count(&n);
            all->Release();
        }
        return n;
    };
    const LONG before = series();
    VARIANT v = Num(5);
    // Column 1 is new, so a chart that is still connected gains a series. A lost connection during
    // the handover would leave the count as it was.
    data->SetValue(1, 0, v);
    EXPECT_GT(series(), before) << "the chart still hears its data";
    chart->Release();
    data->Release();
    // The emptied object is held until here on purpose of the checks above: the chart works from
    // its new frame while its former holder still exists.
    placed.reset();
}

TEST_F(Servers, ChartRecordsAnswerWhyTheyCouldNotBind)
{
    // An OLE object whose item has no object: an "ole" part without a chart.
    TPtr<I_base_object> empty = query<I_base_object>(CreateItemObjectWithoutChart());
    TPtr<I_base_object> shape = Object({0, 0, 10, 10});
    stub->insert(c, shape, -1);
    TPtr<impex::I_node_map> map = impex::create_node_map(c);
    map->set_node(c, 5, query<I_node>(empty));
    map->set_node(c, 6, query<I_node>(shape));
    // Three bytes that are no image. That does not matter, because each case with this block is
    // answered before the image would be opened; only its not being empty counts.
    const std::vector<BYTE> block{1, 2, 3};
    struct Case {
        CSDoc* sheet;
        DWORD id;
        std::vector<BYTE> block;
        bool withMap;
        int result;
    } cases[] = {
        {doc, 5, {}, true, -1},        // no block
        {nullptr, 5, block, true, -1}, // no sheet
        {doc, 5, block, false, -2},    // no node map
        {doc, 7, block, true, -3},     // no node for the id
        {doc, 6, block, true, -4},     // no OLE part
        {doc, 5, block, true, -5},     // no chart
    };
    for (const Case& k : cases)
        EXPECT_EQ(CSDGSIEChartDataSource(k.sheet, k.id, k.block).Execute(c, k.withMap ? map.get() : nullptr), k.result)
            << k.result;
}

TEST_F(Servers, AChartSheetBindsItsFirstItemAtTheOrigin)
{
    // The sheet has no marked frames, so on a worksheet these items would find no place. Marked as
    // a chart sheet, it gets an object made for the first item, and the second item of the same
    // sheet is left out.
    stub->SetChartSheet(true);
    zoo::ole::I_client_item* first = calcdraw::CreateWorkbookClientItem(c);
    ASSERT_TRUE(first->create_stored_item_embed(CLSID_QVChart, nullptr));
    zoo::ole::I_client_item* second = calcdraw::CreateWorkbookClientItem(c);
    ASSERT_TRUE(second->create_stored_item_embed(CLSID_QVChart, nullptr));
    EXPECT_EQ(calcdraw::BindImportedOleItems(*stub, c, 0, {{0, first}, {0, second}, {1, nullptr}}), 1);
    ASSERT_EQ(stub->count(), 1);
    const DRect r = query<I_anchor>(stub->Objects().at(0))->get_rect(c);
    // The object runs from the origin to the item's own extent in points.
    const DPoint extent = first->get_extent_pt();
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.y0, 0);
    EXPECT_NEAR(r.x1, extent.x, 1e-6);
    EXPECT_NEAR(r.y1, extent.y, 1e-6);
    EXPECT_EQ(calcdraw::GetObjectKind(stub->Objects().at(0), c), calcdraw::kind_chart);
}

TEST_F(Servers, AChartSheetIsSavedReopenedAndMovedBackToAWorksheet)
{
    Enter(*doc, 0, 0, u"x");
    Enter(*doc, 0, 1, u"4");
    Enter(*doc, 0, 2, u"5");
    // A source bound before the chart sheet goes in front keeps reading its own sheet.
    IQVDataSource* range = calcdraw::CreateSheetDataSource(wb);
    ASSERT_TRUE(calcdraw::SetSourceRange(range, 0, 0, 0, 0, 2));
    BSTR text = nullptr;
    // The range text is remembered before the chart sheet is inserted at index 0, which moves the
    // data sheet to index 1. A source that had kept only the number 0 would afterwards point to
    // the wrong sheet.
    range->get_DataRange(&text);
    const std::u16string bound = text ? text : u"";
    SysFreeString(text);
    auto* item = calcdraw::CreateWorkbookClientItem(c);
    ASSERT_TRUE(item->create_stored_item_embed(CLSID_QVChart, nullptr));
    // Only created, not inserted: the new chart sheet below takes the object in.
    TPtr<I_the_object> object = zoo::create_ole(c, {0, 0, 300, 200}, item);
    ASSERT_TRUE(object);
    CSDoc* sheet =
        calcdraw::NewDrawingChartSheet(*wb, wb->MakeObjectName(CLSID_QVChart), query<I_base_object>(object));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(std::u16string(wb->GetSheetName(0).GetString()), u"Orvanta_Chart1");
    EXPECT_EQ(wb->GetActiveSheetIndex(), 0);
    STUB_sheet* chartStub = calcdraw::GetSheetStub(*sheet);
    ASSERT_TRUE(chartStub->ChartSheetChart(chartStub->Context()));
    IQVChart* chart = calcdraw::GetDrawingChart(query<I_base_object>(object), chartStub->Context());
    ASSERT_TRUE(chart);
    chart->put_Data(range);
    chart->CreateColumnChart();
    chart->ChangeType(qvChartType(2), qvChartSubType(0));
    chart->Release();
    range->get_DataRange(&text);
    EXPECT_EQ(std::u16string(text ? text : u""), bound);
    SysFreeString(text);
    range->Release();
    const std::string before = Dump(*wb);
    // The two numbers in A2 and A3 must appear in the dump. Without this the comparison after
    // reopening could succeed with two equally empty charts.
    EXPECT_NE(before.find(" 4 5"), std::string::npos) << before;

    const std::string path = TempPath("chartsheet.qzs");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    CSWorkbook* again = NewBook();
    ASSERT_TRUE(again->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Dump(*again), before);
    ASSERT_TRUE(again->GetSheet(0)->IsChartSheet());
    EXPECT_FALSE(again->GetSheet(1)->IsChartSheet());
    STUB_sheet* reopened = calcdraw::GetSheetStub(*again->GetSheet(0));
    EXPECT_TRUE(reopened->ChartSheetChart(reopened->Context()));

    // Only a chart sheet gives its chart away, and only to a worksheet.
    EXPECT_FALSE(calcdraw::MoveChartToSheet(*again, 1, u"Sheet2"));
    EXPECT_FALSE(calcdraw::MoveChartToSheet(*again, 0, u"orvanta_chart1"));
    const int sheets = again->GetSheetCount();
    ASSERT_TRUE(calcdraw::MoveChartToSheet(*again, 0, u"Sheet1"));
    EXPECT_EQ(again->GetSheetCount(), sheets - 1);
    EXPECT_EQ(again->FindSheetByName(u"Orvanta_Chart1"), -1);
    // With the chart sheet gone, the worksheet moves from index 1 to 0 and is the active one.
    EXPECT_EQ(again->GetActiveSheetIndex(), 0);
    CSDoc* first = again->GetSheet(0);
    EXPECT_FALSE(first->IsChartSheet());
    STUB_sheet* onSheet = calcdraw::GetSheetStub(*first);
    ASSERT_EQ(onSheet->count(), 1);
    EXPECT_EQ(calcdraw::GetObjectKind(onSheet->Objects().at(0), onSheet->Context()), calcdraw::kind_chart);
    Close(again);
}

// Puts one of each kind of object on the sheets, saves, reopens, saves the reopened workbook and
// opens that again. Both reopened workbooks must give the same dump as the first, so a loss in
// either reading or writing shows.
TEST_F(Servers, WorkbookRoundTripKeepsObjectsAndCharts)
{
    Enter(*doc, 0, 0, u"x");
    Enter(*doc, 0, 1, u"4");
    Enter(*doc, 0, 2, u"5");
    const ctx::c_ctx sheetCtx = stub->Context();
    stub->insert(sheetCtx, query<I_base_object>(zoo::create_autoshape(sheetCtx, {10, 20, 110, 80}, 1, {})), -1);
    TPtr<I_the_object> arrow = zoo::create_autoshape(sheetCtx, {150, 20, 250, 60}, 13, {});
    query<I_anchor>(arrow)->set_angle(sheetCtx, 0.5f);
    stub->insert(sheetCtx, query<I_base_object>(arrow), -1);
    IQVDataSource* range = calcdraw::CreateSheetDataSource(wb);
    ASSERT_TRUE(calcdraw::SetSourceRange(range, 0, 0, 0, 0, 2));
    Chart(*stub, {20, 200, 220, 340}, range, qvChartType(0));
    range->Release();
    // A text box, a group of two shapes and a cell comment.
    stub->insert(sheetCtx, query<I_base_object>(zoo::create_text_box(sheetCtx, {300, 20, 400, 60}, u"hello")), -1);
    std::vector<TPtr<I_base_object>> pair{query<I_base_object>(zoo::create_autoshape(sheetCtx, {10, 400, 50, 440}, 1, {})),
                                          query<I_base_object>(zoo::create_autoshape(sheetCtx, {60, 400, 90, 440}, 3, {}))};
    stub->insert(sheetCtx, query<I_base_object>(create_group_object(sheetCtx, iterators::impl::make_simple<object_iterator>(pair))), -1);
    TPtr<I_the_object> note = calcdraw::CreateCommentNote(*stub, sheetCtx, {500, 10, 600, 110}, u"remember");
    ASSERT_TRUE(note);
    CSCell* commented = doc->GetOrCreateCell(5, 5);
    // The cell owns the comment data. The link runs both ways: the comment stores the note's key,
    // and the note's property stores a plain pointer to the comment. The pointer is set last, when
    // the comment is in its final place, and is valid only as long as the cell keeps it.
    commented->SetComment(std::make_unique<CSCommentData>(commented));
    commented->GetComment()->SetNote(calcdraw::CommentKeyOf(query<I_base_object>(note)));
    query<I_properties>(note)->set_property(sheetCtx, calcdraw::prop_cell_comment,
                                            c_variant::make<void*>(commented->GetComment()));
    STUB_sheet* second = calcdraw::GetSheetStub(*wb->GetSheet(1));
    IQVDataSource* typed = Values({{Num(7), Num(8)}});
    Chart(*second, {0, 0, 300, 200}, typed, qvChartType(3));
    typed->Release();
    const std::string before = Dump(*wb);

    const std::string path = TempPath("drawings.qzs");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path))) << (booktest::Shown().empty() ? "" : booktest::U8(booktest::Shown()[0]));
    const auto streams = booktest::ReadStreams(path, {u"DGS", u"Objects"});
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_FALSE(streams.at(u"DGS").empty());

    // An outside reader finds both streams, and a chart record (type 580) in "Objects".
    if (access("/usr/bin/python3", X_OK) == 0) {
        // Error output is joined to the result so that a Python without olefile can be recognised
        // by its message. The checks are then left out and do not fail.
        const std::string cmd = "/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                "print(sorted('/'.join(e) for e in o.listdir())); "
                                "print(o.openstream('Objects').read().hex())\" '" +
                                path + "' 2>&1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        if (out.find("No module named") == std::string::npos) {
            EXPECT_NE(out.find("'DGS'"), std::string::npos) << out;
            EXPECT_NE(out.find("'Objects'"), std::string::npos) << out;
            // The word 0 and then 580 = 0x0244 with the low byte first, written in hex.
            EXPECT_NE(out.find("00004402"), std::string::npos) << "a 580 record header";
        }
    }

    CSWorkbook* again = NewBook();
    ASSERT_TRUE(again->OnOpenDocument(booktest::Path16(path))) << (booktest::Shown().empty() ? "" : booktest::U8(booktest::Shown()[0]));
    EXPECT_EQ(Dump(*again), before);
    {
        // The records carry no interior hit rule: every reopened shape, a group's members too,
        // is given one again, so that a click inside still picks it.
        STUB_sheet* reopened = calcdraw::GetSheetStub(*again->GetSheet(0));
        const ctx::c_ctx rc = reopened->Context();
        int drawings = 0;
        for (const TPtr<I_base_object>& o : reopened->Objects().items()) {
            // A group itself is replaced by its members at any depth, as the rule has to be on the
            // shapes inside.
            std::vector<TPtr<I_base_object>> leaves{o};
            if (TPtr<I_base_object_holder> group = query<I_base_object_holder>(o)) {
                leaves.clear();
                std::unique_ptr<object_iterator> it(iterate_deep(group, true));
                for (; it && !it->is_done(); it->next())
                    leaves.push_back(it->current());
            }
            for (const TPtr<I_base_object>& leaf : leaves) {
                TPtr<I_the_object> shell = query<I_the_object>(leaf);
                TPtr<I_drawing_stub> drawing = query<I_drawing_stub>(shell ? shell->get_shape(rc) : TPtr<I_shape>());
                smart_pointer<I_attributes_wrapper> look =
                    drawing ? drawing->effective_attributes() : smart_pointer<I_attributes_wrapper>();
                // Objects without drawing attributes have nothing to look up and are not counted.
                if (!look)
                    continue;
                ++drawings;
                EXPECT_EQ(look->find(1000, true).value, 1) << "shape type " << leaf->get_shape_type(rc);
            }
        }
        // A lower bound, since other objects on the sheet may have attributes too. It also keeps
        // the loop from passing with nothing checked.
        EXPECT_GE(drawings, 5) << "the rectangle, the arrow, the text box and the group's two";
    }
    const std::string path2 = TempPath("drawings2.qzs");
    // Saves what was loaded, not what was built by the test, so state that only creation sets up
    // can't hide a loss.
    ASSERT_TRUE(again->OnSaveDocument(booktest::Path16(path2)));
    Close(again);
    CSWorkbook* third = NewBook();
    ASSERT_TRUE(third->OnOpenDocument(booktest::Path16(path2)));
    EXPECT_EQ(Dump(*third), before);
    Close(third);
}

} // namespace

namespace {

// Follows one picture from a PNG file into the image pool, into the drawing stream and back. A
// missing conversion tool skips the test.
TEST_F(Servers, APictureSurvivesTheNativeFile)
{
    if (access("/usr/bin/convert", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/convert";
    const std::string png = TempPath("pic.png");
    ASSERT_EQ(std::system(("/usr/bin/convert -size 60x40 xc:'#c03020' '" + png + "' 2>/dev/null").c_str()), 0);
    LONG image = 0;
    TDPoint<double> size{};
    const result32 loaded = load_image(std::u16string(png.begin(), png.end()), 0, image, size);
    // The file is deleted as soon as it is loaded, so everything after this has to work from the
    // pool and not from the path.
    std::remove(png.c_str());
    ASSERT_TRUE(loaded.succeeded());
    ASSERT_NE(image, 0);
    const ctx::c_ctx sheetCtx = stub->Context();
    stub->insert(sheetCtx, query<I_base_object>(zoo::create_image(sheetCtx, {30, 40, 90, 80}, ULONG(image))), -1);
    stub->insert(sheetCtx, query<I_base_object>(zoo::create_autoshape(sheetCtx, {100, 40, 160, 80}, 1, {})), -1);
    const std::string before = Dump(*wb);
    // Makes sure the dump names the picture at all; otherwise the comparison after reopening would
    // prove nothing about it.
    ASSERT_NE(before.find("type 75"), std::string::npos) << before;

    const std::string path = TempPath("picture.qzs");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    {
        const auto streams = booktest::ReadStreams(path, {u"DGS"});
        ASSERT_EQ(streams.count(u"DGS"), 1u);
        const auto& dgs = streams.at(u"DGS");
        const std::string bytes(dgs.begin(), dgs.end());
        // The picture's own PNG goes into the drawing records, its header naming 60 x 40 pixels.
        const size_t png = bytes.find("\x89PNG\r\n\x1a\n");
        ASSERT_NE(png, std::string::npos);
        ASSERT_GE(bytes.size(), png + 24);
        // The numbers are stored with the high byte first: 00 00 00 3C is 60. Each char goes
        // through BYTE because a signed one such as 0x89 would otherwise spread its sign over the
        // upper bits.
        auto be32 = [&](size_t at) {
            return (ULONG(BYTE(bytes[at])) << 24) | (ULONG(BYTE(bytes[at + 1])) << 16) | (ULONG(BYTE(bytes[at + 2])) << 8) |
                   ULONG(BYTE(bytes[at + 3]));
        };
        EXPECT_EQ(bytes.substr(png + 12, 4), "IHDR");
        EXPECT_EQ(be32(png + 16), 60u);
        EXPECT_EQ(be32(png + 20), 40u);
    }
    // An outside reader finds the same picture in the file.
    if (access("/usr/bin/python3", X_OK) == 0) {
        const std::string cmd = "/usr/bin/python3 -c \"import olefile,struct,sys; "
                                "d=olefile.OleFileIO(sys.argv[1]).openstream('DGS').read(); "
                                "i=d.find(b'\\x89PNG'); print('png', *struct.unpack('>II', d[i+16:i+24]))\" '" +
                                path + "' 2>&1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[512];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        if (out.find("No module named") == std::string::npos) {
            EXPECT_NE(out.find("png 60 40"), std::string::npos) << out;
        }
    }
    CSWorkbook* again = NewBook();
    ASSERT_TRUE(again->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Dump(*again), before);
    STUB_sheet* reopened = calcdraw::GetSheetStub(*again->GetSheet(0));
    ASSERT_EQ(reopened->count(), 2);
    // The picture still names an image of the pool.
    TPtr<I_the_object> shell = query<I_the_object>(reopened->Objects().at(0));
    TPtr<I_drawing_stub> drawing =
        query<I_drawing_stub>(shell ? shell->get_shape(reopened->Context()) : TPtr<I_shape>());
    smart_pointer<I_attributes_wrapper> look = drawing ? drawing->effective_attributes() : smart_pointer<I_attributes_wrapper>();
    ASSERT_TRUE(look);
    // The id is not compared with the one from the first load, because the reopened workbook may
    // give the image another one. It only has to be present and not zero.
    const attribute_found picture = look->find(260, true);
    EXPECT_FALSE(picture.missing);
    EXPECT_NE(picture.value, 0);
    const std::string path2 = TempPath("picture2.qzs");
    ASSERT_TRUE(again->OnSaveDocument(booktest::Path16(path2)));
    Close(again);
    CSWorkbook* third = NewBook();
    ASSERT_TRUE(third->OnOpenDocument(booktest::Path16(path2)));
    EXPECT_EQ(Dump(*third), before) << "a second save, the same objects";
    Close(third);
    std::remove(path.c_str());
    std::remove(path2.c_str());
}

} // namespace

