// CSMarginsPage: the default page margins of new sheets as four texts in the application's unit.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>
#include <string_view>

enum : int {
    CSIDD_MARGINS_PAGE = 11319,
    CSIDC_MARGIN_LEFT = 1079,
    CSIDC_MARGIN_RIGHT = 1081,
    CSIDC_MARGIN_TOP = 1082,
    CSIDC_MARGIN_BOTTOM = 1083,
    CSIDC_MARGIN_UNIT_LABEL = 1127,
};

class CSMarginsPage : public CXHelpPropertyPage {
public:
    explicit CSMarginsPage(bool metric = false);
    CString top, left, right, bottom;
    bool initialised = false;

    // A margin in px as the owner shows it: hundredths of an inch or tenths of a millimetre
    // as "%g" of inches or centimetres, then the unit suffix.
    static std::u16string FormatMargin(int pixels, bool metric, std::u16string_view suffix);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    bool m_metric;
};
