#include "apps/qvwrite/formats/TabStops.h"

#include <algorithm>
#include <vector>

void TabStops::Reset()
{
    // The same sixteen default stops every time, whatever the table held: made once (every
    // paragraph format starts from them, and adding sixteen stops one by one sorts sixteen times).
    static const TabStops defaults = [] {
        TabStops made{Unset{}};
        made.ResetInPlace();
        return made;
    }();
    *this = defaults;
}

void TabStops::ResetInPlace()
{
    for (TabStop& s : m_stops) {
        s.pos = 0;
        s.defined = 0;
    }
    m_markers = {-1, -1, -1};
    Clear();
    AddDefaults(DefaultInterval);
}

void TabStops::Clear()
{
    for (TabStop& s : m_stops)
        s.pos = Free;
    Sort();
}

void TabStops::Sort()
{
    // Sorted already (the usual case, for every line laid out): the passes below would swap
    // nothing.
    bool sorted = true;
    for (int i = 0; i + 1 < Count && sorted; ++i)
        sorted = m_stops[size_t(i)].pos <= m_stops[size_t(i + 1)].pos;
    if (sorted)
        return;
    for (int i = 0; i < Count - 1; ++i) {
        int least = i;
        for (int j = i + 1; j < Count; ++j)
            if (m_stops[size_t(j)].pos < m_stops[size_t(least)].pos)
                least = j;
        if (least != i)
            std::swap(m_stops[size_t(i)], m_stops[size_t(least)]);
    }
}

int TabStops::UsedCount() const
{
    int n = 0;
    for (const TabStop& s : m_stops)
        if (s.pos != Free)
            ++n;
    return n;
}

int TabStops::FindOrAdd(const TabStop& stop)
{
    for (int i = 0; i < Count; ++i) {
        const TabStop& s = m_stops[size_t(i)];
        if (s.pos == stop.pos && s.defined == stop.defined && s.kind == stop.kind)
            return i;
    }
    m_stops[Count - 1] = stop;
    Sort();
    for (int i = 0; i < Count; ++i)
        if (m_stops[size_t(i)] == stop)
            return i;
    return -1;
}

void TabStops::AddDefaults(int interval)
{
    if (interval <= 0)
        return;
    const int n = UsedCount();
    int pos = interval;
    if (n > 0) {
        const int last = m_stops[size_t(n - 1)].pos;
        pos = interval * (last / interval + 1);
    }
    for (int k = 0; k < Count - n; ++k) {
        if (pos > MaxPos)
            break;
        FindOrAdd(TabStop{0, SHORT(pos), 1});
        pos += interval;
    }
}

void TabStops::DeleteAt(int i)
{
    for (int j = i; j < Count - 1; ++j)
        m_stops[size_t(j)] = m_stops[size_t(j + 1)];
    m_stops[Count - 1] = TabStop{m_stops[Count - 1].kind, Free, 0};
}

void TabStops::DropOutOfRange()
{
    for (TabStop& s : m_stops)
        if (s.pos != Free && (s.pos > MaxPos || s.pos < 0))
            s.pos = Free;
}

void TabStops::SetAt(int i, const TabStop& S, int mode)
{
    if (i < 0 || i >= Count)
        return;
    TabStop& cur = m_stops[size_t(i)];
    if (cur.kind == S.kind && cur.defined == S.defined && (!S.defined || cur.pos == S.pos))
        return;
    const int oldPos = cur.pos;
    if (mode == 1) {
        int slot = i;
        if (S.pos > oldPos) {
            while (slot + 1 < Count && m_stops[size_t(slot + 1)].pos < S.pos) {
                m_stops[size_t(slot)] = m_stops[size_t(slot + 1)];
                ++slot;
            }
        } else {
            while (slot > 0 && S.pos < m_stops[size_t(slot - 1)].pos) {
                m_stops[size_t(slot)] = m_stops[size_t(slot - 1)];
                --slot;
            }
        }
        m_stops[size_t(slot)] = S;
    } else if (mode == 2) {
        m_stops[size_t(i)] = S;
        const int delta = S.pos - oldPos;
        for (int j = i + 1; j < Count; ++j)
            if (m_stops[size_t(j)].pos != Free)
                m_stops[size_t(j)].pos = SHORT(m_stops[size_t(j)].pos + delta);
        while (i > 0 && m_stops[size_t(i)].pos < m_stops[size_t(i - 1)].pos) {
            DeleteAt(i - 1);
            --i;
        }
    } else {
        m_stops[size_t(i)] = S;
        if (S.pos < oldPos) {
            while (i > 0 && m_stops[size_t(i)].pos < m_stops[size_t(i - 1)].pos) {
                DeleteAt(i - 1);
                --i;
            }
        } else {
            while (i + 1 < Count && m_stops[size_t(i + 1)].pos < m_stops[size_t(i)].pos)
                DeleteAt(i + 1);
        }
    }
    DropOutOfRange();
    // Positions dropped above leave free slots among used ones.
    Sort();
}

void TabStops::FillFrom(int a, int b, int c, int d)
{
    if (a < 0 || a >= Count || b <= 0)
        return;
    BYTE kind = 0;
    int start = c;
    TabStop& at = m_stops[size_t(a)];
    if (at.pos != Free) {
        if (at.pos >= d - b)
            at.pos = SHORT(d);
        kind = at.kind;
        start = std::max<int>(at.pos, c);
        if (at.pos < c)
            at.pos = SHORT(c);
        ++a;
    } else if (a > 0) {
        TabStop& prev = m_stops[size_t(a - 1)];
        if (prev.pos < c)
            prev.pos = SHORT(c);
    }
    for (int j = 0; j < a; ++j)
        if (m_stops[size_t(j)].pos < c || m_stops[size_t(j)].pos > d)
            m_stops[size_t(j)].pos = Free;
    for (int j = a; j < Count; ++j) {
        if (start + b <= d) {
            start += b;
            m_stops[size_t(j)] = TabStop{kind, SHORT(start), 1};
        } else {
            m_stops[size_t(j)].pos = Free;
        }
    }
    Sort();
    FindOrAdd(TabStop{0, SHORT(c), 1});
    FindOrAdd(TabStop{2, SHORT(d), 1});
}

int TabStops::MostCommonInterval() const
{
    const int n = UsedCount();
    if (n == 0)
        return DefaultInterval;
    if (n == 1)
        return m_stops[0].pos;
    std::vector<std::pair<int, int>> counts; // difference, occurrences, in order of first meeting
    for (int i = 1; i < n; ++i) {
        const int diff = m_stops[size_t(i)].pos - m_stops[size_t(i - 1)].pos;
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& p) { return p.first == diff; });
        if (it == counts.end())
            counts.push_back({diff, 1});
        else
            ++it->second;
    }
    std::pair<int, int> best = counts.front();
    for (const auto& p : counts)
        if (p.second > best.second)
            best = p;
    return best.first;
}

TabStops TabStops::Limited(int left, int value, int right) const
{
    TabStops limited = *this;
    limited.Limit(left, value, right);
    return limited;
}

void TabStops::Limit(int L, int V, int R)
{
    for (int i = 0; i < Count;) {
        const int p = m_stops[size_t(i)].pos;
        if (p != Free && (p <= L || p >= R || p == m_markers[0] || p == m_markers[1] || p == m_markers[2])) {
            m_stops[size_t(i)].pos = Free;
            Sort();
            continue;
        }
        ++i;
    }
    FindOrAdd(TabStop{2, SHORT(R), 1});
    bool failed = false;
    int m0 = m_markers[0];
    if (m0 != -1 && m0 > L) {
        if (R < m0)
            m0 = R - 1;
        for (int p = (L / DefaultInterval + 1) * DefaultInterval; p <= (m0 / DefaultInterval) * DefaultInterval;
             p += DefaultInterval)
            if (FindOrAdd(TabStop{0, SHORT(p), 1}) < 0) {
                failed = true;
                break;
            }
    }
    int m2 = m_markers[2];
    if (m2 != -1 && m2 < R && !failed) {
        if (m2 < L)
            m2 = L + 1;
        for (int p = ((m2 + DefaultInterval - 1) / DefaultInterval) * DefaultInterval; p < R; p += DefaultInterval)
            if (FindOrAdd(TabStop{0, SHORT(p), 1}) < 0)
                break;
    }
    m_markers = {L, V, R};
    Sort();
}
