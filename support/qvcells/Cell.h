// CCCell: a cell's value, its formula, its engine format and its place in the calculation.
// Sheets derive their cells from it and override the virtual hooks.
#pragma once

#include "support/qvcells/CellFormat.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Item.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCFindData;
class CCCell;
class CCRefFormula;
namespace cells {
class Recalculator;
}

// References to single cells noted before lines of a sheet go in or out (CCCell::NoteLineRefs).
struct CCLineRefs {
    struct Ref {
        CCCell* reader;        // compared only, until found again where it went
        DWORD readerManager;
        uint32_t readerKey;    // the reader's place after the move
        CCRefFormula* node;
        bool link;             // a link from another sheet (or this one by its name)
        int col, row;          // where it reads then
    };
    std::vector<Ref> refs;
};

// Other sheets' formulas that a move of linked cells rewrote (CCCell::MoveLinkedRefs), before
// and after, so an undo of the move puts them back and a redo moves them again.
class CCFormula;
struct CCLinkChanges {
    struct Change {
        DWORD manager;
        uint32_t key;                         // the reader's place
        std::shared_ptr<const CCFormula> before, after;
        const CCFormula* current = nullptr;   // the reader's formula now, compared only
    };
    std::vector<Change> changes;
};

class CCCell : public CCItem {
public:
    CCCell();
    ~CCCell() override;
    CCCell* GetCell() override { return this; }

    // ---- value and formula ----
    const CCCellValue& GetValue() const { return m_value; }
    // Stores a value (any formula is removed) and queues the dependents.
    virtual void SetValue(cells::CTX& ctx, const CCCellValue& value);
    // A typed entry: "=..." sets a formula (FALSE when it does not parse; the cell is then
    // unchanged), anything else a value read as typed input in the context's locale.
    virtual BOOL SetText(cells::CTX& ctx, LPCWSTR text, int flag = 0);
    // Takes the formula; registers its references and queues it. Null removes the formula.
    virtual BOOL SetFormula(cells::CTX& ctx, CCFormula* formula);
    // As SetFormula for a formula of another sheet's kind (no change of its references).
    BOOL SetFormula1(cells::CTX& ctx, CCFormula* formula) { return SetFormula(ctx, formula); }
    void RemoveFormula(cells::CTX& ctx);
    // Takes the formula without registering or queueing it (a caller that moves formulas
    // between cells registers them afterwards with RegisterFormula). Every save mode stores
    // the formula alike; sheets pass 70.
    void SaveFormula(cells::CTX& ctx, CCFormula* formula, int mode = 70);
    // True when the cell holds a formula the engine can calculate.
    BOOL IsValidFormula() const { return m_formula != nullptr; }
    // True when the cell has an entry: a formula, or a value that shows as typed text.
    BOOL IsFormulaText(cells::CTX& ctx) const;
    CCFormula* GetFormula() const { return m_formula.get(); }
    // A copy of the formula (the caller's), null without one.
    CCFormula* LoadFormula(cells::CTX& ctx) const;
    BOOL IsFormulaLink() const { return m_formula != nullptr; }
    // The value text as shown (through the cell's number format, else the value's own), and
    // the formula text ("=" and the formula, or the value as it is typed). Both write at most
    // capacity - 1 units and a terminating zero, and answer the units written.
    int GetValueText(cells::CTX& ctx, LPWSTR buffer, int capacity) const;
    int GetFormulaText(cells::CTX& ctx, LPWSTR buffer, int capacity) const;
    // *repeat, when given, gets where the number format's repeat code stands in the text.
    std::u16string GetValueString(cells::CTX& ctx, CCRepeatFill* repeat = nullptr) const;
    std::u16string GetFormulaString(cells::CTX& ctx) const;

    BOOL IsValueEmpty() const { return m_value.IsEmpty(); }
    BOOL IsValueError() const { return m_value.IsError(); }
    BOOL IsValueText() const { return m_value.IsText(); }
    BOOL IsValueText(cells::CTX&) const { return m_value.IsText(); }
    BOOL IsValueNumber() const { return m_value.IsNumber(); }
    // No value, no formula and an empty format.
    virtual BOOL IsEmpty() const;

    // ---- calculation ----
    // Evaluates the formula into the value (the manager's recalculation calls it).
    virtual void Recalc(cells::CTX& ctx);
    // Clears parts: 1 value, 2 formula, 4 format, 8 comment (the sheet's); 15 all.
    virtual void Clear(cells::CTX& ctx, int kinds);
    // The value's number format when the cell's format sets none.
    virtual void UpdateNumberFormat(cells::CTX& ctx);
    virtual void OnValueChanged(cells::CTX& ctx);
    virtual void OnChange(cells::CTX& ctx);
    // The cell leaves the calculation: its formula's registrations and its queue entries go.
    void Delete(cells::CTX& ctx);
    // The formula's references register at the cell's position (again).
    void RegisterFormula(cells::CTX& ctx);
    void UnregisterFormula(cells::CTX& ctx);
    // The cell moved from its old position (its formula's relative references move with it
    // when moveRefs); dependents follow.
    void Move(cells::CTX& ctx, const CCRef& from, const CCRef& to, BOOL moveRefs = TRUE);
    // Lines of the manager's sheet inserted (count > 0 lines before line `at`) or deleted
    // (-count lines from `at`), rows or columns, across the band of columns (or rows) `first` to
    // `last`: the references that read the lines follow them, this sheet's formulas' and other
    // sheets' links to it alike. NoteLineRefs, before the sheet moves its cells, notes the
    // references to single cells that no cell's move carries (to a cell that holds nothing, or
    // from another sheet); ShiftRegionRefs, after, moves those and makes the regions that lie
    // within the band grow or shrink where the change falls inside them. A region wholly
    // deleted, or one that would leave the sheet, is left as it was, as are the readers of
    // deleted cells. With `othersOnly`, only other sheets' references change (an undo that puts
    // this sheet's own cells back).
    static CCLineRefs NoteLineRefs(CCCellManager& mgr, bool rows, int first, int last, int at, int count,
                                   bool othersOnly = false);
    static void ShiftRegionRefs(CCCellManager& mgr, bool rows, int first, int last, int at, int count,
                                const CCLineRefs* noted = nullptr, bool othersOnly = false);
    // Cells of the manager's sheet inside `from` moved by (dx, dy) on that sheet: every
    // formula's link by sheet name to them (the sheet's own and other sheets') reads them where
    // they went, absolute parts too; a region follows only when it lies wholly inside `from`.
    // Plain references of the sheet's own formulas are UpdateFormula's.
    // With `changes`, other sheets' rewritten formulas are noted there.
    static void MoveLinkedRefs(CCCellManager& mgr, const CCRegionRef& from, int dx, int dy,
                               CCLinkChanges* changes = nullptr);
    // Puts the noted formulas back (`after` false) or moves them again; a reader edited or gone
    // since is left as it stands.
    static void ApplyLinkChanges(CCLinkChanges& changes, bool after);
    // References to another sheet rename from one sheet link to another.
    BOOL UpdateSheetLinks(cells::CTX& ctx, const CCRemoteRef& from, const CCRemoteRef& to);
    // A reference the formula uses became invalid: the value is recalculated.
    void InvalidateRef(cells::CTX& ctx, const CCRef& ref);
    // Cells of this sheet moved from `from` to `to`: the formula's cell and region references
    // that lie inside `from` move with them (absolute ones too). The formula registers again;
    // with a non-zero flag it is also queued. Answers whether a reference changed.
    BOOL UpdateFormula(cells::CTX& ctx, const CCRef& from, const CCRef& to, int flag = 1);
    // An item the formula depends on (a defined name's region) left the sheet: the formula
    // drops what it registered for it and is calculated again.
    void InvalidateItem(cells::CTX& ctx, CCItem* item);
    void SetFormulaCirc(BOOL circular);
    BOOL IsFormulaCirc() const { return m_circ; }
    BOOL IsHyperLink() const;
    std::u16string GetHyperLink(cells::CTX& ctx) const;
    void SetEditSource(const CCRef* source);
    const CCRef* GetEditSource() const { return m_editSource.get(); }

    // ---- protection and hiding (the cell's own format; sheets add inheritance) ----
    virtual BOOL IsLocked() const;
    virtual BOOL IsHidden() const;
    virtual BOOL IsEditSource() const;
    virtual BOOL IsErrorHidden() const;
    virtual BOOL IsZeroHidden() const;

    // ---- format ----
    // The cell format at the cell's index in the current cell-format table.
    const CCCellFormat& GetFormat() const;
    int GetFormatIndex() const { return m_cfmtIndex; }
    void SetFormatIndex(int index) { m_cfmtIndex = index; }
    void SetFormat(cells::CTX& ctx, const CCCellFormat& format);

    // ---- find and replace ----
    BOOL Find(cells::CTX& ctx, CCFindData& data) const;
    // Replaces the found text in the cell's entry (it is entered again).
    BOOL Replace(cells::CTX& ctx, CCFindData& data);

    // ---- archive: value, formula, format ----
    void Read(cells::CTX& ctx, CArchive& ar) override;
    void Write(cells::CTX& ctx, CArchive& ar) const override;

protected:
    const CCCellFormat& getCFmt() const { return GetFormat(); }
    void SetFormat(const CCCellFormat& format) { putCFmt(format); }
    void putCFmt(const CCCellFormat& format);
    // Stores a value without queueing (the recalculation's own store).
    void StoreValue(const CCCellValue& value) { m_value = value; }

private:
    friend class cells::Recalculator;
    // The value's own small members end it, and the cell's follow them in the padding the
    // value leaves (a sheet holds a million cells: 56 bytes a cell here, not 64).
    [[no_unique_address]] CCCellValue m_value;
    BYTE m_circ = 0;
    int m_cfmtIndex = 0;
    std::unique_ptr<CCFormula> m_formula;
    std::unique_ptr<CCRef> m_editSource;
};

// Order of two values for sorting: numbers < texts (without case) < logicals < errors <
// empty; -1, 0, 1.
int CompareCellValues(const CCCellValue& a, const CCCellValue& b, BOOL matchCase = FALSE);
// Two cells' values in that order (null cells are empty).
int CompareCells(const CCCell* a, const CCCell* b, BOOL matchCase = FALSE);
