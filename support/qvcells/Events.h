// Events among the engine's objects: a broadcaster fires them to its listeners.
#pragma once

#include "support/qvcells/Item.h"
#include "support/qvcells/Text.h"

#include <map>
#include <string_view>
#include <vector>

class CCBaseEvent {
public:
    virtual ~CCBaseEvent();
    virtual int GetId() const = 0;
};

class CCDestroySheetEvent : public CCBaseEvent {
public:
    explicit CCDestroySheetEvent(CCCellManager* sheet = nullptr) : m_sheet(sheet) {}
    int GetId() const override { return 2; }
    CCCellManager* GetSheet() const { return m_sheet; }

private:
    CCCellManager* m_sheet;
};

class CCSheetRenameEvent : public CCBaseEvent {
public:
    CCSheetRenameEvent(std::u16string_view oldName, std::u16string_view newName) : m_old(oldName), m_new(newName) {}
    int GetId() const override { return 3; }
    const cells::CCText& GetOldName() const { return m_old; }
    const cells::CCText& GetNewName() const { return m_new; }

private:
    cells::CCText m_old, m_new;
};

class CCBaseListener;

class CCBaseBroadcaster : public CCItem {
public:
    CCBaseBroadcaster();
    ~CCBaseBroadcaster() override;
    // A listener (not owned) hears every event fired until removed.
    void AddListener(CCBaseListener* listener);
    void RemoveListener(CCBaseListener* listener);
    // Tells each listener in the order they were added; listeners added or removed meanwhile
    // take effect for the next event.
    void FireEvent(CCBaseEvent& event);

private:
    friend class CCBaseListener;
    std::vector<CCBaseListener*> m_listeners;
};

class CCBaseListener : public CCBaseBroadcaster {
public:
    CCBaseListener();
    // Leaves every broadcaster it listens to.
    ~CCBaseListener() override;
    virtual void OnEvent(CCBaseEvent& event);
    void Listen(CCBaseBroadcaster* broadcaster);
    void StopListening(CCBaseBroadcaster* broadcaster);

private:
    friend class CCBaseBroadcaster;
    std::vector<CCBaseBroadcaster*> m_sources;
};

// A registry of listeners by event id.
class CCEvLiTable {
public:
    void Add(int eventId, CCBaseListener* listener);
    void Remove(int eventId, CCBaseListener* listener);
    void RemoveAll(CCBaseListener* listener);
    void Fire(CCBaseEvent& event);
    int Count(int eventId) const;

private:
    std::map<int, std::vector<CCBaseListener*>> m_table;
};
