#include "libs/qvctrls/edit/MetricEdit.h"

#include "platform/win/SysInfo.h"

namespace QVComCtrl {

IMPLEMENT_DYNAMIC(CMetricEdit, CEdit)

BEGIN_MESSAGE_MAP(CMetricEdit, CEdit)
    ON_WM_CHAR()
END_MESSAGE_MAP()

CMetricEdit::CMetricEdit() = default;
CMetricEdit::~CMetricEdit() = default;

void CMetricEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Read on every key, so a change of the user's locale applies at once.
    WCHAR separator[8] = {};
    const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
    const bool isSeparator = n == 2 && nChar == UINT(separator[0]);
    if ((nChar >= u'0' && nChar <= u'9') || nChar == 8 || isSeparator)
        CEdit::OnChar(nChar, nRepCnt, nFlags);
}

} // namespace QVComCtrl
