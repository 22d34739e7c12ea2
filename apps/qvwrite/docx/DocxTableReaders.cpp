/*
 * Copies the parser's WordprocessingML table elements into the table records. The public readers
 * narrow a generic element to the type they need and leave the record as it was when it is of
 * another type. The helpers ending in Base are shared by the current properties and by the former
 * ones inside a tracked change. Most fields are written just when the file gives them, so reading
 * into a filled record lays the new values over the old. Enumerations come from the parser counted
 * from one and are mostly shifted to the records' codes here.
 */
#include "apps/qvwrite/docx/DocxTableRecords.h"

#include "apps/qvwrite/docx/DocxPropReaders.h"

#include "oxcomplex/wml_ct.h"

#include <cmath>

namespace wml = msox::ooxml::wml::_2006::main;
using xmlbind::impl::A_CT_base;

namespace docx {

namespace {

// Gives null for a null element, so a caller needs one test for both an absent element and one of
// another type.
template <class T>
T* As(const A_CT_base* e)
{
    return e ? const_cast<A_CT_base*>(e)->as<T>() : nullptr;
}

// Shifts a parser value to a code counted from zero: 3 gives 2, while 0 or no value gives nothing,
// which lets the caller keep what it has.
std::optional<std::int32_t> Code(const xmlbind::opt_u32& v)
{
    return v.has() && v.value > 0 ? std::optional<std::int32_t>(std::int32_t(v.value - 1)) : std::nullopt;
}

// An on/off element without a val means on, so its mere presence switches the property on. The
// element must not be null.
bool OnOffValue(const wml::C_CT_OnOff* e)
{
    return !e->get_val().has() || e->get_val().value;
}

// Reads number and type independently: an element that lacks one of them keeps that part of a
// record already filled.
void ReadWidth(const wml::C_CT_TblWidth* e, std::optional<DocxTableWidth>& cell)
{
    if (!e)
        return;
    DocxTableWidth& w = cell ? *cell : cell.emplace();
    if (auto v = e->get_w(); v.has()) {
        // The parser holds the file's number in hundred-thousandths ("50%" as a fraction); the
        // record holds the number times 100000 in 64 bits. Rounding undoes the fraction's drift.
        // A share with a percent sign is held as the bare form's fiftieths of a percent ("50%"
        // as 2500): read as 50 fiftieths, a half came out as 1 %.
        const double number = v.value.percent_sign ? v.value.fraction * 5000.0 : v.value.fraction * 100000.0;
        // A bare 4675 is held as 0.04675, becomes 4675 in number and is stored as 467500000.
        const double scaled = std::round(number * 100000.0);
        // Converting a double outside the 64-bit range is undefined in C++, so the bound stays
        // below 2^63 (about 9.22e18). Infinities, NaN and larger numbers give 0.
        w.w = std::isfinite(scaled) && std::fabs(scaled) < 9.0e18 ? std::int64_t(scaled) : 0;
    }
    // Values 1 to 3 become 0 to 2 and any other value becomes 3. Without the attribute the type is
    // not touched.
    if (auto v = e->get_type(); v.has())
        w.type = v.value >= 1 && v.value <= 3 ? std::int32_t(v.value - 1) : 3;
}

// Values 1 to 5 become 0 to 4; an element with a missing or unknown value gives 2. The element
// must not be null.
std::int32_t TableJc(const wml::C_CT_JcTable* e)
{
    const auto v = e->get_val();
    return v.has() && v.value >= 1 && v.value <= 5 ? std::int32_t(v.value - 1) : 2;
}

// Fills a line attribute by attribute, so a line that gives just its size keeps the style and
// colour already in the record. This differs from the merges of whole records, which replace the
// line.
void ReadSide(const wml::C_CT_Border* e, std::optional<DocxBorderLine>& cell)
{
    if (!e)
        return;
    DocxBorderLine& line = cell ? *cell : cell.emplace();
    // The record's style codes start two places later than the parser's: value 2 becomes 0 and
    // value 5 becomes 3.
    if (e->get_val().has())
        line.style = std::int32_t(e->get_val().value) - 2;
    if (e->get_sz().has())
        line.sz = e->get_sz().value;
    if (e->get_space().has())
        line.space = e->get_space().value;
    // A tint or shade alone creates no colour, as there is nothing for it to change.
    if (e->get_color().has() || e->get_themeColor().has()) {
        DocxColorRef& c = line.color ? *line.color : line.color.emplace();
        if (auto v = e->get_color(); v.has()) {
            c.automatic = v.value.automatic;
            // An automatic colour must also clear the number, or one read earlier would stay
            // beside the automatic flag.
            c.rgb = v.value.automatic ? std::nullopt : std::optional<std::uint32_t>(v.value.rgb);
        }
        // Theme colours count from zero in the record: value 5 becomes 4, and 0 leaves the field
        // as it was.
        if (auto t = e->get_themeColor(); t.has() && t.value > 0)
            c.themeColor = t.value - 1;
        if (auto t = e->get_themeTint(); t.has())
            c.themeTint = t.value;
        if (auto t = e->get_themeShade(); t.has())
            c.themeShade = t.value;
    }
}

// Shared by table and cell borders, which have the same eight sides. The border element itself
// must exist, but its sides may be null, which ReadSide skips.
template <class B, class R>
void ReadSides(const B* b, R& out)
{
    ReadSide(b->get_top(), out.top);
    ReadSide(b->get_start(), out.start);
    ReadSide(b->get_left(), out.left);
    ReadSide(b->get_bottom(), out.bottom);
    ReadSide(b->get_end(), out.end);
    ReadSide(b->get_right(), out.right);
    ReadSide(b->get_insideH(), out.insideH);
    ReadSide(b->get_insideV(), out.insideV);
}

// Each margin is a width with its own type, so ReadWidth does the scaling. An element without
// sides still creates an empty margin record.
template <class M>
void ReadMargins(const M* m, std::optional<DocxCellMargins>& cell)
{
    if (!m)
        return;
    DocxCellMargins& out = cell ? *cell : cell.emplace();
    ReadWidth(m->get_top(), out.top);
    ReadWidth(m->get_start(), out.start);
    ReadWidth(m->get_left(), out.left);
    ReadWidth(m->get_bottom(), out.bottom);
    ReadWidth(m->get_end(), out.end);
    ReadWidth(m->get_right(), out.right);
}

// Keeps the single flags and the bit mask side by side without reconciling them; LookRowFlags and
// LookCellFlags combine the two when they evaluate the look.
void ReadLook(const wml::C_CT_TblLook* l, std::optional<DocxTableLook>& cell)
{
    if (!l)
        return;
    DocxTableLook& out = cell ? *cell : cell.emplace();
    auto flag = [](const xmlbind::opt_bool& v, BYTE& to) {
        if (v.has())
            to = v.value ? 1 : 0;
    };
    flag(l->get_firstRow(), out.firstRow);
    flag(l->get_lastRow(), out.lastRow);
    flag(l->get_firstColumn(), out.firstColumn);
    flag(l->get_lastColumn(), out.lastColumn);
    flag(l->get_noHBand(), out.noHBand);
    flag(l->get_noVBand(), out.noVBand);
    if (l->get_val().has())
        out.val = l->get_val().value;
}

// Pattern, foreground and fill are independent: a shading element that gives just a fill leaves
// the other two as they were.
void ReadShadingOf(const wml::C_CT_Shd* e, std::optional<DocxShading>& cell)
{
    if (!e)
        return;
    DocxShading& s = cell ? *cell : cell.emplace();
    if (auto v = Code(e->get_val()))
        s.pattern = std::uint32_t(*v);
    // A theme colour keeps its tint and shade (banded table styles tint their accent colour).
    auto color = [](const xmlbind::opt_hexcolor& v, const xmlbind::opt_u32& theme, const xmlbind::opt_u32& tint,
                    const xmlbind::opt_u32& shade, std::optional<DocxColorRef>& to) {
        // As with border lines, a tint or shade needs a colour or theme colour beside it to be
        // read.
        if (!v.has() && !theme.has())
            return;
        DocxColorRef& c = to ? *to : to.emplace();
        if (v.has()) {
            c.automatic = v.value.automatic;
            c.rgb = v.value.automatic ? std::nullopt : std::optional<std::uint32_t>(v.value.rgb);
        }
        if (theme.has() && theme.value > 0)
            c.themeColor = theme.value - 1;
        if (tint.has())
            c.themeTint = tint.value;
        if (shade.has())
            c.themeShade = shade.value;
    };
    color(e->get_color(), e->get_themeColor(), e->get_themeTint(), e->get_themeShade(), s.color);
    color(e->get_fill(), e->get_themeFill(), e->get_themeFillTint(), e->get_themeFillShade(), s.fill);
}

// Works for any kind of tracked record, since it fills just the author, date and id; the caller
// reads the former properties.
template <class Former>
void ReadChange(const wml::C_CT_TrackChange* e, DocxTrackChange<Former>& out)
{
    if (auto v = e->get_author(); v.has() && !v.value.empty())
        out.author = v.value;
    if (auto v = e->get_date(); v.has() && !v.value.empty())
        out.date = v.value;
    // Unlike the author and date, the id is assigned each time, so a missing one clears an id read
    // before.
    out.id = e->get_id().has() ? std::optional<std::int64_t>(e->get_id().value) : std::nullopt;
}

// Takes the base type, which lets ReadTableProps read any element derived from it. The element
// must not be null.
void ReadTablePropsBase(const wml::C_CT_TblPrBase* p, DocxTableProps& out)
{
    if (auto* s = p->get_tblStyle(); s && s->get_val().has() && !s->get_val().value.empty())
        out.tblStyle = s->get_val().value;
    if (auto* f = p->get_tblpPr()) {
        DocxFloatingTable& t = out.tblpPr ? *out.tblpPr : out.tblpPr.emplace();
        auto take = [](const xmlbind::opt_i32& v, std::int32_t& to) {
            if (v.has())
                to = v.value;
        };
        take(f->get_leftFromText(), t.leftFromText);
        take(f->get_rightFromText(), t.rightFromText);
        take(f->get_topFromText(), t.topFromText);
        take(f->get_bottomFromText(), t.bottomFromText);
        // Values 2 and 3 become 1 and 2; any other value falls back to 0. An absent attribute
        // leaves the anchor alone.
        if (f->get_vertAnchor().has())
            t.vertAnchor = f->get_vertAnchor().value >= 2 && f->get_vertAnchor().value <= 3 ? std::int32_t(f->get_vertAnchor().value - 1) : 0;
        if (f->get_horzAnchor().has())
            t.horzAnchor = f->get_horzAnchor().value >= 2 && f->get_horzAnchor().value <= 3 ? std::int32_t(f->get_horzAnchor().value - 1) : 0;
        // The named position and the offset tblpX are kept as separate fields, and so are those
        // for y; no choice between them is made here.
        if (auto v = Code(f->get_tblpXSpec()))
            t.tblpXSpec = v;
        take(f->get_tblpX(), t.tblpX);
        if (auto v = Code(f->get_tblpYSpec()))
            t.tblpYSpec = v;
        take(f->get_tblpY(), t.tblpY);
    }
    // The element's presence sets the field: 1 for value 2, else 0, also when val is missing.
    // Without the element the field stays empty, so a style's value can show through in a merge.
    if (auto* o = p->get_tblOverlap())
        out.tblOverlap = o->get_val().has() && o->get_val().value == 2 ? 1 : 0;
    if (auto* j = p->get_jc())
        out.jc = TableJc(j);
    // Just the value 1 gives layout 0; an element with another type or none gives 1.
    if (auto* l = p->get_tblLayout())
        out.tblLayout = l->get_type().has() && l->get_type().value == 1 ? 0 : 1;
    if (auto* b = p->get_bidiVisual())
        out.bidiVisual = OnOffValue(b);
    if (auto* b = p->get_tblStyleRowBandSize(); b && b->get_val().has())
        out.tblStyleRowBandSize = b->get_val().value;
    if (auto* b = p->get_tblStyleColBandSize(); b && b->get_val().has())
        out.tblStyleColBandSize = b->get_val().value;
    ReadWidth(p->get_tblW(), out.tblW);
    ReadWidth(p->get_tblCellSpacing(), out.tblCellSpacing);
    ReadWidth(p->get_tblInd(), out.tblInd);
    if (auto* b = p->get_tblBorders())
        ReadSides(b, out.tblBorders ? *out.tblBorders : out.tblBorders.emplace());
    ReadShadingOf(p->get_shd(), out.shd);
    ReadMargins(p->get_tblCellMar(), out.tblCellMar);
    ReadLook(p->get_tblLook(), out.tblLook);
    if (auto* s = p->get_tblCaption(); s && s->get_val().has())
        out.tblCaption = s->get_val().value;
    if (auto* s = p->get_tblDescription(); s && s->get_val().has())
        out.tblDescription = s->get_val().value;
}

// Reads the part of the table properties that a row can override. The codes match those of
// ReadTablePropsBase, so either record's values can be compared or exchanged.
void ReadExceptionsBase(const wml::C_CT_TblPrExBase* p, DocxTableExceptions& out)
{
    if (auto* j = p->get_jc())
        out.jc = TableJc(j);
    if (auto* l = p->get_tblLayout())
        out.tblLayout = l->get_type().has() && l->get_type().value == 1 ? 0 : 1;
    ReadWidth(p->get_tblW(), out.tblW);
    ReadWidth(p->get_tblCellSpacing(), out.tblCellSpacing);
    ReadWidth(p->get_tblInd(), out.tblInd);
    if (auto* b = p->get_tblBorders())
        ReadSides(b, out.tblBorders ? *out.tblBorders : out.tblBorders.emplace());
    ReadShadingOf(p->get_shd(), out.shd);
    ReadMargins(p->get_tblCellMar(), out.tblCellMar);
    ReadLook(p->get_tblLook(), out.tblLook);
}

// Row properties are a list of choices in file order, not fixed members: kind(i) tells which
// accessor holds entry i. If a kind comes twice, the later entry overwrites the fields it gives.
void ReadRowPropsBase(const wml::C_CT_TrPrBase* p, DocxRowProps& out)
{
    for (std::uint32_t i = 0; i < p->count(); ++i) {
        switch (p->kind(i)) {
        case 0:
            ReadCnfStyle(p->cnfStyle_at(i), out.cnfStyle);
            break;
        case 1:
            if (auto* d = p->divId_at(i); d && d->get_val().has())
                out.divId = d->get_val().value;
            break;
        case 2:
            if (auto* d = p->gridBefore_at(i); d && d->get_val().has())
                out.gridBefore = d->get_val().value;
            break;
        case 3:
            if (auto* d = p->gridAfter_at(i); d && d->get_val().has())
                out.gridAfter = d->get_val().value;
            break;
        case 4:
            ReadWidth(p->wBefore_at(i), out.wBefore);
            break;
        case 5:
            ReadWidth(p->wAfter_at(i), out.wAfter);
            break;
        case 6:
            if (auto* b = p->cantSplit_at(i))
                out.cantSplit = OnOffValue(b);
            break;
        case 7:
            if (auto* h = p->trHeight_at(i)) {
                DocxRowHeight& height = out.trHeight ? *out.trHeight : out.trHeight.emplace();
                if (h->get_val().has())
                    height.val = h->get_val().value;
                // Values 2 and 3 become 1 and 2, the rest 0. A height without a rule keeps the
                // rule already in the record.
                if (h->get_hRule().has())
                    height.hRule = h->get_hRule().value == 2 ? 1 : h->get_hRule().value == 3 ? 2 : 0;
            }
            break;
        case 8:
            if (auto* b = p->tblHeader_at(i))
                out.tblHeader = OnOffValue(b);
            break;
        case 9:
            ReadWidth(p->tblCellSpacing_at(i), out.tblCellSpacing);
            break;
        case 10:
            if (auto* j = p->jc_at(i))
                out.jc = TableJc(j);
            break;
        case 11:
            if (auto* b = p->hidden_at(i))
                out.hidden = OnOffValue(b);
            break;
        default:
            break;
        }
    }
}

// Fills the cell's fields in place. Spans and merges are recorded as the file gives them, with no
// check against the grid or the neighbouring cells.
void ReadCellPropsBase(const wml::C_CT_TcPrBase* p, DocxCellProps& out)
{
    ReadCnfStyle(p->get_cnfStyle(), out.cnfStyle);
    ReadWidth(p->get_tcW(), out.tcW);
    if (auto* g = p->get_gridSpan(); g && g->get_val().has())
        out.gridSpan = g->get_val().value;
    if (auto* m = p->get_hMerge())
        out.hMerge = m->get_val().has() && m->get_val().value == 2 ? 1 : 0;
    // A merge element without a val gives 0, while a cell without the element leaves the field
    // empty. The two must stay distinct: the first takes part in a merge, the second does not.
    if (auto* m = p->get_vMerge())
        out.vMerge = m->get_val().has() && m->get_val().value == 2 ? 1 : 0;
    if (auto* b = p->get_tcBorders()) {
        DocxCellBorders& borders = out.tcBorders ? *out.tcBorders : out.tcBorders.emplace();
        ReadSides(b, borders);
        // The diagonals exist on cells alone, so they are read here and not in ReadSides.
        ReadSide(b->get_tl2br(), borders.tl2br);
        ReadSide(b->get_tr2bl(), borders.tr2bl);
    }
    ReadShadingOf(p->get_shd(), out.shd);
    if (auto* b = p->get_noWrap())
        out.noWrap = OnOffValue(b);
    ReadMargins(p->get_tcMar(), out.tcMar);
    if (auto* d = p->get_textDirection()) {
        // The schema's literals (tb, rl, lr, tbV, rlV, lrV, btLr, ...) to the record's codes; an
        // unknown value leaves 0.
        static constexpr std::int32_t kCodes[] = {4, 2, 0, 5, 3, 1, 6, 7, 8, 9, 10, 11};
        const std::uint32_t v = d->get_val().has() ? std::uint32_t(d->get_val().value) : 0;
        // The table is indexed from zero: value 1 gives 4, value 2 gives 2 and value 3 gives 0.
        // The range test keeps the index within its twelve entries.
        out.textDirection = v >= 1 && v <= 12 ? kCodes[v - 1] : 0;
    }
    if (auto* b = p->get_tcFitText())
        out.tcFitText = OnOffValue(b);
    // Values 1 to 4 become 0 to 3; a missing or unknown value gives 0.
    if (auto* v = p->get_vAlign())
        out.vAlign = v->get_val().has() && v->get_val().value >= 1 && v->get_val().value <= 4 ? std::int32_t(v->get_val().value - 1) : 0;
    if (auto* b = p->get_hideMark())
        out.hideMark = OnOffValue(b);
    if (auto* h = p->get_headers()) {
        // The list is replaced, not extended: a headers element without usable entries leaves it
        // empty.
        out.headers.clear();
        for (std::uint32_t i = 0; i < h->count(); ++i)
            if (auto* s = h->header_at(i); s && s->get_val().has())
                out.headers.push_back(s->get_val().value);
    }
}

} // namespace

void ReadTableProps(const A_CT_base* e, DocxTableProps& out)
{
    if (auto* p = As<wml::C_CT_TblPrBase>(e))
        ReadTablePropsBase(p, out);
}

// Accepts the base type too, but a change record can come just from the full type.
void ReadTableExceptions(const A_CT_base* e, DocxTableExceptions& out)
{
    auto* p = As<wml::C_CT_TblPrExBase>(e);
    if (!p)
        return;
    if (auto* full = As<wml::C_CT_TblPrEx>(e); full && full->get_tblPrExChange()) {
        auto* c = full->get_tblPrExChange();
        DocxTrackChange<DocxTableExceptions>& change = out.change ? *out.change : out.change.emplace();
        ReadChange(c, change);
        if (auto* former = c->get_tblPrEx()) {
            // The former values go into a fresh record, so none of the current ones mix with them.
            // It is held by pointer because a record cannot contain its own type by value.
            change.former = std::make_shared<DocxTableExceptions>();
            ReadExceptionsBase(former, *change.former);
        }
    }
    ReadExceptionsBase(p, out);
}

// Insertion, deletion and change marks belong to the full row type; a base element, such as the
// former properties inside a change, gives just the plain fields.
void ReadRowProps(const A_CT_base* e, DocxRowProps& out)
{
    auto* p = As<wml::C_CT_TrPrBase>(e);
    if (!p)
        return;
    if (auto* full = As<wml::C_CT_TrPr>(e)) {
        if (auto* i = full->get_ins())
            ReadChange(i, out.ins ? *out.ins : out.ins.emplace());
        if (auto* d = full->get_del())
            ReadChange(d, out.del ? *out.del : out.del.emplace());
        if (auto* c = full->get_trPrChange()) {
            DocxTrackChange<DocxRowProps>& change = out.change ? *out.change : out.change.emplace();
            ReadChange(c, change);
            if (auto* former = c->get_trPr()) {
                change.former = std::make_shared<DocxRowProps>();
                ReadRowPropsBase(former, *change.former);
            }
        }
    }
    ReadRowPropsBase(p, out);
}

void ReadCellProps(const A_CT_base* e, DocxCellProps& out)
{
    auto* p = As<wml::C_CT_TcPrBase>(e);
    if (!p)
        return;
    // The same helper reads the current and the former cell properties into separate records, so
    // the order of the two steps does not matter.
    ReadCellPropsBase(p, out);
    if (auto* full = As<wml::C_CT_TcPr>(e); full && full->get_tcPrChange()) {
        auto* c = full->get_tcPrChange();
        DocxTrackChange<DocxCellProps>& change = out.change ? *out.change : out.change.emplace();
        ReadChange(c, change);
        if (auto* former = c->get_tcPr()) {
            change.former = std::make_shared<DocxCellProps>();
            ReadCellPropsBase(former, *change.former);
        }
    }
}

// Replaces the columns instead of adding to them, so a grid read twice does not double. An element
// of another type leaves the record unchanged.
void ReadTableGrid(const A_CT_base* e, DocxTableGrid& out)
{
    auto* g = As<wml::C_CT_TblGridBase>(e);
    if (!g)
        return;
    auto columns = [](const wml::C_CT_TblGridBase* grid, DocxTableGrid& into) {
        into.columns.clear();
        // A column without a width is kept as an empty entry: dropping it would shift the index of
        // the columns after it, which the cells' spans count by.
        for (std::uint32_t i = 0; i < grid->gridCol_count(); ++i)
            if (auto* c = grid->gridCol_at(i))
                into.columns.push_back(c->get_w().has() ? std::optional<std::int32_t>(c->get_w().value) : std::nullopt);
    };
    if (auto* full = As<wml::C_CT_TblGrid>(e); full && full->get_tblGridChange())
        if (auto* former = full->get_tblGridChange()->get_tblGrid()) {
            out.formerGrid = std::make_shared<DocxTableGrid>();
            columns(former, *out.formerGrid);
        }
    columns(g, out);
}

// Gives the index of the last row, counted from zero: 2 for three rows, and -1 for a table without
// rows or an element that is no table.
int LastRowIndex(const A_CT_base* e)
{
    auto* t = As<wml::C_CT_Tbl>(e);
    if (!t)
        return -1;
    int rows = 0;
    // The count covers the table's children of other kinds as well; tr_at gives null for those, so
    // they are not counted.
    for (std::uint32_t i = 0; i < t->count2(); ++i)
        if (t->tr_at(i))
            ++rows;
    return rows - 1;
}

// Gives one item for each tblStylePr in file order, also for one without a type, which stays an
// item with no properties.
std::vector<DocxTableStyleOverride> ReadTableStyleOverrides(const A_CT_base* e)
{
    std::vector<DocxTableStyleOverride> out;
    auto* s = As<wml::C_CT_Style>(e);
    if (!s)
        return out;
    for (std::uint32_t i = 0; i < s->tblStylePr_count(); ++i) {
        auto* o = s->tblStylePr_at(i);
        DocxTableStyleOverride item;
        if (o && o->get_type().has()) {
            // The type is not shifted to start at zero: ApplyConditionalFormats looks for 2 to 13
            // as they stand. Values outside 1 to 13 become 0, which it never selects.
            item.type = o->get_type().value >= 1 && o->get_type().value <= 13 ? std::int32_t(o->get_type().value) : 0;
            // Each part is created before it is read, so an empty element still gives a present
            // record with nothing set.
            if (o->get_pPr())
                ReadParaProps(o->get_pPr(), item.pPr.emplace());
            if (o->get_rPr())
                ReadRunProps(o->get_rPr(), item.rPr.emplace());
            if (o->get_tblPr())
                ReadTableProps(o->get_tblPr(), item.tblPr.emplace());
            if (o->get_trPr())
                ReadRowProps(o->get_trPr(), item.trPr.emplace());
            if (o->get_tcPr())
                ReadCellProps(o->get_tcPr(), item.tcPr.emplace());
        }
        out.push_back(std::move(item));
    }
    return out;
}

} // namespace docx
