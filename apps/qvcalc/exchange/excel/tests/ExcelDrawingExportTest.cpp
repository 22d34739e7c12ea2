// Drawings written to .xls: the cutting of a sheet's drawing records around its client records,
// and shapes, texts, pictures, groups, a chart and a comment that we write reaching LibreOffice.
#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/ChartPlacement.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ExcelDrawingExport.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/CommentData.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/layout/Iterators.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/richedit/public/RichEdit.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace qvo;

// Drawing records from a readable description.
struct Art {
    // Bytes grow at the end and nothing goes back to patch them, so a record's body has to be
    // complete before its header can state the length.
    std::vector<BYTE> b;
    // Low byte first, as drawing records store numbers: 0xF00A goes out as 0A F0.
    Art& u16(int v)
    {
        b.push_back(BYTE(v));
        b.push_back(BYTE(v >> 8));
        return *this;
    }
    // The low half goes first, so 0xFFFFFFF0 becomes F0 FF FF FF. The value passes through
    // unchecked, which lets a test write a length that no body matches.
    Art& u32(DWORD v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    // Appends an eight-byte header (two bytes of version and instance, two of type, four of body
    // length) and then the body. An empty body leaves just those eight bytes, which is how the
    // client records are made below.
    Art& record(int version, int type, const std::vector<BYTE>& body)
    {
        u16(version).u16(type).u32(DWORD(body.size()));
        b.insert(b.end(), body.begin(), body.end());
        return *this;
    }
    // The version 0xF marks a record whose body is itself made of records; the inner art is
    // finished first and its size becomes this record's length.
    Art& container(int type, const Art& inner) { return record(0xF, type, inner.b); }
    // Splices records in as siblings, with no header of its own, so shapes can stand side by side
    // inside one container.
    Art& then(const Art& more)
    {
        b.insert(b.end(), more.b.begin(), more.b.end());
        return *this;
    }
};

// Builds one shape container. A bare shape takes 24 bytes: 8 for the container's header, 8 for the
// inner record's header, 8 for its two numbers. The client and text records add 8 each and come
// last, so the shape in the first test with both takes 40. These sizes are what the expected piece
// lengths are added up from.
Art Shape(DWORD spid, bool client, bool text, size_t extra = 0)
{
    Art inner = Art().record(0x2, 0xF00A, Art().u32(spid).u32(0xA00).b);
    // Zero bytes of a chosen length, placed ahead of the client record, make the piece that ends
    // there as long as a test wants.
    if (extra)
        inner.record(0x3, 0xF00B, std::vector<BYTE>(extra, 0));
    if (client)
        inner.record(0, 0xF011, {});
    if (text)
        inner.record(0, 0xF00D, {});
    return Art().container(0xF004, inner);
}

// Record ids written, with the lengths of MSODRAWING records, and the client calls between them.
struct Cut {
    // Two parts around a "--" line: first every record in stream order as "id length", then the
    // client calls in the order they came.
    std::string log;
    size_t drawn = 0;
};

// Runs the cutter with a client that notes each call and writes a one-byte 005D record in its
// place. It then walks the finished stream, so the log shows both what was asked of the client and
// where its records landed among the pieces.
Cut CutOf(const std::vector<BYTE>& drawing)
{
    biff::StreamWriter out;
    Cut cut;
    CSExcelDrawingExport::CutDrawing(drawing, out, [&](int shape, bool textBox) {
        cut.log += (textBox ? "text " : "data ") + std::to_string(shape) + "\n";
        out.Record(0x005D, std::vector<BYTE>{0});
    });
    const std::vector<BYTE>& b = out.Bytes();
    std::string records;
    for (size_t at = 0; at + 4 <= b.size();) {
        // The shifts bind tighter than the ors, so each pair is joined low byte first: 5D 00 reads
        // as 0x005D.
        const unsigned id = b[at] | b[at + 1] << 8, len = b[at + 2] | b[at + 3] << 8;
        // Just the drawing records and their continuations count. The client's own 005D bytes stay
        // out, so the sum can be compared with the size of the drawing that went in.
        if (id == 0xEC || id == 0x3C)
            cut.drawn += len;
        char line[32];
        std::snprintf(line, sizeof line, "%04X %u\n", id, len);
        records += line;
        at += 4 + len;
    }
    // The calls were logged while cutting, the records are read afterwards; the records are put in
    // front here.
    cut.log = records + "--\n" + cut.log;
    return cut;
}

TEST(ExcelDrawingCut, EachClientRecordEndsAPieceAndTheRestFollows)
{
    // The first shape in the outer group, with neither client nor text record. No call names it,
    // but it takes number 0, so the shapes after it are numbered from 1.
    const Art patriarch = Shape(1024, false, false);
    const std::vector<BYTE> drawing =
        Art()
            .container(0xF002, Art()
                                   .record(0, 0xF008, Art().u32(4).u32(1027).b)
                                   .container(0xF003, Art()
                                                          .then(patriarch)
                                                          .then(Shape(1025, true, true))
                                                          .container(0xF003, Art().then(Shape(1026, false, false)).then(Shape(1027, true, false)))))
            .b;
    // Expected pieces: 88 bytes are the outer header 8, the 0xF008 record 16, the group header 8,
    // the first shape 24 and shape 1025 up to its client header 32. The next 8 are the text
    // record's header. The last 64 are the nested group's header 8, shape 1026 with 24 and shape
    // 1027 with 32.
    const Cut cut = CutOf(drawing);
    // Every byte of the drawing lies in some record; each one ends with a client record's header.
    EXPECT_EQ(cut.drawn, drawing.size());
    // Shape 1026 has no client record and gets no call, yet it is counted: the shape after it is
    // reported as 3, not 2. The nested group does not restart the numbering.
    EXPECT_EQ(cut.log, "00EC 88\n005D 1\n00EC 8\n005D 1\n00EC 64\n005D 1\n--\n"
                       "data 1\ntext 1\ndata 3\n")
        << cut.log;
}

TEST(ExcelDrawingCut, LongPiecesContinueAndDamageStopsTheWalk)
{
    // The whole drawing is 9080 bytes: 40 for the two container headers and the bare shape, then
    // 9040 for the shape with the 9000 extra bytes. That is one piece, longer than the 8224 bytes
    // a BIFF8 record body may hold.
    const std::vector<BYTE> big =
        Art().container(0xF002, Art().container(0xF003, Art().then(Shape(1024, false, false)).then(Shape(1025, true, false, 9000)))).b;
    const Cut cut = CutOf(big);
    EXPECT_EQ(cut.drawn, big.size());
    // 8224 and 856 add up to the 9080 bytes. The twenty characters compared run to the first digit
    // of the next record's id, so they also show that there is no second continuation record.
    EXPECT_EQ(cut.log.substr(0, 20), "00EC 8224\n003C 856\n0") << cut.log;
    // A length past the end: the bytes go out as they are, no client record is reported.
    const std::vector<BYTE> liar = Art().u16(0xF).u16(0xF002).u32(0xFFFFFFF0).u32(0).b;
    // The twelve bytes are an eight-byte header that claims far more than the four bytes after it.
    const Cut damaged = CutOf(liar);
    EXPECT_EQ(damaged.log, "00EC 12\n--\n");
}

using booktest::Shell;

class ExcelDrawingExportPeer : public drawtest::SheetTest {
protected:
    // Registration is done once for the whole suite; its result decides in SetUp whether the tests
    // run or are skipped.
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        SheetTest::SetUp();
        CSExcelExchange::ResetForTesting();
        // A skip here keeps the test body from running, but TearDown still runs. The folder is
        // named after this check, so it is still empty in that case.
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        folder = TempPath("xls-drawing-out");
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        // With an error code, a folder that cannot be removed raises no exception. The empty check
        // covers the skipped case, where there is nothing to remove.
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
        SheetTest::TearDown();
    }

    // Makes a shape without placing it; the caller puts it on the sheet with move_in or hands it
    // to a group. In these tests type 1 is the rectangle and type 3 the ellipse. Words and angle
    // are set only when given.
    TPtr<I_base_object> Autoshape(const DRect& r, LONG type, const std::u16string& text = {}, double degrees = 0)
    {
        TPtr<I_the_object> o = zoo::create_autoshape(c, r, type, {});
        if (!text.empty())
            if (TPtr<zoo::text::I_text_item> t = query<zoo::text::I_text_item>(o->find_decorator(c, u"text")))
                t->set_plain_text(c, zoo::text::text_buffer(text));
        // The anchor takes radians: 30 degrees become about 0.5236, the number looked for later in
        // LibreOffice's output.
        if (degrees != 0)
            query<I_anchor>(o)->set_angle(c, float(degrees * std::numbers::pi / 180));
        return query<I_base_object>(o);
    }

    // A rectangle with words, a turned ellipse, a text box, a group of two, a picture, a column
    // chart over A1:A3 and a comment on B1.
    void Fill()
    {
        Enter(*doc, 0, 0, u"4");
        Enter(*doc, 0, 1, u"5");
        Enter(*doc, 0, 2, u"6");
        stub->move_in(c, Autoshape({20, 20, 170, 80}, 1, u"Boxed words"), {20, 20, 170, 80});
        stub->move_in(c, Autoshape({220, 20, 330, 90}, 3, {}, 30), {220, 20, 330, 90});
        TPtr<I_the_object> box = zoo::create_text_box(c, {380, 20, 480, 60}, u"Loose text");
        stub->move_in(c, query<I_base_object>(box), {380, 20, 480, 60});
        // These two are not moved onto the sheet one by one: the group is built from them and the
        // group alone is inserted.
        std::vector<TPtr<I_base_object>> pair{Autoshape({20, 120, 60, 160}, 1), Autoshape({80, 120, 120, 160}, 3)};
        TPtr<I_group> group = create_group_object(c, iterators::impl::make_simple<object_iterator>(pair));
        stub->insert(c, query<I_base_object>(group), -1);
        static constexpr unsigned char kPng[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
            0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00,
            0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x44, 0x0C, 0x10,
            0x0A, 0x00, 0x1F, 0xEE, 0x03, 0xFD, 0x8B, 0x5F, 0x14, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
            0x44, 0xAE, 0x42, 0x60, 0x82};
        const std::string png = folder + "/red.png";
        // The stream is a temporary, so the file is closed at the end of this statement and
        // complete before the pool reads it by name.
        std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
        const LONG image = calcdraw::AddPictureFileToPool(qvwin::FromUtf8(png));
        // ASSERT macros return from the function without a value, so Fill has to stay void.
        ASSERT_GT(image, 0);
        TPtr<I_the_object> picture = zoo::create_image(c, {200, 130, 260, 190}, ULONG(image));
        stub->move_in(c, query<I_base_object>(picture), {200, 130, 260, 190});
        auto* item = calcdraw::CreateWorkbookClientItem(c);
        ASSERT_TRUE(item->create_stored_item_embed(CLSID_QVChart, nullptr));
        TPtr<I_the_object> object = calcdraw::CreateItemObject(*stub, {300, 200, 500, 340}, item);
        IQVChart* chart = calcdraw::GetDrawingChart(query<I_base_object>(object), c);
        ASSERT_TRUE(chart);
        IQVDataSource* range = calcdraw::CreateSheetDataSource(wb);
        // The last 2 is the last row, counted from zero, which gives A1:A3: the three numbers
        // entered at the top and the range the LibreOffice check expects.
        ASSERT_TRUE(calcdraw::SetSourceRange(range, 0, 0, 0, 0, 2));
        chart->put_Data(range);
        chart->CreateColumnChart();
        // The range and the chart are held by plain pointers and released by hand, once the chart
        // has its data and its type.
        range->Release();
        chart->Release();
        CSCell* noted = doc->GetOrCreateCell(1, 0);
        // The comment is made for its cell and then moved into it, so the cell owns it from there
        // on.
        auto comment = std::make_unique<CSCommentData>(noted);
        comment->SetText(u"Note text");
        noted->SetComment(std::move(comment));
    }

    static inline bool s_ready = false;
    std::string folder;
};

TEST_F(ExcelDrawingExportPeer, ShapesPicturesGroupsTextsAndChartsReachLibreOffice)
{
    Fill();
    const std::string xls = folder + "/ours.xls";
    // One saved file serves both halves of the test: our own reader first, then LibreOffice.
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(xls)));

    // Our own reader finds every object again.
    CSWorkbook* back = NewBook();
    // Reading into a second workbook means the counts below come from the file and not from the
    // objects Fill left in memory.
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(xls)));
    STUB_sheet* s = calcdraw::GetSheetStub(*back->GetSheet(0));
    ASSERT_TRUE(s);
    int groups = 0, charts = 0, pictures = 0, texts = 0, notes = 0;
    for (const auto& o : s->Objects().items()) {
        const int kind = calcdraw::GetObjectKind(o, s->Context());
        groups += bool(query<I_group>(o));
        charts += kind == calcdraw::kind_chart;
        pictures += kind == 6;
        notes += kind == calcdraw::kind_note;
        // Not every object answers as a shell or has a text decorator; those that don't are passed
        // over. Only the two exact strings count, so lost, doubled or altered words would change
        // the total of 2.
        if (TPtr<I_the_object> shell = query<I_the_object>(o))
            if (TPtr<zoo::text::I_text_item> t = query<zoo::text::I_text_item>(shell->find_decorator(s->Context(), u"text"))) {
                const std::u16string text = zoo::text::buffer_text(t->get_plain_text(s->Context()).get());
                texts += text == u"Boxed words" || text == u"Loose text";
            }
    }
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(charts, 1);
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(texts, 2);
    EXPECT_EQ(notes, 1);
    // Both the cell and its comment are tested for null before the next line reads through them.
    ASSERT_TRUE(back->GetSheet(0)->FindCell(1, 0) && back->GetSheet(0)->FindCell(1, 0)->GetComment());
    EXPECT_EQ(booktest::U8(back->GetSheet(0)->FindCell(1, 0)->GetComment()->GetText()), "Note text");
    Close(back);

    // The checks of our own reader have already run at this point, and a failure among them still
    // fails the test; only the LibreOffice half is left out.
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/soffice";
    const std::string profile = folder + "/profile";
    // The profile lies in the test's own folder, so TearDown removes it together with the
    // converted files.
    booktest::SofficeConvert(profile, {folder + "/ours.xls"}, "fods", folder);
    std::stringstream text;
    // If the converter left no file, nothing is copied and the string stays empty, which the next
    // check reports.
    text << std::ifstream(folder + "/ours.fods").rdbuf();
    const std::string fods = text.str();
    ASSERT_FALSE(fods.empty()) << "/usr/bin/soffice did not convert";
    // Counts opening tags as plain text. The closing tags begin with "</" and don't match.
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = fods.find(what); at != std::string::npos; at = fods.find(what, at + 1))
            ++n;
        return n;
    };
    // LibreOffice anchors the shapes in their cells: each kind once, the group with its two.
    const size_t body = fods.find("<office:body>");
    ASSERT_NE(body, std::string::npos);
    // Only used as the message of a failed check; 3000 characters keep it readable, and a shorter
    // rest is simply taken whole.
    const std::string shown = fods.substr(body, 3000);
    // The rectangle, the turned ellipse, the text box and the two members of the group make five.
    // The picture and the chart are not custom shapes and are counted by their own tags below.
    EXPECT_EQ(count("<draw:custom-shape"), 5u) << shown;
    // The space after the g matters: without it the search would also hit other tags that begin
    // the same way, such as "<draw:gradient".
    const size_t group = fods.find("<draw:g "), groupEnd = fods.find("</draw:g>");
    ASSERT_TRUE(group != std::string::npos && groupEnd > group) << shown;
    EXPECT_EQ(fods.find("<draw:g ", group + 1), std::string::npos);
    const std::string members = fods.substr(group, groupEnd - group);
    size_t inGroup = 0;
    for (size_t at = members.find("<draw:custom-shape"); at != std::string::npos; at = members.find("<draw:custom-shape", at + 1))
        ++inGroup;
    // Together with the five counted above, this leaves three shapes outside the group, so the
    // members were neither lost nor written a second time on their own.
    EXPECT_EQ(inGroup, 2u) << members;
    // One is the turned ellipse, the other the second member of the group.
    EXPECT_EQ(count("draw:type=\"ellipse\""), 2u) << shown;
    // The 30 degrees given in Fill, in radians and with the sign that LibreOffice writes for this
    // direction of turning.
    EXPECT_NE(fods.find("rotate (-0.52359877"), std::string::npos) << shown;
    EXPECT_NE(fods.find("Boxed words"), std::string::npos);
    EXPECT_NE(fods.find("Loose text"), std::string::npos);
    // The picture, and the chart's stand-in picture.
    EXPECT_EQ(count("<draw:image"), 2u);
    EXPECT_EQ(count("<chart:chart "), 1u);
    // The chart still points at its cells, not merely at copied numbers.
    EXPECT_NE(fods.find("Sheet1.A1:Sheet1.A3"), std::string::npos);
    // Its flat ODF leaves comments out; its package holds ours.
    booktest::SofficeConvert(profile, {folder + "/ours.xls"}, "xlsx", folder + "/x");
    const std::string comments = Shell("/usr/bin/unzip -p '" + folder + "/x/ours.xlsx' xl/comments1.xml");
    EXPECT_NE(comments.find("Note text"), std::string::npos) << comments;
}

TEST_F(ExcelDrawingExportPeer, ACommentsCellAndATextBoxsRunsAsLibreOfficeReadsThem)
{
    // A text box whose first word is bold and 20 points, the rest plain; a comment on C2.
    const std::u16string words = u"Loud quiet";
    TPtr<rtf::I_helper> helper = rtf::create_helper(c);
    ASSERT_TRUE(helper);
    // The text goes in before the runs, because the runs name positions in it.
    helper->set_text(zoo::text::text_buffer(words).get());
    std::vector<BYTE> table(2 * rtf::char_run_size);
    // Each pair is a start and an end just past the run. The second run is {4, 10} and begins with
    // the space, which is why " quiet" is looked up with its space further down.
    const UINT32 bounds[][2] = {{0, 4}, {4, UINT32(words.size())}};
    for (UINT32 i = 0; i < 2; ++i) {
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        // The mask names the properties a run states. Bold is in the mask of both runs, so the
        // second one says "not bold" outright instead of leaving it open.
        cf.dwMask = CFM_BOLD | CFM_SIZE;
        cf.dwEffects = i == 0 ? CFE_BOLD : 0;
        // Heights are in twips, twenty to a point: 400 is 20 points and 200 is 10.
        cf.yHeight = i == 0 ? 400 : 200;
        // A table entry is the start in four bytes, the end in four bytes and the character format
        // from byte 8 on. Entries lie char_run_size apart, so offsets must use that constant.
        std::memcpy(table.data() + i * rtf::char_run_size, &bounds[i][0], 4);
        std::memcpy(table.data() + i * rtf::char_run_size + 4, &bounds[i][1], 4);
        std::memcpy(table.data() + i * rtf::char_run_size + 8, &cf, sizeof cf);
    }
    helper->set_char_format_runs(table.data(), 2);
    TPtr<I_the_object> box = zoo::create_text_box(c, {20, 20, 220, 80}, u"");
    // The box is created with empty text; words and formats arrive together as RTF through its
    // text decorator.
    query<zoo::text::I_text_item>(box->find_decorator(c, u"text"))->set_rich_text(c, helper->get_rtf());
    stub->move_in(c, query<I_base_object>(box), {20, 20, 220, 80});
    // The row comes first and both count from zero: (1, 2) is the second row and the third column,
    // the C2 looked for at the end.
    CSCell* noted = doc->GetOrCreateCell(1, 2);
    auto comment = std::make_unique<CSCommentData>(noted);
    comment->SetText(u"On C2");
    noted->SetComment(std::move(comment));
    const std::string xls = folder + "/runs.xls";
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(xls)));

    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/soffice";
    // LibreOffice's .xlsx of our file: the box's runs in its drawing, the comment in its list.
    const std::string profile = folder + "/profile";
    booktest::SofficeConvert(profile, {folder + "/runs.xls"}, "xlsx", folder + "/x");
    const std::string drawing = Shell("/usr/bin/unzip -p '" + folder + "/x/runs.xlsx' xl/drawings/drawing1.xml");
    ASSERT_NE(drawing.find("<xdr:"), std::string::npos) << "/usr/bin/soffice did not convert: " << drawing;
    // Each run with its own properties: the first word bold and 20 points, the rest neither.
    auto runLook = [&](const std::string& words) {
        const size_t t = drawing.find("<a:t>" + words + "</a:t>");
        if (t == std::string::npos)
            return std::string("<none>");
        const size_t r = drawing.rfind("<a:r>", t);
        return r == std::string::npos ? std::string("<none>") : drawing.substr(r, t - r);
    };
    const std::string loud = runLook("Loud"), quiet = runLook(" quiet");
    EXPECT_NE(loud.find(" b=\"1\""), std::string::npos) << drawing;
    // DrawingML gives sizes in hundredths of a point, so 20 points read 2000 and the 10 points of
    // the other run 1000.
    EXPECT_NE(loud.find(" sz=\"2000\""), std::string::npos) << loud;
    ASSERT_NE(quiet, "<none>") << drawing;
    EXPECT_EQ(quiet.find(" b=\"1\""), std::string::npos) << quiet;
    EXPECT_NE(quiet.find(" sz=\"1000\""), std::string::npos) << quiet;
    // The comment stands at C2.
    const std::string comments = Shell("/usr/bin/unzip -p '" + folder + "/x/runs.xlsx' xl/comments1.xml");
    const size_t at = comments.find("<comment ref=\"C2\"");
    ASSERT_NE(at, std::string::npos) << comments;
    // The search starts at the C2 entry, so the same words in an earlier comment would not satisfy
    // it.
    EXPECT_NE(comments.find("On C2", at), std::string::npos) << comments;
}

TEST(ExcelDrawingRecords, OpenLengthsCloseAtTheirEndsAndBlipsCarryTheirKind)
{
    std::vector<BYTE> stream;
    // The first argument holds the header's first four bytes, low byte first: 0xF000000F goes out
    // as 0F 00 00 F0, version and instance before the type.
    BeginDrawingRecord(0xF000000F, 0, stream);
    BeginDrawingRecord(0xF0060000, 4, stream);
    stream.insert(stream.end(), {1, 2, 3, 4});
    EndDrawingRecord(stream);
    EndDrawingRecord(stream);
    EndDrawingRecord(stream); // none open: nothing
    // The outer record was opened with length 0 and reads 12 once closed: the inner header's 8
    // bytes and its 4 bytes of data. The inner one keeps its 4. The third call changes nothing.
    EXPECT_EQ(stream, (std::vector<BYTE>{0x0F, 0, 0x00, 0xF0, 12, 0, 0, 0, 0, 0, 0x06, 0xF0, 4, 0, 0, 0, 1, 2, 3, 4}));

    // This test has no fixture, so it makes and removes its own folder. The process id keeps test
    // processes running at the same time apart.
    const std::string dir = testing::TempDir() + "blips-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        WORD header, type;
        // The bytes the blip should keep. The bitmap goes from 40 to 26 because its 14-byte file
        // header is left off; the other kinds keep the whole file.
        size_t size;
    } cases[] = {
        {"a.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1}, 0x46A0, 0xF01D, 12},
        {"b.bmp", std::vector<BYTE>(40, 'B'), 0x7A80, 0xF01F, 26},
        {"c.png", {0x89, 'P', 'N', 'G', 1, 2}, 0x6E00, 0xF01E, 6},
        // A JPEG without the JFIF header goes out as PNG.
        {"d.jpg", {0xFF, 0xD8, 0xFF, 0xE1, 0, 0}, 0x6E00, 0xF01E, 6},
    };
    for (const auto& k : cases) {
        std::vector<BYTE> bytes = k.bytes;
        // The table fills the bitmap with 'B'; this turns its first two bytes into the "BM" a
        // bitmap file starts with.
        if (k.name[0] == 'b')
            bytes[1] = 'M';
        const std::string path = dir + "/" + k.name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        BlipDescriptor blip;
        ASSERT_TRUE(MakePictureBlip(qvwin::FromUtf8(path), blip)) << k.name;
        EXPECT_EQ(blip.header, k.header) << k.name;
        EXPECT_EQ(blip.type, k.type) << k.name;
        EXPECT_EQ(blip.data.size(), k.size) << k.name;
        std::vector<BYTE> out;
        WriteBlipRecord(out, blip);
        // A record is 8 bytes of header, a 16-byte identifier, one tag byte and then the data. The
        // tag therefore stands at offset 24, right after the identifier, and is 0xFF.
        ASSERT_EQ(out.size(), 8 + 17 + k.size) << k.name;
        EXPECT_EQ(out[8 + 16], 0xFF);
    }
    // The identifier is the data's MD5: "abc" gives 900150983cd24fb0d6963f7d28e17f72.
    std::ofstream(dir + "/abc.png", std::ios::binary) << "abc";
    BlipDescriptor abc;
    ASSERT_TRUE(MakePictureBlip(qvwin::FromUtf8(dir + "/abc.png"), abc));
    EXPECT_EQ(abc.id[0], 0x90);
    EXPECT_EQ(abc.id[15], 0x72);
    BlipDescriptor none;
    // A file that cannot be read gives false instead of an empty blip.
    EXPECT_FALSE(MakePictureBlip(qvwin::FromUtf8(dir + "/missing.png"), none));
    std::filesystem::remove_all(dir);
}

// Fonts numbered by the runs' sizes, so a test sees which run went where.
struct SizeFonts : CSExcelDrawingHost {
    // Twips to points: 200 gives font 10 and 220 gives font 11, so a font number in the output
    // tells which run it came from.
    WORD RunFontIndex(const CHARFORMAT2W& cf) override { return WORD(cf.yHeight / 20); }
    // The host interface asks for this, but the test that uses SizeFonts puts no chart on the
    // sheet, so there is nothing to write.
    void WriteEmbeddedChart(biff::StreamWriter&, IQVChart*, const qvo::DRect&) override {}
};

TEST_F(ExcelDrawingExportPeer, ObjectTextsKeepTheirRunsUpTo1024)
{
    // 1500 one-character runs alternating between 10 and 11 points.
    std::u16string text(1500, u'x');
    TPtr<rtf::I_helper> helper = rtf::create_helper(c);
    ASSERT_TRUE(helper);
    helper->set_text(zoo::text::text_buffer(text).get());
    std::vector<BYTE> table(1500 * rtf::char_run_size);
    // Run i covers the single character from i to i + 1. Even ones are 10 points and odd ones 11,
    // so no two neighbours share a format and could be merged.
    for (UINT32 i = 0; i < 1500; ++i) {
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_SIZE;
        cf.yHeight = LONG(i % 2 ? 220 : 200);
        const UINT32 end = i + 1;
        std::memcpy(table.data() + i * rtf::char_run_size, &i, 4);
        std::memcpy(table.data() + i * rtf::char_run_size + 4, &end, 4);
        std::memcpy(table.data() + i * rtf::char_run_size + 8, &cf, sizeof cf);
    }
    helper->set_char_format_runs(table.data(), 1500);
    TPtr<I_the_object> box = zoo::create_text_box(c, {10, 10, 100, 50}, u"");
    query<zoo::text::I_text_item>(box->find_decorator(c, u"text"))->set_rich_text(c, helper->get_rtf());
    stub->move_in(c, query<I_base_object>(box), {10, 10, 100, 50});
    // A second box with a carriage return inside, to see how line ends are passed on.
    TPtr<I_the_object> plain = zoo::create_text_box(c, {10, 60, 100, 90}, u"one\rtwo");
    stub->move_in(c, query<I_base_object>(plain), {10, 60, 100, 90});
    // A rectangle without words; it must not get an entry in the map.
    TPtr<I_the_object> empty = zoo::create_autoshape(c, {10, 100, 50, 140}, 1, {});
    stub->move_in(c, query<I_base_object>(empty), {10, 100, 50, 140});

    ObjectTextMap map;
    SizeFonts fonts;
    CollectObjectTexts(*wb, map, fonts);
    // Two entries for three objects: the long box and the two-line box.
    EXPECT_EQ(map.Size(), 2u);
    const CSExcelObjectText* many = map.Find(query<I_base_object>(box));
    ASSERT_TRUE(many);
    EXPECT_EQ(many->count, 1500u);
    // Each run takes 8 bytes, beginning with two for the position of its first character and two
    // for its font. The text keeps its full 1500 characters; only the list of runs is cut, to
    // 1024.
    ASSERT_EQ(many->runs.size(), 1024u * 8);
    EXPECT_EQ(many->runs[8 * 1] | many->runs[8 * 1 + 1] << 8, 1);       // the second run starts at 1
    EXPECT_EQ(many->runs[8 * 1 + 2], 11);                                  // in its own font
    // The last of the 1024 places goes to the closing run, which stands at the text's end, so at
    // most 1023 places are left for runs that format characters.
    EXPECT_EQ(many->runs[8 * 1023] | many->runs[8 * 1023 + 1] << 8, 1500); // the closing run
    const CSExcelObjectText* lines = map.Find(query<I_base_object>(plain));
    ASSERT_TRUE(lines);
    // The carriage return has become a line feed in the collected text.
    EXPECT_EQ(lines->text, u"one\ntwo");
    EXPECT_EQ(map.Find(query<I_base_object>(empty)), nullptr);
}

// A text box's runs with a double underline, super- and subscript, outline and shadow get FONT
// records that say so; xlrd reads the same effects. (The text item keeps bold, not a weight of
// its own, so a weight of 600 arrives as bold.)
TEST_F(ExcelDrawingExportPeer, RunFontsKeepDoubleUnderlineEscapementOutlineAndShadow)
{
    const std::u16string words = u"Up down";
    TPtr<rtf::I_helper> helper = rtf::create_helper(c);
    ASSERT_TRUE(helper);
    helper->set_text(zoo::text::text_buffer(words).get());
    std::vector<BYTE> table(2 * rtf::char_run_size);
    // "Up " with its space is the first run and "down" the second, {3, 7}.
    const UINT32 bounds[][2] = {{0, 3}, {3, UINT32(words.size())}};
    for (UINT32 i = 0; i < 2; ++i) {
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        // In RichEdit this one mask covers superscript and subscript alike, so the second run can
        // set CFE_SUBSCRIPT under it.
        cf.dwMask = CFM_SIZE | CFM_SUPERSCRIPT;
        cf.yHeight = 240;
        if (i == 0) {
            cf.dwMask |= CFM_BOLD | CFM_UNDERLINE | CFM_UNDERLINETYPE;
            cf.dwEffects = CFE_SUPERSCRIPT | CFE_UNDERLINE | CFE_BOLD;
            // 3 is RichEdit's double underline. It counts only because CFM_UNDERLINETYPE is in the
            // mask; the effect bit alone says no more than "underlined".
            cf.bUnderlineType = 3;
        } else {
            cf.dwMask |= CFM_OUTLINE | CFM_SHADOW;
            cf.dwEffects = CFE_SUBSCRIPT | CFE_OUTLINE | CFE_SHADOW;
        }
        std::memcpy(table.data() + i * rtf::char_run_size, &bounds[i][0], 4);
        std::memcpy(table.data() + i * rtf::char_run_size + 4, &bounds[i][1], 4);
        std::memcpy(table.data() + i * rtf::char_run_size + 8, &cf, sizeof cf);
    }
    helper->set_char_format_runs(table.data(), 2);
    TPtr<I_the_object> box = zoo::create_text_box(c, {20, 20, 220, 80}, u"");
    query<zoo::text::I_text_item>(box->find_decorator(c, u"text"))->set_rich_text(c, helper->get_rtf());
    stub->move_in(c, query<I_base_object>(box), {20, 20, 220, 80});
    const std::string xls = folder + "/fonts.xls";
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(xls)));

    // Each FONT as "weight escapement underline options".
    std::vector<std::string> fonts;
    const std::vector<BYTE> image = booktest::ReadStreams(xls, {u"Workbook"}).at(u"Workbook");
    biff::RecordWalker walk(image, 0);
    biff::Record r;
    // Stops at the first end-of-file record, so only the workbook's leading block is read, which
    // is where the FONT records stand; the sheets follow after it.
    while (walk.Next(r) && r.id != 0x000A)
        if (r.id == 0x0031) {
            biff::Cursor in(r.data);
            // The fields are read strictly in order: height, options, colour, weight, escapement,
            // underline. The unused ones still have to be read to move the cursor on.
            in.U16();
            const unsigned options = in.U16();
            in.U16();
            const unsigned weight = in.U16(), escapement = in.U16(), underline = in.U8();
            // The mask keeps bits 1 to 5, with outline at 0x10 and shadow at 0x20. The second run
            // has both, which makes the 48 expected below.
            fonts.push_back(std::to_string(weight) + " " + std::to_string(escapement) + " " + std::to_string(underline) +
                            " " + std::to_string(options & 0x3E));
        }
    auto has = [&](const std::string& font) { return std::find(fonts.begin(), fonts.end(), font) != fonts.end(); };
    // Bold is weight 700, 1 is superscript and 2 a double underline. The next line's font is plain
    // 400, 2 for subscript, no underline, outline and shadow.
    EXPECT_TRUE(has("700 1 2 0")) << ::testing::PrintToString(fonts);
    EXPECT_TRUE(has("400 2 0 48")) << ::testing::PrintToString(fonts);

    // Without xlrd the test simply ends here and counts on the records checked above; "ok" is
    // printed only when the import works.
    if (Shell("/usr/bin/python3 -c 'import xlrd' && echo ok") != "ok\n")
        return;
    const std::string script = folder + "/fonts.py";
    std::ofstream(script) << "import sys, xlrd\n"
                             "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                             "for f in b.font_list:\n"
                             "    if f.escapement:\n"
                             "        print(f.escapement, f.underline_type, f.outline, f.shadow)\n";
    // The script prints only fonts with an escapement, which leaves the workbook's ordinary fonts
    // out. Each line gives escapement, underline, outline and shadow, with the superscript run's
    // font first, as it was written first.
    EXPECT_EQ(Shell("/usr/bin/python3 '" + script + "' '" + xls + "'"), "1 2 0 0\n2 0 1 1\n");
}

} // namespace
