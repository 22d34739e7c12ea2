// CSAdvancedFilterDialog: the advanced filter's dialog with its range boxes; a picking button
// shrinks the dialog to its box so that the user selects the range in the sheet (the frame sends
// the reference to the box), and a second click restores it.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

class CSFrameData;
struct CSFilterRequest;

enum : UINT {
    IDD_S_ADVANCED_FILTER = 11341,
    IDC_S_FILTER_LIST = 1338,
    IDC_S_FILTER_CRITERIA = 1339,
    IDC_S_FILTER_COPYTO_OPTION = 1340,
    IDC_S_FILTER_COPYTO = 1341,
    IDC_S_FILTER_PICK_LIST = 1342,
    IDC_S_FILTER_PICK_CRITERIA = 1343,
    IDC_S_FILTER_PICK_COPYTO = 1344,
    IDC_S_FILTER_COPYTO_EXTRA = 1345,
};

class CSAdvancedFilterDialog : public CXHelpDialog {
    DECLARE_DYNAMIC(CSAdvancedFilterDialog)
public:
    CSAdvancedFilterDialog(CWnd* parent, CSFilterRequest* request);
    ~CSAdvancedFilterDialog() override;

    // Shrinks the dialog to the box and its button (picking), or restores it.
    void TogglePicking(int boxId, int buttonId);
    // The copy-to box, its button and control 1345 follow the check box.
    void OnCopyToOption();
    // The full window rectangle the dialog returns to (screen coordinates).
    void SetFullRect(const RECT& r) { m_fullRect = r; }
    BOOL IsCollapsed() const { return m_collapsed; }
    // The frame data told which box takes the picked reference (the main window's when null).
    void SetFrameData(CSFrameData* data) { m_frameData = data; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CSFrameData* FrameData() const;

    BOOL m_collapsed = FALSE;
    RECT m_fullRect{0, 0, 0, 0};
    POINT m_pickOrigin{0, 0};
    CSFilterRequest* m_request;
    CSFrameData* m_frameData = nullptr;
};
