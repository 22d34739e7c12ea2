// The display unit of a locale (centimetres or inches), or the one a host names.
#pragma once

#include "platform/mfc/CString.h"

class CAttributeSupport;

class CLocaleInfo {
public:
    // Reads the locale's measurement system (Update without a host).
    explicit CLocaleInfo(DWORD locale = 1024);
    CLocaleInfo(const CLocaleInfo&) = default;
    CLocaleInfo& operator=(const CLocaleInfo&) = default;

    double Unit2Pt(double x) const { return x * m_unit2pt; }
    double Pt2Unit(double x) const { return x * m_pt2unit; }
    const CString& UnitName() const { return m_unitName; }

    // The locale's unit; then the host's "UnitName" and "Pt2Unit" when it has both and the
    // name is a string. A null or empty host keeps the locale's unit.
    void Update(const CAttributeSupport* host);

private:
    DWORD m_locale;
    double m_pt2unit = 1.0 / 72;
    double m_unit2pt = 72;
    CString m_unitName;
};
