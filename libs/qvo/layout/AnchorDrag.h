// Where anchor track handles sit on an object and how dragging one changes the figure.
#pragma once

#include "libs/qvo/core/Rotation.h"
#include "platform/win/WinDef.h"

namespace qvo {

// Handle kinds: corners 0 to 3, edges 4 to 7, rotation 8.
inline constexpr LONG handle_top_left = 0;
inline constexpr LONG handle_top_right = 1;
inline constexpr LONG handle_bottom_left = 2;
inline constexpr LONG handle_bottom_right = 3;
inline constexpr LONG handle_top = 4;
inline constexpr LONG handle_left = 5;
inline constexpr LONG handle_bottom = 6;
inline constexpr LONG handle_right = 7;
inline constexpr LONG handle_rotation = 8;

// Modifier word of input events: Shift sets 0xC, Ctrl 0x3.
inline constexpr DWORD modifier_shift = 0xC;
inline constexpr DWORD modifier_ctrl = 0x3;

// The handle's point on the unturned rectangle; s is the handle scale (the rotation handle
// stands 10 s above the top edge).
DPoint handle_point(LONG kind, const DRect& r, double s);
// Half the side of the handle's visual: 3 s + 1 for corners and rotation, 3 s for edges.
double handle_half_size(LONG kind, double s);
// The handle's point turned with the object about its rectangle's centre.
DPoint handle_centre(LONG kind, const DRect& r, float angle, double s);

// The figure's new rectangle when resize handle kind (0 to 7) is dragged to p (the figure's
// coordinates) from start/start_angle. keep: keep the proportions (corner kinds only).
// False, leaving out untouched, when the result would be thinner than 0.001 on an axis or
// the proportions cannot be kept (the pointer level with the fixed corner).
bool drag_resize(LONG kind, const DRect& start, float start_angle, const DPoint& p, DWORD modifiers, bool keep,
                 DRect& out);

// The figure's angle while the rotation handle is dragged: the start angle plus the turn
// from the press point to the pointer about the start rectangle's centre.
float drag_rotate(const DRect& start, float start_angle, const DPoint& press, const DPoint& p);

} // namespace qvo
