#include "apps/qvcalc/xlsx/XlsxLinksExport.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/FileLinks.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/win/Utf.h"
#include "support/pkgzip/Package.h"

#include "oxcomplex/dml_ct.h"
#include "oxcomplex/sml_ct.h"

#include <string>

namespace sml = msox::ooxml::sml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;

namespace {

const std::u16string kRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::u16string kType = u"application/vnd.openxmlformats-officedocument.";

// Whether the sheet's cells still hold the link as they were given it.
bool KeepsHyperlink(CSDoc& sheet, const CSFileLinks::XlsxHyperlink& h)
{
    CSCell* cell = sheet.FindCell(WORD(h.row), BYTE(h.col));
    const bool isLink = cell && cell->IsHyperLink();
    return h.formula.empty() ? !isLink : isLink && cell->GetHyperLink(*sheet.ctx()) == h.formula;
}

} // namespace

bool HoldsKeptHyperlink(CSDoc& sheet, const CSFileLinks& links, int row, int col)
{
    for (const CSFileLinks::XlsxHyperlink& h : links.xlsxHyperlinks)
        if (h.row == row && h.col == col && !h.formula.empty() && h.sheet == sheet.GetSheetName() &&
            KeepsHyperlink(sheet, h))
            return true;
    return false;
}

// An outside target byte for byte.
bool WriteKeptHyperlinks(sml::C_CT_Worksheet* ws, CSDoc& sheet, pkgzip::Part* part, const CSFileLinks& links)
{
    for (const CSFileLinks::XlsxHyperlink& h : links.xlsxHyperlinks) {
        if (h.sheet != sheet.GetSheetName())
            continue;
        if (!KeepsHyperlink(sheet, h))
            continue;
        auto* link = ws->new_hyperlinks()->append_hyperlink();
        link->set_ref(xmlbind::opt_string(h.ref));
        if (!h.target.empty()) {
            pkgzip::Relationship* rel = part->relationships().add_external(pkgzip::URI(h.target), kRel + u"hyperlink");
            if (!rel)
                return false;
            link->set_id(xmlbind::opt_string(rel->id()));
        }
        if (!h.location.empty())
            link->set_location(xmlbind::opt_string(h.location));
        if (!h.tooltip.empty())
            link->set_tooltip(xmlbind::opt_string(h.tooltip));
        if (!h.display.empty())
            link->set_display(xmlbind::opt_string(h.display));
    }
    return true;
}

// Each part's bytes and its relationships' targets as read; the workbook names them in the order
// the file did ([1], [2]...). Their relationship ids are the part's own (its XML names them).
bool WriteExternalLinks(pkgzip::Package& package, pkgzip::Part* workbookPart, sml::C_CT_Workbook* book,
                        const CSFileLinks& links)
{
    const auto& books = links.xlsxBooks;
    if (books.empty())
        return true;
    auto* refs = book->new_externalReferences();
    for (const CSFileLinks::XlsxBook& b : books) {
        pkgzip::Part* part = package.create_part(b.partName, kType + u"spreadsheetml.externalLink+xml");
        if (!part)
            return false;
        std::string xml = b.xml;
        for (const CSFileLinks::XlsxBook::Rel& rel : b.rels) {
            pkgzip::Relationship* made = part->relationships().add_external(pkgzip::URI(rel.target), pkgzip::URI(rel.type));
            if (!made)
                return false;
            // A new id where the package numbered it otherwise: the part's XML names the new one.
            if (made->id() != rel.id) {
                const std::string from = "\"" + qvwin::ToUtf8(rel.id) + "\"", to = "\"" + qvwin::ToUtf8(made->id()) + "\"";
                for (size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at + to.size()))
                    xml.replace(at, from.size(), to);
            }
        }
        if (xmlbind::stream_ptr stream = part->stream())
            stream->write(xml);
        else
            return false;
        pkgzip::Relationship* rel = workbookPart->relationships().add(part, kRel + u"externalLink");
        if (!rel)
            return false;
        refs->append_externalReference()->set_id(xmlbind::opt_string(rel->id()));
    }
    return true;
}

void WriteShapeLink(dml::C_CT_NonVisualDrawingProps* cNvPr, LONG link, CSWorkbook* workbook, pkgzip::Part* drawingPart)
{
    if (!cNvPr || !workbook || !drawingPart)
        return;
    const auto& links = workbook->FileLinks().shapeLinks;
    if (link <= 0 || size_t(link) > links.size())
        return;
    const CSFileLinks::ShapeLink& kept = links[size_t(link) - 1];
    const std::u16string type = kRel + u"hyperlink";
    pkgzip::Relationships& rels = drawingPart->relationships();
    const pkgzip::Relationship* rel = nullptr;
    for (size_t i = 0; i < rels.count() && !rel; ++i)
        if (const pkgzip::Relationship* r = rels.at(i); r->mode() == pkgzip::target_mode::external &&
                                                        r->type().str() == type && r->target_uri().str() == kept.target)
            rel = r;
    if (!rel)
        rel = rels.add_external(pkgzip::URI(kept.target), pkgzip::URI(type));
    if (!rel)
        return;
    auto* click = cNvPr->new_hlinkClick();
    click->set_id(xmlbind::opt_string(rel->id()));
    if (!kept.tooltip.empty())
        click->set_tooltip(xmlbind::opt_string(kept.tooltip));
}
