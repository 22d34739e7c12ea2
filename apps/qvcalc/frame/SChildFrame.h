// CSChildFrame: the frame of one workbook window of the spreadsheet.
#pragma once

#include "libs/qvcore/frame/QVChildWnd.h"

class CSChildFrame : public CQVChildWnd {
    DECLARE_DYNCREATE(CSChildFrame)
public:
    CSChildFrame();
    ~CSChildFrame() override;
};
