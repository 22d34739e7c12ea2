// A sheet's conditional formats and data validations: the rules of CONDFMT and CF records, and
// DV records' test formulas, over their ranges' cells.
#include "apps/qvcalc/exchange/excel/ExcelReaderInternal.h"

using namespace excelread;

namespace {

// The cells one merged area or one validation record may create (the sheet keeps a cell for
// each position they cover).
constexpr int kMaxValidationCells = 1 << 14;
// Cells a sheet's conditional formats reach in all (each keeps its own copy of the rules).
constexpr int kMaxConditionCells = 1 << 17;

} // namespace

void CSExcelExchange::ReadContext::ApplyConditions()
{
    ConditionGroup group = std::move(conditions);
    conditions = ConditionGroup{};
    if (group.ranges.empty() || group.rules.empty())
        return;
    cells::CTX& ctx = *sheet->ctx();
    // The rules as they stand at the bounds' first cell: every relative part of a reference is
    // an offset from that cell, whether its token is a plain one or an N form. A rule whose
    // formula the engine cannot state is left out alone.
    CSConditionalFormat base;
    std::vector<const calcxls::ExcelConditionRule*> kept;
    for (const calcxls::ExcelConditionRule& rule : group.rules) {
        std::unique_ptr<CSCondition> condition = CSConditionalFormat::NewCondition();
        condition->op = rule.op;
        bool stated = true;
        for (int i = 0; i < 2 && stated; ++i) {
            const std::span<const BYTE> tokens = i == 0 ? rule.first : rule.second;
            if (tokens.empty() || (i == 1 && rule.op != CSCOND_BETWEEN && rule.op != CSCOND_NOTBETWEEN))
                continue;
            CSExcelFormulaDecoder decoder(BYTE(group.baseCol), WORD(group.baseRow), tables);
            decoder.SetPlainReferencesAsOffsets(true);
            std::u16string text;
            CCFormula* formula = nullptr;
            if (decoder.Decode(tokens, {}, text) == 0) {
                cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
                formula = ParseFormula(ctx, text.c_str());
            }
            stated = formula != nullptr;
            (i == 0 ? condition->first : condition->second).reset(formula);
        }
        if (!stated || !condition->first)
            continue;
        condition->format = std::make_unique<CSFormat>(rule.format);
        base.AddCondition(std::move(condition));
        kept.push_back(&rule);
    }
    if (kept.empty())
        return;
    // Each cell gets the rules moved to it, their formats laid over the cell's own (the rule
    // names only what it changes). Ranges reach no further than the sheet's used cells.
    int lastCol = 0, lastRow = 0;
    sheet->GetLastCell(lastCol, lastRow);
    const int allowed = std::min(kMaxValidationCells, kMaxConditionCells - conditionCells);
    int budget = allowed;
    for (const CSRange& r : group.ranges)
        for (int row = r.top; row <= std::min(r.bottom, lastRow); ++row)
            for (int col = r.left; col <= std::min(r.right, lastCol) && budget > 0; ++col, --budget) {
                CSCell* cell = sheet->GetOrCreateCell(WORD(row), BYTE(col));
                CSFormat own;
                cell->GetFormat(own);
                CSConditionalFormat moved(base);
                moved.UpdateReferences(col - group.baseCol, row - group.baseRow);
                for (int i = 0; i < moved.GetConditionCount(); ++i) {
                    CSFormat laid = own;
                    laid.Merge(kept[size_t(i)]->format);
                    *moved.GetCondition(i)->format = laid;
                }
                // A cell in two groups tries the earlier group's rules first.
                if (const CSConditionalFormat* earlier = cell->GetConditionalFormat()) {
                    CSConditionalFormat both(*earlier);
                    for (int i = 0; i < moved.GetConditionCount(); ++i)
                        both.AddCondition(moved.GetCondition(i)->Copy());
                    both.SetWord(DWORD(row) * 256 + DWORD(col));
                    cell->SetConditionalFormat(ctx, &both);
                    continue;
                }
                moved.SetWord(DWORD(row) * 256 + DWORD(col));
                cell->SetConditionalFormat(ctx, &moved);
            }
    conditionCells += allowed - budget;
}

// A validation rule becomes the sheet's test formula over each cell of its ranges: true when
// the entry is valid.
bool CSExcelExchange::ReadContext::ReadValidation(biff::Cursor& in)
{
    const DWORD options = in.U32();
    in.String16(biff8); // prompt title
    const std::u16string errorTitle = in.String16(biff8);
    in.String16(biff8); // prompt text
    const std::u16string errorText = in.String16(biff8);
    std::span<const BYTE> formulas[2];
    for (auto& f : formulas) {
        const size_t n = in.U16();
        in.U16();
        f = in.Take(n);
    }
    const size_t ranges = in.U16();
    if (in.Failed() || ranges > in.Remaining() / 8)
        return false;
    const int type = options & 0xF;
    const int op = (options >> 20) & 0xF;
    if (type == 0)
        return true;
    struct Range {
        int r1, r2, c1, c2;
    };
    std::vector<Range> list;
    for (size_t i = 0; i < ranges; ++i) {
        Range r;
        r.r1 = in.U16(), r.r2 = in.U16(), r.c1 = in.U16() & 0xFF, r.c2 = in.U16() & 0xFF;
        if (r.r1 <= r.r2 && r.c1 <= r.c2)
            list.push_back(r);
    }
    if (list.empty())
        return !in.Failed();
    const int baseRow = list[0].r1, baseCol = list[0].c1;
    // The texts of the formulas at the range's first cell.
    std::u16string f[2];
    for (int i = 0; i < 2; ++i) {
        if (formulas[i].empty())
            continue;
        // A relative row or column is an offset from that cell, in a plain reference as in an N
        // form.
        CSExcelFormulaDecoder decoder(BYTE(baseCol), WORD(baseRow), tables);
        decoder.SetPlainReferencesAsOffsets(true);
        if (i == 0 && type == 3) {
            std::u16string items;
            if (decoder.DecodeListConstant(formulas[i], items) >= 0) {
                // An explicit list: one comparison per item.
                std::u16string test;
                size_t start = 0;
                while (start <= items.size()) {
                    const size_t end = std::min(items.find(u',', start), items.size());
                    std::u16string item = items.substr(start, end - start);
                    std::u16string quoted;
                    for (char16_t c : item)
                        quoted += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
                    test += (test.empty() ? u"" : u",") + std::u16string(u"@=\"") + quoted + u"\"";
                    start = end + 1;
                }
                f[0] = u"OR(" + test + u")";
                continue;
            }
        }
        if (decoder.Decode(formulas[i], {}, f[i]) != 0)
            return true; // a rule the engine cannot state is left out
    }
    const std::u16string x = u"@";
    std::u16string test;
    if (type == 3) {
        test = f[0].rfind(u"OR(", 0) == 0 ? f[0] : u"COUNTIF(" + f[0] + u",@)>0";
    } else if (type == 7) {
        test = f[0];
    } else {
        const std::u16string v = type == 6 ? u"LEN(@)" : x;
        const std::u16string a = u"(" + f[0] + u")", b = u"(" + f[1] + u")";
        static const char16_t* const kOps[8] = {u"", u"", u"=", u"<>", u">", u"<", u">=", u"<="};
        if (op == 0)
            test = u"AND(" + v + u">=" + a + u"," + v + u"<=" + b + u")";
        else if (op == 1)
            test = u"OR(" + v + u"<" + a + u"," + v + u">" + b + u")";
        else if (op < 8)
            test = v + kOps[op] + a;
        else
            return true;
        if (type == 1)
            test = u"AND(ISNUMBER(@),@=INT(@)," + test + u")";
        else if (type != 6)
            test = u"AND(ISNUMBER(@)," + test + u")";
    }
    if (options & 0x100)
        test = u"OR(ISBLANK(@)," + test + u")";
    // "@" stands for the range's first cell; each cell gets the test moved to it.
    std::u16string cellName;
    if (baseCol >= 26)
        cellName += char16_t(u'A' + baseCol / 26 - 1);
    cellName += char16_t(u'A' + baseCol % 26);
    const std::string rowText = std::to_string(baseRow + 1);
    cellName += std::u16string(rowText.begin(), rowText.end());
    std::u16string text;
    for (char16_t c : test)
        text += c == u'@' ? cellName : std::u16string(1, c);
    cells::CTX& ctx = *sheet->ctx();
    std::unique_ptr<CCFormula> formula;
    {
        cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
        formula.reset(ParseFormula(ctx, text.c_str()));
    }
    if (!formula)
        return true;
    CSValidationRule rule;
    rule.errorStyle = int((options >> 4) & 7);
    rule.errorTitle = errorTitle;
    rule.errorMessage = errorText;
    rule.showError = (options & 0x80000) != 0;
    rule.type = CSVT_CUSTOM;
    // Whole columns reach only a little past the sheet's last used row.
    int lastCol = 0, lastRow = 0;
    sheet->GetLastCell(lastCol, lastRow);
    const int rowLimit = std::min(65535, lastRow + 1000);
    int budget = kMaxValidationCells;
    for (const Range& r : list)
        for (int row = r.r1; row <= std::min(r.r2, rowLimit); ++row)
            for (int col = r.c1; col <= r.c2 && budget > 0; ++col, --budget) {
                std::unique_ptr<CCFormula> moved(formula->Copy());
                moved->UpdateInPaste(col - baseCol, row - baseRow);
                rule.formula1 = u"=" + moved->PrintText(ctx);
                sheet->SetValidationRule(col, row, rule);
            }
    return !in.Failed();
}
