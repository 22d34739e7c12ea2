/*
 * Turns one section of the document into the properties a docx reader needs to lay it out: header
 * and footer references, footnote numbering, page size, margins, columns and the first-page
 * switch. WriteSection fills a sectPr its caller has already made, reading the section record, the
 * page format and the main body's fields and column blocks. For a header or footer with content it
 * calls WriteHeaderFooter, which writes the text as a package part of its own and hands back the
 * relationship id that the sectPr then names.
 */
#include "apps/qvwrite/docx/DocxExporter.h"

#include "apps/qvwrite/docx/DocxExporterInternal.h"

using docx::exporter::kType;
using docx::exporter::kSectContinuous;
using docx::exporter::kHdrEven;
using docx::exporter::kHdrDefault;
using docx::exporter::kHdrFirst;
using docx::exporter::kOrientLandscape;

// ---- sections, headers and footers ----

std::u16string DocxExportContext::WriteHeaderFooter(CTextBody* body, bool footer)
{
    auto* root = wml::C_CT_HdrFtr::create(Ct());
    // Headers and footers count separately, so the part names of each kind stay unique: the second
    // footer is footer2.xml however many headers came before it.
    const int n = footer ? ++footers : ++headers;
    const std::string number = std::to_string(n);
    const std::u16string kind = footer ? u"footer" : u"header";
    pkgzip::Part* part = AddPart(u"/word/" + kind + std::u16string(number.begin(), number.end()) + u".xml",
                                 kType + kind + u"+xml", root, footer ? u"ftr" : u"hdr");
    // The new part is current just while its body is written, and the outer one is put back
    // afterwards so that later writing goes on where it was.
    pkgzip::Part* const outer = std::exchange(current, part);
    WriteBody(root, body, false);
    current = outer;
    // The relationship starts from main, not from current, because the sectPr that uses the id
    // belongs to the main document.
    return Relate(main, part, kind);
}

void DocxExportContext::WriteSection(wml::C_CT_SectPr* sectPr, int index, int columnsAt, bool continuous,
                                     bool references)
{
    // An index past the last section leaves sectPr as it came.
    if (index >= document->GetSectionCount())
        return;
    SectionRecord& section = document->GetSection(index);
    PageFormat& page = section.Effective();
    // Headers and footers: first, default and even of each; a later section that shares them
    // with the one before names none and so keeps the earlier ones.
    if (references && (index == 0 || !section.sharesHeaders)) {
        // The six slots hold three headers, then three footers, both in this order: k = 4 is a
        // footer of type kTypes[1], the default one.
        static constexpr std::uint32_t kTypes[] = {kHdrFirst, kHdrDefault, kHdrEven};
        for (size_t k = 0; k < 6; ++k) {
            CTextBody* body = section.headerFooter[k];
            // An empty one is left out; one whose only paragraph anchors a text box or a frame
            // is not empty (a footer's page number in a box was dropped with it).
            if (!body || (body->GetTextLength() <= 3 && body->anchoredFrames.GetCount() == 0))
                continue;
            const bool footer = k >= 3;
            const std::u16string id = WriteHeaderFooter(body, footer);
            if (id.empty())
                continue;
            auto* ref = footer ? sectPr->append_footerReference() : sectPr->append_headerReference();
            ref->set_type(xmlbind::opt_u32(kTypes[k % 3]));
            ref->set_id(xmlbind::opt_string(id));
        }
    }
    // The section's note numbering, as its first note shows it.
    CTextBody* text = document->GetMainBody();
    for (int i = 0; text && i < text->fields.GetCount(); ++i) {
        GField* f = text->fields[i];
        if (f->m_nKind != GField::FootNote || document->FindSectionAt(f->m_nPos) != index)
            continue;
        const auto* note = static_cast<const GFootNote*>(f);
        // The first note found in the section decides alone. If it has plain numbering, no
        // footnotePr is written and the loop still ends.
        if (note->m_nNumStyle > 0 || note->m_bRestartEachPage || note->m_nFixedNumber > 0) {
            auto* notes = sectPr->new_footnotePr();
            // Marks' styles as the number formats' literal positions: decimal, lowerRoman,
            // upperLetter, lowerLetter.
            static constexpr std::uint32_t kFormats[] = {1, 3, 4, 5};
            // Style 2 gives kFormats[2] = 4, upperLetter. A style above 3 would run past the
            // table, so it writes no format.
            if (note->m_nNumStyle > 0 && note->m_nNumStyle <= 3)
                notes->new_numFmt()->set_val(xmlbind::opt_u32(kFormats[note->m_nNumStyle]));
            if (note->m_nFixedNumber > 0)
                notes->new_numStart()->set_val(xmlbind::opt_i64(note->m_nFixedNumber));
            if (note->m_bRestartEachPage)
                notes->new_numRestart()->set_val(xmlbind::opt_u32(3)); // eachPage
        }
        break;
    }
    auto* size = sectPr->new_pgSz();
    size->set_w(xmlbind::opt_i32(docx::Mm10ToTwips(page.Width())));
    size->set_h(xmlbind::opt_i32(docx::Mm10ToTwips(page.Height())));
    // Width and height go out as they stand, so the orientation just labels them: 2970 by 2100 is
    // landscape, a square page gets no label.
    if (page.Width() > page.Height())
        size->set_orient(xmlbind::opt_u32(kOrientLandscape));
    auto* margins = sectPr->new_pgMar();
    margins->set_top(xmlbind::opt_i32(docx::Mm10ToTwipsByPoints(page.TopMargin())));
    // RightEdge and BottomEdge are positions, not margins: a width of 2100 with the right edge at
    // 1900 leaves a margin of 200.
    margins->set_right(xmlbind::opt_i32(docx::Mm10ToTwipsByPoints(page.Width() - page.RightEdge())));
    margins->set_bottom(xmlbind::opt_i32(docx::Mm10ToTwipsByPoints(page.Height() - page.BottomEdge())));
    margins->set_left(xmlbind::opt_i32(docx::Mm10ToTwipsByPoints(page.LeftMargin())));
    // The header's and footer's distances from the page edges, as their frames stand.
    margins->set_header(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(document->GetHeaderOffset(index)))));
    margins->set_footer(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(document->GetFooterOffset(index)))));
    margins->set_gutter(xmlbind::opt_i32(0));
    if (continuous)
        sectPr->new_type()->set_val(xmlbind::opt_u32(kSectContinuous));
    CTextBody* mainBody = document->GetMainBody();
    // A negative columnsAt means the columns in force at the section's start.
    const int block = mainBody->FindColumnBlockAt(columnsAt >= 0 ? columnsAt : section.start);
    if (block >= 0 && block < mainBody->columnBlocks.GetCount()) {
        const ColumnBlock& b = mainBody->columnBlocks[block];
        const int n = b.Columns();
        // Without a cols element a reader lays the text out in one column.
        if (n >= 2 && n <= 6) {
            auto* cols = sectPr->new_cols();
            cols->set_num(xmlbind::opt_i64(n));
            cols->set_space(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(b.columns[0][1]))));
            if (b.separator)
                cols->set_sep(xmlbind::opt_bool(true));
            cols->set_equalWidth(xmlbind::opt_bool(b.equalWidths != 0));
            // Unequal columns each give their width, and all but the last the gap after it: three
            // columns write three widths and two gaps.
            if (!b.equalWidths)
                for (int i = 0; i < n; ++i) {
                    auto* col = cols->append_col();
                    col->set_w(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(b.columns[i][0]))));
                    if (i + 1 < n)
                        col->set_space(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(b.columns[i][1]))));
                }
        }
    }
    // A reader uses the first-page header and footer just where titlePg is present, even if
    // references of that type were written above.
    if (page.FirstPageDiffers())
        sectPr->new_titlePg();
}
