// Programs under an X server of their own (Debian's Xvfb) for the display tests: a child
// process whose output is read line by line with every wait bounded, and the server on a
// display number it picks free; a window manager's requests through a connection of its own,
// and the uppermost pop-up the server shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace qvtest {

using Clock = std::chrono::steady_clock;

inline constexpr auto kPatience = std::chrono::seconds(30); // bounds every wait on another process

inline const char* const kXvfb = "/usr/bin/Xvfb";
inline const char* const kXdotool = "/usr/bin/xdotool";

// A child process with its standard output on a pipe; killed and reaped at the end.
class Child {
public:
    // In this process's environment, else in `base`; DISPLAY names the display (none when empty).
    // `errorsToo`: standard error comes on the same pipe as the output.
    Child(const std::vector<std::string>& argv, const std::string& display, bool quiet = false,
          const std::vector<std::string>* base = nullptr, bool errorsToo = false)
    {
        std::vector<std::string> env;
        if (base) {
            for (const std::string& e : *base)
                if (e.rfind("DISPLAY=", 0) != 0)
                    env.push_back(e);
        } else {
            for (char** e = environ; *e; ++e)
                if (std::strncmp(*e, "DISPLAY=", 8) != 0)
                    env.emplace_back(*e);
        }
        if (!display.empty())
            env.push_back("DISPLAY=" + display);
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        if (quiet)
            posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        else if (errorsToo)
            posix_spawn_file_actions_adddup2(&fa, out[1], 2);
        std::vector<char*> args, envp;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, args[0], &fa, nullptr, args.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(out[1]);
        m_out = out[0];
    }
    ~Child()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // The next line of output; false at its end or when none comes in time.
    bool readLine(std::string& line)
    {
        const auto until = Clock::now() + kPatience;
        for (;;) {
            if (size_t nl = m_buffer.find('\n'); nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            pollfd p{m_out, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, int(left)) <= 0)
                return false;
            char buf[512];
            const ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0)
                return false;
            m_buffer.append(buf, size_t(n));
        }
    }

    // The next line of output if one has come, without waiting; false when none has (yet).
    bool pollLine(std::string& line)
    {
        for (;;) {
            if (size_t nl = m_buffer.find('\n'); nl != std::string::npos) {
                line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return true;
            }
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0)
                return false;
            char buf[512];
            const ssize_t n = read(m_out, buf, sizeof buf);
            if (n <= 0)
                return false;
            m_buffer.append(buf, size_t(n));
        }
    }

    // Reads lines until one equals `want`; the lines before it go to *skipped.
    bool waitFor(const std::string& want, std::vector<std::string>* skipped = nullptr)
    {
        std::string line;
        while (readLine(line)) {
            if (line == want)
                return true;
            if (skipped)
                skipped->push_back(line);
        }
        return false;
    }

    // Waits for the process to end by itself; its exit code, or -1 when it does not in time.
    int wait()
    {
        const auto until = Clock::now() + kPatience;
        while (Clock::now() < until) {
            int status = 0;
            const pid_t r = waitpid(m_pid, &status, WNOHANG);
            if (r == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            pollfd p{m_out, POLLIN, 0};
            poll(&p, 1, 20); // drains nothing: only paces the check
            if (p.revents & POLLIN) {
                char buf[512];
                if (read(m_out, buf, sizeof buf) > 0)
                    continue;
            }
        }
        return -1;
    }

    int out() const { return m_out; }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

// Runs a command on the display to its end: its output, and in ok whether it succeeded.
inline std::string run(const std::vector<std::string>& argv, const std::string& display, bool& ok)
{
    Child c(argv, display);
    std::string all, line;
    while (c.readLine(line))
        all += line + "\n";
    ok = c.started() && c.wait() == 0;
    return all;
}

inline bool HaveXvfb() { return ::access(kXvfb, X_OK) == 0; }

// An X server of its own on a display number it picks free.
class XServer {
public:
    // Its complaints about numbers in use as it looks for a free one are left out.
    explicit XServer(const char* screen = "1024x768x24")
        : m_child({kXvfb, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"}, "", true)
    {
        std::string number;
        if (m_child.readLine(number) && !number.empty())
            m_display = ":" + number;
    }
    const std::string& display() const { return m_display; }

private:
    Child m_child;
    std::string m_display;
};

// Acts on the display as a window manager would, through a connection of its own that is
// closed only once the server has done what it asked.
template <class Act>
inline bool asWindowManager(const std::string& display, Act act)
{
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    act(c);
    xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    std::free(sync);
    xcb_disconnect(c);
    return true;
}

// Sends the window manager's close request (WM_DELETE_WINDOW) to a window.
inline void sendDeleteWindow(xcb_connection_t* c, uint32_t window)
{
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    };
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = window;
    m.type = atom("WM_PROTOCOLS");
    m.data.data32[0] = atom("WM_DELETE_WINDOW");
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
}

// The owner of a window: its WM_TRANSIENT_FOR.
inline uint32_t transientFor(const std::string& display, uint32_t window)
{
    uint32_t owner = 0;
    asWindowManager(display, [&](xcb_connection_t* c) {
        if (xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr)) {
            if (xcb_get_property_value_length(r) == 4)
                owner = *static_cast<const uint32_t*>(xcb_get_property_value(r));
            std::free(r);
        }
    });
    return owner;
}

// A window as the server shows it: its id and place on the screen.
struct Shown {
    uint32_t window = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Shown& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};

// The uppermost window the server shows on the screen, if it stands on its own (override-redirect,
// as pop-ups without a window manager's frame do), with its place; FALSE when it does not.
inline bool topmostPopup(const std::string& display, Shown& out)
{
    bool found = false;
    asWindowManager(display, [&](xcb_connection_t* c) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (!tree)
            return;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0; --i) { // the uppermost first
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            const bool own = a && a->override_redirect;
            std::free(a);
            if (!viewable)
                continue;
            if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr)) {
                out = Shown{kids[i], g->x, g->y, g->width, g->height};
                found = own;
                std::free(g);
            }
            break;
        }
        std::free(tree);
    });
    return found;
}

// Runs xdotool on the display (bounded by timeout); whether it succeeded, its output in *out.
inline bool xdotool(const std::string& display, std::vector<std::string> args, std::string* out = nullptr)
{
    args.insert(args.begin(), {"/usr/bin/timeout", "30", kXdotool});
    bool ok = false;
    const std::string said = run(args, display, ok);
    if (out)
        *out = said;
    return ok;
}

// The first shown window whose name matches the pattern, waited for; 0 when none shows.
inline uint32_t waitForWindow(const std::string& display, const std::string& pattern)
{
    std::string found;
    if (!xdotool(display, {"search", "--sync", "--onlyvisible", "--name", pattern}, &found))
        return 0;
    return uint32_t(std::strtoul(found.c_str(), nullptr, 10));
}

// Waits until no shown window's name matches the pattern; false when one is still there.
inline bool waitForNoWindow(const std::string& display, const std::string& pattern)
{
    for (const auto until = Clock::now() + kPatience; Clock::now() < until;)
        if (!xdotool(display, {"search", "--onlyvisible", "--name", pattern}))
            return true;
    return false;
}

} // namespace qvtest
