// The tip beside the font-name list: it shows a font's name drawn in that very font.
#pragma once

#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/Wnd.h"

class CQVTipWnd : public CWnd {
public:
    CQVTipWnd() = default;
    ~CQVTipWnd() override;

    using CWnd::Create;
    // A bordered pop-up without title or size; FALSE when it cannot be made.
    BOOL Create(CWnd* pParent);
    // Shows the text in the face of that name at the point, sized to the text plus 8 pixels,
    // without taking the activation. Nothing when the text is shown already.
    void ShowTips(CPoint point, const CString& text);
    const CString& GetText() const { return m_strText; }

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strText;
    CFont m_font;
};
