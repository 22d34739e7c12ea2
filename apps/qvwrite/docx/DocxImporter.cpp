#include "apps/qvwrite/docx/DocxImporter.h"
#include "apps/qvwrite/docx/DocxLinks.h"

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
using docx::importer::ForEachChild;
using docx::importer::OnOff;

namespace {

// Elements nest no deeper than this in any file worth reading; deeper content is dropped.
constexpr int kMaxDepth = 256;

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
        bool holdsNotes = true;
        ~Restore()
        {
            if (holdsNotes)
                document->ReleaseNotePlacement(FALSE);
            --document->layoutLock;
            document->recordUndo = record;
            CWOptions::Get().m_bUseSmartQuotes = smartQuotes;
        }
    } restore{document, document->recordUndo, CWOptions::Get().m_bUseSmartQuotes};
    document->recordUndo = 0;
    ++document->layoutLock;
    // The notes are placed once, after the read: placed and settled as each was read, every
    // note read looked at all the notes before it and paginated the text read so far.
    document->HoldNotePlacement();
    CWOptions::Get().m_bUseSmartQuotes = 0;
    // Word's first-page, odd and even headers and footers each take the height they need.
    document->ownHeaderHeights = 1;
    const int result = ImportDocument(root);
    restore.holdsNotes = false;
    document->ReleaseNotePlacement(result == Imported);
    SetProgress(100);
    if (result == Imported)
        ApplyZoom();
    return result;
}

void DocxImporter::KeepToLineGrid(GParaStyle& format) const
{
    // A section's line grid (lines, lines and characters, characters) gives the main text's
    // lines of automatic spacing a height of at least its pitch, that many pitches for wider
    // spacing; a paragraph can keep off it, and lines of an exact or least height keep theirs.
    if (sectionIndex < 0 || sectionIndex >= int(sections.size()))
        return;
    const auto& grid = sections[size_t(sectionIndex)].props;
    constexpr std::uint32_t kNoGrid = 0;
    if (!grid.gridType || *grid.gridType == kNoGrid || !grid.linePitch || *grid.linePitch <= 0 || *grid.linePitch > 31680)
        return;
    if (state.body != document->GetMainBody() && !(state.body && state.body->kind == CTextBody::CellBody && cellsInMainText))
        return;
    const auto& para = state.formats.para;
    if (para.snapToGrid && !para.snapToGrid->On())
        return;
    if (para.spacing && para.spacing->lineRule && *para.spacing->lineRule != 0)
        return;
    const double lines = para.spacing && para.spacing->line ? std::max(0.0, double(*para.spacing->line) / 240.0) : 1.0;
    format.m_nLineHeight = {docx::TwipsToMm10(std::int32_t(std::lround(double(*grid.linePitch) * lines))), 1};
    format.m_nLineRule = 1;
    format.m_bLineSpacingDefined = 1;
}

void DocxImporter::NoteSectionPageNumbers()
{
    // The text numbers its pages 1, 2, 3 and on in one count: a section's own number format
    // and a count that starts anew are shown nowhere, which matters where page numbers print.
    std::u16string formats, restarts;
    for (size_t i = 0; i < sections.size(); ++i) {
        const auto& p = sections[i].props;
        const std::u16string n = qvwin::FromUtf8(std::to_string(i + 1));
        constexpr std::uint32_t kDecimal = 0;
        if (p.pageNumberFormat && *p.pageNumberFormat != kDecimal)
            formats += (formats.empty() ? u"" : u", ") + n;
        if (p.pageNumberStart && (i > 0 || *p.pageNumberStart != 1))
            restarts += (restarts.empty() ? u"" : u", ") + n;
    }
    if (formats.empty() && restarts.empty())
        return;
    bool shown = false;
    for (CTextBody* b : document->bodies)
        for (int i = 0; b && !shown && i < b->fields.GetCount(); ++i)
            if (const GField* f = b->fields[i])
                shown = f->m_nKind == GField::PageNum || f->m_nKind == GField::TOCEntry || f->m_nKind == GField::TOCEntryTail;
    if (!shown)
        return;
    std::u16string what;
    if (!formats.empty())
        what = u"the page-number format of section " + formats;
    if (!restarts.empty())
        what += (what.empty() ? u"" : u" and ") + std::u16string(u"the page count that starts anew in section ") + restarts;
    what[0] = u'T';
    objectsLeftOut.push_back(what + (formats.empty() || restarts.empty() ? u" was" : u" were") +
                             u" left out: the pages are numbered 1, 2, 3 and on through the document.");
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
    NoteSectionPageNumbers();
    if (cellBoxObjectsLeftOut > 0) {
        const std::u16string n = qvwin::FromUtf8(std::to_string(cellBoxObjectsLeftOut));
        objectsLeftOut.push_back(n + (cellBoxObjectsLeftOut == 1 ? u" drawing" : u" drawings") +
                                 u" inside text boxes of table cells (shapes, text boxes, charts or objects) " +
                                 (cellBoxObjectsLeftOut == 1 ? u"was" : u"were") +
                                 u" left out: a table cell's text box holds its words and pictures only.");
    }
    SortStackedDrawings();
    // The labels count once every list is in place.
    for (CTextBody* b : document->bodies)
        if (b)
            b->RefreshListNumbers(0, TRUE);
    // The last paragraph's mark merges with the body's own end.
    state.body->RemoveTrailingParagraphMark();
    if (pkgzip::Part* main = package->GetMainDocumentPart())
        if (const pkgzip::PackagePtr whole = main->package())
            docx::NoteExternalLinks(*document, *whole);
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
    if (wordsOnly) {
        static constexpr std::u16string_view kNoWords[] = {u"drawing", u"pict", u"object", u"footnoteReference",
                                                           u"endnoteReference"};
        if (std::find(std::begin(kNoWords), std::end(kNoWords), local) != std::end(kNoWords)) {
            // A cell's text box holds its words and pictures: anything else drawn in it is named.
            if ((local == u"drawing" || local == u"pict" || local == u"object") && !NoteBoxPicture(child))
                ++cellBoxObjectsLeftOut;
            return;
        }
        if (local == u"tbl" || local == u"tr" || local == u"tc") {
            ImportChildren(child);
            return;
        }
    }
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
    if (ruby->get_rt() && ShowsContent(ruby->get_rt()))
        ++rubyGuidesLeftOut;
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
    int labelAt = start0;
    // A label that shows nothing and puts nothing after it takes no room: the text starts at
    // the first line's indent, as Word sets it (the empty label took the hanging indent).
    if (listRef && !numbering.LabelShowsNothing(listRef->numId, std::max(0, listRef->ilvl)))
        AddListLabel(body, start0, *listRef);
    // A floating drawing of the paragraph lays the text before it out, which may split a table
    // there across pages or join it again: the paragraph's start moves by as much (its format
    // went to the paragraph before, or its list label's format stayed unset).
    const int shiftBefore = drawingSite ? drawingSite->LayoutShift(*body) : 0;
    ImportChildren(p);
    if (drawingSite) {
        const int moved = drawingSite->LayoutShift(*body) - shiftBefore;
        start0 += moved;
        labelAt += moved;
    }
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
    // Word's default stops stand every half inch where the settings name no distance: a
    // paragraph's own stops are followed by them too (a list number past its tab stop was
    // followed by a tab of no width).
    constexpr std::int32_t kWordDefaultTab = 720;
    // Indents in characters count the paragraph's font size (10 points where none is given).
    const std::int32_t charTwips = state.formats.run.sz.value_or(20) * 10;
    if (docx::ConvertParaProps(format, state.formats.para, defaultTabStop > 0 ? defaultTabStop : kWordDefaultTab,
                               charTwips)) {
        KeepToLineGrid(format);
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
        // Default stops follow the last stop only: those the paragraph gained stand after its
        // own, and give way to a positional tab's, which they would otherwise precede (the words
        // after the tab stood at the first default stop).
        const int interval = docx::TwipsToMm10Int(defaultTabStop > 0 ? defaultTabStop : kWordDefaultTab);
        const bool regain = !onlyPositionalStops && !positionalStops.empty() && interval > 0;
        if (regain)
            for (int i = TabStops::Count - 1; i >= 0; --i) {
                TabStop& t = format.m_tabs[i];
                if (t.pos == TabStops::Free)
                    continue;
                if (!t.defined || t.kind != 0 || t.leader || t.pos % interval != 0)
                    break;
                t = TabStop{};
            }
        for (const TabStop& stop : positionalStops)
            format.m_tabs.FindOrAdd(stop);
        if (regain)
            format.m_tabs.AddDefaults(interval);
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
    // The text keeps its case: capitals and small capitals show as such from the format. Small
    // capitals typed in lower case stand at four fifths of the size (the body reduces them).
    const int pos = End();
    InsertString(clean);
    FormatRange(pos, clean, state.formats.run);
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
