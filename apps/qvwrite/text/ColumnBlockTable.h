// The column blocks of a text body. A line inserted before a block moves the block's first
// lines down one; laying out a long text inserts its lines in order, and moving every later block
// for each line made the layout cost its lines times its blocks. The blocks past the last one
// read hold a pending move instead, which a block takes when it is read: every access goes
// through this table, and reads what the moves made.
#pragma once

#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/text/GrowTable.h"

class ColumnBlockTable {
public:
    explicit ColumnBlockTable(int growBy) : m_blocks(growBy) {}

    int GetCount() const { return m_blocks.GetCount(); }
    void SetGrowBy(int growBy) { m_blocks.SetGrowBy(growBy); }
    size_t GetBlockSize() const { return m_blocks.GetBlockSize(); }
    // A block, with the moves made before it; the last block (the sentinel) never waits.
    ColumnBlock& operator[](int i)
    {
        if (m_pending != 0 && i >= m_from)
            Settle(i);
        return m_blocks[i];
    }
    const ColumnBlock& operator[](int i) const
    {
        if (m_pending != 0 && i >= m_from)
            Settle(i);
        return m_blocks[i];
    }
    // Where block i starts in the text, which no move of lines changes: a search by position
    // leaves the moves waiting.
    INT StartOf(int i) const { return m_blocks[i].start; }
    ColumnBlock& Last() { return m_blocks.Last(); }
    const ColumnBlock& Last() const { return m_blocks.Last(); }

    // As GrowTable's: an index outside [0, count] is clamped.
    void InsertAt(int index, const ColumnBlock& block);
    void Append(const ColumnBlock& block) { InsertAt(GetCount(), block); }
    void RemoveAt(int index, int n = 1);
    void RemoveAll();

    // Line `line` was inserted: every first line at or after it (the sentinel's too) is one more.
    void LineInserted(int line);

private:
    // Blocks [m_from, upTo] take the pending move (upTo past the last real block: all of them).
    void Settle(int upTo) const;
    void SettleAll() const { Settle(m_blocks.GetCount()); }

    // The const reads settle too: what they see is what the blocks hold.
    mutable GrowTable<ColumnBlock> m_blocks;
    // Blocks [m_from, count - 1) hold m_pending lines less than they stand at (their entries
    // other than -1); no block waits while m_pending is 0.
    mutable int m_from = 0;
    mutable int m_pending = 0;
};
