// What a user waits for on the display, measured from outside as a user sees it: each program
// is started on an Xvfb of the benchmark's own (1600x1000) with a fresh, warm profile, and the
// screen is read back every few milliseconds (MIT-SHM) while keys go in through XTEST.
//   start to the first painted page: a 1,000-page .docx, a million-cell .xlsx, a 200-slide .pptx;
//   ctrl+End until the end is drawn, in the document and in the workbook;
//   a key typed until its character is on the screen, in the 1,000-page document;
//   a cell changed until its 10,000 dependents are shown.
// AbiWord's and Gnumeric's windows do the same beside ours, in turn (interleaved), on the same
// files; each figure is the median of three runs after an untimed one, and is reported with the
// peer's, their ratio and whether it fits a 16 ms frame.
// "Drawn" is judged on a signature of the screen (a hash a 16x16 block): the screen settles when
// no block changes for a quiet time, and the wait ends at the first frame that differs from the
// settled one in at most 1% of the blocks the action changed (a caret, a scroll bar's thumb or a
// status bar's count may still move). A key's wait ends at the first changed frame. Carets do
// not blink (GTK's setting in the peers' profile; ours draws a steady caret).
#include "platform/user/tests/XvfbRun.h"

#include "cmake/QvPaths.h"

#include <benchmark/benchmark.h>

#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Signature = std::vector<uint32_t>;

constexpr int kWidth = 1600;
constexpr int kHeight = 1000;
constexpr int kBlock = 16;
constexpr double kFrameMs = 16.0;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The screen read back through a shared memory segment, and keys sent as XTEST's fake input.
class Screen {
public:
    explicit Screen(const std::string& display)
    {
        m_c = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_shmId = shmget(IPC_PRIVATE, size_t(kWidth) * kHeight * 4, IPC_CREAT | 0600);
        if (m_shmId < 0)
            return;
        m_pixels = static_cast<const uint32_t*>(shmat(m_shmId, nullptr, SHM_RDONLY));
        shmctl(m_shmId, IPC_RMID, nullptr); // freed once both sides detach
        if (m_pixels == reinterpret_cast<const uint32_t*>(-1)) {
            m_pixels = nullptr;
            return;
        }
        m_seg = xcb_generate_id(m_c);
        xcb_void_cookie_t attach = xcb_shm_attach_checked(m_c, m_seg, uint32_t(m_shmId), 0); // the server writes the image
        if (xcb_generic_error_t* e = xcb_request_check(m_c, attach)) {
            std::free(e);
            return;
        }
        static xcb_extension_t xtest{"XTEST", 0};
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_c, &xtest);
        m_xtest = ext && ext->present;
        m_ok = m_xtest;
        LoadKeyboard();
    }
    ~Screen()
    {
        if (m_pixels)
            shmdt(m_pixels);
        if (m_c)
            xcb_disconnect(m_c);
    }
    bool ok() const { return m_ok; }

    // The screen's signature now: a hash of each 16x16 block, row by row.
    Signature Grab()
    {
        const int bw = (kWidth + kBlock - 1) / kBlock, bh = (kHeight + kBlock - 1) / kBlock;
        Signature sig(size_t(bw) * bh, 2166136261u);
        xcb_shm_get_image_reply_t* r = xcb_shm_get_image_reply(
            m_c, xcb_shm_get_image(m_c, m_root, 0, 0, kWidth, kHeight, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, m_seg, 0),
            nullptr);
        if (!r)
            return sig;
        std::free(r);
        for (int y = 0; y < kHeight; ++y) {
            const uint32_t* row = m_pixels + size_t(y) * kWidth;
            uint32_t* out = sig.data() + size_t(y / kBlock) * bw;
            for (int x = 0; x < kWidth; ++x) {
                uint32_t& h = out[x / kBlock];
                h = (h ^ (row[x] & 0xFFFFFFu)) * 16777619u;
            }
        }
        return sig;
    }

    // Presses and releases the keys of `keysyms` (modifiers first, released last).
    void Keys(const std::vector<uint32_t>& keysyms)
    {
        for (uint32_t k : keysyms)
            Fake(XCB_KEY_PRESS, Keycode(k));
        for (auto it = keysyms.rbegin(); it != keysyms.rend(); ++it)
            Fake(XCB_KEY_RELEASE, Keycode(*it));
        xcb_flush(m_c);
    }

    // The input focus to the largest window shown on the root, the pointer over it; false when
    // none is shown.
    bool FocusLargest()
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree)
            return false;
        xcb_window_t best = 0;
        int bestArea = 0, bx = 0, by = 0, bwid = 0, bht = 0;
        const xcb_window_t* kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, kids[i]), nullptr);
            const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE && !a->override_redirect;
            std::free(a);
            if (!shown)
                continue;
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, kids[i]), nullptr);
            if (g && g->width * g->height > bestArea) {
                best = kids[i];
                bestArea = g->width * g->height;
                bx = g->x, by = g->y, bwid = g->width, bht = g->height;
            }
            std::free(g);
        }
        std::free(tree);
        if (!best)
            return false;
        xcb_warp_pointer(m_c, XCB_NONE, m_root, 0, 0, 0, 0, int16_t(bx + bwid / 2), int16_t(by + bht / 2));
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, best, XCB_CURRENT_TIME);
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        return true;
    }

private:
    void LoadKeyboard()
    {
        const xcb_setup_t* setup = xcb_get_setup(m_c);
        m_minKey = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
            m_c, xcb_get_keyboard_mapping(m_c, setup->min_keycode, uint8_t(count)), nullptr);
        if (!r)
            return;
        m_perKey = r->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        m_keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r));
        std::free(r);
    }
    uint8_t Keycode(uint32_t keysym) const
    {
        for (size_t i = 0; m_perKey && i < m_keysyms.size(); ++i)
            if (m_keysyms[i] == keysym)
                return uint8_t(m_minKey + i / m_perKey);
        return 0;
    }
    // XTEST's FakeInput request, as its protocol lays it out.
    void Fake(uint8_t type, uint8_t detail)
    {
        if (!detail)
            return;
        static xcb_extension_t xtest{"XTEST", 0};
        static const xcb_protocol_request_t req{2, &xtest, 2, 1};
        struct {
            uint8_t major, minor;
            uint16_t length;
            uint8_t type, detail;
            uint16_t pad0;
            uint32_t time;
            uint32_t root;
            uint8_t pad1[8];
            int16_t x, y;
            uint8_t pad2[7];
            uint8_t device;
        } out{};
        static_assert(sizeof out == 36);
        out.type = type;
        out.detail = detail;
        out.root = m_root;
        iovec parts[4];
        parts[2].iov_base = &out;
        parts[2].iov_len = sizeof out;
        parts[3].iov_base = nullptr;
        parts[3].iov_len = 0;
        xcb_send_request(m_c, 0, parts + 2, &req);
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    int m_shmId = -1;
    const uint32_t* m_pixels = nullptr;
    xcb_shm_seg_t m_seg = 0;
    bool m_xtest = false;
    bool m_ok = false;
    int m_minKey = 8;
    int m_perKey = 0;
    std::vector<uint32_t> m_keysyms;
};

size_t Differing(const Signature& a, const Signature& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

struct Frame {
    Clock::time_point at;
    Signature sig;
};

// Watches the screen from `since` until it has not changed for `quiet` (or `cap` has passed):
// the frames that differ from the one before them, the first being the screen at the start.
// With `firstChange` the quiet time counts only once the screen has changed (a program that
// reads a long file shows nothing for seconds).
std::vector<Frame> WatchUntilSettled(Screen& screen, Clock::time_point since, Clock::duration quiet,
                                     Clock::duration cap, bool firstChange = false)
{
    std::vector<Frame> frames;
    frames.push_back({Clock::now(), screen.Grab()});
    Clock::time_point last = Clock::now();
    while ((Clock::now() - last < quiet || (firstChange && frames.size() < 2)) && Clock::now() - since < cap) {
        Signature s = screen.Grab();
        if (s != frames.back().sig) {
            last = Clock::now();
            frames.push_back({last, std::move(s)});
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1)); // paces the read-back, no wait on a result
    }
    return frames;
}

// The milliseconds from `since` to the first frame within 1% of the action's changed blocks of
// the settled screen; nullopt when nothing changed.
std::optional<double> UntilDrawn(const Signature& before, const std::vector<Frame>& frames, Clock::time_point since)
{
    const Signature& settled = frames.back().sig;
    const size_t changed = Differing(before, settled);
    if (changed == 0)
        return std::nullopt;
    const size_t slack = std::max<size_t>(2, changed / 100);
    for (const Frame& f : frames)
        if (Differing(f.sig, settled) <= slack)
            return std::max(0.0, Ms(f.at - since));
    return Ms(frames.back().at - since);
}

// ---- programs and files ----

struct ProgramSpec {
    std::string label;
    std::string path; // the executable
    bool ours = false;
};

std::string Folder()
{
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("qv-bench-waits-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

struct Cleanup {
    ~Cleanup()
    {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                        ("qv-bench-waits-" + std::to_string(getpid())),
                                    ec);
    }
} g_cleanup;

// A file of tools/bench_series_files.py (family and size), made once; empty when it failed.
std::string DataFile(const std::string& family, int size, const std::string& ext)
{
    const std::string path = Folder() + "/" + family + "-" + std::to_string(size) + "." + ext;
    if (!std::filesystem::exists(path)) {
        const std::string cmd = "/usr/bin/python3 '" + std::string(QV_SOURCE_ROOT) + "/tools/bench_series_files.py' '" +
                                path + "' " + family + " " + std::to_string(size) + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0)
            return std::string();
    }
    return path;
}

// A profile of its own for each program: the user's folders, GTK's steady caret.
std::vector<std::string> ProfileEnvironment(const std::string& label)
{
    const std::string dir = Folder() + "/profile-" + label;
    for (const char* sub : {"config/gtk-3.0", "data", "cache", "state", "run"})
        std::filesystem::create_directories(dir + "/" + sub);
    std::filesystem::permissions(dir + "/run", std::filesystem::perms::owner_all);
    std::ofstream(dir + "/config/gtk-3.0/settings.ini") << "[Settings]\ngtk-cursor-blink=false\n";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv = *e;
        const std::string name = kv.substr(0, kv.find('='));
        if (name != "DISPLAY" && name != "QV_CONFIG_DIR" && name != "QV_TEST_PROFILE" && name != "HOME" &&
            name.rfind("XDG_", 0) != 0 && name != "QV_BENCH_OWN_DISPLAY")
            env.push_back(kv);
    }
    env.push_back("HOME=" + dir);
    env.push_back("XDG_CONFIG_HOME=" + dir + "/config");
    env.push_back("XDG_DATA_HOME=" + dir + "/data");
    env.push_back("XDG_CACHE_HOME=" + dir + "/cache");
    env.push_back("XDG_STATE_HOME=" + dir + "/state");
    env.push_back("XDG_RUNTIME_DIR=" + dir + "/run");
    env.push_back("NO_AT_BRIDGE=1");
    return env;
}

qvtest::XServer& Server()
{
    static qvtest::XServer server("1600x1000x24");
    // Xvfb resets when its last client leaves, and refuses connections while it does: the
    // screen of the next run could not connect. A connection held for the whole run keeps it up.
    static xcb_connection_t* const keeper = server.display().empty() ? nullptr : xcb_connect(server.display().c_str(), nullptr);
    (void)keeper;
    return server;
}

// One scenario: the program started on the file, then `act` (after the start has settled) with
// the screen; the milliseconds it measured, nullopt when it failed.
using Action = std::function<std::optional<double>(Screen&, Clock::time_point started, const Signature& empty)>;

std::optional<double> RunOnce(const ProgramSpec& program, const std::string& file, const Action& act)
{
    Screen screen(Server().display());
    if (!screen.ok())
        return std::nullopt;
    const Signature empty = screen.Grab();
    const std::vector<std::string> env = ProfileEnvironment(program.label);
    const auto started = Clock::now();
    qvtest::Child child({program.path, file}, Server().display(), true, &env);
    if (!child.started())
        return std::nullopt;
    std::optional<double> ms = act(screen, started, empty);
    return ms;
}

// The first painted page: from the start to the first frame close to the settled screen.
std::optional<double> FirstPage(Screen& screen, Clock::time_point started, const Signature& empty)
{
    const auto frames = WatchUntilSettled(screen, started, std::chrono::seconds(3), std::chrono::seconds(180), true);
    return UntilDrawn(empty, frames, started);
}

// Waits for the start to settle and gives the focus to the program's window.
bool Settle(Screen& screen, Clock::time_point started)
{
    WatchUntilSettled(screen, started, std::chrono::seconds(3), std::chrono::seconds(180), true);
    if (!screen.FocusLargest())
        return false;
    WatchUntilSettled(screen, Clock::now(), std::chrono::milliseconds(500), std::chrono::seconds(10));
    return true;
}

constexpr uint32_t kControl = 0xffe3, kEnd = 0xff57, kReturn = 0xff0d;

std::optional<double> KeysUntilDrawn(Screen& screen, const std::vector<uint32_t>& keys)
{
    const Signature before = screen.Grab();
    const auto sent = Clock::now();
    screen.Keys(keys);
    const auto frames = WatchUntilSettled(screen, sent, std::chrono::seconds(1), std::chrono::seconds(60));
    return UntilDrawn(before, frames, sent);
}

std::optional<double> CtrlEnd(Screen& screen, Clock::time_point started, const Signature&)
{
    if (!Settle(screen, started))
        return std::nullopt;
    return KeysUntilDrawn(screen, {kControl, kEnd});
}

// A character typed at the end of the text's first line until the screen first shows a change.
std::optional<double> KeyToScreen(Screen& screen, Clock::time_point started, const Signature&)
{
    if (!Settle(screen, started))
        return std::nullopt;
    screen.Keys({kEnd});
    WatchUntilSettled(screen, Clock::now(), std::chrono::milliseconds(500), std::chrono::seconds(10));
    std::vector<double> each;
    for (uint32_t key : {uint32_t('x'), uint32_t('y'), uint32_t('z')}) {
        const Signature before = screen.Grab();
        const auto sent = Clock::now();
        screen.Keys({key});
        std::optional<double> first;
        while (Clock::now() - sent < std::chrono::seconds(10)) {
            if (screen.Grab() != before) {
                first = Ms(Clock::now() - sent);
                break;
            }
        }
        if (!first)
            return std::nullopt;
        each.push_back(*first);
        WatchUntilSettled(screen, Clock::now(), std::chrono::milliseconds(300), std::chrono::seconds(10));
    }
    std::sort(each.begin(), each.end());
    return each[each.size() / 2];
}

// A new value typed into A1 (the cell the workbook opens at) and entered, until its dependents
// are shown.
std::optional<double> CellChanged(Screen& screen, Clock::time_point started, const Signature&)
{
    if (!Settle(screen, started))
        return std::nullopt;
    screen.Keys({uint32_t('7')});
    WatchUntilSettled(screen, Clock::now(), std::chrono::milliseconds(500), std::chrono::seconds(10));
    return KeysUntilDrawn(screen, {kReturn});
}

struct Scenario {
    std::string name;
    std::string family;
    int size;
    std::string ext;
    Action act;
    ProgramSpec ours;
    std::optional<ProgramSpec> peer;
};

std::string Bin(const char* name) { return std::string(QV_BIN_DIR) + "/" + name; }

void Measure(benchmark::State& state, const Scenario& s)
{
    if (!qvtest::HaveXvfb() || Server().display().empty()) {
        state.SkipWithError("Xvfb did not start (Debian's xvfb)");
        return;
    }
    const std::string file = DataFile(s.family, s.size, s.ext);
    if (file.empty()) {
        state.SkipWithError("the file could not be written (tools/bench_series_files.py, python3-pil)");
        return;
    }
    std::vector<const ProgramSpec*> programs{&s.ours};
    if (s.peer && ::access(s.peer->path.c_str(), X_OK) == 0)
        programs.push_back(&*s.peer);
    std::vector<std::vector<double>> runs(programs.size());
    for (auto _ : state) {
        // An untimed run each makes the profiles and reads the files into the page cache; then the
        // programs in turn.
        for (int round = 0; round < 4; ++round)
            for (size_t i = 0; i < programs.size(); ++i) {
                const size_t k = (i + size_t(round)) % programs.size();
                std::optional<double> ms = RunOnce(*programs[k], file, s.act);
                if (!ms) {
                    state.SkipWithError((programs[k]->label + " did not show the file, or nothing changed").c_str());
                    return;
                }
                if (round > 0)
                    runs[k].push_back(*ms);
            }
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double ours = median(runs[0]);
        state.SetIterationTime(ours / 1000.0);
        state.counters[s.ours.label + "_ms"] = ours;
        state.counters["frame"] = ours <= kFrameMs ? 1 : 0;
        if (programs.size() > 1) {
            const double peer = median(runs[1]);
            state.counters[programs[1]->label + "_ms"] = peer;
            state.counters["ratio"] = ours / peer;
            state.counters["met"] = ours <= kFrameMs || ours <= peer ? 1 : 0;
        } else {
            state.counters["met"] = ours <= kFrameMs ? 1 : 0;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const ProgramSpec qvwrite{"qvwrite", Bin("qvwrite"), true}, qvcalc{"qvcalc", Bin("qvcalc"), true},
        qvshow{"qvshow", Bin("qvshow"), true};
    const ProgramSpec abiword{"abiword", "/usr/bin/abiword"}, gnumeric{"gnumeric", "/usr/bin/gnumeric"};
    const std::vector<Scenario> scenarios{
        {"FirstPage/docx_1000_pages", "plain", 1000, "docx", FirstPage, qvwrite, abiword},
        {"FirstPage/xlsx_1M_cells", "cells", 1000000, "xlsx", FirstPage, qvcalc, gnumeric},
        {"FirstPage/pptx_200_slides", "slides", 200, "pptx", FirstPage, qvshow, std::nullopt},
        {"CtrlEnd/docx_1000_pages", "plain", 1000, "docx", CtrlEnd, qvwrite, abiword},
        {"CtrlEnd/xlsx_1M_cells", "cells", 1000000, "xlsx", CtrlEnd, qvcalc, gnumeric},
        {"KeyToScreen/docx_1000_pages", "plain", 1000, "docx", KeyToScreen, qvwrite, abiword},
        {"CellChanged/10000_dependents", "dependents", 10000, "xlsx", CellChanged, qvcalc, gnumeric},
    };
    for (const Scenario& s : scenarios)
        benchmark::RegisterBenchmark(s.name.c_str(), [s](benchmark::State& st) { Measure(st, s); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1)
            ->UseManualTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
