// The tool tip control: its tools and the tool under the mouse, from the messages relayed to it.
#include "platform/mfcui/internal/CommonControl.h"

#include <algorithm>
#include <vector>

namespace qvcc {
namespace {

// A tool is identified by hwnd and id together. With TTF_IDISHWND the id is itself a window handle
// and rect plays no part in finding the tool.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    std::u16string text;
};

class ToolTip final : public Control {
public:
    using Control::Control;
    LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    // Returns the first match, or null for a null ti. The pointer goes into m_tools, so it must
    // not be kept across an add or a delete.
    Tool* Find(const TOOLINFOW* ti)
    {
        if (ti == nullptr)
            return nullptr;
        auto it = std::find_if(m_tools.begin(), m_tools.end(),
                               [&](const Tool& t) { return t.hwnd == ti->hwnd && t.id == ti->uId; });
        return it == m_tools.end() ? nullptr : &*it;
    }
    // Leaves the text out; TTM_GETTEXTW copies that.
    static void Fill(const Tool& t, TOOLINFOW* ti)
    {
        ti->uFlags = t.flags;
        ti->hwnd = t.hwnd;
        ti->uId = t.id;
        ti->rect = t.rect;
    }
    void Relay(const MSG* m);

    std::vector<Tool> m_tools;
    // Only affects the answer to TTM_GETCURRENTTOOLW; Relay goes on tracking the mouse while this
    // is false.
    bool m_active = true;
    int m_current = -1; // index of the tool under the mouse
};

void ToolTip::Relay(const MSG* m)
{
    // Other messages leave the current tool as it was.
    if (m == nullptr || m->message < WM_MOUSEFIRST || m->message > WM_MOUSELAST)
        return;
    POINT pt{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
    // Each mouse message searches afresh, so leaving all tools gives -1. Where tools overlap, the
    // one added first wins.
    m_current = -1;
    for (size_t i = 0; i < m_tools.size(); ++i) {
        const Tool& t = m_tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == m->hwnd) {
                m_current = int(i);
                break;
            }
        } else if (t.hwnd == m->hwnd && PtInRect(&t.rect, pt)) {
            // The point is in client coordinates of the message's window, so the rectangle is
            // compared only when the tool belongs to that same window.
            m_current = int(i);
            break;
        }
    }
}

LRESULT ToolTip::Message(UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* ti = reinterpret_cast<TOOLINFOW*>(lParam);
    switch (msg) {
    case TTM_ACTIVATE:
        m_active = wParam != 0;
        return 0;
    case TTM_ADDTOOLW: {
        if (ti == nullptr)
            return FALSE;
        Tool t;
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        t.text = TextIn(ti->lpszText);
        m_tools.push_back(std::move(t));
        return TRUE;
    }
    case TTM_DELTOOLW:
        if (Tool* t = Find(ti)) {
            // The pointer's distance from the start of the vector is the index to erase.
            m_tools.erase(m_tools.begin() + (t - m_tools.data()));
            // Erasing shifts the later tools down, so the stored index could name the wrong one;
            // the next relayed mouse message finds it again.
            m_current = -1;
        }
        return 0;
    case TTM_NEWTOOLRECTW:
        if (Tool* t = Find(ti))
            t->rect = ti->rect;
        return 0;
    case TTM_UPDATETIPTEXTW:
        if (Tool* t = Find(ti))
            t->text = TextIn(ti->lpszText);
        return 0;
    case TTM_GETTOOLINFOW:
        if (Tool* t = Find(ti)) {
            Fill(*t, ti);
            return TRUE;
        }
        return FALSE;
    // A wParam of 0 means a limit of 80. For an unknown tool the buffer is emptied only when the
    // caller gave a size.
    case TTM_GETTEXTW:
        if (Tool* t = Find(ti))
            CopyText(t->text, ti->lpszText, wParam ? int(wParam) : 80);
        else if (ti && ti->lpszText && wParam)
            ti->lpszText[0] = 0;
        return 0;
    case TTM_GETTOOLCOUNT:
        return LRESULT(m_tools.size());
    case TTM_GETCURRENTTOOLW:
        if (!m_active || m_current < 0)
            return FALSE;
        if (ti)
            Fill(m_tools[size_t(m_current)], ti);
        return TRUE;
    case TTM_RELAYEVENT:
        Relay(reinterpret_cast<const MSG*>(lParam));
        return 0;
    case TTM_SETDELAYTIME:
        return 0;
    default:
        return DefWindowProcW(m_hwnd, msg, wParam, lParam);
    }
}

} // namespace

std::unique_ptr<Control> MakeToolTip(HWND hwnd) { return std::make_unique<ToolTip>(hwnd); }

} // namespace qvcc
