#include "apps/qvwrite/docx/DocxCellFields.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/filters/CellFormula.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"

#include <iterator>

namespace {

// Field names Word knows, in this order; a formula cell naming exactly one goes out as that field.
constexpr std::u16string_view kFieldNames[] = {
    u"ADDIN", u"ADDRESSBLOCK", u"ADVANCE", u"ASK", u"AUTHOR", u"AUTONUM", u"AUTONUMLEGAL", u"AUTONUMOUTLINE",
    u"AUTOTEXT", u"AUTOTEXTLIST", u"BARCODE", u"BIDIOUTLINE", u"COMMENTS", u"COMPARE", u"CREATEDATE", u"DATA",
    u"DATABASE", u"DATE", u"DDE", u"DDEAUTO", u"DOCPROPERTY", u"DOCVARIABLE", u"EDITTIME", u"EMBED", u"EMPTY",
    u"EXPRESSION", u"FILENAME", u"FILESIZE", u"FILLIN", u"FOOTNOTEREF", u"FORMCHECKBOX", u"FORMDROPDOWN",
    u"FORMTEXTINPUT", u"FORMULA", u"GLOSSARY", u"GOTOBUTTON", u"GREETINGLINE", u"HTMLACTIVEX", u"HYPERLINK", u"IF",
    u"IMPORT", u"INCLUDE", u"INCLUDEPICTURE", u"INCLUDETEXT", u"INDEX", u"INDEXENTRY", u"INFO", u"KEYWORD",
    u"LASTSAVEDBY", u"LINK", u"LISTNUM", u"MACROBUTTON", u"MERGEFIELD", u"MERGEREC", u"MERGESEQ", u"NEXT",
    u"NEXTIF", u"NOTEREF", u"NUMCHARS", u"NUMPAGES", u"NUMWORDS", u"OCX", u"PAGE", u"PAGEREF", u"PRINT",
    u"PRINTDATE", u"PRIVATE", u"QUOTE", u"REF", u"REFDOC", u"REVISIONNUM", u"SAVEDATE", u"SECTION",
    u"SECTIONPAGES", u"SEQUENCE", u"SET", u"SHAPE", u"SKIPIF", u"STYLEREF", u"SUBJECT", u"SUBSCRIBER", u"SYMBOL",
    u"TEMPLATE", u"TIME", u"TITLE", u"TOA", u"TOAENTRY", u"TOC", u"TOCENTRY", u"USERADDRESS", u"USERINITIALS",
    u"USERNAME"};
static_assert(std::size(kFieldNames) == 92);

} // namespace

namespace docx {

GCell* InsertFormulaCell(CTextBody& body, int pos, std::u16string_view formula)
{
    CWDocument* doc = body.document;
    if (!doc || formula.empty())
        return nullptr;
    CQVCell* item = doc->CreateFieldItem(nullptr, 0);
    if (!item)
        return nullptr;
    // A value the engine cannot compute (a document property or date the document does not
    // hold, a function it lacks) would print an error where the file holds the field's result.
    CCCell* engine = nullptr;
    if (!cellformula::Set(*item, formula) || !(engine = item->GetCCCell()) || engine->IsValueError()) {
        item->Delete();
        return nullptr;
    }
    auto* field = new GCell(pos, item, &body);
    body.InsertField(field, FALSE);
    item->SetModified(FALSE);
    return field;
}

std::u16string FormulaOf(GCell& cell)
{
    auto* item = dynamic_cast<CQVCell*>(cell.GetItem());
    if (!item)
        return {};
    const CString held = item->GetFormulaText();
    if (!held.IsEmpty())
        return std::u16string(held.View());
    CCCellManager* manager = QVGetModuleState()->m_pCellManager;
    cells::CTX* ctx = manager ? manager->ctx() : nullptr;
    CCCell* engine = item->GetCCCell();
    return ctx && engine ? engine->GetFormulaString(*ctx) : std::u16string();
}

std::u16string ReduceToFieldName(std::u16string_view formula)
{
    // Whole names only: NUMPAGES holds PAGE, yet "= NUMPAGES ()" names one field.
    auto word = [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
    };
    auto holds = [&](std::u16string_view name) {
        for (size_t at = formula.find(name); at != std::u16string_view::npos; at = formula.find(name, at + 1)) {
            const size_t end = at + name.size();
            if ((at == 0 || !word(formula[at - 1])) && (end == formula.size() || !word(formula[end])))
                return true;
        }
        return false;
    };
    std::u16string_view found;
    int count = 0;
    for (std::u16string_view name : kFieldNames)
        if (holds(name)) {
            found = name;
            ++count;
        }
    return count == 1 ? std::u16string(found) : std::u16string(formula);
}

} // namespace docx
