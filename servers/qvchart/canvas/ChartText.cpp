/*
 * Draws a chart part's text with GDI and translates the part's attributes into a character format,
 * a font and an alignment. Attaching or detaching the decorator re-reads the text, while each
 * render of a non-empty text rebuilds the format first, so formatting changes appear at the next
 * draw but a changed text needs a new attach. Both go through update_attributes, which refreshes
 * the shared attribute set that find then queries. The alignment is a small keyed map whose absent
 * entries fall back to a value chosen by the reader.
 */
#include "servers/qvchart/canvas/ChartText.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinBase.h"
#include "servers/qvchart/public/QVChart.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qvchart {

namespace {

constexpr LONG kAttrText = 128;
constexpr LONG kAttrWrapMode = 133;
constexpr LONG kAttrFontSize = 1100;
constexpr LONG kAttrFontWeight = 1104;
constexpr LONG kAttrItalic = 1105;
constexpr LONG kAttrUnderline = 1106;
constexpr LONG kAttrStrikeOut = 1107;
constexpr LONG kAttrFaceName = 1113;
constexpr LONG kAttrTextColour = 1114;
constexpr LONG kAttrHorizontal = 1115;
constexpr LONG kAttrVertical = 1116;
constexpr LONG kAttrTextAngle = 395; // degrees in 16.16 fixed point
constexpr LONG kKeyWrap = 0, kKeyVertical = 1, kKeyHorizontal = 2;
// What render answers when the text is empty or there is no anchor, graphics wrapper or device
// context.
constexpr qvo::result32 kNothingToDraw{2};

// Copies at most LF_FACESIZE - 1 characters and fills the rest with zeros, so a long name is cut
// but always terminated. A null face gives an empty name.
void copy_face(WCHAR (&out)[LF_FACESIZE], const char16_t* face)
{
    size_t n = 0;
    while (face && face[n] && n < LF_FACESIZE - 1) {
        out[n] = face[n];
        ++n;
    }
    std::fill(out + n, out + LF_FACESIZE, u'\0');
}

class IMP_chart_text : public qvo::O_entity_root, public I_chart_text, public qvo::I_render, public qvo::I_node {
public:
    qvo::result32 final_construct(qvo::ctx::c_ctx)
    {
        // Zeroed with the size set, so that char_format and log_font return defined values even
        // before the first update_format.
        std::memset(&m_format, 0, sizeof m_format);
        m_format.cbSize = sizeof(CHARFORMAT2W);
        std::memset(&m_font, 0, sizeof m_font);
        return qvo::ok;
    }

    // ---- I_decorator ----
    qvo::result32 attach(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_the_object> shell) override
    {
        // Held without a reference count: the object owns this decorator, and a counted pointer
        // back would keep both alive for good.
        m_object = qvo::TPtr<qvo::I_the_object, qvo::NORC>(shell.get());
        update_text(ctx);
        return qvo::ok;
    }
    qvo::result32 detach(qvo::ctx::c_ctx ctx, qvo::TPtr<qvo::I_the_object>) override
    {
        // Cleared before update_text, which then finds no object and empties both the text and the
        // attribute set.
        m_object = {};
        update_text(ctx);
        return qvo::ok;
    }
    qvo::result32 add_track_handles(qvo::ctx::c_ctx, qvo::TPtr<qvo::I_track_handle_site>) override { return qvo::ok; }
    qvo::TPtr<qvo::I_the_object> get_owner(qvo::ctx::c_ctx) override
    {
        return qvo::TPtr<qvo::I_the_object>(m_object.get());
    }
    void on_rect_changed(qvo::ctx::c_ctx, LONG*, const qvo::DRect*) override {}
    qvo::TPtr<qvo::I_entity> query_name(qvo::ctx::c_ctx, const WCHAR* name) override
    {
        if (!name || std::u16string_view(name) != u"charttext")
            return {};
        return outer_entity();
    }

    // ---- I_node ----
    qvo::TPtr<qvo::I_node> get_parent() override { return qvo::query<qvo::I_node>(get_owner(qvo::ctx::c_ctx::local())); }

    // ---- I_chart_text ----
    const std::u16string& text() const override { return m_text; }
    const CHARFORMAT2W& char_format() const override { return m_format; }
    const LOGFONTW& log_font() const override { return m_font; }
    const ALIGNMENT& alignment() const override { return m_alignment; }

    void update_format(qvo::ctx::c_ctx ctx) override
    {
        update_attributes(ctx);
        if (!m_attributes)
            return;
        std::memset(&m_format, 0, sizeof m_format);
        m_format.cbSize = sizeof(CHARFORMAT2W);
        // Default height of 200 twips, which is 10 points. The size flag stays off unless the
        // attribute is found.
        m_format.yHeight = 200;
        LONG_PTR v = 0;
        if (find(kAttrFontSize, v)) {
            m_format.dwMask |= CFM_SIZE;
            // Points to twips, 20 to a point: a size of 18 becomes 360.
            m_format.yHeight = LONG(v * 20);
        }
        if (find(kAttrTextColour, v)) {
            m_format.dwMask |= CFM_COLOR;
            m_format.crTextColor = COLORREF(v);
        }
        if (find(kAttrFontWeight, v)) {
            // Both flags are set together: the weight carries the exact number and the bold effect
            // follows it for values above 400. A weight of 400 therefore says explicitly "not
            // bold".
            m_format.dwMask |= CFM_WEIGHT | CFM_BOLD;
            if (v > 400)
                m_format.dwEffects |= CFE_BOLD;
            m_format.wWeight = WORD(v);
        }
        // One flag serves as mask and effect, because the CFM_ and CFE_ values of these three are
        // equal in the rich edit header.
        const struct {
            LONG id;
            DWORD flag;
        } effects[] = {{kAttrItalic, CFM_ITALIC}, {kAttrUnderline, CFM_UNDERLINE}, {kAttrStrikeOut, CFM_STRIKEOUT}};
        for (const auto& e : effects)
            if (find(e.id, v)) {
                m_format.dwMask |= e.flag;
                if (v > 0)
                    m_format.dwEffects |= e.flag;
            }
        m_format.dwMask |= CFM_FACE;
        // The attribute's value is a pointer to the name; a missing or null one gives Arial. The
        // face flag is set either way, so the font below always receives a name.
        copy_face(m_format.szFaceName, find(kAttrFaceName, v) && v ? reinterpret_cast<const char16_t*>(v) : u"Arial");
        // Derived once the whole format is filled in, since it reads the mask, effects, weight and
        // face.
        m_font = char_format_to_log_font(m_format);
        if (find(kAttrHorizontal, v))
            m_alignment.set_horizontal(LONG(v));
        if (find(kAttrVertical, v))
            m_alignment.set_vertical(LONG(v));
        if (find(kAttrWrapMode, v) && v != 2)
            m_alignment.set_wrap(true);
        // Exactly 90 degrees (5898240 in this fixed-point form) turns the text; render ignores
        // other angles.
        m_upright = find(kAttrTextAngle, v) && int32_t(v) == 90 * 65536;
    }

    // ---- I_render ----
    qvo::result32 render(qvo::ctx::c_ctx ctx) override
    {
        if (m_text.empty())
            return kNothingToDraw;
        update_format(ctx);
        qvo::TPtr<qvo::I_anchor> anchor = qvo::query<qvo::I_anchor>(get_owner(ctx));
        if (!anchor)
            return kNothingToDraw;
        const qvo::DRect box = anchor->get_rect(ctx);
        // A margin of 4 units, multiplied by the view scale, on each side of the box.
        const double inset = 4 * ctx.get<double>(qvo::ctx::keys::view_scale, 1.0);
        qvo::TPtr<qvo::gfx::I_old_gfx_x> gfx = ctx.entity<qvo::gfx::I_old_gfx_x>(qvo::ctx::keys::old_gfx);
        if (!gfx)
            return kNothingToDraw;
        qvo::c_variant held = gfx->get_dc(0);
        HDC dc = static_cast<HDC>(held.get<void*>(nullptr));
        // A pass without a device (a resize's render) has nothing to draw text on.
        if (!dc) {
            // The held variant goes back even when it carries no device; every return after get_dc
            // has to release it.
            gfx->release_dc(held);
            return kNothingToDraw;
        }
        SetBkMode(dc, TRANSPARENT);
        if (m_format.dwMask & CFM_COLOR)
            SetTextColor(dc, m_format.crTextColor);
        // Text is laid out in sixteenths of the box's units: advances rounded to whole chart
        // points spread small text letter by letter (and text extraction split its words).
        constexpr double kSub = 16;
        // Saved before the mode and the transforms change, so that the restore at the end undoes
        // them for whoever draws next.
        const int saved = SaveDC(dc);
        // GDI accepts a world transform only in advanced graphics mode.
        SetGraphicsMode(dc, GM_ADVANCED);
        const XFORM sub{float(1 / kSub), 0, 0, float(1 / kSub), 0, 0};
        // Left multiplication applies the 1/16 scale before the transform already in place, and
        // the rectangle below is 16 times larger to match. A left edge of 10 with an inset of 4
        // becomes 224 and still lands at 14.
        ModifyWorldTransform(dc, &sub, MWT_LEFTMULTIPLY);
        RECT r{LONG(std::lround((box.x0 + inset) * kSub)), LONG(std::lround((box.y0 + inset) * kSub)),
               LONG(std::lround((box.x1 - inset) * kSub)), LONG(std::lround((box.y1 - inset) * kSub))};
        LOGFONTW font = m_font;
        // The height is in the DC's logical units: under the renderer's transform from chart
        // points to pixels a logical unit is no pixel, and the device's pixels per inch alone
        // made every text that much larger than its size (18-point labels printed at 24).
        XFORM x{1, 0, 0, 1, 0, 0};
        double unit = 1.0 / kSub;
        // The length of the transform's vertical axis is the number of device pixels per logical
        // unit, also when the transform contains a rotation.
        if (GetWorldTransform(dc, &x))
            unit = std::hypot(double(x.eM21), double(x.eM22));
        // Written as a negated comparison so that NaN fails it too; the unit is a divisor below.
        if (!(unit > 1e-9) || !std::isfinite(unit))
            unit = 1.0 / kSub;
        // Twips to pixels, then to logical units. 18 points are 360 twips, or 24 pixels at 96 dots
        // per inch; with 4/3 pixels per chart point a unit is 1/12 pixel, giving 288, which is 18
        // times 16. The minus sign asks for character height instead of cell height.
        font.lfHeight = -LONG(std::lround(double(m_format.yHeight) * GetDeviceCaps(dc, LOGPIXELSY) / 1440.0 / unit));
        HFONT made = CreateFontIndirectW(&font);
        HGDIOBJ previous = SelectObject(dc, made);
        static constexpr UINT horizontal[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
        static constexpr UINT vertical[3] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
        // Unset alignment means centred both ways. Values outside 0 to 2 are checked before
        // indexing and fall to left and top.
        const LONG h = m_alignment.get_horizontal(1), v = m_alignment.get_vertical(1);
        const UINT hFlag = h >= 0 && h <= 2 ? horizontal[h] : DT_LEFT;
        const UINT vFlag = v >= 0 && v <= 2 ? vertical[v] : DT_TOP;
        const int length = int(m_text.size());
        // Turned a quarter to the left (reading upward): laid out across the box's height about
        // its centre.
        if (m_upright) {
            const float cx = float(r.left + r.right) / 2, cy = float(r.top + r.bottom) / 2;
            // The half sizes are swapped because the line runs along the box's height. For a box
            // 160 wide and 480 high the rectangle is -240..240 by -80..80; the turn maps x to -x
            // vertically, so the text's start at -240 lands on the bottom edge.
            const LONG halfWidth = (r.bottom - r.top) / 2, halfHeight = (r.right - r.left) / 2;
            const XFORM turn{0, -1, 1, 0, cx, cy};
            ModifyWorldTransform(dc, &turn, MWT_LEFTMULTIPLY);
            r = RECT{-halfWidth, -halfHeight, halfWidth, halfHeight};
        }
        // A text of several lines (a title of several paragraphs) is drawn line under line as
        // one block; as a single line its breaks printed as boxes.
        // The words are the chart's own (a title "Strength & Conditioning"), not a menu's: an
        // ampersand is drawn, not taken for a mnemonic that underlines the next letter.
        const bool wrap = m_alignment.get_wrap(false);
        if (!wrap && m_text.find_first_of(u"\r\n") == std::u16string::npos) {
            DrawTextW(dc, m_text.c_str(), length, &r, vFlag | hFlag | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        } else {
            // Vertical centring and bottom alignment in DrawText work only for single lines, so
            // the block is measured first and then shifted by hand. Wrapped text is clipped to its
            // measured rectangle, unwrapped text may run over.
            const UINT flags = hFlag | DT_NOPREFIX | (wrap ? DT_WORDBREAK | DT_EDITCONTROL : DT_NOCLIP);
            RECT m = r;
            DrawTextW(dc, m_text.c_str(), length, &m, flags | DT_CALCRECT);
            // With r from 0 to 480 and a measured block from 0 to 160, centring shifts by 160 and
            // bottom alignment by 320. Other values leave the block at the top.
            const LONG dy = v == 1 ? (r.top + r.bottom - m.top - m.bottom) / 2 : v == 2 ? r.bottom - m.bottom : 0;
            const LONG dx = h == 1 ? (r.left + r.right - m.left - m.right) / 2 : h == 2 ? r.right - m.right : 0;
            OffsetRect(&m, dx, dy);
            DrawTextW(dc, m_text.c_str(), length, &m, flags);
        }
        // The font must be out of the device context before it is deleted.
        SelectObject(dc, previous);
        DeleteObject(made);
        if (saved)
            RestoreDC(dc, -1);
        gfx->release_dc(held);
        return qvo::ok;
    }

private:
    // Reads the set last fetched by update_attributes, so that has to run first. The value counts
    // only when this returns true.
    bool find(LONG id, LONG_PTR& value) const
    {
        return m_attributes && m_attributes->GetAttribute(id, 1, &value) == S_OK;
    }
    void update_attributes(const qvo::ctx::c_ctx& ctx)
    {
        // Dropped first, so each early return leaves no set and every find fails, instead of
        // answering from an earlier shape.
        m_attributes.reset();
        if (!m_object)
            return;
        qvo::TPtr<qvo::I_old_shape> shape = qvo::query<qvo::I_old_shape>(m_object->get_shape2(ctx));
        if (!shape)
            return;
        qvo::TComPtr<IUnknown> set = shape->native_attributes().get<qvo::TComPtr<IUnknown>>();
        if (set)
            (void)m_attributes.query_from(set.get());
    }
    void update_text(const qvo::ctx::c_ctx& ctx)
    {
        // Emptied first: without a set, without the attribute or with a null pointer the text
        // stays empty, and render then draws nothing.
        m_text.clear();
        update_attributes(ctx);
        LONG_PTR v = 0;
        // Copies the characters, so the text does not depend on the set keeping its buffer.
        if (m_attributes && m_attributes->GetAttribute1(kAttrText, &v) == S_OK && v)
            m_text = reinterpret_cast<const char16_t*>(v);
    }

    qvo::TPtr<qvo::I_the_object, qvo::NORC> m_object; // the object owns its decorators
    std::u16string m_text;
    CHARFORMAT2W m_format;
    LOGFONTW m_font;
    ALIGNMENT m_alignment;
    bool m_upright = false;
    qvo::T_com_ptr_0<IAttributeSet> m_attributes;
};

} // namespace

ALIGNMENT::~ALIGNMENT() = default;

void ALIGNMENT::clear() { m_values.clear(); }

void ALIGNMENT::assign(const ALIGNMENT& other)
{
    clear();
    m_values = other.m_values;
}

bool ALIGNMENT::has_wrap() const
{
    auto it = m_values.find(kKeyWrap);
    return it != m_values.end() && it->second.has<ULONG>();
}

// at cannot throw here, since has_wrap has confirmed both the key and the kind.
bool ALIGNMENT::get_wrap(bool fallback) const
{
    return has_wrap() ? m_values.at(kKeyWrap).get<ULONG>() != 0 : fallback;
}

// Stored as ULONG because has_wrap asks for that kind; a LONG under this key would count as
// absent. The other two keys hold LONG.
void ALIGNMENT::set_wrap(bool wrap) { m_values[kKeyWrap] = qvo::c_variant::make<ULONG>(wrap ? 1u : 0u); }

bool ALIGNMENT::has_vertical() const
{
    auto it = m_values.find(kKeyVertical);
    return it != m_values.end() && it->second.has<LONG>();
}

LONG ALIGNMENT::get_vertical(LONG fallback) const
{
    return has_vertical() ? m_values.at(kKeyVertical).get<LONG>() : fallback;
}

// Takes any number without a range check; render checks the range when it uses it.
void ALIGNMENT::set_vertical(LONG value) { m_values[kKeyVertical] = qvo::c_variant::make<LONG>(value); }

bool ALIGNMENT::has_horizontal() const
{
    auto it = m_values.find(kKeyHorizontal);
    return it != m_values.end() && it->second.has<LONG>();
}

LONG ALIGNMENT::get_horizontal(LONG fallback) const
{
    return has_horizontal() ? m_values.at(kKeyHorizontal).get<LONG>() : fallback;
}

void ALIGNMENT::set_horizontal(LONG value) { m_values[kKeyHorizontal] = qvo::c_variant::make<LONG>(value); }

LOGFONTW char_format_to_log_font(const CHARFORMAT2W& f)
{
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof lf);
    // Twips to pixels at 96 per inch: 240 twips give -16. render replaces this height with one
    // fitted to the device.
    lf.lfHeight = -MulDiv(f.yHeight, 96, 1440);
    lf.lfWeight = (f.dwMask & CFM_BOLD) && (f.dwEffects & CFE_BOLD) ? 700 : 400;
    // Runs after the bold rule so that an explicit weight wins: bold alone gives 700, bold with a
    // weight of 600 gives 600.
    if (f.dwMask & CFM_WEIGHT)
        lf.lfWeight = f.wWeight;
    // An effect counts only when its mask bit is set as well; without the bit the format leaves it
    // undefined.
    lf.lfItalic = (f.dwMask & CFM_ITALIC) && (f.dwEffects & CFE_ITALIC) ? 1 : 0;
    lf.lfUnderline = (f.dwMask & CFM_UNDERLINE) && (f.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    lf.lfStrikeOut = (f.dwMask & CFM_STRIKEOUT) && (f.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    if (f.dwMask & CFM_FACE)
        copy_face(lf.lfFaceName, f.szFaceName);
    return lf;
}

qvo::TPtr<qvo::I_entity> create_chart_text(qvo::ctx::c_ctx ctx)
{
    // The text appears only once the decorator is attached to an object whose shape is already
    // set.
    return qvo::construct_entity<IMP_chart_text>(ctx);
}

} // namespace qvchart
