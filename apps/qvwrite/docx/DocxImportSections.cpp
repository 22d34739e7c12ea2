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

int DocxImporter::HeaderFooterKind(A_CT_base* e, std::u16string_view local) const
{
    auto* ref = e ? e->as<wml::C_CT_HdrFtrRef>() : nullptr;
    if (!ref || !ref->get_id().has())
        return 0;
    // even 1, default 2, first 3. A first-page part is read whether or not its section shows it
    // (titlePg): a later section that does and names none of its own shows it, as Word does. An
    // even-page part is read whether or not the settings show it (evenAndOddHeaders), so that a
    // save keeps it; the section's switch shows it or not.
    const std::uint32_t type = ref->get_type().has() ? ref->get_type().value : 2;
    int kind = 0;
    if (type == 2)
        kind = 2;
    else if (type == 3)
        kind = 1;
    else if (type == 1)
        kind = 3;
    if (kind != 0 && local == u"footerReference")
        kind += 3;
    return kind;
}

int DocxImporter::ImportHeaderFooter(A_CT_base* e, std::u16string_view local)
{
    const int kind = HeaderFooterKind(e, local);
    if (kind == 0)
        return -1; // no part named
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
    // Laying the part out moves the pages' frames, each asking which section shows this body:
    // no section changes meanwhile, so they are looked up in a table made once, not each found
    // by a walk over every section (a section a page made each part cost all the pages' sections).
    struct SteadySections {
        SteadySections() { CFrame::HoldSections(TRUE); }
        ~SteadySections() { CFrame::HoldSections(FALSE); }
        SteadySections(const SteadySections&) = delete;
        SteadySections& operator=(const SteadySections&) = delete;
    } steady;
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
        if (const auto [ref, local] = refAt(sp, i); ShownKind(HeaderFooterKind(ref, local)))
            own[size_t(HeaderFooterKind(ref, local) - 1)] = true;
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
            if (ShownKind(HeaderFooterKind(sp->headerReference_at(i), u"headerReference")))
                headerNamed = true;
            if (ShownKind(HeaderFooterKind(sp->footerReference_at(i), u"footerReference")))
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
