// The measurement edit box: typing is limited to digits, backspace and the user's decimal
// separator (when it is one character). Pasted or program-set text is not filtered.
#pragma once

#include "platform/mfcui/StdControls.h"

namespace QVComCtrl {

class CMetricEdit : public CEdit {
    DECLARE_DYNAMIC(CMetricEdit)
public:
    CMetricEdit();
    ~CMetricEdit() override;

    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

    DECLARE_MESSAGE_MAP()
};

} // namespace QVComCtrl
