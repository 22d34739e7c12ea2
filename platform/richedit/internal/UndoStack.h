// Undo and redo of changes to a text store. A step keeps the whole paragraphs a change touched
// as they were, so that undoing restores text and both kinds of format alike; typing into the
// same paragraphs grows one step until something else happens.
#pragma once

#include "platform/richedit/public/RichEdit.h"
#include "platform/richedit/internal/TextStore.h"

#include <deque>

namespace qvre {

class UndoStack {
public:
    struct Step {
        LONG start = 0;
        LONG length = 0; // of the region as the change left it
        Fragment before;
        CHARRANGE selBefore{};
        CHARRANGE selAfter{};
        bool typing = false;
    };
    // A change about to happen: the region it touches as it is now.
    struct Pending {
        LONG start = 0;
        LONG end = 0;
        LONG storeLength = 0;
        Fragment before;
        CHARRANGE sel{};
        bool typing = false;
        bool recording = false;
    };

    LONG Limit() const { return limit_; }
    // Steps beyond the limit are forgotten, oldest first; 0 stops recording.
    void SetLimit(LONG limit);
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void Clear();
    // Ends the typing step, so that the next typing starts a new one.
    void StopTyping() { typingOpen_ = false; }

    Pending Begin(const TextStore& store, LONG from, LONG to, CHARRANGE sel, bool typing) const;
    void Commit(const TextStore& store, Pending&& pending, CHARRANGE selAfter);
    // Undoes (redoes) one step; sel gets the selection to restore. False when there is none.
    bool Undo(TextStore& store, CHARRANGE& sel);
    bool Redo(TextStore& store, CHARRANGE& sel);

private:
    static void Apply(TextStore& store, std::deque<Step>& from, std::deque<Step>& to, CHARRANGE& sel, bool undo);

    std::deque<Step> undo_;
    std::deque<Step> redo_;
    LONG limit_ = 100;
    bool typingOpen_ = false;
};

} // namespace qvre
