#include "libs/qvcore/ribbon/UiBuilder.h"

#include "libs/qvcore/ribbon/RibbonHandler.h"
#include "libs/qvcore/ribbon/ToolbarsHandler.h"

namespace qvcore {

CQVUiBuilder::CQVUiBuilder(CQVMDIFrame* frame, bool ribbon) : m_bRibbon(ribbon)
{
    if (ribbon)
        m_pHandler = std::make_unique<NSCommandHandler::IMP_ribbon>(frame);
    else
        m_pHandler = std::make_unique<NSCommandHandler::IMP_toolbars>(frame);
}

CQVUiBuilder::~CQVUiBuilder() = default;

BOOL CQVUiBuilder::CreateBars() { return m_pHandler->CreateUI(); }
void CQVUiBuilder::FinishBars1() { m_pHandler->LoadIcons(); }
void CQVUiBuilder::FinishBars2() { m_pHandler->OnUICreated(); }
int CQVUiBuilder::CreateCloudTab() { return m_pHandler->CreateCloudOpsTab(); }
int CQVUiBuilder::CreatePDFViewerTab() { return m_pHandler->CreatePDFViewerTab(); }
int CQVUiBuilder::CreateDrawingFormat() { return m_pHandler->CreateDrawingFormat(); }

LRESULT CQVUiBuilder::OnCreateControl(WPARAM, LPARAM lParam)
{
    return m_pHandler->OnCreateControl(reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam));
}

LRESULT CQVUiBuilder::OnCreateCommandBar(WPARAM, LPARAM lParam)
{
    return m_pHandler->OnCreateCommandBar(reinterpret_cast<XTP_COMMANDBARS_CREATEBAR*>(lParam));
}

BOOL CQVUiBuilder::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return m_pHandler->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CQVUiBuilder::SetShapesTypeToCreate(const BYTE flags[9]) { m_pHandler->GetGalleries().SetCategories(flags); }
BOOL CQVUiBuilder::CreateFieldBars() { return m_pHandler->CreateFieldBars(); }
BOOL CQVUiBuilder::CreateLaunchBar() { return m_pHandler->CreateLaunchBar(); }
BOOL CQVUiBuilder::CreateImageBar() { return m_pHandler->CreateImageBar(); }
void CQVUiBuilder::InitPopup(void* popupBar) { m_pHandler->OnInitCommandsPopup(popupBar); }

void* CQVUiBuilder::GetRibbonBar()
{
    return m_bRibbon ? static_cast<NSCommandHandler::IMP_ribbon*>(m_pHandler.get())->GetRibbonBar() : nullptr;
}

void* CQVUiBuilder::GetShapesGalleryItems()
{
    return m_pHandler->GetGalleries().GetItems(CQVDrawingGalleries::IdShapes);
}

} // namespace qvcore
