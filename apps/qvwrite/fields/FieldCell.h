// GCell: a value of a form field or cell item shown as text in the line; a value longer than its
// line goes on in GCellTail objects on the following lines, each showing a further part.
#pragma once

#include "apps/qvwrite/fields/Ole.h"

#include <string>

class GCellTail;

class GCell : public GOle {
public:
    // Shows the whole value; no tails.
    GCell(int pos, CQVOleRectItem* item, CTextBody* body);
    // A copy with an item of its own and the whole value (no tails).
    GCell(const GCell& source, CTextBody* body);
    ~GCell() override;

    // Every tail of the chain forgets its head, then the field is deleted.
    void Release() override;
    // The part of the value from m_nFrom to m_nTo (the end for -1).
    const char16_t* GetText(int page) override;
    SIZE Measure(SIZE& size, HDC dc, int& ascent, int page) override;
    // The shown part in the format at the position, cut at the column's width: links underlined
    // in link colour, negative numbers red when the number format asks; moves past the text.
    void Draw(HDC dc, BOOL shading, int page, CWView* view) override;
    BOOL CanSplit() override { return TRUE; }
    // Breaks the shown part to fit width: a new tail after the chain's last object shows the
    // rest. FALSE (nothing changes) when nothing fits or everything does.
    BOOL Split(int width, BOOL breakInWord) override;
    // Removes every tail of the chain; the head shows the whole value again.
    void Unsplit() override;
    // A head loses its tails before its paragraph is broken into lines again.
    BOOL HasGeneratedContent() override { return TRUE; }
    void RegenerateContent() override;
    // The item's value (the engine's for a field cell); two spaces for an empty value or
    // without item.
    CString GetString() override;
    GField* Clone() override;
    GField* Duplicate() const override;

    // Whether the item's engine cell holds a link; FALSE without item or engine cell.
    virtual BOOL IsHyperlink();
    // The link's address, evaluated with the field's document current; empty for no link.
    virtual CString GetHyperlink();
    // The cell's value when it is a non-empty text, else the link's address.
    virtual CString GetDisplayValue();
    // The item's background: the formula colour when it has a formula, else the mail-merge one.
    virtual void UpdateBackColor();

    CString m_strShown;
    INT m_nFrom = 0;
    INT m_nTo = -1;
    GCellTail* m_pNextTail = nullptr; // not owned

protected:
    BOOL HasFormula();
    // A negative number whose number format shows negatives in red.
    BOOL ShowsNegativeInRed();

    std::u16string m_text;
};

class GCellTail : public GCell {
public:
    GCellTail(int pos, GCell* head, CTextBody* body);
    // Unlinks from the chain: the object before it takes its next tail and its end.
    ~GCellTail() override;

    // Kind 16, no item, then length 8, m_nFrom and m_nTo; a longer record's surplus is
    // skipped. Links itself behind the cell or tail read just before it in the body's list.
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    BOOL CanSplit() override;
    BOOL IsTail() override { return TRUE; }
    GField* GetHead() override;
    // A tail closes its head's chain; one whose head is gone is lost.
    BOOL IsClosingPart() override { return TRUE; }
    GField* GetOpeningPart() override { return m_pHead; }
    void RegenerateContent() override {}
    CString GetString() override;
    BOOL IsHyperlink() override;
    CString GetHyperlink() override;
    GField* Clone() override { return nullptr; }
    GField* Duplicate() const override;
    void DetachFromHead() { m_pHead = nullptr; }

    GCell* m_pHead = nullptr; // not owned
};
