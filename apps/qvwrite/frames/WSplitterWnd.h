// CWSplitterWnd: the document window's splitter, drawn in the command bars' colours.
#pragma once

#include "platform/mfcui/Splitter.h"

class CWSplitterWnd : public CSplitterWnd {
public:
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
};
