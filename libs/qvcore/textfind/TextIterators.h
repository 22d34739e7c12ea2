// Candidate positions of a search: forward from the range's start or backward from its end.
#pragma once

#include "platform/win/WinDef.h"

namespace textFRG {

// Walks the positions of an inclusive range in either direction behind one interface, so that a
// search loop need not know which way it goes. The loop calls First, then tests IsDone before each
// CurrentItem, and moves with Next. The aggregate stores the direction and range and creates the
// matching iterator, each with its own current position.
template <class Position>
class IteratorTFRG {
public:
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual Position CurrentItem() const = 0;
    virtual bool IsDone() const = 0;
    virtual ~IteratorTFRG() = default;
};

using IDocTextIterator = IteratorTFRG<LONG>;

class CDocTextNormalIterator : public IDocTextIterator {
public:
    CDocTextNormalIterator(LONG start, LONG end) : m_start(start), m_end(end), m_current(start) {}
    ~CDocTextNormalIterator() override;
    void First() override { m_current = m_start; }
    void Next() override { ++m_current; }
    LONG CurrentItem() const override { return m_current; }
    // The end itself is still visited. An empty range such as 0 to -1 is done at once, here as in
    // the reversed walk.
    bool IsDone() const override { return m_current > m_end; }

private:
    LONG m_start;
    LONG m_end;
    LONG m_current;
};

class CDocTextReversedIterator : public IDocTextIterator {
public:
    CDocTextReversedIterator(LONG start, LONG end) : m_start(start), m_end(end), m_current(end) {}
    ~CDocTextReversedIterator() override;
    void First() override { m_current = m_end; }
    void Next() override { --m_current; }
    LONG CurrentItem() const override { return m_current; }
    // After position 0 the walk steps to -1, so the comparison relies on LONG being signed.
    bool IsDone() const override { return m_current < m_start; }

private:
    LONG m_start;
    LONG m_end;
    LONG m_current;
};

class IDocTextIterAggregate {
public:
    // A new iterator the caller deletes; null when there is none.
    virtual IDocTextIterator* CreateIterator() const = 0;
    virtual ~IDocTextIterAggregate() = default;
};

class CTextFinderIterAggregate : public IDocTextIterAggregate {
public:
    // direction 0 backward, 1 and 2 forward, any other no iterator.
    CTextFinderIterAggregate(int direction, LONG start, LONG end) : m_direction(direction), m_start(start), m_end(end) {}
    ~CTextFinderIterAggregate() override;
    IDocTextIterator* CreateIterator() const override;

private:
    int m_direction;
    LONG m_start;
    LONG m_end;
};

} // namespace textFRG
