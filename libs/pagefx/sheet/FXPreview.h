// The sheet's live preview of the working effect.
#pragma once

#include "platform/mfcui/StdControls.h"

class CFX;

class CFXPreview : public CStatic {
public:
    explicit CFXPreview(CFX* effect);
    ~CFXPreview() override;
    // Sets the effect's regenerate flag and repaints the whole preview.
    void Refresh();
    int m_nRefreshes = 0;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CFX* m_pFX;
};
