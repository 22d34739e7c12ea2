#include "apps/qvcalc/xlsx/SheetDrawings.h"

#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/layout/Iterators.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/PictureImport.h"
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
// The largest offset a package may put a corner at: about 56 inches, well past a sheet's end.
constexpr std::int64_t kMaxEmu = std::int64_t(1) << 40;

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

// A number element's value (an integer of either width); 0 when absent or not a number.
std::int64_t IntegerOf(const xmlbind::impl::A_string_element* e)
{
    if (!e)
        return 0;
    xmlbind::st_value v;
    e->get(v);
    if (!v.failed && (v.form == xmlbind::value_form::i32 || v.form == xmlbind::value_form::i64))
        return v.n.i;
    const xmlbind::opt_string text = e->get_value();
    if (!text.has())
        return 0;
    std::int64_t n = 0;
    bool negative = false;
    for (size_t i = 0; i < text.value.size(); ++i) {
        const char16_t c = text.value[i];
        if (i == 0 && c == u'-')
            negative = true;
        else if (c >= u'0' && c <= u'9' && n < kMaxEmu)
            n = n * 10 + (c - u'0');
        else
            break;
    }
    return negative ? -n : n;
}

std::int32_t Clamp32(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, -kMaxEmu / 64, kMaxEmu / 64));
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

    static std::u16string PlainText(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& ctx)
    {
        TPtr<qvo::I_the_object> shell = query<qvo::I_the_object>(object);
        TPtr<qvo::zoo::text::I_text_item> text =
            shell ? query<qvo::zoo::text::I_text_item>(shell->find_decorator(ctx, u"text"))
                  : TPtr<qvo::zoo::text::I_text_item>();
        return text ? qvo::zoo::text::buffer_text(text->get_plain_text(ctx).get()) : std::u16string();
    }

    // One paragraph a line of the object's text; null for an object without text.
    static dml::C_CT_TextBody* TextBody(sd::C_CT_Shape* sp, const std::u16string& text)
    {
        if (text.empty())
            return nullptr;
        auto* body = sp->new_txBody();
        body->new_bodyPr();
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of(u"\r\n", start);
            if (end == std::u16string::npos)
                end = text.size();
            auto* p = body->append_p();
            if (end > start)
                p->append_r()->new_t()->set_value(xmlbind::opt_string(text.substr(start, end - start)));
            if (end >= text.size())
                break;
            start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
            if (start >= text.size())
                break;
        }
        return body;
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
        TextBody(sp, PlainText(object, c));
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

// ---- reading ----

AnchorPoint ReadMarker(const sd::C_CT_Marker* marker)
{
    AnchorPoint p;
    if (!marker)
        return p;
    p.col = Clamp32(IntegerOf(marker->get_col()));
    p.row = Clamp32(IntegerOf(marker->get_row()));
    p.colOff = Clamp32(IntegerOf(marker->get_colOff()));
    p.rowOff = Clamp32(IntegerOf(marker->get_rowOff()));
    return p;
}

struct DrawingReader {
    CSOOXMLRun& r;
    CSDoc& sheet;
    STUB_sheet& stub;
    pkgzip::Part* part;
    PropsContext props;
    qvo::ctx::c_ctx c;

    DrawingReader(CSOOXMLRun& run, CSDoc& s, STUB_sheet& st, pkgzip::Part* p)
        : r(run), sheet(s), stub(st), part(p), props(run.io, p), c(st.Context())
    {
    }

    qvo::DRect RectOf(const AnchorPoint& from, const AnchorPoint& to) const
    {
        return {AnchorX(sheet, from), AnchorY(sheet, from), AnchorX(sheet, to), AnchorY(sheet, to)};
    }

    // The member's rectangle in sheet units through its group's child space.
    struct Space {
        double x = 0, y = 0, sx = 1.0 / kEmuPerUnit, sy = 1.0 / kEmuPerUnit; // units = x + (emu - ox) * sx
        double ox = 0, oy = 0;
        qvo::DRect Map(std::int64_t offX, std::int64_t offY, std::int64_t cx, std::int64_t cy) const
        {
            const double x0 = x + double(offX - std::int64_t(ox)) * sx, y0 = y + double(offY - std::int64_t(oy)) * sy;
            return {x0, y0, x0 + double(cx) * sx, y0 + double(cy) * sy};
        }
    };

    template <class Xfrm>
    static bool Extent(const Xfrm* xfrm, std::int64_t& x, std::int64_t& y, std::int64_t& cx, std::int64_t& cy)
    {
        if (!xfrm || !xfrm->get_off() || !xfrm->get_ext())
            return false;
        x = std::clamp<std::int64_t>(xfrm->get_off()->get_x().value, -kMaxEmu, kMaxEmu);
        y = std::clamp<std::int64_t>(xfrm->get_off()->get_y().value, -kMaxEmu, kMaxEmu);
        cx = std::clamp<std::int64_t>(xfrm->get_ext()->get_cx().value, 0, kMaxEmu);
        cy = std::clamp<std::int64_t>(xfrm->get_ext()->get_cy().value, 0, kMaxEmu);
        return true;
    }

    static float Angle(std::int32_t rot)
    {
        const double degrees = double(rot % 21600000) / 60000.0;
        return float(-(degrees / kDegreesPerRadian));
    }

    static std::u16string BodyText(const dgxio::tx::Body* body)
    {
        std::u16string text;
        if (!body)
            return text;
        for (size_t i = 0; i < body->paragraphs.size(); ++i) {
            if (i)
                text += u'\r';
            for (const dgxio::tx::Run* run : body->paragraphs[i]->runs)
                text += run->kind == dgxio::tx::Run::line_break ? std::u16string(u"\v") : run->text;
        }
        return text;
    }

    // A new object for the shape, not yet on the sheet; empty when none can be made.
    TPtr<qvo::I_base_object> MakeShape(const sd::C_CT_Shape* sp, const qvo::DRect* placed, const Space& space)
    {
        if (!props.Ready())
            return {};
        dgxio::Shape* shape = props.top->add_shape();
        if (const auto* nv = sp->get_nvSpPr())
            shape->read_id(nv->get_cNvPr());
        shape->read_shape_properties(sp->get_spPr());
        shape->read_style(sp->get_style());
        shape->read_text_body(sp->get_txBody());
        const bool textBox = sp->get_nvSpPr() && sp->get_nvSpPr()->get_cNvSpPr() &&
                             sp->get_nvSpPr()->get_cNvSpPr()->get_txBox().value;
        return Finish(shape, placed, space, sp->get_spPr(), textBox);
    }

    TPtr<qvo::I_base_object> Finish(dgxio::Shape* shape, const qvo::DRect* placed, const Space& space,
                                    const dml::C_CT_ShapeProperties* spPr, bool textBox = false)
    {
        qvo::DRect rect{};
        std::int64_t x = 0, y = 0, cx = 0, cy = 0;
        const dml::C_CT_Transform2D* xfrm = spPr ? spPr->get_xfrm() : nullptr;
        if (placed)
            rect = *placed;
        else if (Extent(xfrm, x, y, cx, cy))
            rect = space.Map(x, y, cx, cy);
        IAttributeSet* set = nullptr;
        CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(&set));
        if (set) {
            dgxio::set_attribute(set, dgxio::attr::filled, 0);
            dgxio::set_attribute(set, dgxio::attr::line_on, 0);
            shape->apply(props, set);
        }
        // A custom outline becomes a curve drawn through it; a preset the drawing server has no
        // shape type for comes in as a rectangle.
        const LONG type = shape->preset && shape->preset->has_shape_type() ? shape->preset->shape_type() : 1;
        TPtr<qvo::I_the_object> object;
        if (shape->custom && !textBox) {
            const qvo::TDPoint<double> corners[2] = {{rect.x0, rect.y0}, {rect.x1, rect.y1}};
            const LONG kinds[2] = {0, 1};
            object = qvo::zoo::create_curve(c, 2, corners, kinds, qvo::TComPtr<IUnknown>(static_cast<IUnknown*>(set)));
            IDrawing* drawing = object ? calcdraw::GetShapeDrawing(query<qvo::I_base_object>(object), c) : nullptr;
            const bool drawn = drawing && shape->custom->build_curve(drawing, {rect.x0, rect.y0, rect.x1, rect.y1});
            if (drawing)
                drawing->Release();
            if (drawn) {
                if (TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object))
                    a->set_rect(c, rect.x0, rect.y0, rect.x1, rect.y1);
            } else {
                object = {};
            }
        }
        if (!object)
            object = textBox ? qvo::zoo::create_text_box(c, rect, u"")
                             : qvo::zoo::create_autoshape(c, rect, type, qvo::TComPtr<IUnknown>(static_cast<IUnknown*>(set)));
        if (set)
            set->Release();
        if (!object)
            return {};
        const std::u16string text = BodyText(shape->text);
        if (!text.empty())
            if (TPtr<qvo::zoo::text::I_text_item> item =
                    query<qvo::zoo::text::I_text_item>(object->find_decorator(c, u"text")))
                item->set_plain_text(c, qvo::zoo::text::text_buffer(text));
        if (xfrm && xfrm->get_rot().has() && xfrm->get_rot().value % 21600000 != 0)
            if (TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object))
                a->set_angle(c, Angle(xfrm->get_rot().value));
        return query<qvo::I_base_object>(object);
    }

    TPtr<qvo::I_base_object> MakeGroup(const sd::C_CT_GroupShape* group, const qvo::DRect* placed, const Space& outer)
    {
        const dml::C_CT_GroupTransform2D* xfrm = group->get_grpSpPr() ? group->get_grpSpPr()->get_xfrm() : nullptr;
        std::int64_t x = 0, y = 0, cx = 0, cy = 0;
        qvo::DRect rect{};
        const bool sized = Extent(xfrm, x, y, cx, cy);
        if (placed)
            rect = *placed;
        else if (sized)
            rect = outer.Map(x, y, cx, cy);
        // Members are placed through the child space onto the group's rectangle.
        Space inner;
        inner.x = rect.x0;
        inner.y = rect.y0;
        if (xfrm && xfrm->get_chOff() && xfrm->get_chExt() && xfrm->get_chExt()->get_cx().value > 0 &&
            xfrm->get_chExt()->get_cy().value > 0) {
            inner.ox = double(std::clamp<std::int64_t>(xfrm->get_chOff()->get_x().value, -kMaxEmu, kMaxEmu));
            inner.oy = double(std::clamp<std::int64_t>(xfrm->get_chOff()->get_y().value, -kMaxEmu, kMaxEmu));
            inner.sx = (rect.x1 - rect.x0) / double(xfrm->get_chExt()->get_cx().value);
            inner.sy = (rect.y1 - rect.y0) / double(xfrm->get_chExt()->get_cy().value);
        } else if (sized) {
            inner.ox = double(x);
            inner.oy = double(y);
        }
        std::vector<TPtr<qvo::I_base_object>> members;
        for (std::uint32_t i = 0; i < group->count(); ++i) {
            TPtr<qvo::I_base_object> member;
            switch (group->kind(i)) {
            case 0: member = MakeShape(group->sp_at(i), nullptr, inner); break;
            case 1: member = MakeGroup(group->grpSp_at(i), nullptr, inner); break;
            case 4: member = MakePicture(group->pic_at(i), nullptr, inner); break;
            default: break; // frames and connectors inside groups are not read
            }
            if (member)
                members.push_back(member);
        }
        if (members.empty())
            return {};
        TPtr<qvo::I_group> made =
            qvo::create_group_object(c, qvo::iterators::impl::make_simple<qvo::object_iterator>(members));
        if (TPtr<qvo::I_anchor> a = made ? query<qvo::I_anchor>(made) : TPtr<qvo::I_anchor>()) {
            // A nested group takes the place its transform gives (the root's comes with its anchor).
            if (!placed && sized)
                a->set_rect(c, rect.x0, rect.y0, rect.x1, rect.y1);
            if (xfrm && xfrm->get_rot().has() && xfrm->get_rot().value % 21600000 != 0)
                a->set_angle(c, Angle(xfrm->get_rot().value));
        }
        return query<qvo::I_base_object>(made);
    }

    // The picture's media part through a temporary file into the image pool; empty when the
    // bytes are no picture.
    TPtr<qvo::I_base_object> MakePicture(const sd::C_CT_Picture* pic, const qvo::DRect* placed, const Space& space)
    {
        const dml::C_CT_BlipFillProperties* fill = pic->get_blipFill();
        const dml::C_CT_Blip* blip = fill ? fill->get_blip() : nullptr;
        if (!blip || !blip->get_embed().has())
            return {};
        pkgzip::Relationship* rel = part->relationships().by_id(blip->get_embed().value);
        xmlbind::stream_ptr stream = rel && rel->mode() == pkgzip::target_mode::internal && rel->target_part()
                                         ? rel->target_part()->stream()
                                         : nullptr;
        if (!stream || stream->size() == 0 || stream->size() > (256u << 20))
            return {};
        WCHAR folder[MAX_PATH] = {}, file[MAX_PATH] = {};
        if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, u"qvx", 0, file))
            return {};
        bool written = false;
        HANDLE h = CreateFileW(file, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD done = 0;
            const auto bytes = stream->content();
            written = WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size();
            CloseHandle(h);
        }
        LONG image = 0;
        qvo::TDPoint<double> size{0, 0};
        if (written)
            (void)qvo::load_image(file, 0, image, size);
        DeleteFileW(file);
        if (image <= 0)
            return {};
        qvo::DRect rect{};
        std::int64_t x = 0, y = 0, cx = 0, cy = 0;
        const dml::C_CT_Transform2D* xfrm = pic->get_spPr() ? pic->get_spPr()->get_xfrm() : nullptr;
        if (placed)
            rect = *placed;
        else if (Extent(xfrm, x, y, cx, cy))
            rect = space.Map(x, y, cx, cy);
        TPtr<qvo::I_the_object> object = qvo::zoo::create_image(c, rect, ULONG(image));
        if (object && xfrm && xfrm->get_rot().has() && xfrm->get_rot().value % 21600000 != 0)
            if (TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object))
                a->set_angle(c, Angle(xfrm->get_rot().value));
        return query<qvo::I_base_object>(object);
    }

    bool ImportChart(const ch::C_CT_RelId* ref, const qvo::DRect& rect)
    {
        if (!ref || !ref->get_id().has())
            return false;
        pkgzip::Relationship* rel = part->relationships().by_id(ref->get_id().value);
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
        qvo::zoo::ole::I_client_item* item = calcdraw::CreateWorkbookClientItem(c);
        if (!item || !item->create_stored_item_embed(CLSID_QVChart, nullptr))
            return false;
        TPtr<qvo::I_the_object> object = calcdraw::CreateItemObject(stub, rect, item);
        IQVChart* chart = object ? calcdraw::GetDrawingChart(query<qvo::I_base_object>(object), c) : nullptr;
        bool ok = false;
        if (chart) {
            CSOOXMLChart bridge(space, chart, &props, &sheet);
            ok = bridge.import_chart();
            chart->Release();
        }
        if (!ok && object)
            stub.remove(c, query<qvo::I_base_object>(object));
        return ok;
    }

    bool ReadFrame(const sd::C_CT_GraphicalObjectFrame* frame, const qvo::DRect& rect)
    {
        const dml::C_CT_GraphicalObject* graphic = frame ? frame->get_graphic() : nullptr;
        const dml::C_CT_GraphicalObjectData* data = graphic ? graphic->get_graphicData() : nullptr;
        if (!data)
            return true;
        bool ok = true;
        for (std::uint32_t i = 0; i < data->any_count(); ++i) {
            xmlbind::impl::A_CT_base* any = data->any_at(i);
            if (any && any->type_id() == ch::C_CT_RelId::k_type_id)
                (void)ImportChart(static_cast<const ch::C_CT_RelId*>(any), rect);
            else
                ok = false;
        }
        return ok;
    }

    void Place(const TPtr<qvo::I_base_object>& object, const qvo::DRect& rect)
    {
        if (object)
            stub.move_in(c, object, rect);
    }

    template <class Anchor>
    void ReadContent(const Anchor* anchor, const qvo::DRect& rect)
    {
        switch (anchor->kind()) {
        case 0: Place(MakeShape(anchor->get_sp(), &rect, Space()), rect); break;
        case 1: Place(MakeGroup(anchor->get_grpSp(), &rect, Space()), rect); break;
        case 2: (void)ReadFrame(anchor->get_graphicFrame(), rect); break;
        case 3: // a connector or content part keeps its place as a plain rectangle
        case 5: (void)calcdraw::CreateImportedAutoShape(stub, rect); break;
        case 4: Place(MakePicture(anchor->get_pic(), &rect, Space()), rect); break;
        default: break;
        }
    }

    void Run(const sd::C_CT_Drawing& drawing)
    {
        for (std::uint32_t i = 0; i < drawing.count(); ++i) {
            switch (drawing.kind(i)) {
            case 0: {
                const sd::C_CT_TwoCellAnchor* a = drawing.twoCellAnchor_at(i);
                ReadContent(a, RectOf(ReadMarker(a->get_from()), ReadMarker(a->get_to())));
                break;
            }
            case 1: {
                const sd::C_CT_OneCellAnchor* a = drawing.oneCellAnchor_at(i);
                const AnchorPoint from = ReadMarker(a->get_from());
                AnchorPoint to = from;
                if (const auto* ext = a->get_ext()) {
                    to.colOff = Clamp32(std::int64_t(from.colOff) + std::clamp<std::int64_t>(ext->get_cx().value, 0, kMaxEmu));
                    to.rowOff = Clamp32(std::int64_t(from.rowOff) + std::clamp<std::int64_t>(ext->get_cy().value, 0, kMaxEmu));
                }
                ReadContent(a, RectOf(from, to));
                break;
            }
            case 2: {
                const sd::C_CT_AbsoluteAnchor* a = drawing.absoluteAnchor_at(i);
                AnchorPoint from, to;
                if (const auto* pos = a->get_pos()) {
                    from.colOff = Clamp32(pos->get_x().value);
                    from.rowOff = Clamp32(pos->get_y().value);
                }
                to = from;
                if (const auto* ext = a->get_ext()) {
                    to.colOff = Clamp32(std::int64_t(from.colOff) + std::clamp<std::int64_t>(ext->get_cx().value, 0, kMaxEmu));
                    to.rowOff = Clamp32(std::int64_t(from.rowOff) + std::clamp<std::int64_t>(ext->get_cy().value, 0, kMaxEmu));
                }
                ReadContent(a, RectOf(from, to));
                break;
            }
            default: break;
            }
        }
    }
};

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
    const auto* element = ws.get_drawing();
    if (!element || !element->get_id().has())
        return;
    pkgzip::Relationship* rel = sheetPart.relationships().by_id(element->get_id().value);
    if (!rel || rel->mode() != pkgzip::target_mode::internal || !rel->target_part())
        return;
    pkgzip::Part* part = rel->target_part();
    xmlbind::stream_ptr stream = part->stream();
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
    if (!stream || !stub)
        return;
    stream->seek(0);
    auto* drawing = sd::C_CT_Drawing::create(r.io->ct_scope());
    if (!drawing)
        return;
    // A part that does not parse keeps what was read of it.
    xmlbind::impl::IOCONTEXT ctx;
    (void)xmlbind::sax::load_element_here(r.io, &ctx, *stream, drawing);
    DrawingReader reader(r, sheet, *stub, part);
    reader.Run(*drawing);
}
