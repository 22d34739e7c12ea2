#include "apps/qvshow/ui/AnimManager.h"
#include "apps/qvshow/ui/TransitionEffects.h"

#include "apps/qvshow/doc/Slide.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/TestInput.h"
#include "platform/win/Module.h"
#include "platform/win/Thread.h"
#include "platform/winmm/MmSystem.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include "cmake/QvPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// Target clears its surface to this same colour, written there as RGB(0x20, 0x30, 0x40). A
// COLORREF keeps red in the low byte, so its numeric value is 0x403020, while pixels read back by
// Pixels() have red on top.
constexpr DWORD kOld = 0x203040; // 0x00RRGGBB of what the screen shows before

// The incoming picture: colour bands that differ across and down, drawn as a DIB so that the
// effects' clip applies.
class PatternPicture final : public CPSSObject {
public:
    PatternPicture(int w, int h) : m_w(w), m_h(h), m_pixels(size_t(w) * size_t(h))
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m_pixels[size_t(y) * size_t(w) + size_t(x)] = Expected(x, y);
    }
    // Column 95 gives red 95 * 255 / 97 = 249 and row 71 gives green 255, so a 96 x 72 picture
    // stays within eight bits per channel. Blue is 0xC0 at any position, which keeps each pattern
    // pixel different from kOld with its blue of 0x40.
    static DWORD Expected(int x, int y) { return DWORD(((x * 255) / 97) << 16 | ((y * 255) / 71) << 8 | 0xC0); }
    int GetHeight() override { return m_h; }
    int GetWidth() override { return m_w; }
    void DrawPicture(HDC dc, int x, int y, void* ctx) override { DrawPictureFast(dc, x, y, ctx); }
    void DrawPictureFast(HDC dc, int x, int y, void*) override
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = m_w;
        // The negative height marks the rows as top-down, matching the order in which the
        // constructor fills m_pixels; a positive one would draw the picture upside down.
        bi.bmiHeader.biHeight = -m_h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        StretchDIBits(dc, x, y, m_w, m_h, 0, 0, m_w, m_h, m_pixels.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
    }

private:
    int m_w, m_h;
    std::vector<DWORD> m_pixels;
};

// A target surface of the graphics component, read back as 0x00RRGGBB rows.
class Target {
public:
    Target(int w, int h) : m_w(w), m_h(h)
    {
        // This succeeds only after SetUpTestSuite has registered the factories. On failure the DC
        // stays null and Ready() returns false, which the tests turn into a skip.
        if (FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_INPROC_SERVER, qvcom::uuid_of<ISurface>(),
                                    reinterpret_cast<void**>(&m_surface))))
            m_surface = nullptr;
        if (m_surface && SUCCEEDED(m_surface->CreateSurface32(w, h))) {
            m_surface->ClearSurface(RGB(0x20, 0x30, 0x40));
            m_surface->GetDC(&m_dc.m_hDC);
            m_dc.m_hAttribDC = m_dc.m_hDC;
        }
    }
    ~Target()
    {
        if (m_surface) {
            m_surface->ReleaseDC(m_dc.m_hDC);
            m_surface->Release();
        }
        // The CDC member is destroyed after this body, so its handles are cleared first and it no
        // longer refers to a DC that was handed back to the surface.
        m_dc.m_hDC = m_dc.m_hAttribDC = nullptr;
    }
    bool Ready() const { return m_dc.m_hDC != nullptr; }
    CDC* Dc() { return &m_dc; }
    // Gives the DC back before locking the bits and fetches it again afterwards. The handle may
    // differ after the call, so keep the pointer from Dc() rather than a raw HDC. If the lock
    // fails, the result is all zeros.
    std::vector<DWORD> Pixels()
    {
        m_surface->ReleaseDC(m_dc.m_hDC);
        std::vector<DWORD> out(size_t(m_w) * size_t(m_h));
        BYTE* dib = nullptr;
        if (SUCCEEDED(m_surface->LockBits(&dib)) && dib) {
            // The first two bytes, low byte first, give the size of the header in front of the
            // pixels: 0x28 0x00 means they start 40 bytes in.
            const uint32_t header = uint32_t(dib[0] | dib[1] << 8);
            for (int y = 0; y < m_h; ++y)
                for (int x = 0; x < m_w; ++x) {
                    // Rows are stored bottom-up, so y is mirrored. On a 96 x 72 surface, row 0 is
                    // stored row 71, which begins 71 * 96 * 4 = 27264 bytes after the header.
                    const BYTE* p = dib + header + (size_t(m_h - 1 - y) * size_t(m_w) + size_t(x)) * 4;
                    out[size_t(y) * size_t(m_w) + size_t(x)] = DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
                }
            m_surface->UnlockBits();
        }
        m_surface->GetDC(&m_dc.m_hDC);
        m_dc.m_hAttribDC = m_dc.m_hDC;
        return out;
    }
    DWORD At(int x, int y) { return Pixels()[size_t(y) * size_t(m_w) + size_t(x)]; }
    bool Save(const std::string& path)
    {
        // As in Pixels(), the surface's DC is given back while the surface itself is used, and
        // taken again before returning so that drawing can go on.
        m_surface->ReleaseDC(m_dc.m_hDC);
        const std::u16string wide(path.begin(), path.end());
        BSTR name = SysAllocStringLen(wide.data(), UINT(wide.size()));
        const bool ok = SUCCEEDED(m_surface->SaveFile(name));
        SysFreeString(name);
        m_surface->GetDC(&m_dc.m_hDC);
        m_dc.m_hAttribDC = m_dc.m_hDC;
        return ok;
    }

private:
    int m_w, m_h;
    ISurface* m_surface = nullptr;
    CDC m_dc;
};

// Class factories are registered once for the whole suite, while the test clock is switched for
// each test, so no test leaves it on for the next.
class Transitions : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_module = LoadLibraryW(u"support_graphics");
        if (!s_module)
            s_module = LoadLibraryW(u"libsupport_graphics.so");
        if (!s_module)
            return;
        // The factories are taken straight from the module's entry point and registered by hand,
        // so CoCreateInstance finds them without any installed registration. A class whose factory
        // can't be had is passed over, and the tests needing it skip.
        auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(s_module, "DllGetClassObject"));
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            // The registration holds its own reference until it is revoked, so the local one is
            // dropped here.
            factory->Release();
        }
    }
    static void TearDownTestSuite()
    {
        // Revoking has to come before CoUninitialize, while COM is still up for this thread.
        for (DWORD c : s_cookies)
            CoRevokeClassObject(c);
        s_cookies.clear();
        CoUninitialize();
    }
    void SetUp() override { UserTestClockEnableForTesting(TRUE); }
    void TearDown() override { UserTestClockEnableForTesting(FALSE); }

    // Draws the effect's frame at progress p: a first frame fixes the start, then the clock moves.
    static void DrawAt(CQVAnimatedObject& effect, CDC* dc, double p)
    {
        effect.SetRunning();
        effect.Reset();
        (void)effect.GetProgress();
        // With a duration of 800 ms, p = 0.25 moves the clock by 200 ms. The GetProgress call
        // before this is what sets the start; without it the Draw below would be the first frame
        // and the advance would not count.
        UserTestClockAdvanceForTesting(DWORD(p * effect.GetDuration()));
        effect.Draw(dc, 0, 0, nullptr);
    }

    static inline HMODULE s_module = nullptr;
    static inline std::vector<DWORD> s_cookies;
};

std::string DataDir() { return std::string(qv_source_root) + "/apps/qvshow/ui/tests/data/transitions/"; }

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    // A file that can't be opened reads as an empty string, so a missing reference picture shows
    // up as a mismatch.
    return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

// Every type at a quarter, a half and three quarters of its run, as small pictures; the encoder
// is ours, so equal pictures give equal files. QV_UPDATE_SHOW_REFERENCES=1 writes them anew.
TEST_F(Transitions, FramesMatchTheReferencePictures)
{
    // Only the variable's presence is tested, so any value switches to writing, even 0.
    const bool update = std::getenv("QV_UPDATE_SHOW_REFERENCES") != nullptr;
    // A folder of this process: another run of the same tests may remove its own at any time.
    const std::filesystem::path tmp = std::filesystem::temp_directory_path() /
                                      ("qvshow-transitions-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(tmp);
    for (unsigned type = 0; type <= 30; ++type)
        for (int quarter : {1, 2, 3}) {
            Target target(96, 72);
            if (!target.Ready())
                GTEST_SKIP() << "the graphics component is not built";
            PatternPicture picture(96, 72);
            // Reseeding for each frame, before the effect is created, keeps a picture independent
            // of how many random numbers earlier frames used.
            qvshow::show::SeedRandom(7);
            const int speed = 1;
            auto effect = CreateTransitionEffect(type, &speed, &picture);
            ASSERT_TRUE(effect);
            DrawAt(*effect, target.Dc(), quarter / 4.0);
            char name[32];
            // Type 5 at the third quarter becomes type05-p75.png.
            std::snprintf(name, sizeof name, "type%02u-p%d.png", type, quarter * 25);
            const std::string out = update ? DataDir() + name : (tmp / name).string();
            ASSERT_TRUE(target.Save(out));
            if (!update) {
                // An EXPECT rather than an ASSERT lets the loop go on, so one run names each
                // picture that differs.
                EXPECT_EQ(ReadAll(out), ReadAll(DataDir() + name)) << name;
            }
        }
    std::filesystem::remove_all(tmp);
}

// The frame drawn when a run is stopped is the new picture, pixel for pixel, for every type.
TEST_F(Transitions, TheLastFrameIsTheNewPicture)
{
    for (unsigned type = 0; type <= 30; ++type) {
        Target target(96, 72);
        if (!target.Ready())
            GTEST_SKIP() << "the graphics component is not built";
        PatternPicture picture(96, 72);
        const int speed = 0;
        auto effect = CreateTransitionEffect(type, &speed, &picture);
        // The halfway frame leaves the surface partly changed, so the finished frame has to cover
        // both old pixels and whatever the effect drew midway.
        DrawAt(*effect, target.Dc(), 0.5);
        effect->SetFinished();
        effect->Draw(target.Dc(), 0, 0, nullptr);
        const std::vector<DWORD> px = target.Pixels();
        // Mismatches are counted so that a broken type reports one failure instead of up to 6912.
        int wrong = 0;
        for (int y = 0; y < 72; ++y)
            for (int x = 0; x < 96; ++x)
                wrong += px[size_t(y) * 96 + size_t(x)] != PatternPicture::Expected(x, y);
        EXPECT_EQ(wrong, 0) << "type " << type;
    }
}

TEST_F(Transitions, BlindsAtHalfwayShowSixBandsOfFiftyPixels)
{
    Target target(8, 600);
    if (!target.Ready())
        GTEST_SKIP() << "the graphics component is not built";
    PatternPicture picture(8, 600);
    CQVAnimBlinds blinds(0, 800, &picture, 0, 0);
    DrawAt(blinds, target.Dc(), 0.5);
    const std::vector<DWORD> px = target.Pixels();
    for (int y = 0; y < 600; ++y) {
        // Each band is 100 rows and its upper half is revealed: row 149 (49 into its band) shows
        // the new picture, row 150 still the old.
        const bool revealed = y % 100 < 50;
        EXPECT_EQ(px[size_t(y) * 8 + 3] != kOld, revealed) << "row " << y;
    }
}

TEST_F(Transitions, DissolveUsesItsBlockTableAndReplaysTheSameOrder)
{
    PatternPicture picture(1000, 750);
    qvshow::show::SeedRandom(11);
    CQVAnimDissolveIn dissolve(800, &picture, 0, 0);
    EXPECT_EQ(dissolve.BlockSize(), 17);
    // Partial blocks at the edges count: 1000 / 17 = 58.8 rounds up to 59 columns and 750 / 17 =
    // 44.1 up to 45 rows.
    EXPECT_EQ(dissolve.BlockCount(), 45 * 59);
    EXPECT_EQ(dissolve.BlockCount(), 2655);
    const std::vector<POINT> order = dissolve.Blocks();
    std::set<std::pair<int, int>> distinct;
    for (const POINT& p : order)
        distinct.insert({p.x, p.y});
    // A block listed twice would make the set smaller than the list.
    EXPECT_EQ(distinct.size(), order.size());
    // The generator is not reseeded here, so the same order has to come from the effect itself.
    // The list above is a copy, which the reset can't alter.
    dissolve.Reset();
    EXPECT_EQ(dissolve.Blocks().size(), order.size());
    EXPECT_TRUE(std::equal(order.begin(), order.end(), dissolve.Blocks().begin(),
                           [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }));
    // A picture of no size still gets blocks of one pixel.
    PatternPicture empty(0, 0);
    CQVAnimDissolveIn none(800, &empty, 0, 0);
    EXPECT_EQ(none.BlockSize(), 1);
}

TEST_F(Transitions, StripsAndSpeedsAndTheRandomType)
{
    EXPECT_EQ(CQVAnimStrips::StripHeight(700), 51);
    // Integer division: thirteen strips of 51 cover 663 rows, leaving 37 over.
    EXPECT_EQ(700 / CQVAnimStrips::StripHeight(700), 13);
    const struct {
        // Speeds outside 0 to 2 give a duration of zero, whether too high or negative.
        int speed, ms;
    } speeds[] = {{0, 1400}, {1, 800}, {2, 400}, {3, 0}, {-1, 0}};
    PatternPicture picture(10, 10);
    for (const auto& s : speeds) {
        auto wipe = CreateTransitionEffect(28, &s.speed, &picture);
        EXPECT_EQ(wipe->GetDuration(), s.ms) << s.speed;
    }
    // Speed 3 completes at the first frame; the appear type at any speed.
    const int fast = 3, slow = 0;
    // The clock is not moved in this loop, so a progress of 1 on the first query shows the run is
    // complete from its start.
    for (const auto& [type, speed] : {std::pair{1u, &fast}, std::pair{0u, &slow}}) {
        auto effect = CreateTransitionEffect(type, speed, &picture);
        effect->SetRunning();
        EXPECT_EQ(effect->GetProgress(), 1.0f);
    }
    // The number after the last type yields null, so callers must test the result before using it.
    EXPECT_EQ(CreateTransitionEffect(31, &fast, &picture), nullptr);
    // The random type picks among 0 to 29 and never repeats the same draw for a fixed seed.
    qvshow::show::SeedRandom(3);
    std::vector<int> first;
    for (int i = 0; i < 200; ++i) {
        // The upper bound is included: 29 allows thirty different values.
        const int v = RandomInRange(29);
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 29);
        first.push_back(v);
    }
    // The same seed must replay the same 200 values, which the reference pictures depend on.
    qvshow::show::SeedRandom(3);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(RandomInRange(29), first[size_t(i)]);
}

TEST(AnimationRecord, FollowsItsRules)
{
    CPAnimationSettings a;
    qvshow::anim::SetSpeed(a, -5);
    EXPECT_EQ(a.speed, 0);
    qvshow::anim::SetSpeed(a, 7);
    EXPECT_EQ(a.speed, 2);
    // Set stores the speed as given, 9 here, whereas SetSpeed limits it to 0 to 2.
    qvshow::anim::Set(a, 9, 4, 3, false);
    EXPECT_EQ(a.speed, 9);
    EXPECT_EQ(qvshow::anim::GetAdvanceTime(a), 3);
    EXPECT_FALSE(qvshow::anim::IsAdvanceOnClick(a));
    qvshow::anim::SetAdvanceTime(a, -1);
    // A negative time is stored as 0 and marked as not set. Since 0 is also a valid time,
    // HasAdvanceTime is what tells the two apart.
    EXPECT_EQ(a.advanceTime, 0);
    EXPECT_FALSE(qvshow::anim::HasAdvanceTime(a));
    qvshow::anim::SetAdvanceTime(a, 0);
    EXPECT_TRUE(qvshow::anim::HasAdvanceTime(a));
    EXPECT_EQ(qvshow::anim::GetAdvanceTime(a), 0);
    qvshow::anim::SetHidden(a, true);
    EXPECT_TRUE(qvshow::anim::IsHidden(a));
    EXPECT_EQ(a.flags & 0x400, 0x400);
}

namespace {

// Counts what the manager asks of its owner.
class Owner final : public IPAnimCallback {
public:
    void OnAnimEnd() override
    {
        ++ends;
        if (stopOnEnd)
            manager->Stop();
    }
    CDC* GetAnimDC() override { return dc; }
    CDC* dc = nullptr;
    CPAnimManager* manager = nullptr;
    // Atomic because the timer may call back on another thread than the one running the test.
    std::atomic<int> ends{0};
    bool stopOnEnd = true;
};

// Counts frames and what they saw.
class CountingEffect final : public CQVAnimatedObject {
public:
    CountingEffect(int duration) : CQVAnimatedObject(duration, nullptr, 0, 0) {}
    void Draw(CDC*, int, int, void*) override
    {
        ++frames;
        last = GetProgress();
    }
    std::atomic<int> frames{0};
    // Starts outside the range 0 to 1, so a checked value can only come from a drawn frame. It is
    // read after TimerSettleForTesting, once pending ticks are done.
    float last = -2;
};

} // namespace

TEST_F(Transitions, TheManagerRunsFramesUntilTheRunHasTakenItsTime)
{
    Owner owner;
    CPAnimManager manager(&owner);
    // Must be set before Start, since OnAnimEnd stops the run through this pointer.
    owner.manager = &manager;
    EXPECT_FALSE(manager.Stop()); // idle
    CountingEffect effect(100);
    ASSERT_TRUE(manager.Start(&effect));
    EXPECT_FALSE(manager.Start(&effect)); // a timer runs
    // The first tick fixes the start of the run at 1 ms. The next advance of 50 then reads as 50 /
    // 100 = 0.5, and the one of 60 takes the run to 110 ms, past its end.
    UserTestClockAdvanceForTesting(1);
    TimerSettleForTesting();
    EXPECT_GE(effect.frames.load(), 1);
    UserTestClockAdvanceForTesting(50);
    TimerSettleForTesting();
    EXPECT_NEAR(effect.last, 0.5f, 0.02f);
    EXPECT_EQ(owner.ends.load(), 0);
    UserTestClockAdvanceForTesting(60);
    TimerSettleForTesting();
    EXPECT_EQ(owner.ends.load(), 1);
    EXPECT_FALSE(manager.IsTimerRunning());
    EXPECT_EQ(effect.last, 1.0f); // the stop drew the finished picture
    // Stopping also forgets the start time, so the same effect can be run again from the
    // beginning.
    EXPECT_FALSE(effect.HasFirstFrame());
    const int frames = effect.frames.load();
    UserTestClockAdvanceForTesting(10);
    TimerSettleForTesting();
    EXPECT_EQ(effect.frames.load(), frames); // no tick after the stop
}

TEST_F(Transitions, ADurationOfZeroCompletesOnTheFirstFrame)
{
    Owner owner;
    CPAnimManager manager(&owner);
    owner.manager = &manager;
    CountingEffect effect(0);
    ASSERT_TRUE(manager.Start(&effect));
    UserTestClockAdvanceForTesting(1);
    TimerSettleForTesting();
    EXPECT_EQ(owner.ends.load(), 1);
    EXPECT_EQ(effect.last, 1.0f);
}

TEST_F(Transitions, ATimerThatCannotStartLeavesTheManagerIdle)
{
    Owner owner;
    // The count is compared with its value at entry: constructing a manager raises it by one, and
    // leaving the inner scope must bring it back even after a failed start.
    const int periods = TimerPeriodCountForTesting();
    {
        CPAnimManager manager(&owner);
        EXPECT_EQ(TimerPeriodCountForTesting(), periods + 1);
        CountingEffect effect(100);
        // The forced failure is switched off again right after the refused Start, since it would
        // otherwise affect later starts too.
        TimerFailForTesting(TRUE, FALSE);
        EXPECT_FALSE(manager.Start(&effect));
        TimerFailForTesting(FALSE, FALSE);
        EXPECT_FALSE(manager.Stop());
        EXPECT_TRUE(manager.Start(&effect)); // the next start may try again
    }
    EXPECT_EQ(TimerPeriodCountForTesting(), periods);
}
