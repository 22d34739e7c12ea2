/*
 * Moves and sizes registered controls as the dialog is resized. OnInitDialog records the client
 * size that serves as the base, SetResize stores each control's rectangle as it would be at that
 * size, and WM_SIZE leads to a new layout computed from those stored rectangles. Because no layout
 * starts from the previous one, rounding errors do not build up.
 */
#include "support/qvtool/misc/ResizeDialog.h"

#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CXTPResizeDialog, CDialog)

CXTPResizeDialog::CXTPResizeDialog() = default;

CXTPResizeDialog::CXTPResizeDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CXTPResizeDialog::~CXTPResizeDialog() = default;

BOOL CXTPResizeDialog::OnInitDialog()
{
    // A dialog run again has new control windows, so the earlier registrations go. Derived classes
    // register after calling this method, when the base size is known.
    m_items.clear();
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    m_base = {client.right - client.left, client.bottom - client.top};
    return CDialog::OnInitDialog();
}

BOOL CXTPResizeDialog::SetResize(int nID, CXTPResizePoint topLeft, CXTPResizePoint bottomRight)
{
    return m_hWnd ? SetResize(::GetDlgItem(m_hWnd, nID), topLeft, bottomRight) : FALSE;
}

BOOL CXTPResizeDialog::SetResize(HWND hWnd, CXTPResizePoint topLeft, CXTPResizePoint bottomRight)
{
    // Only direct children qualify, as the rectangles are kept in this dialog's client
    // coordinates.
    if (!m_hWnd || !hWnd || ::GetParent(hWnd) != m_hWnd)
        return FALSE;
    // The start rectangle belongs to the base size: a control registered after a resize is
    // taken back to it.
    RECT client{}, r{};
    ::GetClientRect(m_hWnd, &client);
    ::GetWindowRect(hWnd, &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    const float dx = float(client.right - client.left - m_base.cx), dy = float(client.bottom - client.top - m_base.cy);
    // Undoes the shift the layout would apply: with a base width of 200 and a present width of
    // 260, a right edge at 250 anchored at 1 is stored as 190.
    auto back = [](LONG v, float d, float f) { return LONG(std::lround(float(v) - d * f)); };
    const Item item{hWnd,
                    {back(r.left, dx, topLeft.x), back(r.top, dy, topLeft.y), back(r.right, dx, bottomRight.x),
                     back(r.bottom, dy, bottomRight.y)},
                    topLeft,
                    bottomRight};
    for (Item& i : m_items)
        if (i.hWnd == hWnd) {
            i = item;
            return TRUE;
        }
    m_items.push_back(item);
    return TRUE;
}

void CXTPResizeDialog::UpdateControlsLayout()
{
    if (!m_hWnd)
        return;
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const float dx = float(client.right - client.left - m_base.cx), dy = float(client.bottom - client.top - m_base.cy);
    std::erase_if(m_items, [](const Item& i) { return !::IsWindow(i.hWnd); });
    for (const Item& i : m_items) {
        // An anchor of 0.5 takes half the change: start 10 with the dialog 100 wider gives 60.
        const LONG left = LONG(std::lround(float(i.start.left) + dx * i.topLeft.x));
        const LONG top = LONG(std::lround(float(i.start.top) + dy * i.topLeft.y));
        // A control is never turned inside out by a dialog smaller than its base size.
        const LONG right = std::max(left, LONG(std::lround(float(i.start.right) + dx * i.bottomRight.x)));
        const LONG bottom = std::max(top, LONG(std::lround(float(i.start.bottom) + dy * i.bottomRight.y)));
        ::SetWindowPos(i.hWnd, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CXTPResizeDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
    // The base class handles the message first. A minimized dialog is skipped, since its client
    // size says nothing about the layout.
    if (message == WM_SIZE && wParam != SIZE_MINIMIZED)
        UpdateControlsLayout();
    return result;
}
