// The text of a table cell: a text body of the cell kind flowing through a frame of its own,
// sized from the cell.
#pragma once

#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

class CTableItemCell;
class CTextBody;
class CFrame;
class CWView;
namespace qvo::ctx {
class c_ctx;
}

class CTableCellContent {
public:
    CTableCellContent(const CTableCellContent&) = delete;
    CTableCellContent& operator=(const CTableCellContent&) = delete;
    virtual ~CTableCellContent();

    // The body in its native form (old: the 281 form).
    virtual void Serialize(CArchive& ar, BOOL old) = 0;
    // A new content for cell (anchor null: this content's anchor) that types on in the format
    // of this one's start; no text.
    virtual CTableCellContent* Clone(CTableItemCell* cell, CTextBody* anchor) = 0;
    // The same with this content's text and formats.
    virtual CTableCellContent* CloneWithText(CTableItemCell* cell, CTextBody* anchor) = 0;
    virtual CTextBody* GetAnchorBody() = 0;
    virtual void SetAnchorBody(CTextBody* body) = 0;
    virtual void UpdateHeight() = 0;
    virtual void UpdateWidth() = 0;
    virtual void UpdateSize() = 0;
    // The smallest width the cell may take.
    virtual int GetMinWidth() = 0;
    // The height the text needs with the cell's insets.
    virtual int GetNeededHeight() = 0;
    virtual void ClearText() = 0;
    virtual BOOL IsCaretAtEnd() = 0;
    virtual BOOL IsCaretAtStart() = 0;
    virtual BOOL IsCaretInFirstLine() = 0;
    virtual BOOL IsCaretInLastLine() = 0;
    virtual CTableItemCell* GetCell() = 0;
    virtual CTextBody* GetBody() = 0;
    // other's text follows this one's (a paragraph between two non-empty texts); other keeps
    // its own.
    virtual void AppendContent(CTableCellContent* other);

protected:
    CTableCellContent() = default;
};

class CWTableCellContent : public CTableCellContent {
public:
    static constexpr int FrameHMargin = 10;
    static constexpr int FrameVMargin = 5;
    // The fixed parts of the left and right insets, beside the margins and the border lines.
    static constexpr int LeftInsetSpace = 10;
    static constexpr int RightInsetSpace = 5;

    // A cell body with its initial paragraph and a frame of the given size; cell may be null
    // (the template content of a reader).
    CWTableCellContent(CTextBody* anchor, CTableItemCell* cell, int width, int height);
    ~CWTableCellContent() override;

    // The body's native record (old: its 281 form); damage throws the body reader's archive
    // exception.
    void Serialize(CArchive& ar, BOOL old) override;
    CTableCellContent* Clone(CTableItemCell* cell, CTextBody* anchor) override;
    CTableCellContent* CloneWithText(CTableItemCell* cell, CTextBody* anchor) override;
    CTextBody* GetAnchorBody() override;
    void SetAnchorBody(CTextBody* body) override;
    void UpdateHeight() override;
    void UpdateWidth() override;
    void UpdateSize() override;
    int GetMinWidth() override;
    int GetNeededHeight() override;
    void ClearText() override;
    BOOL IsCaretAtEnd() override;
    BOOL IsCaretAtStart() override;
    BOOL IsCaretInFirstLine() override;
    BOOL IsCaretInLastLine() override;
    CTableItemCell* GetCell() override { return m_pCell; }
    CTextBody* GetBody() override { return m_pBody; }
    void AppendContent(CTableCellContent* other) override;
    CFrame* GetFrame() const { return m_pFrame; }
    // Where the caret stands in the cell (0.1 mm from its text's top-left): the text before it
    // in its paragraph, half the character at it and the frame's margin across; its
    // paragraph's top below the first and the margin down.
    POINT GetCaretPoint();
    // The paragraph that crosses height (its next one starts at height - 10 or below it), the
    // paragraph mark before it and all after go to other's text at its caret; a cell whose
    // height is free then takes the height its text needs. Nothing when everything fits or
    // other is this content.
    void SplitAtHeight(int height, CWTableCellContent* other);

    // The cell's text and its frame's own objects through the frame, placed on page where the
    // table draws the cell's corner (x, y in the DC's flow units), for view's screen (null on
    // paper); nothing without a DC.
    void Paint(HDC dc, int x, int y, int page, CWView* view = nullptr);
    // Places the frame on page at (x, y) from the text area of the anchor body's chain frame
    // anchorFrame, the cell's size less its insets; the frame's stub follows with the cell's
    // rectangle. No anchor frame: from the page's corner.
    void Layout(int anchorFrame, int page, int x, int y);
    // The objects anchored in the text join the group of the page the cell was last laid out on.
    void AttachDrawingObjects(const qvo::ctx::c_ctx& context);
    // Every anchor of the text binds itself to its object again.
    void AttachAnchors(const qvo::ctx::c_ctx& context);
    // The page of the last Layout (-1 before the first).
    int GetLaidOutPage() const { return m_nLaidOutPage; }

    // Insets between the cell's edge and the frame: left, top, right, bottom.
    RECT GetInsets() const;
    // The width of the text's lines in a cell width wide: what the cell's side margins and
    // the insets' fixed parts leave (at least 10); the text starts at the left inset.
    int LineWidth(int width) const;

    CTableItemCell* m_pCell;
    CTextBody* m_pBody;

private:
    // The top of the paragraph's first line.
    int ParagraphTop(int para) const;
    // At the cell's first placement on page: objects an import placed from their paragraph
    // before the cell had a place move to where that paragraph now stands.
    void PlaceObjectsFromParagraphs(int page);

    CFrame* m_pFrame;
    int m_nLaidOutPage = -1;
};
