// The format properties task pane: the selection's format as a property grid (the number
// format, background, alignment, wrapping and the cell engine's five attribute flags); each
// change goes at once to the active sheet view's selection as a format with that one attribute.
#pragma once

#include "apps/qvcalc/model/formats/Format.h"
#include "libs/qvcore/panes/NumFPanePart.h"
#include "libs/qvcore/panes/PaneBase.h"
#include "support/qvtool/propertygrid/PropertyGrid.h"

#include <functional>

class COrvantaPanesManager;

// Pane notifications of the format pane: the selection's display format (data: a CSFormat),
// and the colour-only grid (data: where the colour item is returned).
enum : int { PaneNotifySelectionFormat = 201, PaneNotifyColorGrid = 202 };

class CSPropertiesPane : public COrvantaPaneBase, public CNumFPanePartSiteBase {
public:
    enum : UINT {
        IdBackground = 100,
        IdHAlign = 101,
        IdVAlign = 102,
        IdWrap = 103,
        IdFirstFlag = 104, // 104-108: the engine's attribute bits 0, 1, 3, 4 and 2
        IdLastFlag = 108,
        IdColorOnly = 1,
    };
    static constexpr COLORREF kDefaultColor = 0x0080C0FF; // RGB 255, 192, 128

    // Where the formats go: the one attribute changed, or a number format in the engine part.
    using ApplyHook = std::function<void(const CSFormat&)>;

    CSPropertiesPane();
    ~CSPropertiesPane() override;

    using CWnd::Create;
    // The hidden pane window (title 10678) with its grid and content; FALSE when the window
    // cannot be made.
    BOOL Create(const RECT& rect, CWnd* parent, UINT nID);

    void notify(CXTPMDIFrameWnd* frame, int code, void* param) override;
    void onActivate() override {}
    void onDeactivate() override {}

    // The number-format part's site.
    void applyNumberFormat(const CCNumberFormat& format) override;
    CXTPPropertyGridItem* getParentItem() override { return m_category; }
    int getBaseID() override { return 0; }
    void getNumberFormat(CCNumberFormat& format) override;

    // Null: the main frame's current sheet view applies them to its selection.
    void SetApplyHook(ApplyHook hook) { m_apply = std::move(hook); }
    CXTPPropertyGrid& GetGrid() { return m_grid; }
    const CSFormat& GetCurrentFormat() const { return m_current; }
    // A changed item's format (the grid's value-changed notification); false for an item that
    // applies nothing.
    bool ApplyItem(CXTPPropertyGridItem* item);

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnGridNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void BuildGrid();
    void TakeFormat(const CSFormat& format);
    void Apply(const CSFormat& format);

    CXTPPropertyGrid m_grid;
    CNumFPanePart m_numberPart;
    CSFormat m_current;
    CXTPPropertyGridItem* m_category = nullptr;
    COLORREF m_background = kDefaultColor;
    int m_hAlign = 0;
    int m_vAlign = 0;
    BOOL m_wrap = FALSE;
    BOOL m_flags[5] = {FALSE, FALSE, FALSE, FALSE, FALSE};
    ApplyHook m_apply;
};

// The main frame's format pane, registered with its panes manager; nothing without a frame
// window, and a pane whose window cannot be made or whose name is taken is dropped.
void CreatePropertiesPane(CXTPMDIFrameWnd* frame, COrvantaPanesManager& panes);
