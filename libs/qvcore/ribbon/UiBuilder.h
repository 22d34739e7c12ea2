// The command bars of a main frame through its style handler: the ribbon handler or the classic
// tool-bar handler, made for the style the frame chose, behind the frame's builder seam.
#pragma once

#include "libs/qvcore/seams/Seams.h"

#include <memory>

namespace NSCommandHandler {
class IMP_UI_base;
}

namespace qvcore {

class CQVUiBuilder : public seams::UiBuilder {
public:
    CQVUiBuilder(CQVMDIFrame* frame, bool ribbon);
    ~CQVUiBuilder() override;

    BOOL CreateBars() override;
    void FinishBars1() override;
    void FinishBars2() override;
    int CreateCloudTab() override;
    int CreatePDFViewerTab() override;
    int CreateDrawingFormat() override;
    LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCreateCommandBar(WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    void SetShapesTypeToCreate(const BYTE flags[9]) override;
    BOOL CreateFieldBars() override;
    BOOL CreateLaunchBar() override;
    BOOL CreateImageBar() override;
    void InitPopup(void* popupBar) override;
    void* GetRibbonBar() override;
    void* GetShapesGalleryItems() override;

    NSCommandHandler::IMP_UI_base* GetHandler() const { return m_pHandler.get(); }

private:
    std::unique_ptr<NSCommandHandler::IMP_UI_base> m_pHandler;
    bool m_bRibbon;
};

} // namespace qvcore
