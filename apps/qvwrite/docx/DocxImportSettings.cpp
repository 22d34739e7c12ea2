/*
 * Reads the document-wide settings, theme, numbering and styles into importer members, before the
 * body's content is turned into text. Prepare runs the readers in a fixed order, because the list
 * styles are built from fonts and theme colours that the settings and theme fill. Later steps rest
 * on that state: the page colour needs the background switch and the theme colours, the sections
 * start from the document's note numbering, and SeedDefaultFormats builds a fresh formatting state
 * from the styles. The zoom is only remembered while reading, and ApplyZoom hands it to the
 * document's views. An absent element mostly leaves its member as it was, so the members' initial
 * values serve as defaults.
 */
#include "apps/qvwrite/docx/DocxImporter.h"

#include "apps/qvwrite/docx/DocxImporterInternal.h"
#include "apps/qvwrite/docx/DocxCellFields.h"
#include "apps/qvwrite/docx/DocxChart.h"
#include "apps/qvwrite/docx/DocxOle.h"
#include "apps/qvwrite/docx/DocxPackageReader.h"
#include "apps/qvwrite/docx/DocxPropReaders.h"
#include "apps/qvwrite/docx/DocxDrawings.h"
#include "apps/qvwrite/docx/DocxWps.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/DocTitle.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/ColumnBlockFlags.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/pagefx/background/PageBackground.h"
#include "apps/qvwrite/view/TextRtf.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/layout/Iterators.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/core/Anchor.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Locale.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "shared/dgxio/props/PropsBase.h"
#include "support/xmlbind/DataObject.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/math_ct.h"
#include "oxcomplex/wd_ct.h"
#include "oxcomplex/wml_ct.h"
#include "ooxml_type_ids.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace wml = msox::ooxml::wml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;
namespace wd = msox::ooxml::dml::_2006::wdraw;
namespace omath = msox::ooxml::odoc::_2006::math;
namespace ids = msox::ids::wml;
using xmlbind::impl::A_CT_base;
using docx::importer::OnOff;

// Depends on displayBackgroundShape and themeColours, so it gives the right result only after
// Prepare has read the settings and the theme.
void DocxImporter::ImportPageColour(A_CT_base* e)
{
    auto* background = e ? e->as<wml::C_CT_Background>() : nullptr;
    // Word shows the page colour only where the settings ask for the background; an automatic
    // colour is none.
    if (!background || !displayBackgroundShape)
        return;
    DocxColorRef colour;
    if (const auto v = background->get_color(); v.has() && !v.value.automatic)
        colour.rgb = v.value.rgb;
    // The file's value 0 counts as no theme colour and the rest move down by one, so 1 becomes
    // index 0 and 5 becomes index 4, the place of accent1 in themeColours.
    if (const auto t = background->get_themeColor(); t.has() && t.value > 0)
        colour.themeColor = t.value - 1;
    if (const auto v = background->get_themeTint(); v.has())
        colour.themeTint = v.value;
    if (const auto v = background->get_themeShade(); v.has())
        colour.themeShade = v.value;
    // A tint or shade alone has no base colour to change, so the page background stays untouched.
    if (!colour.rgb && !colour.themeColor)
        return;
    document->GetPageBackground().SetBackgroundColor(docx::ConvertColor(colour, themeColours), 2);
}

// Settings and theme come before CreateListStyles, which takes the fonts and theme colours they
// fill. The styles object made here must exist before SeedDefaultFormats, which uses it without a
// check.
bool DocxImporter::Prepare()
{
    ReadSettings(package->LoadSettings());
    ReadTheme(package->LoadTheme());
    numbering.Read(package->LoadNumbering());
    numbering.CreateListStyles(document, fonts, themeColours);
    styles = std::make_unique<DocxStyles>(package->LoadStyles());
    return true;
}

// A null root, or one of another type, leaves all the settings at the values they had.
void DocxImporter::ReadSettings(A_CT_base* root)
{
    auto* s = root ? root->as<wml::C_CT_Settings>() : nullptr;
    if (!s)
        return;
    if (auto* t = s->get_defaultTabStop(); t && t->get_val().has())
        defaultTabStop = t->get_val().value;
    // NextSection copies this switch into the format of the section it sets up, so it has to be
    // known before the first section is read.
    evenAndOddHeaders = OnOff(s->get_evenAndOddHeaders()) ? 1 : 0;
    displayBackgroundShape = OnOff(s->get_displayBackgroundShape());
    if (auto* compat = s->get_compat())
        for (std::uint32_t i = 0; i < compat->compatSetting_count(); ++i) {
            auto* setting = compat->compatSetting_at(i);
            if (!setting || setting->get_name().value != u"compatibilityMode" || !setting->get_val().has())
                continue;
            // Only the leading digits count, and at most four of them, which keeps the number from
            // overflowing: "15" goes 1, then 15; "15x" also gives 15; text without a leading digit
            // gives 0. If the setting appears twice, the last one that has a value stands.
            const std::u16string& v = setting->get_val().value;
            int mode = 0;
            for (size_t k = 0; k < v.size() && k < 4 && v[k] >= u'0' && v[k] <= u'9'; ++k)
                mode = mode * 10 + (v[k] - u'0');
            compatibilityMode = mode;
        }
    // These are the document's base values: NextSection copies them for a new section and then
    // lays the section's own note properties over the copy.
    ReadFootnoteProps(s->get_footnotePr(), documentNotes);
    // Endnotes number in lower-case roman numerals unless the settings say otherwise.
    if (auto* pr = s->get_endnotePr()) {
        if (auto* f = pr->get_numFmt(); f && f->get_val().has())
            endnotes.format = f->get_val().value;
        for (std::uint32_t i = 0; i < pr->endnote_count(); ++i)
            if (auto* ref = pr->endnote_at(i); ref && ref->get_id().has())
                endnotes.separatorIds.push_back(ref->get_id().value);
    }
    ReadZoom(s->get_zoom());
    // The languages whose theme script fonts stand in for empty East Asian and complex-script faces.
    if (auto* lang = s->get_themeFontLang()) {
        if (lang->get_eastAsia().has())
            fonts.theme.eastAsianScript = docx::ThemeScriptForLanguage(lang->get_eastAsia().value);
        if (lang->get_bidi().has())
            fonts.theme.bidiScript = docx::ThemeScriptForLanguage(lang->get_bidi().value);
    }
}

// Sets zoom only when the file names a view mode or gives a usable percentage; otherwise it stays
// as it was and ApplyZoom may have nothing to do.
void DocxImporter::ReadZoom(const A_CT_base* e)
{
    const auto* z = e ? e->as<wml::C_CT_Zoom>() : nullptr;
    if (!z)
        return;
    // The binding holds a bare percent as a fraction of 100000 and "N%" as a fraction of 100:
    // both read back as the same percentage.
    std::optional<int> percent;
    if (const xmlbind::opt_percent p = z->get_percent(); p.has()) {
        // A bare 150 is held as 0.0015 and times 100000 gives 150; "150%" is held as 1.5 and times
        // 100 gives 150 too.
        const double value = p.value.fraction * (p.value.percent_sign ? 100.0 : 100000.0);
        // Infinite, not-a-number and below-1 values count as no percentage. The cap at 500 comes
        // before the rounding, so a huge value cannot overflow the int.
        if (std::isfinite(value) && value >= 1)
            percent = int(std::llround(std::min(value, 500.0)));
    }
    // fullPage, bestFit and textFit (the literals' positions 2, 3, 4) name the view's modes;
    // none, or no val, leaves the percentage.
    constexpr std::pair<std::uint32_t, int> kModes[] = {{2, 1}, {3, 0}, {4, 3}};
    Zoom out;
    // Mode 0 is itself one of the mapped values, so out.mode cannot tell whether the file named a
    // mode; this flag does.
    bool named = false;
    if (z->get_val().has())
        for (const auto& [val, mode] : kModes)
            if (z->get_val().value == val)
                out.mode = mode, named = true;
    if (!named && !percent)
        return;
    // Small values are raised rather than dropped: 5 passes the test above and becomes 10. With a
    // mode but no percentage, the percentage keeps Zoom's own default.
    if (percent)
        out.percent = std::max(*percent, 10);
    zoom = out;
}

void DocxImporter::ApplyZoom() const
{
    if (!zoom)
        return;
    // GetNextView moves the position on, so the loop has no step of its own. Views of another
    // class fail the cast and are passed over.
    for (POSITION at = document->GetFirstViewPosition(); at;)
        if (auto* view = dynamic_cast<CWView*>(document->GetNextView(at)))
            view->SetZoom(zoom->mode, zoom->percent);
}

// Writes over out only what the element names, so the caller's values act as inherited ones. It
// serves both the document's settings and a single section's properties.
void DocxImporter::ReadFootnoteProps(const A_CT_base* e, FootnoteNumbering& out)
{
    const auto* pr = e ? e->as<wml::C_CT_FtnProps>() : nullptr;
    if (!pr)
        return;
    // Number formats the note marks have: decimal, lowerRoman, upperLetter, lowerLetter (the
    // literal positions 1, 3, 4, 5); any other keeps decimal.
    if (const auto* f = pr->get_numFmt(); f && f->get_val().has()) {
        const std::uint32_t v = f->get_val().value;
        // A named format replaces the inherited style even when the marks lack it: position 2
        // gives 0, decimal, not the style out held before.
        out.style = v == 3 ? 1 : v == 4 ? 2 : v == 5 ? 3 : 0;
    }
    // A damaged start is held to what a mark can show.
    constexpr std::int64_t kMaxStart = 32767;
    // Zero and negative starts are ignored and keep the inherited start. The limit is applied
    // before narrowing to INT, so 40000 becomes 32767.
    if (const auto* n = pr->get_numStart(); n && n->get_val().has() && n->get_val().value > 0)
        out.start = INT(std::min(n->get_val().value, kMaxStart));
    if (const auto* r = pr->get_numRestart(); r && r->get_val().has()) {
        // Naming any other restart rule clears a restart on each page taken over from the
        // document's settings.
        out.restartEachPage = r->get_val().value == 3 ? 1 : 0; // eachPage
        // Restarting in each section needs a start number, so 1 is filled in only where none is
        // set. The start is read above for this reason: a start of 5, own or inherited, stays 5.
        if (r->get_val().value == 2 && !out.start) // eachSect
            out.start = 1;
    }
}

void DocxImporter::ReadTheme(A_CT_base* root)
{
    auto* sheet = root ? root->as<dml::C_CT_OfficeStyleSheet>() : nullptr;
    auto* elements = sheet ? sheet->get_themeElements() : nullptr;
    if (!elements)
        return;
    if (auto* scheme = elements->get_clrScheme()) {
        // The order fixes each colour's index in themeColours: dk1 is 0, accent1 is 4 and folHlink
        // is 11. Reordering the slots would make theme colour references pick the wrong colour.
        dml::C_CT_Color* slots[12] = {scheme->get_dk1(),     scheme->get_lt1(),     scheme->get_dk2(),
                                      scheme->get_lt2(),     scheme->get_accent1(), scheme->get_accent2(),
                                      scheme->get_accent3(), scheme->get_accent4(), scheme->get_accent5(),
                                      scheme->get_accent6(), scheme->get_hlink(),   scheme->get_folHlink()};
        for (size_t i = 0; i < 12; ++i) {
            if (!slots[i])
                continue;
            // A direct RGB value wins. For a system colour the value last stored in the file is
            // used, so the result does not depend on this machine's colours. A slot with neither
            // keeps the colour it had.
            if (auto* rgb = slots[i]->get_srgbClr(); rgb && rgb->get_val().has())
                themeColours[i] = rgb->get_val().value;
            else if (auto* sys = slots[i]->get_sysClr(); sys && sys->get_lastClr().has())
                themeColours[i] = sys->get_lastClr().value;
        }
    }
    // The effect styles' outer shadows, for shapes whose style names one.
    if (auto* list = elements->get_fmtScheme() ? elements->get_fmtScheme()->get_effectStyleLst() : nullptr)
        for (std::uint32_t i = 0; i < list->effectStyle_count() && i < 64; ++i) {
            auto* item = list->effectStyle_at(i);
            auto* effects = item ? item->get_effectLst() : nullptr;
            auto* outer = effects ? effects->get_outerShdw() : nullptr;
            if (!outer) {
                // An effect style without an outer shadow still takes an entry, so that an entry's
                // position matches the style's position in the theme; skipping it would shift all
                // the later ones.
                themeEffects.emplace_back();
                continue;
            }
            docx::ShadowValues v;
            v.dist = outer->get_dist().has() ? double(outer->get_dist().value) : 0;
            v.dir = outer->get_dir().has() ? double(outer->get_dir().value) : 0;
            if (outer->get_sx().has())
                v.sx = outer->get_sx().value.fraction;
            if (outer->get_sy().has())
                v.sy = outer->get_sy().value.fraction;
            // The file gives skew angles in 60000ths of a degree: 1200000 becomes 20.
            if (outer->get_kx().has())
                v.kx = double(outer->get_kx().value) / 60000;
            if (outer->get_ky().has())
                v.ky = double(outer->get_ky().value) / 60000;
            // Its colour with all its changes, phClr waiting for the reference's colour; black
            // without a colour, as the theme's shadows mostly are.
            v.colour = docx::DeferredColour(dgxio::colour_choice(outer), themeColours);
            if (!v.colour)
                v.rgb = 0;
            themeEffects.push_back(v);
        }
    if (auto* scheme = elements->get_fontScheme()) {
        fonts.theme.present = true;
        // Serves both the heading and the body fonts. A face or collection the theme lacks leaves
        // its output alone.
        auto read = [](dml::C_CT_FontCollection* c, std::array<std::u16string, 3>& out, std::u16string& supplemental,
                       std::map<std::u16string, std::u16string>& scripts) {
            if (!c)
                return;
            // This order is the index into out: 0 Latin, 1 East Asian, 2 complex script.
            dml::C_CT_TextFont* faces[3] = {c->get_latin(), c->get_ea(), c->get_cs()};
            for (size_t i = 0; i < 3; ++i)
                if (faces[i] && faces[i]->get_typeface().has())
                    out[i] = faces[i]->get_typeface().value;
            for (std::uint32_t i = 0; i < c->font_count(); ++i) {
                auto* f = c->font_at(i);
                if (!f || !f->get_typeface().has())
                    continue;
                // Keeps the first non-empty supplemental face, whereas the script table below lets
                // the last entry win.
                if (supplemental.empty())
                    supplemental = f->get_typeface().value;
                // A later entry for the same script replaces an earlier one.
                if (f->get_script().has())
                    scripts[f->get_script().value] = f->get_typeface().value;
            }
        };
        // Index 0 of firstSupplemental and scripts belongs to the major fonts and index 1 to the
        // minor ones.
        read(scheme->get_majorFont(), fonts.theme.major, fonts.theme.firstSupplemental[0], fonts.theme.scripts[0]);
        read(scheme->get_minorFont(), fonts.theme.minor, fonts.theme.firstSupplemental[1], fonts.theme.scripts[1]);
    }
}

// Replaces the current formats instead of adding to them. ImportHeaderFooterPart calls it so that
// a header does not take over the formatting the body had reached, and it saves the state
// beforehand because nothing here restores it.
void DocxImporter::SeedDefaultFormats()
{
    state.formats = styles->Defaults();
    state.underParagraphStyles.reset();
    // The layers go on from general to specific: the document defaults, then the default paragraph
    // style, then the default character style. A default style the file lacks is simply left out.
    if (const DocxFormatSet* normal = styles->DefaultStyle(0)) {
        MergeParaProps(state.formats.para, normal->para);
        MergeRunProps(state.formats.run, normal->run, false);
    }
    if (const DocxFormatSet* chars = styles->DefaultStyle(1))
        MergeRunProps(state.formats.run, chars->run, false);
    // Tables without a style of their own take the default table style's table properties.
    if (const DocxFormatSet* tables = styles->DefaultStyle(2))
        MergeTableProps(state.formats.tblPr, tables->tblPr);
}
