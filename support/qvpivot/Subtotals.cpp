/*
 * Gathers values into running totals from which a calculation function is read later. Single
 * values enter through acumulate, partial totals are merged through add, and a record repeats that
 * merge for each column key. Only getValue looks at which function is wanted, so one accumulator
 * serves them all. The value filter and the field's subtotal settings are plain lists searched
 * from the front.
 */
#include "support/qvpivot/Subtotals.h"

#include <algorithm>
#include <cmath>

namespace orvanta::pivot {

void CSubtotals::addNumber(double x)
{
    if (m_nums == 0) {
        m_min = m_max = x;
    } else {
        m_min = std::min(m_min, x);
        m_max = std::max(m_max, x);
    }
    // The count rises first because the mean below divides by the new count. For 2 then 4, delta
    // is 2, the mean goes from 2 to 3 and m_m2 gains 2 * (4 - 3) = 2.
    m_nums += 1;
    m_sum += x;
    m_product *= x;
    // Welford's update keeps the variance accurate for large, close values.
    const double delta = x - m_mean;
    m_mean += delta / m_nums;
    m_m2 += delta * (x - m_mean);
}

void CSubtotals::acumulate(const CPivotValue& value)
{
    const int type = value.getType();
    if (type == kEmptyValue)
        return;
    m_count += 1;
    // A text value stops at m_count, so it shows in cfCount but not in cfCountNums or the sums.
    if (value.isNumber()) {
        m_currency = m_currency || type == kCurrencyValue;
        addNumber(value.toDouble());
    }
}

void CSubtotals::acumulateCount(const CPivotValue& value, int function)
{
    if (function == cfCount) {
        m_count += value.toDouble();
    } else if (function == cfCountNums) {
        m_count += value.toDouble();
        m_nums += value.toDouble();
    } else {
        acumulate(value);
    }
}

void CSubtotals::add(const CSubtotals& other)
{
    // An accumulator without numbers still holds 0 as minimum and maximum; merging those would
    // bring in a 0 that was never a value.
    if (other.m_nums > 0) {
        if (m_nums == 0) {
            m_min = other.m_min;
            m_max = other.m_max;
        } else {
            m_min = std::min(m_min, other.m_min);
            m_max = std::max(m_max, other.m_max);
        }
        // Chan's combination of two partial variances.
        const double n = m_nums + other.m_nums;
        // These steps need this side's old m_nums and m_mean, so the count is updated last.
        // Merging {2} with {4}: delta is 2, m_m2 becomes 2 * 2 * 1 * 1 / 2 = 2 and the mean 3.
        const double delta = other.m_mean - m_mean;
        m_m2 += other.m_m2 + delta * delta * m_nums * other.m_nums / n;
        m_mean += delta * other.m_nums / n;
        m_product *= other.m_product;
    }
    m_count += other.m_count;
    m_nums += other.m_nums;
    m_sum += other.m_sum;
    m_currency = m_currency || other.m_currency;
}

double CSubtotals::getValue(int function) const
{
    switch (function) {
    case cfSum:
        return m_sum;
    case cfCount:
        return m_count;
    case cfAverage:
        return m_nums > 0 ? m_sum / m_nums : 0;
    case cfMax:
        return m_max;
    case cfMin:
        return m_min;
    case cfProduct:
        return m_nums > 0 ? m_product : 0;
    case cfCountNums:
        return m_nums;
    case cfStdDev:
        return m_nums > 1 ? std::sqrt(m_m2 / (m_nums - 1)) : 0;
    case cfStdDevp:
        return m_nums > 0 ? std::sqrt(m_m2 / m_nums) : 0;
    case cfVar:
        return m_nums > 1 ? m_m2 / (m_nums - 1) : 0;
    case cfVarp:
        return m_nums > 0 ? m_m2 / m_nums : 0;
    default:
        return 0;
    }
}

std::vector<CSubtotals>& SubtotalRecord::at(const CString& columnKey)
{
    auto& slot = m_values[columnKey];
    // A new key starts with an empty vector; it is only ever lengthened, so accumulators already
    // filled stay.
    if (slot.size() < m_dataFields)
        slot.resize(m_dataFields);
    return slot;
}

void SubtotalRecord::add(const SubtotalRecord& other)
{
    for (const auto& [key, values] : other.m_values) {
        auto& mine = at(key);
        if (mine.size() < values.size())
            mine.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            mine[i].add(values[i]);
    }
}

CValueFilter::CValueFilter(const CValueFilter& other)
{
    *this = other;
}

CValueFilter& CValueFilter::operator=(const CValueFilter& other)
{
    if (this == &other)
        return *this;
    m_entries.clear();
    for (const auto& e : other.m_entries)
        m_entries.push_back({e.value->clone(), e.shown});
    return *this;
}

bool CValueFilter::filterValue(const CPivotValue& value) const
{
    const CString text = value.toString();
    // The first entry with the same text decides, so the number 1 and the text "1" share one
    // entry.
    for (const auto& e : m_entries)
        if (e.value->toString() == text)
            return e.shown;
    return true;
}

void CValueFilter::modifyFilter(const std::vector<std::pair<const CPivotValue*, bool>>& values)
{
    // The values may be this filter's own: they are copied before the old entries go.
    std::vector<Entry> next;
    for (const auto& [value, shown] : values)
        if (value)
            next.push_back({value->clone(), shown});
    m_entries = std::move(next);
}

void CValueFilter::setShown(const CPivotValue& value, bool shown)
{
    const CString text = value.toString();
    for (auto& e : m_entries)
        if (e.value->toString() == text) {
            e.shown = shown;
            return;
        }
    m_entries.push_back({value.clone(), shown});
}

bool CValueFilter::hidesAny() const
{
    for (const auto& e : m_entries)
        if (!e.shown)
            return true;
    return false;
}

bool CPivotFieldSubtotals::find(int function) const
{
    return std::find(functions.begin(), functions.end(), function) != functions.end();
}

void CPivotFieldSubtotals::setType(int newType)
{
    type = newType;
    functions.clear();
}

void CPivotFieldSubtotals::addFunction(int function)
{
    if (!find(function))
        functions.push_back(function);
}

} // namespace orvanta::pivot
