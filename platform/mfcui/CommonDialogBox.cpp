#include "platform/mfcui/internal/CommonDialogBox.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/internal/HeadlessModalLoop.h"
#include "platform/user/Display.h"
#include "platform/win/WString.h"

namespace qvmfc {

HWND CommonDialogOwner(HWND owner)
{
    if (owner != nullptr)
        return ::GetAncestor(owner, GA_ROOT);
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

BOOL CommonDialogOnDisplay(HWND owner)
{
    HWND h = CommonDialogOwner(owner);
    return h != nullptr && UserWindowOnDisplay(h);
}

CommonDialogBox::CommonDialogBox() = default;

CommonDialogBox::~CommonDialogBox()
{
    if (m_hWnd != nullptr) {
        UnregisterDialogWindow(m_hWnd);
        DestroyWindow();
    }
}

BOOL CommonDialogBox::Build(HWND owner, const std::u16string& caption, int width, int height)
{
    if (!AfxRegisterControlClasses())
        return FALSE;
    m_font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
    RECT frame{0, 0, width, height};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    if (!CreateEx(exStyle, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)),
                  caption.c_str(), style, 0, 0, int(frame.right - frame.left), int(frame.bottom - frame.top),
                  CommonDialogOwner(owner), nullptr))
        return FALSE;
    RegisterDialogWindow(m_hWnd);
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    OnInit();
    return m_hWnd != nullptr;
}

HWND CommonDialogBox::Add(const char16_t* cls, const std::u16string& text, DWORD style, int id, int x, int y,
                          int width, int height, DWORD exStyle)
{
    HWND h = ::CreateWindowExW(exStyle, cls, text.c_str(), style | WS_CHILD | WS_VISIBLE, x, y, width, height, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (h != nullptr)
        ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
    if (h != nullptr && lstrcmpiW(cls, u"Button") == 0 && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        m_state.defId = id;
    return h;
}

int CommonDialogBox::RunModal()
{
    if (m_hWnd == nullptr)
        return IDCANCEL;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    const BOOL ownerWasDisabled = owner ? ::EnableWindow(owner, FALSE) : FALSE;
    m_ended = false;
    m_result = IDCANCEL;
    DialogInitialFocus(m_hWnd, m_state, TRUE);
    PlaceDialogForDisplay(m_hWnd);
    ShowWindow(SW_SHOWNORMAL);
    ::SetActiveWindow(m_hWnd);
    if (m_state.focus != nullptr)
        DialogSetFocus(m_state.focus);
    RunHeadlessModalLoop(
        *this, [this] { return m_ended; }, [](bool) { return FALSE; },
        [this](bool) {
            if (!m_ended)
                End(IDCANCEL);
        });
    if (owner && !ownerWasDisabled && ::IsWindow(owner))
        ::EnableWindow(owner, TRUE);
    if (m_hWnd != nullptr) {
        ShowWindow(SW_HIDE);
        if (owner && ::IsWindow(owner))
            ::SetActiveWindow(owner);
    }
    return m_result;
}

void CommonDialogBox::End(int result)
{
    m_result = result;
    m_ended = true;
}

BOOL CommonDialogBox::OnItemCommand(int id, int, HWND)
{
    if (id == IDOK) {
        if (OnOk())
            End(IDOK);
        return TRUE;
    }
    if (id == IDCANCEL) {
        End(IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

BOOL CommonDialogBox::OnMessage(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CommonDialogBox::PreTranslateMessage(MSG* pMsg)
{
    return m_hWnd != nullptr && DialogMessage(m_hWnd, *pMsg);
}

LRESULT CommonDialogBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (OnMessage(message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_COMMAND:
        if (OnItemCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)))
            return 0;
        break;
    case WM_CLOSE:
        End(IDCANCEL);
        return 0;
    default:
        break;
    }
    if (DefDialogMessage(m_hWnd, m_state, message, wParam, lParam, &result))
        return result;
    return CWnd::WindowProc(message, wParam, lParam);
}

} // namespace qvmfc
