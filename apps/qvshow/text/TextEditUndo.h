// The in-place editor's own undo: entries of RTF snapshots of the text services (before and
// after), typing gathered into one entry until another action, undo or redo closes it.
#pragma once

#include "apps/qvshow/text/TextBuffer.h"
#include "platform/richedit/public/RichEdit.h"

#include <deque>
#include <functional>
#include <memory>

class CPTextHost;

class CPTextEditUndo {
public:
    explicit CPTextEditUndo(CPTextHost& host) : m_host(host) {}

    // A typed character; the first one after another action opens a typing entry.
    void OnChar(char16_t c);
    // An editing action of its own (paste, insert symbol...): Begin before, End after. An action
    // that changed the document's text too (documentStep) replays the document with it.
    void BeginAction(bool documentStep = false);
    // Called with false to undo, true to redo, the document step of such an action.
    void SetDocumentReplay(std::function<void(bool redo)> replay) { m_documentReplay = std::move(replay); }
    void EndAction();
    // Nothing on an empty stack or while replaying.
    bool Undo();
    bool Redo();
    // Empties both stacks (a new activation).
    void Reset();
    size_t UndoCount() const { return m_undo.size(); }
    size_t RedoCount() const { return m_redo.size(); }

private:
    struct Snapshot {
        CPTextBufferImpl rtf;
        CHARRANGE selection{0, 0};
    };
    struct Entry {
        std::unique_ptr<Snapshot> before;
        std::unique_ptr<Snapshot> after; // null while open
        bool documentStep = false;
    };
    std::unique_ptr<Snapshot> Take();
    void Restore(const Snapshot& s);
    void CloseOpen();

    CPTextHost& m_host;
    std::deque<std::unique_ptr<Entry>> m_undo;
    std::deque<std::unique_ptr<Entry>> m_redo;
    bool m_busy = false;
    bool m_typingOpen = false;
    bool m_actionOpen = false;
    std::function<void(bool)> m_documentReplay;
};
