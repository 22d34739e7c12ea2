// The transition effects: each reveals the incoming picture over what the screen shows, frame
// by frame, through a region computed from the run's progress; the factory maps the stored
// transition types 0-30 onto them. Randomness comes from the show's own 15-bit generator.
#pragma once

#include "apps/qvshow/ui/AnimManager.h"
#include "platform/winmm/Forward.h"

#include <memory>
#include <vector>

struct IGraphics;
struct ISurface;

// What the show hands its effects with a frame: the slide area, the bounds, its graphics
// object and its DrawDib handle (the effects use only the handle).
struct CPSSPaintContext {
    RECT area{};
    float bounds[4] = {};
    IGraphics* graphics = nullptr;
    HDRAWDIB drawDib = nullptr;
};

namespace qvshow::show {
// The generator's next value, 0 to 32767.
int Random15();
void SeedRandom(unsigned seed);
// Milliseconds of a run at a speed: 1400, 800, 400, else 0.
int DurationForSpeed(int speed);
} // namespace qvshow::show

// 0 to n - 1, and n only when the generator yields 32767.
int RandomInRange(int n);

// A new effect for the type at the speed (null speed: 0 ms), revealing `source`; null above
// type 30. Type 30 picks one of 0 to 29 at each call.
std::unique_ptr<CQVAnimatedObject> CreateTransitionEffect(unsigned type, const int* speed, CPSSObject* source);

// The new picture at once.
class CQVAnimAppear final : public CQVAnimatedObject {
public:
    CQVAnimAppear(int duration, CPSSObject* source, int reverse, int delay);
    ~CQVAnimAppear() override;
    void Draw(CDC* dc, int dx, int dy, void* paintContext) override;
};

// The effects that clip the picture to one region a frame; `m_direction` picks the variant.
class CQVAnimDirectional : public CQVAnimatedObject {
public:
    CQVAnimDirectional(int direction, int duration, CPSSObject* source, int reverse, int delay);
    ~CQVAnimDirectional() override;
    void Draw(CDC* dc, int dx, int dy, void* paintContext) override;
    int Direction() const { return m_direction; }

protected:
    // The reveal region in device pixels inside R at progress p (0 <= p < 1); `outside` asks for
    // the rest of R instead. Null reveals nothing.
    virtual HRGN MakeRegion(const RECT& r, int w, int h, float p, bool* outside) = 0;
    // Where the picture is drawn (only the sliding effects move it).
    virtual POINT PictureOffset(int, int, float) { return POINT{0, 0}; }
    // Split keeps drawing through its bands at the end.
    virtual bool ClipsAtEnd() const { return false; }

    int m_direction;
};

class CQVAnimBlinds final : public CQVAnimDirectional {
public:
    using CQVAnimDirectional::CQVAnimDirectional;
    ~CQVAnimBlinds() override;

private:
    HRGN MakeRegion(const RECT& r, int w, int h, float p, bool* outside) override;
    int m_bands = 6;
};

class CQVAnimBox final : public CQVAnimDirectional {
public:
    using CQVAnimDirectional::CQVAnimDirectional;
    ~CQVAnimBox() override;

private:
    HRGN MakeRegion(const RECT& r, int w, int h, float p, bool* outside) override;
};

class CQVAnimCircle final : public CQVAnimDirectional {
public:
    using CQVAnimDirectional::CQVAnimDirectional;
    ~CQVAnimCircle() override;

private:
    HRGN MakeRegion(const RECT& r, int w, int h, float p, bool* outside) override;
};

class CQVAnimDiamond final : public CQVAnimDirectional {
public:
    using CQVAnimDirectional::CQVAnimDirectional;
    ~CQVAnimDiamond() override;

private:
    HRGN MakeRegion(const RECT& r, int w, int h, float p, bool* outside) override;
};

class CQVAnimPlus final : public CQVAnimDirectional {
public:
    using CQVAnimDirectional::CQVAnimDirectional;
    ~CQVAnimPlus() override;

private:
    HRGN MakeRegion(const RECT& r, int w, int h, float p, bool* outside) override;
};

class CQVAnimSplit final : public CQVAnimDirectional {
public:
    using CQVAnimDirectional::CQVAnimDirectional;
    ~CQVAnimSplit() override;

private:
    HRGN MakeRegion(const RECT& r, int w, int h, float p, bool* outside) override;
    bool ClipsAtEnd() const override { return true; }
};

class CQVAnimStrips final : public CQVAnimDirectional {
public:
    using CQVAnimDirectional::CQVAnimDirectional;
    ~CQVAnimStrips() override;
    // H / 14 + 1 for a picture H pixels high.
    static int StripHeight(int h) { return h / 14 + 1; }

private:
    HRGN MakeRegion(const RECT& r, int w, int h, float p, bool* outside) override;
    int m_stripHeight = 0;
};

class CQVAnimWipe final : public CQVAnimDirectional {
public:
    using CQVAnimDirectional::CQVAnimDirectional;
    ~CQVAnimWipe() override;

private:
    HRGN MakeRegion(const RECT& r, int w, int h, float p, bool* outside) override;
};

// Directions 0 left, 1 right, 2 top, 3 bottom, 4 top-left, 5 top-right, 6 bottom-left,
// 7 bottom-right: the edge or corner the picture slides in from.
class CQVAnimPeekIn final : public CQVAnimDirectional {
public:
    using CQVAnimDirectional::CQVAnimDirectional;
    ~CQVAnimPeekIn() override;

private:
    HRGN MakeRegion(const RECT& r, int w, int h, float p, bool* outside) override;
    POINT PictureOffset(int w, int h, float p) override;
};

// Square blocks in a shuffled order kept for replays.
class CQVAnimDissolveIn final : public CQVAnimatedObject {
public:
    CQVAnimDissolveIn(int duration, CPSSObject* source, int reverse, int delay);
    ~CQVAnimDissolveIn() override;
    void Draw(CDC* dc, int dx, int dy, void* paintContext) override;
    void Reset() override;

    int BlockSize() const { return m_blockSize; }
    int BlockCount() const { return m_blockCount; }
    const std::vector<POINT>& Blocks() const { return m_blocks; }

private:
    void BuildList();

    std::vector<POINT> m_blocks;
    int m_blockCount = 0;
    int m_blockSize = 1;
    int m_added = 0;
    HRGN m_region = nullptr;
    BYTE m_built = 0;
};

// The picture spins one turn while it grows from the centre.
class CQVAnimNewFlash final : public CQVAnimatedObject {
public:
    CQVAnimNewFlash(int duration, CPSSObject* source, int reverse, int delay);
    ~CQVAnimNewFlash() override;
    void Draw(CDC* dc, int dx, int dy, void* paintContext) override;

private:
    bool Prepare(HDC dc, void* paintContext);

    ISurface* m_picture = nullptr;
    ISurface* m_square = nullptr;
    BYTE m_unprepared = 1;
};

// Fills the triangle a-b-c of a d x d 32-bit buffer from the source buffer (stride in pixels)
// by affine mapping of the texture points, nearest texel; rows and spans are clipped to the
// destination, texels to the source. Both buffers hold bottom-up rows, as locked DIBs do.
struct TexVertex {
    int x, y, u, v;
};
void MapTexturedTriangle(uint32_t* dest, int d, const uint32_t* src, int srcWidth, int srcHeight, TexVertex a,
                         TexVertex b, TexVertex c);
