// The style handler of classic menus and tool bars: the font combos with their galleries, the
// fill, line, text and shadow colour popups, the tear-off shape popups, the drawing tool bars,
// the Save-As, E-mail-As and cloud-folder submenus, and the style and skin switches.
#pragma once

#include "libs/qvcore/ribbon/CommandHandlers.h"

class CXTPControl;
class CXTPControls;

namespace NSCommandHandler {

class IMP_toolbars : public IMP_UI_base {
public:
    explicit IMP_toolbars(CQVMDIFrame* frame = nullptr);

    BOOL CreateUI() override;
    void LoadIcons() override;
    BOOL CreateDrawingFormat() override;
    BOOL OnCreateControl(XTP_COMMANDBARS_CREATECONTROL* lpCreateControl) override;
    int OnCreateCommandBar(XTP_COMMANDBARS_CREATEBAR* lpCreateBar) override;
    void OnInitCommandsPopup(void* pPopupBar) override;

    BYTE GetStyleValue() const { return m_style; }

    // Whether "Check for updates" shows: FALSE when "hideUPDATES" is stored and is not "0";
    // -1 when it is not stored.
    static int UpdatesItemVisible();

protected:
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnSwitchToRibbon();
    afx_msg void OnSetStyle(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnGetStyle(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnSetSkin(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnGetSkin(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnToggleShadowBar();
    afx_msg void OnUpdateToggleShadowBar(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // A colour popup whose popup tool bar holds the controls; torn off under the title string
    // (0: no tear-off).
    CXTPControl* ColorPopup(std::initializer_list<std::pair<int, bool>> items, int selector, UINT nTitle, UINT nTearOffId);

    BYTE m_style = 0;
};

} // namespace NSCommandHandler
