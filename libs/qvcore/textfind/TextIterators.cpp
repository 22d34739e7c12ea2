/*
 * Turns a direction into a newly allocated iterator over the stored range, so the finder needs one
 * loop for both ways and a null check for an unknown direction.
 */
#include "libs/qvcore/textfind/TextIterators.h"

namespace textFRG {

CDocTextNormalIterator::~CDocTextNormalIterator() = default;
CDocTextReversedIterator::~CDocTextReversedIterator() = default;
CTextFinderIterAggregate::~CTextFinderIterAggregate() = default;

IDocTextIterator* CTextFinderIterAggregate::CreateIterator() const
{
    switch (m_direction) {
    case 0:
        return new CDocTextReversedIterator(m_start, m_end);
    case 1:
    case 2:
        return new CDocTextNormalIterator(m_start, m_end);
    default:
        return nullptr;
    }
}

} // namespace textFRG
