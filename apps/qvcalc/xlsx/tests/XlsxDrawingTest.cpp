/*
 * Checks how drawings, charts, pictures and shape text pass through .xlsx in both directions. For
 * import, a test writes a package, part by part with DrawingPackage or ChartSheetPackage or with a
 * Python script, then opens it in a new workbook and inspects the sheet's objects. For export, it
 * saves a workbook and searches the parts' XML through PartText, or hands the file to another
 * program. Round trips compare the text that Dump makes of workbooks. Relationship ids must exist
 * before the XML quoting them is written, so the package writers create parts first and fill them
 * afterwards.
 */
#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/ChartPlacement.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/xlsx/CommentRuns.h"
#include "apps/qvcalc/xlsx/SheetDrawings.h"
#include "apps/qvcalc/xlsx/TextAccumulator.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"
#include "apps/qvcalc/xlsx/tests/XlsxDrawingFixture.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"
#include "shared/dgxio/props/PropsBase.h"
#include "support/pkgzip/Package.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <vector>

using namespace qvo;

namespace {

// The drawing layer keeps angles in radians while the tests speak degrees: Shape multiplies by kPi
// / 180 and DumpObject by 180 / kPi, so 30 goes in as about 0.5236 and prints as 30 again.
constexpr double kPi = std::numbers::pi;

// Adds what the tests share to the one-sheet fixture: builders that put objects on a sheet,
// writers that make a package by hand, and readers that turn a workbook or a part into text. The
// members wb, doc, stub and c, used here without a declaration, come from the base fixture and
// belong to the book a test starts with. Workbooks from NewBook are separate, and the test closes
// them itself.
class XlsxDrawings : public xlsxtest::SheetWithServers {
protected:
    // Returns the object so that a test can group or remove it later. Type 1 is what a rect
    // geometry reads back as and 3 what an ellipse does, as the import tests below show. The
    // rectangle may run backwards, from right to left and from bottom to top, and the anchor test
    // passes such a one.
    TPtr<I_base_object> Shape(STUB_sheet& sheet, const DRect& r, LONG type, double degrees = 0)
    {
        const ctx::c_ctx ctx = sheet.Context();
        TPtr<I_the_object> o = zoo::create_autoshape(ctx, r, type, {});
        // The turn is set before the object goes onto the sheet; a turn of zero leaves the angle
        // the shape was created with.
        if (degrees != 0)
            query<I_anchor>(o)->set_angle(ctx, float(degrees * kPi / 180));
        sheet.move_in(ctx, query<I_base_object>(o), r);
        return query<I_base_object>(o);
    }

    // A column chart over cells A1:A3 of the sheet.
    void Chart(STUB_sheet& sheet, const DRect& r, int sheetIndex)
    {
        // A fatal assertion here returns from Chart alone, so the calling test goes on. The ASSERT
        // macros also demand a void function, which is why nothing is returned.
        const ctx::c_ctx ctx = sheet.Context();
        // The server's object is embedded in the item first, then the item is wrapped in a sheet
        // object, and the chart interface is asked of that sheet object. The steps depend on each
        // other in this order.
        auto* item = calcdraw::CreateWorkbookClientItem(ctx);
        ASSERT_TRUE(item->create_stored_item_embed(CLSID_QVChart, nullptr));
        TPtr<I_the_object> object = calcdraw::CreateItemObject(sheet, r, item);
        IQVChart* chart = calcdraw::GetDrawingChart(query<I_base_object>(object), ctx);
        ASSERT_TRUE(chart);
        // The source is bound to the sheet with the given index and to the cells from column 0,
        // row 0 to column 0, row 2, which is A1:A3. It is complete before put_Data and before the
        // column chart is created, so the chart is built over cells it can already read.
        IQVDataSource* range = calcdraw::CreateSheetDataSource(wb);
        ASSERT_TRUE(calcdraw::SetSourceRange(range, sheetIndex, 0, 0, 0, 2));
        chart->put_Data(range);
        chart->CreateColumnChart();
        // Gives back the two references the test was handed, the data source's and the chart's.
        // The sheet object stays on the sheet.
        range->Release();
        chart->Release();
    }

    // Objects with kind, shape type, rectangle (whole units), angle, text, members and each
    // chart's type and values.
    static std::string Dump(CSWorkbook& book)
    {
        // Walks the sheets by index and their objects in the order the sheet holds them, so a
        // changed order or nesting shows as a difference between two dumps. Fills, line styles and
        // names are not part of the text; a test that cares for those reads the attributes itself.
        std::ostringstream o;
        for (int i = 0; i < book.GetSheetCount(); ++i) {
            STUB_sheet* stub = calcdraw::GetSheetStub(*book.GetSheet(i));
            const ctx::c_ctx& c = stub->Context();
            o << "sheet " << i << "\n";
            for (const auto& obj : stub->Objects().items())
                DumpObject(o, obj, c, "  ");
        }
        return o.str();
    }
    // Writes one object at the given indent and calls itself for a group's members with two spaces
    // more, so depth in the text is depth in the drawing. A text that is not empty and a chart
    // each add a line below the object's own.
    static void DumpObject(std::ostringstream& o, const TPtr<I_base_object>& obj, const ctx::c_ctx& c,
                           const std::string& indent)
    {
        // The anchor is the source of place and turn for shapes, groups, pictures and charts
        // alike, so the same two calls serve them all.
        const DRect r = query<I_anchor>(obj)->get_rect(c);
        // The remainder in C++ takes the sign of the dividend, so 360 is added and the remainder
        // taken once more to land in 0 to 359. For instance, -30 gives -30 + 360 = 330, and 390
        // gives 30 + 360 = 390 and then 30. A full turn prints as 0.
        const int angle = int(std::lround(query<I_anchor>(obj)->get_angle(c) * 180 / kPi) % 360 + 360) % 360;
        // Corners are rounded to whole units, which hides the small fractions a trip through a
        // file can add. They are printed in the order held, so a rectangle that runs right to left
        // shows the larger x first instead of being put in order.
        o << indent << "kind " << calcdraw::GetObjectKind(obj, c) << " type " << obj->get_shape_type(c) << " rect "
          << std::lround(r.x0) << ',' << std::lround(r.y0) << ',' << std::lround(r.x1) << ',' << std::lround(r.y1)
          << " angle " << angle << "\n";
        // The text sits in a decorator found under the name text. The line is written when there
        // is such a decorator and its plain text is not empty, so an empty text box and a shape
        // without text look alike in the dump.
        if (TPtr<I_the_object> shell = query<I_the_object>(obj))
            if (TPtr<zoo::text::I_text_item> t = query<zoo::text::I_text_item>(shell->find_decorator(c, u"text")))
                if (const std::u16string text = zoo::text::buffer_text(t->get_plain_text(c).get()); !text.empty())
                    o << indent << "  text '" << booktest::U8(text) << "'\n";
        if (TPtr<I_base_object_holder> group = query<I_base_object_holder>(obj)) {
            // The iterator comes as a raw pointer, which the unique_ptr takes over. The loop
            // condition also covers a group that hands out no iterator.
            std::unique_ptr<object_iterator> it(group->iterate());
            for (; it && !it->is_done(); it->next()) {
                TPtr<I_base_object> member;
                it->current(member);
                DumpObject(o, member, c, indent + "  ");
            }
        }
        // The chart pointer is null for an object that is no chart, and the dump of that object
        // ends here. Otherwise it is a counted reference, released at the end of this block.
        if (IQVChart* chart = calcdraw::GetDrawingChart(obj, c)) {
            qvChartType type{};
            chart->get_ChartType(&type);
            o << indent << "  chart type " << int(type) << " values";
            IQVChartSeriesCollection* all = nullptr;
            chart->get_Series(&all);
            // n stays 0 when there is no series collection, so the loop that dereferences the
            // collection does not run and the line ends after the word values.
            LONG n = 0;
            if (all)
                all->get_Count(&n);
            for (LONG s = 0; s < n; ++s) {
                // Series are numbered from 0 to n - 1 and asked for with a VARIANT that carries
                // the number as VT_I4.
                VARIANT index;
                VariantInit(&index);
                index.vt = VT_I4;
                index.lVal = s;
                IQVChartSeries* series = nullptr;
                all->get_Item(index, &series);
                IQVDataSource* data = nullptr;
                // Part 1 of a series' data is its values; part 2, read further down in
                // SeriesOfColumnsOfCellsReadEveryPoint, is its categories or x values. A series
                // that has no data adds nothing to the line.
                if (series && SUCCEEDED(series->get_Data(1, &data)) && data) {
                    LONG cols = 0, rows = 0;
                    data->ColumnCount(&cols);
                    data->RowCount(&rows);
                    // Rows are the outer loop and columns the inner. Numbers alone are printed:
                    // the cells 4, 5 and 6 end the line with values 4 5 6, whichever way the
                    // source lays them out, while an empty or text value is passed over without a
                    // mark.
                    for (LONG y = 0; y < rows; ++y)
                        for (LONG x = 0; x < cols; ++x) {
                            VARIANT v;
                            VariantInit(&v);
                            data->ValueOf(x, y, &v);
                            if (v.vt == VT_R8)
                                o << ' ' << v.dblVal;
                            // Frees what the VARIANT may own, such as the string of a text value,
                            // although such a value is not printed.
                            VariantClear(&v);
                        }
                    data->Release();
                }
                if (series)
                    series->Release();
            }
            if (all)
                all->Release();
            o << "\n";
            chart->Release();
        }
    }

    // Opens the package afresh and compares whole part names, leading slash included. When no part
    // has the name the result is empty, so the tests can ask for text that is not empty to see
    // that a part was written.
    static std::string PartText(const std::string& path, std::u16string_view name)
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        for (pkgzip::Part* part : p->parts())
            if (part->name().str() == name) {
                // The bytes are copied into a string of their own because the package, and the
                // part with it, is let go on return.
                auto bytes = part->stream()->content();
                return std::string(bytes.begin(), bytes.end());
            }
        return {};
    }

    // A package of one sheet whose drawing part holds the anchors given.
    // "@CHART@" in the anchors names the chart part (or any bytes put there), "@LINKn@" the
    // drawing's n-th hyperlink to an outside target of `links`.
    static void DrawingPackage(const std::string& path, const std::string& anchors,
                               const std::string& chartPart = {}, const std::string& theme = {},
                               const std::vector<std::u16string>& links = {})
    {
        // zip_package serves for reading in PartText and for writing here. The tests that write to
        // one path several times remove the file before each call, so that the new parts do not
        // meet those of the previous package.
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        // Kept with its trailing slash because each relationship type is this text plus a word
        // such as worksheet, drawing or chart. The namespace bound to the prefix r in the XML is
        // the same text less its last character, which is what the substr calls below cut off.
        const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        const std::u16string type = u"application/vnd.openxmlformats-officedocument.";
        auto* book = p->create_part(u"/xl/workbook.xml", type + u"spreadsheetml.sheet.main+xml");
        p->relationships().add(book, rel + u"officeDocument");
        // With no theme given the package has no theme part at all, which is a different case from
        // a theme with empty entries. The tests of scheme colours and theme fonts pass one from
        // ThemeWithBodyFont.
        if (!theme.empty()) {
            auto* part = p->create_part(u"/xl/theme/theme1.xml", type + u"theme+xml");
            book->relationships().add(part, rel + u"theme");
            part->stream()->write(theme);
        }
        auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", type + u"spreadsheetml.worksheet+xml");
        // The package chooses the relationship's id when the relationship is added, and the
        // workbook's XML has to quote that very id. Hence all parts and relationships come first
        // and the XML is written at the end.
        const std::string sheetId = booktest::U8(book->relationships().add(sheet, rel + u"worksheet")->id());
        auto* drawing = p->create_part(u"/xl/drawings/drawing1.xml", type + u"drawing+xml");
        const std::string drawingId = booktest::U8(sheet->relationships().add(drawing, rel + u"drawing")->id());
        std::string content = anchors;
        // The part is named and typed as a chart whatever bytes are put in it. The picture tests
        // use this to bring in PNG or metafile bytes as /xl/charts/chart1.xml, which the picture
        // reaches through the relationship id alone.
        if (!chartPart.empty()) {
            auto* chart = p->create_part(u"/xl/charts/chart1.xml", type + u"drawingml.chart+xml");
            const std::string chartId = booktest::U8(drawing->relationships().add(chart, rel + u"chart")->id());
            chart->stream()->write(chartPart);
            // The 7 is the length of the mark @CHART@. The search starts over after each
            // replacement and ends because the id put in does not contain the mark. When no chart
            // part is given this does not run, and a mark in the anchors would go into the XML as
            // it stands.
            for (size_t at = content.find("@CHART@"); at != std::string::npos; at = content.find("@CHART@"))
                content.replace(at, 7, chartId);
        }
        // The marks count from 1 while the vector counts from 0, so links[0] answers to @LINK1@.
        // The closing @ belongs to the mark, which keeps @LINK1@ from matching inside @LINK10@.
        // One relationship is made for each target, however many anchors carry its mark.
        for (size_t i = 0; i < links.size(); ++i) {
            const std::string id = booktest::U8(
                drawing->relationships().add_external(pkgzip::URI(links[i]), pkgzip::URI(rel + u"hyperlink"))->id());
            const std::string mark = "@LINK" + std::to_string(i + 1) + "@";
            for (size_t at = content.find(mark); at != std::string::npos; at = content.find(mark))
                content.replace(at, mark.size(), id);
        }
        // The sheet's name matters: kPeerChart refers to its cells as 'S1'!$A$1:$A$3, and the
        // messages about pictures left out quote S1.
        book->stream()->write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"" + booktest::U8(rel.substr(0, rel.size() - 1)) +
                              "\"><sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"" + sheetId + "\"/></sheets></workbook>");
        // A1, A2 and A3 hold 4, 5 and 6. The chart tests expect exactly these as series values,
        // and the tests of damaged drawings and pictures look for A3 to see that the cells came in
        // regardless. The drawing element comes after sheetData, the order the worksheet schema
        // asks for.
        sheet->stream()->write("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "xmlns:r=\"" + booktest::U8(rel.substr(0, rel.size() - 1)) +
                               "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>4</v></c></row><row r=\"2\"><c r=\"A2\">"
                               "<v>5</v></c></row><row r=\"3\"><c r=\"A3\"><v>6</v></c></row></sheetData>"
                               "<drawing r:id=\"" + drawingId + "\"/></worksheet>");
        // The prefixes xdr, a, c and r are declared once on the root, so the anchors handed in can
        // use them without declarations of their own. The anchors are pasted in unchecked, which
        // lets a test put in XML that is cut short.
        drawing->stream()->write(
            "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
            content + "</xdr:wsDr>");
        // The lowest bit of commit's result is taken as the sign that the package was written. A
        // failure here ends this function alone; the test then goes on and fails at opening the
        // file.
        ASSERT_TRUE(p->commit() & 1);
    }

    // A worksheet of three numbers and, after it, a chart sheet whose drawing holds the anchors
    // (and the chart part).
    static void ChartSheetPackage(const std::string& path, const std::string& anchors, const std::string& chartPart)
    {
        // Builds the same kind of package as DrawingPackage, except that the drawing hangs from
        // the second sheet's part. The first sheet has cells and no drawing, so a chart on the
        // second has to reach across sheets for its values.
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        const std::string ns = booktest::U8(rel.substr(0, rel.size() - 1));
        const std::u16string type = u"application/vnd.openxmlformats-officedocument.";
        auto* book = p->create_part(u"/xl/workbook.xml", type + u"spreadsheetml.sheet.main+xml");
        p->relationships().add(book, rel + u"officeDocument");
        auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", type + u"spreadsheetml.worksheet+xml");
        const std::string sheetId = booktest::U8(book->relationships().add(sheet, rel + u"worksheet")->id());
        // This part is called sheet1.xml too, but in the chartsheets folder, and part names differ
        // as whole paths. The relationship type and the content type both say chartsheet, which
        // sets it apart from a worksheet.
        auto* charts = p->create_part(u"/xl/chartsheets/sheet1.xml", type + u"spreadsheetml.chartsheet+xml");
        const std::string chartsId = booktest::U8(book->relationships().add(charts, rel + u"chartsheet")->id());
        auto* drawing = p->create_part(u"/xl/drawings/drawing1.xml", type + u"drawing+xml");
        const std::string drawingId = booktest::U8(charts->relationships().add(drawing, rel + u"drawing")->id());
        auto* chart = p->create_part(u"/xl/charts/chart1.xml", type + u"drawingml.chart+xml");
        const std::string chartId = booktest::U8(drawing->relationships().add(chart, rel + u"chart")->id());
        chart->stream()->write(chartPart);
        std::string content = anchors;
        for (size_t at = content.find("@CHART@"); at != std::string::npos; at = content.find("@CHART@"))
            content.replace(at, 7, chartId);
        // activeTab counts from 0, so 1 selects C1, the chart sheet. The chart sheet's own view
        // says tabSelected as well, and the two agree.
        book->stream()->write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                              ns + "\"><bookViews><workbookView activeTab=\"1\"/></bookViews><sheets>"
                              "<sheet name=\"S1\" sheetId=\"1\" r:id=\"" + sheetId + "\"/>"
                              "<sheet name=\"C1\" sheetId=\"2\" r:id=\"" + chartsId + "\"/></sheets></workbook>");
        sheet->stream()->write("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                               "<sheetData><row r=\"1\"><c r=\"A1\"><v>4</v></c></row><row r=\"2\"><c r=\"A2\">"
                               "<v>5</v></c></row><row r=\"3\"><c r=\"A3\"><v>6</v></c></row></sheetData></worksheet>");
        // The page margins are in inches; the test reads the four side margins back in pixels. The
        // header and footer margins are there as well but are not checked.
        charts->stream()->write("<chartsheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:r=\"" + ns + "\"><sheetPr/><sheetViews><sheetView tabSelected=\"1\" "
                                "workbookViewId=\"0\"/></sheetViews><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" "
                                "bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/><drawing r:id=\"" + drawingId + "\"/></chartsheet>");
        drawing->stream()->write(
            "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
            "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
            "xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" xmlns:r=\"" + ns + "\">" +
            content + "</xdr:wsDr>");
        // Bit 0 is read as success here too, as in DrawingPackage.
        ASSERT_TRUE(p->commit() & 1);
    }

    // Takes a full path and asks whether the file may be executed, so the shell's search path
    // plays no part in finding the tool.
    static bool Has(const char* path) { return access(path, X_OK) == 0; }
    // Runs the script and returns what it printed, error output included, so that a test can show
    // it when something goes wrong. status receives the raw result of std::system, which on POSIX
    // is a wait status and not the exit code, so callers compare it with 0 and nothing else. A
    // script still running after 120 seconds is stopped by timeout, which then exits with a code
    // other than 0.
    std::string Python(const std::string& script, int* status)
    {
        const std::string file = TempPath("drawing.py");
        // The stream is a temporary and closes at the end of this statement, so the script is
        // complete on disk before the interpreter starts.
        std::ofstream(file) << script;
        const std::string out = TempPath("drawing.out");
        *status = std::system(("/usr/bin/timeout 120 /usr/bin/python3 " + file + " > " + out + " 2>&1").c_str());
        // The output file has a fixed name and is overwritten by the next call in the same test,
        // so its text is read into memory before returning.
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }
    static bool HasOpenpyxl()
    {
        // The interpreter is looked for first, so no process is started where it is missing. The
        // import is tried for real, and its error text is thrown away since a missing module is an
        // ordinary reason to skip.
        return Has("/usr/bin/python3") && std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") == 0;
    }

    // Shapes (one turned), a text box, a group of two and a chart over A1:A3.
    void FillSheet()
    {
        // Enter takes the column and then the row, so these are A1, A2 and A3; FindCell, used
        // further down, takes the row first. The cells are filled before the chart that reads them
        // is made. The sheet ends up with seven objects, the group counting as one: rectangle,
        // ellipse, text box, group, chart, picture and curve. LibreOfficeKeepsOurShapesAndChart
        // counts on that number.
        Enter(*doc, 0, 0, u"4");
        Enter(*doc, 0, 1, u"5");
        Enter(*doc, 0, 2, u"6");
        Shape(*stub, {10, 20, 110, 80}, 1);
        Shape(*stub, {150, 20, 250, 60}, 3, 30);
        // A text box comes from a creator of its own rather than from Shape, and the word hello is
        // what the round trip through LibreOffice looks for.
        TPtr<I_the_object> box = zoo::create_text_box(c, {300, 20, 400, 60}, u"hello");
        stub->move_in(c, query<I_base_object>(box), {300, 20, 400, 60});
        // The two members are created but not moved onto the sheet one by one. The group is built
        // from them and inserted as one object, so the sheet sees the group and reaches the
        // members through it.
        std::vector<TPtr<I_base_object>> pair{query<I_base_object>(zoo::create_autoshape(c, {10, 400, 50, 440}, 1, {})),
                                              query<I_base_object>(zoo::create_autoshape(c, {60, 400, 90, 440}, 3, {}))};
        TPtr<I_group> group = create_group_object(c, iterators::impl::make_simple<object_iterator>(pair));
        stub->insert(c, query<I_base_object>(group), -1);
        Chart(*stub, {20, 200, 220, 340}, 0);
        Picture(*stub, {250, 200, 290, 230});
        // A triangle drawn freehand.
        const TDPoint<double> points[4] = {{450, 100}, {500, 20}, {550, 100}, {450, 100}};
        // There is one kind for each of the four points. The last point repeats the first, (450,
        // 100), which brings the outline back to where it began.
        const LONG kinds[4] = {0, 1, 1, 1};
        TPtr<I_the_object> curve = zoo::create_curve(c, 4, points, kinds, {});
        // create_curve is given points and no rectangle, so the place passed to move_in is the one
        // the curve itself reports.
        stub->move_in(c, query<I_base_object>(curve), query<I_anchor>(curve)->get_rect(c));
    }

    // A 2 by 2 red picture of the image pool at the rectangle.
    void Picture(STUB_sheet& sheet, const DRect& r)
    {
        // The picture is spelled out as bytes so that the test depends on no file beside it; its
        // size of 2 by 2 pixels comes back in the openpyxl test.
        static constexpr unsigned char kPng[] = {
            0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
            0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00,
            0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x44, 0x0C, 0x10,
            0x0A, 0x00, 0x1F, 0xEE, 0x03, 0xFD, 0x8B, 0x5F, 0x14, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
            0x44, 0xAE, 0x42, 0x60, 0x82};
        // The pool takes pictures from files by path, so the bytes go to disk first. The stream is
        // opened as binary to keep them unchanged, and as a temporary it is closed before the pool
        // reads the file.
        const std::string file = TempPath("red.png");
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
        const LONG image = calcdraw::AddPictureFileToPool(qvwin::FromUtf8(file));
        // A picture the pool accepted has a number above 0. Anything else stops here, before an
        // image object is made that refers to no picture.
        ASSERT_GT(image, 0);
        TPtr<I_the_object> picture = zoo::create_image(sheet.Context(), r, ULONG(image));
        sheet.move_in(sheet.Context(), query<I_base_object>(picture), r);
    }

};

// A text box over B(row + 1):C(row + 3), a rectangle whose shape properties hold spPr after the
// geometry, followed by the style element and the text body's content as given.
std::string TextBoxAnchor(int row, const std::string& spPr, const std::string& style, const std::string& txBody)
{
    // The anchor runs from the start of column B to the start of column D, and from the start of
    // the zero-based row to that of row + 3, since the offsets are 0. Callers move on by 4 rows at
    // a time, which leaves an empty row between the boxes and gives the shapes ids of their own:
    // rows 0, 4 and 8 make ids 2, 6 and 10.
    return "<xdr:twoCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
           std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col>"
           "<xdr:colOff>0</xdr:colOff><xdr:row>" + std::to_string(row + 3) + "</xdr:row><xdr:rowOff>0</xdr:rowOff>"
           "</xdr:to><xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(row + 2) + "\" name=\"t\"/>"
           "<xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" +
           spPr + "</xdr:spPr>" + style + "<xdr:txBody>" + txBody + "</xdr:txBody></xdr:sp><xdr:clientData/>"
           "</xdr:twoCellAnchor>";
}

// A theme part: the accent2 colour 123456, Cambria for headings and `body` for the body text.
std::string ThemeWithBodyFont(const std::string& body)
{
    // The tests expect these colours back as COLORREF numbers, whose bytes stand in the order
    // blue, green, red. So accent2 123456 becomes 0x563412, dk2 1F497D becomes 0x7D491F and lt2
    // EEECE1 becomes 0xE1ECEE; a change here has to be made there as well. The style lists are
    // present but empty, so no fill or line can come from the theme's formats.
    return "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"t\"><a:themeElements>"
           "<a:clrScheme name=\"c\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/></a:lt1>"
           "<a:dk2><a:srgbClr val=\"1F497D\"/></a:dk2><a:lt2><a:srgbClr val=\"EEECE1\"/></a:lt2>"
           "<a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1><a:accent2><a:srgbClr val=\"123456\"/></a:accent2>"
           "<a:accent3><a:srgbClr val=\"9BBB59\"/></a:accent3><a:accent4><a:srgbClr val=\"8064A2\"/></a:accent4>"
           "<a:accent5><a:srgbClr val=\"4BACC6\"/></a:accent5><a:accent6><a:srgbClr val=\"F79646\"/></a:accent6>"
           "<a:hlink><a:srgbClr val=\"0000FF\"/></a:hlink><a:folHlink><a:srgbClr val=\"800080\"/></a:folHlink>"
           "</a:clrScheme><a:fontScheme name=\"f\"><a:majorFont><a:latin typeface=\"Cambria\"/><a:ea typeface=\"\"/>"
           "<a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"" + body + "\"/><a:ea typeface=\"\"/>"
           "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"m\"><a:fillStyleLst/><a:lnStyleLst/>"
           "<a:effectStyleLst/><a:bgFillStyleLst/></a:fmtScheme></a:themeElements></a:theme>";
}

TEST_F(XlsxDrawings, AnchorsArePixelsInEmuAndTurnsAreReversed)
{
    // From (11, 12) back to (1, 2) covers the same square as from (1, 2) to (11, 12), 10 pixels
    // each way. The file has to name the upper left corner and a positive size, whichever way the
    // shape was drawn.
    Shape(*stub, {11, 12, 1, 2}, 1, 30); // drawn right to left and bottom to top
    ASSERT_GE(wb->GetSheetCount(), 2);
    CSDoc* second = wb->GetSheet(1);
    // A second sheet with a shape gives the save a second drawing part to write, which the check
    // on ids below needs.
    Shape(*calcdraw::GetSheetStub(*second), {0, 0, 20, 20}, 1);
    const std::string path = TempPath("anchors.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const std::string part = PartText(path, u"/xl/drawings/drawing1.xml");
    // A pixel is 9525 EMU, 914400 to the inch at 96 pixels. The corner (1, 2) becomes 9525 and
    // 19050, and the 10 pixels of width and height become 95250.
    EXPECT_NE(part.find("<xdr:absoluteAnchor><xdr:pos x=\"9525\" y=\"19050\"/><xdr:ext cx=\"95250\" cy=\"95250\"/>"),
              std::string::npos)
        << part;
    // The file counts turns in 60000ths of a degree and the other way round, so 30 degrees become
    // -1800000. Reading turns the sign again, which is why a round trip prints 30.
    EXPECT_NE(part.find("rot=\"-1800000\""), std::string::npos) << part;
    EXPECT_NE(part.find("<a:prstGeom prst=\"rect\""), std::string::npos) << part;
    // Shape ids restart on every sheet.
    EXPECT_NE(part.find("id=\"1\""), std::string::npos);
    EXPECT_NE(PartText(path, u"/xl/drawings/drawing2.xml").find("id=\"1\""), std::string::npos);
    const std::string sheetPart = PartText(path, u"/xl/worksheets/sheet1.xml");
    // The sheet has to name its drawing part through a relationship id; without this element the
    // drawing would be in the package but belong to no sheet.
    EXPECT_NE(sheetPart.find("<drawing r:id=\"rId"), std::string::npos) << sheetPart;
}

TEST_F(XlsxDrawings, ChartNumbersContinueAcrossWorkbooks)
{
    Enter(*doc, 0, 0, u"1");
    Chart(*stub, {0, 0, 200, 100}, 0);
    Chart(*stub, {0, 120, 200, 220}, 0);
    // Reading the next number does not use it up: the first chart saved below still gets this one.
    // It is read rather than assumed because charts saved earlier in the same process have moved
    // the counter on.
    const int first = NextChartNumberForTesting();
    const std::string path = TempPath("charts.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    // The numbers appear in the part names, so the two charts must be in chart parts numbered
    // first and first + 1.
    const std::u16string n1 = qvwin::FromUtf8(std::to_string(first)), n2 = qvwin::FromUtf8(std::to_string(first + 1));
    EXPECT_FALSE(PartText(path, u"/xl/charts/chart" + n1 + u".xml").empty());
    EXPECT_FALSE(PartText(path, u"/xl/charts/chart" + n2 + u".xml").empty());
    const std::string drawing = PartText(path, u"/xl/drawings/drawing1.xml");
    // The frame's name carries the chart's number, while the frame's id is a different count that
    // starts at 1 on the sheet. The two agree only by chance.
    EXPECT_NE(drawing.find("name=\"Chart " + std::to_string(first) + "\""), std::string::npos) << drawing;
    // The frames' ids follow the sheet's one counter.
    EXPECT_NE(drawing.find("id=\"1\" name=\"Chart"), std::string::npos) << drawing;
    EXPECT_NE(drawing.find("id=\"2\" name=\"Chart"), std::string::npos) << drawing;
    const std::string again = TempPath("charts2.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(again)));
    // Two saves of two charts have used four numbers, first to first + 3. The second save of the
    // same workbook takes fresh ones instead of repeating those of the first, so its first chart
    // is number first + 2.
    EXPECT_EQ(NextChartNumberForTesting(), first + 4);
    EXPECT_FALSE(PartText(again, u"/xl/charts/chart" + qvwin::FromUtf8(std::to_string(first + 2)) + u".xml").empty());
}

TEST_F(XlsxDrawings, ObjectsReadBackAsTheyWereWritten)
{
    FillSheet();
    // The dump is taken before the save, so that anything the save itself changes in the open
    // workbook cannot slip into the expected text.
    const std::string before = Dump(*wb);
    const std::string path = TempPath("objects.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    // The file is read into a second workbook while the first stays open, so what is compared has
    // come through the file and not from memory.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Dump(*back), before);
    Close(back);
}

TEST_F(XlsxDrawings, GroupsKeepChartsAndEmptyFramesSaveNothing)
{
    Enter(*doc, 0, 0, u"1");
    Chart(*stub, {0, 0, 200, 100}, 0);
    // The chart is already on the sheet, so it is taken from there. The smart pointers keep both
    // objects alive while they belong neither to the sheet nor to a group.
    TPtr<I_base_object> chart = stub->Objects().at(0);
    TPtr<I_base_object> shape = Shape(*stub, {0, 120, 50, 160}, 1);
    std::vector<TPtr<I_base_object>> pair{chart, shape};
    // Both are taken off the sheet before the group is made. Otherwise they would be on the sheet
    // twice, once by themselves and once as members.
    stub->remove(c, chart);
    stub->remove(c, shape);
    stub->insert(c, query<I_base_object>(create_group_object(c, iterators::impl::make_simple<object_iterator>(pair))), -1);
    // A frame whose object never came (an object of a server that is not here).
    ASSERT_TRUE(calcdraw::CreateItemObject(*stub, {300, 0, 400, 100}, nullptr));
    const std::string path = TempPath("grouped.xlsx");
    // When the save fails, the first message the program has shown is printed with the failure, if
    // there is one.
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path))) << (booktest::Shown().empty() ? "" : booktest::U8(booktest::Shown()[0]));
    const std::string drawing = PartText(path, u"/xl/drawings/drawing1.xml");
    const size_t group = drawing.find("<xdr:grpSp>");
    // The searches below start from this position, so the test ends here if there is no group in
    // the part.
    ASSERT_NE(group, std::string::npos) << drawing;
    // The chart is a member with its own place; the frame of nothing keeps its place as a shape.
    const size_t frame = drawing.find("<xdr:graphicFrame>", group);
    // A frame that is not found gives npos, the largest size_t, and fails this comparison too. So
    // the line checks both that the frame exists and that it stands before the group closes.
    EXPECT_LT(frame, drawing.find("</xdr:grpSp>")) << drawing;
    // The chart's 200 by 100 pixels are 1905000 by 952500 EMU, and the search starts at the frame,
    // so another object's place cannot answer for it.
    EXPECT_NE(drawing.find("<a:off x=\"0\" y=\"0\"/><a:ext cx=\"1905000\" cy=\"952500\"/>", frame), std::string::npos);
    // The empty frame began at x = 300, which is 300 * 9525 = 2857500 EMU.
    EXPECT_NE(drawing.find("<xdr:absoluteAnchor><xdr:pos x=\"2857500\" y=\"0\"/>"), std::string::npos) << drawing;
    // With no server object behind the frame there is nothing to embed, so the sheet must not
    // announce one.
    EXPECT_EQ(PartText(path, u"/xl/worksheets/sheet1.xml").find("oleObject"), std::string::npos);
}

TEST_F(XlsxDrawings, AnchorsOfEveryKindImport)
{
    // The shape states no place of its own, so the anchor around it is the only source of its
    // rectangle. It is an ellipse, which tells it apart from the connector that becomes a
    // rectangle.
    const std::string sp = "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"s\"/><xdr:cNvSpPr/></xdr:nvSpPr>"
                           "<xdr:spPr><a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>";
    const std::string cxn = "<xdr:cxnSp><xdr:nvCxnSpPr><xdr:cNvPr id=\"3\" name=\"c\"/><xdr:cNvCxnSpPr/></xdr:nvCxnSpPr>"
                            "<xdr:spPr><a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:cxnSp>";
    // Writes one corner of an anchor. Columns and rows count from 0 and the offsets are in EMU:
    // column 2 with an offset of 95250 is 10 pixels into C, and row 4 is row 5 of the sheet.
    auto marker = [](const char* tag, int col, int colOff, int row, int rowOff) {
        return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" +
               std::to_string(colOff) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
               std::to_string(rowOff) + "</xdr:rowOff></xdr:" + tag + ">";
    };
    // A graphic frame whose content is a diagram and not a chart. It stands in the middle of the
    // anchors below, so a reader that gives up at it would lose the one that follows.
    const std::string diagram = "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"4\" name=\"d\"/>"
                                "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData "
                                "uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\"/></a:graphic>"
                                "</xdr:graphicFrame>";
    const std::string path = TempPath("anchors-in.xlsx");
    DrawingPackage(path,
                   // C5 plus 10 pixels, 100 by 50
                   "<xdr:oneCellAnchor>" + marker("from", 2, 95250, 4, 0) +
                       "<xdr:ext cx=\"952500\" cy=\"476250\"/>" + sp + "<xdr:clientData/></xdr:oneCellAnchor>"
                       // (100, 100)-(300, 200) whatever the columns
                       "<xdr:absoluteAnchor><xdr:pos x=\"952500\" y=\"952500\"/><xdr:ext cx=\"1905000\" "
                       "cy=\"952500\"/>" + sp + "<xdr:clientData/></xdr:absoluteAnchor>"
                       // a connector from B2 to D4 keeps its place as a rectangle
                       "<xdr:twoCellAnchor>" + marker("from", 1, 0, 1, 0) + marker("to", 3, 0, 3, 0) + cxn +
                       "<xdr:clientData/></xdr:twoCellAnchor>"
                       // a diagram imports nothing, and the anchor after it still comes in
                       "<xdr:twoCellAnchor>" + marker("from", 0, 0, 0, 0) + marker("to", 1, 0, 1, 0) + diagram +
                       "<xdr:clientData/></xdr:twoCellAnchor>"
                       "<xdr:twoCellAnchor>" + marker("from", 0, 0, 10, 0) + marker("to", 1, 0, 12, 0) + sp +
                       "<xdr:clientData/></xdr:twoCellAnchor>");
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    CSDoc* sheet = book->GetSheet(0);
    STUB_sheet* s = calcdraw::GetSheetStub(*sheet);
    const ctx::c_ctx& cc = s->Context();
    // Five anchors went in and four objects come out, the diagram being the one dropped. The
    // indices below therefore count objects, not anchors: index 3 is the fifth anchor.
    ASSERT_EQ(s->count(), 4);
    auto rect = [&](int i) { return query<I_anchor>(s->Objects().at(i))->get_rect(cc); };
    // The starts of columns and rows are asked of the sheet, so the test does not depend on how
    // wide a column happens to be.
    const double c5x = calcdraw::ColumnStart(2, *sheet), c5y = calcdraw::RowStart(4, *sheet);
    // The expected rectangles follow from the anchors at 9525 EMU to the pixel: 952500 by 476250
    // is 100 by 50, and an absolute corner at 952500 with a width of 1905000 runs from 100 to 300.
    // Type 3 is the ellipse and 1 the rectangle.
    struct Case {
        int index;
        DRect expected;
        LONG type;
    } cases[] = {
        {0, {c5x + 10, c5y, c5x + 110, c5y + 50}, 3},
        {1, {100, 100, 300, 200}, 3},
        {2, {calcdraw::ColumnStart(1, *sheet), calcdraw::RowStart(1, *sheet), calcdraw::ColumnStart(3, *sheet),
             calcdraw::RowStart(3, *sheet)},
         1},
        {3, {0, calcdraw::RowStart(10, *sheet), calcdraw::ColumnStart(1, *sheet), calcdraw::RowStart(12, *sheet)}, 3},
    };
    for (const Case& k : cases) {
        const DRect r = rect(k.index);
        // The tolerance allows for floating-point arithmetic and nothing more; an error of a
        // single EMU, about 0.0001 pixel, would fail.
        EXPECT_NEAR(r.x0, k.expected.x0, 1e-6) << k.index;
        EXPECT_NEAR(r.y0, k.expected.y0, 1e-6) << k.index;
        EXPECT_NEAR(r.x1, k.expected.x1, 1e-6) << k.index;
        EXPECT_NEAR(r.y1, k.expected.y1, 1e-6) << k.index;
        EXPECT_EQ(s->Objects().at(k.index)->get_shape_type(cc), k.type) << k.index;
    }
    Close(book);
}

// A shape the part marks hidden (as a comment's placeholder rectangle is) stays on the sheet
// but widens no printed extent and is not drawn; it is saved hidden again.
TEST_F(XlsxDrawings, HiddenShapesPrintNothingAndStayHidden)
{
    // The two shapes differ in the id and the hidden mark alone, so whatever treats them
    // differently must go by that mark.
    auto sp = [](int id, bool hidden) {
        return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"s\"" +
               (hidden ? " hidden=\"1\"" : "") + "/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rect\">"
               "<a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></xdr:spPr></xdr:sp>";
    };
    // Both corners of an anchor are written without offsets here, so a shape ends exactly where
    // its last column and row begin.
    auto marker = [](const char* tag, int col, int row) {
        return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
               std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + tag + ">";
    };
    // The hidden shape spans A1 to the start of K51, the visible one B2 to the start of C5. If the
    // hidden one counted, the extent would be far larger than the visible shape and the three
    // cells need.
    const std::string path = TempPath("hidden-shape.xlsx");
    DrawingPackage(path, "<xdr:twoCellAnchor>" + marker("from", 0, 0) + marker("to", 10, 50) + sp(2, true) +
                             "<xdr:clientData/></xdr:twoCellAnchor><xdr:twoCellAnchor>" + marker("from", 1, 1) +
                             marker("to", 2, 4) + sp(3, false) + "<xdr:clientData/></xdr:twoCellAnchor>");
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    CSDoc* sheet = book->GetSheet(0);
    STUB_sheet* s = calcdraw::GetSheetStub(*sheet);
    ASSERT_EQ(s->count(), 2);
    const ctx::c_ctx& cc = s->Context();
    // The mark is kept as a property on the object, in the order of the anchors: the first is
    // hidden, the second is not.
    EXPECT_TRUE(query<I_properties>(s->Objects().at(0))->has_property(cc, prop_hidden));
    EXPECT_FALSE(query<I_properties>(s->Objects().at(1))->has_property(cc, prop_hidden));
    // The visible shape ends where column index 2 and row index 4 begin, and the cells reach no
    // further than A3, so nothing but the hidden shape could push the extent past these numbers.
    int col = 0, row = 0;
    sheet->GetContentExtent(col, row);
    EXPECT_LE(col, 2) << "the hidden shape reaches column K";
    EXPECT_LE(row, 4) << "the hidden shape reaches row 51";
    const std::string again = TempPath("hidden-shape-again.xlsx");
    ASSERT_TRUE(book->OnSaveDocument(booktest::Path16(again)));
    const std::string drawing = PartText(again, u"/xl/drawings/drawing1.xml");
    // The first and the last place found are the same when the mark occurs once, but also when it
    // does not occur at all, since both are then npos. The check after this one rules out the
    // second case.
    EXPECT_EQ(drawing.find("hidden=\"1\""), drawing.rfind("hidden=\"1\"")) << drawing;
    EXPECT_NE(drawing.find("hidden=\"1\""), std::string::npos) << drawing;
    Close(book);
}

TEST_F(XlsxDrawings, GroupsKeepShapesAndNestedGroupsButNoFrames)
{
    // Places and sizes are in the units of the group's child space, not in EMU; the square of 100
    // units means something only through the group around it.
    auto sp = [](int id, int x, int y) {
        return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(id) + "\" name=\"s\"/><xdr:cNvSpPr/></xdr:nvSpPr>"
               "<xdr:spPr><a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\"/><a:ext cx=\"100\" cy=\"100\"/></a:xfrm><a:prstGeom prst=\"rect\"/></xdr:spPr></xdr:sp>";
    };
    // Child space 0-1000 onto the anchor's 100 x 100 pixels: a member at 500 lands at 50.
    const std::string group =
        "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"1\" name=\"g\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr>"
        "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"952500\" cy=\"952500\"/><a:chOff x=\"0\" y=\"0\"/>"
        "<a:chExt cx=\"1000\" cy=\"1000\"/></a:xfrm></xdr:grpSpPr>" + sp(2, 0, 0) +
        "<xdr:grpSp><xdr:nvGrpSpPr><xdr:cNvPr id=\"3\" name=\"h\"/><xdr:cNvGrpSpPr/></xdr:nvGrpSpPr><xdr:grpSpPr>"
        "<a:xfrm><a:off x=\"500\" y=\"500\"/><a:ext cx=\"500\" cy=\"500\"/><a:chOff x=\"500\" y=\"500\"/>"
        "<a:chExt cx=\"500\" cy=\"500\"/></a:xfrm></xdr:grpSpPr>" + sp(4, 500, 500) + "</xdr:grpSp>"
        "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"5\" name=\"c\"/><xdr:cNvGraphicFramePr/>"
        "</xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData uri=\"u\"/></a:graphic></xdr:graphicFrame></xdr:grpSp>";
    const std::string path = TempPath("groups-in.xlsx");
    // The anchor and the outer group both say 952500 EMU, so the group fills its 100 by 100
    // pixels. Its child space is 1000 units, making a unit a tenth of a pixel, and the first
    // square of 100 units is 10 pixels wide. The inner group maps 500 to 1000 onto itself, so its
    // square at 500 lands at 50 and ends at 60.
    DrawingPackage(path, "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"952500\" cy=\"952500\"/>" + group +
                             "<xdr:clientData/></xdr:absoluteAnchor>");
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    const std::string dump = Dump(*book);
    // The whole dump is compared, so it also shows that nothing was written for the graphic frame,
    // the group's last child. Kind 0 with type 203 is how a group prints, kind 2 with type 1 a
    // rectangle.
    EXPECT_EQ(dump, "sheet 0\n"
                    "  kind 0 type 203 rect 0,0,100,100 angle 0\n"
                    "    kind 2 type 1 rect 0,0,10,10 angle 0\n"
                    "    kind 0 type 203 rect 50,50,100,100 angle 0\n"
                    "      kind 2 type 1 rect 50,50,60,60 angle 0\n")
        << dump;
    Close(book);
}

TEST_F(XlsxDrawings, DamagedDrawingPartsLoseNothingElse)
{
    // A complete anchor of 10 by 10 pixels that can be read on its own. Both cases begin with it,
    // so the count afterwards shows whether the damage behind it reached back to it.
    const std::string good = "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"95250\" cy=\"95250\"/>"
                             "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"s\"/><xdr:cNvSpPr/></xdr:nvSpPr>"
                             "<xdr:spPr/></xdr:sp><xdr:clientData/></xdr:absoluteAnchor>";
    // Numbers out of range, a chart whose relationship is missing, an unknown element: the good
    // anchor still comes in. A part cut short brings no object, and the cells stay.
    const struct {
        std::string anchors;
        LONG objects;
    } cases[] = {
        {good + "<xdr:absoluteAnchor><xdr:pos x=\"-999999999999999999999\" y=\"x\"/><xdr:graphicFrame>"
                "<a:graphic><a:graphicData uri=\"u\"><c:chart r:id=\"nothere\"/></a:graphicData></a:graphic>"
                "</xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor><xdr:other/>",
         1},
        {good + "<xdr:absoluteAnchor><xdr:pos", 0},
    };
    // The second case is cut off inside a tag, and DrawingPackage still adds the closing root
    // element after it. The part is then not well-formed, and even the good anchor before the cut
    // is given up: 0 objects, not 1.
    for (const auto& k : cases) {
        const std::string path = TempPath("damaged.xlsx");
        // The cases share one path, and a package left by the first must not be opened again for
        // the second.
        std::filesystem::remove(path);
        DrawingPackage(path, k.anchors);
        CSWorkbook* book = NewBook();
        // Opening has to succeed in both cases; a drawing that cannot be read is no reason to
        // refuse the workbook.
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(calcdraw::GetSheetStub(*book->GetSheet(0))->count(), k.objects) << k.anchors;
        // FindCell takes the row first, so (2, 0) is A3, the last of the three cells, with the
        // value 6.
        CSCell* cell = book->GetSheet(0)->FindCell(2, 0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->GetValue().GetDouble(), 6);
        Close(book);
    }
}

// A chart part as peers write it: references with and without a cache.
const std::string kPeerChart =
    "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart><c:plotArea>"
    "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
    "<c:val><c:numRef><c:f>'S1'!$A$1:$A$3</c:f></c:numRef></c:val></c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
    "</c:barChart><c:catAx><c:axId val=\"1\"/><c:scaling/><c:delete val=\"0\"/><c:axPos val=\"b\"/>"
    "<c:crossAx val=\"2\"/></c:catAx><c:valAx><c:axId val=\"2\"/><c:scaling/><c:delete val=\"0\"/>"
    "<c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea></c:chart></c:chartSpace>";

// A chart frame of 200 by 100 pixels over A1:A3.
const std::string kPeerChartFrame =
    "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"1905000\" cy=\"952500\"/>"
    "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr><xdr:cNvPr id=\"2\" name=\"c\"/>"
    "<xdr:cNvGraphicFramePr/></xdr:nvGraphicFramePr><xdr:xfrm/><a:graphic><a:graphicData "
    "uri=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:chart r:id=\"@CHART@\"/>"
    "</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor>";

TEST_F(XlsxDrawings, ChartsOfPeersReadTheirCells)
{
    const std::string path = TempPath("peer-chart.xlsx");
    // The series in this chart part has a formula and no cached numbers, so the values can come
    // from nowhere but the sheet's cells.
    DrawingPackage(path, kPeerChartFrame, kPeerChart);
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    const std::string dump = Dump(*book);
    // Kind 8 is how a chart prints in the dump. The frame of 1905000 by 952500 EMU gives the 200
    // by 100 pixels of the rectangle.
    EXPECT_NE(dump.find("kind 8"), std::string::npos) << dump;
    EXPECT_NE(dump.find("rect 0,0,200,100"), std::string::npos) << dump;
    EXPECT_NE(dump.find("values 4 5 6"), std::string::npos) << dump;
    Close(book);
}

// A chart sheet's part is no worksheet: its drawing's chart becomes the sheet's chart, on a
// chart sheet, and reads the worksheet's cells; its view's selection makes it the active sheet.
TEST_F(XlsxDrawings, ChartSheetsShowTheirCharts)
{
    const std::string path = TempPath("chart-sheet.xlsx");
    ChartSheetPackage(path, kPeerChartFrame, kPeerChart);
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(book->GetSheetCount(), 2);
    EXPECT_FALSE(book->GetSheet(0)->IsChartSheet());
    EXPECT_TRUE(book->GetSheet(1)->IsChartSheet());
    EXPECT_EQ(book->GetSheet(1)->GetSheetName(), u"C1");
    EXPECT_EQ(book->GetActiveSheetIndex(), 1) << "the chart sheet's view is the selected one";
    // The chart belongs to the second sheet's drawing and must not turn up on the worksheet whose
    // cells it reads.
    EXPECT_EQ(calcdraw::GetSheetStub(*book->GetSheet(0))->count(), 0);
    const std::string dump = Dump(*book);
    // The text joins the sheet's heading to the object's line, so the chart has to be the first
    // object of sheet 1 and not merely somewhere in the workbook.
    EXPECT_NE(dump.find("sheet 1\n  kind 8"), std::string::npos) << dump;
    EXPECT_NE(dump.find("values 4 5 6"), std::string::npos) << dump;
    // It prints within its own page margins (0.7 inch at the sides, 0.75 above and below: 67 and
    // 72 pixels), as a worksheet does; it kept the workbook's, a tenth of its width narrower.
    EXPECT_EQ(book->GetSheet(1)->GetMargins(), (std::array<int, 4>{67, 72, 67, 72}));
    Close(book);
    // A chart sheet's drawing without a chart keeps its shape on a worksheet.
    const std::string shapeOnly = TempPath("chart-sheet-shape.xlsx");
    // The chart part is still in the package and related to the drawing, but no anchor carries the
    // @CHART@ mark, so no frame refers to it. What the sheet becomes thus depends on what the
    // drawing shows, not on the presence of a chart part.
    ChartSheetPackage(shapeOnly,
                      "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"95250\" cy=\"95250\"/>"
                      "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"s\"/><xdr:cNvSpPr/></xdr:nvSpPr>"
                      "<xdr:spPr/></xdr:sp><xdr:clientData/></xdr:absoluteAnchor>",
                      kPeerChart);
    book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(shapeOnly)));
    EXPECT_FALSE(book->GetSheet(1)->IsChartSheet());
    EXPECT_EQ(calcdraw::GetSheetStub(*book->GetSheet(1))->count(), 1);
    Close(book);
}

// A chart's frame on the sheet draws no outline: the chart area's line is its only frame (the
// framed picture style gave the frame a black hairline over it). The chart area of a part
// without a line takes the chart style's grey.
TEST_F(XlsxDrawings, ChartFramesDrawNoOutlineOfTheirOwn)
{
    const std::string path = TempPath("chart-frame.xlsx");
    DrawingPackage(path, kPeerChartFrame, kPeerChart);
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* s = calcdraw::GetSheetStub(*book->GetSheet(0));
    ASSERT_EQ(s->Objects().items().size(), 1u);
    const TPtr<I_base_object> frame = s->Objects().at(0);
    const auto attrs = frame->get_attributes();
    ASSERT_TRUE(attrs);
    // The frame's line switch comes from the sheet object, while the chart area's comes from the
    // chart inside it, read below. They are two lines that could be drawn over each other, so both
    // are put in one text and compared together.
    const attribute_found line = attrs->find(dgxio::attr::line_on, true);
    IQVChart* chart = calcdraw::GetDrawingChart(frame, s->Context());
    ASSERT_TRUE(chart);
    IChartArea* area = nullptr;
    chart->get_ChartArea(&area);
    // The chart area is a reference of its own and outlives the chart pointer the test lets go
    // here.
    chart->Release();
    ASSERT_TRUE(area);
    // The attributes are reached in three steps: the area gives its attribute support, that gives
    // an IUnknown, and that gives the attribute set. If a step fails, the set stays null and the
    // numbers below keep -1, which shows in the compared text.
    IQVAttrSupport* support = nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    if (SUCCEEDED(area->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support &&
        SUCCEEDED(support->GetAttributtes(&unknown)) && unknown)
        unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set));
    LONG_PTR on = -1, colour = -1;
    if (set) {
        set->GetAttribute1(DRAWATTR_LINE_ON, &on);
        set->GetAttribute1(DRAWATTR_LINE_COLOR, &colour);
    }
    // The references are given back in the reverse of the order they were got, and those that were
    // not got are skipped as null.
    for (IUnknown* u : {static_cast<IUnknown*>(set), unknown, static_cast<IUnknown*>(support), static_cast<IUnknown*>(area)})
        if (u)
            u->Release();
    char look[64];
    // A frame without the line attribute prints a dash in place of the word line, so an absent
    // attribute and one that is off give different texts.
    std::snprintf(look, sizeof look, "frame %s %ld, area %ld %06lX", line.missing ? "-" : "line", long(line.value),
                  long(on), long(colour));
    // The three bytes of 8C8C8C are equal, so the blue-first order of a COLORREF makes no
    // difference to how this grey prints.
    EXPECT_STREQ(look, "frame line 0, area 1 8C8C8C");
    Close(book);
}

// A workbook's chart prints its texts in the theme's body font where its part names none (it
// printed them in Arial beside the cells' Calibri).
TEST_F(XlsxDrawings, ChartTextsTakeTheThemesBodyFont)
{
    // A face that is neither the chart's nor the workbook's usual choice is named as the theme's
    // body font, so finding it in the axes shows that it came from the theme part.
    const std::string theme = ThemeWithBodyFont("Carlito");
    const std::string path = TempPath("chart-font.xlsx");
    DrawingPackage(path, kPeerChartFrame, kPeerChart, theme);
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* s = calcdraw::GetSheetStub(*book->GetSheet(0));
    ASSERT_EQ(s->Objects().items().size(), 1u);
    IQVChart* chart = calcdraw::GetDrawingChart(s->Objects().at(0), s->Context());
    ASSERT_TRUE(chart);
    // Returns the name of an element's font and takes over the element's reference, so an axis
    // must not be used after being passed in. A failure at any step gives an empty name.
    // SysFreeString accepts null, so the string needs no check; the interfaces do.
    auto face = [](auto* element) {
        std::u16string name;
        IQVFont* f = nullptr;
        BSTR b = nullptr;
        if (element && SUCCEEDED(element->get_Font(&f)) && f && SUCCEEDED(f->get_Name(&b)) && b)
            name.assign(b, SysStringLen(b));
        SysFreeString(b);
        if (f)
            f->Release();
        if (element)
            element->Release();
        return name;
    };
    IQVChartAxis* values = nullptr;
    IQVChartAxis* categories = nullptr;
    // Both axes are fetched before the chart is let go, and each is a reference of its own that
    // the lambda releases.
    chart->get_ValueAxis(&values);
    chart->get_CategoryAxis(&categories);
    chart->Release();
    EXPECT_EQ(face(values), u"Carlito");
    EXPECT_EQ(face(categories), u"Carlito");
    Close(book);
}

// The sheet places objects in pixels, the chart lays itself out in points: a frame of 200 by 100
// pixels is a chart of 150 by 75 points (5292 by 2646 hundredths of a millimetre). Given the
// pixels as points, the chart was laid out a third larger and shrunk into its frame, and its
// 10-point texts printed at 7.5.
TEST_F(XlsxDrawings, AChartIsLaidOutAtItsFramesSize)
{
    const std::string path = TempPath("chart-size.xlsx");
    DrawingPackage(path, kPeerChartFrame, kPeerChart);
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* s = calcdraw::GetSheetStub(*book->GetSheet(0));
    ASSERT_EQ(s->count(), 1);
    IQVChart* chart = calcdraw::GetDrawingChart(s->Objects().at(0), s->Context());
    ASSERT_TRUE(chart);
    float width = 0, height = 0;
    // The size is asked of the chart itself, in points: 200 pixels at 96 to the inch are 200 * 72
    // / 96 = 150 points.
    chart->GetWidth(MAP_MODE{}, &width);
    chart->GetHeight(MAP_MODE{}, &height);
    EXPECT_NEAR(width, 150, 0.5);
    EXPECT_NEAR(height, 75, 0.5);
    IOleObject* ole = nullptr;
    SIZEL extent{};
    // The same size is checked a second time through OLE, where an extent is given in hundredths
    // of a millimetre: 150 / 72 * 2540 is about 5291.7, and 75 points give about 2645.8. The
    // tolerance of 2 takes in the rounding.
    ASSERT_EQ(chart->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
    ole->GetExtent(DVASPECT_CONTENT, &extent);
    ole->Release();
    chart->Release();
    EXPECT_NEAR(extent.cx, 5292, 2);
    EXPECT_NEAR(extent.cy, 2646, 2);
    Close(book);
}

TEST_F(XlsxDrawings, DrawingAndChartPartsValidate)
{
    // The schemas are looked for in the source tree, so the test skips where it runs without that
    // tree as well as where the tool is missing.
    const std::string data = std::string(qv_source_root) + "/data/ooxml/";
    if (!Has("/usr/bin/xmllint") || access((data + "dml-spreadsheetDrawing.xsd").c_str(), R_OK) != 0)
        GTEST_SKIP() << "/usr/bin/xmllint or the schemas are not there";
    // The filled sheet has a text box, a group, a chart, a picture and a freehand curve, so the
    // schemas are put to work on the markup of each of these.
    FillSheet();
    // The number has to be read before the save, because it names the chart part the save is going
    // to write.
    const int chart = NextChartNumberForTesting();
    const std::string path = TempPath("valid.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const struct {
        std::u16string part;
        const char* schema;
    } parts[] = {{u"/xl/drawings/drawing1.xml", "dml-spreadsheetDrawing.xsd"},
                 {u"/xl/charts/chart" + qvwin::FromUtf8(std::to_string(chart)) + u".xml", "dml-chart.xsd"},
                 {u"/xl/worksheets/sheet1.xml", "sml.xsd"}};
    for (const auto& p : parts) {
        const std::string file = TempPath("part.xml");
        std::ofstream(file) << PartText(path, p.part);
        const std::string out = TempPath("xmllint.out");
        // xmllint exits with 0 only for a part that is well-formed and fits the schema. Its
        // messages go to a file, which is read back and shown with the part's name on failure.
        const int rc = std::system(("/usr/bin/xmllint --noout --schema '" + data + p.schema + "' '" + file + "' > '" +
                                    out + "' 2>&1").c_str());
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        EXPECT_EQ(rc, 0) << booktest::U8(p.part) << "\n" << text.str();
    }
}

TEST_F(XlsxDrawings, OpenpyxlReadsOurChartsAndWritesOnesWeRead)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    FillSheet();
    const std::string path = TempPath("ours.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const std::string other = TempPath("theirs.xlsx");
    int status = 0;
    // The script does two jobs in one run. It opens the saved workbook and prints what it finds
    // there, then writes a second workbook for the program to read. The picture in the second
    // depends on Pillow being there; the script prints with picture when it was added, and the
    // test looks for that phrase before expecting one.
    const std::string out = Python(
        "import openpyxl\n"
        "from openpyxl.chart import BarChart, Reference\n"
        "wb = openpyxl.load_workbook('" + path + "')\n"
        "ws = wb.active\n"
        "print('charts', len(ws._charts))\n"
        "for c in ws._charts:\n"
        "    print('tag', c.tagname, 'series', len(c.series))\n"
        "    ref = c.series[0].val.numRef\n"
        "    print('ref', ref.f, 'values', [p.v for p in ref.numCache.pt])\n"
        "print('images', len(ws._images), [(i.width, i.height) for i in ws._images])\n"
        "wb2 = openpyxl.Workbook()\n"
        "s = wb2.active\n"
        "for v in (7, 8, 9): s.append([v])\n"
        "ch = BarChart()\n"
        "ch.add_data(Reference(s, min_col=1, min_row=1, max_row=3))\n"
        "s.add_chart(ch, 'C5')\n"
        "try:\n"
        "    from PIL import Image as P\n"
        "    from openpyxl.drawing.image import Image\n"
        "    P.new('RGB', (4, 3), 'blue').save('" + other + ".png')\n"
        "    s.add_image(Image('" + other + ".png'), 'J2')\n"
        "    print('with picture')\n"
        "except ImportError:\n"
        "    pass\n"
        "wb2.save('" + other + "')\n",
        &status);
    // The printed text goes with each failure, since it holds the script's own error message.
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("charts 1"), std::string::npos) << out;
    EXPECT_NE(out.find("tag barChart series 1"), std::string::npos) << out;
    // These values come from the cache in the saved chart part, not from the cells, so the save
    // must have written the numbers along with the reference.
    EXPECT_NE(out.find("ref 'Sheet1'!$A$1:$A$3 values [4.0, 5.0, 6.0]"), std::string::npos) << out;
    // The size openpyxl reports is the picture's own 2 by 2 pixels, not the 40 by 30 of the frame
    // it is stretched over on the sheet.
    EXPECT_NE(out.find("images 1 [(2, 2)]"), std::string::npos) << out;
    CSWorkbook* theirs = NewBook();
    ASSERT_TRUE(theirs->OnOpenDocument(booktest::Path16(other)));
    const std::string dump = Dump(*theirs);
    EXPECT_NE(dump.find("kind 8"), std::string::npos) << dump;
    EXPECT_NE(dump.find("values 7 8 9"), std::string::npos) << dump;
    if (out.find("with picture") != std::string::npos) {
        EXPECT_NE(dump.find("kind 6"), std::string::npos) << dump;
    }
    std::filesystem::remove(other + ".png");
    // Anchored at C5, one cell from its corner.
    CSDoc* sheet = theirs->GetSheet(0);
    // Object 0 is the chart, since the picture, when there is one, comes after it. C5 is column
    // index 2 and row index 4.
    const DRect r = query<I_anchor>(calcdraw::GetSheetStub(*sheet)->Objects().at(0))->get_rect(
        calcdraw::GetSheetStub(*sheet)->Context());
    EXPECT_NEAR(r.x0, calcdraw::ColumnStart(2, *sheet), 1e-6);
    EXPECT_NEAR(r.y0, calcdraw::RowStart(4, *sheet), 1e-6);
    Close(theirs);
}

// A chart whose series are cells of a later sheet (openpyxl writes references without cached
// values, as report writers do with hidden data sheets) shows those cells: the sheet's drawing
// was read before the later sheet's cells, and the chart printed empty.
TEST_F(XlsxDrawings, ChartsReadCellsOfLaterSheets)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("later-sheet.xlsx");
    int status = 0;
    // The chart sits on the first sheet, Report, and refers to data_1, which is created after it
    // and hidden. Reading the sheets in order thus meets the chart before its cells, and being
    // hidden must not keep the cells from being read.
    const std::string out = Python(
        "import openpyxl\n"
        "from openpyxl.chart import BarChart, Reference\n"
        "wb = openpyxl.Workbook()\n"
        "front = wb.active\n"
        "front.title = 'Report'\n"
        "data = wb.create_sheet('data_1')\n"
        "data.sheet_state = 'hidden'\n"
        "for v in (4, 5, 6): data.append([v])\n"
        "ch = BarChart()\n"
        "ch.add_data(Reference(data, min_col=1, min_row=1, max_row=3))\n"
        "front.add_chart(ch, 'B2')\n"
        "wb.save('" + path + "')\n",
        &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    const std::string dump = Dump(*book);
    EXPECT_NE(dump.find("kind 8"), std::string::npos) << dump;
    EXPECT_NE(dump.find("values 4 5 6"), std::string::npos) << dump;
    // The chart was laid out with the cells' values: its value axis scales to them (a chart laid
    // out without values takes a scale up to 110).
    STUB_sheet* stub = calcdraw::GetSheetStub(*book->GetSheet(0));
    // The list is checked before front() is called on it, which is undefined for an empty list.
    ASSERT_FALSE(stub->Objects().items().empty());
    IQVChart* chart = calcdraw::GetDrawingChart(stub->Objects().items().front(), stub->Context());
    ASSERT_TRUE(chart);
    IQVChartAxis* values = nullptr;
    // The result is kept and tested after the release, because a failed ASSERT returns at once and
    // would skip whatever follows it.
    const HRESULT axis = chart->get_ValueAxis(&values);
    chart->Release();
    ASSERT_EQ(axis, S_OK);
    double top = 0;
    values->get_MaxValue(&top);
    values->Release();
    // The largest value is 6, so a scale fitted to the cells ends a little above it and well under
    // 10, while one made without values would fail the upper bound.
    EXPECT_GT(top, 0);
    EXPECT_LT(top, 10);
    Close(book);
}

// Data labels linked to their source (openpyxl writes them without a format of their own) show
// the values as their cells do: "$3,750" for a cell formatted "$"#,##0; they showed 3750.
TEST_F(XlsxDrawings, LinkedDataLabelsShowTheirCellsFormat)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("label-format.xlsx");
    int status = 0;
    // The two cells carry the number format and the labels are merely switched on, so the dollar
    // sign and the comma have to come from the cells.
    const std::string out = Python(
        "import openpyxl\n"
        "from openpyxl.chart import BarChart, Reference\n"
        "from openpyxl.chart.label import DataLabelList\n"
        "wb = openpyxl.Workbook()\n"
        "ws = wb.active\n"
        "for v in (3750, 2336): ws.append([v])\n"
        "for r in (1, 2): ws.cell(r, 1).number_format = '\"$\"#,##0'\n"
        "ch = BarChart()\n"
        "ch.add_data(Reference(ws, min_col=1, min_row=1, max_row=2))\n"
        "ch.dataLabels = DataLabelList()\n"
        "ch.dataLabels.showVal = True\n"
        "ws.add_chart(ch, 'C2')\n"
        "wb.save('" + path + "')\n",
        &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* stub = calcdraw::GetSheetStub(*book->GetSheet(0));
    ASSERT_FALSE(stub->Objects().items().empty());
    IQVChart* chart = calcdraw::GetDrawingChart(stub->Objects().items().front(), stub->Context());
    ASSERT_TRUE(chart);
    // The chart is drawn into an enhanced metafile, and the labels are read from the texts
    // recorded there. This tests what is shown and not a stored format. The chart is needed for
    // the drawing and can be released right after it.
    HENHMETAFILE emf = drawtest::DrawnChart(chart);
    chart->Release();
    ASSERT_TRUE(emf);
    // The texts are copied out before the metafile is deleted.
    const std::vector<std::u16string> texts = drawtest::PictureTexts(emf);
    DeleteEnhMetaFile(emf);
    for (const char16_t* label : {u"$3,750", u"$2,336"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << booktest::U8(label);
    Close(book);
}

// A chart whose series are cells of formulas (squares of a column, as WithTwoCharts has them;
// openpyxl stores the formulas without values) is laid out with their values: it was read
// before the workbook's formulas were calculated, so that series was laid out empty, the value
// axis scaled to the other series alone and the area of squares was not drawn.
TEST_F(XlsxDrawings, ChartsOfFormulaCellsAreLaidOutWithTheirValues)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("formula-series.xlsx");
    int status = 0;
    // Column A gets r + 4 for r from 1 to 6, so 5 to 10, and column B the formula of its square,
    // so 25 to 100. The squares are the first series of the chart and the plain numbers the
    // second.
    const std::string out = Python(
        "import openpyxl\n"
        "from openpyxl.chart import AreaChart, Reference\n"
        "wb = openpyxl.Workbook()\n"
        "ws = wb.active\n"
        "for r in range(1, 7): ws.append([r + 4, '=A%d*A%d' % (r, r)])\n"
        "ch = AreaChart()\n"
        "ch.add_data(Reference(ws, min_col=2, min_row=1, max_row=6))\n"
        "ch.add_data(Reference(ws, min_col=1, min_row=1, max_row=6))\n"
        "ws.add_chart(ch, 'D2')\n"
        "wb.save('" + path + "')\n",
        &status);
    ASSERT_EQ(status, 0) << out;
    // The formulas have no stored results in the file, so their values exist only after the open
    // has calculated them; the chart has to be laid out after that.
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* stub = calcdraw::GetSheetStub(*book->GetSheet(0));
    ASSERT_FALSE(stub->Objects().items().empty());
    IQVChart* chart = calcdraw::GetDrawingChart(stub->Objects().items().front(), stub->Context());
    ASSERT_TRUE(chart);
    IQVChartAxis* values = nullptr;
    const HRESULT axis = chart->get_ValueAxis(&values);
    chart->Release();
    ASSERT_EQ(axis, S_OK);
    double top = 0;
    values->get_MaxValue(&top);
    values->Release();
    // The squares run to 100; the other series to 10.
    EXPECT_GE(top, 100);
    Close(book);
}

// Each series' data as the chart reads it: point i in column i of row 0. A series bound to a
// column of cells (as every peer writes them) answered one column of rows, so the chart saw its
// first point only: a line of one point drew no line, a pie of one slice a stroke, scatter
// values one point; and a column of texts was taken for labels, leaving no categories.
TEST_F(XlsxDrawings, SeriesOfColumnsOfCellsReadEveryPoint)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string path = TempPath("column-series.xlsx");
    int status = 0;
    // Three charts read the same short table. The line and pie charts take B1:B4 with B1 as the
    // title, so their values are B2:B4, and the texts of A2:A4 as categories. The scatter chart
    // takes B2:B4 against the numbers of C2:C4, which covers both texts and numbers in the second
    // part.
    const std::string out = Python(
        "import openpyxl\n"
        "from openpyxl.chart import LineChart, PieChart, ScatterChart, Reference, Series\n"
        "wb = openpyxl.Workbook()\n"
        "ws = wb.active\n"
        "ws.append(['k', 'v', 'x'])\n"
        "for r in (('a', 4, 1), ('b', 5, 2), ('c', 6, 3)): ws.append(list(r))\n"
        "cats = Reference(ws, min_col=1, min_row=2, max_row=4)\n"
        "for kind, at in ((LineChart, 'E2'), (PieChart, 'E20')):\n"
        "    ch = kind()\n"
        "    ch.add_data(Reference(ws, min_col=2, min_row=1, max_row=4), titles_from_data=True)\n"
        "    ch.set_categories(cats)\n"
        "    ws.add_chart(ch, at)\n"
        "sc = ScatterChart()\n"
        "sc.series.append(Series(Reference(ws, min_col=2, min_row=2, max_row=4), Reference(ws, min_col=3, min_row=2, max_row=4)))\n"
        "ws.add_chart(sc, 'E40')\n"
        "wb.save('" + path + "')\n",
        &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* stub = calcdraw::GetSheetStub(*book->GetSheet(0));
    // One line of text is gathered for each chart, so a single comparison at the end shows at once
    // which chart and which part of its data is wrong.
    std::string points;
    for (const auto& obj : stub->Objects().items()) {
        IQVChart* chart = calcdraw::GetDrawingChart(obj, stub->Context());
        // An object that is no chart has nothing to read and is passed over.
        if (!chart)
            continue;
        IQVChartSeriesCollection* all = nullptr;
        chart->get_Series(&all);
        VARIANT first;
        VariantInit(&first);
        first.vt = VT_I4;
        IQVChartSeries* series = nullptr;
        if (all)
            all->get_Item(first, &series);
        // 1 asks for the values and 2 for the categories or, in the scatter chart, the x values.
        // The slash in the text separates the two.
        for (int which : {1, 2}) {
            IQVDataSource* data = nullptr;
            // n stays 0 when the data cannot be had, so the loop below does not touch a null
            // source.
            LONG n = 0;
            if (series && SUCCEEDED(series->get_Data(which, &data)) && data)
                data->ColumnCount(&n);
            points += which == 1 ? "values" : " /";
            for (LONG i = 0; i < n; ++i) {
                VARIANT v;
                VariantInit(&v);
                // The column moves and the row stays 0. A source that laid its points out in rows
                // would report a single column and print one value here.
                data->ValueOf(i, 0, &v);
                // Numbers are cut to whole ones, texts are printed as they are, and a value of
                // another type, such as an empty one, leaves a dash so that its place stays
                // visible.
                points += v.vt == VT_R8 ? " " + std::to_string(int(v.dblVal))
                          : v.vt == VT_BSTR ? " " + qvwin::ToUtf8(std::u16string(v.bstrVal, SysStringLen(v.bstrVal)))
                                            : std::string(" -");
                VariantClear(&v);
            }
            if (data)
                data->Release();
        }
        // A plot area of no fill of its own (openpyxl writes none) has none.
        IQVPlotArea* plot = nullptr;
        // The plot area's attributes are reached by the same three steps as elsewhere in these
        // tests, and -1 stays in place when one of them fails, which would print as filled -1
        // instead of 0.
        IQVAttrSupport* support = nullptr;
        IUnknown* unknown = nullptr;
        IAttributeSet* set = nullptr;
        if (SUCCEEDED(chart->get_PlotArea(&plot)) && plot &&
            SUCCEEDED(plot->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support &&
            SUCCEEDED(support->GetAttributtes(&unknown)) && unknown)
            unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set));
        LONG_PTR filled = -1;
        if (set)
            set->GetAttribute1(DRAWATTR_FILLED, &filled);
        points += " filled " + std::to_string(filled) + "\n";
        // The releases stand inside the loop because each chart brings its own set of references.
        for (IUnknown* u : {static_cast<IUnknown*>(set), unknown, static_cast<IUnknown*>(support), static_cast<IUnknown*>(plot)})
            if (u)
                u->Release();
        if (series)
            series->Release();
        if (all)
            all->Release();
        chart->Release();
    }
    // The lines are the line chart, the pie chart and the scatter chart, in the order they were
    // added to the sheet.
    EXPECT_EQ(points, "values 4 5 6 / a b c filled 0\nvalues 4 5 6 / a b c filled 0\nvalues 4 5 6 / 1 2 3 filled 0\n");
    Close(book);
}

// The fill of a chart element as text: "type T picture yes|no filled F".
std::string FillOf(IUnknown* element)
{
    // The caller keeps its reference to the element; only what is fetched here is released. A null
    // element or a failed step gives the text type -1 picture no filled -1, so the comparison
    // fails instead of the test crashing. A picture counts as there when its number is above 0.
    IQVAttrSupport* support = nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    if (element && SUCCEEDED(element->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) &&
        support && SUCCEEDED(support->GetAttributtes(&unknown)) && unknown)
        unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set));
    LONG_PTR type = -1, picture = 0, filled = -1;
    if (set) {
        set->GetAttribute1(dgxio::attr::fill_type, &type);
        set->GetAttribute1(dgxio::attr::fill_blip, &picture);
        set->GetAttribute1(DRAWATTR_FILLED, &filled);
    }
    for (IUnknown* u : {static_cast<IUnknown*>(set), unknown, static_cast<IUnknown*>(support)})
        if (u)
            u->Release();
    return "type " + std::to_string(type) + " picture " + (picture > 0 ? "yes" : "no") + " filled " +
           std::to_string(filled);
}

// A chart area and a plot area filled with a picture of the chart part (stretched, or tiled)
// show it: the chart's formatting looked the picture up in the drawing part's relationships (the
// id named the chart part there) and had no image pool, so both printed white.
TEST_F(XlsxDrawings, ChartPictureFillsResolveInTheChartPart)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // Both ways of filling with a picture are tried, and the fill type tells them apart: 3 for
    // stretched and 2 for tiled. The trace names the markup in use when a check fails.
    for (const auto& [how, type] : {std::pair{"<a:stretch><a:fillRect/></a:stretch>", 3}, std::pair{"<a:tile/>", 2}}) {
        SCOPED_TRACE(how);
        const std::string path = TempPath("picture-fill.xlsx");
        int status = 0;
        // openpyxl writes the chart; its chart part then gets the fills and a relationship of
        // its own to a 2 x 2 PNG, under the id the drawing part gives the chart.
        const std::string out = Python(
            "import openpyxl, zipfile\n"
            "from openpyxl.chart import BarChart, Reference\n"
            "wb = openpyxl.Workbook()\n"
            "ws = wb.active\n"
            "for v in (4, 5, 6): ws.append([v])\n"
            "ch = BarChart()\n"
            "ch.add_data(Reference(ws, min_col=1, min_row=1, max_row=3))\n"
            "ws.add_chart(ch, 'C2')\n"
            "wb.save('" + path + "')\n"
            "z = zipfile.ZipFile('" + path + "')\n"
            "parts = {n: z.read(n) for n in z.namelist()}\n"
            "z.close()\n"
            "assert b'Id=\"rId1\"' in parts['xl/drawings/_rels/drawing1.xml.rels']\n"
            "fill = ('<spPr><a:blipFill xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" '\n"
            "        'xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">'\n"
            "        '<a:blip r:embed=\"rId1\"/>" + how + "</a:blipFill></spPr>')\n"
            "chart = parts['xl/charts/chart1.xml'].decode()\n"
            "chart = chart.replace('</plotArea>', fill + '</plotArea>').replace('</chart>', '</chart>' + fill)\n"
            "parts['xl/charts/chart1.xml'] = chart.encode()\n"
            "parts['xl/charts/_rels/chart1.xml.rels'] = (b'<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">'\n"
            "    b'<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" '\n"
            "    b'Target=\"../media/image1.png\"/></Relationships>')\n"
            "parts['xl/media/image1.png'] = bytes.fromhex('89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a73'\n"
            "    '0000001049444154789c63f8cfc000440c100a001fee03fd8b5f14d40000000049454e44ae426082')\n"
            "types = parts['[Content_Types].xml'].decode()\n"
            "parts['[Content_Types].xml'] = types.replace('<Default ', '<Default Extension=\"png\" ContentType=\"image/png\"/><Default ', 1).encode()\n"
            "with zipfile.ZipFile('" + path + "', 'w') as z:\n"
            "    for n, b in parts.items(): z.writestr(n, b)\n",
            &status);
        // The script also stops with an error when the drawing does not call its chart rId1. The
        // picture has to carry the same id in the chart part for the test to tell the two parts'
        // relationships apart.
        ASSERT_EQ(status, 0) << out;
        CSWorkbook* book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
        STUB_sheet* stub = calcdraw::GetSheetStub(*book->GetSheet(0));
        ASSERT_EQ(stub->Objects().items().size(), 1u);
        IQVChart* chart = calcdraw::GetDrawingChart(stub->Objects().items().front(), stub->Context());
        ASSERT_TRUE(chart);
        IChartArea* area = nullptr;
        IQVPlotArea* plot = nullptr;
        chart->get_ChartArea(&area);
        chart->get_PlotArea(&plot);
        // Both texts are made while the area and the plot area are still held; they are released
        // right afterwards.
        const std::string fills = "area " + FillOf(area) + "\nplot " + FillOf(plot) + "\n";
        for (IUnknown* u : {static_cast<IUnknown*>(area), static_cast<IUnknown*>(plot)})
            if (u)
                u->Release();
        chart->Release();
        // One expectation serves both elements, since the script puts the same fill into the chart
        // area and the plot area.
        const std::string want = "type " + std::to_string(type) + " picture yes filled 1";
        EXPECT_EQ(fills, "area " + want + "\nplot " + want + "\n");
        Close(book);
    }
}

TEST_F(XlsxDrawings, LibreOfficeKeepsOurShapesAndChart)
{
    if (!Has("/usr/bin/soffice"))
        GTEST_SKIP() << "/usr/bin/soffice is not installed";
    FillSheet();
    // The saved file, the profile and the converted file all live below one directory. LibreOffice
    // then neither reads nor changes the settings of the user who runs the tests.
    const std::string dir = TempPath("lo");
    std::filesystem::create_directories(dir + "/out");
    const std::string path = dir + "/ours.xlsx";
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    // The result keeps the name ours.xlsx, so it goes to a subdirectory and the file that was
    // saved stays as it is. The conversion is stopped after 180 seconds, which makes the command
    // fail.
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' XDG_CONFIG_HOME='" + dir + "' /usr/bin/timeout 180 /usr/bin/soffice --headless "
                            "-env:UserInstallation=file://" + dir + "/profile --convert-to xlsx --outdir '" + dir +
                            "/out' ours.xlsx > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(dir + "/out/ours.xlsx")));
    const std::string dump = Dump(*back);
    // The peer anchors between cells: places agree to a unit.
    EXPECT_NE(dump.find("kind 8"), std::string::npos) << dump;
    // The chart must still be bound to its numbers after another program has read the file and
    // written it again.
    EXPECT_NE(dump.find("values 4 5 6"), std::string::npos) << dump;
    EXPECT_NE(dump.find("text 'hello'"), std::string::npos) << dump;
    // The sign of the turn is reversed on saving and again on reading, so the 30 degrees of the
    // ellipse come back as 30 and not as 330.
    EXPECT_NE(dump.find("angle 30"), std::string::npos) << dump;
    STUB_sheet* s = calcdraw::GetSheetStub(*back->GetSheet(0));
    // Seven is the number of objects FillSheet puts on the sheet, with the group counted as one.
    EXPECT_EQ(s->count(), 7) << dump;
    EXPECT_NE(dump.find("kind 6"), std::string::npos) << dump;
    Close(back);
}


TEST(XlsxShapeText, ParagraphsCloseWithTheirMark)
{
    // Ranges are pairs of start and end with the end left out, counted in characters of the whole
    // text. The newline that closes a paragraph belongs to it: a and bc give a text of 5
    // characters, with paragraphs from 0 to 2 and from 2 to 5.
    struct Case {
        std::vector<std::u16string> paragraphs; // each a list of one run's text, "" for none
        std::u16string text;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> paras, runs;
    } cases[] = {
        {{u"xy"}, u"xy\n", {{0, 3}}, {{0, 3}}},
        {{u""}, u"\n", {{0, 1}}, {{0, 1}}},
        {{u"a", u"bc"}, u"a\nbc\n", {{0, 2}, {2, 5}}, {{0, 2}, {2, 5}}},
    };
    for (const Case& k : cases) {
        CTextAccumulator acc;
        // Bold is stated through both the mask and the effects; the mask says which fields of the
        // format are meant to count.
        CHARFORMAT2W bold{};
        bold.cbSize = sizeof bold;
        bold.dwMask = CFM_BOLD;
        bold.dwEffects = CFE_BOLD;
        for (const std::u16string& p : k.paragraphs) {
            acc.BeginParagraph();
            // An empty text means a paragraph in which no run is added at all. It still ends up
            // with one run, from 0 to 1, which covers the closing mark.
            if (!p.empty())
                acc.AddRun(&bold, p.c_str());
            acc.EndParagraph(nullptr);
        }
        EXPECT_EQ(acc.Text(), k.text);
        ASSERT_EQ(acc.Paragraphs().size(), k.paras.size());
        // The sizes were asserted before this loop, so the index stays inside both lists.
        for (size_t i = 0; i < k.paras.size(); ++i) {
            EXPECT_EQ(acc.Paragraphs()[i].start, k.paras[i].first);
            EXPECT_EQ(acc.Paragraphs()[i].end, k.paras[i].second);
        }
        ASSERT_EQ(acc.Runs().size(), k.runs.size());
        for (size_t i = 0; i < k.runs.size(); ++i) {
            EXPECT_EQ(acc.Runs()[i].start, k.runs[i].first);
            EXPECT_EQ(acc.Runs()[i].end, k.runs[i].second);
            // 116 is the size of CHARFORMAT2W. Each stored run must carry it, because the rich
            // text functions tell the versions of the structure apart by this field.
            EXPECT_EQ(acc.Runs()[i].format.cbSize, 116u);
        }
    }
    // An empty paragraph's run is bare.
    CTextAccumulator empty;
    // The accumulator is new, so the run looked at is the one that the closing of the empty
    // paragraph made. A mask of 0 means that its format states nothing.
    empty.BeginParagraph();
    empty.EndParagraph(nullptr);
    EXPECT_EQ(empty.Runs()[0].format.dwMask, 0u);
}

TEST_F(XlsxDrawings, ShapeTextKeepsItsRunsBothWays)
{
    const std::string path = TempPath("text-in.xlsx");
    // Sizes in the file are hundredths of a point, so 2000, 1000 and 1400 are 20, 10 and 14
    // points. The first paragraph has two runs of different size, the second has one.
    DrawingPackage(path, "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"1905000\" cy=\"952500\"/>"
                         "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"s\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>"
                         "<a:prstGeom prst=\"rect\"/></xdr:spPr><xdr:txBody><a:bodyPr/><a:p><a:r><a:rPr sz=\"2000\" "
                         "b=\"1\"/><a:t>Big</a:t></a:r><a:r><a:rPr sz=\"1000\"/><a:t> small</a:t></a:r></a:p><a:p>"
                         "<a:r><a:rPr sz=\"1400\" i=\"1\"/><a:t>next</a:t></a:r></a:p></xdr:txBody></xdr:sp>"
                         "<xdr:clientData/></xdr:absoluteAnchor>");
    // Runs of the object's rich text as "text:bold,italic,points" lines.
    auto runs = [](CSWorkbook& book) {
        STUB_sheet* s = calcdraw::GetSheetStub(*book.GetSheet(0));
        const ctx::c_ctx& c = s->Context();
        std::string out;
        // In place of the runs the lambda returns a short text saying what is wrong, so a missing
        // object or a missing text shows up in the failure message and not as a null pointer.
        if (s->count() != 1)
            return std::string("objects ") + std::to_string(s->count());
        TPtr<I_the_object> shell = query<I_the_object>(s->Objects().at(0));
        TPtr<zoo::text::I_text_item> t = query<zoo::text::I_text_item>(shell->find_decorator(c, u"text"));
        if (!t)
            return std::string("no text");
        for (const TextRun& r : RunsOfRichText(c, t->get_rich_text(c).get(), u"")) {
            std::u16string text = r.text;
            // A paragraph's end comes as a carriage return within the run's text. It is shown as a
            // bar, so the last run of the first paragraph reads as small followed by a bar.
            std::replace(text.begin(), text.end(), u'\r', u'|');
            // yHeight is in twips, a twentieth of a point, so 400 prints as 20. Bold and italic
            // would add a b or an i between the colon and the comma.
            out += booktest::U8(text) + ":" + ((r.format.dwEffects & CFE_BOLD) ? "b" : "") +
                   ((r.format.dwEffects & CFE_ITALIC) ? "i" : "") + "," + std::to_string(r.format.yHeight / 20) + "\n";
        }
        return out;
    };
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    const std::string read = runs(*book);
    // Sizes, faces and colours come through the reader-writer; it keeps no other effects.
    EXPECT_NE(read.find("Big:,20\n"), std::string::npos) << read;
    EXPECT_NE(read.find(" small|:,10\n"), std::string::npos) << read;
    EXPECT_NE(read.find("next:,14\n"), std::string::npos) << read;
    const std::string out = TempPath("text-out.xlsx");
    ASSERT_TRUE(book->OnSaveDocument(booktest::Path16(out)));
    // The workbook is closed before the saved file is examined, so the second half works from the
    // file alone.
    Close(book);
    const std::string part = PartText(out, u"/xl/drawings/drawing1.xml");
    // The 20 points are written back as 2000, and the break between the paragraphs must be a new
    // paragraph element and not a character in the text.
    EXPECT_NE(part.find("<a:rPr sz=\"2000\""), std::string::npos) << part;
    EXPECT_NE(part.find("<a:t>Big</a:t>"), std::string::npos) << part;
    EXPECT_NE(part.find("</a:p><a:p>"), std::string::npos) << part;
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(out)));
    // The second reading is compared with the first and not with the file made by hand, so the
    // check is that a save loses nothing the program had read.
    EXPECT_EQ(runs(*back), read);
    Close(back);
}

// A run's own colour holds over the colour the shape's style gives its text (fontRef), and a run
// that states none takes the style's.
TEST_F(XlsxDrawings, ShapeTextRunsKeepTheirColours)
{
    const std::string path = TempPath("text-colours.xlsx");
    // The style's line, fill and effect references all have the index 0, and the font reference
    // brings the colour 112233. The run plain states a size but no colour, while its neighbours
    // state red and blue.
    DrawingPackage(path, "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"0\"/><xdr:ext cx=\"1905000\" cy=\"952500\"/>"
                         "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"s\"/><xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr>"
                         "<xdr:spPr><a:prstGeom prst=\"rect\"/></xdr:spPr><xdr:style><a:lnRef idx=\"0\"><a:scrgbClr "
                         "r=\"0\" g=\"0\" b=\"0\"/></a:lnRef><a:fillRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/>"
                         "</a:fillRef><a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:effectRef>"
                         "<a:fontRef idx=\"minor\"><a:srgbClr val=\"112233\"/></a:fontRef></xdr:style><xdr:txBody>"
                         "<a:bodyPr/><a:p><a:r><a:rPr sz=\"1100\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
                         "</a:rPr><a:t>red</a:t></a:r><a:r><a:rPr sz=\"1100\"/><a:t>plain</a:t></a:r></a:p><a:p><a:r>"
                         "<a:rPr sz=\"1100\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:rPr><a:t>blue</a:t>"
                         "</a:r></a:p></xdr:txBody></xdr:sp><xdr:clientData/></xdr:absoluteAnchor>");
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* s = calcdraw::GetSheetStub(*book->GetSheet(0));
    const ctx::c_ctx& c = s->Context();
    ASSERT_EQ(s->count(), 1);
    TPtr<zoo::text::I_text_item> t =
        query<zoo::text::I_text_item>(query<I_the_object>(s->Objects().at(0))->find_decorator(c, u"text"));
    ASSERT_TRUE(t);
    // "text=RRGGBB" per run; "auto" for a run without a colour of its own.
    std::string read;
    for (const TextRun& r : RunsOfRichText(c, t->get_rich_text(c).get(), u"")) {
        std::u16string text = r.text;
        // The carriage return at a paragraph's end is dropped here, because this test is about
        // colours and does not look at the breaks.
        text.erase(std::remove(text.begin(), text.end(), u'\r'), text.end());
        char colour[8] = "auto";
        // A colour counts when the mask says it is given and it is not the automatic one. Red,
        // green and blue are taken out one at a time, so the text has the file's order and not
        // that of a COLORREF. Six digits and the closing zero fit the 8 characters.
        if ((r.format.dwMask & CFM_COLOR) && !(r.format.dwEffects & CFE_AUTOCOLOR))
            std::snprintf(colour, sizeof colour, "%02X%02X%02X", unsigned(GetRValue(r.format.crTextColor)),
                          unsigned(GetGValue(r.format.crTextColor)), unsigned(GetBValue(r.format.crTextColor)));
        read += booktest::U8(text) + "=" + colour + " ";
    }
    // Three runs come back in order, and plain shows the style's 112233 without disturbing the
    // colours on either side of it.
    EXPECT_EQ(read, "red=FF0000 plain=112233 blue=0000FF ");
    Close(book);
}

// A workbook has no colour map: a shape's background and text scheme colours are the theme's
// light and dark slots (bg1 lt1, tx1 dk1, bg2 lt2, tx2 dk2), in its fill and in its text.
TEST_F(XlsxDrawings, BackgroundAndTextSchemeColoursAreTheThemesLightAndDark)
{
    // The same expected colour serves for the shape's fill and for its text, because each box uses
    // its slot for both.
    struct Case {
        const char* slot;
        LONG fill; // COLORREF
    };
    // The numbers are the theme's colours with the bytes turned round: bg2 is lt2, EEECE1, so
    // 0xE1ECEE, and tx2 is dk2, 1F497D, so 0x7D491F. accent2 is a slot that needs no mapping and
    // shows that plain scheme colours still work.
    const Case cases[] = {{"bg1", 0xFFFFFF}, {"tx1", 0x000000}, {"bg2", 0xE1ECEE}, {"tx2", 0x7D491F}, {"accent2", 0x563412}};
    std::string anchors;
    int row = 0;
    for (const Case& k : cases) {
        const std::string fill = "<a:solidFill><a:schemeClr val=\"" + std::string(k.slot) + "\"/></a:solidFill>";
        // The boxes are stacked four rows apart, and since objects are read in the order of their
        // anchors, object i belongs to case i.
        anchors += TextBoxAnchor(row, fill, "", "<a:bodyPr/><a:p><a:r><a:rPr sz=\"1100\">" + fill + "</a:rPr><a:t>text</a:t></a:r></a:p>");
        row += 4;
    }
    const std::string path = TempPath("scheme-slots.xlsx");
    DrawingPackage(path, anchors, {}, ThemeWithBodyFont("Calibri"));
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* s = calcdraw::GetSheetStub(*book->GetSheet(0));
    const ctx::c_ctx& c = s->Context();
    // The number of objects is settled before the loop, so a box that was left out ends the test
    // here and does not shift the cases against the objects.
    ASSERT_EQ(s->count(), LONG(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.slot);
        const TPtr<I_base_object> box = s->Objects().at(LONG(i));
        IDrawing* drawing = calcdraw::GetShapeDrawing(box, c);
        ASSERT_TRUE(drawing);
        IAttributeSet* set = nullptr;
        ASSERT_TRUE(SUCCEEDED(drawing->GetAttributes(&set)) && set);
        // An attribute that is not set turns into -1, which matches none of the colours, so a
        // missing fill cannot pass for black, whose number is 0.
        EXPECT_EQ(dgxio::get_attribute(set, dgxio::attr::fill_color, true).value_or(-1), k.fill);
        set->Release();
        drawing->Release();
        TPtr<zoo::text::I_text_item> text =
            query<zoo::text::I_text_item>(query<I_the_object>(box)->find_decorator(c, u"text"));
        ASSERT_TRUE(text);
        const std::vector<TextRun> runs = RunsOfRichText(c, text->get_rich_text(c).get(), u"");
        ASSERT_FALSE(runs.empty());
        // The mask is checked before the colour, since a run that states no colour could hold 0 in
        // the field and look like tx1.
        EXPECT_TRUE(runs[0].format.dwMask & CFM_COLOR);
        EXPECT_EQ(LONG(runs[0].format.crTextColor), k.fill);
    }
    Close(book);
}

// A shape's style names the theme font its text takes where a run states no face; a run's own
// face holds, and a shape without a style keeps the drawing layer's default.
TEST_F(XlsxDrawings, ShapeTextTakesTheFontItsStyleNames)
{
    // run holds the run's properties and style the shape's style element; between them they decide
    // the face.
    struct Case {
        const char* what;
        std::string style, run;
        const char* face; // null: not the theme's body font
    };
    // The font references name minor for the theme's body font, here Tahoma, and major for the
    // heading font, Cambria. In the third case the run's own Courier New stands against a style
    // that would give Tahoma.
    const Case cases[] = {
        {"minor", "<xdr:style><a:lnRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef><a:fillRef idx=\"0\">"
                  "<a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:fillRef><a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" "
                  "b=\"0\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"dk1\"/></a:fontRef></xdr:style>",
         "<a:rPr sz=\"1100\"/>", "Tahoma"},
        {"major", "<xdr:style><a:lnRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef><a:fillRef idx=\"0\">"
                  "<a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:fillRef><a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" "
                  "b=\"0\"/></a:effectRef><a:fontRef idx=\"major\"><a:schemeClr val=\"dk1\"/></a:fontRef></xdr:style>",
         "<a:rPr sz=\"1100\"/>", "Cambria"},
        {"own face", "<xdr:style><a:lnRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:lnRef><a:fillRef idx=\"0\">"
                     "<a:scrgbClr r=\"0\" g=\"0\" b=\"0\"/></a:fillRef><a:effectRef idx=\"0\"><a:scrgbClr r=\"0\" g=\"0\" "
                     "b=\"0\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr val=\"dk1\"/></a:fontRef></xdr:style>",
         "<a:rPr sz=\"1100\"><a:latin typeface=\"Courier New\"/></a:rPr>", "Courier New"},
        {"no style", "", "<a:rPr sz=\"1100\"/>", nullptr},
    };
    std::string anchors;
    int row = 0;
    for (const Case& k : cases) {
        // The shape properties are left empty, since neither fill nor line matters here.
        anchors += TextBoxAnchor(row, "", k.style, "<a:bodyPr/><a:p><a:r>" + k.run + "<a:t>text</a:t></a:r></a:p>");
        row += 4;
    }
    const std::string path = TempPath("text-fonts.xlsx");
    DrawingPackage(path, anchors, {}, ThemeWithBodyFont("Tahoma"));
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* s = calcdraw::GetSheetStub(*book->GetSheet(0));
    const ctx::c_ctx& c = s->Context();
    ASSERT_EQ(s->count(), LONG(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.what);
        TPtr<zoo::text::I_text_item> text =
            query<zoo::text::I_text_item>(query<I_the_object>(s->Objects().at(LONG(i)))->find_decorator(c, u"text"));
        ASSERT_TRUE(text);
        const std::vector<TextRun> runs = RunsOfRichText(c, text->get_rich_text(c).get(), u"");
        ASSERT_FALSE(runs.empty());
        // The first run's face speaks for the box, as each box has a single run of text.
        const std::string face = booktest::U8(std::u16string(runs[0].format.szFaceName));
        // Without a style the exact face is left open; it is enough that the theme's body font has
        // not been applied.
        if (k.face)
            EXPECT_EQ(face, k.face);
        else
            EXPECT_NE(face, "Tahoma");
    }
    Close(book);
}

TEST_F(XlsxDrawings, ShapesTakeTheWorkbookThemeAndTheirTransformsFlips)
{
    const std::string theme = ThemeWithBodyFont("Calibri");
    auto marker = [](const char* tag, int col, int colOff, int row, int rowOff) {
        return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" +
               std::to_string(colOff) + "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" +
               std::to_string(rowOff) + "</xdr:rowOff></xdr:" + tag + ">";
    };
    // Both shapes are filled with accent2, a colour that has to be looked up in the theme part;
    // the transform is the only thing that differs.
    auto sp = [](const std::string& xfrm) {
        return "<xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"2\" name=\"s\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" + xfrm +
               "<a:prstGeom prst=\"rect\"/><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></xdr:spPr></xdr:sp>";
    };
    // The second shape's transform says 10 by 10 EMU at the origin. That place disagrees with the
    // anchor on purpose, so the checks show that the anchor decides the rectangle and the
    // transform brings no more than the flip.
    const std::string path = TempPath("theme-in.xlsx");
    // From B2 to D5 plus one point each way; the second the same, flipped across.
    DrawingPackage(path,
                   "<xdr:twoCellAnchor>" + marker("from", 1, 0, 1, 0) + marker("to", 3, 12700, 4, 12700) + sp("") +
                       "<xdr:clientData/></xdr:twoCellAnchor><xdr:twoCellAnchor>" + marker("from", 1, 0, 1, 0) +
                       marker("to", 3, 12700, 4, 12700) +
                       sp("<a:xfrm flipH=\"1\"><a:off x=\"0\" y=\"0\"/><a:ext cx=\"10\" cy=\"10\"/></a:xfrm>") +
                       "<xdr:clientData/></xdr:twoCellAnchor>",
                   {}, theme);
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    CSDoc* sheet = book->GetSheet(0);
    STUB_sheet* s = calcdraw::GetSheetStub(*sheet);
    const ctx::c_ctx& c = s->Context();
    ASSERT_EQ(s->count(), 2);
    const double left = calcdraw::ColumnStart(1, *sheet), top = calcdraw::RowStart(1, *sheet);
    // One point is 12700 EMU, or 96 / 72, about 1.33 pixels, added to the starts of column D and
    // row 5.
    const double right = calcdraw::ColumnStart(3, *sheet) + 96.0 / 72.0, bottom = calcdraw::RowStart(4, *sheet) + 96.0 / 72.0;
    for (LONG i = 0; i < 2; ++i) {
        const DRect r = query<I_anchor>(s->Objects().at(i))->get_rect(c);
        // The smaller and the larger x are compared, because a shape flipped across may hold its
        // rectangle from right to left. The flip is not up and down, so y is checked in order.
        EXPECT_NEAR(std::min(r.x0, r.x1), left, 1e-6) << i;
        EXPECT_NEAR(std::max(r.x0, r.x1), right, 1e-6) << i;
        EXPECT_NEAR(r.y0, top, 1e-6) << i;
        EXPECT_NEAR(r.y1, bottom, 1e-6) << i;
        IDrawing* drawing = calcdraw::GetShapeDrawing(s->Objects().at(i), c);
        ASSERT_TRUE(drawing);
        IAttributeSet* set = nullptr;
        ASSERT_TRUE(SUCCEEDED(drawing->GetAttributes(&set)) && set);
        // accent2 is 123456 in the theme, so 0x563412 as a COLORREF; -1 would mean that no fill
        // colour was set.
        EXPECT_EQ(dgxio::get_attribute(set, dgxio::attr::fill_color, true).value_or(-1), 0x563412) << i;
        set->Release();
        drawing->Release();
    }
    Close(book);
}

// A sheet holding pictures and no cell prints its pictures; a sheet holding nothing has no page.
TEST_F(XlsxDrawings, ASheetOfPicturesAlonePrints)
{
    // Pillow is asked for separately, because openpyxl can be installed without it but cannot
    // place a picture then.
    if (!HasOpenpyxl() || std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-openpyxl or python3-pil is not installed";
    const std::string pictures = TempPath("pictures.xlsx"), empty = TempPath("empty.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "from PIL import Image as P\n"
                                   "from openpyxl.drawing.image import Image\n"
                                   "P.new('RGB', (40, 30), 'blue').save('" + pictures + ".png')\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "wb.active.add_image(Image('" + pictures + ".png'), 'C4')\n"
                                   "wb.save('" + pictures + "')\n"
                                   "openpyxl.Workbook().save('" + empty + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    // path is a reference to one of the two strings above, which live until the test ends. Both
    // cases go through the same checks with pages turned round.
    const struct {
        const std::string& path;
        bool pages;
    } cases[] = {{pictures, true}, {empty, false}};
    for (const auto& k : cases) {
        CSWorkbook* book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(k.path))) << k.path;
        CSDoc* sheet = book->GetActiveSheet();
        ASSERT_TRUE(sheet);
        // Neither workbook has a cell, so whatever extent the first one has comes from its
        // picture.
        EXPECT_EQ(sheet->GetCellCount(), 0) << k.path;
        EXPECT_EQ(sheet->HasUsedExtent(), k.pages) << k.path;
        std::vector<DWORD> job;
        // The extent, the number of pages and the list of pages to print must agree: all there for
        // the sheet with the picture, all empty for the other.
        EXPECT_EQ(book->PaginateForPrint(job, 1) > 0, k.pages) << k.path;
        EXPECT_EQ(job.empty(), !k.pages) << k.path;
        Close(book);
    }
}

// A picture goes back into the saved workbook as the kind of picture it is: a JPEG one was
// asked of the pool as a PNG, came back as the JPEG it is, and was left out of the save without
// a word (a sheet of photographs saved empty). openpyxl reads the pictures back.
TEST_F(XlsxDrawings, PicturesOfEveryKindGoBackIntoTheSave)
{
    if (!HasOpenpyxl() || std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-openpyxl or python3-pil is not installed";
    for (const char* kind : {"png", "jpeg", "gif"}) {
        SCOPED_TRACE(kind);
        // The name of the source file carries the kind, so each round has its own, while the saved
        // file has one name for the three rounds.
        const std::string in = TempPath(std::string("pictures-") + kind + ".xlsx"), out = TempPath("saved.xlsx");
        int status = 0;
        std::string said = Python(std::string("import openpyxl\n"
                                              "from PIL import Image as P\n"
                                              "from openpyxl.drawing.image import Image\n"
                                              "P.new('RGB', (40, 30), 'blue').save('") + in + "." + kind + "')\n"
                                  "wb = openpyxl.Workbook()\n"
                                  "wb.active.add_image(Image('" + in + "." + kind + "'), 'C4')\n"
                                  "wb.save('" + in + "')\n",
                                  &status);
        ASSERT_EQ(status, 0) << said;
        CSWorkbook* book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(in)));
        // Removing the file of the previous round makes sure that what is read afterwards was
        // written by this save.
        std::filesystem::remove(out);
        ASSERT_TRUE(book->OnSaveDocument(booktest::Path16(out)));
        Close(book);
        // The second script counts the pictures openpyxl finds and lists the endings of the files
        // below xl/media/. That shows both that the picture is still there and the form in which
        // it was stored.
        said = Python("import openpyxl, zipfile\n"
                      "wb = openpyxl.load_workbook('" + out + "')\n"
                      "print(len(wb.active._images), sorted(n.rsplit('.', 1)[1] for n in zipfile.ZipFile('" + out +
                          "').namelist() if n.startswith('xl/media/')))\n",
                      &status);
        ASSERT_EQ(status, 0) << said;
        // PNG and JPEG keep their kind, while a GIF comes back as a PNG, so the expected ending is
        // png for two of the three.
        EXPECT_EQ(said, std::string("1 ['") + (std::string(kind) == "jpeg" ? "jpeg" : "png") + "']\n");
    }
}

} // namespace

// A text box takes the fill and line of its shape properties (it printed white with a black
// frame whatever the file said) and stands its text where the body properties anchor it, at
// the top when they say nothing (it stood in the middle).
TEST_F(XlsxDrawings, TextBoxesTakeTheirFillLineAndTextAnchor)
{
    // filled and line are switches, 0 or 1, and fill is a COLORREF, with -1 for a box whose fill
    // colour is not checked. valign is 0 for the top, 1 for the middle and 2 for the bottom.
    // paragraph holds the paragraph's properties, which decide the alignment.
    struct Case {
        const char* what;
        std::string spPr, bodyPr;
        LONG filled, fill, line, valign;
        std::string paragraph;
        WORD alignment;
    };
    // 92D050 becomes 0x50D092 with its bytes turned round. The first case leaves out the anchor
    // and the alignment and expects top and left. The last leaves out fill and line and expects
    // neither to be drawn.
    const Case cases[] = {
        {"green, no line, no anchor", "<a:solidFill><a:srgbClr val=\"92D050\"/></a:solidFill><a:ln><a:noFill/></a:ln>",
         "<a:bodyPr/>", 1, 0x50D092, 0, 0, "", PFA_LEFT},
        {"no fill, a red line, middle", "<a:noFill/><a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></a:ln>",
         "<a:bodyPr anchor=\"ctr\"/>", 0, -1, 1, 1, "<a:pPr algn=\"ctr\"/>", PFA_CENTER},
        {"stated nothing, bottom", "", "<a:bodyPr anchor=\"b\"/>", 0, -1, 0, 2, "<a:pPr algn=\"r\"/>", PFA_RIGHT},
    };
    std::string anchors;
    int row = 0;
    for (const Case& k : cases) {
        // The run carries no properties at all, so nothing about it can affect the alignment or
        // the place of the text.
        anchors += TextBoxAnchor(row, k.spPr, "", k.bodyPr + "<a:p>" + k.paragraph + "<a:r><a:t>text</a:t></a:r></a:p>");
        row += 4;
    }
    const std::string path = TempPath("text-boxes.xlsx");
    DrawingPackage(path, anchors);
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    STUB_sheet* s = calcdraw::GetSheetStub(*book->GetSheet(0));
    const ctx::c_ctx& c = s->Context();
    ASSERT_EQ(s->count(), LONG(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.what);
        const TPtr<I_base_object> box = s->Objects().at(LONG(i));
        IDrawing* drawing = calcdraw::GetShapeDrawing(box, c);
        ASSERT_TRUE(drawing);
        IAttributeSet* set = nullptr;
        ASSERT_TRUE(SUCCEEDED(drawing->GetAttributes(&set)) && set);
        EXPECT_EQ(dgxio::get_attribute(set, dgxio::attr::filled, true).value_or(-1), k.filled);
        // The colour of a box that is not filled is never seen, so it is not compared.
        if (k.fill >= 0) {
            EXPECT_EQ(dgxio::get_attribute(set, dgxio::attr::fill_color, true).value_or(-1), k.fill);
        }
        EXPECT_EQ(dgxio::get_attribute(set, dgxio::attr::line_on, true).value_or(-1), k.line);
        set->Release();
        drawing->Release();
        TPtr<zoo::text::I_text_item> text =
            query<zoo::text::I_text_item>(query<I_the_object>(box)->find_decorator(c, u"text"));
        ASSERT_TRUE(text);
        EXPECT_EQ(text->get_valign(c), k.valign);
        // The alignment is not offered by the text item itself. The rich text is loaded into a
        // helper and the paragraph format read from there.
        TPtr<rtf::I_helper> helper = rtf::create_helper(c);
        ASSERT_TRUE(helper);
        helper->set_rtf(text->get_rich_text(c).get());
        PARAFORMAT2 pf{};
        // The size tells the function which version of the structure it is given and has to be set
        // before the call.
        pf.cbSize = sizeof pf;
        helper->get_para_format_all(&pf);
        EXPECT_EQ(pf.wAlignment, k.alignment);
    }
    Close(book);
}

namespace {

// A picture of 2 by 2 pixels over A1:B2 whose blip names `id`.
std::string PictureAnchor(const std::string& id)
{
    // The anchor runs from the start of A1 to the start of C3, so it covers two columns and two
    // rows whatever the picture's size. Tests pass @CHART@ as the id, which DrawingPackage
    // replaces with the id of the part holding the picture's bytes, or an id that no relationship
    // has.
    return "<xdr:twoCellAnchor><xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>0</xdr:row>"
           "<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>2</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2"
           "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"2\" name=\"p\"/>"
           "<xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/>"
           "</a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
           "</xdr:pic><xdr:clientData/></xdr:twoCellAnchor>";
}

// 2 by 2 pixels.
constexpr unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xFD, 0xD4, 0x9A, 0x73, 0x00,
    0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0x00, 0x44, 0x0C, 0x10,
    0x0A, 0x00, 0x1F, 0xEE, 0x03, 0xFD, 0x8B, 0x5F, 0x14, 0xD4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E,
    0x44, 0xAE, 0x42, 0x60, 0x82};

} // namespace

// A picture whose relationship is missing or whose bytes do not decode was left out with no
// word. The cells open, and the open names the picture and why.
TEST_F(XlsxDrawings, APictureThatCannotBeHadIsNamed)
{
    // The message names a different part in each case. For bytes that do not decode it is the part
    // the picture points to; for a missing relationship there is no such part, and the drawing
    // that holds the picture is named instead. In that last case media is empty, so no extra part
    // is made.
    const struct {
        const char* what;
        std::string anchor;
        std::string media; // the bytes of the part the picture's relationship names
        LONG objects;
        std::u16string said; // empty: nothing
    } cases[] = {
        {"whole", PictureAnchor("@CHART@"), std::string(reinterpret_cast<const char*>(kPng), sizeof kPng), 1, u""},
        {"bytes that do not decode", PictureAnchor("@CHART@"), "garbage, no picture", 0,
         u"A picture on sheet S1 (/xl/charts/chart1.xml) was left out: its bytes do not decode as a picture"},
        {"no relationship", PictureAnchor("rId99"), "", 0,
         u"A picture on sheet S1 (/xl/drawings/drawing1.xml) was left out: its relationship rId99 is missing"},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath("picture.xlsx");
        // Three packages go to the same path one after another, so each starts from no file.
        std::filesystem::remove(path);
        DrawingPackage(path, c.anchor, c.media);
        // The list of messages is shared by whatever has run before. It is emptied ahead of the
        // open, so that what it holds afterwards belongs to this case.
        booktest::Shown().clear();
        CSWorkbook* book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path))) << c.what;
        EXPECT_EQ(calcdraw::GetSheetStub(*book->GetSheet(0))->count(), c.objects) << c.what;
        ASSERT_TRUE(book->GetSheet(0)->FindCell(2, 0)) << c.what;
        std::u16string shown;
        // The messages are joined into one text, and the expected sentence may stand anywhere in
        // it, in company of others.
        for (const std::u16string& line : booktest::Shown())
            shown += line + u"\n";
        // A picture that was read properly must cause no message at all, so here the whole text
        // has to be empty.
        if (c.said.empty())
            EXPECT_TRUE(shown.empty()) << c.what << ": " << booktest::U8(shown);
        else
            EXPECT_NE(shown.find(c.said), std::u16string::npos) << c.what << ": " << booktest::U8(shown);
        Close(book);
    }
}

// A metafile picture goes back as the metafile it is: an enhanced metafile that does not turn
// into pixels was left out of the save (a sheet's drawing of a cow and a wrench saved without
// them), and a Windows metafile was saved as pixels.
TEST_F(XlsxDrawings, MetafilePicturesGoBackAsMetafiles)
{
    // The frame of an enhanced metafile is given in hundredths of a millimetre, so this one is 20
    // by 10 millimetres. The box drawn into it is in the units of the device context.
    const RECT frame{0, 0, 2000, 1000};
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    const RECT box{0, 0, 80, 40};
    HBRUSH brush = CreateSolidBrush(RGB(200, 0, 0));
    FillRect(dc, &box, brush);
    DeleteObject(brush);
    // Closing ends the device context and returns the metafile's handle, so nothing can be drawn
    // after this line.
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    ASSERT_TRUE(emf);
    // The first call, without a buffer, gives the size, and the second fills the string. The
    // handle is deleted once the bytes are copied.
    std::string bytes(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
    GetEnhMetaFileBits(emf, UINT(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    DeleteEnhMetaFile(emf);
    const std::string path = TempPath("metafile.xlsx"), again = TempPath("metafile-saved.xlsx");
    std::filesystem::remove(path);
    // The metafile travels in the part that is typed as a chart, so the picture's kind has to be
    // found from its bytes.
    DrawingPackage(path, PictureAnchor("@CHART@"), bytes);
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(calcdraw::GetSheetStub(*book->GetSheet(0))->count(), 1);
    std::filesystem::remove(again);
    ASSERT_TRUE(book->OnSaveDocument(booktest::Path16(again)));
    Close(book);
    pkgzip::PackagePtr saved = pkgzip::zip_package(qvwin::FromUtf8(again));
    int metafiles = 0, others = 0;
    for (pkgzip::Part* part : saved->parts()) {
        if (!part->name().str().starts_with(u"/xl/media/"))
            continue;
        // A part counts as an enhanced metafile when both its name and its bytes say so: the
        // header has the signature, a space and EMF, at offset 40. The size is tested first, so
        // the four bytes can be taken. A part with the right name and other bytes is counted among
        // the others.
        const auto content = part->stream()->content();
        const bool isEmf = part->name().str().ends_with(u".emf") && content.size() > 44 &&
                           std::string(content.begin() + 40, content.begin() + 44) == " EMF";
        (isEmf ? metafiles : others) += 1;
        if (isEmf) {
            EXPECT_EQ(booktest::U8(std::u16string(part->content_type().str())), "image/x-emf");
        }
    }
    // There must be one metafile and no second picture beside it, such as a version in pixels.
    EXPECT_EQ(metafiles, 1);
    EXPECT_EQ(others, 0);
    book = NewBook();
    // The program's own file is opened once more, to show that the metafile it wrote can be read
    // as a picture again.
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(again)));
    EXPECT_EQ(calcdraw::GetSheetStub(*book->GetSheet(0))->count(), 1);
    Close(book);
}

// A picture's and a shape's hyperlinks (the cells' were kept already) were dropped by the save:
// the workbook's objects have no place for one. Each goes back with its object, its outside
// target byte for byte (one relationship a target) and its tooltip; an object of no link gets
// none.
TEST_F(XlsxDrawings, ShapeAndPictureHyperlinksGoBackWithTheirObjects)
{
    // Writes the rest of an element that would otherwise end at once: the text closes the opening
    // tag, adds the link and then ends cNvPr. It therefore takes the place of the two characters
    // that close an empty element.
    auto link = [](const char* id, const char* tooltip) {
        return std::string("><a:hlinkClick r:id=\"") + id + "\"" + (tooltip ? std::string(" tooltip=\"") + tooltip + "\"" : "") +
               "/></xdr:cNvPr>";
    };
    std::string picture = PictureAnchor("@CHART@");
    // The search starts at the picture's name, so the first closing found is that of cNvPr and not
    // one of an element before it. The 2 is the length of what is replaced.
    picture.replace(picture.find("/>", picture.find("name=\"p\"")), 2, link("@LINK1@", "Go there"));
    // The shapes are 100 pixels square and stand at row * 100 pixels, so rows 2, 3 and 4 put them
    // at 200, 300 and 400.
    auto shape = [&](int id, int row, const char* linkId) {
        return "<xdr:absoluteAnchor><xdr:pos x=\"0\" y=\"" + std::to_string(row * 952500) +
               "\"/><xdr:ext cx=\"952500\" cy=\"952500\"/><xdr:sp><xdr:nvSpPr><xdr:cNvPr id=\"" + std::to_string(id) +
               "\" name=\"s\"" + (linkId ? link(linkId, nullptr) : std::string("/>")) +
               "<xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr></xdr:sp>"
               "<xdr:clientData/></xdr:absoluteAnchor>";
    };
    // The first target holds an ampersand, which has to be escaped in XML, and the second a
    // percent sequence that must not be decoded or encoded again. Both must come back exactly as
    // they stand here.
    const std::vector<std::u16string> targets = {u"http://host/a?b=1&c=2", u"file:///C:/data/book%201.xlsx"};
    const std::string path = TempPath("shape-links.xlsx");
    std::filesystem::remove(path);
    // Four objects share two targets: the picture and the second shape use the first, the first
    // shape uses the second, and the last shape has no link.
    DrawingPackage(path, picture + shape(3, 2, "@LINK2@") + shape(4, 3, "@LINK1@") + shape(5, 4, nullptr),
                   std::string(reinterpret_cast<const char*>(kPng), sizeof kPng), {}, targets);
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(calcdraw::GetSheetStub(*book->GetSheet(0))->count(), 4);
    const std::string saved = TempPath("shape-links-saved.xlsx");
    ASSERT_TRUE(book->OnSaveDocument(booktest::Path16(saved)));
    Close(book);

    // The drawing's relationships: each target once, as read.
    std::map<std::string, std::string> byId;
    {
        // The part pointer belongs to the package, so it is used only inside this block, while the
        // package is held. The inside relationship to the picture itself is passed over by its
        // mode. The type is shortened to what follows its last slash.
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(saved));
        pkgzip::Part* drawing = nullptr;
        for (pkgzip::Part* part : p->parts())
            if (part->name().str() == u"/xl/drawings/drawing1.xml")
                drawing = part;
        ASSERT_TRUE(drawing);
        for (size_t i = 0; i < drawing->relationships().count(); ++i)
            if (const pkgzip::Relationship* r = drawing->relationships().at(i); r->mode() == pkgzip::target_mode::external)
                byId[booktest::U8(r->id())] = booktest::U8(r->type().str().substr(r->type().str().rfind(u'/') + 1)) + " -> " +
                                              booktest::U8(r->target_uri().str());
    }
    // Three links lead to two targets, so two relationships must have been written and not three.
    ASSERT_EQ(byId.size(), 2u);
    // Each object's link in the order written (the picture, then the shapes), by its target.
    const std::string xml = PartText(saved, u"/xl/drawings/drawing1.xml");
    std::vector<std::string> links;
    // Looks at the links in the order of the XML and turns each id into the target it stands for,
    // so the test does not depend on the ids the save has chosen. An id without an external
    // relationship gives an empty target and fails the comparison.
    for (size_t at = xml.find("hlinkClick"); at != std::string::npos; at = xml.find("hlinkClick", at + 1)) {
        const size_t id = xml.find("id=\"", at) + 4;
        const std::string rid = xml.substr(id, xml.find('"', id) - id);
        // A tooltip belongs to this link when it comes before the end of the element. If there is
        // none, the search gives one of a later link or npos, and neither is smaller than end. The
        // 9 is the length of the attribute's name with its equals sign and opening quote.
        const size_t tip = xml.find("tooltip=\"", at), end = xml.find('>', at);
        links.push_back(byId[rid] + (tip < end ? " (" + xml.substr(tip + 9, xml.find('"', tip + 9) - tip - 9) + ")" : ""));
    }
    EXPECT_EQ(links, (std::vector<std::string>{"hyperlink -> http://host/a?b=1&c=2 (Go there)",
                                               "hyperlink -> file:///C:/data/book%201.xlsx",
                                               "hyperlink -> http://host/a?b=1&c=2"}))
        << xml;
    const std::string data = std::string(qv_source_root) + "/data/ooxml/";
    // The schema check is an extra at the end: without the tool or the schemas it is left out, and
    // the checks above still count.
    if (Has("/usr/bin/xmllint") && access((data + "dml-spreadsheetDrawing.xsd").c_str(), R_OK) == 0) {
        const std::string file = TempPath("links-part.xml");
        std::ofstream(file) << xml;
        EXPECT_EQ(std::system(("/usr/bin/xmllint --noout --schema '" + data + "dml-spreadsheetDrawing.xsd' '" + file +
                               "' > /dev/null 2>&1").c_str()),
                  0)
            << xml;
    }
}
