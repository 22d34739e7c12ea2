// The task pane every main frame shows first: links to the recent files, the save-as formats,
// and the recent folders to open from and to save into. It keeps nothing of its own and is
// refilled from the application when the application tells it of a change.
#pragma once

#include "libs/qvcore/panes/PaneBase.h"

class CQVApp;

class CQVRecentFFPane : public COrvantaPaneBase {
public:
    // Item ids of the panel.
    enum : UINT {
        IdClearFiles = 100,
        IdFirstFile = 101,
        IdClearOpenFolders = 200,
        IdClearSaveFolders = 300,
        IdFirstFormat = 400,
        IdExportPdf = 45080,
    };
    enum : UINT { GroupFiles = 0, GroupSaveAs = 1, GroupOpenFolders = 2, GroupSaveFolders = 3 };

    CQVRecentFFPane() = default;
    ~CQVRecentFFPane() override;

    using CWnd::Create;
    // The pane window (caption string 23377) with its panel, all groups filled; 0 when the
    // window cannot be made.
    int Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

    void notify(CXTPMDIFrameWnd* frame, int code, void* param) override;
    void onActivate() override {}
    void onDeactivate() override {}

    COrvantaTaskPanelBase& GetPanel() { return m_panel; }
    // What a click on the item does.
    void OnItemClick(UINT id, const CString& tooltip);

    // The drive, folder, name and extension of a path ("\\" and "/" both separate).
    static void SplitPath(const CString& path, CString& drive, CString& dir, CString& name, CString& ext);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnTaskPanelNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void FillAll();
    void FillRecentFiles();
    void FillRecentFolders(UINT group, UINT base);
    void FillSaveAs();
    CXTPTaskPanelGroup* Group(UINT id) { return m_panel.FindGroup(id); }
    CQVApp* App() const;

    COrvantaTaskPanelBase m_panel;
};
