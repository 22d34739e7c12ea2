// The X display: each shown top-level window gets an X window showing its composed surface,
// and the display's input and window changes come back as the messages Windows gives. The
// connection opens at the first top-level window shown, when DISPLAY names a display that
// answers; without one nothing here does anything and the window layer stays headless.
#include "platform/user/Display.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiCairo.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/user/WinUser.h"
#include "platform/user/TestInput.h"
#include "platform/user/internal/UserState.h"
#include "platform/user/internal/XSelection.h"
#include "platform/win/Atom.h"
#include "platform/win/Thread.h"
#include "platform/win/Utf.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>
// xcb's keyboard extension names a field with a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <cerrno> // program_invocation_short_name
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <cctype>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qvuser {

namespace {

// Virtual keys of the punctuation keys, which no caller names.
constexpr UINT kVkOem1 = 0xBA, kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
               kVkOem2 = 0xBF, kVkOem3 = 0xC0, kVkOem4 = 0xDB, kVkOem5 = 0xDC, kVkOem6 = 0xDD, kVkOem7 = 0xDE,
               kVkOem102 = 0xE2;

struct XWin {
    HWND h = nullptr;
    cairo_surface_t* target = nullptr; // on the X window
    HBITMAP back = nullptr;            // the composed client area
    SIZE backSize{};
    RECT sent{};                       // geometry last asked of (or reported by) the display
    bool mapped = false;
    bool painted = false; // its picture was composed once: before that it is not mapped
    bool iconic = false;
    bool zoomed = false; // maximised, as asked of (or reported by) the window manager
    bool full = false;   // full screen, as asked of the window manager
    bool fixedSize = false; // made without a sizing border: the manager holds it to the size hinted
    std::u16string title;
    bool titled = false;
    xcb_cursor_t cursor = 0;
};

struct Atoms {
    xcb_atom_t protocols, deleteWindow, ping, netName, utf8, netPid, netType, typeNormal, typeDialog, typeMenu, motifHints,
        netIcon, changeState, netState, stateAbove, stateMaxVert, stateMaxHorz, stateHidden, stateFullScreen, stateModal,
        wmState, workArea;
};

// A key event of the display with the keymap in force as it came (a reference held): read with
// that keymap, not the one in force when the window's thread comes to it, since a program
// that types a character the layout lacks maps a key to it for one press and back again.
struct KeyWithMap {
    xcb_key_press_event_t event;
    xkb_keymap* keymap;
};

struct KeyText {
    HWND h;
    WPARAM vk;
    LPARAM lp;
    std::u16string text;
    bool dead = false; // text is the accent of a dead key, waiting for the next key
    bool taken = false; // its message left the queue; only TranslateMessage of it may follow
};

struct Display {
    std::mutex openLock;
    bool tried = false;
    std::atomic<xcb_connection_t*> c{nullptr}; // null: headless; set once, before any window has one
    xcb_screen_t* screen = nullptr;
    xcb_visualtype_t* visual = nullptr;
    Atoms atoms{};
    // keyboard (the windows' threads use it one event at a time)
    std::mutex keyLock;
    xkb_context* xkb = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    int32_t keyboard = -1;                // the core keyboard's device
    uint8_t xkbEvent = 0;                 // the keyboard extension's events (0: none)
    xkb_compose_state* compose = nullptr; // dead keys and compose sequences of the locale
    std::u16string accents;               // of the dead keys of the sequence being composed
    // A keymap the display has since replaced, as the keys pressed under it are read, with its state.
    xkb_keymap* earlierKeymap = nullptr;
    xkb_state* earlierKeys = nullptr;
    UINT downVk[256]{}; // the virtual key each key went down as, which its release goes up as
    // Events read off the connection, waiting to be handed on, and whether the connection ended.
    std::mutex readLock;
    std::condition_variable readCv;
    std::deque<std::shared_ptr<void>> read;
    bool readEnded = false;
    std::vector<KeyText> typed; // texts of key presses not yet translated
    xcb_font_t cursorFont = 0;
    std::map<uint16_t, xcb_cursor_t> cursors; // by the cursor font's glyph
    std::atomic<uint32_t> pointerXid{0};  // the X window the pointer was last seen in
    // the X windows, under state().mu
    std::map<uint32_t, XWin> windows;
    std::vector<RECT> monitors;
    RECT workArea{};
};

Display& display()
{
    static auto* d = new Display; // the reader thread may outlive static destruction
    return *d;
}

thread_local bool t_fromDisplay = false; // applying a change the display reported
thread_local RECT t_reported{};          // the client rectangle it reported (screen coordinates)

xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)std::strlen(name), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The first desktop's work area (_NET_WORKAREA), else the primary monitor.
RECT readWorkArea(xcb_connection_t* c, xcb_window_t root, xcb_atom_t workArea, const RECT& primary)
{
    RECT out = primary;
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, workArea, XCB_ATOM_CARDINAL, 0, 4), nullptr)) {
        if (r->format == 32 && xcb_get_property_value_length(r) >= 16) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
            if (v[2] > 0 && v[3] > 0)
                out = RECT{LONG(v[0]), LONG(v[1]), LONG(v[0] + v[2]), LONG(v[1] + v[3])};
        }
        std::free(r);
    }
    return out;
}

// Xft.dpi of the display's resource database (the root window's RESOURCE_MANAGER), else 96.
int readDpi(xcb_connection_t* c, xcb_window_t root)
{
    int dpi = 96;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1u << 20), nullptr);
    if (!r)
        return dpi;
    const std::string db(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
    std::free(r);
    for (size_t at = 0; at < db.size();) {
        size_t end = db.find('\n', at);
        if (end == std::string::npos)
            end = db.size();
        std::string line = db.substr(at, end - at);
        at = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        name.erase(0, name.find_first_not_of(" \t"));
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name != "Xft.dpi")
            continue;
        char* stop = nullptr;
        const double v = std::strtod(line.c_str() + colon + 1, &stop);
        if (stop != line.c_str() + colon + 1 && v >= 24 && v <= 960)
            dpi = int(v + 0.5);
    }
    return dpi;
}

std::vector<RECT> readMonitors(xcb_connection_t* c, xcb_screen_t* s)
{
    std::vector<RECT> out;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (ext && ext->present) {
        if (xcb_randr_get_monitors_reply_t* r =
                xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, s->root, 1), nullptr)) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r); it.rem; xcb_randr_monitor_info_next(&it)) {
                RECT m{it.data->x, it.data->y, it.data->x + it.data->width, it.data->y + it.data->height};
                if (it.data->primary)
                    out.insert(out.begin(), m);
                else
                    out.push_back(m);
            }
            std::free(r);
        }
    }
    if (out.empty())
        out.push_back(RECT{0, 0, s->width_in_pixels, s->height_in_pixels});
    return out;
}

// The compose sequences of the locale. The programs' text is Unicode: a C locale composes as
// the UTF-8 one does.
xkb_compose_state* openCompose(xkb_context* xkb)
{
    const char* locale = std::getenv("LC_ALL");
    if (!locale || !*locale)
        locale = std::getenv("LC_CTYPE");
    if (!locale || !*locale)
        locale = std::getenv("LANG");
    if (!locale || !*locale || !std::strcmp(locale, "C") || !std::strcmp(locale, "POSIX"))
        locale = "en_US.UTF-8";
    xkb_compose_table* table = xkb_compose_table_new_from_locale(xkb, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (!table)
        return nullptr;
    xkb_compose_state* state = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
    xkb_compose_table_unref(table);
    return state;
}

void readLoop(xcb_connection_t* c);

// How long a display may take to answer a new connection before it is passed over.
constexpr int kConnectSeconds = 5;

// xcb_connect, bounded in time: a socket that takes the connection but never answers as an X
// server (a stale forwarded display, a stopped server) would hold it for good. The attempt
// left behind ends with the process, or closes what it got should the server answer late.
xcb_connection_t* connectBounded(const char* name, int& screenNo, bool& answered)
{
    struct Attempt {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false, abandoned = false;
        xcb_connection_t* c = nullptr;
        int screen = 0;
    };
    auto attempt = std::make_shared<Attempt>();
    std::thread([attempt, display = std::string(name)] {
        int screen = 0;
        xcb_connection_t* c = xcb_connect(display.c_str(), &screen);
        std::lock_guard g(attempt->mu);
        if (attempt->abandoned) {
            if (c)
                xcb_disconnect(c);
            return;
        }
        attempt->c = c;
        attempt->screen = screen;
        attempt->done = true;
        attempt->cv.notify_all();
    }).detach();
    std::unique_lock lk(attempt->mu);
    answered = attempt->cv.wait_for(lk, std::chrono::seconds(kConnectSeconds), [&] { return attempt->done; });
    if (!answered) {
        attempt->abandoned = true;
        return nullptr;
    }
    screenNo = attempt->screen;
    return attempt->c;
}

// Opens the connection once; null when there is no display.
xcb_connection_t* connection()
{
    Display& d = display();
    std::lock_guard g(d.openLock);
    if (d.tried)
        return d.c;
    d.tried = true;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    int screenNo = 0;
    bool answered = false;
    xcb_connection_t* c = connectBounded(name, screenNo, answered);
    if (!answered) {
        std::fprintf(stderr, "The X display at %s did not answer within %d seconds: windows stay off screen\n", name,
                     kConnectSeconds);
        return nullptr;
    }
    if (!c || xcb_connection_has_error(c)) {
        std::fprintf(stderr, "No X display at %s: windows stay off screen\n", name);
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    xcb_screen_iterator_t si = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNo && si.rem; ++i)
        xcb_screen_next(&si);
    d.screen = si.data;
    for (auto di = xcb_screen_allowed_depths_iterator(d.screen); di.rem && !d.visual; xcb_depth_next(&di))
        for (auto vi = xcb_depth_visuals_iterator(di.data); vi.rem; xcb_visualtype_next(&vi))
            if (vi.data->visual_id == d.screen->root_visual) {
                d.visual = vi.data;
                break;
            }
    Atoms& a = d.atoms;
    a.protocols = intern(c, "WM_PROTOCOLS");
    a.deleteWindow = intern(c, "WM_DELETE_WINDOW");
    a.ping = intern(c, "_NET_WM_PING");
    a.netName = intern(c, "_NET_WM_NAME");
    a.utf8 = intern(c, "UTF8_STRING");
    a.netPid = intern(c, "_NET_WM_PID");
    a.netType = intern(c, "_NET_WM_WINDOW_TYPE");
    a.typeNormal = intern(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    a.typeDialog = intern(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    a.typeMenu = intern(c, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
    a.motifHints = intern(c, "_MOTIF_WM_HINTS");
    a.changeState = intern(c, "WM_CHANGE_STATE");
    a.netIcon = intern(c, "_NET_WM_ICON");
    a.netState = intern(c, "_NET_WM_STATE");
    a.stateAbove = intern(c, "_NET_WM_STATE_ABOVE");
    a.stateMaxVert = intern(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    a.stateMaxHorz = intern(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    a.stateHidden = intern(c, "_NET_WM_STATE_HIDDEN");
    a.stateFullScreen = intern(c, "_NET_WM_STATE_FULLSCREEN");
    a.stateModal = intern(c, "_NET_WM_STATE_MODAL");
    a.wmState = intern(c, "WM_STATE");
    a.workArea = intern(c, "_NET_WORKAREA");
    GdiSetScreenDpi(readDpi(c, d.screen->root));
    d.monitors = readMonitors(c, d.screen);
    d.workArea = readWorkArea(c, d.screen->root, a.workArea, d.monitors.front());
    d.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (d.xkb && xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                             XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &d.xkbEvent,
                                             nullptr)) {
        d.keyboard = xkb_x11_get_core_keyboard_device_id(c);
        // A new layout or a key mapped anew is told through the keyboard extension.
        const uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
        const uint16_t parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                               XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                               XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                               XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
        xcb_xkb_select_events(c, xcb_xkb_device_spec_t(d.keyboard), events, 0, events, parts, parts, nullptr);
        d.keymap = xkb_x11_keymap_new_from_device(d.xkb, c, d.keyboard, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (d.keymap)
            d.keys = xkb_x11_state_new_from_device(d.keymap, c, d.keyboard);
        d.compose = openCompose(d.xkb);
    }
    if (!d.visual) {
        std::fprintf(stderr, "The X display %s has no usable visual: windows stay off screen\n", name);
        xcb_disconnect(c);
        return nullptr;
    }
    selectionConnected(c, d.screen);
    xcb_flush(c);
    d.c = c;
    std::thread(readLoop, c).detach();
    return c;
}

// The window an event is about (0 for none of ours).
uint32_t eventWindow(const xcb_generic_event_t* e)
{
    switch (e->response_type & 0x7F) {
    case XCB_EXPOSE: return reinterpret_cast<const xcb_expose_event_t*>(e)->window;
    case XCB_CONFIGURE_NOTIFY: return reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window;
    case XCB_CLIENT_MESSAGE: return reinterpret_cast<const xcb_client_message_event_t*>(e)->window;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE: return reinterpret_cast<const xcb_key_press_event_t*>(e)->event;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: return reinterpret_cast<const xcb_button_press_event_t*>(e)->event;
    case XCB_MOTION_NOTIFY: return reinterpret_cast<const xcb_motion_notify_event_t*>(e)->event;
    case XCB_LEAVE_NOTIFY: return reinterpret_cast<const xcb_leave_notify_event_t*>(e)->event;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT: return reinterpret_cast<const xcb_focus_in_event_t*>(e)->event;
    case XCB_DESTROY_NOTIFY: return reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window;
    case XCB_PROPERTY_NOTIFY: return reinterpret_cast<const xcb_property_notify_event_t*>(e)->window;
    }
    return 0;
}

// Keys the display maps anew (another layout, a program's own keys) are read again.
void reloadKeymap(xcb_connection_t* c)
{
    Display& d = display();
    if (!d.xkb || d.keyboard < 0)
        return;
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(d.xkb, c, d.keyboard, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // Each key's event carries the modifiers and group: the state needs nothing of the server's.
    xkb_state* keys = keymap ? xkb_state_new(keymap) : nullptr;
    if (!keys) {
        if (keymap)
            xkb_keymap_unref(keymap);
        return;
    }
    std::lock_guard g(d.keyLock);
    xkb_state_unref(d.keys);
    xkb_keymap_unref(d.keymap);
    d.keymap = keymap;
    d.keys = keys;
}

// The display's events go to the queue of the thread owning their window; the clipboard's
// are answered here.
// Reads the display's events as they come, in a thread that waits for nothing else: a new
// keymap is read as soon as it is told, and each key goes on with the keymap then in force,
// however long the event before it waits for the windows' threads.
void readEvents(xcb_connection_t* c)
{
    Display& d = display();
    // A change of the keyboard's mapping is told by several events (the keyboard extension's and
    // the core one); one that is a keyboard's.
    const auto keyboardChange = [&](const xcb_generic_event_t* e) {
        if (d.xkbEvent && e->response_type == d.xkbEvent)
            return true;
        return (e->response_type & 0x7F) == XCB_MAPPING_NOTIFY &&
               reinterpret_cast<const xcb_mapping_notify_event_t*>(e)->request != XCB_MAPPING_POINTER;
    };
    xcb_generic_event_t* next = nullptr; // taken off the queue already, still to be handled
    while (xcb_generic_event_t* e = next ? std::exchange(next, nullptr) : xcb_wait_for_event(c)) {
        std::shared_ptr<void> event(e, std::free);
        // A new layout, or keys mapped anew: the keys that follow are read with the new keymap,
        // read at once (a program that types a character the layout lacks maps a key to it
        // only for one press). The events of changes it already holds, those the server sent
        // before it took the request that marks the reading, are passed over: read again, the
        // keymap could already be the one after that press.
        if (keyboardChange(e)) {
            const uint32_t marker = xcb_get_input_focus(c).sequence;
            xcb_discard_reply(c, marker);
            reloadKeymap(c);
            while ((next = xcb_poll_for_queued_event(c)) && keyboardChange(next) &&
                   int32_t(next->full_sequence - marker) < 0) {
                std::free(next);
                next = nullptr;
            }
            continue;
        }
        if ((e->response_type & 0x7F) == XCB_KEY_PRESS || (e->response_type & 0x7F) == XCB_KEY_RELEASE) {
            auto* k = new KeyWithMap{*reinterpret_cast<const xcb_key_press_event_t*>(e), nullptr};
            {
                std::lock_guard g(d.keyLock);
                k->keymap = d.keymap ? xkb_keymap_ref(d.keymap) : nullptr;
            }
            event = std::shared_ptr<void>(k, [](void* p) {
                auto* key = static_cast<KeyWithMap*>(p);
                if (key->keymap)
                    xkb_keymap_unref(key->keymap);
                delete key;
            });
        }
        std::lock_guard g(d.readLock);
        d.read.push_back(std::move(event));
        d.readCv.notify_all();
    }
    std::lock_guard g(d.readLock);
    d.readEnded = true;
    d.readCv.notify_all();
}

// The next event the reader took off the connection; null once the connection has ended.
std::shared_ptr<void> nextEvent(xcb_connection_t* c)
{
    Display& d = display();
    static std::once_flag started;
    std::call_once(started, [c] { std::thread(readEvents, c).detach(); });
    std::unique_lock lk(d.readLock);
    d.readCv.wait(lk, [&] { return !d.read.empty() || d.readEnded; });
    if (d.read.empty())
        return nullptr;
    std::shared_ptr<void> event = std::move(d.read.front());
    d.read.pop_front();
    return event;
}

void readLoop(xcb_connection_t* c)
{
    Display& d = display();
    while (std::shared_ptr<void> event = nextEvent(c)) {
        auto* e = static_cast<xcb_generic_event_t*>(event.get());
        if (selectionEvent(e))
            continue;
        const uint32_t xid = eventWindow(e);
        if (!xid)
            continue;
        State& s = state();
        std::lock_guard g(s.mu);
        auto it = display().windows.find(xid);
        Window* w = it == display().windows.end() ? nullptr : win(it->second.h);
        if (!w)
            continue;
        ThreadQueue& q = queueOf(w->thread);
        // A window told its place and size again before its thread took the last telling keeps
        // the newest only (the server's and the synthetic kinds each): a storm of resizes lays
        // the window out once a round of its thread's loop.
        if ((e->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY) {
            const auto* now = reinterpret_cast<const xcb_configure_notify_event_t*>(e);
            std::erase_if(q.displayEvents, [&](const std::shared_ptr<void>& queued) {
                const auto* was = static_cast<const xcb_configure_notify_event_t*>(queued.get());
                return (was->response_type & 0x7F) == XCB_CONFIGURE_NOTIFY && was->window == now->window &&
                       (was->response_type & 0x80) == (now->response_type & 0x80);
            });
        }
        // Motion not yet taken is replaced by the newer one, as Windows keeps one WM_MOUSEMOVE.
        if ((e->response_type & 0x7F) == XCB_MOTION_NOTIFY && !q.displayEvents.empty()) {
            const auto* last = static_cast<const xcb_motion_notify_event_t*>(q.displayEvents.back().get());
            const auto* now = reinterpret_cast<const xcb_motion_notify_event_t*>(e);
            if ((last->response_type & 0x7F) == XCB_MOTION_NOTIFY && last->event == now->event &&
                last->state == now->state) {
                q.displayEvents.back() = std::move(event);
                continue;
            }
        }
        q.displayEvents.push_back(std::move(event));
        q.cv.notify_all();
    }
    // The windows are gone with the display: the threads that showed them end their loops,
    // as programs of a display end with it, rather than run on unseen.
    std::fprintf(stderr, "The X display closed the connection: the program ends\n");
    std::vector<DWORD> threads;
    {
        std::lock_guard g(state().mu);
        for (auto& [xid, x] : d.windows)
            if (Window* w = win(x.h); w && std::find(threads.begin(), threads.end(), w->thread) == threads.end())
                threads.push_back(w->thread);
    }
    for (DWORD t : threads)
        PostThreadMessageW(t, WM_QUIT, 1, 0);
}

XWin* xwinLocked(const Window& w)
{
    if (!w.xid)
        return nullptr;
    auto it = display().windows.find(w.xid);
    return it == display().windows.end() ? nullptr : &it->second;
}

void setTitle(xcb_connection_t* c, uint32_t xid, const std::u16string& text)
{
    const Atoms& a = display().atoms;
    const std::string t = qvwin::ToUtf8(text);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, a.netName, a.utf8, 8, (uint32_t)t.size(), t.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_NAME, a.utf8, 8, (uint32_t)t.size(), t.data());
}

// Managed windows get the window manager's frame; pop-ups without a caption (menus, lists,
// tips, the splash) stand on their own, as on Windows.
bool ownFrame(const Window& w) { return (w.style & WS_POPUP) && (w.style & WS_CAPTION) != WS_CAPTION; }

// A managed window without caption or sizing border that covers the screen is the screen's, as
// such a window is on Windows: the window manager is asked to show it full screen, without its
// frame (without a manager it covers the screen by itself).
bool fullScreen(const Window& w)
{
    const xcb_screen_t* s = display().screen;
    return s && !ownFrame(w) && !(w.style & (WS_CAPTION | WS_THICKFRAME)) && w.cr.left <= 0 && w.cr.top <= 0 &&
           w.cr.right >= LONG(s->width_in_pixels) && w.cr.bottom >= LONG(s->height_in_pixels);
}

// Asks the window manager to add or remove a state of a mapped window (_NET_WM_STATE).
void askState(xcb_connection_t* c, uint32_t xid, bool add, xcb_atom_t first, xcb_atom_t second)
{
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = xid;
    m.type = display().atoms.netState;
    m.data.data32[0] = add ? 1 : 0;
    m.data.data32[1] = first;
    m.data.data32[2] = second;
    m.data.data32[3] = 1; // a normal program asks
    xcb_send_event(c, 0, display().screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
}

// The window's icons, else its class's, as _NET_WM_ICON (straight ARGB).
void writeIconLocked(xcb_connection_t* c, const Window& w)
{
    std::vector<uint32_t> data;
    HICON shown[2] = {w.iconBig ? w.iconBig : w.cls ? w.cls->wc.hIcon : nullptr,
                      w.iconSmall ? w.iconSmall : w.cls ? w.cls->wc.hIconSm : nullptr};
    if (shown[1] == shown[0])
        shown[1] = nullptr;
    for (HICON icon : shown) {
        int cx = 0, cy = 0;
        std::vector<DWORD> pixels;
        if (!icon || !iconPixels(icon, cx, cy, pixels) || cx <= 0 || cy <= 0)
            continue;
        data.push_back(uint32_t(cx));
        data.push_back(uint32_t(cy));
        for (DWORD p : pixels) {
            const uint32_t a = p >> 24;
            auto straight = [&](uint32_t v) { return a ? std::min<uint32_t>(255, v * 255 / a) : 0; };
            data.push_back(a << 24 | straight((p >> 16) & 0xFF) << 16 | straight((p >> 8) & 0xFF) << 8 |
                           straight(p & 0xFF));
        }
    }
    if (data.empty())
        xcb_delete_property(c, w.xid, display().atoms.netIcon);
    else
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.xid, display().atoms.netIcon, XCB_ATOM_CARDINAL, 32,
                            uint32_t(data.size()), data.data());
}

// Where the program put the window, and a fixed size unless it has a sizing border: the
// window manager keeps a window without one at the size given last.
void writeSizeHintsLocked(xcb_connection_t* c, uint32_t xid, const Window& w)
{
    const RECT r = w.cr;
    const uint32_t cx = (uint32_t)std::clamp<LONG>(r.right - r.left, 1, 32767);
    const uint32_t cy = (uint32_t)std::clamp<LONG>(r.bottom - r.top, 1, 32767);
    uint32_t hints[18] = {};
    hints[0] = 1 | 2 | 4 | 8; // user and program position and size
    hints[1] = (uint32_t)r.left;
    hints[2] = (uint32_t)r.top;
    hints[3] = cx;
    hints[4] = cy;
    if (!(w.style & WS_THICKFRAME)) {
        hints[0] |= 16 | 32;
        hints[5] = hints[7] = cx;
        hints[6] = hints[8] = cy;
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                        hints);
}

// The buttons and functions of the window manager's frame that the window's style has: a
// dialog without minimise and maximise boxes gets neither button, one without a sizing border
// no resize handles, as on Windows.
void writeFrameHintsLocked(xcb_connection_t* c, uint32_t xid, const Window& w)
{
    if ((w.style & WS_CAPTION) != WS_CAPTION)
        return;
    enum : uint32_t { kFunctions = 1, kDecorations = 2 };
    enum : uint32_t { kResize = 2, kMove = 4, kMinimise = 8, kMaximise = 16, kClose = 32 };
    enum : uint32_t { kBorder = 2, kResizeHandles = 4, kTitle = 8, kMenu = 16, kMinimiseButton = 32, kMaximiseButton = 64 };
    uint32_t functions = kMove, decorations = kBorder | kTitle;
    if (w.style & WS_THICKFRAME) {
        functions |= kResize;
        decorations |= kResizeHandles;
    }
    if (w.style & WS_SYSMENU) {
        functions |= kClose;
        decorations |= kMenu;
    }
    if (w.style & WS_MINIMIZEBOX) {
        functions |= kMinimise;
        decorations |= kMinimiseButton;
    }
    if (w.style & WS_MAXIMIZEBOX) {
        functions |= kMaximise;
        decorations |= kMaximiseButton;
    }
    const uint32_t hints[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
    const xcb_atom_t atom = display().atoms.motifHints;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, atom, atom, 32, 5, hints);
}

void createLocked(Window& w, xcb_connection_t* c)
{
    Display& d = display();
    const Atoms& a = d.atoms;
    const uint32_t xid = xcb_generate_id(c);
    const RECT r = w.cr;
    const uint16_t cx = (uint16_t)std::clamp<LONG>(r.right - r.left, 1, 32767);
    const uint16_t cy = (uint16_t)std::clamp<LONG>(r.bottom - r.top, 1, 32767);
    const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {
        XCB_BACK_PIXMAP_NONE, XCB_GRAVITY_NORTH_WEST, ownFrame(w) ? 1u : 0u,
        XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS |
            XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
            XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_LEAVE_WINDOW |
            XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, xid, d.screen->root, (int16_t)r.left, (int16_t)r.top, cx, cy, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, d.visual->visual_id, mask, values);
    const xcb_atom_t protocols[] = {a.deleteWindow, a.ping};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, a.protocols, XCB_ATOM_ATOM, 32, 2, protocols);
    const uint32_t pid = (uint32_t)GetCurrentProcessId();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, a.netPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
    std::string cls = program_invocation_short_name;
    cls += '\0';
    cls += "Orvanta";
    cls += '\0';
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, (uint32_t)cls.size(),
                        cls.data());
    writeSizeHintsLocked(c, xid, w);
    writeFrameHintsLocked(c, xid, w);
    const bool dialog = (w.style & WS_POPUP) && w.owner;
    const xcb_atom_t type = ownFrame(w) ? a.typeMenu : dialog ? a.typeDialog : a.typeNormal;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, a.netType, XCB_ATOM_ATOM, 32, 1, &type);
    if (Window* o = w.owner ? win(w.owner) : nullptr; o && o->xid)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                            &o->xid);
    w.xid = xid;
    writeIconLocked(c, w);
    XWin& x = d.windows[xid];
    x.h = w.h;
    x.fixedSize = !(w.style & WS_THICKFRAME);
    x.sent = r;
    x.target = cairo_xcb_surface_create(c, xid, d.visual, cx, cy);
}

} // namespace

namespace {

// The pointer's events go to xid's window wherever the pointer is (the capture).
void grabPointer(xcb_connection_t* c, uint32_t xid)
{
    const uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    xcb_discard_reply(c, xcb_grab_pointer(c, 0, xid, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                                          XCB_NONE, XCB_CURRENT_TIME)
                             .sequence);
}

} // namespace

namespace {

// The pop-up of ours that took the keyboard itself (0 when none holds it).
uint32_t g_ownFocus = 0;

// A window without the manager's frame (a caption-less pop-up such as a slide show) is never
// given the keyboard by the manager: once active and shown it takes it itself, and the window
// activated after it (the frame the show returns to) takes it back.
void takeFocusLocked(xcb_connection_t* c, const Window& w)
{
    if (w.parent || !w.xid)
        return;
    if (ownFrame(w)) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, w.xid, XCB_CURRENT_TIME);
        g_ownFocus = w.xid;
    } else if (g_ownFocus && g_ownFocus != w.xid) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, w.xid, XCB_CURRENT_TIME);
        g_ownFocus = 0;
    }
}

} // namespace

void displayActivatedLocked(Window& w)
{
    xcb_connection_t* c = display().c;
    XWin* x = c ? xwinLocked(w) : nullptr;
    if (!x || !x->mapped)
        return;
    takeFocusLocked(c, w);
    xcb_flush(c);
}

void displayWindowChangedLocked(Window& w)
{
    if (w.parent)
        return;
    const bool visible = (w.style & WS_VISIBLE) && !w.destroying;
    if (!w.xid && !visible)
        return;
    xcb_connection_t* c = connection();
    if (!c)
        return;
    if (!w.xid)
        createLocked(w, c);
    XWin* x = xwinLocked(w);
    if (!x)
        return;
    if (!x->titled || x->title != w.text) {
        setTitle(c, w.xid, w.text);
        x->title = w.text;
        x->titled = true;
    }
    const bool iconic = (w.style & WS_MINIMIZE) != 0;
    const bool full = fullScreen(w);
    // Into or out of full screen before the place is asked for: the manager keeps the place the
    // window had before it as the one to go back to (it then sizes a full-screen window itself).
    if (x->mapped && x->full != full && !iconic && !t_fromDisplay) {
        askState(c, w.xid, full, display().atoms.stateFullScreen, 0);
        x->full = full;
    }
    if (t_fromDisplay) {
        x->sent = w.cr;
        // A size the window did not take (larger than its WM_GETMINMAXINFO allows) is given back.
        const LONG cx = w.cr.right - w.cr.left, cy = w.cr.bottom - w.cr.top;
        if (!iconic && cx > 0 && cy > 0 &&
            (cx != t_reported.right - t_reported.left || cy != t_reported.bottom - t_reported.top)) {
            // Only while the server still has the size it reported: a later size (the window
            // manager's or another client's, its notice still on the way) stands, and giving
            // back the old one would undo it.
            bool current = true;
            if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w.xid), nullptr)) {
                current = g->width == t_reported.right - t_reported.left && g->height == t_reported.bottom - t_reported.top;
                std::free(g);
            }
            const uint32_t extent[] = {uint32_t(std::min<LONG>(cx, 32767)), uint32_t(std::min<LONG>(cy, 32767))};
            if (current)
                xcb_configure_window(c, w.xid, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, extent);
        }
    } else if (!iconic && !EqualRect(&x->sent, &w.cr)) {
        // A window of a fixed size that its program sizes anew (a dialog that shows a panel
        // more) gets the new size as its fixed one first: the old one made the manager undo it.
        if (x->fixedSize && !(w.style & WS_THICKFRAME) &&
            (x->sent.right - x->sent.left != w.cr.right - w.cr.left ||
             x->sent.bottom - x->sent.top != w.cr.bottom - w.cr.top))
            writeSizeHintsLocked(c, w.xid, w);
        const uint32_t geo[] = {(uint32_t)w.cr.left, (uint32_t)w.cr.top,
                                (uint32_t)std::clamp<LONG>(w.cr.right - w.cr.left, 1, 32767),
                                (uint32_t)std::clamp<LONG>(w.cr.bottom - w.cr.top, 1, 32767)};
        xcb_configure_window(c, w.xid,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             geo);
        x->sent = w.cr;
    }
    const bool zoomed = (w.style & WS_MAXIMIZE) != 0;
    // A window shows once its first paint round is composed, not as an empty rectangle while
    // the program is still busy making what it shows.
    const bool shown = visible && x->painted;
    if (visible && !x->painted)
        displayDamageLocked(w, nullptr);
    if (shown && !x->mapped) {
        // The states it starts in are properties the manager reads as it maps the window.
        std::vector<xcb_atom_t> states;
        if (w.exStyle & WS_EX_TOPMOST)
            states.push_back(display().atoms.stateAbove);
        if (zoomed)
            states.insert(states.end(), {display().atoms.stateMaxVert, display().atoms.stateMaxHorz});
        if (full)
            states.push_back(display().atoms.stateFullScreen);
        // A dialog whose owner is disabled as it shows is modal: the manager then keeps it with
        // its owner (minimised and restored together, focused when the owner is clicked).
        if (Window* o = (w.style & WS_POPUP) && w.owner ? win(w.owner) : nullptr; o && (o->style & WS_DISABLED))
            states.push_back(display().atoms.stateModal);
        x->full = full;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w.xid, display().atoms.netState, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.data());
        x->zoomed = zoomed;
        xcb_map_window(c, w.xid);
        x->mapped = true;
        x->iconic = false;
        if (state().active == w.h)
            takeFocusLocked(c, w);
        // The capture taken before the window showed could not grab the pointer (a window that
        // is not viewable cannot be grabbed for): a pop-up's click outside it is still its.
        Window* capture = state().capture ? win(state().capture) : nullptr;
        while (capture && capture->parent)
            capture = win(capture->parent);
        if (capture == &w)
            grabPointer(c, w.xid);
    } else if (!visible && x->mapped) {
        xcb_unmap_window(c, w.xid);
        x->mapped = false;
    }
    if (t_fromDisplay) {
        x->iconic = iconic;
        x->zoomed = zoomed;
    }
    if (shown && zoomed != x->zoomed && !iconic) {
        // Asks the window manager to maximise or restore it.
        x->zoomed = zoomed;
        askState(c, w.xid, zoomed, display().atoms.stateMaxVert, display().atoms.stateMaxHorz);
    }
    if (shown && iconic != x->iconic && !t_fromDisplay) {
        x->iconic = iconic;
        if (iconic) {
            // Asks the window manager to minimise it (ICCCM's iconic state).
            xcb_client_message_event_t m{};
            m.response_type = XCB_CLIENT_MESSAGE;
            m.format = 32;
            m.window = w.xid;
            m.type = display().atoms.changeState;
            m.data.data32[0] = 3;
            xcb_send_event(c, 0, display().screen->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&m));
        } else {
            xcb_map_window(c, w.xid);
        }
    }
    xcb_flush(c);
}

void displayIconChangedLocked(Window& w)
{
    if (!w.xid || !display().c)
        return;
    writeIconLocked(display().c, w);
    xcb_flush(display().c);
}

void displayWindowDestroyedLocked(Window& w)
{
    XWin* x = xwinLocked(w);
    if (!x)
        return;
    Display& d = display();
    cairo_surface_destroy(x->target);
    if (x->back)
        DeleteObject(x->back);
    xcb_destroy_window(d.c, w.xid);
    xcb_flush(d.c);
    d.windows.erase(w.xid);
    w.xid = 0;
    w.xdamaged = false;
}

void displayDamageLocked(Window& w, const RECT* rc)
{
    if (!display().c)
        return;
    Window* top = &w;
    POINT at{0, 0};
    while (top->parent) {
        at.x += top->cr.left;
        at.y += top->cr.top;
        Window* p = win(top->parent);
        if (!p)
            return;
        top = p;
    }
    if (!top->xid)
        return;
    RECT r = rc ? *rc : RECT{0, 0, w.cr.right - w.cr.left, w.cr.bottom - w.cr.top};
    OffsetRect(&r, at.x, at.y);
    const RECT client{0, 0, top->cr.right - top->cr.left, top->cr.bottom - top->cr.top};
    if (!IntersectRect(&r, &r, &client))
        return;
    if (top->xdamaged)
        UnionRect(&top->xdamage, &top->xdamage, &r);
    else
        top->xdamage = r;
    top->xdamaged = true;
}

namespace {

// The caret inverts the picture's pixels under it (the grey one every other pixel, as a 50%
// pattern does), in the composed picture only.
void invertCaret(cairo_surface_t* pixels, const RECT& r, bool grey)
{
    if (cairo_surface_get_type(pixels) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    unsigned char* data = cairo_image_surface_get_data(pixels);
    const int stride = cairo_image_surface_get_stride(pixels);
    const int cx = cairo_image_surface_get_width(pixels), cy = cairo_image_surface_get_height(pixels);
    if (!data)
        return;
    for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, cy); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + (size_t)y * stride);
        for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, cx); ++x)
            if (!grey || ((x + y) & 1) == 0) {
                // Premultiplied: each channel becomes alpha minus itself (a pixel never drawn
                // counts as opaque black, as the display shows it).
                const uint32_t a = (row[x] >> 24) ? row[x] >> 24 : 0xFF;
                row[x] = (a << 24) | ((a - ((row[x] >> 16) & 0xFF)) << 16) |
                         ((a - ((row[x] >> 8) & 0xFF)) << 8) | (a - (row[x] & 0xFF));
            }
    }
    cairo_surface_mark_dirty_rectangle(pixels, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

bool displayPresentDueLocked(DWORD thread)
{
    if (!display().c)
        return false;
    for (auto& [xid, x] : display().windows)
        if (Window* w = win(x.h); w && w->thread == thread && w->xdamaged)
            return true;
    return false;
}

void displayPresent(DWORD thread)
{
    struct Job {
        HWND h;
        RECT area;
        SIZE size;
        uint32_t xid;
        bool caret = false;
        RECT caretRect{};
        bool caretGrey = false;
    };
    std::vector<Job> jobs;
    {
        std::lock_guard g(state().mu);
        for (auto& [xid, x] : display().windows) {
            Window* w = win(x.h);
            if (!w || w->thread != thread || !w->xdamaged)
                continue;
            w->xdamaged = false;
            if (x.mapped || (!x.painted && (w->style & WS_VISIBLE)))
                jobs.push_back(Job{x.h, w->xdamage,
                                   SIZE{std::max<LONG>(w->cr.right - w->cr.left, 1),
                                        std::max<LONG>(w->cr.bottom - w->cr.top, 1)},
                                   xid});
            if (!jobs.empty() && jobs.back().h == x.h)
                jobs.back().caret = caretPictureLocked(x.h, jobs.back().caretRect, jobs.back().caretGrey);
        }
    }
    Display& d = display();
    for (const Job& j : jobs) {
        HBITMAP back;
        cairo_surface_t* target;
        {
            std::lock_guard g(state().mu);
            auto it = d.windows.find(j.xid);
            if (it == d.windows.end())
                continue;
            XWin& x = it->second;
            if (!x.back || x.backSize.cx != j.size.cx || x.backSize.cy != j.size.cy) {
                if (x.back)
                    DeleteObject(x.back);
                x.back = CreateBitmap(j.size.cx, j.size.cy, 1, 32, nullptr);
                x.backSize = j.size;
                cairo_xcb_surface_set_size(x.target, j.size.cx, j.size.cy);
            }
            back = x.back;
            target = cairo_surface_reference(x.target);
        }
        HDC dc = back ? GdiCreateSurfaceDC(back) : nullptr;
        if (dc) {
            composeTree(j.h, dc, 0, 0, &j.area);
            GdiCairoScope scope(dc);
            if (scope.cr()) {
                cairo_surface_t* pixels = cairo_get_target(scope.cr());
                cairo_surface_flush(pixels);
                RECT at;
                if (j.caret && IntersectRect(&at, &j.caretRect, &j.area))
                    invertCaret(pixels, at, j.caretGrey);
                cairo_t* cr = cairo_create(target);
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_set_source_surface(cr, pixels, 0, 0);
                cairo_rectangle(cr, j.area.left, j.area.top, j.area.right - j.area.left, j.area.bottom - j.area.top);
                cairo_fill(cr);
                cairo_destroy(cr);
                cairo_surface_flush(target);
            }
        }
        if (dc)
            DeleteDC(dc);
        cairo_surface_destroy(target);
    }
    // Windows composed for the first time show now; their exposure paints them on the display.
    {
        std::lock_guard g(state().mu);
        for (const Job& j : jobs) {
            auto it = d.windows.find(j.xid);
            Window* w = win(j.h);
            if (it != d.windows.end() && w && w->xid == j.xid && !it->second.painted) {
                it->second.painted = true;
                displayWindowChangedLocked(*w);
            }
        }
    }
    if (!jobs.empty())
        xcb_flush(d.c);
}

namespace {

HWND windowOfXid(uint32_t xid)
{
    std::lock_guard g(state().mu);
    auto it = display().windows.find(xid);
    return it == display().windows.end() ? nullptr : it->second.h;
}

POINT clientOrigin(HWND top)
{
    std::lock_guard g(state().mu);
    Window* w = win(top);
    return w ? POINT{w->cr.left, w->cr.top} : POINT{};
}

void onConfigure(const xcb_configure_notify_event_t* e)
{
    HWND h = windowOfXid(e->window);
    if (!h)
        return;
    Display& d = display();
    RECT wr, cr;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w || (w->style & WS_MINIMIZE))
            return;
        wr = w->wr;
        cr = w->cr;
    }
    // A synthetic event (the window manager's, or any client's) tells where the window is on
    // the screen, in the root's coordinates; only the server's own tell its size. A window
    // manager's frame reports positions in its own coordinates: ask for the screen's.
    const bool synthetic = (e->response_type & 0x80) != 0;
    POINT at{e->x, e->y};
    SIZE size{e->width, e->height};
    if (synthetic) {
        size = SIZE{cr.right - cr.left, cr.bottom - cr.top};
    } else if (xcb_translate_coordinates_reply_t* r = xcb_translate_coordinates_reply(
                   d.c, xcb_translate_coordinates(d.c, e->window, d.screen->root, 0, 0), nullptr)) {
        at = POINT{r->dst_x, r->dst_y};
        std::free(r);
    }
    const RECT now{at.x, at.y, at.x + size.cx, at.y + size.cy};
    if (EqualRect(&now, &cr))
        return;
    // The frame's insets stay as the window's own styles make them.
    const RECT next{now.left - (cr.left - wr.left), now.top - (cr.top - wr.top), now.right + (wr.right - cr.right),
                    now.bottom + (wr.bottom - cr.bottom)};
    t_fromDisplay = true;
    t_reported = now;
    SetWindowPos(h, nullptr, next.left, next.top, next.right - next.left, next.bottom - next.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    t_fromDisplay = false;
}

void onClientMessage(const xcb_client_message_event_t* e)
{
    Display& d = display();
    if (e->type != d.atoms.protocols || e->format != 32)
        return;
    if (e->data.data32[0] == d.atoms.ping) {
        xcb_client_message_event_t reply = *e;
        reply.window = d.screen->root;
        xcb_send_event(d.c, 0, d.screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&reply));
        xcb_flush(d.c);
        return;
    }
    if (e->data.data32[0] != d.atoms.deleteWindow)
        return;
    HWND h = windowOfXid(e->window);
    // The close button of a window a modal dialog disabled does nothing; posted, the close
    // comes after the input that came before it.
    if (h && IsWindowEnabled(h))
        PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Shift, Control and Alt as the display saw them with the event.
void syncModifiers(uint16_t mods)
{
    std::lock_guard g(state().mu);
    BYTE* k = state().keys;
    auto sync = [&](UINT vk, bool down) {
        if (((k[vk] & 0x80) != 0) != down)
            setKeyLocked(k, vk, down);
    };
    sync(VK_SHIFT, (mods & XCB_MOD_MASK_SHIFT) != 0);
    sync(VK_CONTROL, (mods & XCB_MOD_MASK_CONTROL) != 0);
    sync(VK_MENU, (mods & XCB_MOD_MASK_1) != 0);
}

void onButton(const xcb_button_press_event_t* e, bool press)
{
    HWND top = windowOfXid(e->event);
    if (!top)
        return;
    display().pointerXid = e->event;
    syncModifiers(e->state);
    const POINT o = clientOrigin(top);
    const POINT at{o.x + e->event_x, o.y + e->event_y};
    UINT msg = 0;
    int wheel = 0;
    switch (e->detail) {
    case 1: msg = press ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case 2: msg = press ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case 3: msg = press ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case 4: case 5: msg = press ? WM_MOUSEWHEEL : 0; wheel = e->detail == 4 ? WHEEL_DELTA : -WHEEL_DELTA; break;
    case 6: case 7: msg = press ? WM_MOUSEHWHEEL : 0; wheel = e->detail == 7 ? WHEEL_DELTA : -WHEEL_DELTA; break;
    }
    if (msg)
        mouseInput(top, msg, at, wheel);
}

void onMotion(const xcb_motion_notify_event_t* e)
{
    HWND top = windowOfXid(e->event);
    if (!top)
        return;
    display().pointerXid = e->event;
    syncModifiers(e->state);
    const POINT o = clientOrigin(top);
    mouseInput(top, WM_MOUSEMOVE, POINT{o.x + e->event_x, o.y + e->event_y}, 0);
}

struct KeyName {
    xkb_keysym_t sym;
    UINT vk;
    bool extended;
};

constexpr KeyName kKeys[] = {
    {XKB_KEY_Return, VK_RETURN, false}, {XKB_KEY_KP_Enter, VK_RETURN, true}, {XKB_KEY_BackSpace, VK_BACK, false},
    {XKB_KEY_Tab, VK_TAB, false}, {XKB_KEY_ISO_Left_Tab, VK_TAB, false}, {XKB_KEY_Escape, VK_ESCAPE, false},
    {XKB_KEY_space, VK_SPACE, false}, {XKB_KEY_Delete, VK_DELETE, true}, {XKB_KEY_Insert, VK_INSERT, true},
    {XKB_KEY_Home, VK_HOME, true}, {XKB_KEY_End, VK_END, true}, {XKB_KEY_Prior, VK_PRIOR, true},
    {XKB_KEY_Next, VK_NEXT, true}, {XKB_KEY_Left, VK_LEFT, true}, {XKB_KEY_Right, VK_RIGHT, true},
    {XKB_KEY_Up, VK_UP, true}, {XKB_KEY_Down, VK_DOWN, true}, {XKB_KEY_Shift_L, VK_SHIFT, false},
    {XKB_KEY_Shift_R, VK_SHIFT, false}, {XKB_KEY_Control_L, VK_CONTROL, false}, {XKB_KEY_Control_R, VK_CONTROL, true},
    {XKB_KEY_Alt_L, VK_MENU, false}, {XKB_KEY_Alt_R, VK_MENU, true}, {XKB_KEY_Meta_L, VK_MENU, false},
    {XKB_KEY_ISO_Level3_Shift, VK_MENU, true}, {XKB_KEY_Caps_Lock, VK_CAPITAL, false},
    {XKB_KEY_Num_Lock, VK_NUMLOCK, false}, {XKB_KEY_Scroll_Lock, VK_SCROLL, false}, {XKB_KEY_Pause, VK_PAUSE, false},
    {XKB_KEY_Print, VK_SNAPSHOT, true}, {XKB_KEY_Super_L, VK_LWIN, true}, {XKB_KEY_Super_R, VK_RWIN, true},
    {XKB_KEY_Menu, VK_APPS, true}, {XKB_KEY_Help, VK_HELP, false}, {XKB_KEY_KP_Multiply, VK_MULTIPLY, false},
    {XKB_KEY_KP_Add, VK_ADD, false}, {XKB_KEY_KP_Separator, VK_SEPARATOR, false},
    {XKB_KEY_KP_Subtract, VK_SUBTRACT, false}, {XKB_KEY_KP_Decimal, VK_DECIMAL, false},
    {XKB_KEY_KP_Divide, VK_DIVIDE, true}, {XKB_KEY_KP_Home, VK_HOME, false}, {XKB_KEY_KP_End, VK_END, false},
    {XKB_KEY_KP_Prior, VK_PRIOR, false}, {XKB_KEY_KP_Next, VK_NEXT, false}, {XKB_KEY_KP_Left, VK_LEFT, false},
    {XKB_KEY_KP_Right, VK_RIGHT, false}, {XKB_KEY_KP_Up, VK_UP, false}, {XKB_KEY_KP_Down, VK_DOWN, false},
    {XKB_KEY_KP_Insert, VK_INSERT, false}, {XKB_KEY_KP_Delete, VK_DELETE, false}, {XKB_KEY_KP_Begin, VK_CLEAR, false},
    {XKB_KEY_semicolon, kVkOem1, false}, {XKB_KEY_equal, kVkOemPlus, false}, {XKB_KEY_comma, kVkOemComma, false},
    {XKB_KEY_minus, kVkOemMinus, false}, {XKB_KEY_period, kVkOemPeriod, false}, {XKB_KEY_slash, kVkOem2, false},
    {XKB_KEY_grave, kVkOem3, false}, {XKB_KEY_bracketleft, kVkOem4, false}, {XKB_KEY_backslash, kVkOem5, false},
    {XKB_KEY_bracketright, kVkOem6, false}, {XKB_KEY_apostrophe, kVkOem7, false}, {XKB_KEY_less, kVkOem102, false},
};

// The US keyboard's keys by position, for keys whose symbol names none (another layout's
// letters, dead keys).
UINT vkOfPosition(xkb_keycode_t code)
{
    static const char rows[][14] = {"1234567890-=", "QWERTYUIOP[]", "ASDFGHJKL;'`", "\\ZXCVBNM,./"};
    static const xkb_keycode_t starts[] = {10, 24, 38, 51};
    if (code == 94)
        return kVkOem102;
    for (int r = 0; r < 4; ++r) {
        const size_t n = std::strlen(rows[r]);
        if (code < starts[r] || code >= starts[r] + n)
            continue;
        const char c = rows[r][code - starts[r]];
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))
            return UINT(c);
        for (const KeyName& k : kKeys)
            if (k.sym == xkb_keysym_t(c) && k.vk >= kVkOem1)
                return k.vk;
        return 0;
    }
    return 0;
}

// The virtual key of a key: by its first-level symbol in the layout.
KeyName vkOf(xkb_keymap* keymap, xkb_keycode_t code, xkb_layout_index_t layout)
{
    const xkb_keysym_t* syms = nullptr;
    const int n = xkb_keymap_key_get_syms_by_level(keymap, code, layout, 0, &syms);
    const xkb_keysym_t sym = n > 0 ? syms[0] : XKB_KEY_NoSymbol;
    if (sym >= XKB_KEY_a && sym <= XKB_KEY_z)
        return KeyName{sym, UINT('A' + (sym - XKB_KEY_a)), false};
    if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z)
        return KeyName{sym, UINT('A' + (sym - XKB_KEY_A)), false};
    if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9)
        return KeyName{sym, UINT('0' + (sym - XKB_KEY_0)), false};
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F24)
        return KeyName{sym, UINT(VK_F1 + (sym - XKB_KEY_F1)), false};
    if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9)
        return KeyName{sym, UINT(VK_NUMPAD0 + (sym - XKB_KEY_KP_0)), false};
    for (const KeyName& k : kKeys)
        if (k.sym == sym)
            return k;
    return KeyName{sym, vkOfPosition(code), false};
}

// Whether the key's layout is one of the US international ones, whose apostrophe and quote
// keys are dead keys that stand for themselves alone.
bool internationalLayout(xkb_state* keys, xkb_keycode_t code)
{
    const char* name = xkb_keymap_layout_get_name(xkb_state_get_keymap(keys), xkb_state_key_get_layout(keys, code));
    if (!name)
        return false;
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("intl") != std::string::npos || lower.find("international") != std::string::npos;
}

// The character a dead key stands for alone (its dead character, and what it gives before a
// space or a key it does not compose with), as Windows types it: the spacing accent itself
// (´ for the acute, ¨ for the diaeresis, not the apostrophe and quote the locale composes
// with a space), the plain apostrophe and quote on the US international layouts. A dead key
// without a spacing form: what the locale composes it with a space.
std::u16string deadKeyAccent(xkb_keysym_t sym, bool international)
{
    Display& d = display();
    if (sym < XKB_KEY_dead_grave || sym > XKB_KEY_dead_longsolidusoverlay)
        return {};
    if (international && (sym == XKB_KEY_dead_acute || sym == XKB_KEY_dead_diaeresis))
        return sym == XKB_KEY_dead_acute ? u"'" : u"\"";
    struct Spacing {
        xkb_keysym_t sym;
        char16_t accent;
    };
    static constexpr Spacing kSpacing[] = {
        {XKB_KEY_dead_grave, u'`'},       {XKB_KEY_dead_acute, 0x00B4},       {XKB_KEY_dead_circumflex, u'^'},
        {XKB_KEY_dead_tilde, u'~'},       {XKB_KEY_dead_macron, 0x00AF},      {XKB_KEY_dead_breve, 0x02D8},
        {XKB_KEY_dead_abovedot, 0x02D9},  {XKB_KEY_dead_diaeresis, 0x00A8},   {XKB_KEY_dead_abovering, 0x02DA},
        {XKB_KEY_dead_doubleacute, 0x02DD}, {XKB_KEY_dead_caron, 0x02C7},     {XKB_KEY_dead_cedilla, 0x00B8},
        {XKB_KEY_dead_ogonek, 0x02DB},
    };
    for (const Spacing& k : kSpacing)
        if (k.sym == sym)
            return std::u16string(1, k.accent);
    if (!d.compose)
        return {};
    xkb_compose_state* probe =
        xkb_compose_state_new(xkb_compose_state_get_compose_table(d.compose), XKB_COMPOSE_STATE_NO_FLAGS);
    if (!probe)
        return {};
    std::u16string accent;
    xkb_compose_state_feed(probe, sym);
    if (xkb_compose_state_feed(probe, XKB_KEY_space) == XKB_COMPOSE_FEED_ACCEPTED &&
        xkb_compose_state_get_status(probe) == XKB_COMPOSE_COMPOSED) {
        char buf[16] = {};
        xkb_compose_state_get_utf8(probe, buf, sizeof buf);
        accent = qvwin::FromUtf8(buf);
    }
    xkb_compose_state_unref(probe);
    return accent;
}

// The text a key press gives, through the locale's compose sequences: a dead key gives its accent
// as a dead character; the key after it the composed character or, when the two do not compose,
// the accent and its own character (a dead key there: both accents). Under keyLock.
std::u16string pressText(xkb_state* keys, xkb_keycode_t code, bool& dead)
{
    Display& d = display();
    dead = false;
    char buf[64] = {};
    xkb_state_key_get_utf8(keys, code, buf, sizeof buf);
    std::u16string text = qvwin::FromUtf8(buf);
    if (text == u"\x7f")
        text.clear();
    const xkb_keysym_t sym = xkb_state_key_get_one_sym(keys, code);
    if (!d.compose || xkb_compose_state_feed(d.compose, sym) != XKB_COMPOSE_FEED_ACCEPTED)
        return text;
    const bool international = internationalLayout(keys, code);
    switch (xkb_compose_state_get_status(d.compose)) {
    case XKB_COMPOSE_COMPOSING: {
        const std::u16string accent = deadKeyAccent(sym, international);
        d.accents += accent;
        dead = !accent.empty();
        return accent;
    }
    case XKB_COMPOSE_COMPOSED: {
        xkb_compose_state_get_utf8(d.compose, buf, sizeof buf);
        xkb_compose_state_reset(d.compose);
        std::u16string accents = std::move(d.accents);
        d.accents.clear();
        // A dead key and a space: the dead key's own character, whatever the locale composes.
        if (sym == XKB_KEY_space && !accents.empty())
            return accents;
        return qvwin::FromUtf8(buf);
    }
    case XKB_COMPOSE_CANCELLED: {
        xkb_compose_state_reset(d.compose);
        std::u16string typed = std::move(d.accents);
        d.accents.clear();
        // A second dead key that does not compose with the first gives its accent too.
        return typed + (text.empty() ? deadKeyAccent(sym, international) : text);
    }
    case XKB_COMPOSE_NOTHING: break;
    }
    return text;
}

// A key as the display reports it: the key state, its message, and the text TranslateMessage
// makes of it.
// The state of a keymap: the current one's, else one kept for the keymap last asked for. Under keyLock.
xkb_state* keysOfLocked(xkb_keymap* keymap)
{
    Display& d = display();
    if (!keymap || keymap == d.keymap)
        return d.keys;
    if (keymap != d.earlierKeymap) {
        xkb_state* keys = xkb_state_new(keymap);
        if (!keys)
            return nullptr;
        if (d.earlierKeys)
            xkb_state_unref(d.earlierKeys);
        if (d.earlierKeymap)
            xkb_keymap_unref(d.earlierKeymap);
        d.earlierKeymap = xkb_keymap_ref(keymap);
        d.earlierKeys = keys;
    }
    return d.earlierKeys;
}

void keyEvent(xkb_keycode_t code, uint16_t mods, bool press, xkb_keymap* keymap = nullptr)
{
    Display& d = display();
    KeyName key;
    std::u16string text;
    bool dead = false;
    {
        std::lock_guard g(d.keyLock);
        xkb_state* keys = keysOfLocked(keymap);
        if (!keys)
            return;
        // The event's modifiers and group are the truth; no key event is ever missed then.
        xkb_state_update_mask(keys, mods & ~XCB_MOD_MASK_LOCK & 0xFF, 0, mods & XCB_MOD_MASK_LOCK, 0, 0,
                              (mods >> 13) & 3);
        key = vkOf(xkb_state_get_keymap(keys), code, (mods >> 13) & 3);
        if (press && key.vk != VK_DELETE)
            text = pressText(keys, code, dead);
        // A character no key of the layout names (one a program or an input method mapped a
        // spare key to) comes as VK_PACKET, as typed Unicode does on Windows.
        if (press && !key.vk && !text.empty())
            key = KeyName{key.sym, VK_PACKET, false};
        // A key goes up as the virtual key it went down as, whatever the keymap says by then.
        if (code < std::size(d.downVk)) {
            if (press)
                d.downVk[code] = key.vk;
            else if (d.downVk[code])
                key.vk = std::exchange(d.downVk[code], 0u);
        }
    }
    if (!key.vk)
        return;
    const UINT scan = code >= 8 ? code - 8u : 0u;
    HWND target = nullptr;
    const LPARAM lp = keyInput(key.vk, press, scan, key.extended, &target);
    if (!press || !target)
        return;
    std::lock_guard g(d.keyLock);
    if (d.typed.size() >= 64)
        d.typed.erase(d.typed.begin());
    d.typed.push_back(KeyText{target, key.vk, lp, text, dead});
}

void onKey(const KeyWithMap* k, bool press)
{
    const xcb_key_press_event_t* e = &k->event;
    HWND top = windowOfXid(e->event);
    if (!top || !display().keys)
        return;
    syncModifiers(e->state);
    keyEvent(e->detail, e->state, press, k->keymap);
}

void onFocus(const xcb_focus_in_event_t* e, bool in)
{
    if (e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB || e->detail == XCB_NOTIFY_DETAIL_POINTER ||
        e->detail == XCB_NOTIFY_DETAIL_INFERIOR)
        return;
    HWND h = windowOfXid(e->event);
    if (!h)
        return;
    if (in) {
        if (GetActiveWindow() != h)
            SetActiveWindow(h);
        else if (!GetFocus())
            SetFocus(h);
        return;
    }
    if (GetActiveWindow() == h) {
        SetActiveWindow(nullptr);
        SetFocus(nullptr);
    }
}

// The window manager maximised, minimised or restored the window: the window follows, with
// WM_SIZE saying which.
void onProperty(const xcb_property_notify_event_t* e)
{
    Display& d = display();
    const Atoms& a = d.atoms;
    if (e->atom != a.netState && e->atom != a.wmState)
        return;
    HWND h = windowOfXid(e->window);
    if (!h)
        return;
    bool maxVert = false, maxHorz = false, hidden = false;
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(
            d.c, xcb_get_property(d.c, 0, e->window, a.netState, XCB_ATOM_ATOM, 0, 64), nullptr)) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        for (int i = 0; r->format == 32 && i < xcb_get_property_value_length(r) / 4; ++i) {
            maxVert |= atoms[i] == a.stateMaxVert;
            maxHorz |= atoms[i] == a.stateMaxHorz;
            hidden |= atoms[i] == a.stateHidden;
        }
        std::free(r);
    }
    bool iconic = hidden;
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(
            d.c, xcb_get_property(d.c, 0, e->window, a.wmState, a.wmState, 0, 2), nullptr)) {
        if (r->format == 32 && xcb_get_property_value_length(r) >= 4)
            iconic |= *static_cast<const uint32_t*>(xcb_get_property_value(r)) == 3; // IconicState
        std::free(r);
    }
    const bool maximized = maxVert && maxHorz;
    bool isIconic = false, isZoomed = false;
    {
        std::lock_guard g(state().mu);
        Window* w = win(h);
        if (!w || !(w->style & WS_VISIBLE))
            return;
        isIconic = (w->style & WS_MINIMIZE) != 0;
        isZoomed = (w->style & WS_MAXIMIZE) != 0;
    }
    t_fromDisplay = true;
    if (iconic && !isIconic)
        ShowWindow(h, SW_SHOWMINNOACTIVE);
    else if (!iconic && (isIconic || maximized != isZoomed))
        ShowWindow(h, maximized ? SW_SHOWMAXIMIZED : SW_RESTORE);
    t_fromDisplay = false;
}

void onDestroyed(const xcb_destroy_notify_event_t* e)
{
    std::lock_guard g(state().mu);
    auto it = display().windows.find(e->window);
    if (it == display().windows.end())
        return;
    // Another client destroyed it: shown again, the window gets a new one.
    Window* w = win(it->second.h);
    cairo_surface_destroy(it->second.target);
    if (it->second.back)
        DeleteObject(it->second.back);
    display().windows.erase(it);
    if (w) {
        w->xid = 0;
        w->xdamaged = false;
    }
}

} // namespace

void displayHandleEvent(void* event)
{
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    switch (e->response_type & 0x7F) {
    case XCB_EXPOSE: {
        const auto* x = reinterpret_cast<const xcb_expose_event_t*>(e);
        std::lock_guard g(state().mu);
        auto it = display().windows.find(x->window);
        if (it != display().windows.end())
            if (Window* w = win(it->second.h)) {
                const RECT r{x->x, x->y, x->x + x->width, x->y + x->height};
                displayDamageLocked(*w, &r);
            }
        return;
    }
    case XCB_CONFIGURE_NOTIFY: onConfigure(reinterpret_cast<const xcb_configure_notify_event_t*>(e)); return;
    case XCB_CLIENT_MESSAGE: onClientMessage(reinterpret_cast<const xcb_client_message_event_t*>(e)); return;
    case XCB_BUTTON_PRESS: onButton(reinterpret_cast<const xcb_button_press_event_t*>(e), true); return;
    case XCB_BUTTON_RELEASE: onButton(reinterpret_cast<const xcb_button_press_event_t*>(e), false); return;
    case XCB_MOTION_NOTIFY: onMotion(reinterpret_cast<const xcb_motion_notify_event_t*>(e)); return;
    case XCB_KEY_PRESS: onKey(static_cast<const KeyWithMap*>(event), true); return;
    case XCB_KEY_RELEASE: onKey(static_cast<const KeyWithMap*>(event), false); return;
    case XCB_LEAVE_NOTIFY: {
        const auto* l = reinterpret_cast<const xcb_leave_notify_event_t*>(e);
        if (l->mode == XCB_NOTIFY_MODE_NORMAL && l->detail != XCB_NOTIFY_DETAIL_INFERIOR && !GetCapture())
            mouseLeft();
        return;
    }
    case XCB_FOCUS_IN: onFocus(reinterpret_cast<const xcb_focus_in_event_t*>(e), true); return;
    case XCB_FOCUS_OUT: onFocus(reinterpret_cast<const xcb_focus_in_event_t*>(e), false); return;
    case XCB_DESTROY_NOTIFY: onDestroyed(reinterpret_cast<const xcb_destroy_notify_event_t*>(e)); return;
    case XCB_PROPERTY_NOTIFY: onProperty(reinterpret_cast<const xcb_property_notify_event_t*>(e)); return;
    }
}

void displayCapture(HWND h)
{
    Display& d = display();
    if (!d.c)
        return;
    uint32_t xid = 0;
    {
        std::lock_guard g(state().mu);
        Window* w = h ? win(h) : nullptr;
        while (w && w->parent)
            w = win(w->parent);
        xid = w ? w->xid : 0;
    }
    if (xid) {
        grabPointer(d.c, xid);
    } else {
        xcb_ungrab_pointer(d.c, XCB_CURRENT_TIME);
    }
    xcb_flush(d.c);
}

void displayCursor(HCURSOR cursor)
{
    Display& d = display();
    if (!d.c || !d.pointerXid)
        return;
    // The system cursors by their ids; a program's own cursors show as the arrow.
    static const std::pair<UINT, uint16_t> glyphs[] = {
        {32512, 68}, {32513, 152}, {32514, 150}, {32515, 34}, {32516, 22}, {32642, 14}, {32643, 12},
        {32644, 108}, {32645, 116}, {32646, 52}, {32648, 88}, {32649, 60}, {32650, 150}, {32651, 92}};
    const ULONG_PTR value = (ULONG_PTR)cursor;
    const UINT id = (value & ~ULONG_PTR(0xFFFF)) == 0x20000 ? UINT(value & 0xFFFF) : 32512;
    uint16_t glyph = 68;
    for (const auto& [cid, g] : glyphs)
        if (cid == id)
            glyph = g;
    std::lock_guard g(state().mu);
    auto it = d.windows.find(d.pointerXid);
    if (it == d.windows.end())
        return;
    xcb_cursor_t& shape = d.cursors[glyph];
    if (!shape) {
        if (!d.cursorFont) {
            d.cursorFont = xcb_generate_id(d.c);
            xcb_open_font(d.c, d.cursorFont, 6, "cursor");
        }
        shape = xcb_generate_id(d.c);
        xcb_create_glyph_cursor(d.c, shape, d.cursorFont, d.cursorFont, glyph, uint16_t(glyph + 1), 0, 0, 0, 0xFFFF,
                                0xFFFF, 0xFFFF);
    }
    if (it->second.cursor == shape)
        return;
    it->second.cursor = shape;
    xcb_change_window_attributes(d.c, d.pointerXid, XCB_CW_CURSOR, &shape);
    xcb_flush(d.c);
}

bool displayMonitors(std::vector<RECT>& monitors, RECT& workArea)
{
    if (!connection())
        return false;
    monitors = display().monitors;
    workArea = display().workArea;
    return true;
}

bool displayKeyText(const MSG& m, std::u16string& text, bool& dead)
{
    Display& d = display();
    if (!d.keys)
        return false;
    std::lock_guard g(d.keyLock);
    // The press taken last, else (a message made without the queue) the first that matches.
    auto matches = [&](const KeyText& k) { return k.h == m.hwnd && k.vk == m.wParam && k.lp == m.lParam; };
    auto it = std::find_if(d.typed.begin(), d.typed.end(), [&](const KeyText& k) { return k.taken && matches(k); });
    if (it == d.typed.end())
        it = std::find_if(d.typed.begin(), d.typed.end(), matches);
    if (it == d.typed.end())
        return false;
    text = std::move(it->text);
    dead = it->dead;
    d.typed.erase(d.typed.begin(), it + 1); // older presses were never translated
    return true;
}

void displayKeyTaken(const MSG& m)
{
    Display& d = display();
    std::lock_guard g(d.keyLock);
    // Presses taken before this one had their chance: the same key pressed again (ctrl+i, then
    // i) must not get the text of the press an accelerator took.
    std::erase_if(d.typed, [](const KeyText& k) { return k.taken; });
    for (KeyText& k : d.typed)
        if (k.h == m.hwnd && k.vk == m.wParam && k.lp == m.lParam) {
            k.taken = true;
            return;
        }
}

} // namespace qvuser

BOOL UserDisplayAvailable() { return qvuser::connection() != nullptr; }

void UserDisplayKeepHeadless()
{
    qvuser::Display& d = qvuser::display();
    std::lock_guard g(d.openLock);
    d.tried = true;
}

BOOL TestKeyboardLayoutForTesting(const char* layout, const char* variant)
{
    using namespace qvuser;
    Display& d = display();
    if (d.c)
        return FALSE;
    std::lock_guard g(d.keyLock);
    if (!d.xkb)
        d.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names{"evdev", "pc105", layout, variant, nullptr};
    xkb_keymap* keymap = d.xkb ? xkb_keymap_new_from_names(d.xkb, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    xkb_state* keys = keymap ? xkb_state_new(keymap) : nullptr;
    if (!keys) {
        if (keymap)
            xkb_keymap_unref(keymap);
        return FALSE;
    }
    xkb_state_unref(d.keys);
    xkb_keymap_unref(d.keymap);
    d.keymap = keymap;
    d.keys = keys;
    if (!d.compose)
        d.compose = openCompose(d.xkb);
    else
        xkb_compose_state_reset(d.compose);
    d.accents.clear();
    d.typed.clear();
    std::fill(std::begin(d.downVk), std::end(d.downVk), 0u);
    return TRUE;
}

BOOL TestInputKeyCodeForTesting(UINT keycode, UINT modifiers, BOOL down)
{
    using namespace qvuser;
    if (!display().keys || display().c)
        return FALSE;
    syncModifiers(uint16_t(modifiers));
    keyEvent(xkb_keycode_t(keycode), uint16_t(modifiers), down != FALSE);
    return TRUE;
}

BOOL UserWindowOnDisplay(HWND h)
{
    using namespace qvuser;
    if (!display().c)
        return FALSE;
    std::lock_guard g(state().mu);
    Window* w = h ? win(h) : nullptr;
    while (w && w->parent)
        w = win(w->parent);
    return w && w->xid != 0;
}
