// The animation control: opens a clip of resource type "AVI" and keeps whether it plays. Frames
// are not decoded: headless there is nothing to show them on.
#include "platform/mfcui/internal/CommonControl.h"

#include "platform/win/Resource.h"

namespace qvcc {
namespace {

// Keeps two flags, one for an open clip and one for playing. Playing changes only through Play and
// Stop, which tell the parent just when the state really changes, so a second ACM_PLAY or ACM_STOP
// sends nothing.
class Animate final : public Control {
public:
    using Control::Control;
    LRESULT Message(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case ACM_OPENW: {
            // A playing clip ends before the new name is looked up, so the parent gets ACN_STOP
            // for the old clip ahead of ACN_START for the new one.
            Stop();
            const auto name = reinterpret_cast<LPCWSTR>(lParam);
            if (name == nullptr) { // closes
                m_open = false;
                return TRUE;
            }
            m_open = FindResourceW(reinterpret_cast<HMODULE>(wParam), name, u"AVI") != nullptr;
            if (m_open && (Style() & ACS_AUTOPLAY))
                Play();
            return m_open;
        }
        case ACM_PLAY:
            if (!m_open)
                return FALSE;
            Play();
            return TRUE;
        case ACM_STOP:
            Stop();
            return TRUE;
        case ACM_ISPLAYING:
            return m_playing;
        default:
            return DefWindowProcW(m_hwnd, msg, wParam, lParam);
        }
    }

private:
    void Play()
    {
        if (!m_playing) {
            // Set before the notification: SendMessageW returns only after the parent has handled
            // it, and a parent that asks ACM_ISPLAYING meanwhile must see the new state.
            m_playing = true;
            Command(ACN_START);
        }
    }
    void Stop()
    {
        if (m_playing) {
            m_playing = false;
            Command(ACN_STOP);
        }
    }
    void Command(WORD code) const
    {
        const int id = GetDlgCtrlID(m_hwnd);
        SendMessageW(GetParent(m_hwnd), WM_COMMAND, MAKEWPARAM(WORD(id), code), reinterpret_cast<LPARAM>(m_hwnd));
    }

    bool m_open = false;
    bool m_playing = false;
};

} // namespace

std::unique_ptr<Control> MakeAnimate(HWND hwnd) { return std::make_unique<Animate>(hwnd); }

} // namespace qvcc
