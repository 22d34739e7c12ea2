// Accumulators of the engine: one CSubtotals keeps what every calculation function needs, so a
// group's value under any function comes from one pass, and groups merge exactly.
#pragma once

#include "support/qvpivot/PivotValue.h"

#include <map>
#include <vector>

namespace orvanta::pivot {

enum CalcFunction {
    cfSum = 0,
    cfCount = 1,
    cfAverage = 2,
    cfMax = 3,
    cfMin = 4,
    cfProduct = 5,
    cfCountNums = 6,
    cfStdDev = 7,
    cfStdDevp = 8,
    cfVar = 9,
    cfVarp = 10,
    cfNone = 11,
};
inline constexpr int kCalcFunctionCount = 11;

class CSubtotals {
public:
    // Counts a non-empty value; numbers (number, currency, integer) also enter the sums.
    void acumulate(const CPivotValue& value);
    // The value is a count already made (of function cfCount or cfCountNums) and is added to it;
    // other functions take it as an ordinary value.
    void acumulateCount(const CPivotValue& value, int function);
    void add(const CSubtotals& other);
    // The result of a function 0-10; 0 where the function has nothing to work on (no numbers,
    // fewer than two for the sample deviation and variance); 0 for an unknown function.
    double getValue(int function) const;
    double count() const { return m_count; }
    double countNums() const { return m_nums; }
    bool hasCurrency() const { return m_currency; }

private:
    void addNumber(double x);

    double m_count = 0;
    double m_nums = 0;
    double m_sum = 0;
    double m_mean = 0;
    double m_m2 = 0; // sum of squared deviations from the mean
    double m_min = 0;
    double m_max = 0;
    double m_product = 1;
    bool m_currency = false;
};

// Per column key, one accumulator per data field.
class SubtotalRecord {
public:
    explicit SubtotalRecord(size_t dataFields = 0) : m_dataFields(dataFields) {}
    std::vector<CSubtotals>& at(const CString& columnKey);
    void add(const SubtotalRecord& other);
    void reset() { m_values.clear(); }
    const std::map<CString, std::vector<CSubtotals>>& values() const { return m_values; }
    size_t dataFields() const { return m_dataFields; }

private:
    size_t m_dataFields;
    std::map<CString, std::vector<CSubtotals>> m_values;
};

class CPivotFieldSubtotals {
public:
    enum Type { kAutomatic = 0, kCustom = 1, kNone = 2 };
    int type = kAutomatic;
    std::vector<int> functions; // custom: the chosen functions; automatic: the one it uses
    bool find(int function) const;
    // A new type starts with no functions.
    void setType(int newType);
    // Added once, in call order.
    void addFunction(int function);
    bool operator==(const CPivotFieldSubtotals&) const = default;
};

// Values a field hides: a listed value whose shown flag is off is filtered out; values not
// listed pass.
class CValueFilter {
public:
    struct Entry {
        std::unique_ptr<CPivotValue> value;
        bool shown = true;
    };
    CValueFilter() = default;
    CValueFilter(const CValueFilter& other);
    CValueFilter& operator=(const CValueFilter& other);
    CValueFilter(CValueFilter&&) = default;
    CValueFilter& operator=(CValueFilter&&) = default;

    // True when the value passes. Values are compared by their texts, as keys are grouped.
    bool filterValue(const CPivotValue& value) const;
    // Replaces the list (values are copied).
    void modifyFilter(const std::vector<std::pair<const CPivotValue*, bool>>& values);
    void setShown(const CPivotValue& value, bool shown);
    const std::vector<Entry>& getFilter() const { return m_entries; }
    bool hidesAny() const;
    void clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};

} // namespace orvanta::pivot
