// Cell iterators over a rectangle of a sheet: plain ones walk one row or column and answer the
// cell at each position (null where none exists); full-cells ones walk the whole rectangle and
// stop only where cells exist, skipping empty rows and columns by the sheet's counters.
#pragma once

#include "apps/qvcalc/model/sheet/CellContainer.h"

#include <memory>
#include <vector>

class CSCell;

class CSCellIteratorImpl {
public:
    virtual ~CSCellIteratorImpl();
    virtual void Next() = 0;
    // Null when invalid or where no cell exists.
    virtual CSCell* Current() const = 0;
    virtual bool IsValid() const = 0;
    virtual CSCellIteratorImpl* Clone() const = 0;
};

class CSCellIteratorBaseImpl : public CSCellIteratorImpl {
public:
    CSCellIteratorBaseImpl(const CSCellContainer* sheet, const CSRange& range);
    CSCell* Current() const override;
    bool IsValid() const override { return m_valid; }
    int GetColumn() const { return m_col; }
    int GetRow() const { return m_row; }

protected:
    int m_firstCol, m_firstRow, m_lastCol, m_lastRow;
    int m_col, m_row;
    bool m_valid;
    const CSCellContainer* m_sheet;
};

class CSCellIteratorByRows : public CSCellIteratorBaseImpl {
public:
    using CSCellIteratorBaseImpl::CSCellIteratorBaseImpl;
    void Next() override;
    CSCellIteratorImpl* Clone() const override { return new CSCellIteratorByRows(*this); }
};

class CSCellIteratorByColumns : public CSCellIteratorBaseImpl {
public:
    using CSCellIteratorBaseImpl::CSCellIteratorBaseImpl;
    void Next() override;
    CSCellIteratorImpl* Clone() const override { return new CSCellIteratorByColumns(*this); }
};

class CSFullCellsIteratorByRows : public CSCellIteratorBaseImpl {
public:
    CSFullCellsIteratorByRows(const CSCellContainer* sheet, const CSRange& range);
    void Next() override;
    CSCellIteratorImpl* Clone() const override { return new CSFullCellsIteratorByRows(*this); }
};

class CSFullCellsIteratorByColumns : public CSCellIteratorBaseImpl {
public:
    CSFullCellsIteratorByColumns(const CSCellContainer* sheet, const CSRange& range);
    void Next() override;
    CSCellIteratorImpl* Clone() const override { return new CSFullCellsIteratorByColumns(*this); }
};

class CSIndexedCellIteratorByRows : public CSCellIteratorBaseImpl {
public:
    // An empty column list gives an invalid iterator.
    CSIndexedCellIteratorByRows(const CSCellContainer* sheet, int firstRow, int lastRow, std::vector<int> columns);
    void Next() override;
    CSCellIteratorImpl* Clone() const override { return new CSIndexedCellIteratorByRows(*this); }

private:
    std::vector<int> m_columns;
    size_t m_index = 0;
};

// Owns one iterator and forwards to it.
class CSCellIterator {
public:
    explicit CSCellIterator(std::unique_ptr<CSCellIteratorImpl> impl) : m_impl(std::move(impl)) {}
    void Next() { m_impl->Next(); }
    CSCell* Current() const { return m_impl->Current(); }
    bool IsValid() const { return m_impl->IsValid(); }
    CSCellIterator Clone() const { return CSCellIterator(std::unique_ptr<CSCellIteratorImpl>(m_impl->Clone())); }

private:
    std::unique_ptr<CSCellIteratorImpl> m_impl;
};

CSCellIterator MakeFullCellsIteratorByRows(const CSCellContainer* sheet, const CSRange& range);
CSCellIterator MakeCellIterator(const CSCellContainer* sheet, const CSRange& range, bool byColumns);
