#include "servers/qvchart/model/VariantHelpers.h"

#include "platform/com/OleAuto.h"
#include "servers/qvchart/public/QVChart.h"

#include <cmath>
#include <utility>

namespace qvchart {

bool VariantToText(const VARIANT& value, std::u16string& text)
{
    if (value.vt == VT_ERROR) {
        // A worksheet's error value shows as the worksheet shows it.
        static constexpr std::pair<LONG, const char16_t*> kErrors[] = {
            {qvErrNull, u"#NULL!"}, {qvErrDiv0, u"#DIV/0!"}, {qvErrValue, u"#VALUE!"}, {qvErrRef, u"#REF!"},
            {qvErrName, u"#NAME?"}, {qvErrNum, u"#NUM!"},    {qvErrNA, u"#N/A"}};
        for (const auto& [code, name] : kErrors)
            if (value.scode == QVErrorValueBase + code) {
                text = name;
                return true;
            }
        return false;
    }
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantChangeType(&copy, &value, 0, VT_BSTR)) || copy.vt != VT_BSTR)
        return false;
    text.assign(copy.bstrVal ? copy.bstrVal : u"", copy.bstrVal ? SysStringLen(copy.bstrVal) : 0);
    VariantClear(&copy);
    return true;
}

bool VariantToDouble(const VARIANT& value, double& number)
{
    number = 0.0;
    if (value.vt == VT_BSTR || value.vt == VT_ERROR)
        return false;
    VARIANT copy;
    VariantInit(&copy);
    if (FAILED(VariantChangeType(&copy, &value, 0, VT_R8)) || copy.vt != VT_R8)
        return false;
    if (!std::isfinite(copy.dblVal))
        return false;
    number = copy.dblVal;
    return true;
}

bool VariantToIndex(const VARIANT& value, LONG& index)
{
    index = 0;
    switch (value.vt) {
    case VT_I2:
        index = value.iVal;
        return true;
    case VT_I4:
        index = value.lVal;
        return true;
    case VT_UI1:
        index = value.bVal;
        return true;
    case VT_R4:
    case VT_R8: {
        const double d = value.vt == VT_R4 ? double(value.fltVal) : value.dblVal;
        if (!std::isfinite(d) || d >= 2147483648.0 || d <= -2147483649.0)
            return false;
        index = LONG(std::trunc(d));
        return true;
    }
    default:
        return false;
    }
}

} // namespace qvchart
