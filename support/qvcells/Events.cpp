#include "support/qvcells/Events.h"

#include "support/qvcells/CTXProvider.h"

#include <algorithm>

CCBaseEvent::~CCBaseEvent() = default;

CCBaseBroadcaster::CCBaseBroadcaster() = default;

CCBaseBroadcaster::~CCBaseBroadcaster()
{
    for (CCBaseListener* l : m_listeners) {
        auto& s = l->m_sources;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
    }
}

void CCBaseBroadcaster::AddListener(CCBaseListener* listener)
{
    if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
        return;
    m_listeners.push_back(listener);
    listener->m_sources.push_back(this);
}

void CCBaseBroadcaster::RemoveListener(CCBaseListener* listener)
{
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    if (listener) {
        auto& s = listener->m_sources;
        s.erase(std::remove(s.begin(), s.end(), this), s.end());
    }
}

void CCBaseBroadcaster::FireEvent(CCBaseEvent& event)
{
    // A listener may leave while it is told; tell the ones still there.
    std::vector<CCBaseListener*> snapshot = m_listeners;
    for (CCBaseListener* l : snapshot)
        if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
            l->OnEvent(event);
}

CCBaseListener::CCBaseListener() = default;

CCBaseListener::~CCBaseListener()
{
    std::vector<CCBaseBroadcaster*> sources = m_sources;
    for (CCBaseBroadcaster* b : sources)
        b->RemoveListener(this);
}

void CCBaseListener::OnEvent(CCBaseEvent&) {}

void CCBaseListener::Listen(CCBaseBroadcaster* broadcaster)
{
    if (broadcaster)
        broadcaster->AddListener(this);
}

void CCBaseListener::StopListening(CCBaseBroadcaster* broadcaster)
{
    if (broadcaster)
        broadcaster->RemoveListener(this);
}

void CCEvLiTable::Add(int eventId, CCBaseListener* listener)
{
    auto& v = m_table[eventId];
    if (listener && std::find(v.begin(), v.end(), listener) == v.end())
        v.push_back(listener);
}

void CCEvLiTable::Remove(int eventId, CCBaseListener* listener)
{
    auto it = m_table.find(eventId);
    if (it == m_table.end())
        return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), listener), v.end());
}

void CCEvLiTable::RemoveAll(CCBaseListener* listener)
{
    for (auto& [id, v] : m_table)
        v.erase(std::remove(v.begin(), v.end(), listener), v.end());
}

void CCEvLiTable::Fire(CCBaseEvent& event)
{
    auto it = m_table.find(event.GetId());
    if (it == m_table.end())
        return;
    std::vector<CCBaseListener*> snapshot = it->second;
    for (CCBaseListener* l : snapshot)
        l->OnEvent(event);
}

int CCEvLiTable::Count(int eventId) const
{
    auto it = m_table.find(eventId);
    return it != m_table.end() ? int(it->second.size()) : 0;
}

namespace cells {
CCTXProvider::CCTXProvider() = default;
CCTXProvider::~CCTXProvider() = default;
} // namespace cells
