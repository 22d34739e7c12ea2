/*
 * Holds back, replays and routes cell-change notifications. The registry files listener pointers
 * under sheet and packed cell position, and a notification calls the listeners found there. A
 * suspended base listener queues the sheet and cell pair, which a later flush replays through the
 * same virtual handler. The format listener uses the same suspended flag as a re-entry guard and
 * recalculates its owner. Listeners and cells are held as raw pointers, so they must stay alive
 * while registered or queued.
 */
#include "apps/qvcalc/model/cells/CellListener.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"

#include <algorithm>

CSCellListener::~CSCellListener() = default;

bool CSCellListener::OnCellChanged(CSCellContainer* sheet, CSCell* cell)
{
    if (!m_suspended)
        return true;
    m_pending.emplace_back(sheet, cell);
    return false;
}

bool CSCellListener::Flush()
{
    const BYTE was = m_suspended;
    m_suspended = 0;
    // Replies of replayed notifications may queue nothing now; take the queue first.
    auto pending = std::move(m_pending);
    m_pending.clear();
    bool all = true;
    // The call stands before "&& all" so that one false reply does not keep the remaining
    // notifications from being replayed.
    for (const auto& [sheet, cell] : pending)
        all = OnCellChanged(sheet, cell) && all;
    m_flushResult = all;
    m_suspended = was;
    // Whatever a replayed call queued by suspending the listener again is dropped here.
    m_pending.clear();
    return all;
}

void CSCellListener::Suspend(bool on)
{
    if (on) {
        m_suspended = 1;
        return;
    }
    // Flush restores the flag it found, so it is cleared again afterwards.
    if (m_suspended)
        Flush();
    m_suspended = 0;
}

CSFormatListener::~CSFormatListener() = default;

bool CSFormatListener::OnCellChanged(CSCellContainer* sheet, CSCell*)
{
    if (m_suspended)
        return true;
    // Recalculating the owner can notify this listener again; the raised flag makes that nested
    // call return at once instead of recursing.
    m_suspended = 1;
    if (m_owner && sheet)
        m_owner->Recalc(*sheet->ctx());
    ClearPending();
    m_suspended = 0;
    return true;
}

// Column in the high 16 bits, row in the low ones: column 2, row 5 gives 131077.
static DWORD keyOf(const CSCell* cell)
{
    return (DWORD(cell->GetCol()) << 16) | cell->GetRow();
}

CSListenerRegistry::CSListenerRegistry() = default;
CSListenerRegistry::~CSListenerRegistry() = default;

void CSListenerRegistry::AddListener(CSCellContainer* sheet, const CSCell* cell, CSCellListener* listener)
{
    if (!cell || !listener)
        return;
    m_sheets[sheet][keyOf(cell)].push_back(listener);
}

void CSListenerRegistry::RemoveListener(CSCellContainer* sheet, CSCellListener* listener, const CSCell* cell)
{
    auto removeFirst = [listener](List& list) {
        auto it = std::find(list.begin(), list.end(), listener);
        if (it != list.end())
            list.erase(it);
    };
    for (auto& [s, cells] : m_sheets) {
        if (sheet && s != sheet)
            continue;
        // A cell counts only together with a sheet; without one, every list of every sheet is
        // searched.
        if (sheet && cell) {
            auto it = cells.find(keyOf(cell));
            if (it != cells.end())
                removeFirst(it->second);
            continue;
        }
        for (auto& [key, list] : cells)
            removeFirst(list);
    }
}

void CSListenerRegistry::NotifyCell(CSCell* cell, CSCellContainer* sheet)
{
    if (!cell)
        return;
    auto s = m_sheets.find(sheet);
    if (s == m_sheets.end())
        return;
    auto it = s->second.find(keyOf(cell));
    if (it == s->second.end())
        return;
    // A listener may unregister while notified: walk a copy.
    const List listeners = it->second;
    for (CSCellListener* l : listeners)
        l->OnCellChanged(sheet, cell);
}

int CSListenerRegistry::CountListeners(CSCellContainer* sheet, const CSCell* cell) const
{
    auto s = m_sheets.find(sheet);
    if (s == m_sheets.end() || !cell)
        return 0;
    auto it = s->second.find(keyOf(cell));
    return it == s->second.end() ? 0 : int(it->second.size());
}
