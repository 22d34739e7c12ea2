/*
 * Draws a shape, its hot style and a label in one turned rectangle, and draws the bare shape as a
 * ghost elsewhere. init sets the state that draw and the ghost operations read; track_hover flips
 * the hot flag and asks for a redraw. Label buffers are copied on the way in and out, so a
 * caller's buffer is not shared with the gadget.
 */
#include "libs/qvo/layout/LabelledGadget.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/gfx/OldGfx.h"
#include "libs/qvo/layout/FixedGadget.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/text/Renderer.h"

#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

namespace qvo::implementations {

// Defined here, like the destructor, because the header just declares I_buff, and releasing the
// label pointers needs the complete type.
BASE_labelled_gadget::BASE_labelled_gadget() = default;

BASE_labelled_gadget::~BASE_labelled_gadget() = default;

void BASE_labelled_gadget::init(const DRect& rect, TPtr<I_shape> shape, const arg::I_buff* text)
{
    m_rect = rect;
    m_angle = 0;
    m_shape = shape;
    m_text = smart_pointer<arg::I_buff>(text ? text->clone() : nullptr);
}

result32 BASE_labelled_gadget::draw(ctx::c_ctx c)
{
    // The frame pops the transform on every way out.
    D_draw_frame frame;
    frame.open(c, m_rect, m_rect, m_angle);
    if (m_shape) {
        m_shape->set_bounds(c, m_rect);
        m_shape->render(c);
        if (m_hot)
            m_shape->draw_mode(c, gadgets::style_hot);
    }
    draw_label(c);
    return ok;
}

void BASE_labelled_gadget::draw_label(const ctx::c_ctx& c)
{
    if (!m_rich_text && !m_text)
        return;
    TPtr<text::I_renderer> renderer = c.entity<text::I_renderer>(ctx::keys::text_renderer);
    if (!renderer)
        return;
    TPtr<gfx::I_old_gfx> surface = c.entity<gfx::I_old_gfx>(ctx::keys::old_gfx);
    // The renderer gets ordered corners even when m_rect has them swapped: (10, 8, 2, 4) becomes
    // (2, 4, 10, 8).
    const DRect box = normalized(m_rect);
    if (m_rich_text)
        renderer->render_rtf(c, surface, &box, text::align_middle, m_rich_text.get());
    else
        renderer->render_text(c, surface, &box, text::align_middle, m_text.get());
}

// Moving and scaling are left to the frame, and m_rect stays as it is: (0, 0, 10, 10) onto the
// target (100, 100, 120, 120) draws the shape at twice its size. The label is left out.
void BASE_labelled_gadget::draw_ghost(const ctx::c_ctx& c, const DRect& target, float angle, LONG style)
{
    if (!m_shape)
        return;
    D_draw_frame frame;
    frame.open(c, target, m_rect, angle);
    // The shape may not have been drawn yet: it gets the gadget's rectangle first, which the
    // transform maps onto the target.
    m_shape->set_bounds(c, m_rect);
    m_shape->draw_mode(c, style);
}

void BASE_labelled_gadget::draw_wraith(ctx::c_ctx c)
{
    draw_ghost(c, m_rect, m_angle, gadgets::style_normal);
}

void BASE_labelled_gadget::draw_wraith_at(ctx::c_ctx c, const DRect& target, float angle)
{
    draw_ghost(c, target, angle, gadgets::style_normal);
}

void BASE_labelled_gadget::draw_wraith_like(ctx::c_ctx c, TPtr<I_anchor> like)
{
    if (!m_shape || !like)
        return;
    const float angle = like->get_angle(c);
    const DRect rect = like->get_rect(c);
    draw_wraith_at(c, rect, angle);
}

void BASE_labelled_gadget::draw_hint(ctx::c_ctx c)
{
    draw_ghost(c, m_rect, m_angle, gadgets::style_hot);
}

c_variant BASE_labelled_gadget::hit_object(ctx::c_ctx c, const DPoint& p)
{
    return is_hit(c, p) ? c_variant::of_entity(outer_entity()) : c_variant();
}

result32 BASE_labelled_gadget::track_hover(const ctx::c_ctx& c, LONG action)
{
    if (action == action_enter || action == action_leave) {
        m_hot = action == action_enter;
        signals::fire_view_change(c);
    }
    return action_unrecognised;
}

void BASE_labelled_gadget::put_text(const WCHAR* text)
{
    if (!text) {
        m_text = {};
        return;
    }
    const std::u16string_view s(text);
    // Keeps the byte count below within UINT32: the longest accepted text has 2147483646
    // characters and needs 4294967294 bytes.
    if (s.size() > (UINT32{0xFFFFFFFF} - 2) / 2)
        throw std::length_error("gadget label too long");
    // Two bytes for each character and two for the terminating zero, so "abc" takes 8; the copy
    // below brings the zero along.
    const auto bytes = static_cast<UINT32>(2 * s.size() + 2);
    smart_pointer<arg::I_buff> b(arg::create_buff(nullptr, bytes, true));
    if (!b)
        throw std::bad_alloc();
    std::memcpy(b->data(), text, bytes);
    // Assigned last, so that a throw above leaves the previous label in place.
    m_text = b;
}

void BASE_labelled_gadget::put_rich_text(const arg::I_buff* rtf)
{
    m_rich_text = smart_pointer<arg::I_buff>(rtf ? rtf->clone() : nullptr);
}

arg::I_buff* BASE_labelled_gadget::copy_text() const
{
    return m_text ? m_text->clone() : nullptr;
}

arg::I_buff* BASE_labelled_gadget::copy_rich_text() const
{
    return m_rich_text ? m_rich_text->clone() : nullptr;
}

} // namespace qvo::implementations
