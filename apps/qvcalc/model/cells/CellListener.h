// Cell listeners: objects told when particular cells change without a formula linking them
// (conditional formats, data sources), and the workbook's registry of them by sheet and cell.
#pragma once

#include "platform/win/WinDef.h"

#include <map>
#include <utility>
#include <vector>

class CSCell;
class CSCellContainer;

class CSCellListener {
public:
    CSCellListener() = default;
    virtual ~CSCellListener();
    CSCellListener(const CSCellListener&) = delete;
    CSCellListener& operator=(const CSCellListener&) = delete;

    // Replays the queued notifications in order; answers the AND of their replies.
    virtual bool Flush();
    // True when it acted; while suspended the notification is queued and false answered.
    virtual bool OnCellChanged(CSCellContainer* sheet, CSCell* cell);
    // Off replays what was queued meanwhile.
    virtual void Suspend(bool on);
    virtual void ClearPending() { m_pending.clear(); }
    bool IsSuspended() const { return m_suspended != 0; }

protected:
    BYTE m_suspended = 0;
    BYTE m_flushResult = 0;
    std::vector<std::pair<CSCellContainer*, CSCell*>> m_pending;
};

// The listener of a conditional format: a change of a watched cell recalculates the owner cell
// once; changes that recalculation causes are dropped, not queued.
class CSFormatListener : public CSCellListener {
public:
    explicit CSFormatListener(CSCell* owner = nullptr) : m_owner(owner) {}
    ~CSFormatListener() override;
    void SetOwner(CSCell* owner) { m_owner = owner; }
    CSCell* GetOwner() const { return m_owner; }
    bool OnCellChanged(CSCellContainer* sheet, CSCell* cell) override;

private:
    CSCell* m_owner;
};

class CSListenerRegistry {
public:
    CSListenerRegistry();
    ~CSListenerRegistry();
    CSListenerRegistry(const CSListenerRegistry&) = delete;
    CSListenerRegistry& operator=(const CSListenerRegistry&) = delete;

    // Registered once more each call (a listener may be listed twice on one cell).
    void AddListener(CSCellContainer* sheet, const CSCell* cell, CSCellListener* listener);
    // The first registration on the cell; with no cell on every cell of the sheet; with no
    // sheet on every sheet.
    void RemoveListener(CSCellContainer* sheet, CSCellListener* listener, const CSCell* cell);
    // Every listener of the cell, in registration order; nothing for an unwatched cell.
    void NotifyCell(CSCell* cell, CSCellContainer* sheet);
    // How many registrations a cell has (for the sheet's own checks and tests).
    int CountListeners(CSCellContainer* sheet, const CSCell* cell) const;

private:
    using List = std::vector<CSCellListener*>;
    std::map<CSCellContainer*, std::map<DWORD, List>> m_sheets;
};
