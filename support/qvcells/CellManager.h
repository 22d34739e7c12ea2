// CCCellManager: a sheet's cells as the engine sees them: lookups the sheet answers, the
// dependency graph, the two recalculation lists and idle recalculation, protection, document
// items and the document functions' values.
#pragma once

#include "support/qvcells/Transport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CWnd;

namespace cells {
class DepGraph;
class Recalculator;
} // namespace cells

// A queue of items waiting for recalculation. It keeps references, never pointers, so a
// removed item leaves nothing behind.
class CCRecalcList {
public:
    CCRecalcList();
    ~CCRecalcList();
    void Add(const CCRef& ref);
    // Drops every entry that names or lies in the reference.
    void Remove(const CCRef& ref);
    void Empty();
    int GetCount() const;
    bool Contains(const CCRef& ref) const;
    // Takes the entries out (the list is empty after).
    std::vector<std::unique_ptr<CCRef>> Take();
    // Removes the entries equal to the reference (nothing when absent).
    void Exclude(const CCRef& ref);
    // Appends a copy at the end, also when an equal entry stands earlier.
    void AddLast(const CCRef& ref);
    // A copy inserted before entry `at` (at the end when at is past it).
    void InsertAt(int at, const CCRef& ref);
    void RemoveAt(int at);
    // The first entry equal to the reference, -1 when none.
    int Find(const CCRef& ref) const;
    // Null past the end.
    const CCRef* GetAt(int at) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// A load in progress: the sheets it holds queue nothing for recalculation while a loader
// fills them (a million placed values would each take an entry only for the load's end to step
// over it). Finish calculates every formula of them once, in dependency order across the
// sheets, with what depends on them elsewhere, and ends the loading; a sheet that calculates by
// hand by then (its own setting was among what was loaded) is not calculated: its formulas wait
// in its queue for the user's calculation, as its cells' edits would have left them. A load
// given up without Finish only ends it. A sheet already held by another load stays with that one.
class CCLoad {
public:
    CCLoad() = default;
    ~CCLoad();
    CCLoad(const CCLoad&) = delete;
    CCLoad& operator=(const CCLoad&) = delete;
    void Add(CCCellManager& sheet);
    // Every sheet of the workbook that calculates automatically: a value loaded into one sheet
    // reaches the formulas of the others that read it.
    void AddAutomatic(CCWorkbook& book);
    void Finish();

private:
    void End();
    std::vector<CCCellManager*> m_sheets;
};

class CCCellManager : public CCTransportInterface {
public:
    CCCellManager();
    ~CCCellManager() override;

    // The process-unique identity of the manager (never an address).
    DWORD GetId() const { return m_id; }
    // The manager of an identity while it lives, else null.
    static CCCellManager* FromId(DWORD id);

    // The manager's own context; sheets that keep their own override ctx().
    cells::CTX* ctx() override { return &m_ctx; }
    using cells::CCTXProvider::ctx;

    // ---- what the sheet answers ----
    virtual int GetType() const { return 0; }
    virtual CCItem* GetItem(const CCRef* ref);
    virtual CCCell* GetCell(const CCRef* ref);
    using CCItem::GetCell;
    // The cell at a position, null when none; the engine's fast path.
    virtual CCCell* GetCellAt(BYTE col, WORD row);
    // Visits the existing cells of a region (any order); stops when fn answers false.
    virtual void EnumCells(int c1, int r1, int c2, int r2, const std::function<bool(CCCell*, int col, int row)>& fn);
    // The highest column and row that may hold a cell.
    virtual void GetUsedExtent(int& lastCol, int& lastRow);
    virtual CCWorkbook* GetWorkbook();
    // Another sheet of the workbook by name (without case); null when none.
    virtual CCCellManager* FindSheet(std::u16string_view name);
    // The name of this manager's sheet ("" when it is not a sheet).
    virtual std::u16string GetSheetTitle() const;
    // A defined name's reference (new; the caller frees it), null when undefined.
    virtual CCRef* ResolveName(std::u16string_view name);
    // Every area of a defined name (a name of several areas gives several); empty when undefined.
    std::vector<std::unique_ptr<CCRef>> ResolveNameAreas(std::u16string_view name);
    // The item removed from the sheet: everything the engine keeps of it goes.
    virtual void OnRemoveItem(CCItem* item);
    // The calculation state of a cleared sheet is emptied.
    virtual void Revert();
    virtual void Read(CArchive& ar);
    virtual void Write(CArchive& ar) const;
    using CCItem::Read;
    using CCItem::Write;
    // A cell's value for another document: the item is a cell, a region (the index-th cell in
    // row order), a defined name or another sheet's cell or region.
    BOOL GetTransportValue(std::u16string_view item, int index, CCCellValue& value) override;

    // The position a dependent of a reference is stored under (a 3-D dependent is another
    // manager's formula).
    virtual void RegisterDependent(const CCRef& ref, const CCRef& dependent);
    // That registration goes; nothing when there was none.
    virtual void UnRegisterDependent(const CCRef& ref, const CCRef& dependent);
    // The item a reference names here (a cell, a sheet link's cell); null when none.
    virtual CCItem* GetItemForRef(const CCRef* ref) { return GetItem(ref); }
    // The reference's item hands its dependent `from` over to `to`; FALSE without an item.
    virtual BOOL MoveFormula(const CCRef* ref, const CCRef& from, const CCRef& to);
    // The formulas that read the reference (a cell, a name, the existing cells of a region and
    // the ranges holding them), each once in the order found: this manager's as plain
    // references, another's as 3-D ones. Empty for other kinds.
    virtual std::vector<std::unique_ptr<CCRef>> LoadDependencies(const CCRef* ref);
    // Columns × rows a reference covers: a cell 1 × 1, a region its rectangle, else 0 × 0.
    virtual SIZE GetRefSize(const CCRef* ref);
    // The reference's size as this sheet answers it; FALSE (size 0 × 0) when it covers nothing.
    BOOL RefSize(const CCRef* ref, SIZE& size);
    // A changed reference's dependents join the recalculation list: the formulas registered
    // on it, each queued once at the end. A null reference adds nothing.
    virtual void ProcessDependents(const CCRef* ref, CCRecalcList& list);
    // Dependents the list holds before the changed reference follow it. The engine's own
    // dependents are ordered by its graph when they are evaluated, so nothing moves here.
    virtual void PatchProcessDependents(const CCRef* ref, CCRecalcList& list);

    // ---- recalculation ----
    BOOL IsAutoCalc() const { return m_autoCalc; }
    void SetAutoCalc(BOOL on) { m_autoCalc = on; }
    // Queues an item whose value changed (its dependents recalculate).
    void InitIdleRecalc(CCItem* item, int flag = 1);
    void InitIdleRecalc(const CCRef& ref);
    // Queues a formula cell to be calculated itself (and then its dependents).
    void InitFormulaRecalc(CCItem* item);
    // Calculates one formula cell in the order the recalculation found (the engine passes the
    // cell it found at the reference); answers 1 when it was calculated, 0 when not.
    virtual int RecalcCell(const CCRef* ref, CCCell* cell = nullptr);
    // While a loader fills the sheet, nothing is queued (a million placed values would each
    // take an entry only for the load's end to step over it); the loader then calculates
    // every formula once, in dependency order, with RecalcLoaded.
    void SetLoading(bool on) { m_loading = on; }
    bool IsLoading() const { return m_loading; }
    // Every formula of the sheets, and what depends on them elsewhere, in one run.
    static void RecalcLoaded(const std::vector<CCCellManager*>& sheets);
    // Runs what is queued (with flag 0 only while the sheet calculates automatically);
    // answers whether anything ran.
    virtual BOOL DoIdle(BOOL flag);
    // Runs what is queued now, even with automatic calculation off.
    BOOL DoNonIdleCalc();
    // Every formula of the sheet, then their dependents elsewhere.
    void RecalcAll();
    // The formulas that use a document item (an ECDocRefType; 0..20).
    void RecalcDocumentItems(int type);
    // Non-null when formulas use the document item `type` (kinds 10 and 15 decide
    // repagination after loading).
    const void* GetDocumentItem(int type) const;
    CCRecalcList& GetIdleList() { return m_lists[0]; }
    CCRecalcList& GetFormulaList() { return m_lists[1]; }
    int GetRecalcCount() const { return m_lists[0].GetCount() + m_lists[1].GetCount(); }
    // Formula evaluations so far (for tests and status).
    long long GetEvaluationCount() const { return m_evaluations; }
    void SetRecalcRemote(BOOL on) { m_recalcRemote = on; }
    BOOL IsRecalcRemote() const { return m_recalcRemote; }

    // ---- protection ----
    virtual BOOL IsProtected() const { return m_protected; }
    // Protects (an empty password protects without one).
    virtual BOOL Protect(LPCWSTR password);
    // FALSE when the password does not match.
    virtual BOOL UnProtect(LPCWSTR password);
    const std::u16string& GetPassword() const { return m_password; }
    // True when the sheet is protected and the cell is locked (bChange: against a change).
    virtual BOOL IsProtLock(CCCell* cell, BOOL bChange = TRUE);
    // Asks for the password (a new one to protect, the one to unprotect) and applies it;
    // IDOK or IDCANCEL.
    virtual int DoProtectionDialog(CWnd* parent = nullptr);

    // ---- document items; the defaults answer no value, except column and row ----
    virtual BOOL GetDocumentCreateDate(CCCellValue& out);
    virtual BOOL GetDocumentEditTime(CCCellValue& out);
    virtual BOOL GetDocumentPrintDate(CCCellValue& out);
    virtual BOOL GetDocumentSaveDate(CCCellValue& out);
    virtual BOOL GetDocumentAuthor(CCCellValue& out);
    virtual BOOL GetDocumentComments(CCCellValue& out);
    virtual BOOL GetDocumentFileName(CCCellValue& out);
    virtual BOOL GetDocumentFileSize(CCCellValue& out);
    virtual BOOL GetDocumentKeywords(CCCellValue& out);
    virtual BOOL GetDocumentNumChars(CCCellValue& out);
    virtual BOOL GetDocumentNumPages(CCCellValue& out);
    virtual BOOL GetDocumentNumWords(CCCellValue& out);
    virtual BOOL GetDocumentSubject(CCCellValue& out);
    virtual BOOL GetDocumentTitle(CCCellValue& out);
    virtual BOOL GetDocumentRevNum(CCCellValue& out);
    virtual BOOL GetDocumentPage(CCCellValue& out, const CCRef* ref);
    virtual BOOL GetDocumentMergeRec(CCCellValue& out);
    virtual BOOL GetDocumentMergeCount(CCCellValue& out);
    // Column + 1 of a cell or region (a name: its region's), the row likewise.
    virtual BOOL GetDocumentColumn(CCCellValue& out, const CCRef* ref);
    virtual BOOL GetDocumentRow(CCCellValue& out, const CCRef* ref);
    virtual BOOL GetDocumentName(CCCellValue& out);
    // Any document item by type (dispatches to the operations above).
    BOOL GetDocumentValue(int type, CCCellValue& out, const CCRef* ref);

    // The dependency graph (the engine's own).
    cells::DepGraph& Graph() { return *m_graph; }

protected:
    void OnSessionEnd() override;

private:
    friend class cells::Recalculator;
    friend class CCCell;
    DWORD m_id;
    cells::CTX m_ctx;
    std::unique_ptr<cells::DepGraph> m_graph;
    CCRecalcList m_lists[2];
    BOOL m_autoCalc = TRUE;
    BOOL m_recalcRemote = FALSE;
    bool m_loading = false;
    BOOL m_protected = FALSE;
    std::u16string m_password;
    long long m_evaluations = 0;
};
