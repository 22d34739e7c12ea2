// CSAdvancedFilterDialog: the list range, the criteria range and an optional destination of the
// advanced filter, each typed or picked from the sheet with the dialog collapsed.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <memory>

class CCRef;
class CSDoc;
class CSFrameData;

enum : int {
    CSIDD_ADVANCED_FILTER = 11341,
    CSIDC_ADV_LIST = 1338,
    CSIDC_ADV_CRITERIA = 1339,
    CSIDC_ADV_COPY = 1340,
    CSIDC_ADV_DESTINATION = 1341,
    CSIDC_ADV_PICK_LIST = 1342,
    CSIDC_ADV_PICK_CRITERIA = 1343,
    CSIDC_ADV_PICK_DESTINATION = 1344,
    CSIDC_ADV_COPY_FORMATS = 1345,
};

class CSAdvancedFilterDialog : public CXHelpDialog {
public:
    CSAdvancedFilterDialog(CWnd* parent, CSDoc& sheet);
    ~CSAdvancedFilterDialog() override;

    // The text proposed for the list range (the view's selection printed).
    CString proposedList;
    // Results after OK (the caller's).
    std::unique_ptr<CCRef> listRange, criteriaRange, destination;
    // The copies take the looks of the cells they copy (only with a destination).
    bool copyFormats = false;

    void OnCopyChanged();
    // Collapses around the edit of a pick button (without caption; the frame sends the sheet's
    // selection to that edit), or expands again.
    void TogglePick(int button);
    bool IsCollapsed() const { return m_collapsed; }
    // The window rectangle the dialog returns to (set when the dialog starts).
    void SetFullRect(const RECT& r) { m_saved = r; }
    // The frame data told which edit takes a picked reference (the main window's when null).
    void SetFrameData(CSFrameData* data) { m_frameData = data; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // One reference from the edit (a block unless a single cell will do); null after the
    // edit's message.
    std::unique_ptr<CCRef> ReadRange(int edit, UINT message, bool blockNeeded);

    CSFrameData* FrameData() const;

    CSDoc& m_sheet;
    CSFrameData* m_frameData = nullptr;
    RECT m_saved{};
    POINT m_anchor{};
    bool m_collapsed = false;
    int m_pickEdit = 0;
    int m_pickButton = 0; // the destination's button is not at the others' distance from its edit
};
