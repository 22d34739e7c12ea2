// The import's colours, fonts, borders and cell styles: the stylesheet and the theme read into
// the workbook's formats, and what a cell or a line takes of them.
#include "apps/qvcalc/xlsx/XlsxImportInternal.h"

namespace xlsximport {

// A built-in number format by id: the engine's, else SpreadsheetML's code for the ids the
// engine's table leaves out (currency, accounting, minutes, text); general for unknown ids.
CCNumberFormat BuiltInFormat(std::uint32_t id)
{
    if (const std::u16string_view code = calcxls::BuiltInFormatCode(id); !code.empty()) {
        CCNumberFormat f;
        f.setCustomFormat(code);
        return f;
    }
    return getBuiltInNumberFormat(int(id));
}

COLORREF Reader::IndexedColor(std::uint32_t index)
{
    // 64 and 65 name the system's window text and window background, whatever palette the
    // workbook carries (its indexedColors hold the 64 entries before them).
    if (index == 64)
        return RGB(0, 0, 0);
    if (index == 65)
        return RGB(255, 255, 255);
    if (r.palette.empty()) {
        auto* colors = styles ? styles->get_colors() : nullptr;
        auto* indexed = colors ? colors->get_indexedColors() : nullptr;
        if (indexed && indexed->rgbColor_count())
            for (std::uint32_t i = 0; i < indexed->rgbColor_count() && i < 1024; ++i) {
                const std::uint32_t argb = indexed->rgbColor_at(i)->get_rgb().value;
                r.palette.push_back(RGB((argb >> 16) & 255, (argb >> 8) & 255, argb & 255));
            }
        else {
            static constexpr std::uint32_t kDefault[64] = {
                0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF,
                0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000,
                0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080,
                0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
                0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC,
                0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300,
                0x993300, 0x993366, 0x333399, 0x333333};
            for (std::uint32_t v : kDefault)
                r.palette.push_back(RGB((v >> 16) & 255, (v >> 8) & 255, v & 255));
        }
    }
    return index < r.palette.size() ? r.palette[index] : COLORREF(0xCCCCCC);
}

COLORREF Reader::ThemeColor(std::uint32_t index)
{
    auto* elements = theme ? theme->get_themeElements() : nullptr;
    auto* scheme = elements ? elements->get_clrScheme() : nullptr;
    if (!scheme)
        return 0;
    dml::C_CT_Color* entry = nullptr;
    switch (index) {
    case 0: entry = scheme->get_lt1(); break;
    case 1: entry = scheme->get_dk1(); break;
    case 2: entry = scheme->get_lt2(); break;
    case 3: entry = scheme->get_dk2(); break;
    case 4: entry = scheme->get_accent1(); break;
    case 5: entry = scheme->get_accent2(); break;
    case 6: entry = scheme->get_accent3(); break;
    case 7: entry = scheme->get_accent4(); break;
    case 8: entry = scheme->get_accent5(); break;
    case 9: entry = scheme->get_accent6(); break;
    case 10: entry = scheme->get_hlink(); break;
    case 11: entry = scheme->get_folHlink(); break;
    default: return 0;
    }
    if (!entry)
        return 0;
    std::uint32_t v = 0;
    if (auto* srgb = entry->get_srgbClr())
        v = srgb->get_val().value;
    else if (auto* sys = entry->get_sysClr())
        v = sys->get_lastClr().has() ? sys->get_lastClr().value : (sys->get_val().value == 6 ? 0xFFFFFF : 0);
    return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
}

COLORREF Reader::ResolveColor(const sml::C_CT_Color* c)
{
    if (!c)
        return 0;
    COLORREF rgb = 0;
    if (c->get_indexed().has()) {
        rgb = IndexedColor(c->get_indexed().value);
    } else if (c->get_theme().has()) {
        if (!theme)
            return 0;
        rgb = ThemeColor(c->get_theme().value);
    } else if (c->get_rgb().has()) {
        const std::uint32_t v = c->get_rgb().value;
        rgb = RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
    return TintColor(rgb, c->get_tint().has() ? c->get_tint().value : 0);
}

COLORREF Reader::ResolveColor(const CSRunFont& f)
{
    COLORREF rgb = 0;
    switch (f.colour) {
    case CSRunFont::Colour::Indexed: rgb = IndexedColor(f.colourValue); break;
    case CSRunFont::Colour::Theme:
        if (!theme)
            return 0;
        rgb = ThemeColor(f.colourValue);
        break;
    case CSRunFont::Colour::Rgb:
        rgb = RGB((f.colourValue >> 16) & 255, (f.colourValue >> 8) & 255, f.colourValue & 255);
        break;
    case CSRunFont::Colour::Automatic: break;
    }
    return TintColor(rgb, f.tint);
}

// The font a run's properties state (CSRunFont).
CSRunFont Reader::RunFontOf(const sml::C_CT_RPrElt& p)
{
    CSRunFont font;
    for (std::uint32_t k = 0; k < p.count(); ++k) {
        auto on = [](xmlbind::opt_bool b) { return !b.has() || b.value; };
        switch (p.kind(k)) {
        case 0: font.face = p.rFont_at(k)->get_val().value; break;
        case 3: font.bold = on(p.b_at(k)->get_val()); break;
        case 4: font.italic = on(p.i_at(k)->get_val()); break;
        case 5: font.strike = on(p.strike_at(k)->get_val()); break;
        case 10: {
            const sml::C_CT_Color* c = p.color_at(k);
            font.colour = CSRunFont::Colour::Automatic;
            font.tint = c->get_tint().has() ? c->get_tint().value : 0;
            if (c->get_indexed().has()) {
                font.colour = CSRunFont::Colour::Indexed;
                font.colourValue = c->get_indexed().value;
            } else if (c->get_theme().has()) {
                font.colour = CSRunFont::Colour::Theme;
                font.colourValue = c->get_theme().value;
            } else if (c->get_rgb().has()) {
                font.colour = CSRunFont::Colour::Rgb;
                font.colourValue = c->get_rgb().value;
            }
            break;
        }
        case 11: font.points = p.sz_at(k)->get_val().value; break;
        case 12: {
            const auto v = p.u_at(k)->get_val();
            font.underline = !(v.has() && v.value == kUnderlineNone);
            break;
        }
        default: break;
        }
    }
    return font;
}

std::optional<CSRunFont> Reader::DominantRunFont(const sml::C_CT_Rst& rst)
{
    if (rst.get_t() || !rst.r_count())
        return std::nullopt;
    CSRunTally tally;
    for (std::uint32_t i = 0; i < rst.r_count(); ++i) {
        const sml::C_CT_RElt* run = rst.r_at(i);
        const std::optional<CSRunFont> font =
            run->get_rPr() ? std::optional<CSRunFont>(RunFontOf(*run->get_rPr())) : std::nullopt;
        const std::u16string text = run->get_t() ? run->get_t()->get_value().value : std::u16string();
        tally.Add(font ? &*font : nullptr, text);
    }
    return tally.Dominant();
}

const CSRunFont* Reader::SharedRunFont(std::size_t index) const
{
    auto at = std::lower_bound(sharedRunFonts.begin(), sharedRunFonts.end(), index,
                               [](const auto& entry, std::size_t i) { return entry.first < i; });
    return at != sharedRunFonts.end() && at->first == index ? &at->second : nullptr;
}

// The cell's font becomes the one most of its text has (CSRunTally), over its style's.
void Reader::ApplyRunFont(CSFormat& format, const CSRunFont& f)
{
    CSCellFormat& rec = format.Record();
    if (!f.face.empty()) {
        rec.flags |= CSCF_FONT;
        // A LOGFONTW holds 31 units of a face name.
        rec.fontIndex = FindOrAddFontIndex(std::u16string(f.face.substr(0, 31)));
    }
    if (f.points >= 1)
        rec.SetSizeTwips(CSCellFormat::PointsToTwips(f.points));
    rec.SetBold(f.bold);
    rec.SetItalic(f.italic);
    rec.SetUnderline(f.underline);
    rec.SetStrikeout(f.strike);
    if (f.colour == CSRunFont::Colour::Automatic)
        rec.flags &= ~CSCF_TEXTCOLOR;
    else
        rec.SetTextColor(ExactAppPaletteIndex(ResolveColor(f)) & 63);
}

// The face a font of the theme's major or minor scheme shows in: its own name when the
// scheme's fonts hold it (the face a writer took from the scheme for its script: an East
// Asian face), else the scheme's Latin typeface (a localised name of the body font, a face
// the theme replaced). Empty without a theme or a Latin face: the name stands.
std::u16string Reader::SchemeFace(std::uint32_t scheme, const std::u16string& name) const
{
    auto* elements = theme ? theme->get_themeElements() : nullptr;
    auto* fontScheme = elements ? elements->get_fontScheme() : nullptr;
    auto* collection = !fontScheme              ? nullptr
                       : scheme == kSchemeMajor ? fontScheme->get_majorFont()
                       : scheme == kSchemeMinor ? fontScheme->get_minorFont()
                                                : nullptr;
    auto* latin = collection ? collection->get_latin() : nullptr;
    if (!latin || !latin->get_typeface().has() || latin->get_typeface().value.empty())
        return {};
    auto holds = [&](xmlbind::opt_string face) { return face.has() && face.value == name; };
    if (name.empty() || holds(latin->get_typeface()) || (collection->get_ea() && holds(collection->get_ea()->get_typeface())) ||
        (collection->get_cs() && holds(collection->get_cs()->get_typeface())))
        return name;
    for (std::uint32_t i = 0; i < collection->font_count(); ++i)
        if (holds(collection->font_at(i)->get_typeface()))
            return name;
    return latin->get_typeface().value;
}

void Reader::ReadFonts()
{
    auto* fonts = styles ? styles->get_fonts() : nullptr;
    for (std::uint32_t i = 0; fonts && i < fonts->font_count(); ++i) {
        auto* f = fonts->font_at(i);
        CSOOXMLRun::Font font;
        std::optional<std::uint32_t> scheme;
        for (std::uint32_t k = 0; k < f->count(); ++k) {
            switch (f->kind(k)) {
            case 0:
                font.face = f->name_at(k)->get_val().value;
                // A LOGFONTW holds 31 units of a face name.
                if (font.face.size() > 31)
                    font.face.resize(31);
                break;
            case 1: font.charset = f->charset_at(k)->get_val().value; break;
            case 3: font.bold = !f->b_at(k)->get_val().has() || f->b_at(k)->get_val().value; break;
            case 4: font.italic = !f->i_at(k)->get_val().has() || f->i_at(k)->get_val().value; break;
            case 5: font.strike = !f->strike_at(k)->get_val().has() || f->strike_at(k)->get_val().value; break;
            case 10:
                font.hasColor = true;
                font.color = ResolveColor(f->color_at(k));
                break;
            case 11:
                font.points = int(f->sz_at(k)->get_val().value);
                font.twips = CSCellFormat::PointsToTwips(f->sz_at(k)->get_val().value);
                break;
            case 12: font.underline = f->u_at(k)->get_val().value != kUnderlineNone; break;
            case 13: font.raised = f->vertAlign_at(k)->get_val().value >= kVertAlignSuperscript; break;
            case 14:
                if (f->scheme_at(k)->get_val().has())
                    scheme = f->scheme_at(k)->get_val().value;
                break;
            default: break;
            }
        }
        // Read whole first: the name may come after the scheme. The face shown is kept
        // as the name, so a save writes what shows.
        if (scheme) {
            const std::u16string face = SchemeFace(*scheme, font.face);
            if (!face.empty())
                font.face = face.substr(0, 31);
        }
        r.fontList.push_back(font);
    }
}

void Reader::ReadBorder(const sml::C_CT_Border* border, CSCellFormat& rec)
{
    const sml::C_CT_BorderPr* sides[4] = {border->get_left(), border->get_top(), border->get_right(),
                                          border->get_bottom()};
    for (int side = 0; side < 4; ++side) {
        const sml::C_CT_BorderPr* pr = sides[side];
        if (!pr || !pr->get_style().has() || pr->get_style().value == kBorderNone || pr->get_style().value > 14)
            continue;
        const std::uint32_t style = pr->get_style().value;
        const int line = kLineStyles[style];
        switch (side) {
        case 0: rec.SetLeftBorder(line); break;
        case 1: rec.SetTopBorder(line); break;
        case 2: rec.SetRightBorder(line); break;
        default: rec.SetBottomBorder(line); break;
        }
        if (style == kBorderDouble)
            rec.extra = BYTE(rec.extra | (1 << side));
        if (pr->get_color())
            rec.SetBorderColor(side, ExactAppBorderColourIndex(ResolveColor(pr->get_color())));
    }
}

// The cell style an entry names (null for none or a bad index).
const sml::C_CT_Xf* Reader::StyleXf(const sml::C_CT_Xf* xf) const
{
    auto* list = styles ? styles->get_cellStyleXfs() : nullptr;
    const std::uint32_t id = xf->get_xfId().has() ? xf->get_xfId().value : 0;
    return list && id < list->xf_count() ? list->xf_at(id) : nullptr;
}

// The alignment of the cell style an entry names, for an entry that gives none of its own
// (a workbook whose Normal style centres vertically centres its cells so).
const sml::C_CT_CellAlignment* Reader::StyleAlignment(const sml::C_CT_Xf* xf) const
{
    const sml::C_CT_Xf* style = StyleXf(xf);
    return style ? style->get_alignment() : nullptr;
}

void Reader::ReadCellFormats()
{
    auto* xfs = styles ? styles->get_cellXfs() : nullptr;
    for (std::uint32_t i = 0; xfs && i < xfs->xf_count(); ++i) {
        const sml::C_CT_Xf* xf = xfs->xf_at(i);
        CSFormat format;
        CSCellFormat& rec = format.Record();
        auto applies = [](xmlbind::opt_bool b) { return !b.has() || b.value; };
        // A part the entry does not apply (applyFont="0" and the like) is its cell style's:
        // a workbook whose cells leave the font to the Normal style shows them in that
        // style's font, not in the program's default.
        const sml::C_CT_Xf* style = StyleXf(xf);
        const sml::C_CT_Xf* fontXf = applies(xf->get_applyFont()) ? xf : style;
        const sml::C_CT_Xf* fillXf = applies(xf->get_applyFill()) ? xf : style;
        const sml::C_CT_Xf* borderXf = applies(xf->get_applyBorder()) ? xf : style;
        BYTE leftOut = 0;
        if (fontXf && fontXf->get_fontId().has() && fontXf->get_fontId().value < r.fontList.size()) {
            const CSOOXMLRun::Font& f = r.fontList[fontXf->get_fontId().value];
            if (f.raised)
                leftOut |= kXfRaised;
            if (!f.face.empty()) {
                rec.flags |= CSCF_FONT;
                rec.fontIndex = FindOrAddFontIndex(f.face);
            }
            if (f.points > 0)
                rec.SetSizeTwips(f.twips);
            rec.SetBold(f.bold);
            rec.SetItalic(f.italic);
            rec.SetUnderline(f.underline);
            rec.SetStrikeout(f.strike);
            if (f.hasColor)
                rec.SetTextColor(ExactAppPaletteIndex(f.color) & 63);
        }
        auto* fills = styles->get_fills();
        if (fillXf && fillXf->get_fillId().has() && fills && fillXf->get_fillId().value < fills->fill_count())
            if (auto* pattern = fills->fill_at(fillXf->get_fillId().value)->get_patternFill();
                pattern && !(pattern->get_patternType().has() && pattern->get_patternType().value == kPatternNone)) {
                // A fill of no pattern paints nothing, whatever colours it names.
                if (pattern->get_fgColor())
                    rec.SetBackground(ExactAppPaletteIndex(ResolveColor(pattern->get_fgColor())));
                if (pattern->get_patternType().has() && pattern->get_patternType().value != kPatternSolid &&
                    pattern->get_bgColor())
                    rec.SetBackground(ExactAppPaletteIndex(ResolveColor(pattern->get_bgColor())));
            }
        // An entry that applies an alignment has its own, the defaults when it gives no
        // alignment element; one without an alignment of its own that does not say it
        // applies one, or one it does not apply, has its style's.
        const xmlbind::opt_bool applyAlignment = xf->get_applyAlignment();
        const bool ownAlignment = applyAlignment.has() ? applyAlignment.value : xf->get_alignment() != nullptr;
        const sml::C_CT_CellAlignment* a = ownAlignment ? xf->get_alignment() : StyleAlignment(xf);
        if (a) {
            if (a->get_wrapText().has())
                rec.SetWrap(a->get_wrapText().value);
            // "left", "center", "right" and "fill" (the alignment after right).
            if (a->get_horizontal().has() && a->get_horizontal().value >= 2 && a->get_horizontal().value <= 5)
                rec.SetHAlign(int(a->get_horizontal().value) - 2);
            if (a->get_vertical().has() && a->get_vertical().value >= 1 && a->get_vertical().value <= 3)
                rec.SetVAlign(int(a->get_vertical().value) - 1);
            // Turned text (1-180 degrees, 255 stacked) and indents have no place in the format.
            if (a->get_textRotation().value != 0)
                leftOut |= kXfTurned;
            if (a->get_indent().value != 0)
                leftOut |= kXfIndent;
        }
        xfLeftOut.push_back(leftOut);
        if (xf->get_numFmtId().has()) {
            const std::uint32_t id = xf->get_numFmtId().value;
            CCNumberFormat nf = format.Engine().GetNumberFormatW();
            bool set = false, own = false;
            // The file's own code for an id holds over the built-in one it names (a
            // generated workbook gives 1 and 2 as "#" and "#0.#").
            if (auto* list = styles->get_numFmts()) {
                for (std::uint32_t k = 0; k < list->numFmt_count() && !own; ++k) {
                    auto* entry = list->numFmt_at(k);
                    if (entry->get_numFmtId().value == id && entry->get_formatCode().has()) {
                        own = true;
                        if (entry->get_formatCode().value != u"General") {
                            nf.setCustomFormat(entry->get_formatCode().value);
                            set = true;
                        }
                    }
                }
            }
            if (!own && id <= 49 && id != 0) {
                nf = BuiltInFormat(id);
                set = true;
            }
            if (set)
                format.Engine().SetNumberFormat(nf);
        }
        auto* borders = styles->get_borders();
        if (borderXf && borderXf->get_borderId().has() && borders &&
            borderXf->get_borderId().value < borders->border_count())
            ReadBorder(borders->border_at(borderXf->get_borderId().value), rec);
        ReadProtection(xf, format);
        r.cellFormats.push_back(format);
    }
}

// An entry's formula hiding, set in its format where it differs from the program's
// default; its lock (SpreadsheetML's default: locked) kept beside it, as what a place
// inherits decides whether it needs one of its own. The child is read whatever
// applyProtection says: writers put the entry's own values there.
void Reader::ReadProtection(const sml::C_CT_Xf* xf, CSFormat& format)
{
    const auto* p = xf->get_protection();
    xfLocked.push_back(!p || !p->get_locked().has() || p->get_locked().value);
    const bool hidden = p && p->get_hidden().value;
    CSFormat defaults;
    defaults.SetDefaults();
    if (hidden != defaults.Engine().IsHidden())
        format.Engine().SetHide(hidden);
}

// The lock of a style (xf 0's for none or a bad index).
bool Reader::LockedAt(xmlbind::opt_u32 s) const
{
    if (s.has() && s.value < xfLocked.size())
        return xfLocked[s.value];
    return xfLocked.empty() || xfLocked[0];
}

// A place takes the style's lock where what it inherits differs.
void Reader::SetLockWhereInherited(CCCellFormat& format, bool locked, bool inherited)
{
    if (locked != inherited)
        format.SetLock(locked);
}

bool Reader::SheetLock(CSDoc& sheet)
{
    const CCCellFormat& own = sheet.GetDefaultRecord().Engine();
    if (own.IsLock())
        return own.IsLocked();
    CSFormat defaults;
    defaults.SetDefaults();
    return defaults.Engine().IsLocked();
}

// A style on a row or column: a line record's hiding is the line's own, so the formula
// hiding of the style stays out.
CSFormat Reader::LineFormat(const CSFormat& style)
{
    CSFormat out(style);
    out.Engine().ClearHide();
    return out;
}

// The sheet's empty places take xf 0 (where no line style covers them): its lock becomes
// the sheet's default.
void Reader::ReadSheetDefaults(CSDoc& sheet) const
{
    if (!xfLocked.empty())
        SetLockWhereInherited(sheet.GetDefaultRecord().Engine(), xfLocked[0], SheetLock(sheet));
    // So do its font and size: a cell without a style shows in xf 0's font (the one the
    // column widths count digits of), not in the program's default.
    if (!r.cellFormats.empty()) {
        const CSCellFormat& first = r.cellFormats[0].Record();
        CSCellFormat& own = sheet.GetDefaultRecord().Record();
        if (first.IsSet(CSCF_FONT))
            own.flags |= CSCF_FONT, own.fontIndex = first.fontIndex;
        if (first.IsSet(CSCF_SIZE) && first.size)
            own.SetSizeTwips(first.SizeTwips());
    }
}

// Whether the sheet is protected; a password's hash cannot give the password back, so the
// sheet is protected without one.
bool Reader::IsProtected(const sml::C_CT_Worksheet* ws)
{
    const auto* p = ws->get_sheetProtection();
    return p && p->get_sheet().value;
}

// A cell's style gives its whole number format: General where the style names none, not the
// number format of the column or row the cell stands in (a percent column's General cell
// shows 28, not 2800%).
void Reader::KeepGeneralOverLine(CSDoc& sheet, CSFormat& format, int col, int row)
{
    if (format.Engine().IsNumberFormat())
        return;
    CSFormat inherited;
    sheet.MergeInheritedFormat(inherited, col, row);
    if (!inherited.Engine().IsNumberFormat())
        return;
    const CCNumberFormat& general = GeneralFormat();
    if (!(inherited.Engine().GetNumberFormatW() == general))
        format.Engine().SetNumberFormat(general);
}

// A formula's cell shows the number format its style gives, General where the style names
// none, not the one its result would take when typed (=50% in a General cell shows 0.5, as
// the workbook's program shows it: typing stored the format that program gave it).
void Reader::KeepGeneralOverResult(CSFormat& format)
{
    if (format.Engine().IsNumberFormat())
        return;
    format.Engine().SetNumberFormat(GeneralFormat());
}

// Made once a read: the settings it comes from stay while a workbook is read, and building a
// whole default format for each formula cost more than the cell's own format.
const CCNumberFormat& Reader::GeneralFormat()
{
    if (!generalFormat) {
        CSFormat defaults;
        defaults.SetDefaults();
        generalFormat = defaults.Engine().GetNumberFormatW();
    }
    return *generalFormat;
}

// A cell's style gives its whole alignment: where it states none (general, bottom, no
// wrapping), the alignment of the column or row it stands in does not reach it (a left text
// of a centred column printed centred, its start cut off at the page's edge; a title of a
// wrapping column printed its first word alone). General is stated as the grid aligns the
// value's kind; an empty cell's stays to its value.
void Reader::KeepOwnAlignmentOverLine(const CSDoc& sheet, CSFormat& format, int col, int row, const CCCellValue& value)
{
    CSCellFormat& own = format.Record();
    const CSRCFormat* rowRec = sheet.GetRowRecord(row);
    const CSRCFormat* colRec = sheet.GetColumnRecord(col);
    auto lineSets = [&](DWORD bit) {
        return (rowRec && rowRec->Record().IsSet(bit)) || (colRec && colRec->Record().IsSet(bit)) ||
               sheet.GetDefaultRecord().Record().IsSet(bit);
    };
    if (!own.IsSet(CSCF_HALIGN) && !value.IsEmpty() && lineSets(CSCF_HALIGN))
        own.SetHAlign(value.IsNumber() ? 2 : value.IsError() ? 1 : 0);
    if (!own.IsSet(CSCF_VALIGN) && lineSets(CSCF_VALIGN))
        own.SetVAlign(2);
    if (!own.IsSet(CSCF_WRAP) && lineSets(CSCF_WRAP))
        own.SetWrap(false);
}

const CSFormat* Reader::FormatAt(xmlbind::opt_u32 s) const
{
    return s.has() && s.value < r.cellFormats.size() ? &r.cellFormats[s.value] : nullptr;
}

// A cell without a style has xf 0, the attribute's default (its alignment and number format
// too, not only the font the sheet's empty places take).
const CSFormat* Reader::CellFormatAt(const CellFields& c) const
{
    return FormatAt(c.s.has() ? c.s : xmlbind::opt_u32(0));
}

} // namespace xlsximport
