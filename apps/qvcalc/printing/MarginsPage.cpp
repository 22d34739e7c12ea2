/*
 * Shows margins as text: FormatMargin makes a margin's text from pixels, and the page exchanges
 * four such texts unparsed with its edits.
 */
#include "apps/qvcalc/printing/MarginsPage.h"

#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"

#include <cstdio>

CSMarginsPage::CSMarginsPage(bool metric) : CXHelpPropertyPage(CSIDD_MARGINS_PAGE), m_metric(metric) {}

std::u16string CSMarginsPage::FormatMargin(int pixels, bool metric, std::u16string_view suffix)
{
    const long long p = (long long)pixels * (metric ? 254 : 100);
    // Rounds to the nearest hundredth, halves away from zero: 72 px give 75 and "0.75", or 191 and
    // "1.91" in metric.
    const long long v = p >= 0 ? (p + 48) / 96 : -((-p + 48) / 96);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", double(v) / 100.0);
    std::u16string out;
    for (const char* c = buffer; *c; ++c)
        out += char16_t(*c);
    return out + std::u16string(suffix);
}

BOOL CSMarginsPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    CString units, name, label;
    units.LoadString(m_metric ? 10144 : 10143);
    AfxExtractSubString(name, units.GetString(), 0, u'\n');
    GetDlgItemText(CSIDC_MARGIN_UNIT_LABEL, label);
    // Appends the unit's name, the first line of the unit string, to the label's own text, so this
    // must run once per window.
    SetDlgItemText(CSIDC_MARGIN_UNIT_LABEL, (std::u16string(label.GetString()) + u" (" + name.GetString() + u")").c_str());
    // Stays false for a page whose window was never created.
    initialised = true;
    return TRUE;
}

void CSMarginsPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, CSIDC_MARGIN_TOP, top);
    DDX_Text(pDX, CSIDC_MARGIN_LEFT, left);
    DDX_Text(pDX, CSIDC_MARGIN_RIGHT, right);
    DDX_Text(pDX, CSIDC_MARGIN_BOTTOM, bottom);
}
