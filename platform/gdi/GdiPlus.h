// The least of GDI+ that the suite calls: start-up and shut-down with a token, and drawing an
// enhanced metafile into a rectangle of a DC (over PlayEnhMetaFile).
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

enum CombineMode {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
};

enum DebugEventLevel {
    DebugEventLevelFatal = 0,
    DebugEventLevelWarning = 1,
};

typedef void(WINAPI* DebugEventProc)(DebugEventLevel level, char* message);
typedef Status(WINAPI* NotificationHookProc)(ULONG_PTR* token);
typedef void(WINAPI* NotificationUnhookProc)(ULONG_PTR token);

struct GdiplusStartupInput {
    UINT32 GdiplusVersion;
    DebugEventProc DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;

    GdiplusStartupInput(DebugEventProc debugEventCallback = nullptr, BOOL suppressBackgroundThread = FALSE,
                        BOOL suppressExternalCodecs = FALSE)
        : GdiplusVersion(1), DebugEventCallback(debugEventCallback),
          SuppressBackgroundThread(suppressBackgroundThread), SuppressExternalCodecs(suppressExternalCodecs)
    {
    }
};

struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;
};

class Rect {
public:
    Rect() : X(0), Y(0), Width(0), Height(0) {}
    Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
    INT X, Y, Width, Height;
};

// Pictures GDI+ can draw; only metafiles are needed here.
class Image {
public:
    virtual ~Image();
    Status GetLastStatus() const { return m_lastStatus; }

protected:
    Image() = default;
    Status m_lastStatus = Ok;
};

class Metafile : public Image {
public:
    // Draws the handle's picture; with deleteEmf the metafile is deleted with this object.
    // A null handle gives InvalidParameter from GetLastStatus.
    explicit Metafile(HENHMETAFILE hEmf, BOOL deleteEmf = FALSE);
    ~Metafile() override;
    Metafile(const Metafile&) = delete;
    Metafile& operator=(const Metafile&) = delete;
    HENHMETAFILE Handle() const { return m_emf; }

private:
    HENHMETAFILE m_emf;
    BOOL m_delete;
};

// Drawing on a DC. The DC's state is saved at construction and restored at destruction.
class Graphics {
public:
    // GdiplusNotInitialized from GetLastStatus when GDI+ is not started.
    explicit Graphics(HDC hdc);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Status SetPageUnit(Unit unit);
    Unit GetPageUnit() const { return m_unit; }
    // The clip is given in page units; Replace drops the clip the DC had.
    Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
    Status ResetClip();
    // Plays a metafile so that its picture frame fills the rectangle (page units).
    Status DrawImage(Image* image, const Rect& rect);
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status GetLastStatus() const { return m_lastStatus; }

private:
    RECT toDevice(const Rect& r) const;
    Status result(Status s);

    HDC m_hdc;
    int m_saved = 0;
    Unit m_unit = UnitDisplay;
    Status m_lastStatus = Ok;
};

} // namespace Gdiplus

// InvalidParameter without a token or input; UnsupportedGdiplusVersion unless the version is 1;
// with SuppressBackgroundThread the output must be given (its hooks are filled). Each start-up
// gives a new token; GDI+ stays started while a token is outstanding.
Gdiplus::Status WINAPI GdiplusStartup(ULONG_PTR* token, const Gdiplus::GdiplusStartupInput* input,
                                      Gdiplus::GdiplusStartupOutput* output);
// An unknown or already shut-down token is ignored.
void WINAPI GdiplusShutdown(ULONG_PTR token);

// Number of start-ups not yet shut down.
size_t GdiplusActiveTokenCountForTesting();
