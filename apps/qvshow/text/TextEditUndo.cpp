/*
 * Keeps undo history as whole snapshots: an entry holds the RTF and selection before an edit and,
 * once closed, after it. OnChar and BeginAction push an open entry, CloseOpen fills in its after
 * state, and Undo and Redo move entries between the two stacks while streaming the matching
 * snapshot back into the host. During a replay the busy flag makes OnChar, BeginAction, Undo, Redo
 * and Reset return at once.
 */
#include "apps/qvshow/text/TextEditUndo.h"

#include "apps/qvshow/text/TextHost.h"

std::unique_ptr<CPTextEditUndo::Snapshot> CPTextEditUndo::Take()
{
    auto s = std::make_unique<Snapshot>();
    const int token = s->rtf.Open(2);
    EDITSTREAM es{};
    es.dwCookie = DWORD_PTR(static_cast<IPTextBuffer*>(&s->rtf));
    es.pfnCallback = StreamToBuffer;
    m_host.Send(EM_STREAMOUT, SF_RTF, LPARAM(&es));
    s->rtf.Close(token);
    m_host.Send(EM_EXGETSEL, 0, LPARAM(&s->selection));
    return s;
}

void CPTextEditUndo::Restore(const Snapshot& s)
{
    auto& rtf = const_cast<CPTextBufferImpl&>(s.rtf);
    const int token = rtf.Open(1);
    EDITSTREAM es{};
    es.dwCookie = DWORD_PTR(static_cast<IPTextBuffer*>(&rtf));
    es.pfnCallback = StreamFromBuffer;
    m_host.Send(EM_STREAMIN, SF_RTF, LPARAM(&es));
    rtf.Close(token);
    CHARRANGE sel = s.selection;
    // The selection goes last, since streaming in replaces the text its positions refer to.
    m_host.Send(EM_EXSETSEL, 0, LPARAM(&sel));
}

void CPTextEditUndo::CloseOpen()
{
    if ((m_typingOpen || m_actionOpen) && !m_undo.empty() && !m_undo.back()->after) {
        m_undo.back()->after = Take();
        // A newly closed edit makes the undone entries stale: they lead on from a text that is
        // gone.
        m_redo.clear();
    }
    m_typingOpen = m_actionOpen = false;
}

void CPTextEditUndo::OnChar(char16_t c)
{
    if (m_busy)
        return;
    if (!m_typingOpen) {
        CloseOpen();
        auto e = std::make_unique<Entry>();
        // Taken before WM_CHAR is sent, so one undo removes the whole stretch typed since.
        e->before = Take();
        m_undo.push_back(std::move(e));
        m_typingOpen = true;
    }
    m_host.Send(WM_CHAR, WPARAM(c), 0);
}

void CPTextEditUndo::BeginAction(bool documentStep)
{
    if (m_busy)
        return;
    CloseOpen();
    auto e = std::make_unique<Entry>();
    e->before = Take();
    e->documentStep = documentStep;
    m_undo.push_back(std::move(e));
    m_actionOpen = true;
}

void CPTextEditUndo::EndAction() { CloseOpen(); }

bool CPTextEditUndo::Undo()
{
    if (m_busy)
        return false;
    // Undoing straight after typing "abc" first gives the open entry its after state, which Redo
    // restores later.
    CloseOpen();
    if (m_undo.empty())
        return false;
    m_busy = true;
    std::unique_ptr<Entry> e = std::move(m_undo.back());
    m_undo.pop_back();
    Restore(*e->before);
    if (e->documentStep && m_documentReplay)
        m_documentReplay(false);
    m_redo.push_back(std::move(e));
    m_busy = false;
    return true;
}

bool CPTextEditUndo::Redo()
{
    if (m_busy || m_redo.empty())
        return false;
    m_busy = true;
    std::unique_ptr<Entry> e = std::move(m_redo.back());
    m_redo.pop_back();
    if (e->after)
        Restore(*e->after);
    if (e->documentStep && m_documentReplay)
        m_documentReplay(true);
    m_undo.push_back(std::move(e));
    m_busy = false;
    return true;
}

void CPTextEditUndo::Reset()
{
    if (m_busy)
        return;
    m_typingOpen = m_actionOpen = false;
    m_undo.clear();
    m_redo.clear();
}
