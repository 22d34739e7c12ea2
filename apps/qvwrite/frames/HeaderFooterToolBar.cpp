#include "apps/qvwrite/frames/HeaderFooterToolBar.h"

IMPLEMENT_DYNCREATE(CWXTPHeaderFooterToolBar, CXTPToolBar)

CWXTPHeaderFooterToolBar::CWXTPHeaderFooterToolBar() = default;

CWXTPHeaderFooterToolBar::~CWXTPHeaderFooterToolBar() = default;
