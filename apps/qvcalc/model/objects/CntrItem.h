// CSCntrItem: the spreadsheet's companion of an OLE object on a sheet: the sheet it stands on,
// its rectangle in sheet pixels, the cells it is anchored to and how it follows them, stored
// with the item under the class tag "CSCntrItem".
#pragma once

#include "libs/qvcore/items/QVOleItem.h"

#include <string>

class CDC;
class CSBaseView;
class CSObjectView;
class CSViewTable;

// Placement modes: follow the start cell (1), both corner cells (2); 4 draws the frame always.
enum : int { CSPLACE_START = 1, CSPLACE_CORNERS = 2, CSPLACE_FRAME = 4 };

class CSCntrItem : public CQVOleItem {
    DECLARE_SERIAL(CSCntrItem)
public:
    explicit CSCntrItem(BYTE sheetIndex = 0);
    ~CSCntrItem() override;

    // The rectangle (sheet pixels) and, with a sheet, the anchors derived from it; the workbook
    // is modified and recalculates its fields' items when the object is a field. Placed through
    // a sheet view, a control not open in place takes the rectangle's size at the view's zoom as
    // its extent.
    void PlaceAtRect(const CSViewTable* sheet, const CRect& rect, CSBaseView* view = nullptr);
    // The rectangle again from the anchors by the placement mode, repainted in every view;
    // without a sheet the derivation waits (position pending).
    void UpdatePosition(const CSViewTable* sheet, CSBaseView* view = nullptr);
    void ResizeTo(const CSViewTable* sheet, CSize size);
    void MoveTo(const CSViewTable* sheet, CPoint point);
    // Moves or resizes the object on the view's active sheet: with recordUndo as an undo step
    // (a refused step keeps it where it is), repainted where it was and where it goes, its
    // in-place window following in a sheet view, the workbook modified. False when the
    // rectangle is the object's already, the object is not one of the workbook's or the step
    // was refused.
    bool MoveToRect(const CRect& rect, CSBaseView& view, bool recordUndo);
    // The sheet views of the workbook's active sheet repaint the object (hint 11).
    void Invalidate(CView* pNotThis) override;
    // Closes another object active in place in this object's view.
    void OnActivate() override;
    // After the base: a changed object placed on its sheet and shown in a sheet window takes
    // the server's new size (no undo step); otherwise changes only repaint it.
    void OnChange(int nCode, DWORD dwParam) override;
    // The object active in place asks for a new place (client pixels of its view): the sheet
    // records it. False only without a rectangle item.
    BOOL OnChangeItemPosition(const CRect& rectPos) override;
    // In a sheet window the object's place at the view's zoom and scroll; in another window
    // its client area; (0, 0, 288, 192) without a window.
    void OnGetItemPosition(CRect& rPosition) override;
    // 3 x 2 inches without a sheet; with one, the cells (col, row)..(col + 4, row + 9) moved
    // to fit, inset by one pixel at the top left.
    static CRect DefaultRect(const CSViewTable* sheet, int activeCol, int activeRow);
    // The same for a window: in a sheet window from its active cell on its active sheet; in
    // another window its client area in 96-dpi pixels (at the resolution of dc, the window's
    // own when null); 3 x 2 inches without a window.
    static CRect DefaultRect(CView* view, CDC* dc = nullptr);
    void Serialize(CArchive& ar) override;
    // The picture the file gave as the object's look, drawn where no server draws the object;
    // the item owns it (null drops the one it had). Not kept by the item's own storage.
    void SetPreview(HENHMETAFILE picture);
    HENHMETAFILE GetPreview() const { return m_preview; }
    // The line the file gives the object's frame, drawn over its picture; a width of 0 draws
    // none. Not kept by the item's own storage either.
    void SetFrame(COLORREF colour, double points);
    COLORREF GetFrameColour() const { return m_frameColour; }
    double GetFrameWidth() const { return m_frameWidth; }
    // The ProgID the file named the object by, written back with it where the storage's class
    // has no name here. Not kept by the item's own storage either.
    void SetFileProgId(std::u16string id) { m_fileProgId = std::move(id); }
    const std::u16string& GetFileProgId() const { return m_fileProgId; }

    int m_placement = CSPLACE_START;
    BYTE m_sheetIndex = 0;
    CRect m_rect{0, 0, 96, 96};
    CPoint m_startCell{0, 0};
    CPoint m_startOffset{0, 0};
    CPoint m_endCell{0, 0};
    CPoint m_endOffset{0, 0};
    CSize m_size{0, 0};
    int m_onSheet = 1;
    bool m_positionPending = false;

private:
    HENHMETAFILE m_preview = nullptr;
    COLORREF m_frameColour = 0;
    double m_frameWidth = 0;
    std::u16string m_fileProgId;
};
