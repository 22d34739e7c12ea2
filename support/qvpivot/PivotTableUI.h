// The engine's user interface of a pivot table: the running and design states, the design
// state's layout areas painted on a paint device over a GDI DC, hit tests, field drag and drop
// between areas and the subtotal settings of fields.
#pragma once

#include "support/qvpivot/PivotTable.h"
#include "platform/win/WinDef.h"

namespace orvanta::pivot {

using IntPoint = types::CPoint<int>;
using IntRect = types::CRect<int>;

// Painting on a DC: the device does not own it.
class CWinPaintDevice {
public:
    explicit CWinPaintDevice(HDC dc) : m_dc(dc) {}
    HDC hdc() const { return m_dc; }
    void fillRect(const IntRect& r, COLORREF colour);
    void frameRect(const IntRect& r, COLORREF colour);
    // One line, centred vertically, clipped to the rectangle.
    void drawText(const IntRect& r, const CString& text, COLORREF colour, bool centred = false);

private:
    HDC m_dc;
};

// Field drag and drop between registered targets.
class CDDManager : public types::CObject {
public:
    ~CDDManager() override;
    void registerDropTarget(int id, const IntRect& rect);
    void clearDropTargets() { m_targets.clear(); }
    // Starts dragging an item of a source target; false when already dragging.
    bool startDragging(int sourceId, int index, IntPoint at);
    bool isDragging() const { return m_dragging; }
    // The target under the point while dragging, or -1.
    int onPoint(IntPoint at) const;
    // Ends the drag over the target under the point; -1 (and nothing moved) outside all targets.
    virtual int drop(IntPoint at);
    virtual void cancelDragging() { m_dragging = false; }

protected:
    // A drop of the dragged item (source target and index) on a target.
    virtual void onDrop(int sourceId, int index, int targetId, IntPoint at) = 0;

private:
    struct Target {
        int id;
        IntRect rect;
    };
    std::vector<Target> m_targets;
    bool m_dragging = false;
    int m_sourceId = -1;
    int m_sourceIndex = -1;
};

struct CPivotLayoutItem {
    int itemID = -1; // the layout area
    IntRect rect;
};

class CPivotTableUI : public CDDManager {
public:
    ~CPivotTableUI() override;

    void Attach(CBasePivotTable* table);
    void Detach();
    CBasePivotTable* attached() const { return m_table; }
    bool tableValid() const { return m_table && m_table->VOE(); }
    void SetRect(const IntRect& rect);
    const IntRect& rect() const { return m_rect; }

    bool isRunning() const { return m_running; }
    // Switch the state: recalculate when needed, refresh and notify. False without a valid table.
    bool run();
    bool design();

    virtual bool showRunUI(bool show);
    virtual bool showDesignUI(bool show);
    virtual void ShowUI(bool show) { m_shown = show; }
    bool isShown() const { return m_shown; }
    virtual void invalidateRect(const IntRect& twips);
    virtual void refreshRunUI() {}
    virtual void refreshDesignUI() {}
    // The design state: the four areas and their fields' buttons.
    virtual void Paint(CWinPaintDevice& device);

    // Design-state mouse handling (drag a field button to another area); true when used.
    virtual bool onMouseDown(IntPoint at, UINT keys, UINT buttons);
    virtual bool onMouseMove(IntPoint at, UINT keys, UINT buttons);
    virtual bool onMouseUp(IntPoint at, UINT keys, UINT buttons);
    virtual bool onMouseDblClk(IntPoint at, UINT keys, UINT buttons);

    CPivotField* fieldFromPoint(IntPoint at) const;
    // The layout area under a point, or null.
    const CPivotLayoutItem* itemFromPoint(IntPoint at) const;
    IntPoint remapPoint(IntPoint at) const { return at; }

    // Subtotal settings of a row field; the setters answer true when something changed.
    bool hasSubtotal(const CPivotField& field, int function) const;
    bool xorSubtotal(CPivotField& field, int function);
    bool isNoSubtotal(const CPivotField& field) const { return field.subtotals.type == CPivotFieldSubtotals::kNone; }
    bool isAutoSubtotal(const CPivotField& field) const { return field.subtotals.type == CPivotFieldSubtotals::kAutomatic; }
    bool setNoSubtotal(CPivotField& field);
    bool setAutoSubtotal(CPivotField& field);
    bool changeFieldOptions(CPivotField& field, const CString& caption, const CPivotFieldSubtotals& subtotals);
    // A calculated field's shown name and function; false (nothing changed) when both are equal
    // already or the function is unknown.
    bool changeFieldOptions(CPivotCalcField& field, const CString& name, int calcFunction);
    // The next update recomputes.
    void invalidatePivotTable();

protected:
    void onDrop(int sourceId, int index, int targetId, IntPoint at) override;

private:
    void layoutAreas();
    struct Button {
        int area;
        int index;
        IntRect rect;
    };

    CBasePivotTable* m_table = nullptr;
    IntRect m_rect;
    bool m_running = false;
    bool m_shown = false;
    CPivotLayoutItem m_items[kLayoutAreas];
    std::vector<Button> m_buttons;
};

} // namespace orvanta::pivot
