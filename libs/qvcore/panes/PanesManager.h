// The task-pane area of a main frame: one docking pane that shows one registered pane at a
// time, a menu of the panes on a click on it, the closed state kept in the profile, and the
// application's notifications passed on to the panes.
#pragma once

#include "libs/qvcore/panes/PaneBase.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfcui/Menu.h"
#include "support/qvtool/docking/DockingPaneManager.h"

#include <map>
#include <string>

class CQVMDIFrame;

class COrvantaPanesManager : public qvcore::seams::PanesManager {
public:
    COrvantaPanesManager();
    // Stores the closed state, then destroys the registered panes.
    ~COrvantaPanesManager() override;
    COrvantaPanesManager(const COrvantaPanesManager&) = delete;
    COrvantaPanesManager& operator=(const COrvantaPanesManager&) = delete;

    // Docks the area on the frame, shows the recent files and folders pane and applies the
    // stored closed state; false when the docking pane cannot be made.
    bool init(CXTPMDIFrameWnd* frame);
    // Registers the pane under its name; false for a null pane, an empty or a taken name.
    bool addPane(COrvantaPaneBase* pane);
    // Unregisters without destroying; false for an unknown name or the shown pane.
    bool removePane(const CString& name);
    bool removePane(COrvantaPaneBase* pane);
    // Shows the pane (registering it first when needed).
    bool activatePane(COrvantaPaneBase* pane);
    bool activatePane(const CString& name);
    COrvantaPaneBase* getActivePane() const { return m_pActive; }
    // Forgets every pane (none destroyed) and shows none.
    void clearAll();
    int isPaneClosed() const;
    void showPanes(int show);
    void notifyPanes(CXTPMDIFrameWnd* frame, const PaneNotify* notify);
    void notifyActivePane(CXTPMDIFrameWnd* frame, const PaneNotify* notify);
    void onThemeChanged(CXTPMDIFrameWnd* frame);
    void onStyleChanged(CXTPMDIFrameWnd* frame);
    // Code 5 (a click on the area) opens the pane menu; 1 for the others.
    LRESULT OnDockingPaneNotifyCode(WPARAM code, LPARAM param, CXTPMDIFrameWnd* frame);

    CXTPDockingPaneManager* GetDockingPaneManager() { return &m_docking; }
    CXTPDockingPane* GetDockingPane() const { return m_pPane; }
    // The registered panes in name order.
    std::vector<COrvantaPaneBase*> GetPanes() const;

    // The frame's seam.
    bool Init(CQVMDIFrame* frame) override;
    LRESULT OnDockingPaneNotify(WPARAM wParam, LPARAM lParam, CQVMDIFrame* frame) override;
    void OnSetPreviewMode(BOOL preview) override;
    BOOL IsPaneClosed() override { return isPaneClosed(); }
    void ShowPanes(BOOL show) override { showPanes(show); }
    void Notify(CQVMDIFrame* frame, WPARAM wParam, LPARAM notification) override;

    static constexpr UINT kDockingPaneId = 1;

protected:
    void initCommonPanes(CXTPMDIFrameWnd* frame);
    COrvantaPaneBase* createRecentFFPane(CXTPMDIFrameWnd* frame);
    // A spelling pane without a speller of its own (child 124) and a grammar pane (125).
    COrvantaPaneBase* createSpellPane(CXTPMDIFrameWnd* frame);
    COrvantaPaneBase* createGrammarPane(CXTPMDIFrameWnd* frame);
    void LoadFromRegistry();
    void SaveToRegistry();
    LRESULT processMenu(const XTP_DOCKINGPANE_CLICK* click, CXTPMDIFrameWnd* frame);
    // One entry per pane in name order (ids 1, 2, ...), "&" doubled, the shown pane checked.
    void buildPaneMenu(CMenu& menu) const;

private:
    // Ordinal order of the UTF-16 units.
    struct NameLess {
        bool operator()(const CString& a, const CString& b) const
        {
            return std::u16string_view(a.GetString(), size_t(a.GetLength())) <
                   std::u16string_view(b.GetString(), size_t(b.GetLength()));
        }
    };
    std::map<CString, COrvantaPaneBase*, NameLess> m_panes;
    COrvantaPaneBase* m_pActive = nullptr;
    CXTPDockingPaneManager m_docking;
    CXTPDockingPane* m_pPane = nullptr;
};
