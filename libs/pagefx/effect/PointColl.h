// Growable point lists of the text-effect geometry: integer, 16.16 fixed and double points.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <vector>

struct PointDouble {
    double x;
    double y;
};

// Storage grows by 100 points whenever an append finds it full.
template <class T>
class PointList {
public:
    virtual ~PointList() = default;
    void Add(const T& p)
    {
        if (m_items.size() == m_items.capacity())
            m_items.reserve(m_items.size() + 100);
        m_items.push_back(p);
    }
    int GetCount() const { return int(m_items.size()); }
    T& operator[](int i) { return m_items[size_t(i)]; }
    const T& operator[](int i) const { return m_items[size_t(i)]; }
    void RemoveAll() { m_items.clear(); }

private:
    std::vector<T> m_items;
};

class PointColl : public PointList<POINT> {
public:
    ~PointColl() override;
};

class PointCollFX : public PointList<POINTFX> {
public:
    ~PointCollFX() override;
};

class PointCollDouble : public PointList<PointDouble> {
public:
    ~PointCollDouble() override;
};
