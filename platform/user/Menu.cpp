#include "platform/user/Menu.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Item {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = nullptr;
    std::u16string text;
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr;
};

struct MenuObj {
    std::vector<Item> items;
};

struct Menus {
    std::recursive_mutex mu;
    std::map<uintptr_t, std::unique_ptr<MenuObj>> all;
    uintptr_t next = 0x30010;
    std::deque<UINT> choices;
};

Menus& menus()
{
    static auto* m = new Menus;
    return *m;
}

MenuObj* menuOf(HMENU h)
{
    auto it = menus().all.find((uintptr_t)h);
    if (it == menus().all.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

HMENU newMenu()
{
    std::lock_guard g(menus().mu);
    HMENU h = (HMENU)menus().next;
    menus().next += 4;
    menus().all.emplace((uintptr_t)h, std::make_unique<MenuObj>());
    return h;
}

// Finds an item by position or by command id (searching submenus, as Windows does).
Item* findItem(HMENU h, UINT pos, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr)
{
    MenuObj* m = menuOf(h);
    if (!m)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (pos >= m->items.size())
            return nullptr;
        if (owner)
            *owner = h;
        if (index)
            *index = pos;
        return &m->items[pos];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        Item& it = m->items[i];
        if (!it.sub && it.id == pos && !(it.type & MFT_SEPARATOR)) {
            if (owner)
                *owner = h;
            if (index)
                *index = i;
            return &it;
        }
        if (it.sub)
            if (Item* in = findItem(it.sub, pos, flags, owner, index))
                return in;
    }
    return nullptr;
}

Item itemFromFlags(UINT flags, UINT_PTR id, LPCWSTR text)
{
    Item it;
    it.type = flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (flags & MF_POPUP)
        it.sub = (HMENU)id;
    else
        it.id = (UINT)id;
    if (flags & MF_BITMAP)
        it.bitmap = (HBITMAP)text;
    else if (flags & MF_OWNERDRAW)
        it.data = (ULONG_PTR)text;
    else if (text && !(flags & MF_SEPARATOR))
        it.text = text;
    return it;
}

void destroyTree(HMENU h)
{
    auto it = menus().all.find((uintptr_t)h);
    if (it == menus().all.end())
        return;
    std::unique_ptr<MenuObj> m = std::move(it->second);
    menus().all.erase(it);
    for (Item& i : m->items)
        if (i.sub)
            destroyTree(i.sub);
}

bool enabledCommand(HMENU h, UINT id)
{
    Item* it = findItem(h, id, MF_BYCOMMAND);
    return it && !(it->state & (MF_GRAYED | MF_DISABLED));
}

// Reads one level of a menu template; `at` moves past it.
bool readTemplate(const BYTE* p, size_t size, size_t& at, HMENU into, int depth)
{
    if (depth > 16)
        return false;
    for (;;) {
        if (at + 2 > size)
            return false;
        WORD flags = (WORD)(p[at] | (p[at + 1] << 8));
        at += 2;
        WORD id = 0;
        if (!(flags & MF_POPUP)) {
            if (at + 2 > size)
                return false;
            id = (WORD)(p[at] | (p[at + 1] << 8));
            at += 2;
        }
        std::u16string text;
        for (;;) {
            if (at + 2 > size)
                return false;
            WCHAR c = (WCHAR)(p[at] | (p[at + 1] << 8));
            at += 2;
            if (!c)
                break;
            text += c;
        }
        UINT itemFlags = flags & ~(MF_END | MF_POPUP);
        if (flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            if (!readTemplate(p, size, at, sub, depth + 1)) {
                DestroyMenu(sub);
                return false;
            }
            AppendMenuW(into, itemFlags | MF_POPUP, (UINT_PTR)sub, text.c_str());
        } else if (id == 0 && text.empty() && !(flags & ~MF_END)) {
            AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(into, itemFlags, id, text.c_str());
        }
        if (flags & MF_END)
            return true;
    }
}

} // namespace

HMENU CreateMenu() { return newMenu(); }
HMENU CreatePopupMenu() { return newMenu(); }

BOOL DestroyMenu(HMENU h)
{
    std::lock_guard g(menus().mu);
    if (!menuOf(h))
        return FALSE;
    destroyTree(h);
    return TRUE;
}

BOOL IsMenu(HMENU h)
{
    std::lock_guard g(menus().mu);
    return menus().all.count((uintptr_t)h) != 0;
}

HMENU LoadMenuFromTemplate(const BYTE* data, size_t size)
{
    if (!data || size < 4) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    WORD version = (WORD)(data[0] | (data[1] << 8));
    WORD offset = (WORD)(data[2] | (data[3] << 8));
    if (version != 0 || 4u + offset > size) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU m = CreateMenu();
    size_t at = 4u + offset;
    if (at < size && !readTemplate(data, size, at, m, 0)) {
        DestroyMenu(m);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return m;
}

HMENU LoadMenuIndirectW(const void* tmpl)
{
    return LoadMenuFromTemplate(static_cast<const BYTE*>(tmpl), 0x10000);
}

HMENU LoadMenuW(HINSTANCE inst, LPCWSTR name)
{
    HRSRC r = FindResourceW(inst, name, RT_MENU);
    if (!r)
        return nullptr;
    return LoadMenuFromTemplate(static_cast<const BYTE*>(LockResource(LoadResource(inst, r))),
                                SizeofResource(inst, r));
}

BOOL InsertMenuW(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCWSTR text)
{
    std::lock_guard g(menus().mu);
    MenuObj* m = menuOf(h);
    if (!m)
        return FALSE;
    size_t at = m->items.size();
    if (pos != (UINT)-1) {
        if (flags & MF_BYPOSITION) {
            at = std::min<size_t>(pos, m->items.size());
        } else {
            HMENU owner = nullptr;
            size_t index = 0;
            if (findItem(h, pos, MF_BYCOMMAND, &owner, &index)) {
                m = menuOf(owner);
                at = index;
            }
        }
    }
    m->items.insert(m->items.begin() + (ptrdiff_t)at, itemFromFlags(flags, id, text));
    return TRUE;
}

BOOL AppendMenuW(HMENU h, UINT flags, UINT_PTR id, LPCWSTR text)
{
    return InsertMenuW(h, (UINT)-1, flags | MF_BYPOSITION, id, text);
}

BOOL ModifyMenuW(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCWSTR text)
{
    std::lock_guard g(menus().mu);
    Item* it = findItem(h, pos, flags);
    if (!it)
        return FALSE;
    HMENU oldSub = it->sub;
    *it = itemFromFlags(flags, id, text);
    if (oldSub && oldSub != it->sub)
        destroyTree(oldSub);
    return TRUE;
}

BOOL InsertMenuItemW(HMENU h, UINT item, BOOL byPos, LPCMENUITEMINFOW mii)
{
    if (!mii)
        return FALSE;
    std::lock_guard g(menus().mu);
    MenuObj* m = menuOf(h);
    if (!m)
        return FALSE;
    // Before the given item of this menu; at the end when there is none.
    HMENU owner = h;
    size_t at = m->items.size();
    if (byPos) {
        at = std::min<size_t>(item, m->items.size());
    } else {
        size_t index = 0;
        if (findItem(h, item, MF_BYCOMMAND, &owner, &index))
            at = index;
        else
            owner = h;
    }
    MenuObj* target = menuOf(owner);
    target->items.insert(target->items.begin() + (ptrdiff_t)at, Item{});
    return SetMenuItemInfoW(owner, (UINT)at, TRUE, mii);
}

BOOL GetMenuItemInfoW(HMENU h, UINT item, BOOL byPos, LPMENUITEMINFOW mii)
{
    if (!mii)
        return FALSE;
    std::lock_guard g(menus().mu);
    Item* it = findItem(h, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it)
        return FALSE;
    if (mii->fMask & (MIIM_FTYPE | MIIM_TYPE))
        mii->fType = it->type;
    if (mii->fMask & MIIM_STATE)
        mii->fState = it->state;
    if (mii->fMask & MIIM_ID)
        mii->wID = it->sub ? (UINT)(UINT_PTR)it->sub : it->id;
    if (mii->fMask & MIIM_SUBMENU)
        mii->hSubMenu = it->sub;
    if (mii->fMask & MIIM_DATA)
        mii->dwItemData = it->data;
    if (mii->fMask & MIIM_BITMAP)
        mii->hbmpItem = it->bitmap;
    if (mii->fMask & (MIIM_STRING | MIIM_TYPE)) {
        if (mii->dwTypeData && mii->cch > 0) {
            size_t n = std::min<size_t>(it->text.size(), mii->cch - 1);
            std::copy_n(it->text.data(), n, mii->dwTypeData);
            mii->dwTypeData[n] = 0;
            mii->cch = (UINT)n;
        } else {
            mii->cch = (UINT)it->text.size();
        }
    }
    return TRUE;
}

BOOL SetMenuItemInfoW(HMENU h, UINT item, BOOL byPos, LPCMENUITEMINFOW mii)
{
    if (!mii)
        return FALSE;
    std::lock_guard g(menus().mu);
    Item* it = findItem(h, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it)
        return FALSE;
    if (mii->fMask & (MIIM_FTYPE | MIIM_TYPE))
        it->type = mii->fType;
    if (mii->fMask & MIIM_STATE)
        it->state = mii->fState;
    if (mii->fMask & MIIM_ID)
        it->id = mii->wID;
    if (mii->fMask & MIIM_SUBMENU)
        it->sub = mii->hSubMenu;
    if (mii->fMask & MIIM_DATA)
        it->data = mii->dwItemData;
    if (mii->fMask & MIIM_BITMAP)
        it->bitmap = mii->hbmpItem;
    if ((mii->fMask & MIIM_STRING) || ((mii->fMask & MIIM_TYPE) && !(mii->fType & (MFT_BITMAP | MFT_SEPARATOR))))
        it->text = mii->dwTypeData ? mii->dwTypeData : u"";
    return TRUE;
}

BOOL RemoveMenu(HMENU h, UINT pos, UINT flags)
{
    std::lock_guard g(menus().mu);
    HMENU owner = nullptr;
    size_t index = 0;
    if (!findItem(h, pos, flags, &owner, &index))
        return FALSE;
    MenuObj* m = menuOf(owner);
    m->items.erase(m->items.begin() + (ptrdiff_t)index);
    return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT pos, UINT flags)
{
    std::lock_guard g(menus().mu);
    Item* it = findItem(h, pos, flags);
    if (!it)
        return FALSE;
    HMENU sub = it->sub;
    RemoveMenu(h, pos, flags);
    if (sub)
        destroyTree(sub);
    return TRUE;
}

int GetMenuItemCount(HMENU h)
{
    std::lock_guard g(menus().mu);
    MenuObj* m = menuOf(h);
    return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU h, int pos)
{
    std::lock_guard g(menus().mu);
    MenuObj* m = menuOf(h);
    if (!m || pos < 0 || (size_t)pos >= m->items.size() || m->items[(size_t)pos].sub)
        return (UINT)-1;
    return m->items[(size_t)pos].id;
}

HMENU GetSubMenu(HMENU h, int pos)
{
    std::lock_guard g(menus().mu);
    MenuObj* m = menuOf(h);
    if (!m || pos < 0 || (size_t)pos >= m->items.size())
        return nullptr;
    return m->items[(size_t)pos].sub;
}

int GetMenuStringW(HMENU h, UINT item, LPWSTR buf, int max, UINT flags)
{
    std::lock_guard g(menus().mu);
    Item* it = findItem(h, item, flags);
    if (!it)
        return 0;
    if (!buf || max <= 0)
        return (int)it->text.size();
    int n = std::min<int>((int)it->text.size(), max - 1);
    std::copy_n(it->text.data(), n, buf);
    buf[n] = 0;
    return n;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags)
{
    std::lock_guard g(menus().mu);
    Item* it = findItem(h, item, flags);
    if (!it)
        return (UINT)-1;
    if (it->sub) {
        MenuObj* sub = menuOf(it->sub);
        return (UINT)((sub ? sub->items.size() : 0) << 8) | MF_POPUP | it->state | it->type;
    }
    return it->state | it->type;
}

BOOL EnableMenuItem(HMENU h, UINT item, UINT enable)
{
    std::lock_guard g(menus().mu);
    Item* it = findItem(h, item, enable);
    if (!it)
        return -1;
    UINT old = it->state & (MF_GRAYED | MF_DISABLED);
    it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return (BOOL)old;
}

DWORD CheckMenuItem(HMENU h, UINT item, UINT check)
{
    std::lock_guard g(menus().mu);
    Item* it = findItem(h, item, check);
    if (!it)
        return (DWORD)-1;
    DWORD old = it->state & MF_CHECKED;
    it->state = (it->state & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

BOOL CheckMenuRadioItem(HMENU h, UINT first, UINT last, UINT check, UINT flags)
{
    std::lock_guard g(menus().mu);
    MenuObj* m = menuOf(h);
    if (!m)
        return FALSE;
    bool found = false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        Item& it = m->items[i];
        UINT key = (flags & MF_BYPOSITION) ? (UINT)i : it.id;
        if (key < first || key > last || it.sub)
            continue;
        if (key == check) {
            it.state |= MF_CHECKED;
            it.type |= MFT_RADIOCHECK;
            found = true;
        } else {
            it.state &= ~MF_CHECKED;
        }
    }
    return found;
}

BOOL SetMenuDefaultItem(HMENU h, UINT item, UINT byPos)
{
    std::lock_guard g(menus().mu);
    MenuObj* m = menuOf(h);
    if (!m)
        return FALSE;
    for (Item& it : m->items)
        it.state &= ~MF_DEFAULT;
    if (item == (UINT)-1)
        return TRUE;
    Item* it = findItem(h, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it)
        return FALSE;
    it->state |= MF_DEFAULT;
    return TRUE;
}

HMENU GetMenu(HWND h)
{
    std::lock_guard g(qvuser::state().mu);
    qvuser::Window* w = qvuser::win(h);
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL SetMenu(HWND h, HMENU menu)
{
    if (menu && !IsMenu(menu))
        return FALSE;
    {
        std::lock_guard g(qvuser::state().mu);
        qvuser::Window* w = qvuser::win(h);
        if (!w || (w->style & WS_CHILD))
            return FALSE;
        w->menu = menu;
    }
    // The menu bar takes room from the client area.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return TRUE;
}

BOOL DrawMenuBar(HWND h) { return IsWindow(h); }
HMENU GetSystemMenu(HWND, BOOL) { return nullptr; }

void TestPopupMenuChoose(UINT id)
{
    std::lock_guard g(menus().mu);
    menus().choices.push_back(id);
}

namespace {

// ---- a pop-up menu on the display ----
// Each open level is a pop-up of its own above every window (on a display, one without the
// manager's frame), owned by the window the menu is tracked for. A modal loop takes the keys
// from the thread's queue and all pointer input (the root level has the capture, so a click
// outside the menu closes it); the owner keeps the focus.

constexpr char16_t kMenuClass[] = u"#32768";
constexpr int kFrame = 3; // the border and the room inside it
constexpr int kCheckColumn = 20;
constexpr int kArrowColumn = 16;
constexpr int kAccelGap = 24;
constexpr int kSeparatorHeight = 7;

struct Row {
    Item item;
    RECT rect{}; // in the level's client area
};

struct Level {
    HMENU menu = nullptr;
    HWND wnd = nullptr;
    std::vector<Row> rows;
    int hot = -1;
};

struct Tracker {
    HWND owner = nullptr;
    bool notify = true;
    std::vector<std::unique_ptr<Level>> levels; // the root first
    UINT choice = 0;
    bool done = false;
    bool pressed = false; // a button went down on the menu since it opened
};

Tracker* g_tracking = nullptr; // the menu open on the display (one per program, as the loop is modal)

bool isSeparator(const Item& it) { return (it.type & MFT_SEPARATOR) != 0; }
bool isEnabled(const Item& it) { return !(it.state & (MF_GRAYED | MF_DISABLED)); }

std::u16string_view labelOf(const Item& it)
{
    const std::u16string_view t(it.text);
    return t.substr(0, t.find(u'\t'));
}

std::u16string_view accelOf(const Item& it)
{
    const std::u16string_view t(it.text);
    const size_t tab = t.find(u'\t');
    return tab == std::u16string_view::npos ? std::u16string_view() : t.substr(tab + 1);
}

char16_t mnemonicOf(std::u16string_view label)
{
    for (size_t i = 0; i + 1 < label.size(); ++i)
        if (label[i] == u'&') {
            if (label[i + 1] == u'&') {
                ++i;
                continue;
            }
            const char16_t c = label[i + 1];
            return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        }
    return 0;
}

std::vector<qvuser::MenuKeyRow> keyRows(const Level& l)
{
    std::vector<qvuser::MenuKeyRow> rows;
    for (const Row& r : l.rows)
        rows.push_back({isSeparator(r.item), isEnabled(r.item), r.item.sub != nullptr, mnemonicOf(labelOf(r.item))});
    return rows;
}

int textWidth(HDC dc, std::u16string_view text, UINT format)
{
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.data(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | format);
    return r.right - r.left;
}

// Lays the rows out and returns the level's size.
SIZE layOut(Level& l)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE ag{};
    GetTextExtentPoint32W(dc, u"Ag", 2, &ag);
    const int rowHeight = std::max<int>(18, ag.cy + 6);
    int labels = 0, accels = 0;
    for (const Row& r : l.rows) {
        labels = std::max(labels, textWidth(dc, labelOf(r.item), 0));
        accels = std::max(accels, textWidth(dc, accelOf(r.item), DT_NOPREFIX));
    }
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    const int width = 2 * kFrame + kCheckColumn + labels + (accels ? kAccelGap + accels : 0) + kArrowColumn;
    int y = kFrame;
    for (Row& r : l.rows) {
        const int h = isSeparator(r.item) ? kSeparatorHeight : rowHeight;
        r.rect = RECT{kFrame, y, width - kFrame, y + h};
        y += h;
    }
    return SIZE{width, std::max(y, kFrame + rowHeight) + kFrame};
}

void fillMark(HDC dc, COLORREF color, const POINT* points, int count)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    Polygon(dc, points, count);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void paintLevel(HWND wnd, const Level& l)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT rc;
    GetClientRect(wnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < l.rows.size(); ++i) {
        const Row& row = l.rows[i];
        const RECT& r = row.rect;
        if (isSeparator(row.item)) {
            const int mid = (r.top + r.bottom) / 2;
            const RECT line{r.left + 2, mid, r.right - 2, mid + 1};
            FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
            continue;
        }
        const bool hot = int(i) == l.hot;
        if (hot)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        const COLORREF ink = GetSysColor(!isEnabled(row.item) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        SetTextColor(dc, ink);
        const int cy = (r.top + r.bottom) / 2;
        if (row.item.state & MF_CHECKED) {
            const int cx = r.left + kCheckColumn / 2;
            if (row.item.type & MFT_RADIOCHECK) {
                const POINT dot[] = {{cx - 1, cy - 3}, {cx + 2, cy - 3}, {cx + 3, cy - 1}, {cx + 3, cy + 1},
                                     {cx + 1, cy + 3}, {cx - 2, cy + 3}, {cx - 3, cy + 1}, {cx - 3, cy - 1}};
                fillMark(dc, ink, dot, 8);
            } else {
                const POINT tick[] = {{cx - 4, cy - 1}, {cx - 2, cy + 1}, {cx + 3, cy - 4},
                                      {cx + 3, cy - 1}, {cx - 2, cy + 4}, {cx - 4, cy + 2}};
                fillMark(dc, ink, tick, 6);
            }
        }
        const std::u16string_view label = labelOf(row.item), accel = accelOf(row.item);
        RECT t{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
        DrawTextW(dc, label.data(), int(label.size()), &t, DT_SINGLELINE | DT_VCENTER);
        if (!accel.empty())
            DrawTextW(dc, accel.data(), int(accel.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        if (row.item.sub) {
            const int ax = r.right - kArrowColumn / 2 - 2;
            const POINT arrow[] = {{ax, cy - 4}, {ax + 4, cy}, {ax, cy + 4}};
            fillMark(dc, ink, arrow, 3);
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(wnd, &ps);
}

LRESULT CALLBACK MenuWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const auto* l = reinterpret_cast<const Level*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    switch (msg) {
    case WM_PAINT:
        if (!l)
            break;
        paintLevel(wnd, *l);
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case MN_GETHMENU: return l ? reinterpret_cast<LRESULT>(l->menu) : 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

const char16_t* menuClass()
{
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &MenuWindowProc;
        wc.lpszClassName = kMenuClass;
        return RegisterClassW(&wc) != 0;
    }();
    return registered ? kMenuClass : nullptr;
}

void setHot(Tracker& t, size_t depth, int hot, bool byMouse)
{
    Level& l = *t.levels[depth];
    if (l.hot == hot)
        return;
    l.hot = hot;
    InvalidateRect(l.wnd, nullptr, FALSE);
    if (t.notify && hot >= 0) {
        const Item& it = l.rows[size_t(hot)].item;
        const UINT f = it.state | it.type | MF_HILITE | (it.sub ? MF_POPUP : 0) | (byMouse ? MF_MOUSESELECT : 0);
        SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(it.sub ? UINT(hot) : it.id, f), reinterpret_cast<LPARAM>(l.menu));
    }
}

// Closes the levels from `depth` on, the deepest first.
void closeFrom(Tracker& t, size_t depth)
{
    while (t.levels.size() > depth) {
        std::unique_ptr<Level> l = std::move(t.levels.back());
        t.levels.pop_back();
        if (GetCapture() == l->wnd)
            ReleaseCapture();
        SetWindowLongPtrW(l->wnd, GWLP_USERDATA, 0);
        DestroyWindow(l->wnd);
        if (t.notify)
            SendMessageW(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(l->menu), 0);
    }
}

// Opens `menu` as the next level, its top left at `at` unless the work area has no room there
// (then on the other side of `x2`, the other edge it may take, and up from the bottom).
bool openLevel(Tracker& t, HMENU menu, POINT at, int x2, UINT flags, LPARAM initParam)
{
    if (t.notify)
        SendMessageW(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), initParam); // may fill the menu
    auto l = std::make_unique<Level>();
    l->menu = menu;
    {
        std::lock_guard g(menus().mu);
        MenuObj* m = menuOf(menu);
        if (!m)
            return false;
        for (const Item& it : m->items)
            l->rows.push_back(Row{it, {}});
    }
    const SIZE size = layOut(*l);
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    int x = at.x, y = at.y;
    if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    if (flags & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    if (x + size.cx > area.right && x2 - size.cx >= area.left)
        x = x2 - size.cx;
    if (y + size.cy > area.bottom)
        y = y - size.cy >= area.top && t.levels.empty() ? y - size.cy : area.bottom - size.cy;
    x = std::clamp<int>(x, area.left, std::max<int>(area.left, area.right - size.cx));
    y = std::clamp<int>(y, area.top, std::max<int>(area.top, area.bottom - size.cy));
    // Owned by the owner's top-level window, but made without a parent: the window layer keeps
    // a parent's popups among its children, where the parent's picture would take the menu in.
    l->wnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, menuClass(), u"", WS_POPUP, x, y, size.cx, size.cy,
                             nullptr, nullptr, nullptr, nullptr);
    if (!l->wnd)
        return false;
    SetWindowLongPtrW(l->wnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetAncestor(t.owner, GA_ROOT)));
    SetWindowLongPtrW(l->wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(l.get()));
    ShowWindow(l->wnd, SW_SHOWNOACTIVATE);
    t.levels.push_back(std::move(l));
    if (t.levels.size() == 1)
        SetCapture(t.levels[0]->wnd);
    return true;
}

// Opens the submenu of the row `row` of level `depth` beside it (closing deeper levels).
void openSub(Tracker& t, size_t depth, int row)
{
    const Item& it = t.levels[depth]->rows[size_t(row)].item;
    if (!it.sub || !isEnabled(it))
        return;
    if (t.levels.size() > depth + 1 && t.levels[depth + 1]->menu == it.sub)
        return;
    closeFrom(t, depth + 1);
    RECT w;
    GetWindowRect(t.levels[depth]->wnd, &w);
    const RECT& r = t.levels[depth]->rows[size_t(row)].rect;
    openLevel(t, it.sub, POINT{w.right - 2, w.top + r.top - kFrame}, w.left + 2, 0, MAKELPARAM(row, FALSE));
}

void chooseRow(Tracker& t, size_t depth, int row)
{
    const Item& it = t.levels[depth]->rows[size_t(row)].item;
    if (it.sub || isSeparator(it) || !isEnabled(it))
        return;
    t.choice = it.id;
    t.done = true;
}

void menuKeyDown(Tracker& t, UINT vk)
{
    const size_t depth = t.levels.size() - 1;
    Level& l = *t.levels[depth];
    const qvuser::MenuKeyStep step = qvuser::menuKey(keyRows(l), l.hot, vk, depth > 0);
    setHot(t, depth, step.hot, false);
    switch (step.act) {
    case qvuser::MenuKeyAct::Stay: break;
    case qvuser::MenuKeyAct::Choose: chooseRow(t, depth, step.hot); break;
    case qvuser::MenuKeyAct::Open:
        openSub(t, depth, step.hot);
        if (t.levels.size() > depth + 1) // opened by a key, the submenu shows its first row chosen
            setHot(t, depth + 1, qvuser::menuKey(keyRows(*t.levels[depth + 1]), -1, VK_HOME, true).hot, false);
        break;
    case qvuser::MenuKeyAct::Back: closeFrom(t, depth); break;
    case qvuser::MenuKeyAct::Close: t.done = true; break;
    }
}

void menuMouse(Tracker& t, const MSG& m)
{
    if (m.message == WM_MOUSEWHEEL || m.message == WM_MOUSEHWHEEL)
        return;
    POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    ClientToScreen(m.hwnd, &p);
    // The level under the pointer, the deepest first, and its row there.
    int depth = -1, row = -1;
    for (size_t d = t.levels.size(); d-- > 0 && depth < 0;) {
        RECT w;
        GetWindowRect(t.levels[d]->wnd, &w);
        if (!PtInRect(&w, p))
            continue;
        depth = int(d);
        const POINT local{p.x - w.left, p.y - w.top};
        for (size_t i = 0; i < t.levels[d]->rows.size(); ++i)
            if (PtInRect(&t.levels[d]->rows[i].rect, local) && !isSeparator(t.levels[d]->rows[i].item))
                row = int(i);
    }
    switch (m.message) {
    case WM_MOUSEMOVE:
        if (depth >= 0 && row >= 0) {
            setHot(t, size_t(depth), row, true);
            if (t.levels[size_t(depth)]->rows[size_t(row)].item.sub)
                openSub(t, size_t(depth), row);
            else
                closeFrom(t, size_t(depth) + 1);
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
        if (depth < 0) { // a click anywhere else closes the menu
            t.done = true;
            return;
        }
        t.pressed = true;
        if (row >= 0) {
            setHot(t, size_t(depth), row, true);
            openSub(t, size_t(depth), row);
        }
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // The release of the press that opened the menu is not a choice; one over an item is.
        if (depth >= 0 && row >= 0 && t.pressed)
            chooseRow(t, size_t(depth), row);
        return;
    }
}

// Runs the menu until a choice is made or it is dismissed; the choice, 0 for none.
UINT trackOnDisplay(HMENU h, UINT flags, int x, int y, HWND owner)
{
    if (!menuClass() || g_tracking)
        return 0;
    Tracker t;
    t.owner = owner;
    t.notify = !(flags & TPM_NONOTIFY);
    if (!openLevel(t, h, POINT{x, y}, x, flags, 0)) {
        if (t.notify && IsWindow(owner))
            SendMessageW(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(h), 0);
        return 0;
    }
    g_tracking = &t;
    HWND idleFor = nullptr;
    bool quit = false;
    int quitCode = 0;
    while (!t.done && IsWindow(owner) && GetCapture() == t.levels[0]->wnd) {
        MSG m;
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            HWND shown = t.levels.back()->wnd;
            if (t.notify && shown != idleFor) { // once for each level that comes up
                idleFor = shown;
                SendMessageW(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(shown));
                continue;
            }
        }
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = int(m.wParam);
            break;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)
            menuKeyDown(t, UINT(m.wParam));
        else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_SYSCHAR)
            continue; // the menu's keys are not the owner's
        else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
            menuMouse(t, m);
        else
            DispatchMessageW(&m);
    }
    g_tracking = nullptr;
    if (t.notify)
        SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    closeFrom(t, 0);
    if (quit)
        PostQuitMessage(quitCode);
    return t.done ? t.choice : 0;
}

} // namespace

namespace qvuser {

MenuKeyStep menuKey(const std::vector<MenuKeyRow>& rows, int hot, UINT vk, bool submenu)
{
    const int count = int(rows.size());
    const bool valid = hot >= 0 && hot < count;
    // The next row that is not a separator, `dir` away from `from`, round the ends.
    auto next = [&](int from, int dir) {
        for (int n = 0, i = from; n < count; ++n) {
            i = ((i + dir) % count + count) % count;
            if (!rows[size_t(i)].separator)
                return i;
        }
        return -1;
    };
    switch (vk) {
    case VK_DOWN: return {count ? next(valid ? hot : -1, 1) : -1, MenuKeyAct::Stay};
    case VK_UP: return {count ? next(valid ? hot : count, -1) : -1, MenuKeyAct::Stay};
    case VK_HOME: return {count ? next(-1, 1) : -1, MenuKeyAct::Stay};
    case VK_END: return {count ? next(count, -1) : -1, MenuKeyAct::Stay};
    case VK_RETURN:
        if (!valid || !rows[size_t(hot)].enabled)
            return {hot, MenuKeyAct::Stay};
        return {hot, rows[size_t(hot)].popup ? MenuKeyAct::Open : MenuKeyAct::Choose};
    case VK_RIGHT:
        return {hot, valid && rows[size_t(hot)].popup && rows[size_t(hot)].enabled ? MenuKeyAct::Open : MenuKeyAct::Stay};
    case VK_LEFT: return {hot, submenu ? MenuKeyAct::Back : MenuKeyAct::Stay};
    case VK_ESCAPE: return {hot, submenu ? MenuKeyAct::Back : MenuKeyAct::Close};
    case VK_MENU:
    case VK_F10: return {hot, MenuKeyAct::Close};
    }
    if (!((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
        return {hot, MenuKeyAct::Stay};
    // A letter: the rows it is the mnemonic of, from the one after the choice.
    int first = -1, matches = 0;
    for (int n = 1; n <= count; ++n) {
        const int i = ((valid ? hot : -1) + n + count) % count;
        if (!rows[size_t(i)].separator && rows[size_t(i)].mnemonic == char16_t(vk)) {
            if (first < 0)
                first = i;
            ++matches;
        }
    }
    if (first < 0)
        return {hot, MenuKeyAct::Stay};
    if (matches > 1 || !rows[size_t(first)].enabled)
        return {first, MenuKeyAct::Stay};
    return {first, rows[size_t(first)].popup ? MenuKeyAct::Open : MenuKeyAct::Choose};
}

} // namespace qvuser

BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND hwnd, const RECT*)
{
    if (!IsMenu(h) || !IsWindow(hwnd)) {
        SetLastError(IsMenu(h) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    bool notify = !(flags & TPM_NONOTIFY);
    UINT choice = 0;
    bool scripted = false;
    {
        std::lock_guard g(menus().mu);
        if (!menus().choices.empty()) {
            scripted = true;
            choice = menus().choices.front();
            menus().choices.pop_front();
        }
    }
    if (notify)
        SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
    // On a display the user chooses what no script does.
    const bool onDisplay = !scripted && UserWindowOnDisplay(hwnd);
    if (onDisplay) {
        choice = trackOnDisplay(h, flags, x, y, hwnd);
    } else {
        if (notify)
            SendMessageW(hwnd, WM_INITMENUPOPUP, (WPARAM)h, 0);
        std::lock_guard g(menus().mu);
        if (choice && !enabledCommand(h, choice))
            choice = 0;
    }
    if (notify) {
        if (!onDisplay) // the display's levels tell their own as they close
            SendMessageW(hwnd, WM_UNINITMENUPOPUP, (WPARAM)h, 0);
        SendMessageW(hwnd, WM_EXITMENULOOP, TRUE, 0);
    }
    if (!choice) {
        HeadlessEcho(u"TrackPopupMenu: dismissed");
        return FALSE;
    }
    if (flags & TPM_RETURNCMD)
        return (BOOL)choice;
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(choice, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenuEx(HMENU h, UINT flags, int x, int y, HWND hwnd, const void*)
{
    return TrackPopupMenu(h, flags, x, y, 0, hwnd, nullptr);
}

BOOL GetMenuItemRect(HWND, HMENU menu, UINT item, LPRECT rect)
{
    if (!rect || !g_tracking)
        return FALSE;
    for (const auto& l : g_tracking->levels)
        if (l->menu == menu && item < l->rows.size()) {
            RECT w;
            GetWindowRect(l->wnd, &w);
            const RECT& r = l->rows[item].rect;
            *rect = RECT{w.left + r.left, w.top + r.top, w.left + r.right, w.top + r.bottom};
            return TRUE;
        }
    return FALSE;
}
