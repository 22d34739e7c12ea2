/*
 * Keeps the cells of one sheet in a hash table keyed by column and row, and answers the engine's
 * lookups from it. Buckets and chains hold node ids, and the nodes lie in blocks that never move,
 * so the table can grow by relinking them. Beside the table run counters for columns, rows and
 * blocks of rows, and their highest used column and row bound the walks over the sheet. Table and
 * counters must change together: a new cell is counted before it is linked, because counting can
 * rebuild the table, and a removed one is unlinked before the cell, the engine and the counters
 * are told.
 */
#include "apps/qvcalc/model/sheet/CellContainer.h"

#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/Events.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {
// The table grows with the cells up to one bucket for each position of the sheet (2^24).
constexpr int kMaxBits = 24;
// The scopes that leave plain cells in place; the program makes and frees its cells on one thread.
int g_leavePlainCells = 0;
size_t g_leftCells = 0;
} // namespace

// The scopes nest through a counter. Each remembers whether it raised the counter, so one made
// with false changes nothing when it ends.
CSCellContainer::LeavePlainCells::LeavePlainCells(bool leave) : m_leave(leave)
{
    if (m_leave)
        ++g_leavePlainCells;
}

CSCellContainer::LeavePlainCells::~LeavePlainCells()
{
    if (m_leave)
        --g_leavePlainCells;
}

size_t CSCellContainer::LeftCellCount() { return g_leftCells; }

CSCellContainer::CSCellContainer(std::u16string_view name) : CCSheet(name)
{
    ApplyAppSettings();
    Init(13, 5, 7);
}

CSCellContainer::~CSCellContainer()
{
    // The engine lets go of every cell before the cells go.
    CCCellManager::Revert();
    FreeAllCells();
    // The event goes out after the cells are gone, so a listener finds an empty table.
    CCDestroySheetEvent ev(this);
    FireEvent(ev);
}

// ---- hashing and the chains ----

size_t CSCellContainer::BucketOf(BYTE col, WORD row) const
{
    DWORD c = col;
    // The column's low bits go above the row's low bits, to keep neighbouring cells apart. With 13
    // bits, column 1 gives 16, shifted by 5 to 512, and row 2 then makes bucket 514. The shift
    // needs at least 8 bits, which Init ensures.
    DWORD mix = (c << 4) | (((c >> 4) & 3) << 2) | (c >> 6);
    WORD shifted = WORD(mix << (std::min(m_bits, 16) - 8));
    if (m_bits <= 16)
        return size_t(WORD(shifted ^ row) & m_mask);
    // Past 16 bits the bits above take the row's high byte (the part the low 16 mix with the
    // column), its two halves folded first: a long sheet of few columns and a short one of
    // many keep chains of one, and at 24 bits every position has a bucket of its own.
    const DWORD high = row >> 8;
    // From 17 to 20 bits the mask lets just the low half of this byte through, so the high half is
    // mixed into it: 0x12 becomes 0x13. The high half itself is kept, so no two row bytes fold to
    // the same value.
    const DWORD folded = ((high ^ (high >> 4)) & 0xF) | (high & 0xF0);
    return size_t((DWORD(WORD(shifted ^ row)) | folded << 16) & m_mask);
}

// Returns the place that holds the node's id, either the bucket or the previous node's next.
// Unlink can then bypass the node without treating the head as a special case. The address must
// not be kept across a Grow, which replaces the buckets.
CSCellContainer::NodeId* CSCellContainer::FindLink(BYTE col, WORD row)
{
    NodeId* link = &m_buckets[BucketOf(col, row)];
    const DWORD pos = PosKey(col, row);
    while (*link) {
        Node& node = NodeAt(*link);
        if (node.pos == pos)
            return link;
        link = &node.next;
    }
    return nullptr;
}

CSCell* CSCellContainer::FindCell(WORD row, BYTE col) const
{
    const DWORD pos = PosKey(col, row);
    // Id 0 ends a chain; NewNode numbers its nodes from 1.
    for (NodeId id = m_buckets[BucketOf(col, row)]; id;) {
        const Node& n = NodeAt(id);
        if (n.pos == pos)
            return n.cell;
        id = n.next;
    }
    return nullptr;
}

CSCell* CSCellContainer::FindCellAt(int col, int row) const
{
    // The narrow form would wrap a number past the sheet onto another cell.
    return IsInBounds(col, row) ? FindCell(WORD(row), BYTE(col)) : nullptr;
}

void CSCellContainer::Link(NodeId id)
{
    Node& node = NodeAt(id);
    const BYTE col = node.cell->GetCol();
    const WORD row = node.cell->GetRow();
    // The key has the row in its low 16 bits and the column in the 8 above, as Grow takes them
    // apart again. It comes from the cell's own position, so the cell must have its final place
    // before it is linked.
    node.pos = PosKey(col, row);
    NodeId& head = m_buckets[BucketOf(col, row)];
    // The node goes in front of the chain without a search. Callers make sure the position is
    // free, since a second node for it would hide the first.
    node.next = head;
    head = id;
}

// The node returns to the free list at once, and the cell passes to the caller, who must delete it
// or hand it on.
CSCell* CSCellContainer::Unlink(NodeId* link)
{
    const NodeId id = *link;
    Node& node = NodeAt(id);
    *link = node.next;
    CSCell* cell = node.cell;
    FreeNode(id);
    return cell;
}

CSCellContainer::NodeId CSCellContainer::NewNode(CSCell* cell)
{
    if (!m_freeNodes) {
        auto block = std::make_unique<Node[]>(kNodeBlock);
        // The room for the pointer is reserved before the free list is changed, so the push_back
        // below cannot fail and leave ids that lead to no block.
        m_nodeBlocks.reserve(m_nodeBlocks.size() + 1);
        const NodeId first = NodeId(m_nodeBlocks.size() * kNodeBlock + 1);
        // The new nodes are chained into the free list by id, and the last one ends it with 0.
        for (size_t i = 0; i < kNodeBlock; ++i)
            block[i] = Node{nullptr, i + 1 < kNodeBlock ? NodeId(first + i + 1) : 0, 0};
        m_freeNodes = first;
        m_nodeBlocks.push_back(std::move(block));
    }
    const NodeId id = m_freeNodes;
    Node& node = NodeAt(id);
    // While a node is free, its next leads to the next free node, so it is read before the node is
    // overwritten.
    m_freeNodes = node.next;
    node = Node{cell, 0, 0};
    return id;
}

void CSCellContainer::FreeNode(NodeId id)
{
    Node& node = NodeAt(id);
    node.cell = nullptr;
    // A pos of 0 marks the node as out of the table, and both Grow and FreeAllCells pass over it.
    node.pos = 0;
    node.next = m_freeNodes;
    m_freeNodes = id;
}

void CSCellContainer::Grow()
{
    if (m_bits >= kMaxBits)
        return;
    std::vector<NodeId> buckets;
    try {
        // The new table is allocated before the mask and bit count change, so a failure leaves the
        // old table whole. With the mask 8191 this makes 16384 buckets.
        buckets.assign(size_t(m_mask) * 2 + 2, 0);
    } catch (const std::bad_alloc&) {
        return; // the old table keeps working with longer chains
    }
    ++m_bits;
    m_mask = m_mask * 2 + 1;
    m_buckets.swap(buckets);
    // The nodes are read block by block in the order they were made, not chain by chain: the
    // chains of a large table lead all over memory, and reading them waited on every node.
    NodeId id = 0;
    for (const std::unique_ptr<Node[]>& block : m_nodeBlocks)
        for (Node* n = block.get(); n != block.get() + kNodeBlock; ++n) {
            // The id counts skipped nodes as well, because it stands for the node's place in the
            // blocks.
            ++id;
            // Relinking a free node would break the free list. A node whose cell is just being
            // created or moved is left out too, and Link puts it in afterwards.
            if (!(n->pos & kLinked))
                continue;
            NodeId& to = m_buckets[BucketOf(BYTE(n->pos >> 16), WORD(n->pos))];
            // The old chains can be overwritten at will, since the walk goes by blocks and never
            // follows next.
            n->next = to;
            to = id;
        }
}

int CSCellContainer::LongestChainForTesting() const
{
    int longest = 0;
    for (const NodeId head : m_buckets) {
        int n = 0;
        for (NodeId id = head; id; id = NodeAt(id).next)
            ++n;
        longest = std::max(longest, n);
    }
    return longest;
}

// ---- counters ----

void CSCellContainer::CountNewCell(BYTE col, WORD row)
{
    auto growTo = [](auto& counters, size_t index, size_t limit) {
        // Here cap is the highest index, not the size: from 31, column 40 needs 63, and column 200
        // passes 63 and 127 to reach 255. The vector must not be empty, and Init gives it at least
        // one counter.
        size_t cap = counters.size() - 1;
        if (index <= cap)
            return;
        while (cap < index)
            cap = std::min(cap * 2 + 1, limit);
        counters.resize(cap + 1, 0);
    };
    growTo(m_colCounts, col, 255);
    growTo(m_rowCounts, row, 65535);
    ++m_count;
    ++m_colCounts[col];
    ++m_rowCounts[row];
    ++m_rowBlockCounts[row >> kRowBlockBits];
    m_highCol = std::max(m_highCol, int(col));
    m_highRow = std::max(m_highRow, int(row));
    m_last = std::max(m_last, RowMajor(col, row));
    // The table doubles once there are as many cells as buckets: with 8192 buckets the mask is
    // 8191, so the 8192nd cell sets it off. The new cell is not yet linked at this point.
    if (m_count > m_mask && m_bits < kMaxBits)
        Grow();
}

void CSCellContainer::DecrementCounters(BYTE col, WORD row)
{
    --m_count;
    // When the last cell in row order goes, its predecessor is not searched for. The mark for
    // unknown makes GetOrCreateCell look the cell up again, and an emptied sheet starts over at 0.
    if (m_count == 0)
        m_last = 0;
    else if (RowMajor(col, row) == m_last)
        m_last = kLastUnknown;
    // The highest column moves down when its last cell goes, past columns without cells. It stops
    // at 0, so 0 stands both for an empty sheet and for cells in column A alone.
    if (col < m_colCounts.size() && m_colCounts[col] > 0 && --m_colCounts[col] == 0 && col == m_highCol)
        while (m_highCol > 0 && (size_t(m_highCol) >= m_colCounts.size() || m_colCounts[size_t(m_highCol)] == 0))
            --m_highCol;
    if (row < m_rowCounts.size() && m_rowCounts[row] > 0) {
        // The block counter falls only together with a row counter that was above 0, so the two
        // stay in step.
        --m_rowBlockCounts[row >> kRowBlockBits];
        if (--m_rowCounts[row] == 0 && row == m_highRow)
            m_highRow = HighestUsedRowBelow(row);
    }
}

// Whole blocks without cells are passed over at once: a cell far below the rest that comes and
// goes would otherwise walk every empty row each time it goes.
int CSCellContainer::HighestUsedRowBelow(int row) const
{
    const int blockSize = 1 << kRowBlockBits;
    for (int block = row >> kRowBlockBits; block >= 0; --block) {
        if (m_rowBlockCounts[size_t(block)] == 0)
            continue;
        // The search starts below the removed row, whose count has just become 0, and stays within
        // both the block and the counters made so far.
        const int top = std::min({row - 1, block * blockSize + blockSize - 1, int(m_rowCounts.size()) - 1});
        for (int r = top; r >= block * blockSize; --r)
            if (m_rowCounts[size_t(r)] != 0)
                return r;
    }
    return 0;
}

void CSCellContainer::OnRemoveCell(BYTE col, WORD row, CSCell* cell)
{
    ForgetCell(col, row, cell);
}

void CSCellContainer::OnMoveCell(BYTE, WORD, BYTE, WORD) {}

void CSCellContainer::ForgetCell(BYTE col, WORD row, CSCell* cell)
{
    CCCellManager::OnRemoveItem(cell);
    DecrementCounters(col, row);
}

int CSCellContainer::GetColumnCount(int col) const
{
    // The counters may be shorter than the sheet, and a column beyond them has no cells, so any
    // number can be asked for.
    return col >= 0 && size_t(col) < m_colCounts.size() ? int(m_colCounts[size_t(col)]) : 0;
}

int CSCellContainer::GetRowCount(int row) const
{
    return row >= 0 && size_t(row) < m_rowCounts.size() ? int(m_rowCounts[size_t(row)]) : 0;
}

// ---- creation and removal ----

CSCell* CSCellContainer::GetOrCreateCell(WORD row, BYTE col)
{
    // A place after every cell's holds none: cells made in row order are not looked for.
    if (RowMajor(col, row) <= m_last)
        if (CSCell* cell = FindCell(row, col))
            return cell;
    // Everything is allocated before anything is counted, so a failure changes nothing.
    auto cell = std::make_unique<CSCell>(col, row);
    cell->SetSheet(this);
    const NodeId node = NewNode(cell.get());
    // Counted before it is linked: this call may rebuild the table, and Link then picks the bucket
    // by the new size.
    CountNewCell(col, row);
    Link(node);
    return cell.release();
}

// Takes over the cell whatever the answer. A cell that is off the sheet or whose place is taken is
// deleted before FALSE returns, so the caller must not touch the pointer again. Null gives FALSE
// as well.
BOOL CSCellContainer::InsertCell(CSCell* raw)
{
    std::unique_ptr<CSCell> cell(raw);
    if (!cell || !IsInBounds(cell->GetCol(), cell->GetRow()) || FindCell(cell->GetRow(), cell->GetCol()))
        return FALSE;
    const NodeId node = NewNode(cell.get());
    CountNewCell(cell->GetCol(), cell->GetRow());
    Link(node);
    cell.release()->SetSheet(this);
    return TRUE;
}

void CSCellContainer::DeleteCell(BYTE col, WORD row)
{
    NodeId* link = FindLink(col, row);
    if (!link)
        return;
    // The cell leaves the table before OnRemove runs, so a lookup made meanwhile no longer finds
    // it. It is destroyed at the end of the function, after the engine and the counters have let
    // go of it.
    std::unique_ptr<CSCell> cell(Unlink(link));
    cell->OnRemove(*ctx());
    OnRemoveCell(col, row, cell.get());
}

void CSCellContainer::DeleteCellAndDependents(BYTE col, WORD row)
{
    NodeId* link = FindLink(col, row);
    if (!link)
        return;
    std::unique_ptr<CSCell> cell(Unlink(link));
    cell->OnRemove(*ctx());
    // This call is the one difference from DeleteCell.
    cell->Delete(*ctx());
    OnRemoveCell(col, row, cell.get());
}

void CSCellContainer::MoveCell(BYTE fromCol, WORD fromRow, BYTE toCol, WORD toRow, BOOL withDependents)
{
    if (fromCol == toCol && fromRow == toRow)
        return;
    cells::CTX& c = *ctx();
    // The target is emptied before the source is looked up, so moving from a place without a cell
    // still removes the cell at the target.
    if (CSCell* target = FindCell(toRow, toCol)) {
        target->Clear(c, CSCLEAR_ALL);
        std::unique_ptr<CSCell> gone(Unlink(FindLink(toCol, toRow)));
        gone->OnRemove(c);
        OnRemoveCell(toCol, toRow, gone.get());
    }
    // Looked up after the target has gone, because the link to the source may have been the target
    // node's next.
    NodeId* link = FindLink(fromCol, fromRow);
    if (!link)
        return;
    const NodeId id = *link;
    Node& node = NodeAt(id);
    *link = node.next;
    node.pos = 0; // out of the table until linked at the target
    CSCell* cell = node.cell;
    // ForgetCell and not OnRemoveCell, as the cell stays on the sheet; OnMoveCell reports the move
    // at the end.
    ForgetCell(fromCol, fromRow, cell);
    // May rebuild the table. The pos of 0 set above keeps this node from being linked under its
    // old position.
    CountNewCell(toCol, toRow);
    const CCRCRef target(toCol, toRow);
    if (withDependents) {
        cell->Move(c, cell->GetPos(), target, FALSE);
        cell->SetPos(toCol, toRow);
        if (cell->GetFormula())
            cell->RegisterFormula(c);
    } else {
        cell->MoveTo(c, target);
    }
    // Waits until the cell has its new position, from which Link takes the key and the bucket.
    Link(id);
    OnMoveCell(fromCol, fromRow, toCol, toRow);
    if (cell->GetFormula())
        InitFormulaRecalc(cell);
    InitIdleRecalc(cell);
}

void CSCellContainer::SwapCells(const CCRCRef& ra, const CCRCRef& rb)
{
    cells::CTX& c = *ctx();
    BeginSession();
    // Missing cells are created so that the exchange has two sides; those still empty at the end
    // are deleted again.
    CSCell* a = GetOrCreateCell(ra.GetRow(), ra.GetCol());
    CSCell* b = GetOrCreateCell(rb.GetRow(), rb.GetCol());
    if (a == b) {
        // The early way out must end the session too, to balance BeginSession.
        EndSession();
        return;
    }
    struct Content {
        std::unique_ptr<CCFormula> formula;
        CCCellValue value;
    };
    // Takes either a formula or a plain value. The formula is unregistered first and then owned by
    // the returned content.
    auto take = [&](CSCell* cell) {
        Content out;
        if (cell->GetFormula()) {
            cell->UnregisterFormula(c);
            out.formula.reset(cell->LoadFormula(c));
        } else {
            out.value = cell->GetValue();
        }
        return out;
    };
    // Both contents are taken before either is given, or the second cell would be read after it
    // had been overwritten.
    Content ca = take(a), cb = take(b);
    int ra1 = a->GetRecordIndex(), ea = a->GetFormatIndex();
    a->SetRecordIndex(b->GetRecordIndex());
    a->SetFormatIndex(b->GetFormatIndex());
    b->SetRecordIndex(ra1);
    b->SetFormatIndex(ea);
    // The offsets passed to the formula run from its old cell to its new one: from B2 to D5 they
    // are 2 columns and 3 rows. Without a formula, the receiving cell loses its own before the
    // value is set.
    auto give = [&](CSCell* cell, Content& content, const CSCell* from) {
        if (content.formula) {
            // A reference pushed off the sheet makes the formula the #REF! error, as a paste
            // does (the formula would keep a reference to nothing).
            if (!content.formula->UpdateInPaste(int(cell->GetCol()) - int(from->GetCol()),
                                                int(cell->GetRow()) - int(from->GetRow()))) {
                CCCellValue error;
                error.SetError(EK_REF);
                content.formula = std::make_unique<CCConstFormula>(error);
            }
            cell->SaveFormula(c, content.formula.release(), 70);
            cell->RegisterFormula(c);
            InitFormulaRecalc(cell);
        } else {
            cell->RemoveFormula(c);
            cell->SetValue(c, content.value);
        }
    };
    give(a, cb, b);
    give(b, ca, a);
    const bool markA = a->IsAlwaysCalculated();
    a->SetAlwaysCalculated(b->IsAlwaysCalculated());
    b->SetAlwaysCalculated(markA);
    // Comments change owners: each moves to the other cell with its text.
    std::u16string textA = a->GetComment() ? a->GetComment()->GetText() : std::u16string();
    std::u16string textB = b->GetComment() ? b->GetComment()->GetText() : std::u16string();
    bool hadA = a->GetComment() != nullptr, hadB = b->GetComment() != nullptr;
    // Texts and flags were copied beforehand, since setting this comment replaces the one whose
    // text the other cell is to receive.
    a->SetComment(hadB ? std::make_unique<CSCommentData>(a) : nullptr);
    if (hadB)
        a->GetComment()->SetText(textB);
    b->SetComment(hadA ? std::make_unique<CSCommentData>(b) : nullptr);
    if (hadA)
        b->GetComment()->SetText(textA);
    // The positions are copied because a deletion destroys the cell that holds them.
    const CCRCRef pa = a->GetPos(), pb = b->GetPos();
    if (a->IsEmpty())
        DeleteCellAndDependents(pa.GetCol(), pa.GetRow());
    if (b->IsEmpty())
        DeleteCellAndDependents(pb.GetCol(), pb.GetRow());
    // The exchange changed the sheet's contents, however it was reached (a sort swaps cells).
    SetDirty();
    EndSession();
}

void CSCellContainer::FreeAllCells()
{
    // The emptied table keeps its size, so that cells can be added again (a sheet reset).
    std::fill(m_buckets.begin(), m_buckets.end(), 0);
    // The cells go in the order their nodes were made, as Grow reads them: cells made one after
    // another (a load's, row by row) lie one after another, where the chains jump about.
    const bool leave = g_leavePlainCells > 0;
    size_t left = 0;
    for (const std::unique_ptr<Node[]>& block : m_nodeBlocks)
        for (Node* n = block.get(); n != block.get() + kNodeBlock; ++n)
            if (n->pos & kLinked) {
                // Inside a LeavePlainCells scope a cell without extras is not deleted, which saves
                // the work of freeing it. Cells with extras are deleted either way.
                if (leave && !n->cell->HasExtras()) {
                    ++left;
                    continue;
                }
                delete n->cell;
                // The block may outlive this call in the kept list, so it must not hold a pointer
                // to a deleted cell.
                n->cell = nullptr;
            }
    // The free ids lead into blocks that are about to go; the next NewNode starts with a fresh
    // block.
    m_freeNodes = 0;
    if (left != 0) {
        // The nodes keep the left cells reachable (a leak checker at the end finds them held).
        static auto* const kept = new std::vector<std::unique_ptr<Node[]>>;
        // If even one cell was left, every block moves to a list that lasts as long as the
        // program.
        for (std::unique_ptr<Node[]>& block : m_nodeBlocks)
            kept->push_back(std::move(block));
        g_leftCells += left;
    }
    m_nodeBlocks.clear();
    std::fill(m_colCounts.begin(), m_colCounts.end(), 0);
    std::fill(m_rowCounts.begin(), m_rowCounts.end(), 0);
    m_rowBlockCounts.fill(0);
    m_count = 0;
    m_highCol = m_highRow = 0;
    m_last = 0;
}

void CSCellContainer::Reset()
{
    // The engine lets go first, because FreeAllCells deletes cells without calling OnRemove or
    // OnRemoveItem for them.
    CCCellManager::Revert();
    FreeAllCells();
    Init(13, 5, 7);
}

// ---- bounds ----

void CSCellContainer::Init(int hashBits, int columnBits, int rowBits)
{
    // The old cells are reached through the node blocks and are freed before the table is
    // replaced.
    FreeAllCells();
    m_bits = std::clamp(hashBits, 8, kMaxBits);
    m_mask = (DWORD(1) << m_bits) - 1;
    m_buckets.assign(size_t(m_mask) + 1, 0);
    // The arguments are powers of two: 5 gives 32 column counters and 7 gives 128 row counters.
    // They are starting sizes, not limits of the sheet, and CountNewCell enlarges them.
    m_colCounts.assign(size_t(1) << std::clamp(columnBits, 0, 8), 0);
    m_rowCounts.assign(size_t(1) << std::clamp(rowBits, 0, 16), 0);
    m_rowBlockCounts.fill(0);
    m_count = 0;
    m_highCol = m_highRow = 0;
    m_last = 0;
}

void CSCellContainer::ApplyAppSettings()
{
    const CSAppSettings& s = CSAppSettings::Get();
    SetBounds(s.maxCol, s.maxRow);
}

void CSCellContainer::SetBounds(int lastCol, int lastRow)
{
    // The upper limits are the largest values of the BYTE and WORD in which cell positions are
    // kept.
    m_lastCol = std::clamp(lastCol, 0, 255);
    m_lastRow = std::clamp(lastRow, 0, 65535);
}

void CSCellContainer::ClampPoint(int& col, int& row) const
{
    col = std::clamp(col, 0, m_lastCol);
    row = std::clamp(row, 0, m_lastRow);
}

void CSCellContainer::NormalizeRange(CSRange& r) const
{
    // Clamped first and ordered afterwards: with the last column at 255, left 300, top 5, right 2,
    // bottom 1 becomes 2, 1, 255, 5.
    ClampPoint(r.left, r.top);
    ClampPoint(r.right, r.bottom);
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
}

bool CSCellContainer::IsValidRange(const CSRange& r) const
{
    // Just the two corners are tested, so a range with its corners reversed passes.
    return IsInBounds(r.left, r.top) && IsInBounds(r.right, r.bottom);
}

bool CSCellContainer::IsCellBlank(int col, int row) const
{
    if (!IsInBounds(col, row))
        return true;
    const CSCell* cell = FindCell(WORD(row), BYTE(col));
    // Formats and comments do not count: a cell that has nothing else is blank.
    return !cell || (!cell->GetFormula() && cell->IsValueEmpty());
}

bool CSCellContainer::IsRangeBlank(const CSRange& range) const
{
    // Nothing lies past the highest used column and row, so a selection of whole columns costs no
    // more than the used part. The range must be ordered, as a reversed one has nothing to visit
    // and counts as blank.
    const int right = std::min(range.right, m_highCol), bottom = std::min(range.bottom, m_highRow);
    for (int row = std::max(range.top, 0); row <= bottom; ++row) {
        if (!HasCellsInRow(row))
            continue;
        for (int col = std::max(range.left, 0); col <= right; ++col)
            if (GetColumnCount(col) && !IsCellBlank(col, row))
                return false;
    }
    return true;
}

// ---- the engine's questions ----

CCCell* CSCellContainer::FindCellByRef(const CCRef* ref)
{
    CCItem* item = GetItem(ref);
    return item ? item->GetCell() : nullptr;
}

CCItem* CSCellContainer::GetItem(const CCRef* ref)
{
    if (!ref)
        return nullptr;
    if (ref->GetType() == RK_CELL) {
        auto rc = static_cast<const CCRCRef*>(ref);
        return FindCell(rc->GetRow(), rc->GetCol());
    }
    if (ref->GetType() != RK_REMOTE)
        return nullptr;
    auto link = static_cast<const CCRemoteRef*>(ref);
    std::u16string name(link->GetSheetName());
    if (!link->IsSheetLink() || !CCSheet::IsValidSheetName(name))
        return nullptr;
    CCCellManager* sheet = FindSheet(name);
    if (!sheet)
        return nullptr;
    // The link's text is parsed with a context of its own under the invariant settings, not with
    // the sheet's context.
    cells::CTX plain(nullptr, &cells::invariant_LCTX);
    std::u16string item = link->GetItem().str();
    LPCWSTR p = item.c_str();
    CCRef* parsed = nullptr;
    int abs = 0;
    std::unique_ptr<CCRef> target;
    // The parser's result is owned on either outcome: kept in target on success, deleted on
    // failure.
    if (_EatSpreadRef(plain, p, &parsed, &abs))
        target.reset(parsed);
    else
        delete parsed;
    // Only a single cell of the other sheet, never another link (no chains between sheets).
    if (!target || *p != 0 || target->GetType() != RK_CELL)
        return nullptr;
    return sheet->GetItem(target.get());
}

CCCell* CSCellContainer::GetCell(const CCRef* ref)
{
    if (ref && ref->GetType() == RK_3D) {
        CCSheet* sheet = GetLinkedSheet(ref);
        return sheet ? sheet->GetCell(ref) : nullptr;
    }
    return FindCellByRef(ref);
}

CCSheet* CSCellContainer::GetLinkedSheet(const CCRef*)
{
    // No sheet is linked at this level, so GetCell answers null for a 3D reference.
    return nullptr;
}

CCCell* CSCellContainer::GetCellAt(BYTE col, WORD row)
{
    return FindCell(row, col);
}

void CSCellContainer::EnumCells(int c1, int r1, int c2, int r2, const std::function<bool(CCCell*, int, int)>& fn)
{
    // The bounds are fixed here, so a cell that fn adds beyond them is not visited. Cells come row
    // by row, left to right, until fn returns false.
    c2 = std::min(c2, m_highCol);
    r2 = std::min(r2, m_highRow);
    for (int row = std::max(r1, 0); row <= r2; ++row) {
        if (!HasCellsInRow(row))
            continue;
        for (int col = std::max(c1, 0); col <= c2; ++col)
            if (GetColumnCount(col))
                if (CSCell* cell = FindCell(WORD(row), BYTE(col)))
                    if (!fn(cell, col, row))
                        return;
    }
}

void CSCellContainer::GetUsedExtent(int& lastCol, int& lastRow)
{
    // An empty sheet and one with a cell in A1 alone both give 0, 0.
    lastCol = m_highCol;
    lastRow = m_highRow;
}

void CSCellContainer::MergeInheritedFormat(CSFormat&, int, int) const {}

void CSCellContainer::ApplyInheritedNumberFormat(int, CCNumberFormat&, int) const {}

void CSCellContainer::GetBaseFormat(CSFormat& format) const
{
    format.SetDefaults();
}

BOOL CSCellContainer::GetInheritedAttribute(WORD attribute, int, int) const
{
    // The answer comes from the base format for every position, so the column and row are not
    // used. An attribute outside the list is FALSE.
    CSFormat base;
    GetBaseFormat(base);
    const CCCellFormat& f = base.Engine();
    switch (attribute) {
    case CF_LOCK:
        return f.IsLocked();
    case CF_HIDE:
        return f.IsHidden();
    case CF_EDITSOURCE:
        return f.IsEditSourceOn();
    case CF_HIDEERROR:
        return f.IsErrorHidden();
    case CF_HIDEZERO:
        return f.IsZeroHidden();
    default:
        return FALSE;
    }
}

void CSCellContainer::NotifyCellChanged(const CSCell& cell, const CCCellValue&, const CSFormat&, const CCCellValue&,
                                        const CSFormat&)
{
    calcdraw::NotifyCellChanged(this, const_cast<CSCell*>(&cell), cell.GetCol(), cell.GetRow());
}

void CSCellContainer::ReleaseCellNotices()
{
    // Holds nest, and only the release that brings the count to 0 reports, and then just if
    // something changed. A release without a hold is ignored.
    if (m_heldNotices == 0 || --m_heldNotices > 0 || !m_heldChange)
        return;
    // Cleared before the report, so a change noted while it is handled starts a new area.
    m_heldChange = false;
    OnCellsChanged(m_heldArea);
}

void CSCellContainer::NoteHeldChange(int col, int row)
{
    if (!m_heldChange) {
        m_heldArea = CSRange{col, row, col, row};
        m_heldChange = true;
        return;
    }
    // The area grows to the rectangle around the changes: B2 and D6 give B2:D6, including cells
    // that did not change.
    m_heldArea.left = std::min(m_heldArea.left, col);
    m_heldArea.right = std::max(m_heldArea.right, col);
    m_heldArea.top = std::min(m_heldArea.top, row);
    m_heldArea.bottom = std::max(m_heldArea.bottom, row);
}

void CSCellContainer::OnCellsChanged(const CSRange& area)
{
    calcdraw::NotifyAreaChanged(this, area);
}

CSConditionalFormat* CSCellContainer::GetInheritedConditionalFormat(int, int) const
{
    return nullptr;
}

void CSCellContainer::ListenToRegion(bool, CSConditionalFormat&) {}

BOOL CSCellContainer::ClearMergedAnchor(CSCell&, int)
{
    return FALSE;
}

void CSCellContainer::OnRename(std::u16string_view newName)
{
    cells::CTX& c = *ctx();
    const std::u16string to = u"?" + std::u16string(newName);
    for (int row = 0; row <= m_highRow; ++row) {
        if (!HasCellsInRow(row))
            continue;
        for (int col = 0; col <= m_highCol; ++col) {
            if (!GetColumnCount(col))
                continue;
            CSCell* cell = FindCell(WORD(row), BYTE(col));
            // Formulas without links to sheets need no rewriting.
            if (!cell || !cell->GetFormula() || !cell->GetFormula()->HasSheetLinks())
                continue;
            std::unique_ptr<CCRemoteRef> fromRef(TranslateToSheetRef(cell->GetPos()));
            std::unique_ptr<CCRemoteRef> toRef(TranslateToSheetRef(cell->GetPos()));
            // Both references name this cell's own position; the second keeps the item and takes
            // the new sheet name, with the "?" in front.
            toRef->Set(to, toRef->GetItem().view());
            cell->UpdateSheetLinks(c, *fromRef, *toRef);
        }
    }
    // The base class is told last, after the links have been rewritten from the sheet's present
    // name.
    CCSheet::OnRename(newName);
}

// ---- the cell block ----

void CSCellContainer::WriteCellEntry(CArchive& ar, const CSCell* cell) const
{
    if (!cell) {
        ar << BYTE(0);
        return;
    }
    ar << BYTE(1);
    cell->Save(*const_cast<CSCellContainer*>(this)->ctx(), ar);
}

CSCell* CSCellContainer::ReadCellEntry(CArchive& ar)
{
    BYTE marker = 0;
    ar >> marker;
    // Any marker but 0 announces a cell. The 0 is the same byte that WriteCells puts behind the
    // last entry.
    if (marker == 0)
        return nullptr;
    // The cell starts without a position and gets its content from the archive. It is freed if the
    // read throws; otherwise the caller owns it.
    auto cell = std::make_unique<CSCell>();
    cell->Read(*ctx(), ar);
    return cell.release();
}

void CSCellContainer::WriteCells(CArchive& ar) const
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    // Cells go out in bucket order, not row by row. Read accepts any order, since InsertCell
    // places each cell by its own position.
    for (const NodeId head : m_buckets)
        for (NodeId id = head; id; id = NodeAt(id).next)
            WriteCellEntry(ar, NodeAt(id).cell);
    ar << BYTE(0);
    CCCellManager::Write(ar);
}

void CSCellContainer::Read(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    CCCellManager::Revert();
    Init(13, 5, 7);
    while (CSCell* cell = ReadCellEntry(ar)) {
        // A second cell for the same place or one off the sheet stops the load as damaged.
        // InsertCell has already deleted it, while the cells read before it stay in the table.
        if (!InsertCell(cell))
            AfxThrowArchiveException(CArchiveException::badIndex);
    }
    // The engine's own record follows the end byte, as WriteCells writes it, and is read when the
    // cells are in place.
    CCCellManager::Read(ar);
}
