// The chart data source over a workbook's cells: orientation and labels from the bound ranges,
// the table's counts and values, its text, its events and its stream.
#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/automation/AutoModule.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/win/Utf.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// An event sink that records the events (id and the first two arguments) and may act on them.
class Sink final : public IDispatch {
public:
    // The cell and the types are filled in only for event 2 with four arguments. Other events keep
    // zeros and VT_EMPTY.
    struct Event {
        DISPID id;
        LONG col, row;
        VARTYPE newType, oldType;
    };
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = riid == IID_IUnknown || riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
        if (!*ppv)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; } // lives on the test's stack
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Counts the calls now in progress. maxDepth goes above 1 only if an event arrives while
        // an earlier one is still being handled.
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        Event e{id, 0, 0, VT_EMPTY, VT_EMPTY};
        if (id == 2 && params && params->cArgs == 4) {
            // Arguments arrive last first.
            e.col = params->rgvarg[3].lVal;
            e.row = params->rgvarg[2].lVal;
            e.newType = params->rgvarg[1].vt;
            e.oldType = params->rgvarg[0].vt;
        }
        // Recorded before the callback runs, so events keep their order of arrival even if the
        // callback causes more. The callback gets the local copy, which stays valid when the
        // vector grows.
        events.push_back(e);
        if (onEvent)
            onEvent(e);
        --depth;
        return S_OK;
    }
    ULONG refs = 0;
    int depth = 0, maxDepth = 0;
    std::vector<Event> events;
    std::function<void(const Event&)> onEvent;
};

class DataSourceTest : public booktest::BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        wb = NewBook();
        sheet = wb->GetSheet(0);
        source = calcdraw::CreateSheetDataSource(wb);
    }
    void TearDown() override
    {
        if (cookie)
            Point()->Unadvise(cookie);
        if (point)
            point->Release();
        // The source was made over the workbook, so it is released while the workbook is still
        // open.
        source->Release();
        Close(wb);
        BookTest::TearDown();
    }
    // Numbers in every cell of the rectangle.
    void Fill(int left, int top, int right, int bottom)
    {
        // Each value tells its own cell, as column * 100 + row counted from zero: column 5, row 2
        // holds 502. The tests use this to see which cell a table position was read from.
        for (int c = left; c <= right; ++c)
            for (int r = top; r <= bottom; ++r)
                Enter(*sheet, c, r, qvwin::FromUtf8(std::to_string(c * 100 + r)).c_str());
    }
    // Looks the events' connection point up on first use and keeps it. The fixture owns that
    // reference and TearDown releases it, so callers must not.
    IConnectionPoint* Point()
    {
        if (!point) {
            IConnectionPointContainer* container = nullptr;
            EXPECT_EQ(source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
            const IID events = qvcom::ParseGuidLiteral("3FB4836E-8A96-434B-A93C-A7A4EBCD5F79");
            EXPECT_EQ(container->FindConnectionPoint(events, &point), S_OK);
            container->Release();
        }
        return point;
    }
    // There is one cookie, so a test can have one listening sink; a second call would lose the
    // first sink's cookie.
    void Listen(Sink& sink) { ASSERT_EQ(Point()->Advise(&sink, &cookie), S_OK); }
    LONG Columns()
    {
        // Starts at -1, which is no possible count, so a call that leaves the result alone cannot
        // pass for an empty table.
        LONG n = -1;
        EXPECT_EQ(source->ColumnCount(&n), S_OK);
        return n;
    }
    LONG Rows()
    {
        LONG n = -1;
        EXPECT_EQ(source->RowCount(&n), S_OK);
        return n;
    }
    // Reads either orientation flag through a pointer to its getter. The result code is not
    // checked: a getter that sets nothing leaves -1, which matches neither 0 nor 1.
    LONG Flag(HRESULT (IQVDataSource::*get)(LONG*))
    {
        LONG v = -1;
        (source->*get)(&v);
        return v;
    }
    std::u16string Range(IQVDataSource* s)
    {
        BSTR b = nullptr;
        s->get_DataRange(&b);
        // A null string gives empty text. The length comes from the BSTR itself, and the text is
        // copied before the BSTR is freed.
        std::u16string text = b ? std::u16string(b, SysStringLen(b)) : std::u16string();
        SysFreeString(b);
        return text;
    }

    CSWorkbook* wb = nullptr;
    CSDoc* sheet = nullptr;
    IQVDataSource* source = nullptr;
    IConnectionPoint* point = nullptr;
    DWORD cookie = 0;
};

TEST_F(DataSourceTest, TheRangeShapeSetsTheOrientation)
{
    // The first range is 10 cells wide and 3 high, so it is transposed into 3 columns of 10 rows.
    // The square range is not, so a range must be strictly wider than tall.
    const struct {
        CSRange range;
        LONG transpose, columns, rows;
    } cases[] = {
        {{0, 0, 9, 2}, 1, 3, 10}, // wider than tall: the series run along rows
        {{0, 0, 2, 9}, 0, 3, 10},
        {{0, 0, 3, 3}, 0, 4, 4},
    };
    for (const auto& c : cases) {
        Fill(c.range.left, c.range.top, c.range.right, c.range.bottom);
        // The same source is bound again for each case, so a flag left over from the transposed
        // first range would show up in the second.
        ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, c.range.left, c.range.top, c.range.right, c.range.bottom));
        EXPECT_EQ(Flag(&IQVDataSource::get_Transpose), c.transpose);
        EXPECT_EQ(Flag(&IQVDataSource::get_MergeVertical), c.transpose);
        EXPECT_EQ(Columns(), c.columns);
        EXPECT_EQ(Rows(), c.rows);
    }
    // The transposed table reads the sheet's rows as its columns.
    VARIANT v;
    ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, 0, 0, 9, 2));
    // Table column 2, row 5 is sheet column 5, row 2 after the transposition, and that cell holds
    // 502.
    ASSERT_EQ(source->ValueOf(2, 5, &v), S_OK);
    EXPECT_EQ(v.vt, VT_R8);
    EXPECT_DOUBLE_EQ(v.dblVal, 5 * 100 + 2);
}

TEST_F(DataSourceTest, LabelsComeFromTextInTheFirstRowAndColumn)
{
    // A B C over four rows: the first row two texts and a number, the first column one text
    // among numbers.
    Fill(0, 0, 2, 3);
    Enter(*sheet, 0, 0, u"Name");
    Enter(*sheet, 1, 0, u"Count");
    // Texts must outnumber numbers. The first row holds "Name", "Count" and 200, two against one,
    // and becomes labels; the first column holds "Name", 1, 2 and 3, one against three, and does
    // not.
    ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, 0, 0, 2, 3));
    int rows = -1, cols = -1;
    source->get_LabelRows(&rows);
    source->get_LabelColumns(&cols);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 0);
    EXPECT_EQ(Columns(), 3);
    EXPECT_EQ(Rows(), 3) << "the label row is not counted";
    // One text and one number: equal counts are no labels.
    Fill(5, 0, 6, 5);
    Enter(*sheet, 5, 0, u"Only");
    // The first row is now "Only" and 600, one of each.
    ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, 5, 0, 6, 5));
    source->get_LabelRows(&rows);
    EXPECT_EQ(rows, 0);
    // Four columns by ten rows with label columns set by hand.
    Fill(10, 0, 13, 9);
    ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, 10, 0, 13, 9));
    EXPECT_EQ(Columns(), 4);
    EXPECT_EQ(Rows(), 10);
    // Labels set by hand take effect without binding again: one label column leaves 3 of 4
    // columns, and one label row leaves 9 of 10 rows.
    source->put_LabelColumns(1);
    source->put_LabelRows(1);
    EXPECT_EQ(Columns(), 3);
    EXPECT_EQ(Rows(), 9);
}

TEST_F(DataSourceTest, AChangedCellTellsTheSinksOnceAndNeverNested)
{
    Fill(0, 0, 1, 3);
    ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, 0, 0, 1, 3));
    Sink sink;
    Listen(sink);
    Enter(*sheet, 5, 5, u"outside");
    EXPECT_TRUE(sink.events.empty()) << "a cell the source does not read";
    Enter(*sheet, 1, 2, u"42");
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].id, 2);
    // The event does not say which cell changed: column and row are -1 and both types are empty,
    // although the cell was column 1, row 2.
    EXPECT_EQ(sink.events[0].col, -1);
    EXPECT_EQ(sink.events[0].row, -1);
    EXPECT_EQ(sink.events[0].newType, VT_EMPTY);
    EXPECT_EQ(sink.events[0].oldType, VT_EMPTY);
    // A sink that changes a watched cell while it is told hears of it afterwards, once.
    sink.events.clear();
    bool changed = false;
    sink.onEvent = [&](const Sink::Event&) {
        if (!changed) {
            // Set before the cell is entered, so the sink changes a cell only once. Without the
            // flag every event would cause another and the test would not end.
            changed = true;
            Enter(*sheet, 0, 1, u"7");
        }
    };
    // The first event makes the sink enter a second cell. Word of that one waits until the first
    // call has returned, which gives two events and a depth of 1.
    Enter(*sheet, 0, 0, u"8");
    EXPECT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.maxDepth, 1) << "no nested event";
}

TEST_F(DataSourceTest, DataRangeTextBindsOrFailsWithoutCreated)
{
    Sink sink;
    Listen(sink);
    // Among the refused texts are an unknown sheet, a range with its corners reversed and a lone
    // cell with no second corner. The source itself writes a single cell as B2:B2.
    for (const char16_t* bad : {u"", u"Nowhere!A1:B2", u"Sheet1!B2:A1", u"Sheet1!A1"}) {
        const std::u16string text = bad;
        BSTR b = SysAllocString(text.c_str());
        EXPECT_EQ(source->put_DataRange(b), E_FAIL) << qvwin::ToUtf8(text);
        SysFreeString(b);
    }
    EXPECT_TRUE(sink.events.empty()) << "no Created";
    BSTR none = nullptr;
    EXPECT_EQ(source->get_DataRange(&none), E_NOTIMPL) << "unbound";
    // The sheet's name is taken from the workbook, so the text is right whatever a new book calls
    // its first sheet.
    const std::u16string name(wb->GetSheetName(0).GetString());
    const std::u16string two = name + u"!A1:A4," + name + u"!C1:C4";
    BSTR b = SysAllocString(two.c_str());
    EXPECT_EQ(source->put_DataRange(b), S_OK);
    SysFreeString(b);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].id, 3) << "Created";
    EXPECT_EQ(qvwin::ToUtf8(Range(source)), qvwin::ToUtf8(two));
    // Two columns of four laid out column by column (MergeVertical cleared).
    source->put_MergeVertical(0);
    IQVAttrSupport* attrs = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&attrs)), S_OK);
    // The flag was changed after the range was bound, so the source is updated before its counts
    // are read.
    EXPECT_EQ(attrs->Update(), S_OK);
    attrs->Release();
    // Side by side, A1:A4 and C1:C4 give two columns of four rows. Stacked, they would give one
    // column of eight.
    EXPECT_EQ(Columns(), 2);
    EXPECT_EQ(Rows(), 4);
}

TEST_F(DataSourceTest, SaveThenLoadGivesTheSameSourceAndDamageIsRefused)
{
    Fill(0, 0, 2, 4);
    ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, 0, 0, 2, 4));
    // The cells hold only numbers, so binding finds no label columns. The 1 read back from the
    // copy can therefore only have come from the stream.
    source->put_LabelColumns(1);
    IStream* stream = nullptr;
    // TRUE ties the memory to the stream, so the last Release frees both.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    IPersistStreamInit* persist = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
    persist->Release();
    LARGE_INTEGER zero{};
    // Saving leaves the position after the data, and Load reads from the current position.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    // The copy is made over the same workbook, because the saved range names its sheet and has to
    // be found there.
    IQVDataSource* copy = calcdraw::CreateSheetDataSource(wb);
    IPersistStreamInit* loader = nullptr;
    ASSERT_EQ(copy->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&loader)), S_OK);
    EXPECT_EQ(loader->Load(stream), S_OK);
    EXPECT_EQ(Range(copy), Range(source));
    int labels = -1;
    copy->get_LabelColumns(&labels);
    EXPECT_EQ(labels, 1);
    stream->Release();

    // A text length beyond the stream's bytes: refused before anything is read or allocated.
    const std::vector<BYTE> damaged = {0xFF, 0xFF, 0xFF, 0x7F, 'A', 0, 1, 0, 0, 0, 0};
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    stream->Write(damaged.data(), ULONG(damaged.size()), nullptr);
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(loader->Load(stream), E_FAIL);
    stream->Release();
    loader->Release();
    copy->Release();
}

// Ranges side by side give the table's columns one after another (B, C, then E); stacked, its
// rows. A sub-range across two ranges keeps one range of each.
TEST_F(DataSourceTest, SeveralRangesReadAsOneTable)
{
    Fill(1, 1, 4, 4);
    const std::u16string name(wb->GetSheetName(0).GetString());
    auto bind = [&](LONG stacked, const std::u16string& text) {
        // Set before the text is bound, so the ranges are laid out in the wanted direction from
        // the start.
        source->put_MergeVertical(stacked);
        BSTR b = SysAllocString(text.c_str());
        EXPECT_EQ(source->put_DataRange(b), S_OK) << qvwin::ToUtf8(text);
        SysFreeString(b);
    };
    auto value = [&](LONG col, LONG row) {
        VARIANT v;
        EXPECT_EQ(source->ValueOf(col, row, &v), S_OK);
        // Anything that is not a number is returned as -1, a value Fill never writes. ValueOf
        // succeeds even for a position outside the table, so only the type tells the two apart.
        return v.vt == VT_R8 ? v.dblVal : -1.0;
    };
    bind(0, name + u"!B2:C4," + name + u"!E2:E4");
    // B2:C4 gives two columns and E2:E4 a third; D is in neither range and is skipped.
    EXPECT_EQ(Columns(), 3);
    EXPECT_EQ(Rows(), 3);
    // Table column 1 is sheet column 2 and table row 0 is sheet row 1, hence 201. Table column 2
    // moves on to the second range, column 4, and row 1 is sheet row 2, hence 402.
    EXPECT_EQ(value(1, 0), 201); // C2
    EXPECT_EQ(value(2, 1), 402); // E3
    EXPECT_EQ(value(3, 0), -1) << "past the last range";
    IQVDataSource* sub = nullptr;
    // The arguments are left, top, right and bottom in table positions. The table's last row is 2,
    // so the bottom of 3 is cut back and the ranges end at row 4 of the sheet.
    ASSERT_EQ(source->SubRange(1, 0, 2, 3, &sub), S_OK);
    EXPECT_EQ(qvwin::ToUtf8(Range(sub)), qvwin::ToUtf8(name + u"!C2:C4," + name + u"!E2:E4"));
    sub->Release();

    bind(1, name + u"!B2:C3," + name + u"!B5:C5");
    EXPECT_EQ(Columns(), 2);
    // Two rows from the first range and one from the second. Table row 2 is past the first range,
    // so it reads row 0 of B5:C5.
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(value(1, 2), 204); // C5
    EXPECT_EQ(value(0, 1), 102); // B3
    EXPECT_EQ(value(2, 0), -1) << "past the range's right column";
}

TEST_F(DataSourceTest, SubRangeIsOneCellOfTheOppositeOrientation)
{
    Fill(0, 0, 3, 5);
    ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, 1, 1, 3, 5));
    IQVDataSource* sub = nullptr;
    ASSERT_EQ(source->SubRange(0, 0, 0, 0, &sub), S_OK);
    const std::u16string name(wb->GetSheetName(0).GetString());
    EXPECT_EQ(qvwin::ToUtf8(Range(sub)), qvwin::ToUtf8(name + u"!B2:B2"));
    LONG t = -1, mine = -1;
    sub->get_Transpose(&t);
    source->get_Transpose(&mine);
    // The source is 3 wide and 5 high, so it is not transposed and the sub-range is. A single cell
    // is square and by its shape would not be, so the flag comes from the parent.
    EXPECT_EQ(t, 1 - mine);
    sub->Release();
    EXPECT_EQ(source->SubRange(0, 0, 1, 1, nullptr), E_POINTER);
}

} // namespace

// The older stream holds its text in the ANSI code page: a sheet named with a character that
// code page places apart from Latin-1 (the euro sign, byte 0x80) still reads back.
TEST_F(DataSourceTest, AnOlderStreamReadsItsTextInTheAnsiCodePage)
{
    wb->RenameSheet(0, u"\u20ACuro");
    Fill(0, 0, 1, 3);
    ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, 0, 0, 1, 3));
    const std::u16string text = Range(source);
    ASSERT_NE(text.find(u'\u20AC'), std::u16string::npos);
    // The stream starts with the text's length in four bytes, low byte first. Only the lowest is
    // filled in, so the text must be shorter than 256 characters.
    std::vector<BYTE> bytes = {BYTE(text.size()), 0, 0, 0};
    for (char16_t ch : text)
        bytes.push_back(ch == u'\u20AC' ? 0x80 : BYTE(ch));
    // Five one-byte settings end the stream. The single 1 among them comes back below as one label
    // column, which the numbers in the cells would not give by themselves.
    for (BYTE flag : {0, 0, 1, 0, 0})
        bytes.push_back(flag);
    IStream* stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    stream->Write(bytes.data(), ULONG(bytes.size()), nullptr);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    IQVDataSource* copy = calcdraw::CreateSheetDataSource(wb);
    // Has to come before Load, which then expects one byte for each character of the text.
    calcdraw::SetStreamVersion(copy, 4);
    IPersistStreamInit* loader = nullptr;
    ASSERT_EQ(copy->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&loader)), S_OK);
    EXPECT_EQ(loader->Load(stream), S_OK);
    EXPECT_EQ(qvwin::ToUtf8(Range(copy)), qvwin::ToUtf8(text));
    int labels = -1;
    copy->get_LabelColumns(&labels);
    EXPECT_EQ(labels, 1);
    loader->Release();
    copy->Release();
    stream->Release();
}

// The container lists its one connection point: the events' point, the same FindConnectionPoint
// gives, then nothing more.
TEST_F(DataSourceTest, TheContainerListsItsOneConnectionPoint)
{
    IConnectionPointContainer* container = nullptr;
    ASSERT_EQ(source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    EXPECT_EQ(container->EnumConnectionPoints(nullptr), E_POINTER);
    IEnumConnectionPoints* points = nullptr;
    ASSERT_EQ(container->EnumConnectionPoints(&points), S_OK);
    IConnectionPoint* got[2] = {nullptr, nullptr};
    ULONG fetched = 0;
    // Two are asked for and one exists, so the result is S_FALSE although a point was delivered.
    // The fetched count tells how many entries of the array are valid.
    EXPECT_EQ(points->Next(2, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    IID events{};
    EXPECT_EQ(got[0]->GetConnectionInterface(&events), S_OK);
    EXPECT_EQ(events, qvcom::ParseGuidLiteral("3FB4836E-8A96-434B-A93C-A7A4EBCD5F79"));
    EXPECT_EQ(got[0], Point());
    got[0]->Release();
    EXPECT_EQ(points->Next(1, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    points->Release();
    container->Release();
}

TEST_F(DataSourceTest, ALivingSourceHoldsTheProgramsLock)
{
    // The fixture's source holds one; a second (and the sub-range it hands out) holds its own
    // until its last release.
    calcauto::CSModule& module = calcauto::CSModule::Get();
    // The count belongs to the whole program, so the test compares with a starting value and does
    // not expect a fixed number.
    const LONG before = module.GetLockCount();
    EXPECT_GE(before, 1);
    IQVDataSource* other = calcdraw::CreateSheetDataSource(wb);
    EXPECT_EQ(module.GetLockCount(), before + 1);
    Fill(0, 0, 1, 1);
    ASSERT_TRUE(calcdraw::SetSourceRange(other, 0, 0, 0, 1, 1));
    IQVDataSource* sub = nullptr;
    ASSERT_EQ(other->SubRange(0, 0, 1, 1, &sub), S_OK);
    EXPECT_EQ(module.GetLockCount(), before + 2);
    // The sub-range is still held, and only one lock goes: it has its own and does not keep its
    // parent alive.
    other->Release();
    EXPECT_EQ(module.GetLockCount(), before + 1);
    sub->Release();
    EXPECT_EQ(module.GetLockCount(), before);
}
