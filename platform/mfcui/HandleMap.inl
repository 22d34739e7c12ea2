// Handle maps of MFC's wrapper objects: the permanent map holds objects attached by their
// owners (process-wide); the temporary map holds objects FromHandle made for handles nobody
// wrapped, per thread, until DeleteTemps (or the thread's end).
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace qvmfc {

template <typename Handle, typename Object> class HandleMap {
public:
    void SetPermanent(Handle h, Object* p)
    {
        std::lock_guard g(m_lock);
        m_permanent[h] = p;
    }
    void RemovePermanent(Handle h, Object* p)
    {
        std::lock_guard g(m_lock);
        auto it = m_permanent.find(h);
        if (it != m_permanent.end() && it->second == p)
            m_permanent.erase(it);
    }
    Object* LookupPermanent(Handle h)
    {
        std::lock_guard g(m_lock);
        auto it = m_permanent.find(h);
        return it == m_permanent.end() ? nullptr : it->second;
    }
    // make(h) returns a new object already holding h (without owning it); a temporary object
    // that fits(h, object) rejects (its handle was freed and reused) is made anew.
    template <typename Make, typename Fits> Object* FromHandle(Handle h, Make make, Fits fits)
    {
        if (h == nullptr)
            return nullptr;
        if (Object* p = LookupPermanent(h))
            return p;
        Temps& temps = ThreadTemps();
        auto it = temps.map.find(h);
        if (it != temps.map.end()) {
            if (fits(h, *it->second))
                return it->second.get();
            // The handle was freed and reused; callers may still hold the old object until idle.
            Object::DetachTemp(*it->second);
            temps.stale.push_back(std::move(it->second));
            temps.map.erase(it);
        }
        std::unique_ptr<Object> p = make(h);
        Object* raw = p.get();
        temps.map.emplace(h, std::move(p));
        return raw;
    }
    Object* LookupTemp(Handle h)
    {
        Temps& temps = ThreadTemps();
        auto it = temps.map.find(h);
        return it == temps.map.end() ? nullptr : it->second.get();
    }
    void DeleteTemps() { ThreadTemps().Clear(); }

private:
    struct Temps {
        std::unordered_map<Handle, std::unique_ptr<Object>> map;
        std::vector<std::unique_ptr<Object>> stale;
        void Clear()
        {
            // Temporary objects never own their handles.
            auto map2 = std::move(map);
            map.clear();
            for (auto& [h, p] : map2)
                Object::DetachTemp(*p);
            stale.clear();
        }
        ~Temps() { Clear(); }
    };
    static Temps& ThreadTemps()
    {
        thread_local Temps temps;
        return temps;
    }
    std::mutex m_lock;
    std::unordered_map<Handle, Object*> m_permanent;
};

} // namespace qvmfc
