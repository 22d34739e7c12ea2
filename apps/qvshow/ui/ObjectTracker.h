// The tracker of the selected objects: their handles on screen, what a point hits, and the moves
// and resizes a drag makes. Objects follow the pointer live; the end of a drag records every
// change as one undo step and a cancel puts the boxes back.
#pragma once

#include "apps/qvshow/doc/Geometry.h"
#include "platform/gdi/GdiTypes.h"

#include <vector>

class CPTool;
class CPSlideObject;

// A pointer event handed to the tracker: the slide point, the key flags (MK_SHIFT keeps the
// aspect ratio, MK_CONTROL resizes about the centre) and the hit code (-1 lets the tracker
// decide from the point).
struct CPTrackInfo {
    float x = 0, y = 0;
    UINT modifiers = 0;
    int mode = 0;
    int hit = -1;
};

// A click on the tracker: the hit pair, the point, the key flags and the kind (0 left press,
// 1 right press, 2 left double-click).
struct CPClickInfo {
    int hit = -1;
    CPSlideObject* object = nullptr;
    float x = 0, y = 0;
    UINT flags = 0;
    int kind = 0;
};

class CPObjectTracker {
public:
    // Handles 0-7 are those of CRectTracker (corners, then edges); 9 the body of a selected
    // object; 13 the band just outside its outline.
    enum : int { kHitNothing = -1, kHitBody = 9, kHitBand = 13 };
    // BeginTrack's answers.
    enum : int { kMoving = 0, kResizing = 1, kRefused = 2 };
    // Pixels around an outline that still take a press.
    static constexpr int kBandPixels = 4;

    explicit CPObjectTracker(CPTool& tool);
    ~CPObjectTracker();
    CPObjectTracker(const CPObjectTracker&) = delete;
    CPObjectTracker& operator=(const CPObjectTracker&) = delete;

    int HitTest(float x, float y) const;
    // The code and the selected object that answers it (topmost first).
    int HitTestEx(float x, float y, CPSlideObject** object) const;
    // 0 when the click was handled: a double-click on a selected object's body activates it;
    // a press on an empty placeholder's body fills it (text kinds on any click, content kinds
    // on a double-click; not with Shift or Ctrl).
    int OnClick(const CPClickInfo& info);
    // kMoving or kResizing when a drag starts; kRefused when the press hit nothing of the
    // selection.
    int BeginTrack(const CPTrackInfo& info);
    void Track(const CPTrackInfo& info);
    // Records the drag as one undo step; answers whether anything changed.
    bool EndTrack(const CPTrackInfo& info);
    void CancelTrack();
    bool IsTracking() const { return m_tracking; }
    // The resize cursor of a handle under the point; 0 elsewhere.
    int GetCursor(float x, float y) const;
    // The handles of every selected object.
    void DrawTrackers(HDC dc) const;
    // The outlines of the objects a drag changes.
    void DrawTracking(HDC dc) const;

private:
    int OnPlaceholderClick(const CPClickInfo& info);
    bool PressesIntoText(const CPClickInfo& info) const;
    int ActivateAtPress(const CPClickInfo& info);
    RECT DeviceBox(CPSlideObject* object) const;
    POINT ToDevice(float x, float y) const;
    void Forget();

    CPTool& m_tool;
    std::vector<CPSlideObject*> m_tracked; // one reference each while tracking
    bool m_tracking = false;
    int m_handle = -1;
    RectF m_from{};
    float m_startX = 0, m_startY = 0;
};
