#include "platform/user/Menu.h"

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

BOOL TrackPopupMenu(HMENU h, UINT flags, int, int, int, HWND hwnd, const RECT*)
{
    if (!IsMenu(h) || !IsWindow(hwnd)) {
        SetLastError(IsMenu(h) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    bool notify = !(flags & TPM_NONOTIFY);
    if (notify) {
        SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(hwnd, WM_INITMENUPOPUP, (WPARAM)h, 0);
    }
    UINT choice = 0;
    {
        std::lock_guard g(menus().mu);
        if (!menus().choices.empty()) {
            choice = menus().choices.front();
            menus().choices.pop_front();
        }
        if (choice && !enabledCommand(h, choice))
            choice = 0;
    }
    if (notify) {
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
