// Values the engine groups and aggregates. The type numbers are those stored in files:
// 0 empty, 1 text, 2 number, 3 currency, 4 integer.
#pragma once

#include "support/qvpivot/PivotString.h"

#include <memory>
#include <vector>

namespace orvanta::pivot {

using types::CString;

enum PivotValueType { kEmptyValue = 0, kTextValue = 1, kDoubleValue = 2, kCurrencyValue = 3, kIntValue = 4 };

class CPivotValue : public types::CObject {
public:
    ~CPivotValue() override;
    virtual int getType() const = 0;
    // The displayed text: empty for an empty value, numbers in their shortest exact form.
    virtual CString toString() const = 0;
    // 0 for empty values and for texts.
    virtual double toDouble() const = 0;
    virtual std::unique_ptr<CPivotValue> clone() const = 0;
    bool isNumber() const { return getType() >= kDoubleValue; }
    // Same type and same value (texts compared exactly).
    bool isEqual(const CPivotValue& other) const;
};

class CEmptyPivotValue final : public CPivotValue {
public:
    int getType() const override { return kEmptyValue; }
    CString toString() const override { return CString(); }
    double toDouble() const override { return 0; }
    std::unique_ptr<CPivotValue> clone() const override { return std::make_unique<CEmptyPivotValue>(); }
};

class CTextPivotValue final : public CPivotValue {
public:
    explicit CTextPivotValue(CString text) : m_text(std::move(text)) {}
    int getType() const override { return kTextValue; }
    CString toString() const override { return m_text; }
    double toDouble() const override { return 0; }
    std::unique_ptr<CPivotValue> clone() const override { return std::make_unique<CTextPivotValue>(m_text); }

private:
    CString m_text;
};

class CDblPivotValue : public CPivotValue {
public:
    explicit CDblPivotValue(double value) : m_value(value) {}
    int getType() const override { return kDoubleValue; }
    CString toString() const override;
    double toDouble() const override { return m_value; }
    std::unique_ptr<CPivotValue> clone() const override { return std::make_unique<CDblPivotValue>(m_value); }

protected:
    double m_value;
};

class CCurrencyPivotValue final : public CDblPivotValue {
public:
    using CDblPivotValue::CDblPivotValue;
    int getType() const override { return kCurrencyValue; }
    std::unique_ptr<CPivotValue> clone() const override { return std::make_unique<CCurrencyPivotValue>(m_value); }
};

class CIntPivotValue final : public CDblPivotValue {
public:
    using CDblPivotValue::CDblPivotValue;
    int getType() const override { return kIntValue; }
    std::unique_ptr<CPivotValue> clone() const override { return std::make_unique<CIntPivotValue>(m_value); }
};

// A value of a stored type with its number or text; an unknown type gives an empty value.
std::unique_ptr<CPivotValue> MakePivotValue(int type, double number, const CString& text);
// Shortest text that reads back as the same double ("3", "0.1", "1e+20").
CString FormatPivotNumber(double value);

using CPivotValueList = std::vector<std::unique_ptr<CPivotValue>>;

} // namespace orvanta::pivot
