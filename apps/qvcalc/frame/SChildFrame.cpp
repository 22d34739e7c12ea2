#include "apps/qvcalc/frame/SChildFrame.h"

IMPLEMENT_DYNCREATE(CSChildFrame, CQVChildWnd)

CSChildFrame::CSChildFrame() = default;
CSChildFrame::~CSChildFrame() = default;
