#include "apps/qvwrite/docx/DocxImporter.h"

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

namespace {

// Elements nest no deeper than this in any file worth reading; deeper content is dropped.
constexpr int kMaxDepth = 256;
constexpr std::uint32_t kNoteSeparator = 2; // ST_FtnEdn: normal, separator, continuationSeparator, …
constexpr std::uint32_t kNoteContinuation = 3;

// Calls f(child, local name) for every child object in document order: the base type's members
// first, then the type's own; open content is not walked.
template <class F>
void ForEachChild(A_CT_base* e, F&& f)
{
    using namespace xmlbind::impl;
    const ct_desc* chain[16];
    int n = 0;
    for (const ct_desc* d = e->descriptor(); d && n < 16; d = d->base)
        chain[n++] = d;
    while (n > 0) {
        const ct_desc* d = chain[--n];
        for (std::uint16_t pi = 0; pi < d->particle_count; ++pi) {
            const particle_desc& p = d->particles[pi];
            switch (p.kind) {
            case particle_kind::single:
                if (A_CT_base* c = e->child(p.offset))
                    f(c, d->alts[p.first_alt].local);
                break;
            case particle_kind::list:
                for (std::uint32_t i = 0; i < e->list_count(p.offset); ++i)
                    if (A_CT_base* c = e->list_at(p.offset, i))
                        f(c, d->alts[p.first_alt].local);
                break;
            case particle_kind::choice: {
                const std::uint32_t k = e->choice_kind(p.offset);
                if (k < p.alt_count)
                    if (A_CT_base* c = e->choice_get(p.offset, k))
                        f(c, d->alts[p.first_alt + k].local);
                break;
            }
            case particle_kind::choice_list:
                for (std::uint32_t i = 0; i < e->clist_count(p.offset); ++i) {
                    const std::uint32_t k = e->clist_kind(p.offset, i);
                    if (k < p.alt_count)
                        if (A_CT_base* c = e->clist_at(p.offset, i))
                            f(c, d->alts[p.first_alt + k].local);
                }
                break;
            case particle_kind::wildcard:
                break;
            }
        }
    }
}

// Whether a paragraph's content shows anything once its tracked changes are accepted: deleted
// and moved-away content and the markers of ranges, bookmarks and proofing show nothing.
bool ShowsContent(A_CT_base* e, int level = 0)
{
    static constexpr std::u16string_view kNothing[] = {
        u"pPr", u"rPr", u"del", u"moveFrom", u"bookmarkStart", u"bookmarkEnd", u"proofErr", u"permStart",
        u"permEnd", u"commentRangeStart", u"commentRangeEnd", u"moveFromRangeStart", u"moveFromRangeEnd",
        u"moveToRangeStart", u"moveToRangeEnd", u"customXmlInsRangeStart", u"customXmlInsRangeEnd",
        u"customXmlDelRangeStart", u"customXmlDelRangeEnd", u"lastRenderedPageBreak", u"sdtPr", u"sdtEndPr"};
    static constexpr std::u16string_view kContainers[] = {u"r",   u"ins",        u"moveTo",    u"hyperlink",
                                                          u"smartTag", u"sdt",   u"sdtContent", u"customXml",
                                                          u"fldSimple", u"dir",  u"bdo"};
    if (level > kMaxDepth)
        return false;
    bool shows = false;
    ForEachChild(e, [&](A_CT_base* child, std::u16string_view local) {
        if (shows || std::find(std::begin(kNothing), std::end(kNothing), local) != std::end(kNothing))
            return;
        if (std::find(std::begin(kContainers), std::end(kContainers), local) != std::end(kContainers))
            shows = ShowsContent(child, level + 1);
        else
            shows = true;
    });
    return shows;
}

bool OnOff(const wml::C_CT_OnOff* e)
{
    return e && (!e->get_val().has() || e->get_val().value);
}

// The rich text of words with each paragraph's alignment. The text host gives a paragraph that
// names none its own default (centred), where Word and LibreOffice show a shape's paragraphs
// left unless the file says otherwise. The rich text's paragraphs end in "\par" and a line
// break; its text and faces hold no line break (theirs are written as control words).
std::string RtfWithAlignment(CTextBody& words)
{
    const int end = std::max(0, words.GetTextLength() - 3);
    std::string rtf = TextBodyToRtf(words, 0, end);
    static constexpr const char* kControl[] = {"\\ql", "\\ql", "\\qc", "\\qr", "\\qj"};
    auto control = [&](int pos) {
        const BYTE align = words.GetParaFormatAt(pos).m_nAlign;
        return std::string(kControl[align < std::size(kControl) ? align : 0]);
    };
    // The text starts after the colour table's end.
    constexpr std::string_view kPard = "}\n\\pard ", kPar = "\\par\n";
    size_t at = rtf.find(kPard);
    if (at == std::string::npos)
        return rtf;
    const std::string first = control(0);
    rtf.insert(at + kPard.size() - 1, first);
    at += kPard.size() + first.size();
    int pos = 0;
    while ((at = rtf.find(kPar, at)) != std::string::npos) {
        at += kPar.size();
        while (pos < end && words.text[pos] != 13)
            ++pos;
        if (++pos >= end)
            break;
        const std::string next = "\\pard" + control(pos) + " ";
        rtf.insert(at, next);
        at += next.size();
    }
    return rtf;
}

} // namespace

DocxImporter::DocxImporter(CWDocument* doc, std::u16string file)
    : path(std::move(file)), document(doc), package(std::make_unique<DocxPackageReader>()),
      fields([this](const DocxFieldRequest& request) { return CreateField(request); }, GetUserDefaultLCID(), u',')
{
    // The open shows its progress in the status bar unless another display holds it.
    if (CWCustomFrameData* frame = GetCustomFrameData(); frame && !frame->IsProgressShown()) {
        frame->BeginProgressRes(ProgressCaption, 100);
        if (frame->IsProgressShown())
            progress = frame;
    }
    RegisterHandlers();
}

DocxImporter::~DocxImporter()
{
    if (lastBuiltTable)
        lastBuiltTable->Release();
    if (progress && progress == GetCustomFrameData())
        progress->EndProgress();
}

void DocxImporter::SetProgress(int position)
{
    if (progress && progress == GetCustomFrameData())
        progress->SetProgress(position);
}

const std::vector<std::u16string>& DocxImporter::UnreadParts() const
{
    return package->FailedParts();
}

std::string DocxImporter::UnreadReason(std::u16string_view part) const
{
    return package->FailureOf(part);
}

std::vector<std::string> DocxImporter::DamagedParts() const
{
    return package->DamagedParts();
}

void DocxImporter::RegisterHandlers()
{
    handlers = {
        {ids::CT_P, &DocxImporter::ImportParagraph},
        {ids::CT_R, &DocxImporter::ImportRun},
        {ids::CT_Text, &DocxImporter::ImportText},
        {ids::CT_Br, &DocxImporter::ImportBreak},
        {ids::CT_HdrFtrRef, &DocxImporter::ImportHeaderFooter},
        {ids::CT_FtnEdnRef, &DocxImporter::ImportFootnote},
        {ids::CT_Hyperlink, &DocxImporter::ImportHyperlink},
        {ids::CT_Empty, &DocxImporter::ImportEmpty},
        {wml::C_CT_Sym::k_type_id, &DocxImporter::ImportSymbol},
        {wml::C_CT_PTab::k_type_id, &DocxImporter::ImportPositionalTab},
        {ids::CT_Tbl, &DocxImporter::ImportTable},
        {ids::CT_Row, &DocxImporter::ImportTableRow},
        {ids::CT_Tc, &DocxImporter::ImportTableCell},
        {ids::CT_SimpleField, &DocxImporter::ImportSimpleField},
        {ids::CT_Bookmark, &DocxImporter::ImportBookmark},
        {ids::CT_FldChar, &DocxImporter::ImportFieldChar},
        {ids::CT_SdtBlock, &DocxImporter::WalkThrough},
        {ids::CT_SdtRow, &DocxImporter::WalkThrough},
        {ids::CT_SdtRun, &DocxImporter::WalkThrough},
        {ids::CT_SdtCell, &DocxImporter::WalkThrough},
        {ids::CT_SdtContentBlock, &DocxImporter::WalkThrough},
        {ids::CT_SdtContentRow, &DocxImporter::WalkThrough},
        {ids::CT_SdtContentRun, &DocxImporter::WalkThrough},
        {ids::CT_SdtContentCell, &DocxImporter::WalkThrough},
        {ids::CT_SdtPr, &DocxImporter::IgnoreElement},
        {ids::CT_RunTrackChange, &DocxImporter::WalkThrough},
        {ids::CT_CustomXmlBlock, &DocxImporter::WalkThrough},
        {ids::CT_CustomXmlRun, &DocxImporter::WalkThrough},
        {ids::CT_CustomXmlRow, &DocxImporter::WalkThrough},
        {ids::CT_CustomXmlCell, &DocxImporter::WalkThrough},
        {ids::CT_SmartTagRun, &DocxImporter::WalkThrough},
        {ids::CT_DirContentRun, &DocxImporter::WalkThrough},
        {ids::CT_BdoContentRun, &DocxImporter::WalkThrough},
        {wml::C_CT_Ruby::k_type_id, &DocxImporter::ImportRuby},
        {omath::C_CT_OMathPara::k_type_id, &DocxImporter::ImportMath},
        {omath::C_CT_OMath::k_type_id, &DocxImporter::ImportMath},
        // A drawing's charts become chart objects and its pictures drawings; VML pictures too.
        {ids::CT_Drawing, &DocxImporter::ImportDrawingCharts},
        {wml::C_CT_Picture::k_type_id, &DocxImporter::ImportDrawingElement},
        // An embedded object, or, when it cannot run here, the picture its shape shows.
        {wml::C_CT_Object::k_type_id, &DocxImporter::ImportDrawingElement},
    };
}

int DocxImporter::Import()
{
    if (!document || !package->Open(path)) {
        failure = package->OpenError();
        return NoPackage;
    }
    pkgzip::Part* main = package->GetMainDocumentPart();
    if (!main) {
        failure = "the package names no main document part";
        return NoDocument;
    }
    const std::string partName = qvwin::ToUtf8(main->name().str());
    A_CT_base* root = package->LoadDocument();
    if (!root) {
        failure = "its main document part " + partName + " cannot be read: " + package->FailureOf(main->name().str());
        return NoDocument;
    }
    auto* doc = root->as<wml::C_CT_Document>();
    if (!doc || !doc->get_body()) {
        failure = "its main document part " + partName + " holds no document body";
        return NoDocument;
    }
    if (!Prepare())
        return NoDocument;
    ImportPageColour(doc->get_background());
    SetProgress(50);
    state.part = package->GetMainDocumentPart();
    // The file's text arrives as written: no undo records, no layout, no typing aids.
    struct Restore {
        CWDocument* document;
        INT record;
        INT smartQuotes;
        ~Restore()
        {
            --document->layoutLock;
            document->recordUndo = record;
            CWOptions::Get().m_bUseSmartQuotes = smartQuotes;
        }
    } restore{document, document->recordUndo, CWOptions::Get().m_bUseSmartQuotes};
    document->recordUndo = 0;
    ++document->layoutLock;
    CWOptions::Get().m_bUseSmartQuotes = 0;
    // Word's first-page, odd and even headers and footers each take the height they need.
    document->ownHeaderHeights = 1;
    const int result = ImportDocument(root);
    SetProgress(100);
    if (result == Imported)
        ApplyZoom();
    return result;
}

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
    if (const auto t = background->get_themeColor(); t.has() && t.value > 0)
        colour.themeColor = t.value - 1;
    if (const auto v = background->get_themeTint(); v.has())
        colour.themeTint = v.value;
    if (const auto v = background->get_themeShade(); v.has())
        colour.themeShade = v.value;
    if (!colour.rgb && !colour.themeColor)
        return;
    document->GetPageBackground().SetBackgroundColor(docx::ConvertColor(colour, themeColours), 2);
}

bool DocxImporter::Prepare()
{
    ReadSettings(package->LoadSettings());
    ReadTheme(package->LoadTheme());
    numbering.Read(package->LoadNumbering());
    numbering.CreateListStyles(document, fonts, themeColours);
    styles = std::make_unique<DocxStyles>(package->LoadStyles());
    return true;
}

void DocxImporter::ReadSettings(A_CT_base* root)
{
    auto* s = root ? root->as<wml::C_CT_Settings>() : nullptr;
    if (!s)
        return;
    if (auto* t = s->get_defaultTabStop(); t && t->get_val().has())
        defaultTabStop = t->get_val().value;
    evenAndOddHeaders = OnOff(s->get_evenAndOddHeaders()) ? 1 : 0;
    displayBackgroundShape = OnOff(s->get_displayBackgroundShape());
    if (auto* compat = s->get_compat())
        for (std::uint32_t i = 0; i < compat->compatSetting_count(); ++i) {
            auto* setting = compat->compatSetting_at(i);
            if (!setting || setting->get_name().value != u"compatibilityMode" || !setting->get_val().has())
                continue;
            const std::u16string& v = setting->get_val().value;
            int mode = 0;
            for (size_t k = 0; k < v.size() && k < 4 && v[k] >= u'0' && v[k] <= u'9'; ++k)
                mode = mode * 10 + (v[k] - u'0');
            compatibilityMode = mode;
        }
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

void DocxImporter::ReadZoom(const A_CT_base* e)
{
    const auto* z = e ? e->as<wml::C_CT_Zoom>() : nullptr;
    if (!z)
        return;
    // The binding holds a bare percent as a fraction of 100000 and "N%" as a fraction of 100:
    // both read back as the same percentage.
    std::optional<int> percent;
    if (const xmlbind::opt_percent p = z->get_percent(); p.has()) {
        const double value = p.value.fraction * (p.value.percent_sign ? 100.0 : 100000.0);
        if (std::isfinite(value) && value >= 1)
            percent = int(std::llround(std::min(value, 500.0)));
    }
    // fullPage, bestFit and textFit (the literals' positions 2, 3, 4) name the view's modes;
    // none, or no val, leaves the percentage.
    constexpr std::pair<std::uint32_t, int> kModes[] = {{2, 1}, {3, 0}, {4, 3}};
    Zoom out;
    bool named = false;
    if (z->get_val().has())
        for (const auto& [val, mode] : kModes)
            if (z->get_val().value == val)
                out.mode = mode, named = true;
    if (!named && !percent)
        return;
    if (percent)
        out.percent = std::max(*percent, 10);
    zoom = out;
}

void DocxImporter::ApplyZoom() const
{
    if (!zoom)
        return;
    for (POSITION at = document->GetFirstViewPosition(); at;)
        if (auto* view = dynamic_cast<CWView*>(document->GetNextView(at)))
            view->SetZoom(zoom->mode, zoom->percent);
}

void DocxImporter::ReadFootnoteProps(const A_CT_base* e, FootnoteNumbering& out)
{
    const auto* pr = e ? e->as<wml::C_CT_FtnProps>() : nullptr;
    if (!pr)
        return;
    // Number formats the note marks have: decimal, lowerRoman, upperLetter, lowerLetter (the
    // literal positions 1, 3, 4, 5); any other keeps decimal.
    if (const auto* f = pr->get_numFmt(); f && f->get_val().has()) {
        const std::uint32_t v = f->get_val().value;
        out.style = v == 3 ? 1 : v == 4 ? 2 : v == 5 ? 3 : 0;
    }
    // A damaged start is held to what a mark can show.
    constexpr std::int64_t kMaxStart = 32767;
    if (const auto* n = pr->get_numStart(); n && n->get_val().has() && n->get_val().value > 0)
        out.start = INT(std::min(n->get_val().value, kMaxStart));
    if (const auto* r = pr->get_numRestart(); r && r->get_val().has()) {
        out.restartEachPage = r->get_val().value == 3 ? 1 : 0; // eachPage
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
        dml::C_CT_Color* slots[12] = {scheme->get_dk1(),     scheme->get_lt1(),     scheme->get_dk2(),
                                      scheme->get_lt2(),     scheme->get_accent1(), scheme->get_accent2(),
                                      scheme->get_accent3(), scheme->get_accent4(), scheme->get_accent5(),
                                      scheme->get_accent6(), scheme->get_hlink(),   scheme->get_folHlink()};
        for (size_t i = 0; i < 12; ++i) {
            if (!slots[i])
                continue;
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
        auto read = [](dml::C_CT_FontCollection* c, std::array<std::u16string, 3>& out, std::u16string& supplemental,
                       std::map<std::u16string, std::u16string>& scripts) {
            if (!c)
                return;
            dml::C_CT_TextFont* faces[3] = {c->get_latin(), c->get_ea(), c->get_cs()};
            for (size_t i = 0; i < 3; ++i)
                if (faces[i] && faces[i]->get_typeface().has())
                    out[i] = faces[i]->get_typeface().value;
            for (std::uint32_t i = 0; i < c->font_count(); ++i) {
                auto* f = c->font_at(i);
                if (!f || !f->get_typeface().has())
                    continue;
                if (supplemental.empty())
                    supplemental = f->get_typeface().value;
                // A later entry for the same script replaces an earlier one.
                if (f->get_script().has())
                    scripts[f->get_script().value] = f->get_typeface().value;
            }
        };
        read(scheme->get_majorFont(), fonts.theme.major, fonts.theme.firstSupplemental[0], fonts.theme.scripts[0]);
        read(scheme->get_minorFont(), fonts.theme.minor, fonts.theme.firstSupplemental[1], fonts.theme.scripts[1]);
    }
}

void DocxImporter::SeedDefaultFormats()
{
    state.formats = styles->Defaults();
    state.underParagraphStyles.reset();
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

int DocxImporter::ImportDocument(A_CT_base* root)
{
    auto* body = root->as<wml::C_CT_Document>()->get_body();
    if (!body)
        return NoDocument;
    state.body = document->GetMainBody();
    if (!state.body)
        return NoDocument;
    SeedDefaultFormats();
    CollectSections(body);
    ImportChildren(body);
    PlacePendingLink(); // a link field the file never ends
    FinishPendingFrame();
    ImportEndnotes();
    HideFirstPagePartsNotGiven();
    ResolveTocTargets();
    SortStackedDrawings();
    // The labels count once every list is in place.
    for (CTextBody* b : document->bodies)
        if (b)
            b->RefreshListNumbers(0, TRUE);
    // The last paragraph's mark merges with the body's own end.
    state.body->RemoveTrailingParagraphMark();
    return Imported;
}

void DocxImporter::HideFirstPagePartsNotGiven()
{
    // A first page of its own whose header or footer the file does not give shows none: that
    // body's empty line takes no room from the page's text.
    for (int i = 0; i < document->GetSectionCount(); ++i) {
        SectionRecord& section = document->GetSection(i);
        if (!section.format.FirstPageDiffers())
            continue;
        for (size_t k : {size_t(0), size_t(3)})
            if (CTextBody* body = section.headerFooter[k];
                body && body->firstFrame && !headerBodiesFromParts.count(body)) {
                body->firstFrame->heightMode = 2;
                body->firstFrame->height = 0;
            }
    }
}

void DocxImporter::ImportChildren(A_CT_base* element)
{
    if (!element || depth >= kMaxDepth)
        return;
    ++depth;
    const A_CT_base* outerLast = lastParagraphChild;
    lastParagraphChild = nullptr;
    ForEachChild(element, [&](A_CT_base* child, std::u16string_view local) {
        if (local == u"p")
            lastParagraphChild = child;
    });
    const A_CT_base* last = lastParagraphChild;
    ForEachChild(element, [&](A_CT_base* child, std::u16string_view local) {
        lastParagraphChild = last;
        ImportChild(child, local);
    });
    lastParagraphChild = outerLast;
    --depth;
}

void DocxImporter::ImportChild(A_CT_base* child, std::u16string_view local)
{
    auto it = handlers.find(child->type_id());
    if (it == handlers.end())
        return;
    ImportState saved = state;
    // A framework exception loses that element only; the walk goes on with the next.
    try {
        (this->*(it->second))(child, local);
    } catch (CException* e) {
        e->Delete();
    }
    state = std::move(saved);
}

int DocxImporter::ImportRuby(A_CT_base* e, std::u16string_view)
{
    auto* ruby = e->as<wml::C_CT_Ruby>();
    if (!ruby || !ruby->get_rubyBase())
        return -1;
    ImportChildren(ruby->get_rubyBase());
    return 0;
}

int DocxImporter::ImportMath(A_CT_base* e, std::u16string_view local)
{
    if (local == u"oMathPara") {
        auto* para = e->as<omath::C_CT_OMathPara>();
        if (!para)
            return -1;
        // A display equation stands centred unless it says otherwise (left 1, right 2, centre 3,
        // centred as a group 4).
        std::uint32_t jc = 4;
        if (auto* pr = para->get_oMathParaPr())
            if (auto* j = pr->get_jc(); j && j->get_val().has())
                jc = j->get_val().value;
        mathAlign = jc == 1 ? 1 : jc == 2 ? 3 : 2;
    }
    ImportMathContent(e, local, depth);
    return 0;
}

void DocxImporter::ImportMathContent(A_CT_base* e, std::u16string_view local, int level)
{
    if (!e || level >= kMaxDepth)
        return;
    // Property elements show nothing; a run's own properties are read with it.
    if (local.size() >= 2 && local.substr(local.size() - 2) == u"Pr")
        return;
    const DocxRunProps outer = state.formats.run;
    const auto charOf = [](A_CT_base* c, std::u16string_view absent) -> std::u16string {
        auto* ch = c ? c->as<omath::C_CT_Char>() : nullptr;
        if (!ch)
            return std::u16string(absent);
        return ch->get_val().has() ? ch->get_val().value : std::u16string();
    };
    if (local == u"r") {
        auto* r = e->as<omath::C_CT_R>();
        if (!r)
            return;
        // Letters of an equation are italic unless the run asks for plain or normal text.
        bool italic = true;
        bool bold = false;
        if (auto* mrPr = r->get_rPr())
            ForEachChild(mrPr, [&](A_CT_base* c, std::u16string_view name) {
                if (name == u"nor")
                    italic = false;
                if (auto* sty = c->as<omath::C_CT_Style>(); sty && name == u"sty" && sty->get_val().has()) {
                    const std::uint32_t v = sty->get_val().value; // p, b, i, bi
                    italic = v == 3 || v == 4;
                    bold = v == 2 || v == 4;
                }
            });
        if (auto* rPr = r->get_rPr2()) {
            if (auto* s = rPr->get_rStyle(); s && s->get_val().has())
                ApplyCharacterStyle(*styles, s->get_val().value, state.formats.run);
            DocxRunProps own;
            docx::ReadRunProps(rPr, own);
            own.rStyle.reset();
            MergeRunProps(state.formats.run, own, false);
        }
        // A math face's line metrics leave room for stacked formulas, which a line of text
        // does not hold: the letters take the text face of its family (Cambria for Cambria Math).
        if (auto& fonts = state.formats.run.fonts)
            for (auto* face : {&fonts->ascii, &fonts->hAnsi, &fonts->eastAsia, &fonts->cs})
                if (*face && face->value().size() > 5 && face->value().ends_with(u" Math"))
                    face->value().resize(face->value().size() - 5);
        if (italic && !state.formats.run.i)
            state.formats.run.i = DocxOnOff{};
        if (bold && !state.formats.run.b)
            state.formats.run.b = DocxOnOff{};
        ForEachChild(r, [&](A_CT_base* c, std::u16string_view name) {
            if (auto* t = c->as<omath::C_CT_Text>(); t && name == u"t" && t->get_text().has())
                InsertMathText(t->get_text().value);
        });
        state.formats.run = outer;
        return;
    }
    if (local == u"d") {
        // A delimiter: its opening character, its parts apart by the separator, its closing one.
        auto* d = e->as<omath::C_CT_D>();
        if (!d)
            return;
        auto* pr = d->get_dPr();
        InsertMathText(charOf(pr ? pr->get_begChr() : nullptr, u"("));
        const std::u16string sep = charOf(pr ? pr->get_sepChr() : nullptr, u"|");
        for (std::uint32_t i = 0; i < d->list_count(8); ++i) {
            if (i > 0)
                InsertMathText(sep);
            ImportMathContent(d->e_at(i), u"e", level + 1);
        }
        InsertMathText(charOf(pr ? pr->get_endChr() : nullptr, u")"));
        return;
    }
    if (local == u"nary")
        if (auto* n = e->as<omath::C_CT_Nary>())
            InsertMathText(charOf(n->get_naryPr() ? n->get_naryPr()->get_chr() : nullptr, u"\u222B"));
    if (local == u"sub")
        state.formats.run.vertAlign = 2;
    else if (local == u"sup")
        state.formats.run.vertAlign = 1;
    bool first = true;
    ForEachChild(e, [&](A_CT_base* c, std::u16string_view name) {
        // Matrix cells and rows, and a fraction's parts, stay apart.
        if (!first && (local == u"m" || local == u"mr") && name != u"mPr")
            InsertMathText(u" ");
        if (name == u"den")
            InsertMathText(u"/");
        if (name != u"mPr")
            first = false;
        ImportMathContent(c, name, level + 1);
    });
    state.formats.run = outer;
}

void DocxImporter::InsertMathText(std::u16string_view text)
{
    if (text.empty() || fields.SuppressText())
        return;
    std::u16string clean;
    clean.reserve(text.size());
    for (char16_t c : text)
        clean.push_back(c < 0x20 && c != 9 ? u' ' : c);
    const int pos = End();
    InsertString(clean);
    FormatRange(pos, clean, state.formats.run);
}

int DocxImporter::WalkThrough(A_CT_base* e, std::u16string_view local)
{
    // Deleted and moved-away text stays out: tracked changes arrive accepted.
    if (local == u"del" || local == u"moveFrom")
        return -1;
    ImportChildren(e);
    return 0;
}

int DocxImporter::ImportTable(A_CT_base* e, std::u16string_view)
{
    auto* tbl = e->as<wml::C_CT_Tbl>();
    if (!tbl)
        return -1;
    joinsNext = false; // no paragraph joins across a table
    // A table of the main text that comes before any paragraph opens the first section, as a
    // paragraph would: a section opened after it would break the page below it.
    if (!state.table && state.body == document->GetMainBody())
        if (A_CT_base* sectPr = NextSection())
            ImportSectionHeaders(sectPr);
    // A table in a cell has properties of its own: it takes none of its cell's table, row or
    // cell properties (the outer table's indent moved it, the outer cell's margins and shading
    // reached its cells), only the defaults as a table of the text would.
    if (state.table) {
        const DocxFormatSet& defaults = styles->Defaults();
        state.formats.tblPr = defaults.tblPr;
        state.formats.trPr = defaults.trPr;
        state.formats.tcPr = defaults.tcPr;
        state.formats.overrides = defaults.overrides;
        if (const DocxFormatSet* tables = styles->DefaultStyle(2))
            MergeTableProps(state.formats.tblPr, tables->tblPr);
    }
    auto* tblPr = tbl->get_tblPr();
    if (tblPr)
        if (auto* s = tblPr->get_tblStyle(); s && s->get_val().has() && !s->get_val().value.empty()) {
            ApplyTableStyle(*styles, s->get_val().value, state.formats);
            // A table style's paragraph and run parts lie over the defaults and under the
            // paragraph's own style.
            if (const DocxFormatSet* style = styles->Resolve(s->get_val().value);
                style && styles->TypeOf(s->get_val().value) == 2) {
                auto under = std::make_shared<DocxFormatSet>();
                under->para = styles->Defaults().para;
                under->run = styles->Defaults().run;
                MergeParaProps(under->para, style->para);
                MergeRunProps(under->run, style->run, false);
                state.underParagraphStyles = std::move(under);
            }
        }
    docx::ReadTableProps(tblPr, state.formats.tblPr);
    auto record = std::make_unique<DocxTableImport>();
    docx::ReadTableGrid(tbl->get_tblGrid(), record->grid);
    record->props = state.formats.tblPr;
    ForEachChild(tbl, [&](A_CT_base*, std::u16string_view local) {
        if (local == u"tr")
            ++record->rowCount;
    });
    const bool nested = state.table != nullptr;
    state.table = record.get();
    CTextBody* body = state.body;
    // A nested table stands in its cell's text as a table of that text, so that the cell grows
    // by its rows and the cell's later paragraphs follow below it; a floating one stands in a
    // frame of its own; where no frame can be made the table is placed like a plain one.
    CFrame* frame = nullptr;
    if (!nested && record->props.tblpPr)
        frame = FrameForTable(body, TableWidthTwips(*record, AvailableWidth(body)), &*record->props.tblpPr);
    if (frame)
        body = state.body = frame->contentBody;
    struct RestoreCells {
        bool& slot;
        bool value;
        ~RestoreCells() { slot = value; }
    } restoreCells{cellsInMainText, cellsInMainText};
    cellsInMainText = !frame && body == document->GetMainBody();
    ImportChildren(tbl);
    CTable* table = new CTable;
    DocxTableBuilder(table, *record, themeColours).BuildTable(AvailableWidth(body), !nested && !frame);
    table->m_bRightToLeft = record->props.bidiVisual.value_or(false);
    // A nested or floating table stands in its frame as a table (it goes out again as a floating
    // table), a table among a text box's paragraphs among them (the box goes out as a text box).
    const int at = body->GetTextLength() - 3;
    PlaceTable(body, table);
    lastParagraph = {};
    if (frame) {
        frame->UpdateRect(TRUE);
    } else {
        IndentTable(body, at, *record, table, nested);
        // A centred or right-aligned table (by the table, else by its first row) stands so in
        // its line.
        std::optional<std::int32_t> jc = record->props.jc;
        if (!jc && !record->rows.empty())
            jc = record->rows.front().props.jc;
        if (jc && (*jc == 0 || *jc == 1 || *jc == 3) && at >= 0 && at < body->GetTextLength() - 2) {
            GParaStyle format = body->GetParaFormatAt(at);
            format.m_nAlign = *jc == 0 ? 2 : 3;
            body->SetParaFormat(at, at, format);
        }
    }
    if (table->m_bRightToLeft && !frame && at >= 0 && at < body->GetTextLength()) {
        // A right-to-left table stands from the right edge, as its paragraph does.
        GParaStyle direction(1);
        direction.m_nDirection = 2;
        body->SetParaFormat(at, at, direction);
    }
    if (lastBuiltTable)
        lastBuiltTable->Release();
    lastBuiltTable = table;
    lastTable = std::move(record);
    return 0;
}

std::int64_t DocxImporter::TableWidthTwips(const DocxTableImport& record, int available)
{
    std::int64_t grid = 0;
    for (const auto& column : record.grid.columns)
        if (column)
            grid += std::clamp<std::int64_t>(*column, 0, 31680);
    if (grid > 0)
        return grid;
    if (const auto& w = record.props.tblW; w && w->type == 2)
        return std::clamp<std::int64_t>(w->w / 100000, 0, 31680 * 20);
    return std::int64_t(double(available) * 1440.0 / 254.0 + 0.5);
}

CFrame* DocxImporter::FrameForTable(CTextBody* owner, std::int64_t widthTwips, const DocxFloatingTable* floating)
{
    if (!owner || std::find(document->bodies.begin(), document->bodies.end(), owner) == document->bodies.end())
        return nullptr;
    DocxFrameProps props;
    props.w = std::int32_t(std::clamp<std::int64_t>(widthTwips, 0, 31680 * 20));
    props.h = 2000;
    if (floating) {
        props.x = floating->tblpX;
        props.y = floating->tblpY;
        if (floating->tblpXSpec)
            props.xAlign = std::uint32_t(*floating->tblpXSpec);
        if (floating->tblpYSpec)
            props.yAlign = std::uint32_t(*floating->tblpYSpec);
        props.hSpace = floating->leftFromText;
        props.vSpace = floating->topFromText;
        props.hAnchor = std::uint32_t(std::clamp(floating->horzAnchor, 0, 2));
        props.vAnchor = std::uint32_t(std::clamp(floating->vertAnchor, 0, 2));
        // The distances from the text stand outside the table: the frame, whose text stands its
        // distances (at least 0.4 mm) inside its edges, is as much larger on each side, and a
        // position given as a length is the table's, so the frame's edge stands the distance
        // before it (tables stood in by their distances, past their right margin when aligned
        // right). An aligned frame keeps its edge at the box's, the distance inside it.
        const std::int32_t across = FrameInsetTwips(floating->leftFromText);
        const std::int32_t down = FrameInsetTwips(floating->topFromText);
        props.w = std::int32_t(std::clamp<std::int64_t>(std::int64_t(*props.w) + 2 * std::int64_t(across), 0, 31680 * 20));
        if (!floating->tblpXSpec)
            props.x = std::int32_t(std::clamp<std::int64_t>(std::int64_t(floating->tblpX) - across, -31680 * 20, 31680 * 20));
        if (!floating->tblpYSpec || *floating->tblpYSpec == 0)
            props.y = std::int32_t(std::clamp<std::int64_t>(std::int64_t(floating->tblpY) - down, -31680 * 20, 31680 * 20));
    }
    return CreateFrame(owner, props);
}

std::int32_t DocxImporter::FrameInsetTwips(std::int32_t distance)
{
    // A frame's text stands its padding from its edges, never less than 0.4 mm.
    const INT mm10 = std::max<INT>(docx::TwipsToMm10Int(std::clamp(distance, 0, 31680)), 4);
    return std::int32_t(std::trunc(double(mm10) * 1440.0 / 254.0 + 0.5));
}

int DocxImporter::AvailableWidth(CTextBody* body) const
{
    if (body->firstFrame && body->firstFrame->width > 0)
        return body->firstFrame->width;
    const int section = document->GetSectionCount() ? std::max(0, body->FindSectionAt(End())) : -1;
    return section >= 0 ? document->GetSection(section).Effective().PrintableWidth() : 0;
}

void DocxImporter::PlaceTable(CTextBody* body, CTable* table)
{
    // The table stands in the text as its own object, in a paragraph of its own; the cells'
    // texts stay in the cells' bodies.
    const int at = body->GetTextLength() - 3;
    if (GFieldTable::AppendTo(body, table))
        body->InsertChar(at + 1, 13, FALSE);
}

void DocxImporter::IndentTable(CTextBody* body, int at, const DocxTableImport& record, CTable* table, bool nested)
{
    const DocxTableProps& props = record.props;
    // Word and LibreOffice line a table's cell text up with the text beside it: the table's edge
    // stands left of its indent (tblInd, else the margin) by its first cell's left inset; from
    // Word 2013's mode on, and always for a table in a cell, the edge stands at the indent (a
    // nested table's left line stood out of its cell, cut off there). A centred or
    // right-aligned table keeps the paragraph's place.
    if (props.jc && *props.jc != 2 && *props.jc != 4)
        return;
    int inset = DocxTableBuilder::FirstTextInset(table);
    if (inset < 0 || at < 0 || at >= body->GetTextLength() || body->GetCharAt(at) == 13)
        return;
    // The table's edge stands off by the table's left margin (tblCellMar), not by the first
    // cell's own (tcMar): a first cell with a wider margin of its own keeps it inside the cell,
    // as Word and LibreOffice show it.
    auto leftOf = [](const std::optional<DocxCellMargins>& m) -> const DocxTableWidth* {
        if (!m)
            return nullptr;
        const std::optional<DocxTableWidth>& v = m->left ? m->left : m->start;
        return v && v->type == 2 ? &*v : nullptr;
    };
    if (!record.rows.empty() && !record.rows.front().cells.empty()) {
        const DocxTableWidth* own = leftOf(record.rows.front().cells.front().props.tcMar);
        const DocxTableWidth* shared = leftOf(props.tblCellMar);
        if (own && shared) {
            auto mm10 = [](const DocxTableWidth& w) {
                return docx::TwipsToMm10(std::int32_t(std::clamp<std::int64_t>(w.w / 100000, 0, 31680)));
            };
            inset = std::max(inset - mm10(*own) + mm10(*shared), 0);
        }
    }
    INT indent = 0;
    if (props.tblInd && props.tblInd->type == 2)
        indent = docx::TwipsToMm10(std::int32_t(std::clamp<std::int64_t>(props.tblInd->w / 100000, -31680, 31680)));
    if (compatibilityMode < 15 && !nested)
        indent -= inset;
    GParaStyle format(0);
    format.m_nLeftIndent = {SHORT(std::clamp<INT>(indent, -5588, 5588)), 1};
    format.m_nFirstIndent = format.m_nLeftIndent;
    body->SetParaFormat(at, at, format);
}

void DocxImporter::ApplyConditional(const std::optional<DocxCnfStyle>& flags)
{
    if (!flags || state.formats.overrides.empty())
        return;
    DocxTableFormatSet set{state.formats.para, state.formats.run, state.formats.tblPr, state.formats.trPr,
                           state.formats.tcPr};
    ApplyConditionalFormats(state.formats.overrides, *flags, set);
    state.formats.para = std::move(set.pPr);
    state.formats.run = std::move(set.rPr);
    state.formats.tblPr = std::move(set.tblPr);
    state.formats.trPr = std::move(set.trPr);
    state.formats.tcPr = std::move(set.tcPr);
    // The conditional parts are the table style's too: a paragraph style lies over them.
    if (state.underParagraphStyles) {
        DocxTableFormatSet under{state.underParagraphStyles->para, state.underParagraphStyles->run, {}, {}, {}};
        ApplyConditionalFormats(state.formats.overrides, *flags, under);
        auto layer = std::make_shared<DocxFormatSet>();
        layer->para = std::move(under.pPr);
        layer->run = std::move(under.rPr);
        state.underParagraphStyles = std::move(layer);
    }
}

void DocxImporter::ApplyLookFlags(const DocxCnfStyle& flags)
{
    static constexpr DocxCnfStyle::Flag kRank[] = {
        DocxCnfStyle::OddVBand,           DocxCnfStyle::EvenVBand,          DocxCnfStyle::OddHBand,
        DocxCnfStyle::EvenHBand,          DocxCnfStyle::FirstColumn,        DocxCnfStyle::LastColumn,
        DocxCnfStyle::FirstRow,           DocxCnfStyle::LastRow,            DocxCnfStyle::FirstRowFirstColumn,
        DocxCnfStyle::FirstRowLastColumn, DocxCnfStyle::LastRowFirstColumn, DocxCnfStyle::LastRowLastColumn};
    for (DocxCnfStyle::Flag flag : kRank)
        if (flags.Is(flag)) {
            DocxCnfStyle one;
            one.flags[size_t(flag)] = true;
            ApplyConditional(one);
        }
}

int DocxImporter::ImportTableRow(A_CT_base* e, std::u16string_view)
{
    auto* tr = e->as<wml::C_CT_Row>();
    if (!tr || !state.table)
        return -1;
    DocxRowProps own;
    docx::ReadRowProps(tr->get_trPr(), own);
    // Most files leave the conditional parts of the table's style to its look: a row or cell
    // that names none takes what the look gives its place (the header row's lines and the bands
    // were missing).
    DocxTableImport* table = state.table;
    table->lookRow.reset();
    table->rowCells = 0;
    ForEachChild(tr, [&](A_CT_base*, std::u16string_view local) {
        if (local == u"tc")
            ++table->rowCells;
    });
    if (own.cnfStyle) {
        ApplyConditional(own.cnfStyle);
    } else if (const auto& look = table->props.tblLook) {
        table->lookRow = LookRowFlags(*look, table->rows.size(), table->rowCount);
        ApplyLookFlags(*table->lookRow);
    }
    MergeRowProps(state.formats.trPr, own);
    DocxTableImport::Row row;
    docx::ReadTableExceptions(tr->get_tblPrEx(), row.exceptions);
    row.props = state.formats.trPr;
    state.table->rows.push_back(std::move(row));
    ImportChildren(tr);
    return 0;
}

int DocxImporter::ImportTableCell(A_CT_base* e, std::u16string_view)
{
    auto* tc = e->as<wml::C_CT_Tc>();
    if (!tc || !state.table)
        return -1;
    DocxCellProps own;
    docx::ReadCellProps(tc->get_tcPr(), own);
    if (own.cnfStyle) {
        ApplyConditional(own.cnfStyle);
    } else if (const auto& look = state.table->props.tblLook; look && !state.table->rows.empty()) {
        // The row's parts again after the columns', which rank below them.
        const DocxCnfStyle row = state.table->lookRow.value_or(DocxCnfStyle{});
        ApplyLookFlags(LookCellFlags(*look, row, state.table->rows.back().cells.size(), state.table->rowCells));
    }
    MergeCellProps(state.formats.tcPr, own);
    DocxTableImport::Cell cell;
    cell.id = tc->get_id().has() ? tc->get_id().value : std::u16string();
    cell.props = state.formats.tcPr;
    DocxTableImport* table = state.table;
    // The cell's content goes into a body of its own, which the table's cell takes over.
    cell.content = std::make_unique<CWTableCellContent>(state.body, nullptr, 100, 100);
    state.body = cell.content->GetBody();
    ImportChildren(tc);
    state.body->RemoveTrailingParagraphMark();
    // The cell's last paragraph keeps no automatic spacing after it.
    if (autoSpacedLast.first == state.body &&
        state.body->FindParagraphAt(autoSpacedLast.second) == state.body->FindParagraphAt(state.body->GetTextLength() - 3)) {
        GParaStyle last = state.body->GetParaFormatAt(autoSpacedLast.second);
        last.m_nSpaceAfter = {0, 1};
        state.body->SetParaFormat(autoSpacedLast.second, autoSpacedLast.second, last);
    }
    autoSpacedLast = {};
    if (!table->rows.empty())
        table->rows.back().cells.push_back(std::move(cell));
    return 0;
}

std::u16string DocxImporter::NoteMark(int number, std::uint32_t format)
{
    // Number formats by their literal positions: decimal 1, upperRoman 2, lowerRoman 3,
    // upperLetter 4, lowerLetter 5; others are decimal.
    if (number <= 0)
        return {};
    std::string out;
    if (format == 2 || format == 3) {
        static constexpr std::pair<int, const char*> kRoman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                                 {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                                 {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                                 {1, "i"}};
        int n = std::min(number, 3999);
        for (const auto& [value, letters] : kRoman)
            for (; n >= value; n -= value)
                out += letters;
    } else if (format == 4 || format == 5) {
        // a .. z, then aa .. zz and so on, as Word counts.
        const int letter = (number - 1) % 26, times = std::min((number - 1) / 26 + 1, 10);
        out.assign(size_t(times), char('a' + letter));
    } else {
        out = std::to_string(number);
    }
    if (format == 2 || format == 4)
        for (char& c : out)
            c = char(c - 'a' + 'A');
    return std::u16string(out.begin(), out.end());
}

void DocxImporter::ImportEndnotes()
{
    // The notes follow the text, in the order of their references, each opening with its mark
    // (where its text holds endnoteRef), in the document's default formats.
    CTextBody* main = document->GetMainBody();
    // The notes' separator stands above the first of them, as the file's separator note draws it.
    auto* all = !endnotes.due.empty() && package->LoadEndnotes() ? package->LoadEndnotes()->as<wml::C_CT_Endnotes>() : nullptr;
    for (std::uint32_t i = 0; all && i < all->count(); ++i) {
        auto* n = all->endnote_at<wml::C_CT_FtnEdn>(i);
        if (!n || !n->get_type().has() || n->get_type().value != kNoteSeparator)
            continue;
        const auto& named = endnotes.separatorIds;
        if (!named.empty() && (!n->get_id().has() || std::find(named.begin(), named.end(), n->get_id().value) == named.end()))
            continue;
        state.body = main;
        state.table = nullptr;
        state.numRef.reset();
        SeedDefaultFormats();
        endnotes.separator = true;
        ImportChildren(n);
        endnotes.separator = false;
        break;
    }
    for (const auto& [number, note] : endnotes.due) {
        state.body = main;
        state.table = nullptr;
        state.numRef.reset();
        SeedDefaultFormats();
        endnotes.reading = number;
        ImportChildren(note);
        endnotes.reading = 0;
    }
    endnotes.due.clear();
}

int DocxImporter::ImportFootnote(A_CT_base* e, std::u16string_view local)
{
    auto* ref = e->as<wml::C_CT_FtnEdnRef>();
    // An endnote reference shows the note's number; the note's text follows the document's text
    // (the text model has footnotes only). A note read while another is read adds no note.
    if (ref && local == u"endnoteReference" && ref->get_id().has() && endnotes.reading == 0) {
        auto* all = package->LoadEndnotes() ? package->LoadEndnotes()->as<wml::C_CT_Endnotes>() : nullptr;
        wml::C_CT_FtnEdn* note = nullptr;
        for (std::uint32_t i = 0; all && i < all->count() && !note; ++i)
            if (auto* n = all->endnote_at<wml::C_CT_FtnEdn>(i); n && n->get_id().has() && n->get_id().value == ref->get_id().value)
                note = n;
        if (!note || endnotes.due.size() >= 100000)
            return -1;
        const int number = int(endnotes.due.size()) + 1;
        const std::u16string mark = NoteMark(number, endnotes.format);
        const int at = End();
        InsertString(mark);
        FormatRange(at, mark, state.formats.run);
        endnotes.due.emplace_back(number, note);
        return 0;
    }
    // Footnotes in the main text and in the cells of its tables; elsewhere (headers, text boxes,
    // frames, notes) they are not imported.
    const bool inCell = state.table && state.body && state.body->kind == CTextBody::CellBody && cellsInMainText;
    if (!ref || local != u"footnoteReference" || !ref->get_id().has() || (state.body != document->GetMainBody() && !inCell))
        return -1;
    auto* notes = package->LoadFootnotes();
    auto* all = notes ? notes->as<wml::C_CT_Footnotes>() : nullptr;
    if (!all)
        return -1;
    wml::C_CT_FtnEdn* note = nullptr;
    for (std::uint32_t i = 0; i < all->count() && !note; ++i)
        if (auto* n = all->footnote_at<wml::C_CT_FtnEdn>(i); n && n->get_id().has() && n->get_id().value == ref->get_id().value)
            note = n;
    if (!note)
        return -1;
    // Notes that go on over a page stand below the file's continuation rule where it has one.
    for (std::uint32_t i = 0; !continuationRuleRead && i < all->count(); ++i)
        if (auto* n = all->footnote_at<wml::C_CT_FtnEdn>(i); n && n->get_type().has() && n->get_type().value == kNoteContinuation)
            document->noteContinuationRule = 1;
    continuationRuleRead = true;
    const int at = End();
    auto* field = new GFootNote(state.body, at, sectionNotes.style);
    field->m_bRestartEachPage = sectionNotes.restartEachPage;
    // Only a section's first note starts anew; the others count on from it.
    if (sectionNotes.start && startTakenSection != sectionIndex) {
        startTakenSection = sectionIndex;
        field->m_nFixedNumber = *sectionNotes.start;
    }
    state.body->InsertField(field, FALSE);
    FormatRange(at, u"\x01", state.formats.run);
    for (int i = 0; i < state.body->fields.GetCount(); ++i)
        if (state.body->fields[i]->m_nKind == GField::FootNote)
            state.body->fields[i]->Update();
    CTextBody* noteBody = field->GetNoteBody();
    if (!noteBody)
        return -1;
    // The note's text follows its inner mark, in the document's default formats.
    state.body = noteBody;
    state.table = nullptr;
    SeedDefaultFormats();
    if (!document->noteSeparatorRoom) {
        // The separator note's paragraph: a single line in the default paragraph's font.
        std::vector<std::u16string> faces;
        std::vector<int> starts;
        std::vector<bool> complex;
        const DocxRunProps& run = state.formats.run;
        if (!fonts.SplitRunFonts(run.fonts ? &*run.fonts : nullptr, u" ", faces, starts, &complex, false)) {
            faces.assign(1, std::u16string());
            complex.assign(1, false);
        }
        std::vector<GFontStyle> formats;
        docx::ConvertRunProps(formats, run, themeColours, faces, &complex);
        int ascent = 0, descent = 0;
        if (!formats.empty())
            wlayout::SelectRunFont(CTextBody::GetMeasureDC(FALSE), formats[0], &ascent, &descent);
        document->noteSeparatorRoom = std::max(0, ascent + descent);
    }
    ImportChildren(note);
    noteBody->RemoveTrailingParagraphMark();
    return 0;
}

bool DocxImporter::CreateField(const DocxFieldRequest& request)
{
    madeField = MadeField{};
    const int at = End();
    GField* field = nullptr;
    switch (request.kind) {
    case DocxFieldRequest::DateTime: {
        auto* date = new GDateTime(at, state.body);
        date->ParseFormatCode(CString(request.formatCode.c_str()));
        date->Update();
        field = date;
        break;
    }
    case DocxFieldRequest::Page:
        field = new GPageNum(state.body, at, BYTE(request.pageStyle));
        break;
    case DocxFieldRequest::FileName:
        field = new GDocTitle(state.body, at);
        break;
    case DocxFieldRequest::Toc: {
        auto* contents = new GFieldTOC(at, state.body);
        contents->m_nLevels = BYTE(request.tocLevels);
        if (request.tocCaptions)
            contents->m_nSource = GFieldTOC::Captions;
        state.body->InsertField(contents, FALSE);
        FormatRange(at, u"\x01", state.formats.run);
        // Its lines follow until the field's end, as hyperlinks to their headings or as plain
        // words and a page reference; the result's other words (a list's title, the "no
        // entries" line) print as the file holds them.
        // A simple field has no lines: it ends with its element.
        if (!fields.ShowResult())
            return true;
        toc.contents = contents;
        toc.depth = fields.Depth();
        toc.lineFrom = at + 1;
        return true;
    }
    case DocxFieldRequest::PageRef:
        return CreatePageEntry(request.text);
    case DocxFieldRequest::Seq:
        field = CreateCaption(request);
        break;
    case DocxFieldRequest::IndexEntry:
        field = new GFieldIndexEntry(at, state.body, CString(request.text.c_str()), request.hidden ? TRUE : FALSE);
        break;
    case DocxFieldRequest::Hyperlink: {
        // Inside a contents field (which makes its own lines) links to bookmarks add no cells.
        if (toc.contents && request.text.starts_with(u'#'))
            return false;
        // The link shows its result's words, as Word and LibreOffice print it (the target
        // shows only where the field has none): the cell is placed at the field's end.
        PlacePendingLink();
        pendingLink = PendingLink{state.body, fields.Depth(), at, request.text, {}, state.formats.run, false};
        return true;
    }
    case DocxFieldRequest::Formula: {
        GCell* cell = docx::InsertFormulaCell(*state.body, at, request.formula);
        if (!cell)
            return false;
        FormatRange(at, u"\x01", state.formats.run);
        return true;
    }
    }
    if (!field)
        return false;
    state.body->InsertField(field, FALSE);
    // The object shows in the format of the run that holds the field (a caption stands where
    // its typed label was); one that keeps its result's format takes that of the result's words.
    FormatRange(field->GetPos(), u"\x01", state.formats.run);
    if (request.mergeFormat)
        madeField = MadeField{state.body, field->GetPos(), fields.Depth()};
    return true;
}

GField* DocxImporter::CreateCaption(const DocxFieldRequest& request)
{
    // The label typed before the field, and the space after it, become the caption's own.
    CString label(request.label.c_str());
    const std::u16string text = state.body->GetTextRange(0, End());
    int end = int(text.size());
    const bool space = end > 0 && (text[size_t(end) - 1] == u' ' || text[size_t(end) - 1] == u'\t');
    if (space)
        --end;
    const int labelLength = int(request.label.size());
    // The label as typed, in any case ("figure" before SEQ Figure, as LibreOffice writes it): the
    // caption shows the words the file shows.
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    const std::u16string_view before =
        end >= labelLength ? std::u16string_view(text).substr(size_t(end - labelLength), size_t(labelLength))
                           : std::u16string_view();
    const bool typed = labelLength > 0 && before.size() == request.label.size() &&
                       std::equal(before.begin(), before.end(), request.label.begin(),
                                  [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
    if (typed)
        label = CString(std::u16string(before).c_str());
    if (typed || space)
        state.body->DeleteRange(typed ? end - labelLength : end, End(), FALSE);
    if (space)
        label += u' ';
    auto* caption = new GCaption(End(), nullptr, state.body, request.numberFormat);
    caption->m_strLabel = label;
    caption->m_nFixedNumber = request.restart;
    caption->Update();
    return caption;
}

bool DocxImporter::CreatePageEntry(const std::u16string& bookmark)
{
    if (!toc.line)
        return CreatePlainTocLine(bookmark);
    // Only the page number of a contents line has an object: elsewhere the result stays text.
    if (!toc.line->m_pBody)
        return false;
    CTextBody* body = toc.line->m_pBody;
    const int tab = body->GetTextLength() - 3;
    body->InsertText(tab, u"\t", nullptr, FALSE);
    auto* page = new GFieldTOCEntry(tab + 1, body, nullptr, CString(), 0, TRUE);
    body->InsertField(page, FALSE);
    toc.contents->AppendEntry(page);
    toc.page = page;
    toc.targets.emplace_back(page, bookmark);
    return true;
}

// A contents line without a link (a contents field without \\h): its words stand in the text
// from the line's start, followed by the tab and the page reference. They become the line's
// entry, then the tab and the page entry, as a linked line's do; words before a tab inside the
// line (a heading's number) stay text before the entry. A line holding anything but words and
// tabs keeps its words, and its page number stays text.
bool DocxImporter::CreatePlainTocLine(const std::u16string& bookmark)
{
    CTextBody* body = state.body;
    if (!toc.contents || !body || body != toc.contents->m_pBody || fields.Depth() != toc.depth + 1)
        return false;
    const int end = End();
    int from = end;
    while (from > toc.lineFrom && body->GetCharAt(from - 1) != u'\r')
        --from;
    std::u16string words = body->GetTextRange(from, end);
    if (std::any_of(words.begin(), words.end(), [](char16_t c) { return c < 0x20 && c != u'\t'; }))
        return false;
    size_t stop = words.size();
    while (stop > 0 && (words[stop - 1] == u'\t' || words[stop - 1] == u' '))
        --stop;
    const size_t inner = words.find_last_of(u'\t', stop == 0 ? 0 : stop - 1);
    const int start = from + (inner == std::u16string::npos || stop == 0 ? 0 : int(inner) + 1);
    const std::u16string text = words.substr(size_t(start - from), stop - size_t(start - from));
    if (text.empty())
        return false;
    const GFontStyle format = body->GetFontStyleAt(start);
    const GFontStyle tabFormat = body->GetFontStyleAt(std::max(start, end - 1));
    body->DeleteRange(start, end, FALSE);
    auto* entry = new GFieldTOCEntry(start, body, nullptr, CString(text.c_str()), 0, FALSE);
    body->InsertField(entry, FALSE);
    toc.contents->AppendEntry(entry);
    toc.targets.emplace_back(entry, bookmark);
    body->InsertText(start + 1, u"\t", nullptr, FALSE);
    auto* page = new GFieldTOCEntry(start + 2, body, nullptr, CString(), 0, TRUE);
    body->InsertField(page, FALSE);
    toc.contents->AppendEntry(page);
    toc.targets.emplace_back(page, bookmark);
    body->ApplyFontStyle(start, start + 1, format);
    body->ApplyFontStyle(start + 1, start + 2, tabFormat);
    FormatRange(start + 2, u"\x01", state.formats.run);
    toc.lineFrom = start + 3;
    return true;
}

int DocxImporter::ImportHyperlink(A_CT_base* e, std::u16string_view local)
{
    auto* link = e->as<wml::C_CT_Hyperlink>();
    const xmlbind::opt_string anchor = link ? link->get_anchor() : xmlbind::opt_string();
    const xmlbind::opt_string id = link ? link->get_id() : xmlbind::opt_string();
    if (id.has() && !id.value.empty())
        return ImportExternalHyperlink(e, local, id.value);
    if (!anchor.has() || anchor.value.empty())
        return WalkThrough(e, local);
    // Links do not nest: one inside a contents line keeps its words.
    if (toc.line)
        return WalkThrough(e, local);
    if (!toc.contents || fields.Depth() < toc.depth)
        return ImportLinkCell(e, local, u"#" + anchor.value);
    // A contents line: the entry stands in the text, the line's words go to a body of their own
    // that gives the entry its text; a page reference inside adds the tab and the page entry.
    CTextBody* body = state.body;
    const int at = End();
    auto* entry = new GFieldTOCEntry(at, body, nullptr, CString(), 0, FALSE);
    body->InsertField(entry, FALSE);
    toc.contents->AppendEntry(entry);
    toc.targets.emplace_back(entry, anchor.value);
    toc.line = entry;
    toc.page = nullptr;
    CTextBody line(document, CTextBody::FrameBody);
    state.body = &line;
    fields.PushLine();
    ImportChildren(e);
    DropPendingLinkIn(&line);
    fields.PopLine();
    state.body = body;
    std::u16string text = line.GetTextRange(0, line.GetTextLength() - 3);
    std::erase_if(text, [](char16_t c) { return c == u'\r' || c == u'\f'; });
    // The entry holds the heading's words. Without a page reference the words after the last
    // tab are the page number as the file saved it (some writers save lines so): they stay text
    // after the entry. Words before a tab inside the rest (the heading's number) stay text
    // before it.
    std::u16string after;
    size_t stop = text.size();
    if (toc.page) {
        while (stop > 0 && (text[stop - 1] == u'\t' || text[stop - 1] == u' '))
            --stop;
    } else if (const size_t tab = text.rfind(u'\t'); tab != std::u16string::npos && tab >= 1) {
        after = text.substr(tab);
        stop = tab;
    }
    size_t begin = 0;
    if (const size_t inner = stop > 0 ? text.rfind(u'\t', stop - 1) : std::u16string::npos;
        inner != std::u16string::npos && inner >= 1 && inner + 1 < stop)
        begin = inner + 1;
    entry->m_strText = CString(text.substr(begin, stop - begin).c_str());
    const int from = entry->m_nPos;
    if (begin > 0)
        body->InsertText(from, std::u16string_view(text).substr(0, begin), nullptr, FALSE);
    int last = toc.page ? toc.page->m_nPos : entry->m_nPos;
    if (!after.empty()) {
        body->InsertText(last + 1, after, nullptr, FALSE);
        last += int(after.size());
    }
    body->ApplyFontStyle(from, last + 1, line.GetFontStyleAt(0));
    toc.line = nullptr;
    toc.page = nullptr;
    return 0;
}

int DocxImporter::ImportExternalHyperlink(A_CT_base* e, std::u16string_view local, const std::u16string& id)
{
    // A link whose address cannot be had, or that the document cannot hold as a link cell,
    // keeps its text.
    const std::u16string target = package->ExternalTarget(state.part, id);
    if (target.empty())
        return WalkThrough(e, local);
    const std::u16string_view address =
        target.size() > 1 && target.front() == u'/' ? std::u16string_view(target).substr(1) : std::u16string_view(target);
    return ImportLinkCell(e, local, address);
}

int DocxImporter::ImportLinkCell(A_CT_base* e, std::u16string_view local, std::u16string_view address)
{
    CWDocument* doc = state.body ? state.body->document : nullptr;
    if (!doc)
        return WalkThrough(e, local);
    CQVCell* item = doc->CreateFieldItem(nullptr, 0);
    if (!item)
        return WalkThrough(e, local);
    // The link's words, read into a body of their own, give the cell its text and format.
    CTextBody words(document, CTextBody::FrameBody);
    CTextBody* body = state.body;
    state.body = &words;
    ImportChildren(e);
    DropPendingLinkIn(&words);
    state.body = body;
    std::u16string text = words.GetTextRange(0, std::max(0, words.GetTextLength() - 3));
    std::erase_if(text, [](char16_t c) { return c < 0x20 && c != u'\t'; });
    if (!hyperlinkcell::SetLink(*item, address, text)) {
        item->Delete();
        const int from = End();
        InsertString(text);
        if (!text.empty())
            body->ApplyFontStyle(from, End(), words.GetFontStyleAt(0));
        return 0;
    }
    const int at = End();
    auto* cell = new GCell(at, item, body);
    body->InsertField(cell, FALSE);
    item->SetModified(FALSE);
    body->ApplyFontStyle(at, at + 1, words.GetFontStyleAt(0));
    return 0;
}

void DocxImporter::PlacePendingLink()
{
    PendingLink link = std::move(pendingLink);
    pendingLink = PendingLink{};
    if (!link.body)
        return;
    const std::u16string_view words = link.words.empty() ? std::u16string_view(link.address) : link.words;
    // Where the field began: its end unless the file left it open across paragraphs.
    const int at = std::clamp(link.at, 0, std::max(0, link.body->GetTextLength() - 3));
    CTextBody* body = state.body;
    state.body = link.body;
    if (hyperlinkcell::Insert(*link.body, at, link.address, words)) {
        FormatRange(at, u"\x01", link.format);
    } else {
        // No cell can be made: the words stay as text.
        link.body->InsertText(at, words, nullptr, FALSE);
        FormatRange(at, words, link.format);
    }
    state.body = body;
}

void DocxImporter::DropPendingLinkIn(const CTextBody* scratch)
{
    // A link field left open in a body about to go keeps nothing of it there.
    if (pendingLink.body == scratch)
        pendingLink = PendingLink{};
}

void DocxImporter::AddListLabel(CTextBody* body, int pos, const DocxNumRef& ref)
{
    const int style = numbering.ListStyleFor(ref.numId);
    if (style < 0 || !body)
        return;
    // The paragraphs of a definition count on, across instances too; an instance that overrides
    // a level's start begins that count again at its first paragraph of the level.
    const int level = std::clamp(int(ref.ilvl) + 1, 1, GList::Levels);
    std::array<INT, GList::Levels> counters;
    counters.fill(-1);
    BOOL continuing = TRUE;
    const DocxNumInstance* instance = numbering.Instance(ref.numId);
    // The number the label shows as the file's readers count: on from the last label of the
    // style at its level, across bodies, the levels below starting again.
    ListRun& run = listRuns[style];
    const size_t at = size_t(level - 1);
    auto& styles = document->listStyles;
    if (size_t(style) >= styles.size())
        return;
    INT shown = run.shown[at] ? std::min<INT>(*run.shown[at] + 1, 32767) : styles[size_t(style)].value.m_levels[at].m_nStart;
    int used = style;
    if (instance && instance->startOverride[at] && startedLevels.insert({ref.numId, level}).second) {
        continuing = FALSE;
        shown = *instance->startOverride[at];
        counters[at] = shown;
        run.carried = -1;
    } else if (run.body && run.body != body && run.shown[at]) {
        // The count went on in another body (a table's cells): the model, counting per body and
        // style, would start again or go on from this body's last label. A copy of the style
        // starting the level at the number due carries the count on in this body.
        ListStyleEntry copy = styles[size_t(style)];
        copy.value.m_levels[at].m_nStart = SHORT(shown);
        run.carried = int(styles.size());
        styles.push_back(std::move(copy));
        used = run.carried;
        continuing = FALSE;
    } else if (run.body != body) {
        run.carried = -1;
    } else if (run.carried >= 0) {
        used = run.carried;
    }
    run.body = body;
    run.shown[at] = shown;
    for (size_t k = at + 1; k < run.shown.size(); ++k)
        run.shown[k].reset();
    body->InsertField(new GList(pos, body, used, counters, continuing, level), FALSE);
}

void DocxImporter::ResolveTocTargets()
{
    const auto& marks = fields.Bookmarks();
    for (const auto& [entry, name] : toc.targets)
        if (auto it = marks.find(name); it != marks.end())
            entry->m_nTarget = it->second;
}

int DocxImporter::ImportDrawingCharts(A_CT_base* e, std::u16string_view)
{
    if (!e || !e->as<wml::C_CT_Drawing>() || !state.body)
        return 0;
    const std::optional<std::int64_t> key = docx::DrawingStackingKey(e);
    const std::set<qvo::I_entity*> before = DrawingObjects();
    ImportChartsOf(e);
    const int placed = PlaceDrawingElement(e);
    if (key)
        StackNewDrawings(before, *key);
    KeepPlacements(before, e);
    KeepCellParagraphTops();
    return placed;
}

int DocxImporter::ImportDrawingElement(A_CT_base* e, std::u16string_view)
{
    const std::optional<std::int64_t> key = docx::DrawingStackingKey(e);
    const bool drawing = e && e->as<wml::C_CT_Drawing>();
    const std::set<qvo::I_entity*> before = key || drawing ? DrawingObjects() : std::set<qvo::I_entity*>();
    const int placed = PlaceDrawingElement(e);
    if (key)
        StackNewDrawings(before, *key);
    if (drawing)
        KeepPlacements(before, e);
    KeepCellParagraphTops();
    return placed;
}

void DocxImporter::KeepCellParagraphTops()
{
    // A cell's paragraphs get their place on the page only when the table is laid out: until
    // then objects measured from them stand as if the cell were at the top of the page.
    CTextBody* body = state.body;
    if (!body || body->kind != CTextBody::CellBody)
        return;
    for (int i = 0; i < body->drawingAnchors.GetCount(); ++i) {
        CWPlaceHolder* holder = body->drawingAnchors[i];
        FileWrap* kept = holder ? holder->wrap.get() : nullptr;
        if (!kept || kept->placedFromTop || holder->mode == CWPlaceHolder::InLine || !holder->anchor ||
            (kept->fromV.value_or(1) != 2 && kept->fromV.value_or(1) != 3))
            continue;
        // As the site placed it.
        const int pos = holder->anchor->m_nPos;
        PageFormat& f = document->GetSection(std::max(0, document->FindSectionAt(pos))).Effective();
        kept->placedFromTop = wdraw::ParagraphTopOnPage(*body, pos).value_or(f.TopMargin());
    }
}

void DocxImporter::GroupNewDrawings(const std::set<qvo::I_entity*>& before, std::unique_ptr<FileWrap> kept)
{
    const qvo::ctx::c_ctx c = document->context;
    qvo::TPtr<IMP_page_group> page;
    std::vector<qvo::TPtr<qvo::I_base_object>> members;
    for (const auto& [key, group] : document->pageGroups)
        for (const auto& o : group ? group->Objects() : std::vector<IMP_page_group::ObjectPtr>()) {
            qvo::TPtr<qvo::I_entity> entity = qvo::query<qvo::I_entity>(o);
            if (!entity || before.count(entity->identity()))
                continue;
            // Members on two pages cannot make one group: they stay as they are.
            if (page && page.get() != group.get())
                return;
            page = group;
            members.push_back(o);
        }
    // One member is no group; pictures and other kinds a saved group cannot hold stay loose too.
    if (members.size() < 2)
        return;
    for (const auto& o : members) {
        qvo::TPtr<qvo::I_the_object> object = qvo::query<qvo::I_the_object>(o);
        const LONG kind = qvo::query<qvo::I_group>(o) ? 0 : object ? object->get_kind(c) : -1;
        if (kind != 0 && kind != 2 && kind != 3 && kind != 5)
            return;
    }
    CWPlaceHolder* first = CWPlaceHolder::FromEntity(qvo::query<qvo::I_entity>(members[0]));
    if (!first || !first->body || !first->anchor)
        return;
    CTextBody* body = first->body;
    // A floating group wraps as its own placement says: a VML group's members name no wrap, and
    // the text runs under a group whose wrap names none either.
    INT mode = first->mode;
    if (kept && mode != CWPlaceHolder::InLine)
        mode = kept->kind >= 1 && kept->kind <= 3 ? CWPlaceHolder::FloatingWrapped
               : kept->kind == 4                  ? CWPlaceHolder::FloatingFree
                                                  : CWPlaceHolder::Floating;
    const int pos = first->anchor->GetPos();
    for (const auto& o : members)
        if (page->remove(c, o) != qvo::ok)
            return;
    qvo::TPtr<qvo::I_group> grouped = qvo::create_group_object(c, qvo::iterators::impl::make_simple<qvo::object_iterator>(members));
    qvo::TPtr<qvo::I_anchor> placed = qvo::query<qvo::I_anchor>(grouped);
    CWPlaceHolder* holder =
        placed ? CWPlaceHolder::Create(body, pos, mode, c, qvo::query<qvo::I_entity>(grouped)) : nullptr;
    if (!holder || !holder->anchor) {
        // Not made: the members go back on the page by themselves.
        for (const auto& o : members)
            page->insert(c, o, -1);
        return;
    }
    holder->anchor->impl->on_object_moved_to_group(c, placed->get_rect(c), pos, page.get(), -1);
    holder->wrap = std::move(kept);
}

void DocxImporter::KeepPlacements(const std::set<qvo::I_entity*>& before, A_CT_base* e)
{
    // The drawing's first anchor or inline speaks for the objects it made that kept nothing yet.
    auto* drawing = e->as<wml::C_CT_Drawing>();
    A_CT_base* placement = drawing && drawing->count() > 0 ? drawing->clist_at(0, 0) : nullptr;
    std::unique_ptr<FileWrap> kept = docx::KeptPlacementOf(placement);
    if (!kept)
        return;
    for (const auto& [page, group] : document->pageGroups)
        if (group)
            for (const auto& o : group->Objects()) {
                qvo::TPtr<qvo::I_entity> entity = qvo::query<qvo::I_entity>(o);
                CWPlaceHolder* holder = entity && !before.count(entity->identity()) ? CWPlaceHolder::FromEntity(entity)
                                                                                     : nullptr;
                // The anchor's record is fuller than one its shape's VML form left.
                if (holder)
                    holder->wrap = std::make_unique<FileWrap>(*kept);
            }
}

std::set<qvo::I_entity*> DocxImporter::DrawingObjects() const
{
    std::set<qvo::I_entity*> out;
    for (const auto& [page, group] : document->pageGroups)
        if (group)
            for (const auto& o : group->Objects())
                if (qvo::TPtr<qvo::I_entity> entity = qvo::query<qvo::I_entity>(o))
                    out.insert(entity->identity());
    return out;
}

void DocxImporter::StackNewDrawings(const std::set<qvo::I_entity*>& before, std::int64_t key)
{
    // The page groups order by a LONG; keys are kept in their order (relativeHeight is unsigned).
    const LONG order = LONG(std::clamp<std::int64_t>(key, INT32_MIN, INT32_MAX));
    for (const auto& [page, group] : document->pageGroups)
        if (group)
            for (const auto& o : group->Objects()) {
                qvo::TPtr<qvo::I_entity> entity = qvo::query<qvo::I_entity>(o);
                if (!entity || before.count(entity->identity()))
                    continue;
                if (qvo::TPtr<qvo::I_properties> p = qvo::query<qvo::I_properties>(o)) {
                    p->set_property(document->context, IMP_page_group::StoredOrderKey, qvo::c_variant::make<LONG>(order));
                    stackedDrawings = true;
                }
            }
}

void DocxImporter::SortStackedDrawings()
{
    if (!stackedDrawings)
        return;
    for (const auto& [page, group] : document->pageGroups)
        if (group)
            group->SortByStoredOrder(document->context);
}

void DocxImporter::ImportChartsOf(A_CT_base* e)
{
    auto* drawing = e->as<wml::C_CT_Drawing>();
    for (std::uint32_t i = 0; i < drawing->count(); ++i) {
        A_CT_base* item = drawing->clist_at(0, i);
        if (!item)
            continue;
        ooxml::DocxChartPlacement placement;
        const dml::C_CT_PositiveSize2D* extent = nullptr;
        const dml::C_CT_GraphicalObject* graphic = nullptr;
        auto* anchor = item->as<wd::C_CT_Anchor>();
        if (auto* inl = item->as<wd::C_CT_Inline>()) {
            extent = inl->get_extent();
            graphic = inl->get_graphic();
        } else if (anchor) {
            extent = anchor->get_extent();
            graphic = anchor->get_graphic();
        }
        if (extent) {
            placement.cx = extent->get_cx().has() ? std::int64_t(extent->get_cx().value) : 0;
            placement.cy = extent->get_cy().has() ? std::int64_t(extent->get_cy().value) : 0;
        }
        const dml::C_CT_GraphicalObjectData* data = graphic ? graphic->get_graphicData() : nullptr;
        // Only a chart is placed here: a picture's or shape's placement waits for its own import
        // (placing one laid the whole text out again for every floating drawing).
        bool placed = false;
        for (std::uint32_t k = 0; data && k < data->any_count(); ++k) {
            const auto* ref = data->any_at(k) ? data->any_at(k)->as<msox::ooxml::dml::_2006::ch::C_CT_RelId>() : nullptr;
            if (!ref || !ref->get_id().has())
                continue;
            if (anchor && !placed) {
                PlaceAnchoredChart(anchor, placement);
                placed = true;
            }
            if (GFieldAnchor* anchor = ooxml::ImportDocxChart(*document, *state.body, End(), *package, state.part,
                                                              ref->get_id().value, placement, themeColours,
                                                              fonts.theme.minor[0])) {
                chartAnchors.push_back(anchor);
                if (anchor->impl && anchor->impl->holder && !anchor->impl->holder->wrap)
                    anchor->impl->holder->wrap = docx::KeptPlacementOf(item);
            }
        }
    }
}

void DocxImporter::PlaceAnchoredChart(const A_CT_base* e, ooxml::DocxChartPlacement& placement)
{
    // The chart floats at its place on the page: horizontally from the page, its margins or the
    // column holding the anchor (characters count as the column), vertically from the page, its
    // margins or the top of the anchor's paragraph (lines count as the paragraph).
    const auto* anchor = e->as<wd::C_CT_Anchor>();
    const wd::C_CT_PosH* h = anchor ? anchor->get_positionH() : nullptr;
    const wd::C_CT_PosV* v = anchor ? anchor->get_positionV() : nullptr;
    if (!anchor)
        return;
    // The references by their literals' places: margin 1, page 2, column or paragraph 3,
    // character or line 4.
    constexpr std::uint32_t kMargin = 1, kPage = 2, kColumn = 3, kCharacter = 4;
    auto offset = [](const xmlbind::impl::A_string_element* e, std::int64_t& out) {
        if (!e || !e->has_value())
            return false;
        xmlbind::st_value value;
        e->get(value);
        out = value.n.i;
        return !value.failed;
    };
    const std::uint32_t hFrom = h && h->get_relativeFrom().has() ? h->get_relativeFrom().value : kColumn;
    const std::uint32_t vFrom = v && v->get_relativeFrom().has() ? v->get_relativeFrom().value : kColumn;
    const int end = End();
    PageFormat& f = document->GetSection(std::max(0, document->FindSectionAt(end))).Effective();
    const dml::C_CT_PositiveSize2D* extent = anchor->get_extent();
    const std::int64_t cx = extent && extent->get_cx().has() ? docx::EmuToMm10(std::int64_t(extent->get_cx().value)) : 0;
    const std::int64_t cy = extent && extent->get_cy().has() ? docx::EmuToMm10(std::int64_t(extent->get_cy().value)) : 0;

    // The column and paragraph need the text laid out up to the anchor.
    std::optional<std::pair<std::int64_t, std::int64_t>> columnBox;
    std::int64_t paragraphTop = f.TopMargin();
    CTextBody* body = state.body;
    const bool byColumn = hFrom == kColumn || hFrom == kCharacter;
    const bool byParagraph = vFrom == kColumn || vFrom == kCharacter;
    if (body && (byColumn || byParagraph)) {
        // What came before the chart's paragraph is laid out once, not again for every chart.
        if (!drawingSite) {
            drawingSite = std::make_unique<CQVWordImpExSite>();
            drawingSite->SetWDocument(document);
        }
        drawingSite->LayOutToEnd(*body);
        const int index = body->FindFrameIndexAt(end);
        const CFrame* frame = body->firstFrame;
        for (int i = 0; frame && i < index; ++i)
            frame = frame->next;
        int first = 0, last = 0;
        const bool laid = frame && frame->rect.left != CFrame::NeverLaidOut && frame->rect.right > frame->rect.left &&
                          body->GetFrameLines(index, first, last) && first >= 0 && first < body->lines.GetCount();
        // The frame's box runs across the text area (its left from the margin, its top on the
        // page); the column block splits it into columns, each from its own first line.
        const int block = laid ? body->FindColumnBlockAt(end) : -1;
        const int lineAtEnd = body->FindLineAt(end);
        const int para = body->FindParagraphAt(end);
        const int paraLine = para >= 0 && para < body->paragraphs.GetCount() ? body->paragraphs[para].firstLine : -1;
        auto topOf = [&](int line) { return std::int64_t(body->lines[line].top); };
        if (laid && block >= 0 && block < body->columnBlocks.GetCount()) {
            const ColumnBlock& columns = body->columnBlocks[block];
            const int count = std::clamp(columns.Columns(), 1, 6);
            int at = 0;
            for (int i = 1; i < count; ++i)
                if (columns.firstLine[i] >= 0 && lineAtEnd >= columns.firstLine[i])
                    at = i;
            std::int64_t left = std::int64_t(f.LeftMargin()) + frame->rect.left;
            for (int i = 0; i < at; ++i)
                left += std::int64_t(columns.columns[i][0]) + columns.columns[i][1];
            columnBox = {left, left + std::max<std::int64_t>(1, count == 1 ? frame->rect.right - frame->rect.left
                                                                                 : columns.columns[at][0])};
            const int base = at > 0 && columns.firstLine[at] >= 0 && columns.firstLine[at] < body->lines.GetCount()
                                 ? columns.firstLine[at]
                                 : first;
            const std::int64_t blockTop = columns.firstLine[0] >= 0 && columns.firstLine[0] < body->lines.GetCount()
                                              ? topOf(columns.firstLine[0]) - topOf(first)
                                              : 0;
            const std::int64_t within =
                paraLine >= base && paraLine < body->lines.GetCount() ? topOf(paraLine) - topOf(base) : 0;
            // From where the frame's lines are drawn, as pictures are.
            paragraphTop = body->GetChainFrame(index)->GetTextOrigin(-1).y +
                           std::max<std::int64_t>(0, (at > 0 ? blockTop : 0) + within);
        }
    }
    std::int64_t hStart = 0, hEnd = f.Width();
    if (hFrom == kMargin || (byColumn && !columnBox)) {
        hStart = f.LeftMargin();
        hEnd = f.RightEdge();
    } else if (byColumn) {
        hStart = columnBox->first;
        hEnd = columnBox->second;
    }
    std::int64_t vStart = f.TopMargin(), vEnd = f.BottomEdge();
    if (vFrom == kPage) {
        vStart = 0;
        vEnd = f.Height();
    } else if (byParagraph) {
        vStart = vEnd = paragraphTop;
    }
    // An alignment within the box; inside and outside have no place of their own.
    auto aligned = [](std::u16string_view a, std::int64_t start, std::int64_t stop, std::int64_t size, std::int64_t& out) {
        if (a == u"right" || a == u"bottom")
            out = stop - size;
        else if (a == u"center")
            out = (start + stop) / 2 - size / 2;
        else if (!a.empty())
            out = start;
        else
            return false;
        return true;
    };
    constexpr std::int64_t kLimit = 51206400;
    std::int64_t x = 0, y = 0;
    if (!h || !aligned(docx::AlignLiteral(h->get_align(), false), hStart, hEnd, cx, x)) {
        std::int64_t emu = 0;
        x = hStart + (h && offset(h->get_posOffset(), emu) ? docx::EmuToMm10(std::clamp<std::int64_t>(emu, -kLimit, kLimit)) : 0);
    }
    if (!v || !aligned(docx::AlignLiteral(v->get_align(), true), vStart, vEnd, cy, y)) {
        std::int64_t emu = 0;
        y = vStart + (v && offset(v->get_posOffset(), emu) ? docx::EmuToMm10(std::clamp<std::int64_t>(emu, -kLimit, kLimit)) : 0);
    }
    // Kept on the page.
    placement.inLine = false;
    placement.x = INT(std::clamp<std::int64_t>(x, 0, f.Width()));
    placement.y = INT(std::clamp<std::int64_t>(y, 0, f.Height()));
}

int DocxImporter::IgnoreElement(A_CT_base*, std::u16string_view)
{
    return 0;
}

int DocxImporter::End() const
{
    return state.body->GetTextLength() - 3;
}

void DocxImporter::InsertString(std::u16string_view text)
{
    if (!text.empty())
        state.body->InsertText(End(), text, nullptr, FALSE);
}

void DocxImporter::InsertSpecial(char16_t c)
{
    state.body->InsertChar(End(), c, FALSE);
}

// Inserted alone, a break took the format at the body's end (the default size, not its run's),
// so a line of breaks alone stood a 12 pt line high among 10 pt lines.
void DocxImporter::InsertRunSpecial(char16_t c)
{
    const int pos = End();
    InsertSpecial(c);
    FormatRange(pos, std::u16string_view(&c, 1), state.formats.run);
}

void DocxImporter::FormatRange(int from, std::u16string_view text, const DocxRunProps& props)
{
    std::vector<std::u16string> faces;
    std::vector<int> starts;
    std::vector<bool> complex;
    const bool rightToLeft = props.rtl && props.rtl->On();
    if (!fonts.SplitRunFonts(props.fonts ? &*props.fonts : nullptr, text, faces, starts, &complex, rightToLeft) &&
        !text.empty()) {
        // Without any font names the run still keeps its other formats, in the body's face.
        faces.assign(1, from == afterSymbol ? faceBeforeSymbol : std::u16string());
        starts.assign(1, 0);
        complex.assign(1, rightToLeft);
    }
    std::vector<GFontStyle> formats;
    docx::ConvertRunProps(formats, props, themeColours, faces, &complex);
    for (size_t i = 0; i < formats.size(); ++i) {
        const int a = from + starts[i];
        const int b = i + 1 < starts.size() ? from + starts[i + 1] : from + int(text.size());
        state.body->ApplyFontStyle(a, b, formats[i]);
    }
}

// ---- paragraphs, runs, text and breaks ----

int DocxImporter::ImportParagraph(A_CT_base* e, std::u16string_view)
{
    auto* p = e->as<wml::C_CT_P>();
    if (!p)
        return -1;
    CTextBody* body = state.body;
    int start0 = End();
    auto* pPr = p->get_pPr();
    // A deleted paragraph mark joins the paragraph to the next; one that keeps nothing else
    // leaves no paragraph (nor list label) once the changes are accepted, nor does an empty one
    // that the paragraph before joins (the mark an editor typed anew after deleting the old one).
    // The last of a body stays: a body or cell ends in a paragraph; so does a section's end.
    const bool markDeleted =
        pPr && pPr->get_rPr() && (pPr->get_rPr()->get_del() || pPr->get_rPr()->get_moveFrom());
    const bool joined = std::exchange(joinsNext, false) && !(pPr && pPr->get_sectPr());
    // Nor does one that holds nothing (not even a bookmark) whose mark is hidden, which Word
    // neither shows nor prints (pages saved from the web hold one before each table); it had
    // printed as an empty line.
    bool markHidden = pPr && pPr->get_rPr() && OnOff(pPr->get_rPr()->get_vanish()) && !pPr->get_sectPr();
    if (markHidden)
        ForEachChild(p, [&](A_CT_base*, std::u16string_view local) { markHidden = markHidden && local == u"pPr"; });
    if ((markDeleted || joined || markHidden) && !ShowsContent(p) && e != lastParagraphChild) {
        joinsNext = joined && markDeleted;
        return 0;
    }
    std::optional<DocxNumRef> listRef;
    positionalStops.clear();
    onlyPositionalStops = false;
    mathAlign = 0;
    if (pPr) {
        if (auto* s = pPr->get_pStyle(); s && s->get_val().has() && !s->get_val().value.empty())
            ApplyParagraphStyle(*styles, s->get_val().value, state.formats, state.underParagraphStyles.get());
        DocxParaProps own;
        docx::ReadParaProps(pPr, own);
        own.pStyle.reset();
        // A list level's indents lie under the paragraph's own.
        std::optional<DocxNumRef> ref = own.numPr ? own.numPr : state.formats.para.numPr;
        // A style's numbering without a level is at the level that names the style, else the first.
        if (ref && ref->ilvl < 0)
            if (auto* s = pPr->get_pStyle(); s && s->get_val().has())
                ref->ilvl = numbering.LevelOfStyle(ref->numId, s->get_val().value);
        if (ref && numbering.MergeLevelParaProps(ref->numId, std::max(0, ref->ilvl), state.formats.para) > 0)
            state.numRef = listRef = ref;
        MergeParaProps(state.formats.para, own);
    } else if (const auto& ref = state.formats.para.numPr) {
        // A style's numbering without a level is at the first level.
        if (numbering.MergeLevelParaProps(ref->numId, std::max(0, ref->ilvl), state.formats.para) > 0)
            state.numRef = listRef = ref;
    }
    if (body == document->GetMainBody())
        if (A_CT_base* sectPr = NextSection()) {
            ImportSectionHeaders(sectPr);
            // The section break stands at the end of the paragraph before: the format is not its.
            start0 = End();
        }
    // A framed paragraph goes into its frame's body; the first unframed one closes the frame.
    if (ApplyFrameProps(state.formats.para.framePr)) {
        body = state.body;
        start0 = End();
    }
    // A paragraph that starts a new page opens with a page break (the text's only form of one);
    // at the text's start or after a break that already starts a page it adds no blank page.
    if (body == document->GetMainBody() && state.formats.para.pageBreakBefore &&
        state.formats.para.pageBreakBefore->On() && start0 > 0 && body->GetCharAt(start0 - 1) != 12 &&
        body->GetCharAt(start0 - 1) != 8) {
        InsertPageBreak();
        start0 = End();
    }
    // The list label opens the paragraph, before its text.
    const int labelAt = start0;
    // A label that shows nothing and puts nothing after it takes no room: the text starts at
    // the first line's indent, as Word sets it (the empty label took the hanging indent).
    if (listRef && !numbering.LabelShowsNothing(listRef->numId, std::max(0, listRef->ilvl)))
        AddListLabel(body, start0, *listRef);
    ImportChildren(p);
    EndParagraph(pPr);
    // The label shows in the format the file gives its paragraph mark, under its level's own:
    // as the body's first format it could stand taller than its line's text. Its face is the
    // one the mark gives for the digits a number shows; a mark without properties of its own
    // gives its paragraph style's.
    if (listRef && body == state.body && body->GetListFieldAt(labelAt))
        FormatRange(labelAt, u"0", MarkProps(pPr));
    // A page break that opens the paragraph stands at the end of the paragraph before it: the
    // format belongs to the text after the break, not to that paragraph.
    while (start0 < End() && (body->GetCharAt(start0) == 12 ||
                              (body->GetCharAt(start0) == 13 && start0 + 1 < End() && body->GetCharAt(start0 + 1) == 12)))
        ++start0;
    GParaStyle format(0);
    format.m_nFirstIndent = {0, 1};
    if (docx::ConvertParaProps(format, state.formats.para, defaultTabStop)) {
        // Word keeps widows and orphans off its pages unless the file turns that off.
        const auto& widows = state.formats.para.widowControl;
        format.m_nWidowControl = widows && !widows->On() ? 1 : 2;
        // Word keeps no automatic spacing at the top of a table cell nor at its foot, nor
        // before the document's first paragraph.
        const auto& spacing = state.formats.para.spacing;
        if (body == document->GetMainBody() && start0 == 0 && spacing && spacing->beforeAutospacing &&
            *spacing->beforeAutospacing)
            format.m_nSpaceBefore = {0, 1};
        if (body->kind == CTextBody::CellBody && spacing) {
            if (spacing->beforeAutospacing && *spacing->beforeAutospacing && start0 == 0)
                format.m_nSpaceBefore = {0, 1};
            if (spacing->afterAutospacing && *spacing->afterAutospacing)
                autoSpacedLast = {body, start0};
        }
        // Between paragraphs of one style, a paragraph with contextual spacing keeps no space
        // on that side (Word's "don't add space between paragraphs of the same style").
        const std::u16string style = pPr && pPr->get_pStyle() && pPr->get_pStyle()->get_val().has()
                                         ? pPr->get_pStyle()->get_val().value
                                         : std::u16string();
        const bool contextual = state.formats.para.contextualSpacing && state.formats.para.contextualSpacing->On();
        const bool numbered = listRef.has_value();
        const bool autoBefore = spacing && spacing->beforeAutospacing && *spacing->beforeAutospacing;
        const bool autoAfter = spacing && spacing->afterAutospacing && *spacing->afterAutospacing;
        auto dropAfterOfLast = [&] {
            GParaStyle before = body->GetParaFormatAt(lastParagraph.start);
            before.m_nSpaceAfter = {0, 1};
            body->SetParaFormat(lastParagraph.start, lastParagraph.start, before);
        };
        if (lastParagraph.body == body && start0 > 0) {
            if (lastParagraph.style == style) {
                if (contextual)
                    format.m_nSpaceBefore = {0, 1};
                if (lastParagraph.contextual)
                    dropAfterOfLast();
            }
            // Automatic spacing leaves none between the items of a list.
            if (numbered && lastParagraph.numbered) {
                if (autoBefore)
                    format.m_nSpaceBefore = {0, 1};
                if (lastParagraph.autoAfter)
                    dropAfterOfLast();
            }
        }
        lastParagraph = {body, start0, style, contextual, numbered, autoAfter};
        if (onlyPositionalStops)
            format.m_tabs.Clear();
        for (const TabStop& stop : positionalStops)
            format.m_tabs.FindOrAdd(stop);
        body->SetParaFormat(start0, start0, format);
    }
    if (mathAlign) {
        GParaStyle aligned = body->GetParaFormatAt(start0);
        aligned.m_nAlign = mathAlign;
        body->SetParaFormat(start0, start0, aligned);
    }
    // A framed paragraph keeps its borders in the frame's text; equal ones of the frame's
    // paragraphs make one box round them, as the frame's border.
    ApplyParagraphBorders(start0, End(), state.formats.para.framePr.has_value());
    ApplyParagraphShading(start0, End());
    if (body == document->GetMainBody() && pPr && pPr->get_sectPr())
        sectionPending = 1;
    joinsNext = markDeleted && e != lastParagraphChild;
    return 0;
}

// ---- frames ----

bool DocxImporter::ApplyFrameProps(const std::optional<DocxFrameProps>& props)
{
    if (!props) {
        FinishPendingFrame();
        return false;
    }
    CTextBody* owner = state.body;
    if (pendingFrame.body && pendingFrame.owner == owner && pendingFrame.props == *props) {
        state.body = pendingFrame.body;
        return true;
    }
    FinishPendingFrame();
    // Frames hang in bodies the document lists (main text, headers, footers, frames); in a table
    // cell the paragraph stays in the cell's text.
    if (std::find(document->bodies.begin(), document->bodies.end(), owner) == document->bodies.end())
        return false;
    CFrame* frame = CreateFrame(owner, *props);
    pendingFrame = {*props, frame->contentBody, owner};
    state.body = frame->contentBody;
    return true;
}

namespace {

// The width of body's longest line as its text stands, unbroken (fields as they show, tabs as a
// space), in layout units; 0 for a body without text.
INT NaturalTextWidth(CTextBody& body)
{
    HDC dc = CTextBody::GetMeasureDC(FALSE);
    const int end = body.GetTextLength() - 2;
    INT widest = 0, line = 0;
    for (int pos = 0; pos < end; ++pos) {
        const char16_t c = body.GetCharAt(pos);
        if (c == 13 || c == 10 || c == 12 || c == 8) {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        std::u16string shown(1, c == 9 ? u' ' : c);
        if (c == 1) {
            GField* field = body.GetFieldAt(pos);
            const CString text = field ? field->GetString() : CString();
            shown.assign(text.GetString(), size_t(text.GetLength()));
        } else if (c < 32) {
            continue;
        }
        if (shown.empty())
            continue;
        // In tenths of the unit, as the lines measure their text.
        GFontStyle& format = const_cast<GFontStyle&>(body.GetFontStyleAt(pos));
        std::vector<INT> exact(shown.size());
        if (wlayout::FineExtents(dc, format, shown.c_str(), int(shown.size()), exact.data())) {
            line += exact.back();
        } else {
            wlayout::SelectRunFont(dc, format);
            SIZE size{};
            GetTextExtentPoint32W(dc, shown.c_str(), int(shown.size()), &size);
            line += size.cx * 10;
        }
    }
    return (std::max(widest, line) + 9) / 10;
}

} // namespace

void DocxImporter::FinishPendingFrame()
{
    if (!pendingFrame.body)
        return;
    // The frame holds its paragraphs and no empty one after them.
    pendingFrame.body->RemoveTrailingParagraphMark();
    CFrame* frame = pendingFrame.body->firstFrame;
    // A frame that gives no width is as wide as its longest line (up to the text area's width),
    // and its alignment places that width.
    if (frame && !pendingFrame.props.w) {
        const INT natural = NaturalTextWidth(*pendingFrame.body) + 2 * frame->hPadding + 1;
        if (natural > 2 * frame->hPadding + 1 && natural < frame->width) {
            DocxFrameProps fitted = pendingFrame.props;
            fitted.w = std::int32_t(std::lround(double(natural) * 1440.0 / 254.0));
            const DocxFrameGeometry g = PlaceFrame(fitted, pendingFrame.owner, pendingFrame.owner->GetTextLength() - 3);
            frame->x = g.x;
            frame->width = g.width;
            pendingFrame.body->SetColumnWidth(-1, std::max(10, g.width), 0);
        }
    }
    if (frame)
        frame->UpdateRect(TRUE);
    pendingFrame = {};
}

DocxFrameGeometry DocxImporter::PlaceFrame(const DocxFrameProps& props, CTextBody* owner, int end) const
{
    DocxFrameGeometry g;
    PageFormat page;
    if (document->GetSectionCount()) {
        const int s = std::clamp(owner->FindSectionAt(end), 0, document->GetSectionCount() - 1);
        page = document->GetSection(s).Effective();
    }
    const INT marginLeft = page.LeftMargin(), marginRight = page.RightEdge();
    const INT marginTop = page.TopMargin(), marginBottom = page.BottomEdge();
    auto twips = [](const std::optional<std::int32_t>& v) { return v ? docx::TwipsToMm10Int(*v) : 0; };
    g.width = props.w ? twips(props.w) : page.PrintableWidth();
    g.height = twips(props.h);
    g.x = twips(props.x);
    g.y = twips(props.y);
    // Horizontally: text and margin measure from the text area, page (the default) from the edge.
    INT boxWidth = page.Width();
    if (props.hAnchor && *props.hAnchor <= 1) {
        g.hReference = 0;
        boxWidth = marginRight - marginLeft;
    } else if (props.hAnchor && *props.hAnchor == 3) {
        boxWidth = marginLeft;
    } else if (props.hAnchor && *props.hAnchor == 4) {
        g.x += marginRight;
        boxWidth = page.Width() - marginRight;
    }
    if (props.xAlign) {
        if (*props.xAlign == 1)
            g.x += boxWidth / 2 - g.width / 2;
        else if (*props.xAlign == 2)
            g.x += boxWidth - g.width;
    }
    // Vertically: text is the paragraph (a box of no height), margin the text area, page the edge.
    // A frame that names no anchor stands in the margins, as Word and LibreOffice place it (a
    // bottom-aligned note otherwise sat in the page's foot, below the text and off the print).
    const std::uint32_t vAnchor = props.vAnchor.value_or(1);
    INT boxHeight = page.Height();
    if (vAnchor == 0) {
        g.vReference = 2;
        boxHeight = 0;
    } else if (vAnchor == 1) {
        g.vReference = 0;
        boxHeight = marginBottom - marginTop;
    } else if (vAnchor == 3) {
        boxHeight = marginTop;
    } else if (vAnchor == 4) {
        g.y += marginBottom;
        boxHeight = page.Height() - marginBottom;
    }
    // An alignment against the text is ignored (Word and LibreOffice place such a frame, or a
    // floating table, at its paragraph).
    if (props.yAlign && g.vReference != 2) {
        if (*props.yAlign == 2)
            g.y += boxHeight / 2 - g.height / 2;
        else if (*props.yAlign == 3)
            g.y += boxHeight - g.height;
    }
    if (props.hRule)
        g.heightRule = *props.hRule == 1 ? 2 : *props.hRule == 2 ? 1 : 0;
    if (props.hSpace)
        g.hDistance = twips(props.hSpace);
    if (props.vSpace)
        g.vDistance = twips(props.vSpace);
    // Text flows round the frame unless it keeps the text off its sides (none, notBeside) or the
    // text ignores it.
    g.wrap = !(props.wrap && (*props.wrap == 5 || *props.wrap == 1)) && !props.textIgnores;
    g.anchor = g.vReference == 2 ? owner->FindParagraphAt(end) : std::max(0, owner->FindFrameIndexAt(end));
    return g;
}

CFrame* DocxImporter::CreateFrame(CTextBody* owner, const DocxFrameProps& props)
{
    const int end = owner->GetTextLength() - 3;
    const DocxFrameGeometry g = PlaceFrame(props, owner, end);
    auto* body = new CTextBody(document, CTextBody::FrameBody);
    PageFormat page;
    if (document->GetSectionCount())
        page = document->GetSection(std::clamp(owner->FindSectionAt(end), 0, document->GetSectionCount() - 1)).Effective();
    // The frame keeps x from the text area (margin reference) or the page edge, y from its
    // page's top edge or from its paragraph.
    const INT hAnchor = g.hReference == 0 ? 0 : 1;
    const INT vAnchor = g.vReference == 2 ? 2 : 1;
    const INT heightMode = g.heightRule == 2 ? 2 : g.heightRule == 1 ? 1 : 0;
    auto* frame = new CFrame(document, owner, body, 0, 0, g.width, g.height, 0, g.anchor, hAnchor, vAnchor, heightMode,
                             1, g.hDistance, g.vDistance, g.wrap ? 1 : 0);
    frame->wrapExcluded = props.textIgnores ? 1 : 0;
    frame->wrapSide = g.wrap && props.wrapSide && *props.wrapSide <= 3 ? INT(*props.wrapSide) : 0;
    frame->x = g.x;
    frame->y = g.vReference == 0 ? g.y + page.TopMargin() : g.y;
    frame->vRef = g.anchor;
    body->firstFrame = frame;
    body->SetColumnWidth(-1, std::max(10, g.width), 0);
    owner->anchoredFrames.Append(frame);
    document->bodies.push_back(body);
    return frame;
}

bool DocxImporter::ApplyParagraphBorders(int from, int to, bool join)
{
    std::array<INT, 12> lines{0, 0, 9, 0, 0, 9, 0, 0, 9, 0, 0, 9};
    int mask = 0, spacing = 0;
    bool had = false;
    if (state.formats.para.pBdr &&
        docx::ConvertParaBorders(&*state.formats.para.pBdr, themeColours, lines, mask, spacing)) {
        state.body->SetParaBorder(from, 32 + mask, lines.data(), spacing, to, join ? TRUE : FALSE);
        had = true;
    } else if (prevParaHadBorders) {
        state.body->SetParaBorder(from, 0, lines.data(), 0, to, FALSE);
    }
    prevParaHadBorders = had;
    return had;
}

bool DocxImporter::ApplyParagraphShading(int from, int to)
{
    std::array<INT, 4> words{0xC0C0C0, 0xFFFFFF, 0, -1};
    bool had = false;
    if (docx::ConvertShading(state.formats.para.shd ? &*state.formats.para.shd : nullptr, themeColours, words)) {
        state.body->SetParaShading(from, to, words.data(), FALSE);
        had = true;
    } else if (prevParaHadShading) {
        state.body->SetParaShading(from, to, words.data(), FALSE);
    }
    prevParaHadShading = had;
    return had;
}

void DocxImporter::EndParagraph(A_CT_base* pPr)
{
    const int pos = End();
    if (pos > 0 && state.body->GetCharAt(pos - 1) == 12)
        return;
    InsertSpecial(13);
    // The mark takes the paragraph's style under its own format, not the text's before it: an
    // empty paragraph stands as tall as its style's type.
    FormatRange(pos, u"\r", MarkProps(pPr));
}

DocxRunProps DocxImporter::MarkProps(A_CT_base* pPr) const
{
    DocxRunProps mark = state.formats.run;
    auto* p = pPr ? pPr->as<wml::C_CT_PPr>() : nullptr;
    if (p && p->get_rPr()) {
        DocxRunProps own;
        docx::ReadRunProps(p->get_rPr(), own);
        MergeRunProps(mark, own, false);
    }
    return mark;
}

int DocxImporter::ImportRun(A_CT_base* e, std::u16string_view)
{
    auto* r = e->as<wml::C_CT_R>();
    if (!r)
        return -1;
    if (auto* rPr = r->get_rPr()) {
        if (auto* s = rPr->get_rStyle(); s && s->get_val().has())
            ApplyCharacterStyle(*styles, s->get_val().value, state.formats.run);
        DocxRunProps own;
        docx::ReadRunProps(rPr, own);
        own.rStyle.reset();
        MergeRunProps(state.formats.run, own, false);
    }
    ImportChildren(r);
    return 0;
}

int DocxImporter::ImportText(A_CT_base* e, std::u16string_view local)
{
    auto* t = e->as<wml::C_CT_Text>();
    if (!t)
        return -1;
    if (local == u"instrText")
        return t->get_text().has() ? fields.OnInstrText(t->get_text().value) : -1;
    if (local != u"t")
        return -1;
    // A field's instruction shows nothing; its result arrives as ordinary runs unless the field
    // was made.
    if (fields.SuppressText()) {
        // A page number whose result's words are white prints white.
        if (madeField.body == state.body && fields.Depth() == madeField.depth && t->get_text().has() &&
            !t->get_text().value.empty() && madeField.pos < state.body->GetTextLength() - 1 &&
            state.body->GetCharAt(madeField.pos) == 1) {
            FormatRange(madeField.pos, u"\x01", state.formats.run);
            madeField = MadeField{};
        }
        // The words of a link to a bookmark become the link cell's text.
        if (pendingLink.body && fields.Depth() == pendingLink.depth && t->get_text().has()) {
            if (!pendingLink.formatted)
                pendingLink.format = state.formats.run;
            pendingLink.formatted = true;
            for (char16_t c : t->get_text().value)
                if (c >= 0x20 || c == u'\t')
                    pendingLink.words += c;
        }
        return 0;
    }
    const xmlbind::opt_string text = t->get_text();
    if (!text.has())
        return -1;
    // Characters the body keeps for its own structure never come from a file's text.
    std::u16string clean;
    clean.reserve(text.value.size());
    for (char16_t c : text.value)
        clean.push_back(c < 0x20 && c != 9 ? u' ' : c);
    // Capitals and small capitals show the letters in upper case, small capitals those written
    // in lower case smaller; the character format has no such effect, so the text takes it.
    const DocxRunProps& run = state.formats.run;
    const bool caps = run.caps && run.caps->On();
    const bool smallCaps = !caps && run.smallCaps && run.smallCaps->On();
    std::vector<bool> lower;
    if (caps || smallCaps) {
        lower.resize(clean.size());
        for (size_t i = 0; i < clean.size(); ++i) {
            const char16_t c = clean[i];
            CharUpperBuffW(&clean[i], 1);
            lower[i] = clean[i] != c;
        }
    }
    const int pos = End();
    InsertString(clean);
    FormatRange(pos, clean, run);
    if (smallCaps) {
        // The small capitals stand at four fifths of the size (rounded to half points).
        DocxRunProps small = run;
        const std::int32_t size = run.sz ? std::clamp<std::int32_t>(*run.sz, 2, 3276) : 22;
        small.sz = std::max<std::int32_t>(2, (size * 4 + 2) / 5);
        if (run.szCs)
            small.szCs = std::max<std::int32_t>(2, (std::clamp<std::int32_t>(*run.szCs, 2, 3276) * 4 + 2) / 5);
        for (size_t i = 0; i < clean.size();) {
            if (!lower[i]) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < clean.size() && lower[j])
                ++j;
            FormatRange(pos + int(i), std::u16string_view(clean).substr(i, j - i), small);
            i = j;
        }
    }
    return 0;
}

int DocxImporter::ImportEmpty(A_CT_base* e, std::u16string_view local)
{
    if (!e->as<wml::C_CT_Empty>())
        return -1;
    if (fields.SuppressText())
        return 0;
    const int pos = End();
    if (local == u"cr") {
        InsertRunSpecial(10);
    } else if (local == u"tab") {
        InsertRunSpecial(9);
    } else if (local == u"noBreakHyphen") {
        InsertString(u"-");
        FormatRange(pos, u"-", state.formats.run);
    } else if (local == u"separator" && endnotes.separator) {
        // The short rule over the notes: a line filling a tab's gap, as long as the rule over
        // a page's footnotes.
        const int width = document->GetSection(std::max(0, document->FindSectionAt(pos))).Effective().PrintableWidth();
        TabStop stop;
        stop.defined = 1;
        stop.pos = SHORT(std::clamp(int(GFootNote::SeparatorLength(width)), 1, int(TabStops::MaxPos)));
        stop.leader = 3;
        positionalStops.push_back(stop);
        onlyPositionalStops = true;
        InsertSpecial(9);
    } else if (local == u"footnoteRef" && state.body && state.body->kind == CTextBody::FootnoteBody &&
               state.body->GetTextLength() > 1 && state.body->GetCharAt(0) == 1) {
        // The note's own mark, which its body holds from the start, shows in its run's format:
        // left in the body's first format (12 pt), it made each note's first line as tall as
        // a line of that size. The mark is drawn raised whatever its format says (and saved
        // so), so the run's raising is not kept.
        DocxRunProps mark = state.formats.run;
        mark.vertAlign.reset();
        FormatRange(0, u"\x01", mark);
    } else if (local == u"endnoteRef" && endnotes.reading > 0) {
        // The note's own mark, in its run's format (the note reference's, raised).
        const std::u16string mark = NoteMark(endnotes.reading, endnotes.format);
        InsertString(mark);
        FormatRange(pos, mark, state.formats.run);
    }
    return 0;
}

// A positional tab aligns what follows at the left, the middle or the right of the text area
// (margin) or of the paragraph (indent), wherever the paragraph's own stops are: a tab, with a
// stop of its own at that place when the paragraph ends. It was left out, so footers' page
// numbers ran on from the words before them.
int DocxImporter::ImportPositionalTab(A_CT_base* e, std::u16string_view)
{
    auto* tab = e->as<wml::C_CT_PTab>();
    if (!tab || fields.SuppressText())
        return tab ? 0 : -1;
    const std::uint32_t alignment = tab->get_alignment().has() ? tab->get_alignment().value : 1;
    const int section = std::max(0, document->FindSectionAt(End()));
    const int width = document->GetSection(section).Effective().PrintableWidth();
    TabStop stop;
    stop.defined = 1;
    stop.kind = alignment == 2 ? 1 : alignment == 3 ? 2 : 0;
    stop.pos = SHORT(std::clamp(alignment == 2 ? width / 2 : alignment == 3 ? width : 0, 0, 32000));
    if (alignment == 2 || alignment == 3)
        positionalStops.push_back(stop);
    InsertRunSpecial(9);
    return 0;
}

// A symbol (Word's inserted symbols: a code of its font, mostly U+F020-U+F0FF) is that character
// in that font; leaving it out lost the character.
int DocxImporter::ImportSymbol(A_CT_base* e, std::u16string_view)
{
    auto* sym = e->as<wml::C_CT_Sym>();
    if (!sym)
        return -1;
    if (fields.SuppressText() || !sym->get_char_().has())
        return 0;
    const std::uint32_t code = sym->get_char_().value;
    if (code < 0x20 || code > 0xFFFD || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    DocxRunProps props = state.formats.run;
    if (sym->get_font().has() && !sym->get_font().value.empty()) {
        DocxFontRefs fonts = props.fonts.value_or(DocxFontRefs{});
        fonts.ascii = fonts.hAnsi = fonts.eastAsia = fonts.cs = sym->get_font().value;
        fonts.asciiTheme.reset();
        fonts.hAnsiTheme.reset();
        fonts.eastAsiaTheme.reset();
        fonts.csTheme.reset();
        props.fonts = fonts;
    }
    const std::u16string text(1, char16_t(code));
    const int pos = End();
    const std::u16string before = pos > 0 ? std::u16string(state.body->GetFontStyleAt(pos - 1).GetFaceName()) : u"";
    InsertString(text);
    FormatRange(pos, text, props);
    if (afterSymbol != pos)
        faceBeforeSymbol = before;
    afterSymbol = pos + 1;
    return 0;
}

int DocxImporter::ImportBreak(A_CT_base* e, std::u16string_view)
{
    auto* br = e->as<wml::C_CT_Br>();
    if (!br)
        return -1;
    if (fields.SuppressText())
        return 0;
    const xmlbind::opt_u32 type = br->get_type();
    if (!type.has()) {
        InsertRunSpecial(10);
        return 0;
    }
    switch (type.value) {
    case 1:
        InsertPageBreak();
        break;
    case 3:
        if (!br->get_clear().has() || (br->get_clear().value >= 1 && br->get_clear().value <= 4))
            InsertRunSpecial(10);
        break;
    default: // a column break, or an unknown kind: nothing
        break;
    }
    return 0;
}

void DocxImporter::InsertPageBreak()
{
    int pos = End();
    const bool needMark = (pos > 0 && state.body->GetCharAt(pos - 1) != 13) || state.body->GetTextLength() == 3;
    if (needMark)
        InsertSpecial(13);
    InsertSpecial(12);
}

int DocxImporter::ImportFieldChar(A_CT_base* e, std::u16string_view)
{
    auto* f = e->as<wml::C_CT_FldChar>();
    if (!f || !f->get_fldCharType().has())
        return -1;
    const std::uint32_t type = f->get_fldCharType().value;
    const size_t depth = fields.Depth();
    const int done = fields.OnFieldChar(type);
    if (type == 1 && done == 0)
        NoteCheckBox(f->get_ffData());
    // A check box that made no field shows its box as its result, unless an outer field's
    // result is hidden.
    if (type == 3 && done == 0 && pendingCheckBox.depth == depth) {
        pendingCheckBox.depth = 0;
        if (!fields.LastClosedMade() && !fields.SuppressText()) {
            const std::u16string box(1, pendingCheckBox.checked ? u'\u2612' : u'\u2610');
            const int pos = End();
            InsertString(box);
            FormatRange(pos, box, pendingCheckBox.format);
        }
    }
    if (pendingLink.body && fields.Depth() < pendingLink.depth)
        PlacePendingLink();
    // The contents field's end closes its lines.
    if (toc.contents && fields.Depth() < toc.depth)
        toc.contents = nullptr;
    return done;
}

void DocxImporter::NoteCheckBox(A_CT_base* formData)
{
    auto* data = formData ? formData->as<wml::C_CT_FFData>() : nullptr;
    const wml::C_CT_FFCheckBox* box = nullptr;
    for (std::uint32_t i = 0; data && !box && i < data->count(); ++i)
        box = data->checkBox_at(i);
    if (!box)
        return;
    pendingCheckBox.depth = fields.Depth();
    // The state shown is the one last set; a box never set shows its default.
    pendingCheckBox.checked = box->get_checked() ? OnOff(box->get_checked()) : OnOff(box->get_default_());
    pendingCheckBox.format = state.formats.run;
    // An exact size (half points) replaces the run's; an automatic one follows the run.
    if (const wml::C_CT_HpsMeasure* size = box->get_size(); size && size->get_val().has() && size->get_val().value > 0)
        pendingCheckBox.format.sz = std::clamp<std::int32_t>(size->get_val().value, 2, 3276);
}

int DocxImporter::ImportSimpleField(A_CT_base* e, std::u16string_view local)
{
    auto* f = e->as<wml::C_CT_SimpleField>();
    if (!f)
        return -1;
    // A field that was made shows itself; otherwise its runs hold the last result. A link to a
    // bookmark shows its runs' words.
    if (f->get_instr().has() && fields.OnSimpleField(f->get_instr().value)) {
        if (pendingLink.body && pendingLink.depth == fields.Depth()) {
            const std::u16string address = pendingLink.address;
            pendingLink = PendingLink{};
            return ImportLinkCell(e, local, address);
        }
        return 0;
    }
    ImportChildren(e);
    return 0;
}

int DocxImporter::ImportBookmark(A_CT_base* e, std::u16string_view local)
{
    auto* b = e->as<wml::C_CT_Bookmark>();
    if (!b || local != u"bookmarkStart" || !b->get_name().has())
        return -1;
    fields.OnBookmarkStart(b->get_name().value, End());
    return 0;
}

int DocxImporter::PlaceDrawingElement(A_CT_base* e)
{
    if (!drawingSite) {
        drawingSite = std::make_unique<CQVWordImpExSite>();
        drawingSite->SetWDocument(document);
    }
    drawingSite->SetCurrentBody(state.body);
    // Shapes placed or sized in thousandths of the page or its margins take lengths of this
    // section's page.
    {
        PageFormat& f = document->GetSection(std::max(0, document->FindSectionAt(End()))).Effective();
        const double twips = 1440.0 / 254.0;
        docx::VmlPageBoxes boxes;
        boxes.width = f.Width() * twips;
        boxes.height = f.Height() * twips;
        boxes.left = f.LeftMargin() * twips;
        boxes.right = (f.Width() - f.RightEdge()) * twips;
        boxes.top = f.TopMargin() * twips;
        boxes.bottom = (f.Height() - f.BottomEdge()) * twips;
        docx::ResolveVmlPercents(e, boxes);
    }
    if (e->type_id() == wml::C_CT_Object::k_type_id) {
        // An object's shape types serve its own shape and the pictures after it.
        docx::ApplyVmlShapetypes(e, docx::VmlElements(e), vmlShapetypes);
        docx::OleObjectInfo info;
        if (docx::ReadOleObject(e, info))
            if (GFieldAnchor* placed = docx::ImportOleObject(*document, *state.body, End(), state.part, info)) {
                // A floating object keeps its shape's placement (bases, wrap, distances) for the save.
                CWPlaceHolder* holder = placed->impl ? placed->impl->holder : nullptr;
                if (holder && holder->mode != CWPlaceHolder::InLine && !holder->wrap)
                    holder->wrap = docx::KeptVmlPlacementOf(info.shape);
                return 1;
            }
        return docx::ImportVmlPicture(docx::VmlElements(e), state.part, *drawingSite);
    }
    if (e->type_id() == wml::C_CT_Picture::k_type_id) {
        // A group's members are placed one by one, then gathered into one group object.
        A_CT_base* group = docx::LoneVmlGroup(e);
        std::unique_ptr<FileWrap> kept = docx::KeptVmlPlacementOf(group);
        const std::set<qvo::I_entity*> before = group ? DrawingObjects() : std::set<qvo::I_entity*>();
        std::vector<docx::VmlSpan> nested;
        const std::vector<A_CT_base*> elements = docx::VmlElements(e, &nested);
        docx::ApplyVmlShapetypes(e, elements, vmlShapetypes);
        auto importRange = [&](size_t first, size_t end) {
            const std::vector<A_CT_base*> some(elements.begin() + std::ptrdiff_t(first), elements.begin() + std::ptrdiff_t(end));
            return docx::ImportVmlPicture(some, state.part, *drawingSite) +
                   docx::ImportVmlShapes(some, state.part, *drawingSite) + ImportVmlTextBoxes(some);
        };
        int placed = 0;
        // Groups inside the group become groups of their own first, innermost first, so that
        // the group holds them as it held them in the file.
        std::function<void(size_t, size_t, int)> place = [&](size_t first, size_t end, int depth) {
            for (size_t i = first; i < end;) {
                auto inner = std::find_if(nested.begin(), nested.end(), [&](const docx::VmlSpan& s) {
                    return s.first == i && s.depth == depth + 1 && s.end > s.first && s.end <= end;
                });
                if (inner == nested.end()) {
                    size_t next = i + 1;
                    while (next < end && std::none_of(nested.begin(), nested.end(), [&](const docx::VmlSpan& s) {
                               return s.first == next && s.depth == depth + 1 && s.end > s.first;
                           }))
                        ++next;
                    placed += importRange(i, next);
                    i = next;
                    continue;
                }
                const std::set<qvo::I_entity*> beforeInner = DrawingObjects();
                place(inner->first, inner->end, depth + 1);
                GroupNewDrawings(beforeInner, nullptr);
                i = inner->end;
            }
        };
        if (group && !nested.empty())
            place(0, elements.size(), 0);
        else
            placed = importRange(0, elements.size());
        if (group && DrawingObjects() == before && docx::PlaceVmlGroupRoom(group, *drawingSite))
            return placed + 1;
        if (group)
            GroupNewDrawings(before, std::move(kept));
        return placed;
    }
    // Newer shapes without a VML fallback (the reader takes the fallback where there is one).
    docx::GuidedOutlines guided;
    const bool group = docx::HoldsWpsGroup(e);
    const std::set<qvo::I_entity*> before = group ? DrawingObjects() : std::set<qvo::I_entity*>();
    const std::vector<A_CT_base*> shapes = docx::WpsShapesAsVml(e, package->Scope(), themeColours, &guided, &themeEffects);
    const int placed = docx::ImportDrawing(e, state.part, *drawingSite) +
                       docx::ImportVmlPicture(shapes, state.part, *drawingSite) +
                       docx::ImportVmlShapes(shapes, state.part, *drawingSite, &guided) + ImportVmlTextBoxes(shapes);
    // The group's placement record comes from its anchor afterwards.
    if (group)
        GroupNewDrawings(before, nullptr);
    return placed;
}

bool DocxImporter::IsPlainTextContent(A_CT_base* content, int level)
{
    if (!content || level > 32)
        return false;
    bool plain = true;
    ForEachChild(content, [&](A_CT_base* child, std::u16string_view local) {
        static constexpr std::u16string_view kNotText[] = {u"tbl", u"drawing", u"pict", u"object",
                                                           u"footnoteReference", u"endnoteReference",
                                                           u"fldChar", u"fldSimple", u"hyperlink", u"sdt"};
        if (!plain)
            return;
        if (std::find(std::begin(kNotText), std::end(kNotText), local) != std::end(kNotText))
            plain = false;
        else if (local == u"p" || local == u"r" || local == u"ins" || local == u"smartTag")
            plain = IsPlainTextContent(child, level + 1);
    });
    return plain;
}

int DocxImporter::ImportVmlTextBoxes(const std::vector<A_CT_base*>& elements)
{
    CTextBody* owner = state.body;
    if (std::find(document->bodies.begin(), document->bodies.end(), owner) == document->bodies.end())
        return 0;
    int made = 0;
    // A box's text starts from the document's default formats, not from those of the run or
    // paragraph the box is anchored in (nor of a table around it), as a header's does.
    const ImportState outerState = state;
    struct Restore {
        ImportState& state;
        const ImportState& saved;
        ~Restore() { state = saved; }
    } restore{state, outerState};
    SeedDefaultFormats();
    state.numRef.reset();
    state.table = nullptr;
    const ImportState boxState = state;
    for (A_CT_base* element : elements) {
        state = boxState;
        // A drawn shape (an oval, a coloured rectangle ...) keeps its text as its own rich text
        // when the text is only paragraphs; anything more goes into a frame as a text box does.
        if (A_CT_base* text = docx::DrawnShapeText(element); text && IsPlainTextContent(text)) {
            CTextBody words(document, CTextBody::FrameBody);
            const PendingFrame outer = std::exchange(pendingFrame, PendingFrame{});
            state.body = &words;
            ImportChildren(text);
            DropPendingLinkIn(&words);
            state.body = owner;
            pendingFrame = outer;
            words.RemoveTrailingParagraphMark();
            const std::string rtf = RtfWithAlignment(words);
            drawingSite->SetCurrentBody(owner);
            if (docx::ImportVmlTextShape(element, rtf, state.part, *drawingSite)) {
                ++made;
                continue;
            }
        }
        DocxFrameProps props;
        A_CT_base* content = docx::VmlTextBox(element, props);
        if (!content)
            continue;
        // A drawn shape whose text holds more than paragraphs (a page number in an oval) is drawn
        // as a shape in its group's order, its text in a clear frame over it: the frame's box,
        // filled as a rectangle under the group's drawings, hid the shape and the text.
        drawingSite->SetCurrentBody(owner);
        const bool drawn = docx::DrawnShapeText(element) &&
                           docx::ImportVmlTextShape(element, std::string(), state.part, *drawingSite);
        if (drawn)
            ++made;
        // The box's paragraphs go into a frame of their own; framed paragraphs around it wait.
        const PendingFrame outer = std::exchange(pendingFrame, PendingFrame{});
        CFrame* frame = CreateFrame(owner, props);
        const docx::VmlBoxLook look = drawn ? docx::VmlBoxLook{} : docx::VmlTextBoxLook(element);
        if (look.line) {
            frame->boxLine = *look.line;
            frame->boxLineWidth = INT(std::lround(look.linePoints * 254 / 72));
        }
        if (look.fill)
            frame->boxFill = *look.fill;
        frame->textAnchor = INT(props.textAnchor.value_or(0));
        state.body = frame->contentBody;
        ImportChildren(content);
        FinishPendingFrame();
        frame->contentBody->RemoveTrailingParagraphMark();
        frame->UpdateRect(TRUE);
        pendingFrame = outer;
        state.body = owner;
        ++made;
    }
    return made;
}

// ---- headers and footers ----

int DocxImporter::HeaderFooterKind(A_CT_base* e, std::u16string_view local) const
{
    auto* ref = e ? e->as<wml::C_CT_HdrFtrRef>() : nullptr;
    if (!ref || !ref->get_id().has())
        return 0;
    // even 1, default 2, first 3. A first-page part is read whether or not its section shows it
    // (titlePg): a later section that does and names none of its own shows it, as Word does.
    const std::uint32_t type = ref->get_type().has() ? ref->get_type().value : 2;
    int kind = 0;
    if (type == 2)
        kind = 2;
    else if (type == 3)
        kind = 1;
    else if (type == 1 && evenAndOddHeaders)
        kind = 3;
    if (kind != 0 && local == u"footerReference")
        kind += 3;
    return kind;
}

int DocxImporter::ImportHeaderFooter(A_CT_base* e, std::u16string_view local)
{
    const int kind = HeaderFooterKind(e, local);
    if (kind == 0)
        return -1; // its switch is off: the part is not shown, so not imported
    const int section = document->GetSectionCount() - 1;
    if (section < 0)
        return -1;
    SectionRecord& record = document->GetSection(section);
    // A later section still sharing its headers with the one before takes none of its own.
    if (section > 0 && record.sharesHeaders)
        return -1;
    if (!headerKindsTaken.emplace(section, kind).second)
        return -1;
    return ImportHeaderFooterPart(e, record.headerFooter[size_t(kind - 1)], kind > 3) ? 0 : -1;
}

bool DocxImporter::ImportHeaderFooterPart(A_CT_base* e, CTextBody* body, bool footer)
{
    auto* ref = e->as<wml::C_CT_HdrFtrRef>();
    if (!ref || !body)
        return false;
    pkgzip::Part* part = nullptr;
    A_CT_base* root = package->LoadRelated(state.part, ref->get_id().value, ids::CT_HdrFtr, &part);
    if (!root)
        return false;
    headerBodiesFromParts.insert(body);
    // A body hidden as not given (below) shows the part now.
    if (CFrame* frame = body->firstFrame; frame && frame->heightMode == 2 && frame->height == 0)
        frame->heightMode = 1;
    // A Word footer is as tall as its content: the new document's frames kept the height of its
    // empty line as their least, which lifted a footer shorter than that off its distance from
    // the page's foot.
    if (CFrame* frame = body->firstFrame; frame && footer && frame->heightMode == 1)
        frame->height = 0;
    ImportState saved = state;
    state.part = part;
    state.body = body;
    state.numRef.reset();
    SeedDefaultFormats();
    ImportChildren(root);
    // The part's last paragraph becomes the body's end and keeps its format there (an empty
    // last paragraph of a spaced style holds its room in the header's height).
    const int marked = body->GetTextLength() - 4;
    const ParaRecord last = body->paragraphs[body->FindParagraphAt(std::max(marked, 0))];
    if (body->RemoveTrailingParagraphMark()) {
        ParaRecord& end = body->paragraphs[body->FindParagraphAt(marked)];
        end.style = last.style;
        end.named = last.named;
    }
    // Every paragraph is measured again in its own format: the first kept the lines it was
    // measured with before its format came (the spacing of a header's first paragraph was
    // lost, so a header taller than the top margin with it did not push the text down).
    const INT lock = document->layoutLock;
    document->layoutLock = 0;
    body->MarkAllForLayout();
    body->ReformatAll();
    document->layoutLock = lock;
    state = std::move(saved);
    SectionRecord& record = document->GetSection(document->GetSectionCount() - 1);
    record.format.Switches() |= footer ? 4 : 2;
    return true;
}

void DocxImporter::ImportSectionHeaders(A_CT_base* sectPr)
{
    auto* sp = sectPr ? sectPr->as<wml::C_CT_SectPr>() : nullptr;
    if (!sp)
        return;
    auto refAt = [&](const wml::C_CT_SectPr* p, std::uint32_t i) -> std::pair<A_CT_base*, std::u16string_view> {
        if (auto* h = p->headerReference_at(i))
            return {h, u"headerReference"};
        if (auto* f = p->footerReference_at(i))
            return {f, u"footerReference"};
        return {nullptr, {}};
    };
    std::array<bool, 6> own{};
    for (std::uint32_t i = 0; i < sp->count(); ++i)
        if (const auto [ref, local] = refAt(sp, i); const int kind = HeaderFooterKind(ref, local))
            own[size_t(kind - 1)] = true;
    const int section = document->GetSectionCount() - 1;
    if (section > 0 && document->GetSection(section).sharesHeaders &&
        std::find(own.begin(), own.end(), true) != own.end()) {
        // A later section naming parts of its own stops sharing the earlier section's: it takes
        // bodies of its own, framed as the earlier ones, and each kind it does not name shows
        // what the nearest earlier section named for it, as Word shows it.
        OwnHeaderFooters(section);
        for (size_t k = 0; k < 6; ++k) {
            if (own[k])
                continue;
            for (int j = sectionIndex - 1; j >= 0; --j) {
                auto* earlier = sections[size_t(j)].sectPr ? sections[size_t(j)].sectPr->as<wml::C_CT_SectPr>() : nullptr;
                A_CT_base* found = nullptr;
                for (std::uint32_t i = 0; earlier && i < earlier->count() && !found; ++i)
                    if (const auto [ref, local] = refAt(earlier, i); HeaderFooterKind(ref, local) == int(k + 1))
                        found = ref;
                if (found) {
                    ImportHeaderFooterPart(found, document->GetSection(section).headerFooter[k], k >= 3);
                    break;
                }
            }
        }
    }
    // A section going on on the earlier one's pages that names the header the earlier lacks
    // shows it from the next page on: a page shows the header and footer of the section it
    // begins in. The earlier section is mostly a title block above the later one's columns, so
    // its first page keeps the earlier footer and no header, as a first page of its own.
    if (SectionRecord& record = document->GetSection(section);
        sectionMerged && own[1] && !record.format.FirstPageDiffers() && !headerKindsTaken.count({section, 1}) &&
        !headerKindsTaken.count({section, 2}) && !headerKindsTaken.count({section, 4})) {
        record.format.FirstPageDiffers() = titlePage = 1;
        headerKindsTaken.emplace(section, 1);
        headerKindsTaken.emplace(section, 4);
        for (int j = sectionIndex - 1; j >= 0; --j) {
            auto* earlier = sections[size_t(j)].sectPr ? sections[size_t(j)].sectPr->as<wml::C_CT_SectPr>() : nullptr;
            A_CT_base* found = nullptr;
            for (std::uint32_t i = 0; earlier && i < earlier->count() && !found; ++i)
                if (const auto [ref, local] = refAt(earlier, i); HeaderFooterKind(ref, local) == 5)
                    found = ref;
            if (found) {
                ImportHeaderFooterPart(found, record.headerFooter[3], true);
                break;
            }
        }
    }
    for (std::uint32_t i = 0; i < sp->count(); ++i)
        if (const auto [ref, local] = refAt(sp, i); ref)
            ImportChild(ref, local);
    HideFirstPagePartsNotGiven();
}

void DocxImporter::OwnHeaderFooters(int section)
{
    SectionRecord& record = document->GetSection(section);
    const SectionRecord& previous = document->GetSection(section - 1);
    for (size_t k = 0; k < 6; ++k) {
        auto* body = new CTextBody(document, INT(k + 1));
        document->bodies.push_back(body);
        if (CFrame* like = previous.headerFooter[k] ? previous.headerFooter[k]->firstFrame : nullptr) {
            auto* frame = new CFrame(document, nullptr, body, like->x, like->y, like->width, like->height, like->hRef,
                                     like->vRef, like->hAnchor, like->vAnchor, like->heightMode, like->widthMode,
                                     like->hPadding, like->vPadding, like->wrapAround);
            frame->maxHeight = like->maxHeight;
            body->firstFrame = frame;
            document->frames.push_back(frame);
            frame->UpdateRect(FALSE);
        }
        record.headerFooter[k] = body;
    }
    record.sharesHeaders = 0;
}

// ---- sections ----

void DocxImporter::CollectSections(A_CT_base* element)
{
    auto* body = element->as<wml::C_CT_Body>();
    for (std::uint32_t i = 0; i < body->count(); ++i)
        if (auto* p = body->p_at(i))
            if (auto* pPr = p->get_pPr(); pPr && pPr->get_sectPr()) {
                SectionEntry entry;
                entry.sectPr = pPr->get_sectPr();
                docx::ReadSectionProps(entry.sectPr, entry.props);
                sections.push_back(std::move(entry));
            }
    if (auto* s = body->get_sectPr()) {
        SectionEntry entry;
        entry.sectPr = s;
        docx::ReadSectionProps(s, entry.props);
        sections.push_back(std::move(entry));
    }
}

A_CT_base* DocxImporter::NextSection()
{
    if (!sectionPending)
        return nullptr;
    sectionPending = 0;
    ++sectionIndex;
    if (sectionIndex >= int(sections.size()))
        return nullptr;
    const SectionEntry& entry = sections[size_t(sectionIndex)];
    // The section's notes number as the document says unless the section says otherwise.
    sectionNotes = documentNotes;
    if (auto* sp = entry.sectPr ? entry.sectPr->as<wml::C_CT_SectPr>() : nullptr)
        ReadFootnoteProps(sp->get_footnotePr(), sectionNotes);
    const int before = document->GetSectionCount();
    if (document->GetMainBody()->GetTextLength() > 3)
        ApplyBreak(entry.props, sectionIndex > 0 ? &sections[size_t(sectionIndex - 1)].props : nullptr);
    // A continuous break on the same page size starts no section here: the pages stay the
    // earlier section's, and so do their first-page switch and headers (a closing section that
    // names no titlePg took the first page's header away).
    const bool merged = sectionIndex > 0 && document->GetSectionCount() == before;
    sectionMerged = merged;
    // Headers (footers) show where a part of theirs is named, by this section or an earlier one
    // whose part it shows: an empty header at its distance from the edge pushed the text of a
    // section that has none below a top margin nearer the edge.
    if (auto* sp = entry.sectPr ? entry.sectPr->as<wml::C_CT_SectPr>() : nullptr) {
        for (std::uint32_t i = 0; i < sp->count(); ++i) {
            if (HeaderFooterKind(sp->headerReference_at(i), u"headerReference"))
                headerNamed = true;
            if (HeaderFooterKind(sp->footerReference_at(i), u"footerReference"))
                footerNamed = true;
        }
    }
    if (!merged) {
        INT& switches = document->GetSection(document->GetSectionCount() - 1).format.Switches();
        switches = (switches & ~7) | (headerNamed ? 2 : 0) | (footerNamed ? 4 : 0);
    }
    // The page first: the columns share its text width.
    ApplyPageSetup(entry.props);
    ApplyColumns(entry.props);
    SectionRecord& record = document->GetSection(document->GetSectionCount() - 1);
    if (!merged)
        titlePage = entry.props.titlePg;
    record.format.FirstPageDiffers() = titlePage;
    record.format.OddEvenDiffers() = evenAndOddHeaders;
    return entry.sectPr;
}

namespace {

// The columns a section's text runs in (one without cols).
std::int64_t ColumnCount(const DocxSectionProps& record)
{
    if (!record.equalWidth.value_or(true) && !record.cols.empty())
        return std::int64_t(record.cols.size());
    return record.colNum && *record.colNum >= 2 ? *record.colNum : 1;
}

} // namespace

void DocxImporter::ApplyBreak(const DocxSectionProps& record, const DocxSectionProps* previous)
{
    CTextBody* main = document->GetMainBody();
    const std::uint32_t type = record.type.value_or(0);
    // A section that starts in the next column goes on in the same page's columns; after a
    // section of one column there is no next column on the page, so it starts the next page.
    bool newSection = type != 1 || !previous || ColumnCount(*previous) < 2;
    if (type == 2) {
        // A continuous break starts a section of its own only where the page changes.
        newSection = !previous || previous->hasPageSize != record.hasPageSize || previous->pageW != record.pageW ||
                     previous->pageH != record.pageH || previous->orient != record.orient;
    }
    if (type > 4)
        return;
    const int pos = main->GetTextLength() - 3;
    if (newSection && pos > 0 && main->GetCharAt(pos - 1) == 13)
        main->InsertChar(pos, 8, FALSE);
    else if (newSection)
        main->InsertText(pos, u"\b", nullptr, FALSE); // puts the paragraph end before the break
    else if (pos > 0 && main->GetCharAt(pos - 1) != 13)
        main->InsertChar(pos, 13, FALSE);
}

namespace {

// n equal columns across the text width with gap between each two: the gaps lie only between
// columns (the last column's is 0), so the columns fill the width.
void EqualColumns(int (&widths)[6][2], int n, int textWidth, int gap)
{
    const int width = std::max(0, (textWidth - (n - 1) * gap) / n);
    for (int i = 0; i < n; ++i) {
        widths[i][0] = width;
        widths[i][1] = i + 1 < n ? gap : 0;
    }
}

} // namespace

void DocxImporter::ApplyColumns(const DocxSectionProps& record)
{
    // A section without cols has one column (after a section of two, it goes back to one).
    SectionRecord& section = document->GetSection(document->GetSectionCount() - 1);
    const int textWidth = section.Effective().PrintableWidth();
    int widths[6][2] = {};
    int n = 1;
    const bool equal = record.equalWidth.value_or(true) || record.cols.empty();
    if (equal) {
        n = record.colNum && *record.colNum >= 2 ? int(std::min<std::int64_t>(*record.colNum, 6)) : 1;
        const int gap = record.colSpace ? docx::TwipsToMm10Int(*record.colSpace) : 35;
        EqualColumns(widths, n, textWidth, gap);
    } else if (record.cols.size() <= 6) {
        n = int(record.cols.size());
        for (int i = 0; i < n; ++i) {
            widths[i][0] = record.cols[size_t(i)].first >= 0 ? docx::TwipsToMm10Int(record.cols[size_t(i)].first) : 0;
            widths[i][1] = record.cols[size_t(i)].second >= 0 ? docx::TwipsToMm10Int(record.cols[size_t(i)].second) : 0;
        }
    } else {
        // More columns than a block holds: six equal ones.
        n = 6;
        EqualColumns(widths, n, textWidth, 35);
    }
    CTextBody* main = document->GetMainBody();
    const int end = main->GetTextLength() - 3;
    const int blockIndex = main->FindColumnBlockAt(end);
    if (blockIndex < 0)
        return;
    ColumnBlock& block = main->columnBlocks[blockIndex];
    // One column spans the section's text width (the page's size and margins may have changed).
    // A page whose text the damaged-file limits left at their least (10 mm) keeps the width it had.
    if (n == 1 && block.Columns() < 2) {
        if (textWidth > 100)
            block.columns[0][0] = textWidth;
        return;
    }
    // A section that goes on on the same page (a continuous break) starts a block of its own;
    // the text before it keeps its columns.
    if (end > 0 && block.start < end) {
        main->FormatColumns(n, end, end, &widths[0][0], equal || record.cols.size() > 6,
                            record.colSep.value_or(false) ? TRUE : FALSE);
        // A continuous break balances the columns before it, alike or not; a section in the
        // next column goes on in them.
        if (const int made = main->FindColumnBlockAt(end); made >= 0 && record.type.value_or(0) == 2)
            main->columnBlocks[made].count |= kColumnBlockKeptStart;
        return;
    }
    block.count = (block.count & ~0xFF) | n;
    for (int i = 0; i < 6; ++i) {
        block.columns[i][0] = widths[i][0];
        block.columns[i][1] = widths[i][1];
    }
    block.separator = record.colSep.value_or(false) ? 1 : 0;
    block.equalWidths = equal || record.cols.size() > 6 ? 1 : 0;
}

void DocxImporter::ApplyPageSetup(const DocxSectionProps& record)
{
    if (!record.hasPageSize && !record.hasMargins)
        return;
    PageFormat& f = document->GetSection(document->GetSectionCount() - 1).Effective();
    const int rightMargin = f.Width() - f.RightEdge();
    const int bottomMargin = f.Height() - f.BottomEdge();
    int width = f.Width(), height = f.Height(), left = f.LeftMargin(), top = f.TopMargin();
    int right = rightMargin, bottom = bottomMargin;
    if (record.hasPageSize) {
        if (record.orient)
            f.Orientation() = *record.orient == 1 ? 0 : 1;
        if (record.pageW)
            width = docx::TwipsToMm10Int(*record.pageW);
        if (record.pageH)
            height = docx::TwipsToMm10Int(*record.pageH);
    }
    if (record.hasMargins) {
        if (record.left)
            left = docx::TwipsToMm10Int(*record.left);
        if (record.right)
            right = docx::TwipsToMm10Int(*record.right);
        // Negative top and bottom margins (text may run into the header) keep their distance.
        if (record.top)
            top = docx::TwipsToMm10Int(std::abs(std::int64_t(*record.top)));
        if (record.bottom)
            bottom = docx::TwipsToMm10Int(std::abs(std::int64_t(*record.bottom)));
    }
    ClampReadPage(width, height, left, right, top, bottom);
    f.Width() = width;
    f.Height() = height;
    f.LeftMargin() = left;
    f.TopMargin() = top;
    f.RightEdge() = width - right;
    f.BottomEdge() = height - bottom;
    f.SetPaperIndexFromSize();
    const int section = document->GetSectionCount() - 1;
    // The section's pages made so far stand at its margins: the first page's frame, made with
    // the document before its page was read, kept the default margin, and the text wrapped
    // round floating frames measured from there while it was drawn at the file's margin.
    if (CTextBody* main = document->GetMainBody()) {
        int firstPage = 0, endPage = 0;
        document->GetSectionPages(section, firstPage, endPage);
        CFrame* page = main->GetChainFrame(firstPage);
        for (int p = firstPage; page && p < endPage; ++p, page = page->next) {
            page->x = f.LeftMargin();
            page->width = f.PrintableWidth();
        }
        // So do its own headers and footers, as wide as its text (a later section still sharing
        // the earlier section's keeps them where that section put them).
        const SectionRecord& record = document->GetSection(section);
        if (section == 0 || !record.sharesHeaders)
            for (CTextBody* part : record.headerFooter)
                if (CFrame* frame = part ? part->firstFrame : nullptr) {
                    frame->x = f.LeftMargin();
                    frame->width = f.PrintableWidth();
                    part->ScaleColumnWidths(0, part->columnBlocks.GetCount() - 1, f.PrintableWidth());
                }
    }
    // The header's and footer's distances from the page edges; a later section still sharing
    // the earlier section's headers moves none of them.
    if (record.hasMargins && (record.header || record.footer) &&
        (section == 0 || !document->GetSection(section).sharesHeaders)) {
        auto distance = [&](const std::optional<std::int32_t>& twips) {
            return twips ? std::clamp(docx::TwipsToMm10Int(std::max(0, *twips)), 0, height / 2) : -1;
        };
        document->SetHeaderFooterMargins(distance(record.header), distance(record.footer), section, FALSE, FALSE);
    }
}
