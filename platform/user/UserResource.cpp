/*
 * Turns a module's compiled resources into accelerator tables, bitmaps and icons, and matches key
 * messages against those tables. Accelerator tables and shared icons live in one process-wide
 * structure under one mutex, which is held for lookups and updates but not while a resource is
 * decoded or a message is sent. Loaded accelerators end up in CreateAcceleratorTableW, and
 * TranslateAcceleratorW later searches them by handle. Shared icon requests meet in sharedIcon,
 * which calls loadIconResource only when its cache has no entry.
 */
#include "platform/user/UserResource.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PackedDib.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Tables {
    std::mutex mu;
    std::map<uintptr_t, std::vector<ACCEL>> accels;
    // Handles are counter values, not pointers. A destroyed one is not handed out again, so a
    // stale handle finds no table.
    uintptr_t nextAccel = 0x50010;
    std::map<std::tuple<void*, std::u16string, int>, HICON> icons; // shared icons by module, name, size
};

Tables& tables()
{
    // Never deleted, so calls made while static objects are being destroyed still find a live
    // mutex and maps.
    static auto* t = new Tables;
    return *t;
}

WORD le16(const BYTE* p) { return (WORD)(p[0] | (p[1] << 8)); }

// Upper-cases ASCII letters only, so "Main" and "MAIN" share an entry. An integer id becomes '#'
// plus one UTF-16 unit holding its value, not its digits.
std::u16string keyOf(LPCWSTR name)
{
    if (IS_INTRESOURCE(name))
        return u"#" + std::u16string(1, (char16_t)(ULONG_PTR)name);
    std::u16string s(name);
    for (auto& c : s)
        if (c >= u'a' && c <= u'z')
            c = (char16_t)(c - 32);
    return s;
}

} // namespace

HACCEL CreateAcceleratorTableW(LPACCEL accel, int n)
{
    if (!accel || n <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard g(tables().mu);
    HACCEL h = (HACCEL)tables().nextAccel;
    tables().nextAccel += 4;
    tables().accels[(uintptr_t)h].assign(accel, accel + n);
    return h;
}

HACCEL LoadAcceleratorsW(HINSTANCE inst, LPCWSTR name)
{
    HRSRC r = FindResourceW(inst, name, RT_ACCELERATOR);
    if (!r)
        return nullptr;
    auto* p = static_cast<const BYTE*>(LockResource(LoadResource(inst, r)));
    DWORD size = SizeofResource(inst, r);
    std::vector<ACCEL> list;
    // Entries are 8 bytes: flags, key and command as 16-bit words, then two bytes skipped here. A
    // short tail is ignored: 20 bytes give entries at 0 and 8.
    for (DWORD at = 0; at + 8 <= size; at += 8) {
        WORD flags = le16(p + at);
        list.push_back(ACCEL{(BYTE)(flags & 0x7F), le16(p + at + 2), le16(p + at + 4)});
        // 0x80 marks the last entry. It is tested after the push so that entry is kept, and the
        // 0x7F mask keeps the mark out of fVirt.
        if (flags & 0x80)
            break;
    }
    if (list.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return CreateAcceleratorTableW(list.data(), (int)list.size());
}

BOOL DestroyAcceleratorTable(HACCEL h)
{
    std::lock_guard g(tables().mu);
    return tables().accels.erase((uintptr_t)h) != 0;
}

int CopyAcceleratorTableW(HACCEL h, LPACCEL out, int n)
{
    std::lock_guard g(tables().mu);
    auto it = tables().accels.find((uintptr_t)h);
    if (it == tables().accels.end())
        return 0;
    // Without a buffer the result is the table's full entry count, and n is ignored.
    if (!out)
        return (int)it->second.size();
    int count = std::min<int>(n, (int)it->second.size());
    std::copy_n(it->second.begin(), count, out);
    return count;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL h, LPMSG msg)
{
    if (!msg || !hwnd)
        return 0;
    bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool chr = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!key && !chr)
        return 0;
    // A negative key state means the high bit is set: the key is down. WM_SYSKEYDOWN counts as Alt
    // by itself.
    BYTE mods = (BYTE)(((GetKeyState(VK_SHIFT) < 0) ? FSHIFT : 0) | ((GetKeyState(VK_CONTROL) < 0) ? FCONTROL : 0) |
                       ((GetKeyState(VK_MENU) < 0 || msg->message == WM_SYSKEYDOWN) ? FALT : 0));
    WORD cmd = 0;
    bool found = false;
    {
        std::lock_guard g(tables().mu);
        auto it = tables().accels.find((uintptr_t)h);
        if (it == tables().accels.end())
            return 0;
        for (const ACCEL& a : it->second) {
            if ((a.fVirt & FVIRTKEY) ? !key : !chr)
                continue;
            if (a.key != (WORD)msg->wParam)
                continue;
            // Modifiers must match exactly: an FCONTROL entry (0x08) does not fire for Ctrl+Shift
            // (0x0C). The mask leaves FVIRTKEY and FNOINVERT out of the comparison.
            if ((a.fVirt & FVIRTKEY) && (a.fVirt & (FSHIFT | FCONTROL | FALT)) != mods)
                continue;
            cmd = a.cmd;
            found = true;
            break;
        }
    }
    if (!found)
        return 0;
    // Sent after the lock's scope has closed: the window procedure may call accelerator or icon
    // functions, which take the same non-recursive mutex.
    SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(cmd, 1), 0);
    return 1;
}

HBITMAP LoadBitmapW(HINSTANCE inst, LPCWSTR name)
{
    HRSRC r = FindResourceW(inst, name, RT_BITMAP);
    if (!r)
        return nullptr;
    auto* p = static_cast<const BYTE*>(LockResource(LoadResource(inst, r)));
    DWORD size = SizeofResource(inst, r);
    return QvBitmapFromPackedDib(p, size);
}

namespace {

// The icon resource's image nearest `side` pixels, as a new icon; null with
// ERROR_RESOURCE_NAME_NOT_FOUND, or ERROR_INVALID_DATA when no image of it decodes.
HICON loadIconResource(HINSTANCE inst, LPCWSTR name, int side, bool shared)
{
    HRSRC r = name ? FindResourceW(inst, name, RT_GROUP_ICON) : nullptr;
    if (!r) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const auto* p = static_cast<const BYTE*>(LockResource(LoadResource(inst, r)));
    int cx = 0, cy = 0;
    std::vector<DWORD> pixels;
    // side is only a wish; the icon is built with the cx and cy of the image chosen.
    if (!p || !qvuser::iconFilePixels(std::span(p, SizeofResource(inst, r)), side, cx, cy, pixels)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The origin's name survives the caller's string: an id is kept as "#<id>", as FindResource takes it.
    qvuser::IconOrigin origin{inst, IS_INTRESOURCE(name) ? std::u16string() : std::u16string(name)};
    if (IS_INTRESOURCE(name)) {
        // Digits are put in front, lowest first: 128 adds 8, 2, 1 and ends as "#128". Id 0 cannot
        // get here, since a null name failed above.
        for (auto id = (ULONG_PTR)name; id; id /= 10)
            origin.name.insert(origin.name.begin(), char16_t(u'0' + id % 10));
        origin.name.insert(origin.name.begin(), u'#');
    }
    return qvuser::iconFromPixels(cx, cy, std::move(pixels), shared, std::move(origin));
}

// The module's icon of that size, loaded once and shared.
HICON sharedIcon(HINSTANCE inst, LPCWSTR name, int side)
{
    // The key holds the requested side, so two requests that pick the same image still get
    // separate entries.
    const auto key = std::make_tuple(static_cast<void*>(inst), keyOf(name), side);
    {
        // Released before loading, so two threads may both miss; emplace then gives both the first
        // stored handle. Failures are not cached, so a later call tries again.
        std::lock_guard g(tables().mu);
        if (auto it = tables().icons.find(key); it != tables().icons.end())
            return it->second;
    }
    HICON icon = loadIconResource(inst, name, side, true);
    if (!icon)
        return nullptr;
    std::lock_guard g(tables().mu);
    return tables().icons.emplace(key, icon).first->second; // a racing load's icon stays unused
}

} // namespace

HICON qvuser::iconOfSize(HICON icon, int side)
{
    // Reloads from the recorded module and name rather than scaling pixels; an icon without an
    // origin gives null.
    IconOrigin origin;
    return iconOrigin(icon, origin) ? sharedIcon(origin.module, origin.name.c_str(), side) : nullptr;
}

HICON LoadIconW(HINSTANCE inst, LPCWSTR name)
{
    if (!inst) {
        if (!IS_INTRESOURCE(name) || (ULONG_PTR)name < 32512 || (ULONG_PTR)name > 32518) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        // No resource is read: the handle encodes the id, so 32512 (0x7F00) becomes 0x17F00.
        return (HICON)(ULONG_PTR)(0x10000u | (ULONG_PTR)name);
    }
    if (!name) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return sharedIcon(inst, name, GetSystemMetrics(SM_CXICON));
}

BOOL DestroyCursor(HCURSOR h) { return h != nullptr; }

HANDLE LoadImageW(HINSTANCE inst, LPCWSTR name, UINT type, int cx, int, UINT load)
{
    if (load & LR_LOADFROMFILE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    switch (type) {
    case IMAGE_BITMAP: return LoadBitmapW(inst, name);
    case IMAGE_ICON: {
        // A null module means a system icon; a null name gets LoadIconW's error.
        if (!inst || !name)
            return LoadIconW(inst, name);
        const int side = cx > 0 ? cx : GetSystemMetrics(SM_CXICON);
        return (load & LR_SHARED) ? sharedIcon(inst, name, side) : loadIconResource(inst, name, side, false);
    }
    case IMAGE_CURSOR:
        // Checked first so that a missing resource fails instead of yielding a handle. A null
        // module skips the check.
        if (inst && !FindResourceW(inst, name, RT_GROUP_CURSOR))
            return nullptr;
        return LoadCursorW(inst, name);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}
