// Level ids of contexts and the well-known keys of the drawing-object library.
#pragma once

#include "platform/win/WinDef.h"

namespace qvo::ctx {

inline constexpr LONG level_document = 3;
inline constexpr LONG level_sheet = 4;
inline constexpr LONG level_view = 6;
inline constexpr LONG level_none = -1;

namespace keys {
inline constexpr LONG key_event = 33;             // latest key event (window driver)
inline constexpr LONG pointer_position = 35;      // TDPoint: latest move or double click
inline constexpr LONG input = 81;                 // input dispatcher (I_input)
inline constexpr LONG document_bus = 83;          // signals::I_bus of document changes
inline constexpr LONG view_bus = 84;              // signals::I_bus of view signals
inline constexpr LONG view_scale = 85;            // double
inline constexpr LONG tool_site = 112;            // tools::I_site
inline constexpr LONG hovered = 113;              // entity under the pointer
inline constexpr LONG cursor = 114;               // void*: system cursor id
inline constexpr LONG pressed = 115;              // entity of the last press
inline constexpr LONG pressed_button = 116;       // LONG: 1 left, 2 right, 0 other
inline constexpr LONG hold_start = 117;           // TDPoint
inline constexpr LONG deferred_click = 118;       // entity
inline constexpr LONG layers_manager = 256;       // I_layers_manager
inline constexpr LONG layout_site = 257;          // I_layout_site
inline constexpr LONG old_gfx = 259;              // gfx::I_old_gfx
inline constexpr LONG text_renderer = 260;        // text::I_renderer
inline constexpr LONG signal_arg = 592;           // TDRect of a signal, or the DEvent of an action
inline constexpr LONG signal_object = 593;        // entity of an insert signal
inline constexpr LONG selection = 768;            // I_selection
inline constexpr LONG proc_pool = 1024;           // I_proc_pool
inline constexpr LONG host_entity = 1025;         // entity read by the undo functions
inline constexpr LONG undo_host = 1792;           // undo::I_host
inline constexpr LONG undo_tape = 1793;           // undo::I_tape while recording
inline constexpr LONG device_context = 32769;     // void*: HDC of the current drawing pass
inline constexpr LONG command_manager = 32852;    // the command manager
} // namespace keys

} // namespace qvo::ctx
