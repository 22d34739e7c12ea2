// The import's conditional formats and data validations: each block of rules read into the
// sheet's formats and rules over its areas.
#include "apps/qvcalc/xlsx/XlsxImportInternal.h"

namespace xlsximport {

// A difference format: the font's effects and colour, the number format, the fill and the
// borders it names.
CSFormat Reader::DifferenceFormat(const sml::C_CT_Dxf* dxf)
{
    CSFormat format;
    CSCellFormat& rec = format.Record();
    if (!dxf)
        return format;
    if (auto* f = dxf->get_font())
        for (std::uint32_t k = 0; k < f->count(); ++k) {
            auto on = [](xmlbind::opt_bool v) { return !v.has() || v.value; };
            switch (f->kind(k)) {
            case 3: rec.SetBold(on(f->b_at(k)->get_val())); break;
            case 4: rec.SetItalic(on(f->i_at(k)->get_val())); break;
            case 5: rec.SetStrikeout(on(f->strike_at(k)->get_val())); break;
            case 10: rec.SetTextColor(ExactAppPaletteIndex(ResolveColor(f->color_at(k))) & 63); break;
            case 12: rec.SetUnderline(f->u_at(k)->get_val().value != kUnderlineNone); break;
            default: break;
            }
        }
    if (auto* nf = dxf->get_numFmt(); nf && nf->get_formatCode().has()) {
        // A difference format spells its code out, which holds over the id (files give
        // built-in ids with codes of their own).
        CCNumberFormat code = format.Engine().GetNumberFormatW();
        const std::uint32_t id = nf->get_numFmtId().value;
        if (nf->get_formatCode().value.empty() && id != 0 && id <= 49)
            code = BuiltInFormat(id);
        else
            code.setCustomFormat(nf->get_formatCode().value);
        format.Engine().SetNumberFormat(code);
    }
    if (auto* fill = dxf->get_fill())
        if (auto* pattern = fill->get_patternFill()) {
            // A difference fill's cell colour is its bgColor; fgColor where only that is given.
            if (auto* c = pattern->get_bgColor() ? pattern->get_bgColor() : pattern->get_fgColor())
                rec.SetBackground(ExactAppPaletteIndex(ResolveColor(c)));
        }
    if (auto* border = dxf->get_border())
        ReadBorder(border, rec);
    return format;
}

// The areas of a sqref, cut to the sheet; empty when none reads.
std::unique_ptr<CSRangeNode> Reader::ReadSqref(std::u16string_view text, CSDoc& sheet)
{
    std::unique_ptr<CSRangeNode> list;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find(u' ', at), text.size());
        const std::u16string_view item = text.substr(at, end - at);
        at = end + 1;
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (!ParseRangeName(item, c1, r1, c2, r2))
            continue;
        const CSRange range{std::min(c1, c2), std::min(r1, r2), std::min(std::max(c1, c2), sheet.GetLastColumn()),
                            std::min(std::max(r1, r2), sheet.GetLastRow())};
        if (range.left > range.right || range.top > range.bottom)
            continue;
        if (list)
            list->Append(&sheet, range);
        else
            list = std::make_unique<CSRangeNode>(&sheet, range);
    }
    return list;
}

namespace {

// The kind a rule of this type is named as when left out (ST_CfType from 1: expression, cellIs,
// colorScale, dataBar, iconSet, top10, uniqueValues, duplicateValues, ... aboveAverage 18).
std::optional<CSCellsLeftOut::Kind> UntakenRuleKind(std::uint32_t type)
{
    switch (type) {
    case 3: return CSCellsLeftOut::kColourScales;
    case 4: return CSCellsLeftOut::kDataBars;
    case 5: return CSCellsLeftOut::kIconSets;
    case 6:
    case 7:
    case 8:
    case 18: return CSCellsLeftOut::kRankRules;
    default: return std::nullopt;
    }
}

} // namespace

// Each conditionalFormatting's rules, in priority order, become one conditional format on
// its areas, its formulas relative to the first area's top left cell. Rules the program
// cannot express without a formula (scales, bars, icons, rankings) are named as left out. The
// blocks go on in falling priority, so that where they overlap the first one stays.
void Reader::ReadConditionalFormats(sml::C_CT_Worksheet* ws, CSDoc& sheet)
{
    // Operators by SpreadsheetML operator (less than … not between).
    static constexpr BYTE kOperators[9] = {CSCOND_UNSET, CSCOND_LESS, CSCOND_LESSEQUAL, CSCOND_EQUAL, CSCOND_NOTEQUAL,
                                           CSCOND_GREATEREQUAL, CSCOND_GREATER, CSCOND_BETWEEN, CSCOND_NOTBETWEEN};
    // The text, blank, error and date rules carry the formula they stand for.
    constexpr std::uint32_t kContainsText = 9, kTimePeriod = 17;
    const std::uint32_t count = std::min<std::uint32_t>(ws->conditionalFormatting_count(), 65536);
    if (count == 0)
        return;
    auto* dxfs = styles ? styles->get_dxfs() : nullptr;
    cells::CTX& ctx = *sheet.ctx();
    // Bounds against files that would make millions of copies or walk the cells again and
    // again: cells a block and a sheet, whole-line areas a sheet.
    constexpr int kMaxCells = 1 << 14, kMaxSheetCells = 1 << 16, kMaxLines = 1024;
    int sheetBudget = kMaxSheetCells, lineBudget = kMaxLines;
    int lastCol = 0, lastRow = 0;
    sheet.GetLastCell(lastCol, lastRow);
    const int rowLimit = std::min(sheet.GetLastRow(), lastRow + 1000);
    auto priorityOf = [](const sml::C_CT_CfRule* rule) {
        return rule->get_priority().has() ? rule->get_priority().value : std::numeric_limits<std::int32_t>::max();
    };
    std::vector<std::pair<std::int32_t, std::uint32_t>> blocks;
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* block = ws->conditionalFormatting_at(i);
        std::int32_t first = std::numeric_limits<std::int32_t>::max();
        for (std::uint32_t k = 0; k < block->cfRule_count(); ++k)
            first = std::min(first, priorityOf(block->cfRule_at(k)));
        blocks.emplace_back(first, i);
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    auto parse = [&](const xmlbind::impl::A_string_element* e) -> CCFormula* {
        const std::u16string text = e ? TranslateFormula(e->get_value().value, true) : std::u16string();
        if (text.empty())
            return nullptr;
        cells::CLCTXSwitch invariant(ctx, cells::invariant_LCTX);
        return ParseFormula(ctx, text.c_str());
    };
    for (const auto& [first, index] : blocks) {
        auto* block = ws->conditionalFormatting_at(index);
        const std::unique_ptr<CSRangeNode> areas =
            block->get_sqref().has() ? ReadSqref(block->get_sqref().value, sheet) : nullptr;
        if (!areas)
            continue;
        std::vector<const sml::C_CT_CfRule*> rules;
        for (std::uint32_t k = 0; k < block->cfRule_count(); ++k)
            rules.push_back(block->cfRule_at(k));
        std::stable_sort(rules.begin(), rules.end(),
                         [&](const auto* a, const auto* b) { return priorityOf(a) < priorityOf(b); });
        auto cf = std::make_unique<CSConditionalFormat>();
        for (const sml::C_CT_CfRule* rule : rules) {
            const std::uint32_t type = rule->get_type().value;
            // The rules that draw or shade by value, or rank cells among others, have no place
            // in a cell's conditions: they are named as left out over the block's areas.
            if (const std::optional<CSCellsLeftOut::Kind> kind = UntakenRuleKind(type)) {
                CSRange bounds = areas->Range();
                for (const CSRangeNode* n = areas.get(); n; n = n->next.get()) {
                    const CSRange a = n->Range();
                    bounds = {std::min(bounds.left, a.left), std::min(bounds.top, a.top), std::max(bounds.right, a.right),
                              std::max(bounds.bottom, a.bottom)};
                }
                r.cellsLeftOut.Add(sheet.GetSheetName(), *kind, bounds.left, bounds.top, bounds.right, bounds.bottom);
                continue;
            }
            auto condition = CSConditionalFormat::NewCondition();
            if (type == kCfCellIs) {
                const std::uint32_t op = rule->get_operator_().value;
                if (op < 1 || op > 8)
                    continue;
                condition->op = kOperators[op];
            } else if ((type == kCfExpression || (type >= kContainsText && type <= kTimePeriod)) &&
                       rule->formula_count() > 0) {
                condition->op = CSCOND_FORMULA;
            } else {
                continue;
            }
            const bool two = condition->op == CSCOND_BETWEEN || condition->op == CSCOND_NOTBETWEEN;
            condition->first.reset(parse(rule->formula_count() > 0 ? rule->formula_at(0) : nullptr));
            if (two)
                condition->second.reset(parse(rule->formula_count() > 1 ? rule->formula_at(1) : nullptr));
            if (!condition->first || (two && !condition->second))
                continue;
            const sml::C_CT_Dxf* dxf = dxfs && rule->get_dxfId().has() && rule->get_dxfId().value < dxfs->dxf_count()
                                           ? dxfs->dxf_at(rule->get_dxfId().value)
                                           : nullptr;
            condition->format = std::make_unique<CSFormat>(DifferenceFormat(dxf));
            cf->AddCondition(std::move(condition));
        }
        if (cf->GetConditionCount() == 0)
            continue;
        // Whole lines keep the format as written; other areas get a copy per cell, moved
        // from the top left cell of all the areas (the rule's formulas are written for it,
        // whatever area the list names first), reaching a little past the last used row as
        // for validation.
        int anchorCol = areas->left, anchorRow = areas->top;
        for (const CSRangeNode* n = areas.get(); n; n = n->next.get()) {
            anchorCol = std::min(anchorCol, n->Range().left);
            anchorRow = std::min(anchorRow, n->Range().top);
        }
        int budget = std::min(kMaxCells, sheetBudget);
        for (const CSRangeNode* n = areas.get(); n; n = n->next.get()) {
            const CSRange area = n->Range();
            if (sheet.IsWholeColumns(area) || sheet.IsWholeRows(area)) {
                if (lineBudget-- > 0)
                    sheet.ApplyConditionalFormats(CSRangeNode(&sheet, area), cf.get());
                continue;
            }
            for (int row = area.top; row <= std::min(area.bottom, rowLimit) && budget > 0; ++row)
                for (int col = area.left; col <= area.right && budget > 0; ++col, --budget, --sheetBudget) {
                    CSConditionalFormat moved(*cf);
                    MoveConditions(moved, col - anchorCol, row - anchorRow);
                    moved.SetWord(DWORD(row) * 256 + DWORD(col));
                    if (CSCell* cell = sheet.GetOrCreateCell(WORD(row), BYTE(col))) {
                        // A condition's format stands for the cell's whole format while it
                        // holds: the rule's differences go over the cell's own (its borders
                        // and font stay under a rule that only fills).
                        CSFormat own;
                        cell->GetFormat(own);
                        for (int i = 0; i < moved.GetConditionCount(); ++i)
                            if (CSCondition* c = moved.GetCondition(i); c && c->format) {
                                CSFormat merged = own;
                                merged.Merge(*c->format);
                                *c->format = merged;
                            }
                        cell->SetConditionalFormat(ctx, &moved);
                    }
                }
        }
    }
}

// A SpreadsheetML criterion as a rule's text in the sheet's own forms: a quoted list's items
// joined by the list separator, a constant as it is entered, a formula after "="; empty when
// the text does not read.
std::u16string Reader::RuleText(std::u16string_view text, bool list, cells::CTX& ctx)
{
    const std::u16string trimmed = Trim(text);
    if (list && trimmed.size() >= 2 && trimmed.front() == u'"' && trimmed.back() == u'"') {
        const char16_t separator = GetListSeparartor(ctx);
        std::u16string items;
        for (size_t i = 1; i + 1 < trimmed.size(); ++i) {
            if (trimmed[i] == u'"' && i + 2 < trimmed.size() && trimmed[i + 1] == u'"')
                ++i;
            items += trimmed[i] == u',' ? separator : trimmed[i];
        }
        return items;
    }
    const std::u16string engine = TranslateFormula(trimmed, true);
    if (engine.empty())
        return {};
    std::unique_ptr<CCFormula> formula;
    {
        cells::CLCTXSwitch invariant(ctx, cells::invariant_LCTX);
        formula.reset(ParseFormula(ctx, engine.c_str()));
    }
    if (!formula)
        return {};
    if (formula->GetType() == FK_CONST) {
        const CCCellValue& value = static_cast<const CCConstFormula*>(formula.get())->GetValue();
        return value.IsText() ? value.GetText().str() : formula->PrintText(ctx);
    }
    return u"=" + formula->PrintText(ctx);
}

// Each dataValidation becomes the rule of every cell of its areas, its criteria moved from the
// first area's top left cell. Like the .xls import, whole lines reach a little past the last
// used row and one rule covers at most 16384 cells (a sheet's rules 65536). A rule whose
// criteria the engine cannot read is left out.
void Reader::ReadDataValidations(sml::C_CT_Worksheet* ws, CSDoc& sheet)
{
    auto* list = ws->get_dataValidations();
    if (!list)
        return;
    // Rule operators by SpreadsheetML operator (between … greater or equal).
    static constexpr BYTE kOperators[9] = {0,           CSVO_BETWEEN, CSVO_NOTBETWEEN, CSVO_EQUAL,       CSVO_NOTEQUAL,
                                           CSVO_LESS,   CSVO_LESSEQUAL, CSVO_GREATER,  CSVO_GREATEREQUAL};
    constexpr int kMaxCells = 1 << 14, kMaxSheetCells = 1 << 16;
    int sheetBudget = kMaxSheetCells;
    cells::CTX& ctx = *sheet.ctx();
    int lastCol = 0, lastRow = 0;
    sheet.GetLastCell(lastCol, lastRow);
    const int rowLimit = std::min(sheet.GetLastRow(), lastRow + 1000);
    for (std::uint32_t i = 0; i < list->dataValidation_count(); ++i) {
        const sml::C_CT_DataValidation* dv = list->dataValidation_at(i);
        const std::unique_ptr<CSRangeNode> areas = dv->get_sqref().has() ? ReadSqref(dv->get_sqref().value, sheet) : nullptr;
        const std::uint32_t type = dv->get_type().has() ? dv->get_type().value : 1;
        const std::uint32_t op = dv->get_operator_().has() ? dv->get_operator_().value : 1;
        if (!areas || type < 1 || type > 8 || op < 1 || op > 8)
            continue;
        auto flag = [](xmlbind::opt_bool b) { return BYTE(b.has() && b.value); };
        CSValidationRule rule;
        rule.type = BYTE(type - 1);
        rule.op = kOperators[op];
        rule.ignoreBlank = flag(dv->get_allowBlank());
        rule.inCellList = BYTE(rule.type == CSVT_LIST && !flag(dv->get_showDropDown()));
        rule.showInput = flag(dv->get_showInputMessage());
        rule.showError = flag(dv->get_showErrorMessage());
        rule.inputTitle = dv->get_promptTitle().value;
        rule.inputMessage = dv->get_prompt().value;
        rule.errorTitle = dv->get_errorTitle().value;
        rule.errorMessage = dv->get_error().value;
        const std::uint32_t style = dv->get_errorStyle().has() ? dv->get_errorStyle().value : 1;
        rule.errorStyle = style >= 1 && style <= 3 ? int(style) - 1 : CSVS_STOP;
        if (rule.type != CSVT_ANY) {
            rule.formula1 = dv->get_formula1() ? RuleText(dv->get_formula1()->get_value().value, rule.type == CSVT_LIST, ctx)
                                               : std::u16string();
            if (rule.formula1.empty())
                continue;
            if ((rule.op == CSVO_BETWEEN || rule.op == CSVO_NOTBETWEEN) && rule.type != CSVT_LIST &&
                rule.type != CSVT_CUSTOM) {
                rule.formula2 = dv->get_formula2() ? RuleText(dv->get_formula2()->get_value().value, false, ctx)
                                                   : std::u16string();
                if (rule.formula2.empty())
                    continue;
            }
        }
        const int anchorCol = areas->left, anchorRow = areas->top;
        int budget = std::min(kMaxCells, sheetBudget);
        for (const CSRangeNode* n = areas.get(); n; n = n->next.get())
            for (int row = n->top; row <= std::min(n->bottom, rowLimit) && budget > 0; ++row)
                for (int col = n->left; col <= n->right && budget > 0; ++col, --budget, --sheetBudget) {
                    CSValidationRule moved(rule);
                    moved.OffsetFormulaTexts(col, row, anchorCol, anchorRow, ctx);
                    sheet.SetValidationRule(col, row, moved);
                }
    }
}

} // namespace xlsximport
