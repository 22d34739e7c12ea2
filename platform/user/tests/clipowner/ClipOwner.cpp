// Another program of the display for the clipboard's tests: it owns CLIPBOARD and answers (or
// fails to answer) as the mode says, reporting on standard output what it was asked; or it
// pings a window as a window manager does. Ends on SIGTERM or when its display closes.
//   clipowner text STRING            UTF8_STRING (in parts when large)
//   clipowner file TARGET PATH       the file's bytes as TARGET (image/png, image/bmp, ...)
//   clipowner big MIB                MIB mebibytes of text as UTF8_STRING, in parts, ended
//   clipowner endless                text in parts that never end
//   clipowner promise                says the text comes in parts, then sends none
//   clipowner targets-only           lists UTF8_STRING and image/png, gives neither
//   clipowner silent                 owns the selection and answers nothing
//   clipowner ping WINDOW            one _NET_WM_PING: "answered MS" or "no answer"
// Lines: "owning" once it owns CLIPBOARD, "asked TARGET" for each request, "sent N" when a
// transfer ended (N bytes), "lost" when another program took the selection.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;

xcb_connection_t* g_c = nullptr;
xcb_window_t g_w = 0;

void say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(g_c, xcb_intern_atom(g_c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string atomName(xcb_atom_t a)
{
    xcb_get_atom_name_reply_t* r = xcb_get_atom_name_reply(g_c, xcb_get_atom_name(g_c, a), nullptr);
    if (!r)
        return "?";
    std::string name(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r)));
    std::free(r);
    return name;
}

// The next event, or null after `ms` (or at the end).
xcb_generic_event_t* next(int ms)
{
    for (;;) {
        if (xcb_generic_event_t* e = xcb_poll_for_event(g_c))
            return e;
        if (g_stop || xcb_connection_has_error(g_c))
            return nullptr;
        pollfd p{xcb_get_file_descriptor(g_c), POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return nullptr;
    }
}

int ping(xcb_window_t window)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(g_c)).data->root;
    // The answer goes to the root window: a window manager's (or our) substructure selection sees it.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(g_c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = atom("WM_PROTOCOLS");
    const xcb_atom_t pingAtom = atom("_NET_WM_PING");
    m.data.data32[0] = pingAtom;
    m.data.data32[1] = XCB_CURRENT_TIME;
    m.data.data32[2] = window;
    const auto start = std::chrono::steady_clock::now();
    xcb_send_event(g_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    xcb_flush(g_c);
    const auto until = start + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        xcb_generic_event_t* e = next(std::max(left, 1));
        if (!e)
            continue;
        const auto* r = reinterpret_cast<const xcb_client_message_event_t*>(e);
        const bool answer = (e->response_type & 0x7F) == XCB_CLIENT_MESSAGE && r->data.data32[0] == pingAtom &&
                            r->data.data32[2] == window;
        std::free(e);
        if (answer) {
            say("answered " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::steady_clock::now() - start)
                                                 .count()));
            return 0;
        }
    }
    say("no answer");
    return 1;
}

// A transfer in parts to one requestor: each part once it took (deleted) the last one.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property, type;
    std::string bytes; // what is left to send
    bool endless = false;
    bool silent = false; // sends no part at all
    size_t sent = 0;
    bool ended = false;
};

constexpr size_t kPart = 64 * 1024;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: clipowner MODE [ARGUMENTS]\n");
        return 2;
    }
    const std::string mode = argv[1];
    std::signal(SIGTERM, [](int) { g_stop = 1; });
    std::signal(SIGPIPE, SIG_IGN);
    g_c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(g_c)) {
        std::fprintf(stderr, "clipowner: no display\n");
        return 1;
    }
    if (mode == "ping")
        return argc > 2 ? ping(xcb_window_t(std::strtoul(argv[2], nullptr, 0))) : 2;

    const xcb_atom_t clipboard = atom("CLIPBOARD"), targets = atom("TARGETS"), incr = atom("INCR"),
                     utf8 = atom("UTF8_STRING"), png = atom("image/png");
    xcb_atom_t offered = utf8;
    std::string data;
    if (mode == "text" && argc > 2) {
        data = argv[2];
    } else if (mode == "file" && argc > 3) {
        offered = atom(argv[2]);
        std::ifstream in(argv[3], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "clipowner: cannot read %s\n", argv[3]);
            return 1;
        }
        data.assign(std::istreambuf_iterator<char>(in), {});
    } else if (mode == "big" && argc > 2) {
        data.assign(size_t(std::strtoul(argv[2], nullptr, 10)) << 20, 'x');
    } else if (mode != "endless" && mode != "promise" && mode != "targets-only" && mode != "silent") {
        std::fprintf(stderr, "clipowner: unknown mode %s\n", mode.c_str());
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(g_c)).data;
    g_w = xcb_generate_id(g_c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(g_c, XCB_COPY_FROM_PARENT, g_w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_set_selection_owner(g_c, g_w, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* o =
        xcb_get_selection_owner_reply(g_c, xcb_get_selection_owner(g_c, clipboard), nullptr);
    const bool owner = o && o->owner == g_w;
    std::free(o);
    if (!owner) {
        std::fprintf(stderr, "clipowner: could not own CLIPBOARD\n");
        return 1;
    }
    say("owning");
    std::vector<Transfer> transfers;
    while (!g_stop && !xcb_connection_has_error(g_c)) {
        xcb_generic_event_t* e = next(200);
        if (!e)
            continue;
        switch (e->response_type & 0x7F) {
        case XCB_SELECTION_CLEAR: say("lost"); break;
        case XCB_SELECTION_REQUEST: {
            const auto* q = reinterpret_cast<const xcb_selection_request_event_t*>(e);
            say("asked " + atomName(q->target));
            if (mode == "silent")
                break;
            xcb_selection_notify_event_t n{};
            n.response_type = XCB_SELECTION_NOTIFY;
            n.time = q->time;
            n.requestor = q->requestor;
            n.selection = q->selection;
            n.target = q->target;
            n.property = q->property != XCB_NONE ? q->property : q->target;
            if (q->target == targets) {
                std::vector<xcb_atom_t> list{targets, offered};
                if (mode == "targets-only")
                    list.push_back(png);
                xcb_change_property(g_c, XCB_PROP_MODE_REPLACE, q->requestor, n.property, XCB_ATOM_ATOM, 32,
                                    uint32_t(list.size()), list.data());
            } else if (q->target != offered || mode == "targets-only") {
                n.property = XCB_NONE;
            } else if (mode != "endless" && mode != "promise" && data.size() <= kPart) {
                xcb_change_property(g_c, XCB_PROP_MODE_REPLACE, q->requestor, n.property, offered, 8,
                                    uint32_t(data.size()), data.data());
                say("sent " + std::to_string(data.size()));
            } else {
                const uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(g_c, q->requestor, XCB_CW_EVENT_MASK, &watch);
                const uint32_t size = uint32_t(std::min<size_t>(data.size(), UINT32_MAX));
                xcb_change_property(g_c, XCB_PROP_MODE_REPLACE, q->requestor, n.property, incr, 32, 1, &size);
                Transfer t{q->requestor, n.property, offered, data};
                t.endless = mode == "endless";
                t.silent = mode == "promise";
                transfers.push_back(std::move(t));
            }
            xcb_send_event(g_c, 0, q->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (p->state != XCB_PROPERTY_DELETE)
                break;
            for (auto it = transfers.begin(); it != transfers.end(); ++it) {
                if (it->requestor != p->window || it->property != p->atom || it->silent)
                    continue;
                if (it->ended) {
                    say("sent " + std::to_string(it->sent));
                    transfers.erase(it);
                    break;
                }
                std::string part;
                if (it->endless)
                    part.assign(kPart, 'y');
                else
                    part = it->bytes.substr(it->sent, kPart);
                xcb_change_property(g_c, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, 8,
                                    uint32_t(part.size()), part.data());
                it->sent += part.size();
                it->ended = part.empty();
                break;
            }
            break;
        }
        }
        std::free(e);
        xcb_flush(g_c);
    }
    xcb_disconnect(g_c);
    return 0;
}
