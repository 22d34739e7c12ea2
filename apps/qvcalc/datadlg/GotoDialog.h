// CSGotoDialog: goes to a cell reference, a defined name, a printed page, a column or a row of
// the active sheet; the kind chosen last is kept for the next dialog of the process.
#pragma once

#include "apps/qvcalc/model/ranges/RangeList.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <functional>
#include <memory>

class CSDoc;
namespace cells {
class CTX;
}

enum : int {
    CSIDD_GOTO = 11315,
    CSIDC_GOTO_CELL = 1147,
    CSIDC_GOTO_NAME = 1148,
    CSIDC_GOTO_PAGE = 1149,
    CSIDC_GOTO_COLUMN = 1150,
    CSIDC_GOTO_ROW = 1151,
    CSIDC_GOTO_OTHER = 1152,
    CSIDC_GOTO_TARGET = 1153,
    CSIDC_GOTO_CAPTION1 = 1154,
    CSIDC_GOTO_CAPTION2 = 1155,
    CSMSG_GOTO_FAILED = 10052,
};

class CSGotoDialog : public CXHelpDialog {
public:
    // The sheet of the active spreadsheet view (null without one: every kind then fails).
    CSGotoDialog(CSDoc* sheet, cells::CTX& ctx, CWnd* parent);
    ~CSGotoDialog() override;

    // Selects and scrolls to the target (the view's select-and-scroll with flags 6); the
    // command sets it.
    std::function<void(const CSRangeNode& selection, int flags)> selectAndScroll;
    // The target of the last OK.
    const CSRangeNode* Selected() const { return m_selected.get(); }
    // Pagination runs of this dialog (at most one: the count is kept).
    int repaginations = 0;

    static int CurrentKindForTesting();
    static void ResetCurrentKindForTesting();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void ChooseKind(int kind);
    void ShowCaptions(int kind);
    std::unique_ptr<CSRangeNode> Target(const std::u16string& text);

    CSDoc* m_sheet;
    cells::CTX& m_ctx;
    int m_pageCount = -1;
    std::unique_ptr<CSRangeNode> m_selected;
};
