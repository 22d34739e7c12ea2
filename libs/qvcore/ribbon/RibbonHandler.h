// The style handler of the ribbon: the ribbon bar with its application button, quick-access
// tool bar and right-hand controls, the ribbon preferences kept in the registry, the colour
// galleries, the Save-As and E-mail-As pages of the application menu, the framework's own tabs
// (drawing format, PDF, cloud folders) and the preference commands.
#pragma once

#include "libs/qvcore/ribbon/CommandHandlers.h"

class CXTPRibbonBar;
class CXTPControlGalleryItems;

namespace NSCommandHandler {

class IMP_ribbon : public IMP_UI_base {
public:
    explicit IMP_ribbon(CQVMDIFrame* frame = nullptr);

    BOOL CreateUI() override;
    void LoadIcons() override;
    BOOL CreateDrawingFormat() override;
    int CreatePDFViewerTab() override;
    int CreateCloudOpsTab() override;
    BOOL OnCreateControl(XTP_COMMANDBARS_CREATECONTROL* lpCreateControl) override;
    int OnCreateCommandBar(XTP_COMMANDBARS_CREATEBAR*) override { return 0; }
    void OnInitCommandsPopup(void* pPopupBar) override;
    void CreateGalleryItems() override;

    CXTPRibbonBar* GetRibbonBar() const { return m_pRibbonBar; }
    bool IsAnimationOn() const { return m_bAnimation; }
    bool IsClassicMenus() const { return m_bClassicMenus; }
    // The colour items of gallery 42310, 42315 or 42306; null for others.
    CXTPControlGalleryItems* GetColorItems(UINT nId) const;

protected:
    afx_msg void OnAnimation();
    afx_msg void OnUpdateAnimation(CCmdUI* pCmdUI);
    afx_msg void OnRightToLeft();
    afx_msg void OnUpdateRightToLeft(CCmdUI* pCmdUI);
    afx_msg void OnSkin(UINT nID);
    afx_msg void OnUpdateSkin(CCmdUI* pCmdUI);
    afx_msg void OnFontSize(UINT nID);
    afx_msg void OnUpdateFontSize(CCmdUI* pCmdUI);
    afx_msg void OnAutoResizeIcons();
    afx_msg void OnUpdateAutoResizeIcons(CCmdUI* pCmdUI);
    afx_msg void OnFrameTheme();
    afx_msg void OnUpdateFrameTheme(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEnabled(CCmdUI* pCmdUI);
    afx_msg void OnClassicMenus();
    afx_msg void OnUpdateClassicMenus(CCmdUI* pCmdUI);
    afx_msg void OnCustomize();
    afx_msg void OnCustomizeQuickAccess();
    afx_msg void OnTabChanged(tagNMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    static int SkinOfCommand(UINT nID);
    void Customize(int nPage);
    // Stores a preference (registry, or the portable file when there is one).
    static void Store(LPCWSTR lpszName, DWORD value);
    // A split button whose popup is a system page filled from the menu, headed by the label.
    CXTPControl* SystemPage(HMENU hMenu, UINT nLabel, int nId);

    CXTPRibbonBar* m_pRibbonBar = nullptr;
    CXTPControlGalleryItems* m_pColors[3] = {};
    bool m_bAnimation = true;
    bool m_bClassicMenus = false;
};

} // namespace NSCommandHandler
