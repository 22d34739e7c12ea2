// Conditional formats for the save tests of both spreadsheet formats: the rules they build
// alike and the words they compare cells' rules in.
#pragma once

#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/win/Utf.h"
#include "support/qvcells/Parse.h"

#include <memory>
#include <string>
#include <vector>

namespace booktest {

// The fill and the text colour of the first rules.
constexpr BYTE kRuleFill = 10, kRuleText = 12;

// A condition of the operator over its formulas (the second may be null), parsed on the sheet,
// with the format it shows.
inline std::unique_ptr<CSCondition> RuleCondition(CSDoc& sheet, BYTE op, const char16_t* first, const char16_t* second,
                                                  const CSFormat& format)
{
    auto c = CSConditionalFormat::NewCondition();
    c->op = op;
    c->first.reset(ParseFormula(*sheet.ctx(), first));
    if (second)
        c->second.reset(ParseFormula(*sheet.ctx(), second));
    c->format = std::make_unique<CSFormat>(format);
    return c;
}

// The conditions over the area, their formulas stated at its top left cell.
inline void ApplyRules(CSDoc& sheet, const CSRange& area, std::vector<std::unique_ptr<CSCondition>> conditions)
{
    CSConditionalFormat cf;
    for (auto& c : conditions)
        cf.AddCondition(std::move(c));
    cf.SetWord(DWORD(area.top) * 256 + DWORD(area.left));
    sheet.ApplyConditionalFormats(CSRangeNode(&sheet, area), &cf);
}

// One condition over the area.
inline void ApplyRule(CSDoc& sheet, const CSRange& area, BYTE op, const char16_t* formula, const CSFormat& format)
{
    std::vector<std::unique_ptr<CSCondition>> one;
    one.push_back(RuleCondition(sheet, op, formula, nullptr, format));
    ApplyRules(sheet, area, std::move(one));
}

// A1:A5 hold 1 to 5 and B1 3; A1:A5 have two rules: between 2 and 4, bold on fill kRuleFill;
// A1<B1, moved to each cell, italic text of colour kRuleText.
inline void AddRangeRules(CSDoc& sheet)
{
    for (int row = 0; row < 5; ++row)
        sheet.SetCellText(0, row, qvwin::FromUtf8(std::to_string(row + 1)).c_str());
    sheet.SetCellText(1, 0, u"3");
    CSFormat bold, italic;
    bold.Record().SetBold(true);
    bold.Record().SetBackground(kRuleFill);
    italic.Record().SetItalic(true);
    italic.Record().SetTextColor(kRuleText);
    std::vector<std::unique_ptr<CSCondition>> range;
    range.push_back(RuleCondition(sheet, CSCOND_BETWEEN, u"=2", u"=4", bold));
    range.push_back(RuleCondition(sheet, CSCOND_FORMULA, u"=A1<B1", nullptr, italic));
    ApplyRules(sheet, {0, 0, 0, 4}, std::move(range));
}

// A cell's conditions in words: "operator formulas" each, "; " between, and with `formats`
// what each condition's format sets after ":"; "none" without conditions.
inline std::string RuleWords(CSDoc& sheet, int col, int row, bool formats)
{
    const CSConditionalFormat* cf = sheet.GetConditionalFormatAt(col, row);
    if (!cf)
        return "none";
    std::string out;
    for (int i = 0; i < cf->GetConditionCount(); ++i) {
        const CSCondition& c = *cf->GetCondition(i);
        out += (i ? "; " : "") + std::to_string(c.op);
        for (const CCFormula* f : {c.first.get(), c.second.get()})
            if (f)
                out += " " + qvwin::ToUtf8(f->PrintText(*sheet.ctx()));
        if (!formats || !c.format)
            continue;
        const CSCellFormat& r = c.format->Record();
        out += ":";
        if (r.IsSet(CSCF_BOLD))
            out += r.IsBold() ? " bold" : " plain";
        if (r.IsSet(CSCF_ITALIC))
            out += (r.style & 2) ? " italic" : " upright";
        if (r.IsSet(CSCF_UNDERLINE))
            out += (r.style & 4) ? " underline" : " no-underline";
        if (r.IsSet(CSCF_STRIKEOUT))
            out += (r.style & 8) ? " strike" : " no-strike";
        if (r.IsSet(CSCF_TEXTCOLOR))
            out += " text " + std::to_string(r.GetTextColor());
        if (r.IsSet(CSCF_BACKGROUND))
            out += " fill " + std::to_string(r.background);
        static const char* const kSide[4] = {"left", "top", "right", "bottom"};
        for (int side = 0; side < 4; ++side)
            if (r.IsSet(DWORD(CSCF_LEFTSTYLE) << side))
                out += std::string(" ") + kSide[side] + " " + std::to_string(r.GetBorderStyle(side)) +
                       (r.IsDoubleLine(side) ? "d" : "");
    }
    return out;
}

} // namespace booktest
