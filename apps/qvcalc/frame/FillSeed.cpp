#include "apps/qvcalc/frame/FillSeed.h"

#include "apps/qvcalc/frame/CustomFillLists.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellValue.h"

#include <cmath>

void CSFillSeed::FromValue(CSFillSeed& seed, const CCCellValue& value)
{
    seed = CSFillSeed();
    if (value.IsNumber()) {
        seed.kind = 1;
        seed.formatKind = value.GetSubKind();
        seed.number = value.GetDouble();
        return;
    }
    if (!value.IsText())
        return;
    const std::u16string text = value.GetText().str();
    int list = 0, entry = 0;
    if (FindCustomFillEntry(text, list, entry)) {
        seed.kind = 2;
        seed.list = list;
        seed.position = entry;
        return;
    }
    int n = 0;
    if (SplitTextAndNumber(text, seed.prefix, n)) {
        seed.kind = 3;
        seed.number = n;
    }
}

void CSFillSeed::FromCell(const CCCell* cell, CSFillSeed& seed)
{
    seed = CSFillSeed();
    if (cell && !cell->IsEmpty())
        FromValue(seed, cell->GetValue());
}

void CSFillSeed::ValueAt(double offset, const CSFillSeed& seed, CCCellValue& value)
{
    switch (seed.kind) {
    case 1: {
        const CCNumberFormat format = value.IsNumber() ? value.GetNumberFormat() : CCNumberFormat();
        if (value.IsNumber())
            value.Set(seed.number + offset, format);
        else
            value.Set(seed.number + offset);
        break;
    }
    case 2:
        value.SetText(GetCustomFillEntry(int(std::lround(seed.position + offset)), seed.list));
        break;
    case 3:
        value.SetText(JoinTextAndNumber(seed.prefix, int(std::lround(seed.number + offset))));
        break;
    default:
        break;
    }
}

bool SameSeedFamily(const CSFillSeed& a, const CSFillSeed& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case 1:
        return a.formatKind == b.formatKind;
    case 2:
        return a.list == b.list;
    case 3:
        return a.prefix == b.prefix;
    default:
        return true;
    }
}
