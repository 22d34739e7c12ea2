// The anchor of a drawing object in a text body: where the object stands in the text and how
// text wraps around it. Owned by the body; freed through Release.
#pragma once

#include "platform/win/WinDef.h"

class CTextBody;

class DrawingAnchor {
public:
    DrawingAnchor(CTextBody* body, int pos, int wrapMode) : m_pBody(body), m_nPos(pos), m_nWrap(wrapMode) {}
    virtual ~DrawingAnchor();
    virtual void Release();

    CTextBody* m_pBody;
    int m_nPos;
    // 3 text flows around the object, 4 text stays above and below it.
    int m_nWrap;
    // The drawing object's hidden flag, as the layout reads it.
    BOOL m_bHidden = FALSE;
};
