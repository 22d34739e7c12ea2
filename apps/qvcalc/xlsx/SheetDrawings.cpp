#include "apps/qvcalc/xlsx/SheetDrawings.h"

#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"
#include "apps/qvcalc/xlsx/OOXMLDrawingContext.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/layout/Iterators.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"
#include "shared/dgxio/chart/ChartBridge.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/color/Scheme.h"
#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/theme/Theme.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/chart/ChartData.h"
#include "shared/dgxio/props/PropsBase.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/text/Text.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Value.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/sd_ct.h"
#include "oxcomplex/sml_ct.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace sml = msox::ooxml::sml::_2006::main;
namespace sd = msox::ooxml::dml::_2006::spreadsheetDrawing;
namespace dml = msox::ooxml::dml::_2006::main;
namespace ch = msox::ooxml::dml::_2006::ch;

using qvo::query;
using qvo::TPtr;

namespace {

constexpr std::u16string_view kSdNs = u"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr std::u16string_view kChartNs = u"http://schemas.openxmlformats.org/drawingml/2006/chart";
const std::u16string kRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr double kEmuPerUnit = 9525.0;

std::atomic<int> g_chartNumber{1};

std::u16string Decimal(std::int64_t n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

std::int64_t Emu(double units)
{
    return std::int64_t(units * kEmuPerUnit);
}

// Colours resolve against the default scheme; the workbook's theme is the fixed one we write.
using PropsContext = dgxio::ChartPartFormatting;

// ---- the chart bridge of sheets ----


// The SpreadsheetML reference of a series part bound to cells of a sheet ("'Sheet'!$A$1:$A$3");
// empty for a part of typed-in values.
std::u16string ReferenceOf(IQVChartSeries* series, int which)
{
    IQVDataSource* source = nullptr;
    if (!series || FAILED(series->get_Data(which, &source)) || !source)
        return {};
    BSTR text = nullptr;
    const HRESULT hr = source->get_DataRange(&text);
    source->Release();
    std::u16string range = SUCCEEDED(hr) && text ? std::u16string(text, SysStringLen(text)) : std::u16string();
    SysFreeString(text);
    std::u16string sheet;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (range.empty() || !calcdraw::ParseRangeText(range, sheet, left, top, right, bottom))
        return {};
    auto cell = [](int col, int row) {
        std::u16string letters;
        for (int n = col + 1; n > 0; n = (n - 1) / 26)
            letters.insert(letters.begin(), char16_t(u'A' + (n - 1) % 26));
        return u"$" + letters + u"$" + Decimal(row + 1);
    };
    std::u16string out = u"'";
    for (char16_t c : sheet) {
        out += c;
        if (c == u'\'')
            out += u'\'';
    }
    out += u"'!" + cell(left, top);
    if (left != right || top != bottom)
        out += u":" + cell(right, bottom);
    return out;
}

// "A1" or "$A$1" at text[at...]; false for anything else or a cell outside the sheet.
bool ParseCellAt(std::u16string_view text, size_t& at, int& col, int& row)
{
    if (at < text.size() && text[at] == u'$')
        ++at;
    int c = 0, letters = 0;
    while (at < text.size() && text[at] >= u'A' && text[at] <= u'Z' && letters < 3) {
        c = c * 26 + (text[at++] - u'A' + 1);
        ++letters;
    }
    if (at < text.size() && text[at] == u'$')
        ++at;
    int r = 0, digits = 0;
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && digits < 7) {
        r = r * 10 + (text[at++] - u'0');
        ++digits;
    }
    if (!letters || !digits || c > 256 || r < 1 || r > 65536)
        return false;
    col = c - 1;
    row = r - 1;
    return true;
}

} // namespace

bool ParseAreaReference(CSWorkbook& workbook, std::u16string_view text, int& sheet, int (&box)[4])
{
    size_t at = 0;
    sheet = -1;
    const size_t bang = text.rfind(u'!');
    if (bang != std::u16string_view::npos) {
        std::u16string name;
        std::u16string_view head = text.substr(0, bang);
        if (head.size() >= 2 && head.front() == u'\'' && head.back() == u'\'') {
            for (size_t i = 1; i + 1 < head.size(); ++i) {
                name += head[i];
                if (head[i] == u'\'' && i + 2 < head.size() && head[i + 1] == u'\'')
                    ++i;
            }
        } else {
            name = std::u16string(head);
        }
        sheet = workbook.FindSheetByName(name);
        if (sheet < 0)
            return false;
        at = bang + 1;
    }
    if (!ParseCellAt(text, at, box[0], box[1]))
        return false;
    box[2] = box[0];
    box[3] = box[1];
    if (at < text.size() && text[at] == u':') {
        ++at;
        if (!ParseCellAt(text, at, box[2], box[3]))
            return false;
    }
    if (box[0] > box[2])
        std::swap(box[0], box[2]);
    if (box[1] > box[3])
        std::swap(box[1], box[3]);
    return at == text.size();
}

namespace {

// A sheet's chart: its series go out with their values (the part then reads the same in every
// peer, whatever the references), and come in from a part's cached values.
class CSOOXMLChart final : public dgxio::COOXMLChart {
public:
    // face: the workbook theme's body font, which the chart's texts take where the part names
    // none (empty: the chart server's).
    CSOOXMLChart(ch::C_CT_ChartSpace* space, IQVChart* chart, PropsContext* props, CSDoc* sheet = nullptr,
                 std::u16string face = {})
        : COOXMLChart(space), m_chart(chart), m_props(props && props->Ready() ? props : nullptr), m_sheet(sheet),
          m_face(std::move(face))
    {
        if (m_chart)
            m_chart->AddRef();
    }
    ~CSOOXMLChart() override
    {
        if (m_chart)
            m_chart->Release();
    }

protected:
    // Office frames a workbook chart's area in its chart style's line where the part gives none.
    bool frames_chart_area() override { return true; }
    std::u16string text_face() override { return m_face; }
    IQVDataSource* data_from_text(int kind, std::u16string_view text) override
    {
        // A reference to cells of the workbook binds the series to them; any other formula leaves
        // the part's cached values to stand for it.
        if (kind != 1)
            return m_sheet ? SourceOfReference(text) : nullptr;
        return dgxio::data_source_of_text(text);
    }
    IQVDataSource* data_from_values(std::span<VARIANT> values) override
    {
        return dgxio::data_source_of_values(values);
    }
    // Labels linked to their source show the cells' own format (the part's cache carries the
    // format as the writer's locale spelled it).
    std::u16string source_format(std::u16string_view text) override
    {
        CSWorkbook* workbook = m_sheet ? calcdraw::WorkbookOf(*m_sheet) : nullptr;
        int sheet = -1, box[4] = {};
        if (!workbook || !ParseAreaReference(*workbook, text, sheet, box))
            return {};
        CSDoc* doc = sheet < 0 ? m_sheet : workbook->PeekSheet(sheet);
        const CSCell* cell = doc ? doc->FindCell(box[1], BYTE(box[0])) : nullptr;
        if (!cell)
            return {};
        CSFormat format;
        cell->GetDisplayFormat(format, false);
        return format.GetNumberFormatText(*doc->ctx());
    }
    IQVChart* get_chart() override
    {
        if (!m_chart)
            return nullptr;
        m_chart->Type(qvColumn, qvDefault);
        m_chart->AddRef();
        return m_chart;
    }
    ch::C_CT_SerTx* series_text(IQVChartSeries* series) override
    {
        return dgxio::series_name_literal(chart_space(), series);
    }
    ch::C_CT_AxDataSource* series_categories(IQVChartSeries* series) override
    {
        std::vector<VARIANT> values = dgxio::chart_series_values(series, 2);
        if (values.empty() || !chart_space())
            return nullptr;
        auto* e = ch::C_CT_AxDataSource::create(chart_space()->scope());
        const std::u16string ref = ReferenceOf(series, 2);
        if (e) {
            // Cells: the reference with its cached texts; typed-in values: the literals.
            ch::C_CT_StrData* data = nullptr;
            if (!ref.empty()) {
                auto* strRef = e->new_strRef();
                strRef->new_f()->set_value(xmlbind::opt_string(ref));
                data = strRef->new_strCache();
            } else {
                data = e->new_strLit();
            }
            dgxio::fill_string_cache(data, values);
        }
        dgxio::clear_values(values);
        return e;
    }
    ch::C_CT_NumDataSource* series_values(IQVChartSeries* series) override { return Numbers(series, 1); }
    ch::C_CT_NumDataSource* series_sizes(IQVChartSeries* series) override { return Numbers(series, 3); }
    dgxio::AShapePropsContext* shape_props_context() override { return m_props; }
    dgxio::AScope* scope() override { return m_props ? m_props->scope.get() : nullptr; }
    dgxio::Group* group() override { return m_props ? m_props->top : nullptr; }

private:
    ch::C_CT_NumDataSource* Numbers(IQVChartSeries* series, int which)
    {
        std::vector<VARIANT> values = dgxio::chart_series_values(series, which);
        if (values.empty() || !chart_space())
            return nullptr;
        auto* e = ch::C_CT_NumDataSource::create(chart_space()->scope());
        const std::u16string ref = ReferenceOf(series, which);
        if (e) {
            ch::C_CT_NumData* data = nullptr;
            if (!ref.empty()) {
                auto* numRef = e->new_numRef();
                numRef->new_f()->set_value(xmlbind::opt_string(ref));
                data = numRef->new_numCache();
            } else {
                data = e->new_numLit();
            }
            dgxio::fill_number_cache(data, values);
        }
        dgxio::clear_values(values);
        return e;
    }

    IQVDataSource* SourceOfReference(std::u16string_view text)
    {
        CSWorkbook* workbook = calcdraw::WorkbookOf(*m_sheet);
        int sheet = -1, box[4] = {};
        if (!workbook || !ParseAreaReference(*workbook, text, sheet, box))
            return nullptr;
        if (sheet < 0)
            sheet = workbook->GetSheetIndexOf(m_sheet);
        IQVDataSource* source = calcdraw::CreateSheetDataSource(workbook);
        if (source && !calcdraw::SetSeriesRange(source, sheet, box[0], box[1], box[2], box[3])) {
            source->Release();
            return nullptr;
        }
        return source;
    }

    IQVChart* m_chart;
    PropsContext* m_props;
    CSDoc* m_sheet;
    std::u16string m_face;
};

bool SaveRoot(CSOOXMLRun& r, pkgzip::Part* part, xmlbind::impl::A_CT_base* root, std::u16string_view ns,
              std::u16string_view prefix, std::u16string_view local)
{
    xmlbind::impl::IOCONTEXT ctx;
    const xmlbind::impl::qname name{ns, prefix, local};
    xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
    if (!stream || !xmlbind::sax::save_element(r.io, &ctx, &name, root, *stream) || ctx.failures) {
        if (r.error.empty())
            r.error = "a drawing part could not be written: " + xmlbind::sax::last_error();
        return false;
    }
    return true;
}

} // namespace

double AnchorX(const CSDoc& sheet, const AnchorPoint& p)
{
    // The sheet's edges are asked for columns and rows within it.
    const int col = std::clamp(p.col, 0, 255);
    return calcdraw::ColumnStart(col, sheet) + double(p.colOff) / 12700.0 * 96.0 / 72.0;
}

double AnchorY(const CSDoc& sheet, const AnchorPoint& p)
{
    const int row = std::clamp(p.row, 0, 65535);
    return calcdraw::RowStart(row, sheet) + double(p.rowOff) / 12700.0 * 96.0 / 72.0;
}

int NextChartNumberForTesting()
{
    return g_chartNumber.load();
}

bool WriteSheetChart(COOXMLDrawingContext& drawing, sd::C_CT_GraphicalObjectFrame* frame,
                     const TPtr<qvo::I_base_object>& object, const qvo::DRect& rect, bool inGroup)
{
    CSOOXMLRun& r = drawing.Run();
    pkgzip::Part* part = drawing.DrawingPart();
    const qvo::ctx::c_ctx& c = drawing.Context();
    if (!frame || !part)
        return false;
    IQVChart* chart = calcdraw::GetDrawingChart(object, c);
    if (!chart)
        return false;
    const int number = g_chartNumber.fetch_add(1);
    auto* space = ch::C_CT_ChartSpace::create(r.io->ct_scope());
    bool written = false;
    if (space) {
        // Charts go out without their fills and lines: their scRGB colours are refused by
        // peers that read percentages up to 100.
        CSOOXMLChart bridge(space, nullptr, nullptr);
        written = bridge.export_chart(chart);
        if (written && !space->get_style())
            space->new_style()->set_val(xmlbind::opt_u32(2));
    }
    chart->Release();
    if (!written)
        return false;
    pkgzip::Part* chartPart =
        r.package->create_part(u"/xl/charts/chart" + Decimal(number) + u".xml",
                               u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    pkgzip::Relationship* rel = chartPart ? part->relationships().add(chartPart, kRel + u"chart") : nullptr;
    if (!rel) {
        r.error = "cannot create a part";
        drawing.SetFailed();
        return false;
    }
    if (!SaveRoot(r, chartPart, space, kChartNs, u"c", u"chartSpace")) {
        drawing.SetFailed();
        return false;
    }
    auto* nv = frame->new_nvGraphicFramePr();
    nv->new_cNvPr()->set_id(xmlbind::opt_u32(drawing.NextShapeId()));
    nv->new_cNvPr()->set_name(xmlbind::opt_string(u"Chart " + Decimal(number)));
    nv->new_cNvGraphicFramePr();
    // The anchor places a frame of its own; its transform keeps only the size.
    auto* xfrm = frame->new_xfrm();
    xfrm->new_off()->set_x(xmlbind::opt_i64(inGroup ? Emu(rect.x0) : 0));
    xfrm->new_off()->set_y(xmlbind::opt_i64(inGroup ? Emu(rect.y0) : 0));
    xfrm->new_ext()->set_cx(xmlbind::opt_i64(Emu(rect.x1 - rect.x0)));
    xfrm->new_ext()->set_cy(xmlbind::opt_i64(Emu(rect.y1 - rect.y0)));
    auto* data = frame->new_graphic()->new_graphicData();
    data->set_uri(xmlbind::opt_string(std::u16string(kChartNs)));
    auto* ref = ch::C_CT_RelId::create(r.io->ct_scope());
    ref->set_element_name(kChartNs, u"c", u"chart");
    ref->set_id(xmlbind::opt_string(rel->id()));
    data->add_any(ref);
    return true;
}


bool WriteSheetDrawing(CSOOXMLRun& r, sml::C_CT_Worksheet& ws, CSDoc& sheet, int index, pkgzip::Part& sheetPart)
{
    const std::unique_ptr<COOXMLDrawingContext> drawing = CSOOXMLContext::SaveSheetDrawing(ws, sheetPart, r, sheet, index);
    if (!drawing)
        return r.error.empty();
    if (drawing->Failed())
        return false;
    return SaveRoot(r, drawing->DrawingPart(), drawing->Drawing(), kSdNs, u"xdr", u"wsDr");
}

void NoteObjectLeftOut(CSOOXMLRun& r, const char* what, const CSDoc& sheet, const pkgzip::Part* part,
                       const std::string& why, bool partly)
{
    std::string line = std::string(what) + " on sheet " + qvwin::ToUtf8(sheet.GetSheetName());
    std::string reason = why;
    if (part) {
        const std::string name = qvwin::ToUtf8(part->name().str());
        line += " (" + name + ")";
        // The package's reason names the part again: "it" says it once.
        if (reason.compare(0, name.size() + 1, name + " ") == 0)
            reason = "it" + reason.substr(name.size());
    }
    r.objectsLeftOut.push_back(line + (partly ? " is damaged; what follows the damage was left out: " : " was left out: ") +
                               reason);
}

std::string UnreadBytesReason(const CSOOXMLRun& r)
{
    return r.package && !r.package->error().empty() ? r.package->error() : std::string("its bytes cannot be read");
}

void ReadSheetDrawing(CSOOXMLRun& r, const sml::C_CT_Worksheet& ws, CSDoc& sheet, pkgzip::Part& sheetPart)
{
    CSOOXMLContext::ImportDrawing(ws, sheetPart, r, sheet);
}

bool ImportSheetChart(CSOOXMLRun& r, pkgzip::Part& drawingPart, CSDoc& sheet, const ch::C_CT_RelId* ref,
                      const qvo::DRect& rect, dgxio::ChartPartFormatting* props, dgxio::AShapePropsContext* colours)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
    if (!stub || !ref || !ref->get_id().has())
        return false;
    pkgzip::Relationship* rel = drawingPart.relationships().by_id(ref->get_id().value);
    if (!rel || rel->mode() != pkgzip::target_mode::internal || !rel->target_part()) {
        if (!rel || rel->mode() == pkgzip::target_mode::internal)
            NoteObjectLeftOut(r, "A chart", sheet, nullptr, "its relationship names no part of the package");
        return false;
    }
    // A chart part that cannot be read, or whose XML breaks off, leaves the whole chart out:
    // half a chart would show wrong values.
    xmlbind::stream_ptr stream = rel->target_part()->stream();
    if (!stream) {
        NoteObjectLeftOut(r, "A chart", sheet, rel->target_part(), UnreadBytesReason(r));
        return false;
    }
    stream->seek(0);
    auto* space = ch::C_CT_ChartSpace::create(r.io->ct_scope());
    xmlbind::impl::IOCONTEXT ctx;
    if (!space || !xmlbind::sax::load_element_here(r.io, &ctx, *stream, space)) {
        NoteObjectLeftOut(r, "A chart", sheet, rel->target_part(),
                          space ? xmlbind::sax::last_error() : std::string("it could not be read"));
        return false;
    }
    const qvo::ctx::c_ctx& c = stub->Context();
    qvo::zoo::ole::I_client_item* item = calcdraw::CreateWorkbookClientItem(c);
    if (!item || !item->create_stored_item_embed(CLSID_QVChart, nullptr))
        return false;
    TPtr<qvo::I_the_object> object = calcdraw::CreateItemObject(*stub, rect, item);
    // A chart's frame draws no outline of its own: the chart area's line (the part's, or the
    // chart style's) is the chart's only frame. The framed picture style gave it a black one.
    if (TPtr<qvo::I_base_object> base = object ? query<qvo::I_base_object>(object) : nullptr)
        if (auto attrs = base->get_attributes()) {
            attrs->set_value(dgxio::attr::line_on, 0, false);
            base->set_attributes(attrs);
        }
    IQVChart* chart = object ? calcdraw::GetDrawingChart(query<qvo::I_base_object>(object), c) : nullptr;
    bool ok = false;
    if (chart) {
        // The part's scheme colours resolve against the workbook's theme: its slots, and the
        // background and text slots as the default colour map names them (no clrMap in a
        // workbook); an empty scheme resolves every slot to black. Its picture fills name
        // pictures by the chart part's own relationships and go into the image pool.
        dgxio::ChartPartFormatting own(r.io, rel->target_part(), dgxio::create_images(u"/xl/media/image"));
        const dgxio::color::SchemeRef theme = colours ? colours->scheme() : dgxio::color::SchemeRef();
        if (own.Ready() && own.schemes && theme) {
            static constexpr std::pair<int, int> slots[] = {{0, 14}, {1, 13}, {2, 16}, {3, 15}, {4, 4},   {5, 5},
                                                            {6, 6},  {7, 7},  {8, 8},   {9, 9},   {10, 10}, {11, 11},
                                                            {13, 13}, {14, 14}, {15, 15}, {16, 16}};
            for (const auto& [to, from] : slots)
                if (dgxio::color::ValueRef v = theme->GetValue(from))
                    own.schemes->SetValue(to, v);
        }
        const dgxio::Theme* fonts = colours ? colours->theme() : nullptr;
        const dgxio::Font* body = fonts && fonts->minor ? fonts->minor->latin : nullptr;
        CSOOXMLChart bridge(space, chart, own.Ready() && own.schemes && theme ? &own : props, &sheet,
                            body ? body->typeface : std::u16string());
        ok = bridge.import_chart();
        chart->Release();
        std::string unshown;
        for (const std::string& what : bridge.left_out())
            unshown += (unshown.empty() ? "" : "; ") + what;
        if (!ok)
            NoteObjectLeftOut(r, "A chart", sheet, rel->target_part(),
                              unshown.empty() ? std::string("it holds no chart the chart server can show") : unshown);
        else if (!unshown.empty())
            NoteObjectLeftOut(r, "Part of a chart", sheet, rel->target_part(), unshown);
    }
    if (!ok && object)
        stub->remove(c, query<qvo::I_base_object>(object));
    return ok;
}
