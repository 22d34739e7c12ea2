// The signal senders: view and document change notifications sent on the context's buses.
#pragma once

#include "libs/qvo/ctx/Context.h"

namespace qvo::signals {

inline constexpr LONG code_view_change = 0x80100;
inline constexpr LONG code_cursor_change = 0x80101;
inline constexpr LONG code_doc_change = 0x80300;
inline constexpr LONG code_doc_change_objects_pose = 0x80301;
inline constexpr LONG code_show_context_menu = 0x80302;
inline constexpr LONG code_insert_object = 0x80400;
inline constexpr LONG code_change_sel_root = 0x80500;
inline constexpr LONG code_tracking_started = 0x88000;
inline constexpr LONG code_tracking_ended = 0x88001;

// Every sender answers failed (-1) and sends nothing when its bus is missing.
result32 fire_view(ctx::c_ctx ctx, LONG code);
result32 fire_view_change(ctx::c_ctx ctx);
// The parameter is the rectangle's address, valid during the call only.
result32 fire_view_change(ctx::c_ctx ctx, const DRect& rect);
result32 fire_cursor_change(ctx::c_ctx ctx);
result32 fire_doc_change(ctx::c_ctx ctx);
result32 fire_doc_change_objects_pose(ctx::c_ctx ctx, TPtr<I_entity> object);
result32 fire_show_context_menu(ctx::c_ctx ctx);
result32 fire_insert_object(ctx::c_ctx ctx, const DRect& rect, TPtr<I_entity> object);
result32 fire_signal_change_sel_root(ctx::c_ctx ctx, TPtr<I_entity> root);

} // namespace qvo::signals
