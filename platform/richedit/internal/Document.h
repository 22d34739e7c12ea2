// The story that the text services and the ranges of the text object model share. Ranges keep
// the document alive; once the services are gone, `services` is null and the ranges answer
// CO_E_RELEASED.
#pragma once

#include "platform/richedit/internal/TextStore.h"
#include "platform/richedit/internal/UndoStack.h"

#include <optional>
#include <vector>

namespace qvre {

class TextServices;

// A position range that follows the text as it changes.
class LiveRange {
public:
    virtual ~LiveRange();
    LONG start = 0;
    LONG end = 0;
};

struct Document {
    Document(const CharProps& c, const ParaProps& p) : store(c, p) {}

    TextStore store;
    UndoStack undo;
    LONG anchor = 0; // the selection: the end that stays
    LONG active = 0; // and the end that moves (the caret)
    std::optional<CharProps> insertFormat; // what typing at the caret takes, when set
    bool saved = true;
    DWORD version = 0; // counts changes, so that layouts know they are stale
    TextServices* services = nullptr;
    std::vector<LiveRange*> ranges;

    LONG SelMin() const { return std::min(anchor, active); }
    LONG SelMax() const { return std::max(anchor, active); }

    // Moves every tracked position after [from, to) was replaced by n positions.
    void Adjust(LONG from, LONG to, LONG n);
    static LONG AdjustPos(LONG pos, LONG from, LONG to, LONG n);
};

} // namespace qvre
