/*
 * Lays out, paints and handles the mouse for the design surface of a pivot table, with four areas
 * holding one button per field. layoutAreas computes the rectangles that painting, hit tests and
 * drop targets share, so it has to run again after fields move or the surface changes size. A
 * press on a button starts a drag carrying area and index, and the release goes through drop to
 * onDrop, which moves the field in the table. Subtotal and option changes edit the field directly
 * and then invalidate the table. run and design switch between the two modes.
 */
#include "support/qvpivot/PivotTableUI.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/WinError.h"

#include <algorithm>

namespace orvanta::pivot {

namespace {

constexpr COLORREF kAreaFill = RGB(0xF2, 0xF5, 0xFA);
constexpr COLORREF kAreaFrame = RGB(0x7F, 0x9D, 0xB9);
constexpr COLORREF kButtonFill = RGB(0xDD, 0xE6, 0xF3);
constexpr COLORREF kButtonFrame = RGB(0x40, 0x5F, 0x8A);
constexpr COLORREF kHintText = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kText = RGB(0, 0, 0);
constexpr int kButtonHeight = 20;
constexpr int kGap = 4;

// Indexed by the layout area constants: row, column, page, data.
const char16_t* const kHints[kLayoutAreas] = {u"Drop row fields here", u"Drop column fields here",
                                              u"Drop page fields here", u"Drop data items here"};

} // namespace

void CWinPaintDevice::fillRect(const IntRect& r, COLORREF colour)
{
    // The brush must be selected out of the device context before it is deleted. For a rectangle
    // from 0 to 10, the call below gets 11 and fills pixels 0 to 9, the same extent that frameRect
    // outlines.
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ oldBrush = SelectObject(m_dc, brush);
    HGDIOBJ oldPen = SelectObject(m_dc, GetStockObject(NULL_PEN));
    // Rectangle leaves out the right and bottom edges with a null pen.
    Rectangle(m_dc, r.left, r.top, r.right + 1, r.bottom + 1);
    SelectObject(m_dc, oldPen);
    SelectObject(m_dc, oldBrush);
    DeleteObject(brush);
}

void CWinPaintDevice::frameRect(const IntRect& r, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(m_dc, pen);
    HGDIOBJ oldBrush = SelectObject(m_dc, GetStockObject(NULL_BRUSH));
    Rectangle(m_dc, r.left, r.top, r.right, r.bottom);
    SelectObject(m_dc, oldBrush);
    SelectObject(m_dc, oldPen);
    DeleteObject(pen);
}

void CWinPaintDevice::drawText(const IntRect& r, const CString& text, COLORREF colour, bool centred)
{
    if (text.empty())
        return;
    // The saved state brings back the clip region, background mode and text colour. The clip keeps
    // long text inside its rectangle.
    const int saved = SaveDC(m_dc);
    IntersectClipRect(m_dc, r.left, r.top, r.right, r.bottom);
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, colour);
    HGDIOBJ oldFont = SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(m_dc, text.str().c_str(), int(text.length()), &size);
    // Text wider than the rectangle starts at the left edge, so its beginning stays visible; a
    // text 60 wide in a width of 100 starts 20 from the left.
    const int x = centred ? r.left + std::max(0, (r.width() - size.cx) / 2) : r.left + 3;
    const int y = r.top + (r.height() - size.cy) / 2;
    TextOutW(m_dc, x, y, text.str().c_str(), int(text.length()));
    SelectObject(m_dc, oldFont);
    RestoreDC(m_dc, saved);
}

CDDManager::~CDDManager() = default;

void CDDManager::registerDropTarget(int id, const IntRect& rect)
{
    m_targets.push_back({id, rect});
}

// A drag in progress is not replaced: a second start returns false and leaves the first source in
// place.
bool CDDManager::startDragging(int sourceId, int index, IntPoint)
{
    if (m_dragging)
        return false;
    m_dragging = true;
    m_sourceId = sourceId;
    m_sourceIndex = index;
    return true;
}

int CDDManager::onPoint(IntPoint at) const
{
    if (!m_dragging)
        return -1;
    // The first registered target containing the point wins, edges included. Without a drag the
    // answer is -1 wherever the point lies.
    for (const auto& t : m_targets)
        if (t.rect.contains(at))
            return t.id;
    return -1;
}

int CDDManager::drop(IntPoint at)
{
    // The target has to be looked up before m_dragging is cleared, since onPoint answers -1
    // afterwards. The flag is cleared before onDrop, so the handler already sees the drag as
    // ended.
    const int target = onPoint(at);
    const bool was = m_dragging;
    m_dragging = false;
    if (was && target >= 0)
        onDrop(m_sourceId, m_sourceIndex, target, at);
    return target;
}

CPivotTableUI::~CPivotTableUI() = default;

void CPivotTableUI::Attach(CBasePivotTable* table)
{
    m_table = table;
    layoutAreas();
}

// Ends a running drag and clears the buttons, whose area and index refer to the table being let
// go.
void CPivotTableUI::Detach()
{
    cancelDragging();
    m_table = nullptr;
    m_buttons.clear();
}

void CPivotTableUI::SetRect(const IntRect& rect)
{
    m_rect = rect;
    layoutAreas();
}

bool CPivotTableUI::run()
{
    if (!tableValid())
        return false;
    // The table is brought up to date before any mode change, so a failed query leaves the current
    // mode and its UI as they were.
    if (FAILED(m_table->update()))
        return false;
    m_running = true;
    showDesignUI(false);
    showRunUI(true);
    refreshRunUI();
    return true;
}

bool CPivotTableUI::design()
{
    if (!tableValid())
        return false;
    m_running = false;
    showRunUI(false);
    showDesignUI(true);
    refreshDesignUI();
    return true;
}

bool CPivotTableUI::showRunUI(bool)
{
    return tableValid();
}

bool CPivotTableUI::showDesignUI(bool)
{
    return tableValid();
}

void CPivotTableUI::invalidateRect(const IntRect&) {}

// For a surface 300 wide and 200 high at the origin, the split is at 100: pages take 0 to 28 down,
// columns 32 to 60 from x 100, rows the body from 64 at x 0 to 96, and data the body from x 100.
// std::max keeps a body from ending above its top on a short surface.
void CPivotTableUI::layoutAreas()
{
    const IntRect& r = m_rect;
    const int w = r.width();
    const int split = r.left + w / 3;
    m_items[liPage] = {liPage, {r.left, r.top, r.right, r.top + kButtonHeight + 2 * kGap}};
    const int colTop = m_items[liPage].rect.bottom + kGap;
    m_items[liColumn] = {liColumn, {split, colTop, r.right, colTop + kButtonHeight + 2 * kGap}};
    const int bodyTop = m_items[liColumn].rect.bottom + kGap;
    m_items[liRow] = {liRow, {r.left, bodyTop, split - kGap, std::max(bodyTop, r.bottom)}};
    m_items[liData] = {liData, {split, bodyTop, r.right, std::max(bodyTop, r.bottom)}};
    // Targets are registered anew on each layout, so the old ones must go first or they would pile
    // up with every paint. Their ids are the area constants, which onDrop passes on to moveField.
    clearDropTargets();
    for (const auto& item : m_items)
        registerDropTarget(item.itemID, item.rect);
    // Cleared before the test for a table, so no button outlives its field list when the table is
    // gone.
    m_buttons.clear();
    if (!m_table)
        return;
    for (int area = 0; area < kLayoutAreas; ++area) {
        const IntRect& a = m_items[area].rect;
        const bool across = area == liPage || area == liColumn;
        int x = a.left + kGap, y = a.top + kGap;
        for (int i = 0; i < m_table->getFieldsCount(area); ++i) {
            // Page and column buttons run to the right in steps of 104; row and data buttons fill
            // the area's width and go down in steps of 24.
            const int width = across ? 100 : a.width() - 2 * kGap;
            m_buttons.push_back({area, i, {x, y, x + width, y + kButtonHeight}});
            if (across)
                x += width + kGap;
            else
                y += kButtonHeight + kGap;
        }
    }
}

void CPivotTableUI::Paint(CWinPaintDevice& device)
{
    // Fields can be changed on the table without this class being told, so the buttons are laid
    // out afresh before painting.
    layoutAreas();
    for (int area : {liPage, liColumn, liRow, liData}) {
        const IntRect& a = m_items[area].rect;
        device.fillRect(a, kAreaFill);
        device.frameRect(a, kAreaFrame);
        if (!m_table || m_table->getFieldsCount(area) == 0)
            device.drawText(a, kHints[area], kHintText, true);
    }
    if (!m_table)
        return;
    for (const auto& b : m_buttons) {
        device.fillRect(b.rect, kButtonFill);
        device.frameRect(b.rect, kButtonFrame);
        const CPivotField* f = m_table->getField(b.area, b.index);
        CString text = f ? f->label() : CString();
        // The cast relies on the data area holding CPivotCalcField objects. A function outside the
        // known range leaves the bare label.
        if (b.area == liData && f) {
            static const char16_t* const names[] = {u"Sum",      u"Count",       u"Average", u"Max",
                                                    u"Min",      u"Product",     u"Count Nums", u"StdDev",
                                                    u"StdDevp",  u"Var",         u"Varp"};
            const int fn = static_cast<const CPivotCalcField*>(f)->function;
            if (fn >= 0 && fn < kCalcFunctionCount)
                text = CString(names[fn]) + CString(u" of ") + text;
        }
        device.drawText(b.rect, text, kText);
    }
}

CPivotField* CPivotTableUI::fieldFromPoint(IntPoint at) const
{
    if (!m_table)
        return nullptr;
    // Buttons date from the last layout, but the field is looked up in the table now; an index
    // that no longer exists gives null.
    for (const auto& b : m_buttons)
        if (b.rect.contains(at))
            return m_table->getField(b.area, b.index);
    return nullptr;
}

const CPivotLayoutItem* CPivotTableUI::itemFromPoint(IntPoint at) const
{
    for (const auto& item : m_items)
        if (item.rect.contains(at))
            return &item;
    return nullptr;
}

bool CPivotTableUI::onMouseDown(IntPoint at, UINT, UINT buttons)
{
    // Fields can be dragged in design mode only, and bit 0 of buttons must be set.
    if (!tableValid() || m_running || !(buttons & 1))
        return false;
    for (const auto& b : m_buttons)
        if (b.rect.contains(at))
            return startDragging(b.area, b.index, at);
    return false;
}

bool CPivotTableUI::onMouseMove(IntPoint at, UINT, UINT)
{
    return isDragging() && onPoint(at) >= 0;
}

bool CPivotTableUI::onMouseUp(IntPoint at, UINT, UINT)
{
    if (!isDragging())
        return false;
    // A release outside the four areas still ends the drag, but returns false and moves nothing.
    return drop(at) >= 0;
}

bool CPivotTableUI::onMouseDblClk(IntPoint, UINT, UINT)
{
    return false;
}

void CPivotTableUI::onDrop(int sourceId, int index, int targetId, IntPoint at)
{
    if (!tableValid())
        return;
    // The drop position among the target's buttons.
    int toIndex = 0;
    // The dragged button is not counted, because moveField takes the field out before inserting
    // it. With row buttons at tops 68, 92 and 116, dropping the first at y 100 counts just the
    // second, so toIndex is 1 and the field lands between the other two.
    for (const auto& b : m_buttons)
        if (b.area == targetId && !(b.area == sourceId && b.index == index)
            && ((targetId == liPage || targetId == liColumn) ? b.rect.left < at.x : b.rect.top < at.y))
            ++toIndex;
    if (m_table->moveField(sourceId, index, targetId, toIndex)) {
        // Area indexes have shifted with the move, so the buttons must be rebuilt before the next
        // hit test.
        layoutAreas();
        invalidatePivotTable();
        invalidateRect({m_rect.left * 15, m_rect.top * 15, m_rect.right * 15, m_rect.bottom * 15});
    }
}

// Looks at custom lists only; a field on automatic answers false for every function.
bool CPivotTableUI::hasSubtotal(const CPivotField& field, int function) const
{
    return field.subtotals.type == CPivotFieldSubtotals::kCustom
           && std::find(field.subtotals.functions.begin(), field.subtotals.functions.end(), function)
                  != field.subtotals.functions.end();
}

bool CPivotTableUI::xorSubtotal(CPivotField& field, int function)
{
    if (function < 0 || function >= kCalcFunctionCount)
        return false;
    auto& s = field.subtotals;
    // Leaving automatic or none starts from an empty list, so the first toggle selects that one
    // function alone.
    if (s.type != CPivotFieldSubtotals::kCustom) {
        s.type = CPivotFieldSubtotals::kCustom;
        s.functions.clear();
    }
    // upper_bound needs an ascending list, and inserting there keeps it so: toggling 2 in {0, 4}
    // gives {0, 2, 4}, and toggling it again restores {0, 4}.
    const auto it = std::find(s.functions.begin(), s.functions.end(), function);
    if (it != s.functions.end())
        s.functions.erase(it);
    else
        s.functions.insert(std::upper_bound(s.functions.begin(), s.functions.end(), function), function);
    // A custom setting with no function left is no subtotal.
    if (s.functions.empty())
        s.type = CPivotFieldSubtotals::kNone;
    invalidatePivotTable();
    return true;
}

// Returns true only for a real change, which spares a recalculation otherwise; a custom function
// list is discarded. setAutoSubtotal works the same way.
bool CPivotTableUI::setNoSubtotal(CPivotField& field)
{
    if (field.subtotals.type == CPivotFieldSubtotals::kNone)
        return false;
    field.subtotals = {CPivotFieldSubtotals::kNone, {}};
    invalidatePivotTable();
    return true;
}

bool CPivotTableUI::setAutoSubtotal(CPivotField& field)
{
    if (field.subtotals.type == CPivotFieldSubtotals::kAutomatic)
        return false;
    field.subtotals = {CPivotFieldSubtotals::kAutomatic, {}};
    invalidatePivotTable();
    return true;
}

bool CPivotTableUI::changeFieldOptions(CPivotField& field, const CString& caption,
                                       const CPivotFieldSubtotals& subtotals)
{
    if (field.caption == caption && field.subtotals == subtotals)
        return false;
    field.caption = caption;
    field.subtotals = subtotals;
    invalidatePivotTable();
    return true;
}

bool CPivotTableUI::changeFieldOptions(CPivotCalcField& field, const CString& name, int calcFunction)
{
    if (calcFunction < 0 || calcFunction >= kCalcFunctionCount)
        return false;
    // Compares with the label, not the caption: for a field without a caption, passing its own
    // name and the same function changes nothing and leaves the caption empty.
    if (field.label() == name && field.function == calcFunction)
        return false;
    field.caption = name;
    field.function = calcFunction;
    invalidatePivotTable();
    return true;
}

// The callers write to the field objects directly, which the table cannot notice, so it has to be
// told here. Nothing is recomputed until its next update.
void CPivotTableUI::invalidatePivotTable()
{
    if (m_table)
        m_table->invalidate();
}

} // namespace orvanta::pivot
