#include "apps/qvcalc/exchange/excel/ExcelDrawingImport.h"

#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/DrawingStorage.h"
#include "apps/qvcalc/drawing/FormControls.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvow/impex/Escher.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/ObjBase.h"
#include "platform/com/StgApi.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <bit>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>

using namespace qvo;

namespace {

constexpr WORD kObjChart = 0x05;
constexpr WORD kObjButton = 0x07;
constexpr WORD kObjCheckBox = 0x0B;
constexpr WORD kObjOptionButton = 0x0C;
constexpr WORD kObjList = 0x12;
constexpr LONG kShapeNumber = 0x43005; // the drawing exchange's number of a loaded shape
constexpr LONG kChartFrame = 0x43003;  // a loaded chart's empty frame

constexpr LONG kLineWidth = 0x1CB;
constexpr float kDefaultLineWidth = 0.75f;

// The colour properties that may name a workbook colour index.
constexpr LONG kColourProperties[] = {0x181, 0x183, 0x1C0, 0x201};

struct SheetDrawing {
    CSDoc* sheet = nullptr;
    size_t begin = 0, end = 0;
    std::vector<std::shared_ptr<CSExcelObject>> objects; // in OBJ order
};

struct Header {
    WORD version = 0;
    WORD type = 0;
    size_t length = 0;
};

// An OfficeArt record header at `at`; false when it or its body reaches past `end`.
bool ReadHeader(std::span<const BYTE> b, size_t at, size_t end, Header& h)
{
    if (end < at || end - at < 8)
        return false;
    h.version = WORD(b[at] & 0x0F);
    h.type = WORD(b[at + 2] | b[at + 3] << 8);
    h.length = size_t(b[at + 4]) | size_t(b[at + 5]) << 8 | size_t(b[at + 6]) << 16 | size_t(b[at + 7]) << 24;
    return h.length <= end - at - 8;
}

DWORD U32At(std::span<const BYTE> b, size_t at)
{
    return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
}

constexpr WORD kSpContainer = 0xF004;
constexpr WORD kFsp = 0xF00A;
constexpr WORD kClientData = 0xF011;
constexpr WORD kOpt = 0xF00B;
constexpr WORD kDggContainer = 0xF000;
constexpr WORD kTertiaryOpt = 0xF122;

// Whether the property table whose header `h` stands at `at` holds property `id`.
bool HasProperty(std::span<const BYTE> b, size_t at, const Header& h, LONG id)
{
    const size_t count = size_t(b[at] | b[at + 1] << 8) >> 4;
    if (count > h.length / 6)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (LONG((b[at + 8 + 6 * i] | b[at + 9 + 6 * i] << 8) & 0x3FFF) == id)
            return true;
    return false;
}

// Walks the records of [at, end): shape containers report (shape id, has client data,
// patriarch, has a line width of its own); other containers are entered. False on damage.
bool Walk(std::span<const BYTE> b, size_t at, size_t end, int depth,
          const std::function<void(DWORD spid, bool client, bool patriarch, bool width)>& shape)
{
    if (depth > 32)
        return false;
    while (at < end) {
        Header h;
        if (!ReadHeader(b, at, end, h))
            return false;
        const size_t body = at + 8, bodyEnd = body + h.length;
        if (h.type == kSpContainer) {
            DWORD spid = 0;
            bool client = false, patriarch = false, hasFsp = false, width = false;
            for (size_t in = body; in < bodyEnd;) {
                Header k;
                if (!ReadHeader(b, in, bodyEnd, k))
                    return false;
                if (k.type == kFsp && k.length >= 8) {
                    spid = U32At(b, in + 8);
                    patriarch = (U32At(b, in + 12) & 0x1) != 0;
                    hasFsp = true;
                } else if (k.type == kClientData) {
                    client = true;
                } else if (k.type == kOpt || k.type == kTertiaryOpt) {
                    width = width || HasProperty(b, in, k, kLineWidth);
                }
                in += 8 + k.length;
            }
            if (hasFsp)
                shape(spid, client, patriarch, width);
        } else if (h.version == 0x0F && !Walk(b, body, bodyEnd, depth + 1, shape)) {
            return false;
        }
        at = bodyEnd;
    }
    return true;
}

// Every object of the holder from index `from` on, groups before their members.
void Collect(const ctx::c_ctx& c, TPtr<I_base_object_holder> holder, LONG from, std::vector<TPtr<I_base_object>>& out)
{
    std::unique_ptr<object_iterator> it(holder->iterate());
    for (LONG i = 0; it && !it->is_done(); it->next(), ++i) {
        if (i < from)
            continue;
        TPtr<I_base_object> o = it->current();
        out.push_back(o);
        if (TPtr<I_base_object_holder> inner = query<I_base_object_holder>(query<I_group>(o)))
            Collect(c, inner, 0, out);
    }
}

// The text with each run in its FONT record's character format, its paragraphs aligned as the
// TXO says (the text services' own default is centred).
smart_pointer<arg::I_buff> RichText(const ctx::c_ctx& c, const CSExcelObjectText& text, const std::vector<CSExcelFont>& fonts,
                                   const std::function<COLORREF(int)>& biffColour)
{
    TPtr<rtf::I_helper> helper = rtf::create_helper(c);
    if (!helper || !text.GetText())
        return {};
    helper->set_text(zoo::text::text_buffer(*text.GetText()).get());
    if (const WORD align = text.GetHorizontalAlignment()) {
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_ALIGNMENT;
        pf.wAlignment = align;
        helper->set_para_format_all(&pf);
    }
    const auto runs = text.GetRichRuns();
    std::vector<BYTE> table;
    for (const auto& [first, end, font] : runs) {
        if (font < 0 || size_t(font) >= fonts.size() || font == 4)
            continue;
        CHARFORMAT2W cf{};
        FontToCharFormat(fonts[size_t(font)], biffColour, cf);
        const size_t at = table.size();
        table.resize(at + rtf::char_run_size);
        const UINT32 s = UINT32(first), e = UINT32(end);
        std::memcpy(table.data() + at, &s, 4);
        std::memcpy(table.data() + at + 4, &e, 4);
        std::memcpy(table.data() + at + 8, &cf, sizeof cf);
    }
    if (!table.empty())
        helper->set_char_format_runs(table.data(), LONG(table.size() / rtf::char_run_size));
    return helper->get_rtf();
}

const CSExcelObjectText* TextOf(const CSExcelObject& entry)
{
    for (const auto& d : entry.data)
        if (const auto* t = dynamic_cast<const CSExcelObjectText*>(d.get()))
            return t;
    return nullptr;
}

const CSExcelObjectList* ListOf(const CSExcelObject& entry)
{
    for (const auto& d : entry.data)
        if (const auto* t = dynamic_cast<const CSExcelObjectList*>(d.get()))
            return t;
    return nullptr;
}

CSCell* CommentCellOf(const CSExcelObject& entry)
{
    for (const auto& d : entry.data)
        if (const auto* t = dynamic_cast<const CSExcelObjectComment*>(d.get()))
            return t->GetCell();
    return nullptr;
}

// Colour properties naming workbook colour indexes or other properties become plain RGB; with
// `defaultWidth` (the file gives the shape no line width) the line takes the format's 9,525 EMU,
// 0.75 pt, where the loader gave it the drawing's own shape style's width.
void ResolveColours(const ctx::c_ctx& c, const TPtr<I_base_object>& object, const std::function<COLORREF(int)>& biffColour,
                    bool defaultWidth)
{
    IDrawing* drawing = calcdraw::GetShapeDrawing(object, c);
    if (!drawing)
        return;
    IAttributeSet* set = nullptr;
    if (SUCCEEDED(drawing->GetAttributes(&set)) && set) {
        auto property = [&](WORD id, DWORD fallback) {
            LONG_PTR v = 0;
            return set->GetAttribute2(id, &v) == S_OK ? DWORD(v) : fallback;
        };
        bool changed = false;
        if (defaultWidth) {
            set->SetAttribute(kLineWidth, std::bit_cast<INT32>(kDefaultLineWidth));
            changed = true;
        }
        for (LONG id : kColourProperties) {
            LONG_PTR v = 0;
            if (set->GetAttribute1(id, &v) != S_OK || (DWORD(v) >> 24) == 0)
                continue;
            set->SetAttribute(id, LONG_PTR(ResolveOfficeColour(DWORD(v), property, biffColour)));
            changed = true;
        }
        if (changed)
            drawing->DoAttributeSet(1, nullptr);
        set->Release();
    }
    drawing->Release();
}

// A form control (button, check box, option button, label, group box) loads as the empty frame
// of a host shape, which prints nothing: a printed control's caption and mark take its place
// (calcdraw::InsertControlCaption). A check box or an option button without a caption (null
// rich text) shows its mark alone. Answers whether the frame was replaced.
bool PutCaptionInPlace(STUB_sheet& stub, const ctx::c_ctx& c, const TPtr<I_base_object>& frame, WORD type,
                       bool checked, const smart_pointer<arg::I_buff>& rich)
{
    TPtr<I_anchor> anchor = query<I_anchor>(frame);
    const LONG at = stub.index_of(c, frame);
    const calcdraw::ControlMark mark = type == kObjCheckBox      ? calcdraw::ControlMark::check_box
                                       : type == kObjOptionButton ? calcdraw::ControlMark::option_button
                                                                  : calcdraw::ControlMark::none;
    if (!anchor || at < 0 || (!rich && mark == calcdraw::ControlMark::none))
        return false;
    const int made = calcdraw::InsertControlCaption(stub, c, anchor->get_rect(c), mark, checked, rich, at);
    if (made == 0 && rich)
        return false;
    stub.remove(c, frame);
    return true;
}

// A list box loads as the empty frame of a host shape too: a printed one shows its items
// (calcdraw::InsertControlList).
bool PutListInPlace(STUB_sheet& stub, const ctx::c_ctx& c, const TPtr<I_base_object>& frame,
                    const std::vector<std::u16string>& items)
{
    TPtr<I_anchor> anchor = query<I_anchor>(frame);
    const LONG at = stub.index_of(c, frame);
    if (!anchor || at < 0 || !calcdraw::InsertControlList(stub, c, anchor->get_rect(c), items, at))
        return false;
    stub.remove(c, frame);
    return true;
}

} // namespace

struct CSExcelDrawingImport::Context {
    std::vector<BYTE> stream;
    // The selections' data, appended after every drawing: the loader reads one drawing after
    // another and stops at the first record that is not one, so a selection between two
    // drawings would cost the later sheets theirs.
    std::vector<BYTE> selections;
    std::vector<SheetDrawing> sheets;
    SheetDrawing current;
    bool inSheet = false;
    CSExcelObjects map;
};

CSExcelDrawingImport::CSExcelDrawingImport() : m(std::make_unique<Context>()) {}

CSExcelDrawingImport::~CSExcelDrawingImport() = default;

void CSExcelDrawingImport::Gather(std::span<const BYTE> body, biff::RecordWalker& walker)
{
    m->stream.insert(m->stream.end(), body.begin(), body.end());
    GatherContinues(walker);
}

void CSExcelDrawingImport::GatherContinues(biff::RecordWalker& walker)
{
    biff::Record more;
    while (walker.PeekId() == biff::kContinue && walker.Next(more))
        m->stream.insert(m->stream.end(), more.data.begin(), more.data.end());
}

void CSExcelDrawingImport::GatherSelection(std::span<const BYTE> body, biff::RecordWalker& walker)
{
    m->selections.insert(m->selections.end(), body.begin(), body.end());
    biff::Record more;
    while (walker.PeekId() == biff::kContinue && walker.Next(more))
        m->selections.insert(m->selections.end(), more.data.begin(), more.data.end());
}

void CSExcelDrawingImport::BeginSheet(CSDoc* sheet)
{
    m->current = SheetDrawing{};
    m->current.sheet = sheet;
    m->current.begin = m->stream.size();
    m->inSheet = true;
}

void CSExcelDrawingImport::EndSheet()
{
    if (!m->inSheet)
        return;
    m->inSheet = false;
    m->current.end = m->stream.size();
    if (m->current.end > m->current.begin)
        m->sheets.push_back(std::move(m->current));
    m->current = SheetDrawing{};
}

void CSExcelDrawingImport::AddObject(WORD type, WORD id, WORD flags)
{
    if (!m->inSheet)
        return;
    auto entry = std::make_shared<CSExcelObject>();
    entry->sheet = m->current.sheet;
    entry->type = type;
    entry->id = id;
    entry->printed = (flags & 0x10) != 0;
    entry->program = (flags & 0x100) != 0;
    m->map.Add(entry);
    m->current.objects.push_back(std::move(entry));
}

void CSExcelDrawingImport::AttachText(std::u16string text, std::vector<BYTE> runs, WORD options)
{
    CSExcelObject* last = m->inSheet && !m->current.objects.empty() ? m->current.objects.back().get() : nullptr;
    if (!last)
        return;
    last->data.push_back(std::make_unique<CSExcelObjectText>(std::make_shared<const std::u16string>(std::move(text)),
                                                             std::make_shared<const std::vector<BYTE>>(std::move(runs)),
                                                             options));
}

void CSExcelDrawingImport::AttachList(std::unique_ptr<CSExcelObjectList> list)
{
    CSExcelObject* last = m->inSheet && !m->current.objects.empty() ? m->current.objects.back().get() : nullptr;
    if (last && list)
        last->data.push_back(std::move(list));
}

void CSExcelDrawingImport::MarkChecked(WORD state)
{
    CSExcelObject* last = m->inSheet && !m->current.objects.empty() ? m->current.objects.back().get() : nullptr;
    if (last)
        last->checked = state == 1 || state == 2;
}

void CSExcelDrawingImport::AttachComment(WORD id, CSCell* cell)
{
    if (!m->inSheet || !cell)
        return;
    if (std::shared_ptr<CSExcelObject> entry = m->map.Find(m->current.sheet, id))
        entry->data.push_back(std::make_unique<CSExcelObjectComment>(cell));
}

std::vector<LONG> CSExcelDrawingImport::ClientShapeNumbers(std::span<const BYTE> drawing)
{
    std::vector<DWORD> ids;
    DWORD base = 0;
    bool haveBase = false;
    Walk(drawing, 0, drawing.size(), 0, [&](DWORD spid, bool client, bool patriarch, bool) {
        if (patriarch && !haveBase) {
            base = spid;
            haveBase = true;
        } else if (client) {
            ids.push_back(spid);
        }
    });
    std::vector<LONG> out;
    out.reserve(ids.size());
    for (DWORD id : ids)
        out.push_back(LONG(id - base));
    return out;
}

std::set<LONG> CSExcelDrawingImport::WidthlessShapeNumbers(std::span<const BYTE> drawing)
{
    std::set<LONG> out;
    std::vector<DWORD> ids;
    DWORD base = 0;
    bool haveBase = false;
    Walk(drawing, 0, drawing.size(), 0, [&](DWORD spid, bool, bool patriarch, bool width) {
        if (patriarch && !haveBase) {
            base = spid;
            haveBase = true;
        } else if (!width) {
            ids.push_back(spid);
        }
    });
    for (DWORD id : ids)
        out.insert(LONG(id - base));
    return out;
}

bool CSExcelDrawingImport::GroupGivesLineWidth(std::span<const BYTE> group)
{
    // The drawing group's own property table: the defaults of every shape.
    for (size_t at = 0; at < group.size();) {
        Header h;
        if (!ReadHeader(group, at, group.size(), h))
            return false;
        if (h.type == kDggContainer) {
            for (size_t in = at + 8; in < at + 8 + h.length;) {
                Header k;
                if (!ReadHeader(group, in, at + 8 + h.length, k))
                    return false;
                if (k.type == kOpt)
                    return HasProperty(group, in, k, kLineWidth);
                in += 8 + k.length;
            }
            return false;
        }
        at += 8 + h.length;
    }
    return false;
}

namespace {

// The frames of the sheet's charts are its placeholders: when they are exactly the sheet's
// placeholders in stacking order, each takes its chart's item and the chart shows in the frame's
// place among the other objects. Otherwise each chart moves to its frame's rectangle and the
// frame goes. Answers the charts placed.
int PutChartsInTheirFrames(STUB_sheet& stub, const ctx::c_ctx& c, int sheetNumber,
                           const std::vector<std::pair<TPtr<I_base_object>, TPtr<I_base_object>>>& framed)
{
    if (framed.empty())
        return 0;
    std::vector<I_entity*> frames, placeholders;
    bool items = true;
    for (const auto& [frame, chart] : framed) {
        frames.push_back(frame->identity());
        const auto ole = query<zoo::ole::I_ole_object>(calcdraw::GetDrawingOleObject(chart, c));
        items = items && ole && ole->client_item();
    }
    for (const TPtr<I_base_object>& o : stub.Objects().items())
        if (TPtr<I_properties> p = query<I_properties>(o); p && p->has_property(c, kChartFrame))
            placeholders.push_back(o->identity());
    if (items && frames == placeholders && !stub.IsChartSheet()) {
        std::vector<calcdraw::SheetItem> bound;
        for (const auto& pair : framed)
            bound.push_back({sheetNumber, calcdraw::ReleaseObjectItem(stub, c, pair.second)});
        return calcdraw::BindImportedOleItems(stub, c, sheetNumber, bound);
    }
    for (const auto& [frame, chart] : framed) {
        const DRect r = query<I_anchor>(frame)->get_rect(c);
        if (TPtr<I_anchor> a = query<I_anchor>(chart))
            a->set_rect(c, r.x0, r.y0, r.x1, r.y1);
        stub.remove(c, frame);
    }
    return int(framed.size());
}

} // namespace

int CSExcelDrawingImport::Load(CSWorkbook& workbook, const std::vector<CSExcelFont>& fonts,
                               const std::function<COLORREF(int)>& biffColour)
{
    if (m->sheets.empty())
        return 0;
    // The drawing group's pictures come before the first sheet's drawing.
    const bool groupWidth = GroupGivesLineWidth(std::span<const BYTE>(m->stream).first(m->sheets.front().begin));
    std::vector<TPtr<I_root_group>> roots;
    std::vector<LONG> before;
    for (const SheetDrawing& s : m->sheets) {
        STUB_sheet* stub = calcdraw::GetSheetStub(*s.sheet);
        if (!stub)
            return 0;
        roots.emplace_back(static_cast<I_root_group*>(stub));
        before.push_back(stub->count());
    }
    m->stream.insert(m->stream.end(), m->selections.begin(), m->selections.end());
    m->selections = {};
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream)
        return 0;
    ULONG written = 0;
    const bool filled = SUCCEEDED(stream->Write(m->stream.data(), ULONG(m->stream.size()), &written)) &&
                        written == m->stream.size();
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ctx::c_ctx excel = ctx::c_ctx::sub_of(calcdraw::GetDrawingContext(workbook), ctx::level_view);
    excel.put_value(impex::escher::key_excel_flavour, LONG{1});
    TPtr<impex::I_node_map> loaded;
    // Damaged drawing data keeps the shapes read before the damage (a fuzzed property table ends
    // its own shape), with their texts and comments.
    if (filled)
        loaded = impex::escher::load_intact(excel, TComPtr<IStream>(stream), calcdraw::NewRootIterator(roots), m_damaged);
    stream->Release();
    if (!loaded) {
        m->stream = {};
        m->sheets.clear();
        return 0;
    }

    int applied = 0;
    for (size_t i = 0; i < m->sheets.size(); ++i) {
        SheetDrawing& s = m->sheets[i];
        STUB_sheet* stub = calcdraw::FindSheetStub(*s.sheet);
        if (!stub)
            continue;
        const ctx::c_ctx& c = stub->Context();
        std::vector<TPtr<I_base_object>> made;
        Collect(c, TPtr<I_base_object_holder>(static_cast<I_root_group*>(stub)), before[i], made);
        // A group's members come in its own coordinate space; Excel draws them at the place that
        // space maps them to, with their fonts and line widths as given. Each group (outer ones
        // first) writes its mapping into its members, so none is drawn scaled.
        for (const TPtr<I_base_object>& o : made)
            if (TPtr<I_group> g = query<I_group>(o))
                if (TPtr<I_anchor> a = query<I_anchor>(o))
                    g->rescale_children(c, a->get_rect(c));
        std::map<LONG, TPtr<I_base_object>> byNumber;
        const std::set<LONG> widthless =
            groupWidth ? std::set<LONG>()
                       : WidthlessShapeNumbers(std::span<const BYTE>(m->stream).subspan(s.begin, s.end - s.begin));
        for (const TPtr<I_base_object>& o : made) {
            TPtr<I_properties> p = query<I_properties>(o);
            const bool numbered = p && p->has_property(c, kShapeNumber);
            const LONG number = numbered ? p->get_property(c, kShapeNumber).get<LONG>(0) : 0;
            if (numbered)
                byNumber.emplace(number, o);
            if (!query<I_group>(o))
                ResolveColours(c, o, biffColour, numbered && widthless.count(number) != 0);
        }
        // The charts the chart reader placed before, in the order of their OBJ records.
        std::vector<TPtr<I_base_object>> charts;
        {
            std::unique_ptr<object_iterator> it(stub->iterate());
            for (LONG k = 0; it && !it->is_done() && k < before[i]; it->next(), ++k)
                if (IQVChart* chart = calcdraw::GetDrawingChart(it->current(), c)) {
                    chart->Release();
                    charts.push_back(it->current());
                }
        }
        size_t chartObjects = 0;
        for (const auto& e : s.objects)
            chartObjects += e->type == kObjChart;
        const bool chartsPair = chartObjects == charts.size();
        size_t nextChart = 0;

        const std::vector<LONG> order =
            ClientShapeNumbers(std::span<const BYTE>(m->stream).subspan(s.begin, s.end - s.begin));
        // Each chart's frame, in the order of their OBJ records.
        std::vector<std::pair<TPtr<I_base_object>, TPtr<I_base_object>>> framed;
        for (size_t k = 0; k < s.objects.size() && k < order.size(); ++k) {
            const CSExcelObject& entry = *s.objects[k];
            const auto found = byNumber.find(order[k]);
            TPtr<I_base_object> object = found == byNumber.end() ? TPtr<I_base_object>() : found->second;
            if (entry.type == kObjChart) {
                TPtr<I_base_object> chart = chartsPair && nextChart < charts.size() ? charts[nextChart++] : TPtr<I_base_object>();
                TPtr<I_properties> p = query<I_properties>(object);
                if (chart && query<I_anchor>(object) && p && p->has_property(c, kChartFrame) &&
                    stub->index_of(c, object) >= 0)
                    framed.emplace_back(object, chart);
                continue;
            }
            if (!object)
                continue;
            // An autofilter's drop-downs are the filter's, drawn with it: as shapes they would
            // widen the printed range over the filter's columns.
            if (entry.program) {
                if (stub->index_of(c, object) >= 0)
                    stub->remove(c, object);
                continue;
            }
            if (entry.type == kObjList) {
                if (const CSExcelObjectList* list = ListOf(entry); list && entry.printed)
                    applied += PutListInPlace(*stub, c, object, list->GetItems(*s.sheet));
                continue;
            }
            const CSExcelObjectText* text = TextOf(entry);
            CSCell* cell = CommentCellOf(entry);
            CSCommentData* comment = cell ? cell->GetComment() : nullptr;
            TPtr<I_anchor> anchor = query<I_anchor>(object);
            if (comment && anchor && stub->index_of(c, object) >= 0) {
                // The comment's box becomes the cell's note where the file put it.
                const DRect r = anchor->get_rect(c);
                stub->remove(c, object);
                const std::u16string body = comment->GetText();
                TPtr<I_the_object> note = calcdraw::CreateCommentNote(*stub, c, r, body.c_str());
                if (!note)
                    continue;
                if (text && text->GetText() && text->GetText()->size() == body.size())
                    if (TPtr<zoo::text::I_text_item> item = query<zoo::text::I_text_item>(note->find_decorator(c, u"text")))
                        if (smart_pointer<arg::I_buff> rich = RichText(c, *text, fonts, biffColour); rich && !text->GetRichRuns().empty())
                            item->set_rich_text(c, rich);
                comment->SetNote(calcdraw::CommentKeyOf(query<I_base_object>(note)));
                if (TPtr<I_properties> p = query<I_properties>(note))
                    p->set_property(c, calcdraw::prop_cell_comment, c_variant::make<void*>(comment));
                ++applied;
                continue;
            }
            // A button's, a check box's or an option button's host shape is its frame even where
            // it carries a text of its own (Excel's buttons name their text box).
            const bool marked = entry.type == kObjCheckBox || entry.type == kObjOptionButton;
            TPtr<I_the_object> host = query<I_the_object>(object);
            const bool frame = [&] {
                TPtr<I_properties> p = query<I_properties>(object);
                return p && p->has_property(c, kChartFrame) && host &&
                       (marked || entry.type == kObjButton || !host->find_decorator(c, u"text"));
            }();
            if (frame && !entry.printed) {
                // A control that does not print leaves a frame that prints nothing: the host
                // shape's own fill (a button's face) printed as a black box.
                calcdraw::SetShapeProperties(c, host, {{0x1BB, 0}, {0x1FC, 0}}); // no fill, no line
                continue;
            }
            if (frame && (text || marked)) {
                if (PutCaptionInPlace(*stub, c, object, entry.type, entry.checked,
                                      text ? RichText(c, *text, fonts, biffColour) : smart_pointer<arg::I_buff>()))
                    ++applied;
                continue;
            }
            if (text) {
                TPtr<I_the_object> shell = query<I_the_object>(object);
                TPtr<zoo::text::I_text_item> item =
                    shell ? query<zoo::text::I_text_item>(shell->find_decorator(c, u"text")) : TPtr<zoo::text::I_text_item>();
                if (smart_pointer<arg::I_buff> rich = item ? RichText(c, *text, fonts, biffColour) : smart_pointer<arg::I_buff>()) {
                    item->set_rich_text(c, rich);
                    // The TXO's alignment is the one the box prints with (its shape's properties
                    // rarely give one).
                    if (const int valign = text->GetVerticalAlignment(); valign >= 0)
                        item->set_valign(c, valign);
                    ++applied;
                }
            }
        }
        applied += PutChartsInTheirFrames(*stub, c, workbook.GetSheetIndexOf(s.sheet), framed);
    }
    m->stream = {};
    m->sheets.clear();
    return applied;
}
