/*
 * Chooses the unit in which lengths are shown and keeps its name with two reciprocal factors to
 * and from points. Update first sets the locale's unit and then lets a host replace it, so a
 * rejected host answer leaves a complete unit behind.
 */
#include "libs/qvdialogs/units/LocaleInfo.h"

#include "libs/qvdialogs/setup/LangText.h"
#include "libs/qvdialogs/units/AttributeSupport.h"
#include "platform/com/OleAuto.h"
#include "platform/win/SysInfo.h"

namespace {

struct Unit {
    UINT nameId;
    // Units per point: 72 points times 2.54 / 72 are 2.54 cm.
    double pt2unit;
};
// Indexed by the locale's measurement system: 0 metric, 1 U.S.
constexpr Unit kUnits[2] = {{16603, 2.54 / 72}, {16602, 1.0 / 72}};

} // namespace

CLocaleInfo::CLocaleInfo(DWORD locale) : m_locale(locale) { Update(nullptr); }

void CLocaleInfo::Update(const CAttributeSupport* host)
{
    // Inches remain when the locale can't be read or answers anything but "0".
    int index = 1;
    WCHAR buffer[128] = {};
    if (GetLocaleInfoW(m_locale, LOCALE_IMEASURE, buffer, 128) > 0) {
        if (buffer[0] == u'0' && buffer[1] == 0)
            index = 0;
    }
    m_pt2unit = kUnits[index].pt2unit;
    m_unit2pt = 1 / m_pt2unit;
    m_unitName = qvdialogs::LoadLangText(kUnits[index].nameId);

    if (host == nullptr || !host->ready() || !host->HasValue(u"UnitName") || !host->HasValue(u"Pt2Unit"))
        return;
    VARIANT name;
    VariantInit(&name);
    if (SUCCEEDED(host->QueryValue(u"UnitName", name)) && name.vt == VT_BSTR) {
        // A factor of 0 would make every length infinite: the locale's stays then.
        const double factor = host->QueryValueF(u"Pt2Unit", m_pt2unit);
        if (factor != 0) {
            // Both factors and the name change together, so the name can't end up beside another
            // unit's factor.
            m_pt2unit = factor;
            m_unit2pt = 1 / m_pt2unit;
            m_unitName = name.bstrVal ? CString(name.bstrVal) : CString();
        }
    }
    VariantClear(&name);
}
