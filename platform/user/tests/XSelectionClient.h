// Another program of the display as the clipboard's tests see it: a connection of its own with a
// window to receive selections on, which reads the CLIPBOARD (in parts when sent so) or owns it
// offering one target. Every wait is bounded.
#pragma once

#include "platform/user/tests/XvfbRun.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>
#include <xcb/xcb.h>

namespace qvtest {

class SelectionClient {
public:
    explicit SelectionClient(const std::string& display)
    {
        m_c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_w = xcb_generate_id(m_c);
        const uint32_t events[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_w, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, events);
        clipboard = atom("CLIPBOARD");
        targets = atom("TARGETS");
        incr = atom("INCR");
        m_property = atom("QV_TEST_SELECTION");
        xcb_flush(m_c);
    }
    ~SelectionClient()
    {
        stopOffering();
        if (m_c)
            xcb_disconnect(m_c);
    }
    SelectionClient(const SelectionClient&) = delete;
    SelectionClient& operator=(const SelectionClient&) = delete;

    bool ok() const { return m_c && !xcb_connection_has_error(m_c) && m_w; }

    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    // CLIPBOARD converted to `target`, read whole; false when refused or not answered in time.
    bool fetch(xcb_atom_t target, std::string& bytes)
    {
        const auto until = Clock::now() + kPatience;
        xcb_convert_selection(m_c, m_w, clipboard, target, m_property, XCB_CURRENT_TIME);
        xcb_flush(m_c);
        bool answered = false;
        while (!answered) {
            auto e = next(until);
            if (!e)
                return false;
            if ((e->response_type & 0x7F) == XCB_SELECTION_NOTIFY) {
                if (reinterpret_cast<xcb_selection_notify_event_t*>(e.get())->property == XCB_NONE)
                    return false;
                answered = true;
            }
        }
        xcb_atom_t type = XCB_NONE;
        if (!take(bytes, type))
            return false;
        if (type != incr)
            return true;
        std::string all;
        for (;;) {
            auto e = next(until);
            if (!e)
                return false;
            const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e.get());
            if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY || p->atom != m_property ||
                p->state != XCB_PROPERTY_NEW_VALUE)
                continue;
            if (!take(bytes, type))
                return false;
            if (bytes.empty())
                break;
            all += bytes;
            ++parts;
        }
        bytes.swap(all);
        return true;
    }

    // Owns CLIPBOARD offering `bytes` as `target` (in one piece) until stopped or destroyed.
    bool offer(xcb_atom_t target, std::string bytes)
    {
        xcb_set_selection_owner(m_c, m_w, clipboard, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* r =
            xcb_get_selection_owner_reply(m_c, xcb_get_selection_owner(m_c, clipboard), nullptr);
        const bool owner = r && r->owner == m_w;
        std::free(r);
        if (!owner)
            return false;
        m_serving = true;
        m_server = std::thread([this, target, bytes = std::move(bytes)] {
            while (m_serving) {
                auto e = next(Clock::now() + std::chrono::milliseconds(100));
                if (!e || (e->response_type & 0x7F) != XCB_SELECTION_REQUEST)
                    continue;
                const auto* q = reinterpret_cast<xcb_selection_request_event_t*>(e.get());
                xcb_selection_notify_event_t n{};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.time = q->time;
                n.requestor = q->requestor;
                n.selection = q->selection;
                n.target = q->target;
                n.property = q->property;
                if (q->target == targets) {
                    const xcb_atom_t offered[] = {targets, target};
                    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, q->requestor, q->property, XCB_ATOM_ATOM, 32, 2,
                                        offered);
                } else if (q->target == target) {
                    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, q->requestor, q->property, target, 8,
                                        uint32_t(bytes.size()), bytes.data());
                } else {
                    n.property = XCB_NONE;
                }
                xcb_send_event(m_c, 0, q->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
                xcb_flush(m_c);
            }
        });
        return true;
    }
    void stopOffering()
    {
        m_serving = false;
        if (m_server.joinable())
            m_server.join();
    }

    // Pings a window as a window manager does (_NET_WM_PING); when its answer came, or false
    // when none came in time.
    bool ping(xcb_window_t window, Clock::time_point& answered)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY; // the answer goes to the root window
        xcb_change_window_attributes(m_c, root, XCB_CW_EVENT_MASK, &events);
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = atom("WM_PROTOCOLS");
        m.data.data32[0] = atom("_NET_WM_PING");
        m.data.data32[1] = XCB_CURRENT_TIME;
        m.data.data32[2] = window;
        xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
        xcb_flush(m_c);
        const auto until = Clock::now() + kPatience;
        while (auto e = next(until)) {
            const auto* r = reinterpret_cast<const xcb_client_message_event_t*>(e.get());
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE && r->data.data32[0] == m.data.data32[0] &&
                r->data.data32[2] == window) {
                answered = Clock::now();
                return true;
            }
        }
        return false;
    }

    xcb_atom_t clipboard = 0, targets = 0, incr = 0;
    int parts = 0; // parts of the last transfer that came in parts

private:
    using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

    // The next event before `until`, or null.
    Event next(Clock::time_point until)
    {
        for (;;) {
            if (xcb_generic_event_t* e = xcb_poll_for_event(m_c))
                return Event(e, &std::free);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0 || xcb_connection_has_error(m_c))
                return Event(nullptr, &std::free);
            pollfd p{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&p, 1, int(left));
        }
    }
    // Reads and deletes the property (asking a sender in parts for the next one).
    bool take(std::string& bytes, xcb_atom_t& type)
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 1, m_w, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 28), nullptr);
        if (!r)
            return false;
        type = r->type;
        bytes.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
        xcb_flush(m_c);
        return true;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_w = 0;
    xcb_atom_t m_property = 0;
    std::atomic<bool> m_serving{false};
    std::thread m_server;
};

} // namespace qvtest
