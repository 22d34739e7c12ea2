/*
 * Keeps menus as lists of items in one process-wide handle table and runs them as modal pop-ups or
 * from the keyboard on a menu bar. The item functions find an item by position or command id under
 * the table's lock and edit it in place. Tracking works on copies of the items, so the owner's
 * window procedure is called without that lock held, and it pumps the thread's queue until a
 * choice, a dismissal or the loss of the capture ends it. Placement and key handling are computed
 * by menuPlace and menuKey, which touch no window, and the loops apply their answers. A choice
 * travels back as a command id, where 0 means none, and is posted as WM_COMMAND unless the caller
 * asked for it as the return value.
 */
#include "platform/user/Menu.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Display.h"
#include "platform/user/OwnerDraw.h"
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

// One menu entry. A non-null `sub` makes it a pop-up whatever `type` says, and `type` and `state`
// hold the MFT_/MF_ bits apart, so GetMenuState has to join them again.
struct Item {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    // A handle into the same table, not a pointer. DeleteMenu, ModifyMenuW and DestroyMenu destroy
    // the submenu with its item, while RemoveMenu only detaches it.
    HMENU sub = nullptr;
    std::u16string text;
    ULONG_PTR data = 0;
    HBITMAP bitmap = nullptr; // the item (MFT_BITMAP), else the picture beside its text
    // Shown in the check column in place of the drawn tick or dot. `unchecked` is shown while the
    // item has no MF_CHECKED, and null there leaves the column blank.
    HBITMAP checked = nullptr, unchecked = nullptr;
};

struct MenuObj {
    std::vector<Item> items;
};

struct Menus {
    // Recursive because functions that hold it call others that take it again: InsertMenuItemW
    // calls SetMenuItemInfoW, and DeleteMenu calls RemoveMenu.
    std::recursive_mutex mu;
    std::map<uintptr_t, std::unique_ptr<MenuObj>> all;
    // The next handle to give out. Handles step by 4 (0x30010, 0x30014, ...) and a destroyed one
    // is not put back, so a stale handle does not come to name a newer menu.
    uintptr_t next = 0x30010;
    // Choices scripted by a test, used in order, one for each TrackPopupMenu call that gets past
    // its handle checks.
    std::deque<UINT> choices;
    // Lets menus be tracked on queued input for an owner that is not on a display.
    bool trackHeadless = false;
};

Menus& menus()
{
    // Allocated once and not deleted, so the table is still there for menu calls made from the
    // destructors of static objects.
    static auto* m = new Menus;
    return *m;
}

// Looks a handle up and sets the last error when it is unknown. The caller must hold the lock for
// as long as it uses the pointer, since another thread could destroy the menu.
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
    // Advanced under the same lock that guards the table, so two threads cannot get the same
    // handle.
    menus().next += 4;
    menus().all.emplace((uintptr_t)h, std::make_unique<MenuObj>());
    return h;
}

// Finds an item by position or by command id (searching submenus, as Windows does).
Item* findItem(HMENU h, UINT pos, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr)
{
    // `owner` and `index` are written only when an item is found. The returned pointer goes into
    // the menu's vector, so an insertion or removal there makes it invalid.
    MenuObj* m = menuOf(h);
    if (!m)
        return nullptr;
    // A position counts only in the menu given; submenus are not entered. One past the end gives
    // null without touching the last error.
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
        // Pop-up items do not match by id and can be reached only by position. Separators are
        // passed over because they usually carry id 0, which would otherwise answer a search for
        // 0.
        if (!it.sub && it.id == pos && !(it.type & MFT_SEPARATOR)) {
            if (owner)
                *owner = h;
            if (index)
                *index = i;
            return &it;
        }
        // The search goes depth first in item order, so with duplicate ids a command inside an
        // earlier submenu wins over a later one in this menu.
        if (it.sub)
            if (Item* in = findItem(it.sub, pos, flags, owner, index))
                return in;
    }
    return nullptr;
}

// Builds an item from the argument list shared by the Insert, Append and Modify calls, where the
// flags decide what `id` and `text` really are: a submenu handle or a command id, and a bitmap
// handle, the owner's data or a string.
Item itemFromFlags(UINT flags, UINT_PTR id, LPCWSTR text)
{
    Item it;
    // MF_POPUP is left out of the type because `sub` records it. The type and state bits share one
    // flag word in the call and are separated by these two masks.
    it.type = flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
    it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
    if (flags & MF_POPUP)
        it.sub = (HMENU)id;
    else
        it.id = (UINT)id;
    // `text` must not be read as a string for a bitmap or owner-drawn item, where it is a handle
    // or plain data. The bitmap wins if both flags are given, and a separator's text is dropped.
    if (flags & MF_BITMAP)
        it.bitmap = (HBITMAP)text;
    else if (flags & MF_OWNERDRAW)
        it.data = (ULONG_PTR)text;
    else if (text && !(flags & MF_SEPARATOR))
        it.text = text;
    return it;
}

// Destroys a menu and the submenus its items still hold. An unknown handle is passed over quietly,
// since a submenu may already have been destroyed on its own.
void destroyTree(HMENU h)
{
    auto it = menus().all.find((uintptr_t)h);
    if (it == menus().all.end())
        return;
    // The menu leaves the table before its submenus are visited, so a submenu that leads back to
    // it finds nothing and the recursion ends.
    std::unique_ptr<MenuObj> m = std::move(it->second);
    menus().all.erase(it);
    for (Item& i : m->items)
        if (i.sub)
            destroyTree(i.sub);
}

// Only the command's own state counts here; the state of the pop-up item that contains it is not
// looked at. Used to check a scripted choice.
bool enabledCommand(HMENU h, UINT id)
{
    Item* it = findItem(h, id, MF_BYCOMMAND);
    return it && !(it->state & (MF_GRAYED | MF_DISABLED));
}

// Reads one level of a menu template; `at` moves past it.
bool readTemplate(const BYTE* p, size_t size, size_t& at, HMENU into, int depth)
{
    // Bounds the recursion on nested input: the root is level 0, so levels 0 to 16 are read and a
    // pop-up nested deeper fails the whole template.
    if (depth > 16)
        return false;
    for (;;) {
        // Each word is checked against the size before it is read, and is put together from two
        // bytes, low byte first, so the data needs no alignment: 0x10, 0x00 gives 0x0010.
        if (at + 2 > size)
            return false;
        WORD flags = (WORD)(p[at] | (p[at + 1] << 8));
        at += 2;
        WORD id = 0;
        // A pop-up entry has no id word; its text follows the flags directly. Reading an id here
        // would swallow the first character.
        if (!(flags & MF_POPUP)) {
            if (at + 2 > size)
                return false;
            id = (WORD)(p[at] | (p[at + 1] << 8));
            at += 2;
        }
        std::u16string text;
        // The text runs up to a null character. Data that ends before one fails instead of giving
        // a shortened text.
        for (;;) {
            if (at + 2 > size)
                return false;
            WCHAR c = (WCHAR)(p[at] | (p[at + 1] << 8));
            at += 2;
            if (!c)
                break;
            text += c;
        }
        // MF_END only marks the last entry of a level. In the Windows headers it has the same
        // value as MF_HILITE, so if it stayed in, each last item would be stored as highlighted.
        UINT itemFlags = flags & ~(MF_END | MF_POPUP);
        if (flags & MF_POPUP) {
            // The submenu is read completely before it is attached. Until then no item refers to
            // it, so on failure it has to be destroyed here; the menus above it are cleaned up by
            // the callers.
            HMENU sub = CreatePopupMenu();
            if (!readTemplate(p, size, at, sub, depth + 1)) {
                DestroyMenu(sub);
                return false;
            }
            AppendMenuW(into, itemFlags | MF_POPUP, (UINT_PTR)sub, text.c_str());
        } else if (id == 0 && text.empty() && !(flags & ~MF_END)) {
            // An entry with id 0, no text and no flag besides MF_END is how a template writes a
            // separator.
            AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
        } else {
            AppendMenuW(into, itemFlags, id, text.c_str());
        }
        // Ends this level only. `at` is shared with the caller, which goes on with the entry after
        // the submenu.
        if (flags & MF_END)
            return true;
    }
}

} // namespace

// Bars and pop-ups are the same kind of object here; what a menu is depends on whether SetMenu or
// a tracking call uses it.
HMENU CreateMenu() { return newMenu(); }
HMENU CreatePopupMenu() { return newMenu(); }

BOOL DestroyMenu(HMENU h)
{
    std::lock_guard g(menus().mu);
    // Asked first for its result and last error, because destroyTree says nothing about an unknown
    // handle.
    if (!menuOf(h))
        return FALSE;
    destroyTree(h);
    return TRUE;
}

// Looks in the table directly instead of through menuOf, so that asking about an unknown handle
// leaves the last error alone.
BOOL IsMenu(HMENU h)
{
    std::lock_guard g(menus().mu);
    return menus().all.count((uintptr_t)h) != 0;
}

// Builds a menu from a template held in memory. Failure at any depth destroys what was built so
// far, so the caller gets either the whole menu or null.
HMENU LoadMenuFromTemplate(const BYTE* data, size_t size)
{
    if (!data || size < 4) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    WORD version = (WORD)(data[0] | (data[1] << 8));
    // The bytes between the four-byte header and the first entry: with an offset of 4 the entries
    // start at byte 8.
    WORD offset = (WORD)(data[2] | (data[3] << 8));
    if (version != 0 || 4u + offset > size) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HMENU m = CreateMenu();
    size_t at = 4u + offset;
    // A template that stops right after its header gives an empty menu, not an error.
    if (at < size && !readTemplate(data, size, at, m, 0)) {
        DestroyMenu(m);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return m;
}

HMENU LoadMenuIndirectW(const void* tmpl)
{
    // The caller passes no size, so 0x10000 is only a ceiling. The template must be well formed:
    // its own MF_END entries are what stops the reading.
    return LoadMenuFromTemplate(static_cast<const BYTE*>(tmpl), 0x10000);
}

HMENU LoadMenuW(HINSTANCE inst, LPCWSTR name)
{
    HRSRC r = FindResourceW(inst, name, RT_MENU);
    if (!r)
        return nullptr;
    // A null pointer from LockResource is turned down by LoadMenuFromTemplate, which then sets
    // ERROR_INVALID_DATA.
    return LoadMenuFromTemplate(static_cast<const BYTE*>(LockResource(LoadResource(inst, r))),
                                SizeofResource(inst, r));
}

BOOL InsertMenuW(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCWSTR text)
{
    std::lock_guard g(menus().mu);
    MenuObj* m = menuOf(h);
    if (!m)
        return FALSE;
    // The end is the fallback: position -1 and a command id that is not found both append.
    size_t at = m->items.size();
    if (pos != (UINT)-1) {
        if (flags & MF_BYPOSITION) {
            // A position past the end is cut to the end, so 9 in a menu of three items inserts at
            // 3.
            at = std::min<size_t>(pos, m->items.size());
        } else {
            HMENU owner = nullptr;
            size_t index = 0;
            // The id may turn up in a submenu. The new item then goes into that submenu, in front
            // of the item found, and not into `h`.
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
    // -1 already selects the end in InsertMenuW, whatever the menu's length is.
    return InsertMenuW(h, (UINT)-1, flags | MF_BYPOSITION, id, text);
}

// Replaces the whole item, so state, data and check pictures that the new flags do not give fall
// back to their defaults.
BOOL ModifyMenuW(HMENU h, UINT pos, UINT flags, UINT_PTR id, LPCWSTR text)
{
    std::lock_guard g(menus().mu);
    Item* it = findItem(h, pos, flags);
    if (!it)
        return FALSE;
    // Read before the item is overwritten. The old submenu is destroyed unless the caller puts the
    // same one back, which lets an item be renamed without losing its submenu.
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
        // As in InsertMenuW, an id found in a submenu moves the insertion there. When it is not
        // found, the item goes to the end of `h` itself.
        if (findItem(h, item, MF_BYCOMMAND, &owner, &index))
            at = index;
        else
            owner = h;
    }
    MenuObj* target = menuOf(owner);
    // A blank item goes in first and SetMenuItemInfoW then fills it by position, so the handling
    // of the mask is kept in one place. Fields the mask leaves out keep the defaults of Item.
    target->items.insert(target->items.begin() + (ptrdiff_t)at, Item{});
    return SetMenuItemInfoW(owner, (UINT)at, TRUE, mii);
}

// Fills in only the fields the mask asks for and leaves the rest of the caller's structure as it
// was.
BOOL GetMenuItemInfoW(HMENU h, UINT item, BOOL byPos, LPMENUITEMINFOW mii)
{
    if (!mii)
        return FALSE;
    std::lock_guard g(menus().mu);
    Item* it = findItem(h, item, byPos ? MF_BYPOSITION : MF_BYCOMMAND);
    if (!it)
        return FALSE;
    // MIIM_TYPE is the older mask that asks for type and content together, which is why it is
    // tested both here and in the text part below.
    if (mii->fMask & (MIIM_FTYPE | MIIM_TYPE))
        mii->fType = it->type;
    if (mii->fMask & MIIM_STATE)
        mii->fState = it->state;
    // A pop-up reports its submenu handle, cut to a UINT, as its id, in the same way as itemIdOf
    // does for owner-drawn items.
    if (mii->fMask & MIIM_ID)
        mii->wID = it->sub ? (UINT)(UINT_PTR)it->sub : it->id;
    if (mii->fMask & MIIM_SUBMENU)
        mii->hSubMenu = it->sub;
    if (mii->fMask & MIIM_DATA)
        mii->dwItemData = it->data;
    if (mii->fMask & MIIM_BITMAP)
        mii->hbmpItem = it->bitmap;
    if (mii->fMask & MIIM_CHECKMARKS) {
        mii->hbmpChecked = it->checked;
        mii->hbmpUnchecked = it->unchecked;
    }
    if ((mii->fMask & MIIM_TYPE) && (it->type & MFT_BITMAP)) { // the bitmap is the item's "text"
        mii->dwTypeData = reinterpret_cast<LPWSTR>(it->bitmap);
        mii->cch = 0;
    } else if (mii->fMask & (MIIM_STRING | MIIM_TYPE)) {
        if (mii->dwTypeData && mii->cch > 0) {
            // Copies at most cch - 1 characters and then the null, and reports the number copied.
            // A five-letter text with cch 4 gives three letters and cch 3.
            size_t n = std::min<size_t>(it->text.size(), mii->cch - 1);
            std::copy_n(it->text.data(), n, mii->dwTypeData);
            mii->dwTypeData[n] = 0;
            mii->cch = (UINT)n;
        } else {
            // Without a buffer only the length is reported, not counting the null, so the caller
            // needs room for one character more.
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
    // Replaces the state as a whole; bits missing from fState are cleared, not kept.
    if (mii->fMask & MIIM_STATE)
        it->state = mii->fState;
    if (mii->fMask & MIIM_ID)
        it->id = mii->wID;
    // The submenu that was there stays in the table, unlike in ModifyMenuW, so the caller still
    // has to destroy it if nothing else uses it.
    if (mii->fMask & MIIM_SUBMENU)
        it->sub = mii->hSubMenu;
    if (mii->fMask & MIIM_DATA)
        it->data = mii->dwItemData;
    if (mii->fMask & MIIM_BITMAP)
        it->bitmap = mii->hbmpItem;
    if (mii->fMask & MIIM_CHECKMARKS) {
        it->checked = mii->hbmpChecked;
        it->unchecked = mii->hbmpUnchecked;
    }
    // Under MIIM_TYPE dwTypeData is a bitmap handle for MFT_BITMAP and a string otherwise. The two
    // tests here keep a handle from being read as text.
    if ((mii->fMask & MIIM_TYPE) && (mii->fType & MFT_BITMAP))
        it->bitmap = reinterpret_cast<HBITMAP>(mii->dwTypeData);
    if ((mii->fMask & MIIM_STRING) || ((mii->fMask & MIIM_TYPE) && !(mii->fType & (MFT_BITMAP | MFT_SEPARATOR))))
        it->text = mii->dwTypeData ? mii->dwTypeData : u"";
    return TRUE;
}

// Detaches the item but leaves its submenu alive, so the caller can attach it elsewhere or must
// destroy it.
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
    // Read before RemoveMenu erases the item, after which `it` is no longer valid.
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

// Gives -1 for a pop-up as well as for a bad position, so -1 does not tell the two apart.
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

// Returns the number of characters copied, without the null. With no buffer, or a `max` of 0 or
// less, it returns the full length instead, and 0 also stands for an item not found.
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
        // A pop-up's item count sits above the low eight bits: three items give 0x300, joined with
        // MF_POPUP and the item's own bits.
        return (UINT)((sub ? sub->items.size() : 0) << 8) | MF_POPUP | it->state | it->type;
    }
    return it->state | it->type;
}

BOOL EnableMenuItem(HMENU h, UINT item, UINT enable)
{
    std::lock_guard g(menus().mu);
    // `enable` carries two things at once: how to find the item (MF_BYPOSITION) and the state to
    // give it. A plain enable has neither state bit, so both are cleared.
    Item* it = findItem(h, item, enable);
    if (!it)
        return -1;
    // The previous state is the return value, with -1 kept for an item that was not found.
    UINT old = it->state & (MF_GRAYED | MF_DISABLED);
    it->state = (it->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return (BOOL)old;
}

DWORD CheckMenuItem(HMENU h, UINT item, UINT check)
{
    // Works like EnableMenuItem: one argument holds both the lookup mode and the new mark, and
    // only the MF_CHECKED bit is changed.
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
        // The range is compared with positions or ids of this menu alone; submenus are not
        // searched and pop-up items are skipped.
        UINT key = (flags & MF_BYPOSITION) ? (UINT)i : it.id;
        if (key < first || key > last || it.sub)
            continue;
        // With first 10, last 12 and check 11, item 11 gets the mark with its radio style while 10
        // and 12 are cleared. If `check` is outside the range, the marks in it are still cleared
        // and FALSE is returned.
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
    // Cleared before the lookup, so this menu's own items lose their default mark even when the
    // new item is not found. An `item` of -1 asks for just that.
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
    // A child window has no menu bar, so null comes back for it just as for an unknown window.
    return w && !(w->style & WS_CHILD) ? w->menu : nullptr;
}

BOOL SetMenu(HWND h, HMENU menu)
{
    // IsMenu takes and releases the menu lock before the window lock is taken below, so the two
    // are not held together here.
    if (menu && !IsMenu(menu))
        return FALSE;
    {
        // Held only while the field is written. SetWindowPos can call the window's procedure, so
        // it runs after this scope has ended.
        std::lock_guard g(qvuser::state().mu);
        qvuser::Window* w = qvuser::win(h);
        if (!w || (w->style & WS_CHILD))
            return FALSE;
        // The window only refers to the menu. The one it had before is not destroyed and stays the
        // caller's.
        w->menu = menu;
    }
    // The menu bar takes room from the client area.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return TRUE;
}

// Draws nothing; the answer only says whether the window exists.
BOOL DrawMenuBar(HWND h) { return IsWindow(h); }
HMENU GetSystemMenu(HWND, BOOL) { return nullptr; }

// Queues the answer for a coming TrackPopupMenu call. An id of 0 scripts a dismissal.
void TestPopupMenuChoose(UINT id)
{
    std::lock_guard g(menus().mu);
    menus().choices.push_back(id);
}

void TestPopupMenuTrackForTesting(BOOL on)
{
    std::lock_guard g(menus().mu);
    menus().trackHeadless = on != FALSE;
}

namespace {

// ---- a pop-up menu on the display ----
// Each open level is a pop-up of its own above every window (on a display, one without the
// manager's frame), owned by the window the menu is tracked for. A modal loop takes the keys
// from the thread's queue and all pointer input (the root level has the capture, so a click
// outside the menu closes it); the owner keeps the focus.

constexpr char16_t kMenuClass[] = u"#32768";
constexpr int kFrame = 3; // the border and the room inside it
// The least width; layOut widens the column when a check picture needs more.
constexpr int kCheckColumn = 20;
constexpr int kArrowColumn = 16;
// Between the widest label and the widest accelerator, added only when some item has an
// accelerator.
constexpr int kAccelGap = 24;
constexpr int kSeparatorHeight = 7;
constexpr int kScrollArrow = 14; // the height of a scrolling level's arrows
constexpr int kGlyph = 13;       // a window button's glyph beside an item
constexpr UINT_PTR kScrollTimer = 0x4D53;
constexpr UINT kScrollEvery = 100; // ms, while the pointer rests on an arrow

struct Row {
    // A copy taken when the level opened. Painting and input therefore need no menu lock, and
    // later changes to the menu do not show in the open level.
    Item item;
    RECT rect{}; // in the level's client area, before it scrolls
    SIZE picture{}; // of the item's bitmap, measured once
};

// One open pop-up window and its rows. The window keeps a raw pointer to its Level, so a Level
// must stay at the same address while its window exists, which is why Tracker holds them by
// unique_ptr.
struct Level {
    HMENU menu = nullptr;
    HWND wnd = nullptr;
    std::vector<Row> rows;
    // The highlighted row, -1 for none.
    int hot = -1;
    SIZE size{};          // of the window
    int checkColumn = kCheckColumn;
    int bitmapColumn = 0; // the pictures beside the texts, when some item has one
    bool scrolls = false;
    int top = 0;              // the first row shown while it scrolls
    bool drawAll = true;      // the next paint draws each row whole (ODA_DRAWENTIRE)
    std::vector<int> toggled; // rows chosen or left since they were painted (ODA_SELECT)
};

// A menu dropped from the menu bar: Left and Right go on to the bar's other menus, Escape back
// to the bar.
struct BarTrack {
    int index = 0; // of the menu on the bar
    int move = 0;  // -1, 1: the menu to its left, right
    bool back = false;
};

// The state of one modal run. It lives on the stack of trackOnDisplay and is reached by the window
// procedure through g_tracking.
struct Tracker {
    HWND owner = nullptr;
    BarTrack* bar = nullptr;
    // False under TPM_NONOTIFY, which silences the opening, closing, selection and idle messages;
    // measuring, drawing and WM_MENUCHAR still go to the owner.
    bool notify = true;
    bool headless = false; // run by a test on the queued input
    std::vector<std::unique_ptr<Level>> levels; // the root first
    UINT choice = 0;
    bool done = false;
    bool pressed = false; // a button went down on the menu since it opened
    int hoverDepth = -1;  // the level whose scroll arrow the pointer rests on
    int hoverDir = 0;
};

Tracker* g_tracking = nullptr; // the menu open on the display (one per program, as the loop is modal)

bool isSeparator(const Item& it) { return (it.type & MFT_SEPARATOR) != 0; }
bool isEnabled(const Item& it) { return !(it.state & (MF_GRAYED | MF_DISABLED)); }
// Separator beats owner-drawn and owner-drawn beats bitmap, so that an item with several type bits
// falls into one kind only.
bool isOwnerDrawn(const Item& it) { return (it.type & MFT_OWNERDRAW) && !isSeparator(it); }
bool isPicture(const Item& it) { return (it.type & MFT_BITMAP) && !isSeparator(it) && !isOwnerDrawn(it); }
// The id that owner-draw messages carry: a pop-up goes by its submenu handle cut to a UINT.
UINT itemIdOf(const Item& it) { return it.sub ? UINT(reinterpret_cast<UINT_PTR>(it.sub)) : it.id; }

// The HBMMENU_* values, which name no bitmap.
bool isSystemPicture(HBITMAP b)
{
    const auto v = reinterpret_cast<uintptr_t>(b);
    // These small values are not GDI handles and must be sorted out before a handle is passed to
    // GetObjectW or SelectObject.
    return b == HBMMENU_CALLBACK || (v >= 1 && v <= 11);
}

// A size of zero covers null, the system values and handles that are no bitmap, and callers then
// leave no room and draw nothing.
SIZE bitmapSize(HBITMAP b)
{
    BITMAP bm{};
    if (!b || isSystemPicture(b) || !GetObjectW(b, sizeof bm, &bm))
        return SIZE{0, 0};
    return SIZE{bm.bmWidth, bm.bmHeight};
}

void drawBitmap(HDC dc, HBITMAP b, int x, int y)
{
    const SIZE s = bitmapSize(b);
    if (!s.cx || !s.cy)
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, b);
    BitBlt(dc, x, y, s.cx, s.cy, mem, 0, 0, SRCCOPY);
    // The bitmap has to be selected out again, since it can be in only one memory DC at a time and
    // belongs to the menu's creator.
    SelectObject(mem, old);
    DeleteDC(mem);
}

// The part before the tab: "&Open\tCtrl+O" gives "&Open" here and "Ctrl+O" from accelOf. Without a
// tab it is the whole text. The view points into the item and is valid only as long as its text
// is.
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

// The key after the first single ampersand, in upper case so that it compares with a virtual-key
// code; 0 for none.
char16_t mnemonicOf(std::u16string_view label)
{
    for (size_t i = 0; i + 1 < label.size(); ++i)
        if (label[i] == u'&') {
            // A doubled ampersand is a literal one, so both are skipped: "Save && E&xit" gives X.
            if (label[i + 1] == u'&') {
                ++i;
                continue;
            }
            const char16_t c = label[i + 1];
            return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        }
    return 0;
}

// Cuts a level down to what menuKey needs. The result has one entry per row in the same order, so
// a row number means the same in both.
std::vector<qvuser::MenuKeyRow> keyRows(const Level& l)
{
    std::vector<qvuser::MenuKeyRow> rows;
    for (const Row& r : l.rows)
        rows.push_back({isSeparator(r.item), isEnabled(r.item), r.item.sub != nullptr, mnemonicOf(labelOf(r.item))});
    return rows;
}

// `format` decides about ampersands: labels are measured with them taken as prefixes, accelerators
// with DT_NOPREFIX.
int textWidth(HDC dc, std::u16string_view text, UINT format)
{
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.data(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | format);
    return r.right - r.left;
}

// Asks the owner the size of an owner-drawn item (or of the picture of an HBMMENU_CALLBACK item).
SIZE measureByOwner(const Tracker& t, const Item& it, int defaultHeight)
{
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_MENU;
    mis.itemID = itemIdOf(it);
    // Preset, so that an owner that does not answer leaves a usable height; the width then stays
    // 0.
    mis.itemHeight = UINT(defaultHeight);
    mis.itemData = it.data;
    SendMessageW(t.owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    // Limited while still unsigned. An answer of 0xFFFFFFFF becomes 32767 instead of turning into
    // -1 as a LONG.
    return SIZE{LONG(std::min<UINT>(mis.itemWidth, 0x7FFF)), LONG(std::min<UINT>(mis.itemHeight, 0x7FFF))};
}

SIZE pictureSize(const Tracker& t, const Item& it)
{
    if (it.bitmap == HBMMENU_CALLBACK)
        return measureByOwner(t, it, kGlyph);
    // Values from 8 up are the window-button glyphs that drawGlyph can draw; the other system
    // values get no room.
    if (isSystemPicture(it.bitmap))
        return reinterpret_cast<uintptr_t>(it.bitmap) >= 8 ? SIZE{kGlyph, kGlyph} : SIZE{0, 0};
    return bitmapSize(it.bitmap);
}

// Lays the rows out (measuring owner-drawn ones) and returns the size they take.
SIZE layOut(const Tracker& t, Level& l)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE ag{};
    GetTextExtentPoint32W(dc, u"Ag", 2, &ag);
    // At least 18 pixels, else the font's height plus 6: a font 13 high gives rows of 19.
    const int rowHeight = std::max<int>(18, ag.cy + 6);
    // A first pass settles the check and picture columns. The second adds the picture column to
    // each label's width, so it needs the final value.
    for (Row& row : l.rows) {
        const Item& it = row.item;
        if (isSeparator(it) || isOwnerDrawn(it))
            continue;
        const SIZE checks[] = {bitmapSize(it.checked), bitmapSize(it.unchecked)};
        for (const SIZE& c : checks)
            l.checkColumn = std::max<int>(l.checkColumn, c.cx + 4);
        if (it.bitmap) {
            row.picture = pictureSize(t, it);
            // A bitmap that is the item itself is not beside a text, so it does not widen the
            // picture column; it counts towards the inner width further down.
            if (!isPicture(it))
                l.bitmapColumn = std::max<int>(l.bitmapColumn, row.picture.cx + 4);
        }
    }
    int inner = 0, accels = 0;
    std::vector<int> heights(l.rows.size(), rowHeight);
    for (size_t i = 0; i < l.rows.size(); ++i) {
        const Item& it = l.rows[i].item;
        const SIZE picture = l.rows[i].picture;
        const SIZE checks[] = {bitmapSize(it.checked), bitmapSize(it.unchecked)};
        int h = rowHeight;
        if (isSeparator(it)) {
            h = kSeparatorHeight;
        } else if (isOwnerDrawn(it)) {
            // The owner's height is taken as it is, without the minimum that text rows get.
            const SIZE s = measureByOwner(t, it, rowHeight);
            h = s.cy;
            inner = std::max<int>(inner, s.cx);
        } else if (isPicture(it)) {
            h = picture.cy + 2;
            inner = std::max<int>(inner, picture.cx);
        } else {
            h = std::max<int>(h, picture.cy + 2);
            inner = std::max(inner, l.bitmapColumn + textWidth(dc, labelOf(it), 0));
            accels = std::max(accels, textWidth(dc, accelOf(it), DT_NOPREFIX));
        }
        for (const SIZE& c : checks)
            h = std::max<int>(h, c.cy + 2);
        heights[i] = h;
    }
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    // With labels up to 80 wide, accelerators up to 40 and no pictures: 6 + 20 + 80 + 24 + 40 + 16
    // = 186.
    const int width = 2 * kFrame + l.checkColumn + inner + (accels ? kAccelGap + accels : 0) + kArrowColumn;
    int y = kFrame;
    for (size_t i = 0; i < l.rows.size(); ++i) {
        // Rows span the window inside its frame and are stacked without gaps, in coordinates that
        // ignore scrolling; shownRect moves them.
        l.rows[i].rect = RECT{kFrame, y, width - kFrame, y + heights[i]};
        y += heights[i];
    }
    // An empty menu still gets the height of one row.
    return SIZE{width, std::max(y, kFrame + rowHeight) + kFrame};
}

// ---- scrolling ----

int viewTop(const Level& l) { return kFrame + (l.scrolls ? kScrollArrow : 0); }
// When a level scrolls, both ends lose an arrow strip: in a window 200 high the view runs from 17
// to 183 and has room for 166.
int viewBottom(const Level& l) { return l.size.cy - kFrame - (l.scrolls ? kScrollArrow : 0); }

// The row's place in the window as it scrolls; FALSE when it is not wholly shown.
bool shownRect(const Level& l, size_t i, RECT& out)
{
    out = l.rows[i].rect;
    if (!l.scrolls)
        return true;
    // Moves the rows so that row `top` starts the view. `out` is filled in even when the answer is
    // FALSE, which openSub and GetMenuItemRect rely on.
    OffsetRect(&out, 0, viewTop(l) - l.rows[size_t(l.top)].rect.top);
    return out.top >= viewTop(l) && out.bottom <= viewBottom(l);
}

// The last first row: from it on the rows fill the view.
int lastTop(const Level& l)
{
    if (!l.scrolls || l.rows.empty())
        return 0;
    const int room = viewBottom(l) - viewTop(l);
    // Walks up from the last row until the block no longer fits, and the row after that is the
    // answer. Ten rows of 20 with room for 166: eight take 160, nine would take 180, so the result
    // is 2.
    for (size_t i = l.rows.size(); i-- > 0;)
        if (l.rows.back().rect.bottom - l.rows[i].rect.top > room)
            return int(i + 1);
    return 0;
}

void closeFrom(Tracker& t, size_t depth);

void scrollTo(Tracker& t, size_t depth, int top)
{
    Level& l = *t.levels[depth];
    top = std::clamp(top, 0, lastTop(l));
    if (top == l.top)
        return;
    // Submenus stand beside rows that are about to move, so they are closed first.
    closeFrom(t, depth + 1);
    l.top = top;
    // Moved rows have to be drawn whole; a mere change of selection would not do for owner-drawn
    // ones.
    l.drawAll = true;
    InvalidateRect(l.wnd, nullptr, FALSE);
}

// Scrolls the fewest rows that bring row `i` into view.
void scrollToShow(Tracker& t, size_t depth, int i)
{
    Level& l = *t.levels[depth];
    if (!l.scrolls || i < 0)
        return;
    // A row above the view becomes its first row.
    if (i < l.top) {
        scrollTo(t, depth, i);
        return;
    }
    int top = l.top;
    const int room = viewBottom(l) - viewTop(l);
    // Drops rows from the top until `i` fits at the bottom: with room for 166 and rows of 20,
    // going from top 0 to row 9 stops at top 2.
    while (top < i && l.rows[size_t(i)].rect.bottom - l.rows[size_t(top)].rect.top > room)
        ++top;
    scrollTo(t, depth, top);
}

// The scroll arrow at a point of the level's window: -1 up, 1 down, 0 none.
int arrowAt(const Level& l, POINT local)
{
    if (!l.scrolls || local.x < 0 || local.x >= l.size.cx)
        return 0;
    // The frame counts as part of the arrow strip, so a pointer on the very edge of the window
    // still scrolls.
    if (local.y >= 0 && local.y < viewTop(l))
        return -1;
    if (local.y >= viewBottom(l) && local.y < l.size.cy)
        return 1;
    return 0;
}

// Starts, moves or stops the scrolling under a resting pointer; a `dir` of 0 stops it. The old
// timer is killed before a new one is set, so at most one runs.
void hoverArrow(Tracker& t, int depth, int dir)
{
    // Repeated moves on the same arrow must not restart the timer, or it would not fire while the
    // pointer keeps moving.
    if (t.hoverDepth == depth && t.hoverDir == dir)
        return;
    if (t.hoverDepth >= 0 && size_t(t.hoverDepth) < t.levels.size())
        KillTimer(t.levels[size_t(t.hoverDepth)]->wnd, kScrollTimer);
    t.hoverDepth = dir ? depth : -1;
    t.hoverDir = dir;
    if (dir)
        SetTimer(t.levels[size_t(depth)]->wnd, kScrollTimer, kScrollEvery, nullptr);
}

// ---- painting ----

void fillMark(HDC dc, COLORREF color, const POINT* points, int count)
{
    // The pen has the fill's colour because Polygon outlines the shape with the current pen. Both
    // are selected out before they are deleted, as GDI objects should not be deleted while
    // selected.
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    Polygon(dc, points, count);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void fillBox(HDC dc, COLORREF color, int left, int top, int right, int bottom)
{
    HBRUSH brush = CreateSolidBrush(color);
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A window button's glyph (HBMMENU_POPUP_*) in the kGlyph square at (x, y).
void drawGlyph(HDC dc, HBITMAP which, int x, int y, COLORREF ink)
{
    const int s = kGlyph;
    // An outline of a small window: two pixels along the top like a title bar, one on the other
    // sides.
    const auto frame = [&](int l, int t, int r, int b) {
        fillBox(dc, ink, l, t, r, t + 2);
        fillBox(dc, ink, l, b - 1, r, b);
        fillBox(dc, ink, l, t, l + 1, b);
        fillBox(dc, ink, r - 1, t, r, b);
    };
    if (which == HBMMENU_POPUP_MINIMIZE) {
        fillBox(dc, ink, x + 2, y + s - 4, x + s - 4, y + s - 2);
    } else if (which == HBMMENU_POPUP_MAXIMIZE) {
        frame(x + 1, y + 1, x + s - 1, y + s - 1);
    } else if (which == HBMMENU_POPUP_RESTORE) {
        frame(x + 4, y + 1, x + s - 1, y + s - 5);
        frame(x + 1, y + 5, x + s - 4, y + s - 1);
    } else if (which == HBMMENU_POPUP_CLOSE) {
        const POINT a[] = {{x + 2, y + 2}, {x + 4, y + 2}, {x + s - 2, y + s - 4}, {x + s - 2, y + s - 2},
                           {x + s - 4, y + s - 2}, {x + 2, y + 4}};
        const POINT b[] = {{x + s - 2, y + 2}, {x + s - 2, y + 4}, {x + 4, y + s - 2}, {x + 2, y + s - 2},
                           {x + 2, y + s - 4}, {x + s - 4, y + 2}};
        fillMark(dc, ink, a, 6);
        fillMark(dc, ink, b, 6);
    }
}

UINT ownerDrawState(const Item& it, bool hot)
{
    return (hot ? ODS_SELECTED : 0) | ((it.state & MF_GRAYED) ? ODS_GRAYED : 0) |
           ((it.state & MF_DISABLED) ? ODS_DISABLED : 0) | ((it.state & MF_CHECKED) ? ODS_CHECKED : 0) |
           ((it.state & MF_DEFAULT) ? ODS_DEFAULT : 0);
}

// Lets the owner draw a whole row or, for HBMMENU_CALLBACK, only the picture, depending on the
// rectangle given.
void drawByOwner(const Tracker& t, const Level& l, HDC dc, const Item& it, const RECT& r, UINT action, bool hot)
{
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = itemIdOf(it);
    dis.itemAction = action;
    dis.itemState = ownerDrawState(it, hot);
    dis.hwndItem = reinterpret_cast<HWND>(l.menu); // a menu's items name the menu there
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = it.data;
    // Whatever fonts, colours or clipping the owner leaves in the DC is undone, so the rows
    // painted afterwards are not affected.
    const int saved = SaveDC(dc);
    SendMessageW(t.owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
}

void paintRow(const Tracker& t, const Level& l, HDC dc, size_t i, const RECT& r)
{
    const Item& item = l.rows[i].item;
    if (isSeparator(item)) {
        const int mid = (r.top + r.bottom) / 2;
        const RECT line{r.left + 2, mid, r.right - 2, mid + 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
        return;
    }
    const bool hot = int(i) == l.hot;
    if (isOwnerDrawn(item)) {
        const bool toggled = std::find(l.toggled.begin(), l.toggled.end(), int(i)) != l.toggled.end();
        // ODA_SELECT is sent only if the row's highlight changed since the last paint and no full
        // repaint is due. In other cases the owner is told to draw everything.
        drawByOwner(t, l, dc, item, r, !l.drawAll && toggled ? ODA_SELECT : ODA_DRAWENTIRE, hot);
        return;
    }
    if (hot)
        FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Gray wins over the highlight's text colour, so a disabled row stays recognisable when it is
    // selected.
    const COLORREF ink = GetSysColor(!isEnabled(item) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    SetTextColor(dc, ink);
    const int cy = (r.top + r.bottom) / 2;
    const bool checked = (item.state & MF_CHECKED) != 0;
    // An item's own picture takes the place of the drawn mark, and an `unchecked` picture shows
    // even though nothing is checked.
    if (HBITMAP mark = checked ? item.checked : item.unchecked) {
        const SIZE s = bitmapSize(mark);
        drawBitmap(dc, mark, r.left + (l.checkColumn - s.cx) / 2, cy - s.cy / 2);
    } else if (checked) {
        const int cx = r.left + l.checkColumn / 2;
        if (item.type & MFT_RADIOCHECK) {
            const POINT dot[] = {{cx - 1, cy - 3}, {cx + 2, cy - 3}, {cx + 3, cy - 1}, {cx + 3, cy + 1},
                                 {cx + 1, cy + 3}, {cx - 2, cy + 3}, {cx - 3, cy + 1}, {cx - 3, cy - 1}};
            fillMark(dc, ink, dot, 8);
        } else {
            const POINT tick[] = {{cx - 4, cy - 1}, {cx - 2, cy + 1}, {cx + 3, cy - 4},
                                  {cx + 3, cy - 1}, {cx - 2, cy + 4}, {cx - 4, cy + 2}};
            fillMark(dc, ink, tick, 6);
        }
    }
    const int pictureLeft = r.left + l.checkColumn;
    if (item.bitmap) {
        const SIZE s = l.rows[i].picture;
        // A bitmap item starts at the label column; a picture beside a text is centred in its own
        // column, so 13 wide in a column of 20 is moved by 3.
        const int x = isPicture(item) ? pictureLeft : pictureLeft + (l.bitmapColumn - s.cx) / 2;
        const int y = cy - s.cy / 2;
        if (item.bitmap == HBMMENU_CALLBACK)
            drawByOwner(t, l, dc, item, RECT{x, y, x + s.cx, y + s.cy}, ODA_DRAWENTIRE, hot);
        else if (isSystemPicture(item.bitmap))
            drawGlyph(dc, item.bitmap, x, y, ink);
        else
            drawBitmap(dc, item.bitmap, x, y);
    }
    if (!isPicture(item)) {
        const std::u16string_view label = labelOf(item), accel = accelOf(item);
        // Label and accelerator share this rectangle, one from the left and one from the right.
        // Only the label treats ampersands as prefixes.
        RECT text{pictureLeft + l.bitmapColumn, r.top, r.right - kArrowColumn, r.bottom};
        DrawTextW(dc, label.data(), int(label.size()), &text, DT_SINGLELINE | DT_VCENTER);
        if (!accel.empty())
            DrawTextW(dc, accel.data(), int(accel.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
    if (item.sub) {
        const int ax = r.right - kArrowColumn / 2 - 2;
        const POINT arrow[] = {{ax, cy - 4}, {ax + 4, cy}, {ax, cy + 4}};
        fillMark(dc, ink, arrow, 3);
    }
}

void paintLevel(const Tracker& t, Level& l)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(l.wnd, &ps);
    RECT rc;
    GetClientRect(l.wnd, &rc);
    // The background is filled here, within the update area, because WM_ERASEBKGND is answered
    // without drawing.
    FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_MENU));
    FrameRect(dc, &rc, GetSysColorBrush(COLOR_3DSHADOW));
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    if (l.scrolls) { // each arrow grayed where the rows end
        const int cx = rc.right / 2;
        const COLORREF up = GetSysColor(l.top > 0 ? COLOR_MENUTEXT : COLOR_GRAYTEXT);
        const COLORREF down = GetSysColor(l.top < lastTop(l) ? COLOR_MENUTEXT : COLOR_GRAYTEXT);
        const int upY = kFrame + kScrollArrow / 2, downY = rc.bottom - kFrame - kScrollArrow / 2;
        const POINT upMark[] = {{cx - 4, upY + 2}, {cx, upY - 2}, {cx + 4, upY + 2}};
        const POINT downMark[] = {{cx - 4, downY - 2}, {cx, downY + 2}, {cx + 4, downY - 2}};
        fillMark(dc, up, upMark, 3);
        fillMark(dc, down, downMark, 3);
    }
    for (size_t i = 0; i < l.rows.size(); ++i) {
        RECT r, overlap;
        // Rows only partly in view are left out, so none is drawn over an arrow strip, and rows
        // outside the update area are skipped.
        if (shownRect(l, i, r) && IntersectRect(&overlap, &r, &ps.rcPaint))
            paintRow(t, l, dc, i, r);
    }
    // Both notes apply to one paint; from here on selection changes are collected afresh.
    l.drawAll = false;
    l.toggled.clear();
    SelectObject(dc, oldFont);
    EndPaint(l.wnd, &ps);
}

LRESULT CALLBACK MenuWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until openLevel has stored the level and again once closeFrom has cleared it, so
    // messages sent during creation and destruction must cope without it.
    auto* l = reinterpret_cast<Level*>(GetWindowLongPtrW(wnd, GWLP_USERDATA));
    switch (msg) {
    case WM_PAINT:
        if (!l || !g_tracking)
            break;
        paintLevel(*g_tracking, *l);
        return 0;
    case WM_ERASEBKGND: return 1;
    // Keeps a click on the menu from activating its window, so the owner does not lose the focus.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case MN_GETHMENU: return l ? reinterpret_cast<LRESULT>(l->menu) : 0;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

const char16_t* menuClass()
{
    // Registered on first use and only once. If that failed, the null returned keeps
    // trackOnDisplay from starting.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &MenuWindowProc;
        wc.lpszClassName = kMenuClass;
        return RegisterClassW(&wc) != 0;
    }();
    return registered ? kMenuClass : nullptr;
}

void invalidateRow(const Level& l, int i)
{
    RECT r;
    if (i >= 0 && size_t(i) < l.rows.size() && shownRect(l, size_t(i), r))
        InvalidateRect(l.wnd, &r, FALSE);
}

void setHot(Tracker& t, size_t depth, int hot, bool byMouse)
{
    Level& l = *t.levels[depth];
    // Mouse moves within one row end here, so the owner gets one WM_MENUSELECT per change.
    if (l.hot == hot)
        return;
    // The row left and the row entered are both repainted and both noted for ODA_SELECT; -1 stands
    // for no row.
    for (const int i : {l.hot, hot}) {
        invalidateRow(l, i);
        if (i >= 0)
            l.toggled.push_back(i);
    }
    l.hot = hot;
    // After `hot` is set, since a row reached by key may lie outside the view.
    scrollToShow(t, depth, hot);
    if (t.notify && hot >= 0) {
        const Item& it = l.rows[size_t(hot)].item;
        const UINT f = it.state | it.type | MF_HILITE | (it.sub ? MF_POPUP : 0) | (byMouse ? MF_MOUSESELECT : 0);
        // A pop-up is reported by its position and a command by its id, with MF_POPUP in the flags
        // telling which.
        SendMessageW(t.owner, WM_MENUSELECT, MAKEWPARAM(it.sub ? UINT(hot) : it.id, f), reinterpret_cast<LPARAM>(l.menu));
    }
}

// Closes the levels from `depth` on, the deepest first.
void closeFrom(Tracker& t, size_t depth)
{
    // The timer belongs to a window about to be destroyed, so it is stopped while its level can
    // still be found.
    if (t.hoverDepth >= int(depth))
        hoverArrow(t, t.hoverDepth, 0);
    while (t.levels.size() > depth) {
        // Taken out of the list before its window is destroyed and the owner is told, so code run
        // by those messages does not find a half-closed level.
        std::unique_ptr<Level> l = std::move(t.levels.back());
        t.levels.pop_back();
        // Only the root level takes the capture.
        if (GetCapture() == l->wnd)
            ReleaseCapture();
        // Cleared before DestroyWindow, so messages sent meanwhile do not reach the level.
        SetWindowLongPtrW(l->wnd, GWLP_USERDATA, 0);
        DestroyWindow(l->wnd);
        if (t.notify)
            SendMessageW(t.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(l->menu), 0);
    }
}

// Opens `menu` as the next level at `at` (x2: the other edge it may take, the parent's left for a
// submenu), placed within the work area.
bool openLevel(Tracker& t, HMENU menu, POINT at, int x2, UINT flags, LPARAM initParam)
{
    if (t.notify)
        SendMessageW(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), initParam); // may fill the menu
    auto l = std::make_unique<Level>();
    l->menu = menu;
    {
        // The lock covers the copying only; layOut sends WM_MEASUREITEM to the owner afterwards.
        // The lookup can fail because the owner may have destroyed the menu while handling
        // WM_INITMENUPOPUP.
        std::lock_guard g(menus().mu);
        MenuObj* m = menuOf(menu);
        if (!m)
            return false;
        for (const Item& it : m->items)
            l->rows.push_back(Row{it, {}});
    }
    const SIZE size = layOut(t, *l);
    RECT area;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const qvuser::MenuPlace place = qvuser::menuPlace(size, at, x2, flags, area, !t.levels.empty());
    l->scrolls = place.scrolls;
    // May be less high than the size asked for, in which case the level scrolls.
    l->size = SIZE{place.rect.right - place.rect.left, place.rect.bottom - place.rect.top};
    // Owned by the owner's top-level window, but made without a parent: the window layer keeps
    // a parent's popups among its children, where the parent's picture would take the menu in.
    l->wnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, menuClass(), u"", WS_POPUP, place.rect.left,
                             place.rect.top, l->size.cx, l->size.cy, nullptr, nullptr, nullptr, nullptr);
    if (!l->wnd)
        return false;
    SetWindowLongPtrW(l->wnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetAncestor(t.owner, GA_ROOT)));
    // The Level is on the heap, so this pointer stays good when ownership moves into `levels` and
    // when that vector grows.
    SetWindowLongPtrW(l->wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(l.get()));
    ShowWindow(l->wnd, SW_SHOWNOACTIVATE);
    t.levels.push_back(std::move(l));
    // The root receives the pointer input for all levels. The loop in trackOnDisplay takes the
    // loss of this capture as a dismissal.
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
    // Already open: resting on the row must not close and reopen its submenu.
    if (t.levels.size() > depth + 1 && t.levels[depth + 1]->menu == it.sub)
        return;
    closeFrom(t, depth + 1);
    RECT w, r;
    GetWindowRect(t.levels[depth]->wnd, &w);
    shownRect(*t.levels[depth], size_t(row), r);
    // Overlaps the parent by two pixels on whichever side it opens, and is raised by the frame so
    // that its first row lines up with the parent's.
    openLevel(t, it.sub, POINT{w.right - 2, w.top + r.top - kFrame}, w.left + 2, 0, MAKELPARAM(row, FALSE));
}

void chooseRow(Tracker& t, size_t depth, int row)
{
    const Item& it = t.levels[depth]->rows[size_t(row)].item;
    // A pop-up, separator or disabled item leaves the menu open. An item with id 0 does end it,
    // but reads as a dismissal.
    if (it.sub || isSeparator(it) || !isEnabled(it))
        return;
    t.choice = it.id;
    t.done = true;
}

void menuKeyDown(Tracker& t, UINT vk)
{
    // Keys always go to the deepest open level.
    const size_t depth = t.levels.size() - 1;
    Level& l = *t.levels[depth];
    const std::vector<qvuser::MenuKeyRow> rows = keyRows(l);
    // In the first level of a menu dropped from the bar, these two keys belong to the bar. Deeper
    // down they only close the submenu, through menuKey.
    if (t.bar && depth == 0 && (vk == VK_LEFT || vk == VK_ESCAPE)) {
        if (vk == VK_LEFT)
            t.bar->move = -1;
        else
            t.bar->back = true;
        t.done = true;
        return;
    }
    qvuser::MenuKeyStep step = qvuser::menuKey(rows, l.hot, vk, depth > 0);
    // Right opens a submenu if the row has one; otherwise it moves on to the bar's next menu, from
    // any depth.
    if (t.bar && vk == VK_RIGHT && step.act != qvuser::MenuKeyAct::Open) {
        t.bar->move = 1;
        t.done = true;
        return;
    }
    const bool letter = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9');
    if (letter && std::none_of(rows.begin(), rows.end(), [&](const qvuser::MenuKeyRow& r) { return r.mnemonic == char16_t(vk); })) {
        // No item's mnemonic (owner-drawn items have no text): the owner may know the item.
        const WCHAR ch = vk >= 'A' && vk <= 'Z' ? WCHAR(vk + 32) : WCHAR(vk);
        const LRESULT r = SendMessageW(t.owner, WM_MENUCHAR, MAKEWPARAM(ch, MF_POPUP), reinterpret_cast<LPARAM>(l.menu));
        // The owner answers with a row number in the low word and what to do in the high word.
        const int at = int(LOWORD(r));
        // The number comes from outside, so it is checked against the rows and must not name a
        // separator.
        if ((HIWORD(r) == MNC_EXECUTE || HIWORD(r) == MNC_SELECT) && at < int(rows.size()) && !rows[size_t(at)].separator) {
            const bool act = HIWORD(r) == MNC_EXECUTE && rows[size_t(at)].enabled;
            // A disabled row is selected but not executed, just as with a mnemonic.
            step = {at, !act ? qvuser::MenuKeyAct::Stay : rows[size_t(at)].popup ? qvuser::MenuKeyAct::Open : qvuser::MenuKeyAct::Choose};
        } else if (HIWORD(r) == MNC_CLOSE) {
            step.act = qvuser::MenuKeyAct::Close;
        }
    }
    // Selection comes before the action, so the owner hears of the row before its submenu opens.
    setHot(t, depth, step.hot, false);
    switch (step.act) {
    case qvuser::MenuKeyAct::Stay: break;
    case qvuser::MenuKeyAct::Choose: chooseRow(t, depth, step.hot); break;
    case qvuser::MenuKeyAct::Open:
        openSub(t, depth, step.hot);
        // openSub may have opened nothing, for instance if the window could not be made, so the
        // level is tested before it is used.
        if (t.levels.size() > depth + 1) // opened by a key, the submenu shows its first row chosen
            setHot(t, depth + 1, qvuser::menuKey(keyRows(*t.levels[depth + 1]), -1, VK_HOME, true).hot, false);
        break;
    case qvuser::MenuKeyAct::Back: closeFrom(t, depth); break;
    case qvuser::MenuKeyAct::Close: t.done = true; break;
    }
}

// The level under a screen point, the deepest first (-1: none), its row there (-1: none) and
// the scroll arrow there.
struct Hit {
    int depth = -1, row = -1, arrow = 0;
};

Hit hitTest(const Tracker& t, POINT p)
{
    Hit hit;
    // Submenus overlap their parent and lie above it, so the deepest window containing the point
    // is the one the user sees.
    for (size_t d = t.levels.size(); d-- > 0;) {
        RECT w;
        GetWindowRect(t.levels[d]->wnd, &w);
        if (!PtInRect(&w, p))
            continue;
        const Level& l = *t.levels[d];
        hit.depth = int(d);
        const POINT local{p.x - w.left, p.y - w.top};
        hit.arrow = arrowAt(l, local);
        if (hit.arrow)
            return hit;
        for (size_t i = 0; i < l.rows.size(); ++i) {
            RECT r;
            // Over a separator `row` stays -1 while `depth` is set, which marks the point as
            // inside the menu so a click there does not close it.
            if (shownRect(l, i, r) && PtInRect(&r, local) && !isSeparator(l.rows[i].item))
                hit.row = int(i);
        }
        return hit;
    }
    return hit;
}

void menuMouse(Tracker& t, const MSG& m)
{
    POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    if (m.message == WM_MOUSEHWHEEL)
        return;
    if (m.message == WM_MOUSEWHEEL) { // screen coordinates: scrolls the level under the pointer, else the deepest
        Hit hit = hitTest(t, p);
        const size_t depth = hit.depth >= 0 ? size_t(hit.depth) : t.levels.size() - 1;
        UINT lines = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
        Level& l = *t.levels[depth];
        // Lines count as rows. The page setting steps by lastTop, which reaches the end at once,
        // and a setting of 0 still moves one row.
        const int step = lines == WHEEL_PAGESCROLL ? std::max(1, lastTop(l)) : int(std::max(1u, lines));
        const int notches = GET_WHEEL_DELTA_WPARAM(m.wParam) / WHEEL_DELTA;
        // Turning the wheel away is positive and moves towards the first row: with 3 lines, one
        // notch towards the user takes top 0 to 3. scrollTo limits the result.
        scrollTo(t, depth, l.top - notches * step);
        return;
    }
    // Other mouse messages carry client coordinates of the window that received them, usually the
    // capturing root, so they are put on the screen before the levels are searched.
    ClientToScreen(m.hwnd, &p);
    const Hit hit = hitTest(t, p);
    // Leaving the arrow or using a button ends the timed scrolling.
    if (m.message != WM_MOUSEMOVE || !hit.arrow)
        hoverArrow(t, -1, 0);
    switch (m.message) {
    case WM_MOUSEMOVE:
        if (hit.arrow) {
            hoverArrow(t, hit.depth, hit.arrow);
        } else if (hit.depth >= 0 && hit.row >= 0) {
            // The highlight follows the pointer and submenus open at once, without a delay. Off
            // the rows nothing changes, so a submenu stays open while the pointer crosses a gap.
            setHot(t, size_t(hit.depth), hit.row, true);
            if (t.levels[size_t(hit.depth)]->rows[size_t(hit.row)].item.sub)
                openSub(t, size_t(hit.depth), hit.row);
            else
                closeFrom(t, size_t(hit.depth) + 1);
        }
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
        if (hit.depth < 0) { // a click anywhere else closes the menu
            t.done = true;
            return;
        }
        t.pressed = true;
        if (hit.arrow) {
            // A press on an arrow scrolls one row immediately, in addition to the timer's ticks.
            scrollTo(t, size_t(hit.depth), t.levels[size_t(hit.depth)]->top + hit.arrow);
        } else if (hit.row >= 0) {
            setHot(t, size_t(hit.depth), hit.row, true);
            openSub(t, size_t(hit.depth), hit.row);
        }
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // The release of the press that opened the menu is not a choice; one over an item is.
        if (hit.depth >= 0 && hit.row >= 0 && t.pressed)
            chooseRow(t, size_t(hit.depth), hit.row);
        return;
    }
}

// A tick of the timer of the arrow the pointer rests on.
bool scrollTick(Tracker& t, const MSG& m)
{
    // TRUE means the message was a scroll tick and is used up; other timers are left for the loop
    // to dispatch.
    if (m.message != WM_TIMER || m.wParam != kScrollTimer)
        return false;
    // A tick may still be in the queue after the pointer has left or the level has changed. It
    // then scrolls nothing and stops the timer it came from.
    if (t.hoverDepth >= 0 && size_t(t.hoverDepth) < t.levels.size() && t.levels[size_t(t.hoverDepth)]->wnd == m.hwnd)
        scrollTo(t, size_t(t.hoverDepth), t.levels[size_t(t.hoverDepth)]->top + t.hoverDir);
    else
        KillTimer(m.hwnd, kScrollTimer);
    return true;
}

// Runs the menu until a choice is made or it is dismissed; the choice, 0 for none.
UINT trackOnDisplay(HMENU h, UINT flags, int x, int y, HWND owner, bool headless, BarTrack* bar = nullptr)
{
    // One menu at a time: a call made from a message handler while a menu is open returns 0 at
    // once.
    if (!menuClass() || g_tracking)
        return 0;
    Tracker t;
    t.owner = owner;
    t.bar = bar;
    t.notify = !(flags & TPM_NONOTIFY);
    t.headless = headless;
    // Points at a local object, so each way out below must reset it. It is set before the first
    // level opens because painting needs it.
    g_tracking = &t;
    if (!openLevel(t, h, POINT{x, y}, x, flags, bar ? MAKELPARAM(bar->index, FALSE) : 0)) {
        g_tracking = nullptr;
        // openLevel has already announced the menu to the owner, so its closing is reported even
        // though it did not come up.
        if (t.notify && IsWindow(owner))
            SendMessageW(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(h), 0);
        return 0;
    }
    if (bar) // dropped by a key: its first row chosen
        setHot(t, 0, qvuser::menuKey(keyRows(*t.levels[0]), -1, VK_HOME, false).hot, false);
    HWND idleFor = nullptr;
    bool quit = false;
    int quitCode = 0;
    // Besides a choice, the loop ends when the owner is destroyed or the capture is lost.
    // levels[0] can be read here because inside the loop only deeper levels are closed.
    while (!t.done && IsWindow(owner) && GetCapture() == t.levels[0]->wnd) {
        MSG m;
        // Only looks, so an empty queue can be noticed and the owner told before GetMessageW
        // waits.
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            HWND shown = t.levels.back()->wnd;
            if (t.headless) { // the test's turn; nothing more from it dismisses the menu
                if (t.notify)
                    SendMessageW(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(shown));
                // A test posts its next input while handling WM_ENTERIDLE. If the queue is still
                // empty after that, the menu is dismissed instead of waiting for good.
                if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE))
                    break;
                continue;
            }
            if (t.notify && shown != idleFor) { // once for each level that comes up
                idleFor = shown;
                SendMessageW(owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(shown));
                continue;
            }
        }
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            quit = true;
            // WM_QUIT was meant for an outer loop. Its code is kept and posted again once the menu
            // is closed.
            quitCode = int(m.wParam);
            break;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)
            menuKeyDown(t, UINT(m.wParam));
        else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_SYSCHAR)
            continue; // the menu's keys are not the owner's
        else if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
            menuMouse(t, m);
        else if (!scrollTick(t, m))
            DispatchMessageW(&m);
    }
    // Flags of 0xFFFF with a null menu tell the owner that the menu has closed.
    if (t.notify && !bar) // the bar says so when it is left
        SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    // g_tracking is still set while the levels close and is reset before `t` goes out of scope.
    closeFrom(t, 0);
    g_tracking = nullptr;
    if (quit)
        PostQuitMessage(quitCode);
    // Without `done` the loop ended by itself, and that counts as no choice.
    return t.done ? t.choice : 0;
}

// Where the bar's menu `index` drops from, on the screen: the bar takes the row above the client
// area, each menu its title's width.
POINT barDropPoint(HWND owner, const std::vector<Item>& items, int index)
{
    POINT at{0, 0};
    ClientToScreen(owner, &at);
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    // Each title before it takes its text width plus 12: titles 20 and 24 wide put the third menu
    // 68 to the right.
    for (int i = 0; i < index; ++i)
        at.x += textWidth(dc, labelOf(items[size_t(i)]), 0) + 12;
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    return at;
}

// The first title with this mnemonic, enabled or not; -1 for none. Small letters are raised
// because mnemonicOf returns capitals.
int barMnemonic(const std::vector<Item>& items, WCHAR key)
{
    const char16_t want = key >= u'a' && key <= u'z' ? char16_t(key - 32) : char16_t(key);
    for (size_t i = 0; i < items.size(); ++i)
        if (!isSeparator(items[i]) && mnemonicOf(labelOf(items[i])) == want)
            return int(i);
    return -1;
}

} // namespace

namespace qvuser {

// Runs the keyboard on a window's menu bar. A `key` of 0 only selects the first title, while
// another key drops the menu whose mnemonic it is, or does nothing if there is none.
void menuBarKeys(HWND owner, WCHAR key)
{
    HMENU bar = GetMenu(owner);
    std::vector<Item> items;
    bool headless = false;
    {
        std::lock_guard g(menus().mu);
        MenuObj* m = bar ? menuOf(bar) : nullptr;
        if (!m || m->items.empty() || g_tracking)
            return;
        // Copied so that the messages below go out without the lock; the titles used in this run
        // are the ones copied here.
        items = m->items;
        headless = menus().trackHeadless;
    }
    const bool shown = UserWindowOnDisplay(owner);
    if (!shown && !headless) // nobody to use it
        return;
    const int count = int(items.size());
    int sel = 0;
    bool open = false;
    if (key) {
        sel = barMnemonic(items, key);
        // Returns before any message is sent, so the owner does not see a menu loop for a key the
        // bar does not know.
        if (sel < 0)
            return;
        open = true;
    }
    SendMessageW(owner, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageW(owner, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    const auto select = [&](int i) {
        const Item& it = items[size_t(i)];
        const UINT f = it.state | it.type | MF_HILITE | (it.sub ? MF_POPUP : 0);
        SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(it.sub ? UINT(i) : it.id, f), reinterpret_cast<LPARAM>(bar));
    };
    // Goes round both ends: with four titles, one step left from 0 gives ((0 - 1) % 4 + 4) % 4 =
    // 3.
    const auto step = [&](int from, int dir) { return ((from + dir) % count + count) % count; };
    select(sel);
    UINT choice = 0;
    bool quit = false;
    int quitCode = 0;
    for (bool leave = false; !leave && IsWindow(owner);) {
        if (open) {
            // Reset before the tests, so a disabled title stays selected and the loop goes on to
            // read keys instead of trying it again.
            open = false;
            const Item& it = items[size_t(sel)];
            if (!isEnabled(it))
                continue;
            if (!it.sub) { // a command on the bar itself
                choice = it.id;
                break;
            }
            // Hands over the index for WM_INITMENUPOPUP and brings back where the user wants to go
            // next.
            BarTrack track{sel};
            const POINT at = barDropPoint(owner, items, sel);
            choice = trackOnDisplay(it.sub, TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, owner, !shown, &track);
            if (choice || (!track.move && !track.back))
                break; // chosen, or dismissed (a click elsewhere, Alt)
            if (track.move) {
                // The neighbour is opened on the next turn of the loop. After Escape nothing is
                // opened and the same title is only selected again.
                sel = step(sel, track.move);
                open = true;
            }
            select(sel);
            continue;
        }
        // The bar is selected: Left and Right move along it, Down, Up and Enter drop the menu.
        MSG m;
        // Off the display the owner gets one chance to post input, and an empty queue afterwards
        // leaves the bar.
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE) && !shown) {
            SendMessageW(owner, WM_ENTERIDLE, MSGF_MENU, 0);
            if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE))
                break;
        }
        if (!GetMessageW(&m, nullptr, 0, 0)) {
            quit = true;
            quitCode = int(m.wParam);
            break;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            const UINT vk = UINT(m.wParam);
            if (vk == VK_LEFT || vk == VK_RIGHT) {
                sel = step(sel, vk == VK_LEFT ? -1 : 1);
                select(sel);
            } else if (vk == VK_DOWN || vk == VK_UP || vk == VK_RETURN) {
                open = true;
            } else if (vk == VK_ESCAPE || vk == VK_MENU || vk == VK_F10) {
                leave = true;
            } else if (const int at = (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') ? barMnemonic(items, WCHAR(vk)) : -1;
                       at >= 0) {
                sel = at;
                select(sel);
                open = true;
            }
        } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR || m.message == WM_SYSCHAR) {
            // Character and key-up messages are swallowed, so the owner does not act on keys meant
            // for the bar.
            continue;
        } else if (m.message == WM_LBUTTONDOWN || m.message == WM_RBUTTONDOWN || m.message == WM_MBUTTONDOWN ||
                   m.message == WM_NCLBUTTONDOWN) {
            leave = true; // a click anywhere leaves the bar, and goes where it was made
            TranslateMessage(&m);
            DispatchMessageW(&m);
        } else {
            DispatchMessageW(&m);
        }
    }
    // Sent however the loop ended, so the owner gets an end for the WM_ENTERMENULOOP it was sent.
    SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageW(owner, WM_EXITMENULOOP, FALSE, 0);
    if (quit)
        PostQuitMessage(quitCode);
    // Posted, not sent, so the command runs after the menu loop has returned.
    if (choice)
        PostMessageW(owner, WM_COMMAND, MAKEWPARAM(choice, 0), 0);
}

// Places a menu by its flags, flips it if its side lacks room, then shifts it into the area. In an
// area 1000 wide, a menu 200 wide at x = 900 with x2 = 900 would end at 1100, so it flips to 700.
MenuPlace menuPlace(SIZE size, POINT at, int x2, UINT flags, const RECT& area, bool submenu)
{
    // A menu higher than the area is cut to its height, and the last line reports it as scrolling.
    const int cx = size.cx, cy = std::min<int>(size.cy, area.bottom - area.top);
    int x = at.x, y = at.y;
    if (flags & TPM_CENTERALIGN)
        x -= cx / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= cx;
    if (flags & TPM_VCENTERALIGN)
        y -= cy / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= cy;
    // Without room on its side the menu flips: to the other side of the point (of the parent).
    if (x + cx > area.right && !(flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN)))
        x = x2 - cx;
    else if (x < area.left && (flags & TPM_RIGHTALIGN))
        x = submenu ? x2 : at.x;
    // Submenus do not flip up or down. They are only shifted, which keeps them close to their
    // parent's row.
    if (!submenu && y + cy > area.bottom && !(flags & (TPM_VCENTERALIGN | TPM_BOTTOMALIGN)))
        y = at.y - cy;
    else if (!submenu && y < area.top && (flags & TPM_BOTTOMALIGN))
        y = at.y;
    // Then, whatever its alignment, it is shifted into the work area.
    x = std::clamp<int>(x, area.left, std::max<int>(area.left, area.right - cx));
    // The inner maximum keeps the upper limit from falling below the lower one, which std::clamp
    // does not allow.
    y = std::clamp<int>(y, area.top, std::max<int>(area.top, area.bottom - cy));
    return MenuPlace{RECT{x, y, x + cx, y + cy}, size.cy > cy};
}

// Decides what a key does without changing anything: the answer is the row to select and an action
// for menuKeyDown to carry out. `submenu` tells whether there is a level to go back to.
MenuKeyStep menuKey(const std::vector<MenuKeyRow>& rows, int hot, UINT vk, bool submenu)
{
    const int count = int(rows.size());
    const bool valid = hot >= 0 && hot < count;
    // The next row that is not a separator, `dir` away from `from`, round the ends.
    auto next = [&](int from, int dir) {
        // Tries each row at most once, so a menu of separators ends with -1. Starting from -1
        // going down or from `count` going up makes the first step land on the first or last row.
        for (int n = 0, i = from; n < count; ++n) {
            i = ((i + dir) % count + count) % count;
            if (!rows[size_t(i)].separator)
                return i;
        }
        return -1;
    };
    switch (vk) {
    // Disabled rows can be selected too; only separators are skipped.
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
    // Starts after the selected row and tests that row last: with five rows and row 2 selected,
    // the order is 3, 4, 0, 1, 2.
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
    // When several rows share the letter, pressing it only moves to the next of them, and repeated
    // presses go round. A single disabled match is selected but not run.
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
    bool headless = false;
    {
        // The scripted choice is taken before any message goes out, so a menu tracked from one of
        // the handlers gets the next one.
        std::lock_guard g(menus().mu);
        headless = menus().trackHeadless;
        if (!menus().choices.empty()) {
            scripted = true;
            choice = menus().choices.front();
            menus().choices.pop_front();
        }
    }
    if (notify)
        SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
    // On a display the user chooses what no script does.
    const bool shown = UserWindowOnDisplay(hwnd);
    // A script wins over the display. With neither a script, a display nor headless tracking, the
    // menu counts as dismissed.
    const bool onDisplay = !scripted && (shown || headless);
    if (onDisplay) {
        choice = trackOnDisplay(h, flags, x, y, hwnd, !shown);
    } else {
        // Sent before the choice is checked, because the owner may fill the menu or enable its
        // items in response.
        if (notify)
            SendMessageW(hwnd, WM_INITMENUPOPUP, (WPARAM)h, 0);
        std::lock_guard g(menus().mu);
        // A scripted id that is missing or disabled becomes a dismissal, as a user could not have
        // chosen it either.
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
    // The caller takes the id itself, so no WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD)
        return (BOOL)choice;
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(choice, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenuEx(HMENU h, UINT flags, int x, int y, HWND hwnd, const void*)
{
    // The last argument is ignored, so no area is kept free of the menu.
    return TrackPopupMenu(h, flags, x, y, 0, hwnd, nullptr);
}

// Works only for a menu that is open, as the rectangles exist only in its levels. `item` is a
// position, and the result is in screen coordinates.
BOOL GetMenuItemRect(HWND, HMENU menu, UINT item, LPRECT rect)
{
    if (!rect || !g_tracking)
        return FALSE;
    for (const auto& l : g_tracking->levels)
        if (l->menu == menu && item < l->rows.size()) {
            RECT w, r;
            GetWindowRect(l->wnd, &w);
            shownRect(*l, item, r); // where it is while the menu scrolls, shown or not
            *rect = RECT{w.left + r.left, w.top + r.top, w.left + r.right, w.top + r.bottom};
            return TRUE;
        }
    return FALSE;
}
