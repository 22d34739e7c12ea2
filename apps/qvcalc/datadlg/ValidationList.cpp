#include "apps/qvcalc/datadlg/ValidationList.h"

#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"

#include <algorithm>
#include <memory>

namespace {

std::u16string Trimmed(std::u16string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t'))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t'))
        --b;
    return std::u16string(s.substr(a, b - a));
}

} // namespace

std::vector<std::u16string> LiteralListEntries(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string> out;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == separator) {
            out.push_back(Trimmed(text.substr(start, i - start)));
            start = i + 1;
        }
    if (start < text.size())
        out.push_back(Trimmed(text.substr(start)));
    return out;
}

std::vector<std::u16string> ValidationListEntries(const CSValidationRule& rule, CSDoc& sheet)
{
    if (rule.type != CSVT_LIST || !rule.inCellList)
        return {};
    cells::CTX& ctx = *sheet.ctx();
    const std::u16string& text = rule.formula1;
    size_t at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    std::unique_ptr<CCFormula> formula;
    if (at < text.size() && text[at] == u'=')
        formula.reset(ParseFormula(ctx, text.c_str() + at));
    if (!formula)
        return LiteralListEntries(text, GetListSeparartor(ctx));
    std::vector<std::u16string> out;
    const CCRef* ref = nullptr;
    CCCellValue value;
    if (formula->GetType() == FK_REF) {
        ref = static_cast<const CCRefFormula*>(formula.get())->GetRef();
    } else if (formula->GetType() != FK_ARRAY) {
        formula->Eval(ctx, value);
        ref = value.GetRef();
    }
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (ref && ref->GetRect(c1, r1, c2, r2)) {
        // Whole columns reach only as far as the sheet is used.
        int lastCol = 0, lastRow = 0;
        sheet.GetLastCell(lastCol, lastRow);
        for (int c = c1; c <= std::min(c2, lastCol); ++c)
            for (int r = r1; r <= std::min(r2, lastRow); ++r)
                if (const CSCell* cell = sheet.FindCell(WORD(r), BYTE(c)))
                    out.push_back(cell->GetValue().PrintText(ctx.GetLCTX(), 0, nullptr, ctx.IsDate1904()));
        return out;
    }
    if (ref)
        return out;
    if (formula->GetType() == FK_ARRAY) {
        const auto* array = static_cast<const CCConstArrayFormula*>(formula.get());
        for (int r = 0; r < array->GetRows(); ++r)
            for (int c = 0; c < array->GetCols(); ++c)
                out.push_back(array->GetAt(r, c).PrintText(ctx.GetLCTX(), 0, nullptr, ctx.IsDate1904()));
        return out;
    }
    out.push_back(value.PrintText(ctx.GetLCTX(), 0, nullptr, ctx.IsDate1904()));
    return out;
}

bool ChooseValidationEntry(CSDoc& sheet, int column, int row, std::u16string_view entry)
{
    return sheet.SetCellText(column, row, entry.substr(0, 4095)) != 0;
}
