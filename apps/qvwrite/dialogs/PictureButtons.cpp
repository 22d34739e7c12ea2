/*
 * Turns up to eight plain buttons of a page into owner-drawn ones that show bitmaps. Make has to
 * run first: it fills the id and bitmap slots that Draw, IndexOf and HasPicture share by position.
 * Draw then paints one button from its draw item and answers false when the caller must draw it
 * itself. The object owns the bitmaps until its destructor deletes them.
 */
#include "apps/qvwrite/dialogs/PictureButtons.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"

CWPictureButtons::~CWPictureButtons()
{
    for (HBITMAP& image : m_images)
        if (image != nullptr) {
            ::DeleteObject(image);
            image = nullptr;
        }
}

void CWPictureButtons::Make(HWND page, const int (&ids)[8], const UINT (&images)[8])
{
    HINSTANCE resources = AfxGetResourceHandle();
    for (size_t b = 0; b < 8; ++b) {
        m_ids[b] = ids[b];
        HWND button = ::GetDlgItem(page, ids[b]);
        // A filled slot is skipped, so a second call does not load over a bitmap and lose its
        // handle.
        if (button == nullptr || m_images[b] != nullptr)
            continue;
        m_images[b] = ::LoadBitmapW(resources, MAKEINTRESOURCEW(images[b]));
        // The style changes only once a bitmap is there, so a failed load leaves an ordinary
        // captioned button.
        if (m_images[b] == nullptr)
            continue;
        // The button type is a number in the low bits, not a flag, so the old type is cleared
        // before BS_OWNERDRAW goes in.
        const LONG style = ::GetWindowLongW(button, GWL_STYLE);
        ::SetWindowLongW(button, GWL_STYLE, (style & ~LONG(BS_TYPEMASK)) | LONG(BS_OWNERDRAW));
        ::InvalidateRect(button, nullptr, TRUE);
    }
}

int CWPictureButtons::IndexOf(UINT id) const
{
    // Id 0 marks a slot that Make has not filled.
    for (size_t b = 0; b < 8; ++b)
        if (m_ids[b] != 0 && UINT(m_ids[b]) == id)
            return int(b);
    return -1;
}

bool CWPictureButtons::Draw(const DRAWITEMSTRUCT& item, bool down) const
{
    if (item.CtlType != ODT_BUTTON)
        return false;
    const int b = IndexOf(item.CtlID);
    if (!HasPicture(b))
        return false;
    HBITMAP image = m_images[size_t(b)];
    HDC dc = item.hDC;
    RECT face = item.rcItem;
    ::FillRect(dc, &face, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(dc, &face, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    BITMAP info{};
    ::GetObjectW(image, sizeof info, &info);
    // Centred; a pressed button moves its picture one pixel down and right.
    const int shift = down ? 1 : 0;
    // A 16 pixel picture on a face 40 wide starts at 12, or at 13 when pressed.
    const int x = face.left + (face.right - face.left - info.bmWidth) / 2 + shift;
    const int y = face.top + (face.bottom - face.top - info.bmHeight) / 2 + shift;
    HDC memory = ::CreateCompatibleDC(dc);
    // The bitmap has to leave the memory DC again, as a selected bitmap cannot be deleted later.
    HGDIOBJ old = ::SelectObject(memory, image);
    ::BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    if (item.itemState & ODS_DISABLED) {
        RECT inner = face;
        ::InflateRect(&inner, -2, -2);
        ::FrameRect(dc, &inner, ::GetSysColorBrush(COLOR_GRAYTEXT));
    }
    if (item.itemState & ODS_FOCUS) {
        RECT focus = face;
        ::InflateRect(&focus, -3, -3);
        ::DrawFocusRect(dc, &focus);
    }
    return true;
}
