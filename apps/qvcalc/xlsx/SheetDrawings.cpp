#include "apps/qvcalc/xlsx/SheetDrawings.h"

#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"
#include "apps/qvcalc/xlsx/TextBrutalXporter.h"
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
#include "servers/qvchart/public/QVChartAutomation.h"
#include "servers/qvdraw/public/Drawings.h"
#include "shared/dgxio/chart/ChartBridge.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/images/Images.h"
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
constexpr double kDegreesPerRadian = 57.29577951308238;

std::atomic<int> g_chartNumber{1};
constexpr int kKindPicture = 6;
constexpr std::uint32_t kPresetRect = 5; // "rect" in the schema's order of shape types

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

// "Sheet!$A$1:$B$3", "'My Sheet'!A1" or "A1:B3": the sheet (-1 for none named) and the
// inclusive cells; false for anything else, a sheet the workbook lacks or several areas.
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
        sheet = workbook.FindSheetByName(NormalizeSheetName(name));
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

// A sheet's chart: its series go out with their values (the part then reads the same in every
// peer, whatever the references), and come in from a part's cached values.
class CSOOXMLChart final : public dgxio::COOXMLChart {
public:
    CSOOXMLChart(ch::C_CT_ChartSpace* space, IQVChart* chart, PropsContext* props, CSDoc* sheet = nullptr)
        : COOXMLChart(space), m_chart(chart), m_props(props && props->Ready() ? props : nullptr), m_sheet(sheet)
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
        if (source && !calcdraw::SetSourceRange(source, sheet, box[0], box[1], box[2], box[3])) {
            source->Release();
            return nullptr;
        }
        return source;
    }

    IQVChart* m_chart;
    PropsContext* m_props;
    CSDoc* m_sheet;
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

// ---- writing ----

bool IsCommentNote(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c);

struct DrawingWriter {
    CSOOXMLRun& r;
    CSDoc& sheet;
    STUB_sheet& stub;
    pkgzip::Part* part;
    sd::C_CT_Drawing* root;
    PropsContext props;
    qvo::ctx::c_ctx c;
    std::uint32_t nextId = 1;
    bool failed = false;

    DrawingWriter(CSOOXMLRun& run, CSDoc& s, STUB_sheet& st, pkgzip::Part* p, sd::C_CT_Drawing* d)
        : r(run), sheet(s), stub(st), part(p), root(d), props(run.io, p), c(st.Context())
    {
    }

    // The object's rectangle in whole units, left above right and top above bottom.
    static qvo::DRect Bounds(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& ctx)
    {
        TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object);
        qvo::DRect rect = a ? a->get_rect(ctx) : qvo::DRect{};
        rect = {std::trunc(rect.x0), std::trunc(rect.y0), std::trunc(rect.x1), std::trunc(rect.y1)};
        if (rect.x0 > rect.x1)
            std::swap(rect.x0, rect.x1);
        if (rect.y0 > rect.y1)
            std::swap(rect.y0, rect.y1);
        return rect;
    }

    // Degrees counter-clockwise as the sheet turns objects; DrawingML turns the other way.
    static std::int32_t Rotation(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& ctx)
    {
        TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object);
        const double degrees = a ? -(double(a->get_angle(ctx)) * kDegreesPerRadian) : 0.0;
        return std::int32_t(std::llround(std::fmod(degrees, 360.0) * 60000.0));
    }

    template <class Xfrm>
    static void Place(Xfrm* xfrm, const qvo::DRect& rect)
    {
        xfrm->new_off()->set_x(xmlbind::opt_i64(Emu(rect.x0)));
        xfrm->new_off()->set_y(xmlbind::opt_i64(Emu(rect.y0)));
        xfrm->new_ext()->set_cx(xmlbind::opt_i64(Emu(rect.x1 - rect.x0)));
        xfrm->new_ext()->set_cy(xmlbind::opt_i64(Emu(rect.y1 - rect.y0)));
    }

    sd::C_CT_AbsoluteAnchor* MakeAbsoluteAnchor(const qvo::DRect& rect)
    {
        auto* anchor = root->append_absoluteAnchor();
        anchor->new_pos()->set_x(xmlbind::opt_i64(Emu(rect.x0)));
        anchor->new_pos()->set_y(xmlbind::opt_i64(Emu(rect.y0)));
        anchor->new_ext()->set_cx(xmlbind::opt_i64(Emu(rect.x1 - rect.x0)));
        anchor->new_ext()->set_cy(xmlbind::opt_i64(Emu(rect.y1 - rect.y0)));
        anchor->new_clientData();
        return anchor;
    }

    // The plain fill and line of the attributes, in 8-bit channels (peers refuse scRGB's
    // percentages); a colour the set names by reference is left to the reader's default.
    static void WriteFillAndLine(dml::C_CT_ShapeProperties& spPr, IAttributeSet* set)
    {
        auto rgb = [](std::int32_t colorref) {
            const std::uint32_t v = std::uint32_t(colorref);
            return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
        };
        const auto filled = dgxio::get_attribute(set, dgxio::attr::filled, true);
        const auto fill = dgxio::get_attribute(set, dgxio::attr::fill_color, true);
        const auto type = dgxio::get_attribute(set, dgxio::attr::fill_type, true);
        if (filled && *filled == 0)
            spPr.new_noFill();
        else if (fill && (std::uint32_t(*fill) >> 24) == 0 && type.value_or(0) == 0)
            spPr.new_solidFill()->new_srgbClr()->set_val(xmlbind::opt_u32(rgb(*fill)));
        auto* ln = spPr.new_ln();
        const auto on = dgxio::get_attribute(set, dgxio::attr::line_on, true);
        if (on && *on == 0) {
            ln->new_noFill();
            return;
        }
        if (const auto width = dgxio::get_attribute(set, dgxio::attr::line_width, true)) {
            float points = 0;
            const std::uint32_t bits = std::uint32_t(*width);
            std::memcpy(&points, &bits, sizeof points);
            if (std::isfinite(points) && points >= 0 && points < 1584)
                ln->set_w(xmlbind::opt_i32(std::int32_t(points * 12700)));
        }
        if (const auto line = dgxio::get_attribute(set, dgxio::attr::line_color, true); line && (std::uint32_t(*line) >> 24) == 0)
            ln->new_solidFill()->new_srgbClr()->set_val(xmlbind::opt_u32(rgb(*line)));
    }

    sd::C_CT_Shape* WriteShape(sd::C_CT_Shape* sp, const TPtr<qvo::I_base_object>& object, int kind,
                               const qvo::DRect& rect)
    {
        const std::uint32_t id = nextId++;
        auto* nv = sp->new_nvSpPr();
        nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
        nv->new_cNvPr()->set_name(xmlbind::opt_string((kind == 5 ? u"TextBox " : u"Shape ") + Decimal(id)));
        auto* cnv = nv->new_cNvSpPr();
        if (kind == 5)
            cnv->set_txBox(xmlbind::opt_bool(true));
        dml::C_CT_ShapeProperties* spPr = nullptr;
        IDrawing* drawing = calcdraw::GetShapeDrawing(object, c);
        if (props.Ready()) {
            dgxio::Shape* shape = props.top->add_shape();
            IAttributeSet* set = nullptr;
            if (drawing)
                drawing->DoAttributeSet(2, &set);
            // Curves and text art keep their outline; every other kind its preset.
            if (drawing && (kind == 3 || kind == 4)) {
                auto* custom = props.scope->factory()->create_custom_geometry(props.scope.get());
                if (custom->import_drawing(drawing))
                    shape->custom = custom;
            }
            if (!shape->custom) {
                shape->preset = props.scope->factory()->create_preset_geometry(props.scope.get());
                if (shape->preset->import_attributes(object->get_shape_type(c), set) == 2)
                    shape->preset->import_attributes(1, set);
            }
            spPr = shape->write_shape_properties();
            if (spPr && set)
                WriteFillAndLine(*spPr, set);
            // The outline's points are EMU of the drawing's own box: each path says how big that
            // box is, so readers scale it onto the shape.
            _tagAARect_i box{};
            if (spPr && shape->custom && drawing && SUCCEEDED(drawing->GetBox(&box)))
                if (auto* paths = spPr->get_custGeom() ? spPr->get_custGeom()->get_pathLst() : nullptr)
                    for (std::uint32_t i = 0; i < paths->path_count(); ++i) {
                        dml::C_CT_Path2D* path = paths->path_at(i);
                        if (!path->get_w().has())
                            path->set_w(xmlbind::opt_i64(std::int64_t(double(box.Xmax - box.Xmin) * 12700)));
                        if (!path->get_h().has())
                            path->set_h(xmlbind::opt_i64(std::int64_t(double(box.Ymax - box.Ymin) * 12700)));
                    }
            if (set)
                set->Release();
        }
        if (drawing)
            drawing->Release();
        if (spPr)
            sp->put_spPr(spPr);
        else
            sp->new_spPr()->new_prstGeom()->set_prst(xmlbind::opt_u32(kPresetRect));
        auto* xfrm = sp->new_spPr()->new_xfrm();
        if (const std::int32_t rot = Rotation(object, c))
            xfrm->set_rot(xmlbind::opt_i32(rot));
        Place(xfrm, rect);
        // The object's rich text as the shape's text body.
        CTextBrutalXporter exporter;
        if (dml::C_CT_TextBody* body = ExportObjectText(exporter, object, c, r.io))
            sp->put_txBody(body);
        return sp;
    }

    // inGroup: the frame carries its own place (a member of a group has no anchor).
    bool WriteChart(sd::C_CT_GraphicalObjectFrame* frame, const TPtr<qvo::I_base_object>& object,
                    const qvo::DRect& rect, bool inGroup = false)
    {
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
            failed = true;
            return false;
        }
        if (!SaveRoot(r, chartPart, space, kChartNs, u"c", u"chartSpace")) {
            failed = true;
            return false;
        }
        auto* nv = frame->new_nvGraphicFramePr();
        nv->new_cNvPr()->set_id(xmlbind::opt_u32(nextId++));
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

    // A picture of the image pool as a PNG media part; null when the pool gives no bytes.
    sd::C_CT_Picture* WritePicture(const TPtr<qvo::I_base_object>& object, const qvo::DRect& rect)
    {
        TPtr<qvo::I_the_object> shell = query<qvo::I_the_object>(object);
        const LONG image = shell ? shell->get_marker(c) : 0;
        IImageSource* pool = nullptr;
        if (image <= 0 || FAILED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, IID_IImageSource,
                                                  reinterpret_cast<void**>(&pool))) ||
            !pool)
            return nullptr;
        LONG type = 0, size = 0;
        BYTE* bits = nullptr;
        const HRESULT hr = pool->SaveImageBits(image, QVIMAGE_PNG, &type, &size, &bits);
        pool->Release();
        std::vector<std::uint8_t> bytes;
        if (SUCCEEDED(hr) && bits && size > 0)
            bytes.assign(bits, bits + size);
        CoTaskMemFree(bits);
        if (bytes.empty() || type != QVIMAGE_PNG)
            return nullptr;
        pkgzip::Part* media = r.package->create_part(u"/xl/media/image" + Decimal(++r.media) + u".png", u"image/png");
        pkgzip::Relationship* rel = media ? part->relationships().add(media, kRel + u"image") : nullptr;
        xmlbind::stream_ptr stream = media ? media->stream() : nullptr;
        if (!rel || !stream) {
            r.error = "cannot create a part";
            failed = true;
            return nullptr;
        }
        stream->write(bytes.data(), bytes.size());
        auto* pic = sd::C_CT_Picture::create(r.io->ct_scope());
        const std::uint32_t id = nextId++;
        auto* nv = pic->new_nvPicPr();
        nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
        nv->new_cNvPr()->set_name(xmlbind::opt_string(u"Picture " + Decimal(id)));
        nv->new_cNvPicPr();
        auto* fill = pic->new_blipFill();
        fill->new_blip()->set_embed(xmlbind::opt_string(rel->id()));
        fill->new_stretch()->new_fillRect();
        auto* spPr = pic->new_spPr();
        auto* xfrm = spPr->new_xfrm();
        if (const std::int32_t rot = Rotation(object, c))
            xfrm->set_rot(xmlbind::opt_i32(rot));
        Place(xfrm, rect);
        spPr->new_prstGeom()->set_prst(xmlbind::opt_u32(kPresetRect));
        return pic;
    }

    void WriteGroup(sd::C_CT_GroupShape* group, const TPtr<qvo::I_base_object>& object, const qvo::DRect& rect)
    {
        auto* nv = group->new_nvGrpSpPr();
        const std::uint32_t id = nextId++;
        nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
        nv->new_cNvPr()->set_name(xmlbind::opt_string(u"Group " + Decimal(id)));
        nv->new_cNvGrpSpPr();
        auto* xfrm = group->new_grpSpPr()->new_xfrm();
        if (const std::int32_t rot = Rotation(object, c))
            xfrm->set_rot(xmlbind::opt_i32(rot));
        // The members keep sheet coordinates: the child space is the group's own rectangle.
        Place(xfrm, rect);
        xfrm->new_chOff()->set_x(xmlbind::opt_i64(Emu(rect.x0)));
        xfrm->new_chOff()->set_y(xmlbind::opt_i64(Emu(rect.y0)));
        xfrm->new_chExt()->set_cx(xmlbind::opt_i64(Emu(rect.x1 - rect.x0)));
        xfrm->new_chExt()->set_cy(xmlbind::opt_i64(Emu(rect.y1 - rect.y0)));
        TPtr<qvo::I_base_object_holder> holder = query<qvo::I_base_object_holder>(object);
        std::unique_ptr<qvo::object_iterator> it(holder ? holder->iterate() : nullptr);
        for (; it && !it->is_done(); it->next()) {
            TPtr<qvo::I_base_object> member;
            it->current(member);
            if (!member)
                continue;
            const qvo::DRect box = Bounds(member, c);
            if (query<qvo::I_base_object_holder>(member) && member->get_kind(c) == qvo::kind_group) {
                WriteGroup(group->append_grpSp(), member, box);
                continue;
            }
            const int kind = calcdraw::GetObjectKind(member, c);
            if (kind >= 2 && kind <= 5)
                WriteShape(group->append_sp(), member, kind, box);
            else if (kind == kKindPicture) {
                if (sd::C_CT_Picture* pic = WritePicture(member, box))
                    group->push_pic(pic);
            }
            else if (kind == calcdraw::kind_chart)
                (void)WriteChart(group->append_graphicFrame(), member, box, true);
            // Embedded objects and notes inside a group have no place in the drawing part.
        }
    }

    void WriteObjects()
    {
        for (const TPtr<qvo::I_base_object>& object : stub.Objects().items()) {
            if (failed)
                return;
            if (IsCommentNote(object, c))
                continue;
            const qvo::DRect rect = Bounds(object, c);
            if (query<qvo::I_base_object_holder>(object) && object->get_kind(c) == qvo::kind_group) {
                auto* anchor = MakeAbsoluteAnchor(rect);
                WriteGroup(anchor->new_grpSp(), object, rect);
                continue;
            }
            const int kind = calcdraw::GetObjectKind(object, c);
            if (kind >= 2 && kind <= 5) {
                WriteShape(MakeAbsoluteAnchor(rect)->new_sp(), object, kind, rect);
            } else if (kind == kKindPicture) {
                if (sd::C_CT_Picture* pic = WritePicture(object, rect))
                    MakeAbsoluteAnchor(rect)->put_pic(pic);
            } else if (kind == calcdraw::kind_chart) {
                auto* frame = sd::C_CT_GraphicalObjectFrame::create(r.io->ct_scope());
                if (WriteChart(frame, object, rect))
                    MakeAbsoluteAnchor(rect)->put_graphicFrame(frame);
            }
        }
    }
};

// Comment notes go to the legacy drawing with their comments.
bool IsCommentNote(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c)
{
    TPtr<qvo::I_properties> p = query<qvo::I_properties>(object);
    return p && (p->has_property(c, calcdraw::prop_comment) || p->has_property(c, calcdraw::prop_cell_comment));
}

bool HasDrawingObjects(STUB_sheet& stub)
{
    const qvo::ctx::c_ctx& c = stub.Context();
    for (const TPtr<qvo::I_base_object>& object : stub.Objects().items()) {
        if (IsCommentNote(object, c))
            continue;
        if (query<qvo::I_base_object_holder>(object) && object->get_kind(c) == qvo::kind_group)
            return true;
        const int kind = calcdraw::GetObjectKind(object, c);
        if ((kind >= 2 && kind <= 6) || kind == calcdraw::kind_chart)
            return true;
    }
    return false;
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

bool WriteSheetDrawing(CSOOXMLRun& r, sml::C_CT_Worksheet& ws, CSDoc& sheet, int index, pkgzip::Part& sheetPart)
{
    STUB_sheet* stub = calcdraw::FindSheetStub(sheet);
    if (!stub || !HasDrawingObjects(*stub))
        return true;
    pkgzip::Part* part = r.package->create_part(u"/xl/drawings/drawing" + Decimal(index + 1) + u".xml",
                                                u"application/vnd.openxmlformats-officedocument.drawing+xml");
    pkgzip::Relationship* rel = part ? sheetPart.relationships().add(part, kRel + u"drawing") : nullptr;
    auto* root = sd::C_CT_Drawing::create(r.io->ct_scope());
    if (!rel || !root) {
        r.error = "cannot create a part";
        return false;
    }
    ws.new_drawing()->set_id(xmlbind::opt_string(rel->id()));
    DrawingWriter writer(r, sheet, *stub, part, root);
    writer.WriteObjects();
    if (writer.failed)
        return false;
    return SaveRoot(r, part, root, kSdNs, u"xdr", u"wsDr");
}

void ReadSheetDrawing(CSOOXMLRun& r, const sml::C_CT_Worksheet& ws, CSDoc& sheet, pkgzip::Part& sheetPart)
{
    CSOOXMLContext::ImportDrawing(ws, sheetPart, r, sheet);
}

bool ImportSheetChart(CSOOXMLRun& r, pkgzip::Part& drawingPart, CSDoc& sheet, const ch::C_CT_RelId* ref,
                      const qvo::DRect& rect, dgxio::ChartPartFormatting* props)
{
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
    if (!stub || !ref || !ref->get_id().has())
        return false;
    pkgzip::Relationship* rel = drawingPart.relationships().by_id(ref->get_id().value);
    if (!rel || rel->mode() != pkgzip::target_mode::internal || !rel->target_part())
        return false;
    xmlbind::stream_ptr stream = rel->target_part()->stream();
    if (!stream)
        return false;
    stream->seek(0);
    auto* space = ch::C_CT_ChartSpace::create(r.io->ct_scope());
    xmlbind::impl::IOCONTEXT ctx;
    if (!space || !xmlbind::sax::load_element_here(r.io, &ctx, *stream, space))
        return false;
    const qvo::ctx::c_ctx& c = stub->Context();
    qvo::zoo::ole::I_client_item* item = calcdraw::CreateWorkbookClientItem(c);
    if (!item || !item->create_stored_item_embed(CLSID_QVChart, nullptr))
        return false;
    TPtr<qvo::I_the_object> object = calcdraw::CreateItemObject(*stub, rect, item);
    IQVChart* chart = object ? calcdraw::GetDrawingChart(query<qvo::I_base_object>(object), c) : nullptr;
    bool ok = false;
    if (chart) {
        CSOOXMLChart bridge(space, chart, props, &sheet);
        ok = bridge.import_chart();
        chart->Release();
    }
    if (!ok && object)
        stub->remove(c, query<qvo::I_base_object>(object));
    return ok;
}
