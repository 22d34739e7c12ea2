/*
 * Draws a picture's transition one frame at a time, as a clipped or rotated view of its source.
 * CreateTransitionEffect turns a type number into an effect object, whose Draw reads GetProgress
 * and shows as much of the picture as that fraction allows. The region effects supply a MakeRegion
 * to the shared CQVAnimDirectional::Draw, which clips the picture to it. The dissolve instead
 * gathers shuffled blocks across frames, and the spinning effect rotates a cached copy in
 * software. One locked random generator serves both the random choice of effect and the dissolve's
 * block order.
 */
#include "apps/qvshow/ui/TransitionEffects.h"

#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/winmm/Vfw.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

// Guards g_randomState: each draw reads, multiplies and writes it back, so two threads without the
// lock could get the same number or lose a step.
std::mutex g_randomLock;
uint32_t g_randomState = 1;

// A spinning frame is skipped while another one draws.
std::atomic<bool> g_flashBusy{false};

// Single-precision product truncated toward zero, as every computed coordinate is.
int Trunc(float v) { return int(v); }

HRGN RectRegion(int l, int t, int r, int b) { return CreateRectRgn(l, t, r, b); }

// Merges b into a and deletes b, so the caller gives up b and goes on with the returned handle.
// Loops start from an empty region and feed each piece through here without keeping handles.
HRGN UnionOf(HRGN a, HRGN b)
{
    CombineRgn(a, a, b, RGN_OR);
    DeleteObject(b);
    return a;
}

// The picture rectangle (dx, dy, W, H) in device pixels.
RECT DeviceRect(HDC dc, int dx, int dy, int w, int h)
{
    // Clip regions are in device units while the picture is placed in logical ones, so both
    // corners go through the DC's mapping.
    POINT pts[2] = {{dx, dy}, {dx + w, dy + h}};
    LPtoDP(dc, pts, 2);
    return RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
}

// Assembles a little-endian value byte by byte, so p needs no alignment.
uint32_t Read32(const BYTE* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

} // namespace

namespace qvshow::show {

int Random15()
{
    std::lock_guard hold(g_randomLock);
    // A linear congruential step that wraps modulo 2^32. From state 1 it gives 2745024, whose
    // upper half is 41, so 41 is the first number returned. The low 16 bits are dropped and the
    // result stays within 0 to 32767.
    g_randomState = g_randomState * 214013u + 2531011u;
    return int((g_randomState >> 16) & 0x7FFF);
}

void SeedRandom(unsigned seed)
{
    // The same seed replays the same sequence, and with it the same random effects and dissolve
    // patterns, as long as the calls come in the same order.
    std::lock_guard hold(g_randomLock);
    g_randomState = seed;
}

int DurationForSpeed(int speed)
{
    switch (speed) {
    case 0: return 1400;
    case 1: return 800;
    case 2: return 400;
    default: return 0;
    }
}

} // namespace qvshow::show

// Scales 0..32767 onto 0..n with both ends included, but n itself comes only from the generator's
// top value. Callers that index with the result must allow for n.
int RandomInRange(int n) { return int(float(qvshow::show::Random15() / 32767.0) * float(n)); }

std::unique_ptr<CQVAnimatedObject> CreateTransitionEffect(unsigned type, const int* speed, CPSSObject* source)
{
    if (type > 30)
        return nullptr;
    // The range 0 to 29 matches the table's 30 rows, so a random choice always finds a row and
    // never yields 30 again.
    if (type == 30)
        type = unsigned(RandomInRange(29));
    // A null speed becomes -1, which DurationForSpeed answers with 0.
    const int ms = qvshow::show::DurationForSpeed(speed ? *speed : -1);
    struct Row {
        int kind; // 0 appear, 1 blinds, 2 box, 3 peek, 4 dissolve, 5 flash, 6 circle, 7 diamond,
                  // 8 plus, 9 split, 10 strips, 11 wipe
        int direction;
    };
    // Indexed by type, so the order of the rows is the numbering of the effects. Type 9, for
    // example, is row {3, 7}: a peek from the bottom right corner. Type 26 is {11, 2}: a wipe from
    // the top.
    static constexpr Row kTable[30] = {
        {0, 0},  {1, 0},  {1, 1},  {2, 0},  {2, 1},  {3, 3},  {3, 0},  {3, 1},  {3, 2},  {3, 7},
        {3, 6},  {3, 4},  {3, 5},  {4, 0},  {5, 0},  {6, 1},  {7, 1},  {8, 1},  {9, 0},  {9, 1},
        {9, 2},  {9, 3},  {10, 1}, {10, 0}, {10, 3}, {10, 2}, {11, 2}, {11, 1}, {11, 0}, {11, 3},
    };
    const Row row = kTable[type];
    const int d = row.direction;
    switch (row.kind) {
    case 0: return std::make_unique<CQVAnimAppear>(ms, source, 0, 0);
    case 1: return std::make_unique<CQVAnimBlinds>(d, ms, source, 0, 0);
    case 2: return std::make_unique<CQVAnimBox>(d, ms, source, 0, 0);
    case 3: return std::make_unique<CQVAnimPeekIn>(d, ms, source, 0, 0);
    case 4: return std::make_unique<CQVAnimDissolveIn>(ms, source, 0, 0);
    case 5: return std::make_unique<CQVAnimNewFlash>(ms, source, 0, 0);
    case 6: return std::make_unique<CQVAnimCircle>(d, ms, source, 0, 0);
    case 7: return std::make_unique<CQVAnimDiamond>(d, ms, source, 0, 0);
    case 8: return std::make_unique<CQVAnimPlus>(d, ms, source, 0, 0);
    case 9: return std::make_unique<CQVAnimSplit>(d, ms, source, 0, 0);
    case 10: return std::make_unique<CQVAnimStrips>(d, ms, source, 0, 0);
    default: return std::make_unique<CQVAnimWipe>(d, ms, source, 0, 0);
    }
}

// ---- appear ----

// Whatever the speed, the picture comes at once.
CQVAnimAppear::CQVAnimAppear(int, CPSSObject* source, int reverse, int delay) : CQVAnimatedObject(0, source, reverse, delay) {}
CQVAnimAppear::~CQVAnimAppear() = default;

void CQVAnimAppear::Draw(CDC* cdc, int dx, int dy, void* paintContext)
{
    if (!cdc || !cdc->m_hDC || !m_source)
        return;
    if (GetProgress() <= 0)
        return;
    // Drops any clip still selected in the DC, which would otherwise cut the picture.
    SelectClipRgn(cdc->m_hDC, nullptr);
    m_source->DrawPictureFast(cdc->m_hDC, dx, dy, paintContext);
}

// ---- region effects ----

CQVAnimDirectional::CQVAnimDirectional(int direction, int duration, CPSSObject* source, int reverse, int delay)
    : CQVAnimatedObject(duration, source, reverse, delay), m_direction(direction)
{
}
CQVAnimDirectional::~CQVAnimDirectional() = default;

// Starts from the whole picture as the clip, narrows it by the effect's region and draws through
// what is left. Progress below 0 draws nothing; at 1 the region is skipped unless ClipsAtEnd asks
// for it, so rounding in a region cannot leave pixels out of the final frame.
void CQVAnimDirectional::Draw(CDC* cdc, int dx, int dy, void* paintContext)
{
    if (!cdc || !cdc->m_hDC || !m_source)
        return;
    HDC dc = cdc->m_hDC;
    const int h = m_source->GetHeight(), w = m_source->GetWidth();
    const float p = GetProgress();
    if (p < 0)
        return;
    const RECT r = DeviceRect(dc, dx, dy, w, h);
    HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    POINT offset{0, 0};
    if (p < 1 || ClipsAtEnd()) {
        bool outside = false;
        // MakeRegion works in device pixels and may set outside to say that its region is the part
        // still hidden. The returned handle belongs to this method.
        HRGN reveal = MakeRegion(r, r.right - r.left, r.bottom - r.top, std::min(p, 1.0f), &outside);
        if (reveal) {
            CombineRgn(clip, clip, reveal, outside ? RGN_DIFF : RGN_AND);
            DeleteObject(reveal);
        } else if (!outside) {
            // No region and no outside flag means nothing is revealed yet, so the clip is emptied
            // instead of staying the whole picture.
            SetRectRgn(clip, 0, 0, 0, 0);
        }
        // The offset is added to dx and dy, so it is computed from the logical size, not from the
        // device size given to MakeRegion.
        offset = PictureOffset(w, h, std::min(p, 1.0f));
    }
    // GDI copies the region into the DC, so clip still has to be deleted here.
    SelectClipRgn(dc, clip);
    m_source->DrawPictureFast(dc, dx + offset.x, dy + offset.y, paintContext);
    // The show's DC is shared with the screens drawn between runs.
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

CQVAnimBlinds::~CQVAnimBlinds() = default;

HRGN CQVAnimBlinds::MakeRegion(const RECT& r, int w, int h, float p, bool*)
{
    HRGN all = RectRegion(0, 0, 0, 0);
    // Each band opens from its own top or left edge. With 8 bands on a height of 100 and r.top 0,
    // band 3 starts at 300 / 8 = 37 and at p = 0.5 reaches 37 + 6.25, cut to 43.
    for (int i = 0; i < m_bands; ++i) {
        if (m_direction == 0) {
            const int y = r.top + (i * h) / m_bands;
            all = UnionOf(all, RectRegion(r.left, y, r.right, Trunc(float(y) + p * float(h) / float(m_bands))));
        } else {
            const int x = r.left + (i * w) / m_bands;
            all = UnionOf(all, RectRegion(x, r.top, Trunc(float(x) + p * float(w) / float(m_bands)), r.bottom));
        }
    }
    return all;
}

CQVAnimBox::~CQVAnimBox() = default;

HRGN CQVAnimBox::MakeRegion(const RECT& r, int w, int h, float p, bool* outside)
{
    const float hw = p * float(w) / 2, hh = p * float(h) / 2;
    // Direction 0 closes in from the edges: the rectangle is the hidden middle, which shrinks to
    // nothing at p = 1, and outside makes Draw subtract it. The other direction opens from the
    // centre and returns the visible part.
    if (m_direction == 0) {
        *outside = true;
        return RectRegion(Trunc(float(r.left) + hw), Trunc(float(r.top) + hh), Trunc(float(r.right) - hw),
                          Trunc(float(r.bottom) - hh));
    }
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    return RectRegion(Trunc(float(cx) - hw), Trunc(float(cy) - hh), Trunc(float(cx) + hw), Trunc(float(cy) + hh));
}

CQVAnimCircle::~CQVAnimCircle() = default;

HRGN CQVAnimCircle::MakeRegion(const RECT& r, int w, int h, float p, bool*)
{
    const float hw = p * float(w) / 2, hh = p * float(h) / 2;
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    RECT box{Trunc(float(cx) - hw), Trunc(float(cy) - hh), Trunc(float(cx) + hw), Trunc(float(cy) + hh)};
    // Scaled about the box's own centre so that the ellipse reaches the corners.
    const int bx = (box.left + box.right) / 2, by = (box.top + box.bottom) / 2;
    // 142 / 100 is just above the square root of 2, the least factor at which an ellipse encloses
    // its box's corners. A half width of 100 becomes 142. The spill beyond the picture is cut by
    // Draw's clip.
    auto grow = [](int e, int c) { return c + (e - c) * 142 / 100; };
    return CreateEllipticRgn(grow(box.left, bx), grow(box.top, by), grow(box.right, bx), grow(box.bottom, by));
}

CQVAnimDiamond::~CQVAnimDiamond() = default;

HRGN CQVAnimDiamond::MakeRegion(const RECT& r, int w, int h, float p, bool*)
{
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The points lie p times the full width and height from the centre, not half of it. At p = 0.5
    // they touch the middles of the sides, and at p = 1 the slanted edges pass through the
    // picture's corners.
    const POINT pts[4] = {{Trunc(float(cx) - p * float(w)), cy},
                          {cx, Trunc(float(cy) - p * float(h))},
                          {Trunc(float(cx) + p * float(w)), cy},
                          {cx, Trunc(float(cy) + p * float(h))}};
    return CreatePolygonRgn(pts, 4, ALTERNATE);
}

CQVAnimPlus::~CQVAnimPlus() = default;

HRGN CQVAnimPlus::MakeRegion(const RECT& r, int w, int h, float p, bool*)
{
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const float hw = p * float(w) / 2, hh = p * float(h) / 2;
    // Two bars through the centre, one full height and one full width, thicken until each covers
    // the picture.
    HRGN v = RectRegion(Trunc(float(cx) - hw), r.top, Trunc(float(cx) + hw), r.bottom);
    return UnionOf(v, RectRegion(r.left, Trunc(float(cy) - hh), r.right, Trunc(float(cy) + hh)));
}

CQVAnimSplit::~CQVAnimSplit() = default;

HRGN CQVAnimSplit::MakeRegion(const RECT& r, int w, int h, float p, bool*)
{
    const float hw = p * float(w) / 2, hh = p * float(h) / 2;
    // Directions 0 and 2 close in from two opposite edges; 1 and the default open from the middle
    // line. Either way each half travels half the size, so both finish together at p = 1.
    switch (m_direction) {
    case 0:
        return UnionOf(RectRegion(r.left, r.top, r.right, Trunc(float(r.top) + hh)),
                       RectRegion(r.left, Trunc(float(r.bottom) - hh), r.right, r.bottom));
    case 1: {
        // About the picture's own middle, wherever the picture sits on the device.
        const int mid = r.top + h / 2;
        return RectRegion(r.left, Trunc(float(mid) - hh), r.right, Trunc(float(mid) + hh));
    }
    case 2:
        return UnionOf(RectRegion(r.left, r.top, Trunc(float(r.left) + hw), r.bottom),
                       RectRegion(Trunc(float(r.right) - hw), r.top, r.right, r.bottom));
    default: {
        const int mid = r.left + w / 2;
        return RectRegion(Trunc(float(mid) - hw), r.top, Trunc(float(mid) + hw), r.bottom);
    }
    }
}

CQVAnimStrips::~CQVAnimStrips() = default;

// Cuts the picture into horizontal strips that slide in one after another, each trailing its
// neighbour by one strip height, which gives a stepped diagonal front.
HRGN CQVAnimStrips::MakeRegion(const RECT& r, int w, int h, float p, bool*)
{
    const int s = m_stripHeight = StripHeight(h);
    const int n = h / s;
    // The travel is w + h because the last strip starts up to h behind and must still cross w.
    // With w = 200, h = 100 and s = 16, the strip with lead 6 ends at r.left + 200 + 96 - 300, 4
    // pixels past the left edge, so it is fully shown.
    const int travel = Trunc(p * float(w + h));
    HRGN all = RectRegion(0, 0, 0, 0);
    // Runs to n inclusive to cover the remainder: 100 / 16 gives n = 6, and strip 6 covers rows 96
    // to 111, of which Draw's clip keeps those inside the picture.
    for (int k = 0; k <= n; ++k) {
        const int y = r.top + s * k;
        if (m_direction == 0 || m_direction == 1) {
            // Strips with a larger lead start later. Direction 0 lets the bottom strip go first,
            // direction 1 the top one; 2 and 3 do the same for strips coming from the left.
            const int lead = m_direction == 0 ? n - k : k;
            const int left = r.left + w + s * lead - travel;
            all = UnionOf(all, RectRegion(left, y, left + w + h, y + s));
        } else {
            const int lead = m_direction == 2 ? n - k : k;
            const int right = r.left + travel - s * lead;
            all = UnionOf(all, RectRegion(right - (w + h), y, right, y + s));
        }
    }
    return all;
}

CQVAnimWipe::~CQVAnimWipe() = default;

HRGN CQVAnimWipe::MakeRegion(const RECT& r, int w, int h, float p, bool*)
{
    // The edge that stays fixed is where the wipe begins: left, right, top, then bottom for the
    // default. The picture itself does not move, unlike in the peek effect.
    switch (m_direction) {
    case 0: return RectRegion(r.left, r.top, Trunc(float(r.left) + p * float(w)), r.bottom);
    case 1: return RectRegion(Trunc(float(r.right) - p * float(w)), r.top, r.right, r.bottom);
    case 2: return RectRegion(r.left, r.top, r.right, Trunc(float(r.top) + p * float(h)));
    default: return RectRegion(r.left, Trunc(float(r.bottom) - p * float(h)), r.right, r.bottom);
    }
}

CQVAnimPeekIn::~CQVAnimPeekIn() = default;

// The visible window grows from one side, or from a corner when a direction matches both a
// horizontal and a vertical test, as 4 does with left and top. It must agree with PictureOffset,
// which tests the same directions.
HRGN CQVAnimPeekIn::MakeRegion(const RECT& r, int w, int h, float p, bool*)
{
    const int pw = Trunc(p * float(w)), ph = Trunc(p * float(h));
    RECT v = r;
    const int d = m_direction;
    if (d == 0 || d == 4 || d == 6)
        v.right = r.left + pw;
    if (d == 1 || d == 5 || d == 7)
        v.left = r.right - pw;
    if (d == 2 || d == 4 || d == 5)
        v.bottom = r.top + ph;
    if (d == 3 || d == 6 || d == 7)
        v.top = r.bottom - ph;
    return RectRegion(v.left, v.top, v.right, v.bottom);
}

// Shifts the picture so that its leading edge follows the window's growing edge. For direction 0
// with w = 200 and p = 0.25 the offset is 50 - 200 = -150, so the picture's rightmost 50 columns
// fill the 50 wide window at the left. At p = 1 the offset is 0.
POINT CQVAnimPeekIn::PictureOffset(int w, int h, float p)
{
    const int d = m_direction;
    POINT o{0, 0};
    if (d == 0 || d == 4 || d == 6)
        o.x = Trunc(p * float(w) - float(w));
    if (d == 1 || d == 5 || d == 7)
        o.x = Trunc(-p * float(w) + float(w));
    if (d == 2 || d == 4 || d == 5)
        o.y = Trunc(p * float(h) - float(h));
    if (d == 3 || d == 6 || d == 7)
        o.y = Trunc(-p * float(h) + float(h));
    return o;
}

// ---- dissolve ----

CQVAnimDissolveIn::CQVAnimDissolveIn(int duration, CPSSObject* source, int reverse, int delay)
    : CQVAnimatedObject(duration, source, reverse, delay)
{
    BuildList();
}

CQVAnimDissolveIn::~CQVAnimDissolveIn()
{
    if (m_region)
        DeleteObject(m_region);
}

// Lays a grid of square blocks over the picture and shuffles it. Offsets are logical and relative
// to the picture, so Draw can place them for any dx and dy. A null source or an empty picture
// still gives one block of size 1.
void CQVAnimDissolveIn::BuildList()
{
    const int h = m_source ? std::max(m_source->GetHeight(), 0) : 0;
    const int w = m_source ? std::max(m_source->GetWidth(), 0) : 0;
    // Aims at roughly 2500 blocks whatever the size. For 1000 by 500, 500000 / 2500 + 1 = 201
    // gives blocks of 14, hence 36 rows and 72 columns, 2592 blocks. The added 1 keeps the root at
    // 1 or more for small pictures, and the 64-bit product avoids overflow.
    m_blockSize = std::max(1, int(std::sqrt(double((int64_t(h) * w) / 2500 + 1))));
    // The extra row and column cover the remainder: 35 rows of 14 reach only 490 of 500.
    const int rows = h / m_blockSize + 1, columns = w / m_blockSize + 1;
    m_blockCount = rows * columns;
    m_added = 0;
    if (m_region)
        DeleteObject(m_region);
    m_region = CreateRectRgn(0, 0, 0, 0);
    m_blocks.clear();
    m_blocks.reserve(size_t(m_blockCount));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            m_blocks.push_back(POINT{c * m_blockSize, r * m_blockSize});
    // Shuffles from the end down, so a slot is settled once i has passed it. Swapping keeps every
    // block in the list exactly once, so the full list covers the picture.
    for (int i = m_blockCount - 1; i >= 0; --i) {
        // The generator's top value gives i itself, which stays inside the list.
        const int j = std::min(RandomInRange(i), i);
        std::swap(m_blocks[size_t(i)], m_blocks[size_t(j)]);
    }
    m_built = 1;
}

// Empties the revealed region but keeps the shuffled list, so a replay dissolves in the same
// order.
void CQVAnimDissolveIn::Reset()
{
    CQVAnimatedObject::Reset();
    m_added = 0;
    if (m_region)
        DeleteObject(m_region);
    m_region = CreateRectRgn(0, 0, 0, 0);
}

void CQVAnimDissolveIn::Draw(CDC* cdc, int dx, int dy, void* paintContext)
{
    if (!cdc || !cdc->m_hDC || !m_source)
        return;
    HDC dc = cdc->m_hDC;
    if (!m_built)
        BuildList();
    const int h = m_source->GetHeight(), w = m_source->GetWidth();
    const float p = GetProgress();
    if (p < 0)
        return;
    const RECT r = DeviceRect(dc, dx, dy, w, h);
    HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    if (p < 1) {
        const float target = p * float(m_blockCount);
        // m_region lasts from frame to frame, so only blocks that became due since the previous
        // frame are mapped and added. With 2592 blocks, p = 0.25 asks for 648.
        while (float(m_added) < target && m_added < m_blockCount) {
            const POINT o = m_blocks[size_t(m_added)];
            POINT pts[2] = {{o.x + dx, o.y + dy}, {o.x + dx + m_blockSize, o.y + dy + m_blockSize}};
            LPtoDP(dc, pts, 2);
            HRGN block = CreateRectRgn(pts[0].x, pts[0].y, pts[1].x, pts[1].y);
            CombineRgn(m_region, m_region, block, RGN_OR);
            DeleteObject(block);
            ++m_added;
        }
        // The next frame starts again at the last block this one only partly reached.
        m_added = int(target);
        // Blocks in the last row and column can stick out of the picture; the intersection trims
        // them. At p = 1 this is skipped and the whole rectangle is drawn.
        CombineRgn(clip, clip, m_region, RGN_AND);
    }
    SelectClipRgn(dc, clip);
    m_source->DrawPictureFast(dc, dx, dy, paintContext);
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

// ---- spinning growth ----

CQVAnimNewFlash::CQVAnimNewFlash(int duration, CPSSObject* source, int reverse, int delay)
    : CQVAnimatedObject(duration, source, reverse, delay)
{
}

CQVAnimNewFlash::~CQVAnimNewFlash()
{
    if (m_picture)
        m_picture->Release();
    if (m_square)
        m_square->Release();
}

bool CQVAnimNewFlash::Prepare(HDC, void* paintContext)
{
    // Cleared before anything can fail, so a failed preparation is not tried again on each frame.
    // Draw checks the surfaces itself and does not use the return value.
    m_unprepared = 0;
    const int h = m_source->GetHeight(), w = m_source->GetWidth();
    if (w <= 0 || h <= 0)
        return false;
    // The side of the square is the picture's diagonal rounded up, plus 1, so the picture fits at
    // any angle. A 400 by 300 picture needs 501.
    const int d = int(std::ceil(std::sqrt(double(w) * w + double(h) * h))) + 1;
    for (ISurface** s : {&m_picture, &m_square})
        if (FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_INPROC_SERVER, qvcom::uuid_of<ISurface>(),
                                    reinterpret_cast<void**>(s))))
            *s = nullptr;
    if (!m_picture || !m_square || FAILED(m_picture->CreateSurface32(w, h)) || FAILED(m_square->CreateSurface32(d, d)))
        return false;
    HDC sdc = nullptr;
    if (FAILED(m_picture->GetDC(&sdc)) || !sdc)
        return false;
    m_source->DrawPicture(sdc, 0, 0, paintContext);
    m_picture->ReleaseDC(sdc);
    return true;
}

void CQVAnimNewFlash::Draw(CDC* cdc, int dx, int dy, void* paintContext)
{
    if (!cdc || !cdc->m_hDC || !m_source)
        return;
    // The exchange tests and takes the flag in one step. This early return must come before the
    // Clear object exists, or a skipped frame would release the flag held by the one still
    // drawing.
    if (g_flashBusy.exchange(true))
        return;
    HDC dc = cdc->m_hDC;
    struct Clear {
        ~Clear() { g_flashBusy = false; }
    } clear;
    if (m_unprepared)
        Prepare(dc, paintContext);
    LONG w = 0, h = 0, d = 0;
    // Without its two surfaces the spin shows the picture whole at the end only.
    if (!m_picture || !m_square || FAILED(m_picture->Width(&w)) || FAILED(m_picture->Height(&h)) ||
        FAILED(m_square->Width(&d))) {
        if (GetProgress() >= 1)
            m_source->DrawPictureFast(dc, dx, dy, paintContext);
        return;
    }
    const float p = GetProgress();
    if (p < 0)
        return;
    // The finished frame is a plain copy of the cached picture, with no rotation and no
    // resampling.
    if (p >= 1) {
        m_picture->StretchBlt(dc, dx, dy, w, h, 0, 0, w, h, SRCCOPY, COLORONCOLOR);
        return;
    }
    // One full turn over the run, so the picture is upright again as p reaches 1.
    const double theta = 2 * M_PI * p;
    const double cs = std::cos(theta), sn = std::sin(theta);
    const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    const int tex[4][2] = {{0, 0}, {int(0.98 * w), 0}, {int(0.98 * w), int(0.98 * h)}, {0, int(0.98 * h)}};
    TexVertex v[4];
    POINT screen[4];
    const RECT r = DeviceRect(dc, dx, dy, w, h);
    // Each corner is rotated about the picture's centre and stored twice: full size in the square,
    // and shrunk by p on the device for the clip. For 400 by 300 at p = 0.25, a quarter turn, the
    // top left corner becomes (150, -200), so v[0] is (400, 50) in the 501 square and its screen
    // offset is (37, -50).
    for (int i = 0; i < 4; ++i) {
        const double x = corners[i][0] * w, y = corners[i][1] * h;
        const double rx = x * cs - y * sn, ry = x * sn + y * cs;
        v[i] = TexVertex{int(rx + d / 2.0), int(ry + d / 2.0), tex[i][0], tex[i][1]};
        screen[i] = POINT{int(r.left + w / 2 + rx * p), int(r.top + h / 2 + ry * p)};
    }
    // White fills the square around the rotated picture; the polygon clip below keeps that margin
    // off the DC.
    m_square->ClearSurface(0xFFFFFF);
    BYTE* destDib = nullptr;
    BYTE* srcDib = nullptr;
    if (FAILED(m_square->LockBits(&destDib)) || !destDib)
        return;
    if (FAILED(m_picture->LockBits(&srcDib)) || !srcDib) {
        m_square->UnlockBits();
        return;
    }
    // The first four bytes of the locked block are the header's own size, which is the distance
    // from the header to the pixels.
    auto* dest = reinterpret_cast<uint32_t*>(destDib + Read32(destDib));
    const auto* src = reinterpret_cast<const uint32_t*>(srcDib + Read32(srcDib));
    // The two triangles share the diagonal from v[0] to v[2] and together fill the rotated
    // rectangle.
    MapTexturedTriangle(dest, d, src, w, h, v[0], v[1], v[2]);
    MapTexturedTriangle(dest, d, src, w, h, v[0], v[2], v[3]);
    m_picture->UnlockBits();
    // The growth comes from stretching the whole square down to p times its side, centred on the
    // picture: at p = 0.25 a side of 501 is drawn as 125.
    const int side = int(p * float(d));
    const int left = w / 2 + dx - side / 2, top = h / 2 + dy - side / 2;
    HRGN clip = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    HRGN quad = CreatePolygonRgn(screen, 4, ALTERNATE);
    CombineRgn(clip, clip, quad, RGN_AND);
    DeleteObject(quad);
    SelectClipRgn(dc, clip);
    auto* context = static_cast<CPSSPaintContext*>(paintContext);
    if (context && context->drawDib) {
        // The square must stay locked during this call, which reads header and pixels from
        // destDib. The null bits argument tells DrawDib that the pixels follow the header. The
        // other branch unlocks first because StretchBlt works on the surface itself.
        DrawDibDraw(context->drawDib, dc, left, top, side, side, reinterpret_cast<LPBITMAPINFOHEADER>(destDib), nullptr,
                    0, 0, d, d, 0);
        m_square->UnlockBits();
    } else {
        m_square->UnlockBits();
        m_square->StretchBlt(dc, left, top, side, side, 0, 0, d, d, SRCCOPY, COLORONCOLOR);
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

// Fills a triangle row by row, interpolating position and texture point along its edges and then
// across each row. Both images are 32-bit and bottom-up, dest being d by d. Null images, empty
// sizes and triangles without height draw nothing.
void MapTexturedTriangle(uint32_t* dest, int d, const uint32_t* src, int srcWidth, int srcHeight, TexVertex a,
                         TexVertex b, TexVertex c)
{
    if (!dest || !src || d <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    TexVertex p[3] = {a, b, c};
    // Sorted by y, p[0] to p[2] is the long edge that spans all rows, while the other side changes
    // from one short edge to the next at p[1].
    std::sort(p, p + 3, [](const TexVertex& l, const TexVertex& r) { return l.y < r.y; });
    if (p[0].y == p[2].y)
        return;
    // Position along an edge at row y, in 16.16 fixed point, with its texture point.
    struct Edge {
        int64_t x, u, v;
    };
    auto at = [](const TexVertex& from, const TexVertex& to, int y) {
        if (to.y == from.y)
            return Edge{int64_t(from.x) << 16, int64_t(from.u) << 16, int64_t(from.v) << 16};
        // 64 bits are needed: a texture distance of 400 in 16.16, times 100 rows, is already above
        // 2^31. Dividing last keeps the fraction: from x 0 at row 10 to x 6 at row 14, row 11
        // gives 1.5.
        const int64_t num = y - from.y, den = to.y - from.y;
        return Edge{(int64_t(from.x) << 16) + ((int64_t(to.x - from.x) << 16) * num) / den,
                    (int64_t(from.u) << 16) + ((int64_t(to.u - from.u) << 16) * num) / den,
                    (int64_t(from.v) << 16) + ((int64_t(to.v - from.v) << 16) * num) / den};
    };
    const int y0 = std::max(p[0].y, 0), y1 = std::min(p[2].y, d - 1);
    for (int y = y0; y <= y1; ++y) {
        Edge l = at(p[0], p[2], y);
        // From the middle vertex on the lower short edge is used. If that edge is flat, at()
        // returns p[1] itself and avoids a division by zero.
        Edge r = y < p[1].y ? at(p[0], p[1], y) : at(p[1], p[2], y);
        if (l.x > r.x)
            std::swap(l, r);
        // Adding 0x8000, half a unit in 16.16, rounds to the nearest pixel, so 1.5 becomes 2.
        const int xa = int((l.x + 0x8000) >> 16), xb = int((r.x + 0x8000) >> 16);
        // A row one pixel wide has xb equal to xa; the minimum of 1 keeps the divisions below
        // valid.
        const int span = std::max(xb - xa, 1);
        uint32_t* row = dest + size_t(d - 1 - y) * size_t(d);
        for (int x = std::max(xa, 0); x <= std::min(xb, d - 1); ++x) {
            // Counted from the unclipped start xa, so the texture stays aligned when the left part
            // of the row falls outside the square.
            const int64_t t = x - xa;
            const int u = int((l.u + ((r.u - l.u) * t) / span + 0x8000) >> 16);
            const int v = int((l.v + ((r.v - l.v) * t) / span + 0x8000) >> 16);
            // Rounding can step just past the texture's edge, so the texture point is held inside
            // the source before indexing.
            const int cu = std::clamp(u, 0, srcWidth - 1), cv = std::clamp(v, 0, srcHeight - 1);
            row[x] = src[size_t(srcHeight - 1 - cv) * size_t(srcWidth) + size_t(cu)];
        }
    }
}
