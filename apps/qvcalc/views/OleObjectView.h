// CSObjectView: the sheet view level that puts the workbook's embedded objects (its rectangle
// items whose container item stands on the active sheet) over the grid: it draws them in every
// pane after the cells, keeps one selected object with its tracker, moves and resizes it with
// the mouse, deletes it, and ends in-place editing.
#pragma once

#include "apps/qvcalc/views/SpreadView.h"

#include <optional>
#include <vector>

class COleDataObject;
class CQVOleRectItem;
class CRectTracker;
class CSCntrItem;
class CSFrameData;

// The frame's picture bar follows the selection: without an item it hides; an item whose object
// answers the picture interface shows it (selected) or hides it; any other item changes nothing.
// Nothing without frame data.
void NotifyPictureSelection(CQVOleRectItem* item, CSFrameData* frameData, BOOL selected);

inline constexpr UINT ID_S_OBJECT_CLOSE = 37000;
inline constexpr UINT CSIDM_OBJECT_MENU = 11458;
inline constexpr UINT ID_S_INSERT_MAILMERGE = 37241;
inline constexpr UINT ID_S_INSERT_FORMFIELD = 37051;
// The mail-merge command: runs the merge when the workbook has one, else inserts a merge field.
inline constexpr UINT ID_S_MAILMERGE_FIELD = 37055;
inline constexpr UINT ID_S_OBJECT_LOCATION = 37246;

// Hint 10's record: the item to select (null: none) and whether an active object stays.
struct CSItemSelection {
    CQVOleRectItem* item = nullptr;
    bool keepActive = true;
};

class CSObjectView : public CSSpreadView {
public:
    CSObjectView();
    ~CSObjectView() override;

    // The object format named by string 10172, registered by every object view made; no data
    // is offered or read in it.
    static UINT ObjectFormat();
    // The container item of a rectangle item; null for another kind of item.
    static CSCntrItem* ContainerOf(const CQVOleRectItem* item);
    // The workbook's rectangle items on the active sheet, in the workbook's order.
    std::vector<CQVOleRectItem*> SheetItems() const;
    // The item's sheet rectangle in a pane's client coordinates.
    RECT ItemClientRect(const CQVOleRectItem* item, WORD pane) const;
    // A sheet rectangle in client coordinates through the pane that shows its top-left corner.
    RECT SheetRectToClient(const RECT& rect) const;
    // The tracker of the item in the pane: resize handles for the selection, hatched while the
    // object is open or active in place.
    void SetupTracker(WORD pane, CQVOleRectItem* item, CRectTracker& tracker) const;
    // The last item in the workbook's order whose tracker holds the point, the first pane with a
    // hit deciding; null when none does.
    CQVOleRectItem* HitTestItem(POINT pt, WORD* paneHit = nullptr) const;
    CQVOleRectItem* GetSelectedItem() const { return m_pSelectedItem; }
    // How the view options show embedded objects: 0 not at all (not drawn, not hit), 1 as
    // placeholders (button-face rectangles), 2 drawn; 2 where the options do not say.
    int GetObjectMode() const;
    // Nothing when the item is the selection already. An object active in place in this window
    // is deactivated first (with keepActive: the selection stays as it is). The frame's picture
    // bar follows (see NotifyPictureSelection). The other panes of the same splitter take the
    // selection too (hint 10).
    void SelectItem(CQVOleRectItem* item, bool keepActive);
    void InvalidateItem(const CQVOleRectItem* item);
    // The selected object leaves the sheet and the workbook, as one undo step (nothing happens
    // when the sheet refuses the step); false without a selection.
    bool DeleteSelectedItem();
    // The selected object (with its link) onto the clipboard; cut then deletes it. An object that
    // cannot be copied shows message 10036 and stays. False without a selection.
    bool CopyItem(bool cut);
    // A mail-merge field (the merge field chosen for the workbook's data source) or a form field
    // (through its wizard) at the active cell, one pixel inside its top-left corner, selected.
    // Nothing when the framework gives no field; message 10031 when it cannot be made.
    void InsertField(bool mailMerge);
    // The location dialog for the selected object (a name made from its class proposed): on OK
    // the object goes onto a new chart sheet of the typed name or onto the sheet picked.
    // Nothing without a selection.
    void ChooseObjectLocation();

    // ---- objects made from data (a drop, the clipboard, paste special) ----
    // The data's object into the empty item (a chart's own data make a new chart over this
    // workbook's cells), drawn in the data's aspect, at the sheet point (the active cell's
    // top-left without one), sized by the data's descriptor, else the object's extent, else the
    // default object size. With link, a link to the source the data names; otherwise an embedded
    // object, else a static picture of the data. False when none can be made.
    bool CreateItemFromData(COleDataObject& data, bool link, const POINT* sheetPoint, CQVOleRectItem* item);
    // A new object on the active sheet from the data (null: the clipboard), selected; null, with
    // nothing left behind, when none can be made.
    CQVOleRectItem* PasteItemFromData(COleDataObject* data, bool link, const POINT* sheetPoint);
    // The data hold an object to embed or a chart's own data.
    static bool CanMakeObjectFrom(COleDataObject& data);
    // What a drop can make besides: a link, or a picture without its server.
    static bool CanDropObjectFrom(COleDataObject& data);
    // The clipboard holds such data.
    static bool CanPasteObject();
    // Paste and Paste Special are also offered for an object on the clipboard, Paste Special
    // for a picture.
    BOOL IsCommandEnabled(UINT id) const override;
    // The field inserts are off while a cell is edited; the object commands have no rule.
    std::optional<CommandState> GetCommandState(UINT id) const override;

    // ---- drops: a focus rectangle of the object's size follows the pointer in every pane ----
    DWORD OnDragEnter(COleDataObject* data, DWORD keyState, POINT pt) override;
    // None outside the sheet or over the headers; link with Ctrl+Shift, copy with Ctrl, else move.
    DWORD OnDragOver(COleDataObject* data, DWORD keyState, POINT pt) override;
    // Near an edge of the scrolling pane: a column or row, a page within 4 pixels.
    DWORD OnDragScroll(DWORD keyState, POINT pt) override;
    void OnDragLeave() override;
    // The drop's focus rectangle, when shown, is taken off (the next move draws it again).
    void EraseObjectFeedback() override { EraseDragFeedback(); }
    // A move of this view's own dragged object places it; other data become a new object.
    BOOL OnDrop(COleDataObject* data, DWORD effect, POINT pt) override;

    void OnDraw(HDC dc) override;
    // Each object's place in each pane showing it, one pixel wider on every side, leaves the
    // clip, so that the cells under it are not painted.
    void ClipOutObjects(HDC dc) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    // On the selection: a chart is activated in place and its format sheet opens on page 0;
    // another object runs its primary verb (Ctrl: opens in a window of its own).
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    // On an object: selects it and shows its menu (11458), whose choice goes to the host window.
    void OnRButtonDown(UINT flags, int x, int y) override;
    BOOL OnSetCursor(UINT hitTest) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void ActivateSheet() override;
    void OnUpdate(CSBaseView* sender, LPARAM hint, const void* object) override;
    // The chart commands (37180 background, 37177 data range, 37178 titles, 37179 legend, 37200
    // axes, 37231 plot area) open the selected chart's format sheet on their page.
    BOOL OnCommand(UINT id) override;
    void OnDestroy() override;
    void OnSetFocus() override;
    // The grid's sizing; then the object active in place in this window, when UI-active, is
    // placed again.
    void OnSize(UINT type, int cx, int cy) override;
    // After a scroll the object active in place here follows its cells.
    void OnViewportChanged() override;

    // The selection is an object that answers the chart interface.
    bool IsChartSelected() const;

private:
    // The item active in place in the host window; null when none is.
    CQVOleRectItem* GetActiveItem() const;
    // The selection unselected, let go of by every view and deleted, with no undo step.
    void RemoveSelectedItem();
    void PaintObjects(HDC dc);
    // Objects left open or active in place on other sheets are closed; the last one active on
    // the active sheet (null: none).
    CQVOleRectItem* CloseObjectsOfOtherSheets();
    // The paste-special entries and choice of objects (see CSSpreadView).
    void AddObjectPasteFormats(COlePasteSpecialDialog& dialog) override;
    bool PasteObjectFormat(const tagOLEUIPASTEENTRYW& entry) override;
    // The selection dragged out with OLE drag and drop; false when it has no object to carry.
    bool DragSelectedItem(POINT pt, WORD pane);
    POINT ClientToSheet(POINT pt) const;
    // From HIMETRIC to sheet pixels at the view's zoom.
    SIZE HimetricToSheet(SIZE size) const;
    DWORD TrackDrag(DWORD keyState, POINT pt);
    void InvertDragFeedback();
    void DrawDragFeedback();
    void EraseDragFeedback();

    CQVOleRectItem* m_pSelectedItem = nullptr; // the workbook's
    DWORD m_dragEffect = 0;        // the last drop effect while a drag is over the view
    bool m_feedbackShown = false;
    bool m_dragRefused = false;    // the data over the view make no object
    bool m_dragSource = false;     // a drag of the selection started here is running
    bool m_droppedHere = false;    // that drag ended on this view
    DWORD m_lastKeys = 0;
    POINT m_feedbackPos{0, 0};     // sheet pixels
    SIZE m_dragSize{0, 0};
    POINT m_dragOffset{0, 0};
    SIZE m_sheetLimit{0, 0};
};
