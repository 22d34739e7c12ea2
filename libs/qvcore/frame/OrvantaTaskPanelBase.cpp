#include "libs/qvcore/frame/OrvantaTaskPanelBase.h"

IMPLEMENT_DYNAMIC(COrvantaTaskPanelBase, CXTPTaskPanel)

COrvantaTaskPanelBase::COrvantaTaskPanelBase() = default;

COrvantaTaskPanelBase::~COrvantaTaskPanelBase() = default;
