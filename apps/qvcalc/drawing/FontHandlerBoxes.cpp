// The font handler's boxes and colour controls: the name and size boxes show the selected text
// objects' font and apply what is typed or chosen; the colour controls show the remembered font
// colour of the frame and apply it or a newly chosen one.
#include "apps/qvcalc/drawing/FontHandler.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvow/cmd/TextFormatCommands.h"
#include "platform/mfc/CString.h"
#include "platform/richedit/public/RichEdit.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlComboBox.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT kFontNameBox = 42307;
constexpr UINT kFontSizeBox = 42308;
constexpr UINT kFontColourButton = 40064;
constexpr UINT kFontColourPopup = 37433;
constexpr UINT kFontColourGrid = 40209;

// The structure's size tells the receiver which version of the format it gets, so it has to be set
// before any use. The mask starts at zero, so the format names no attribute until the caller sets
// a bit and the matching field.
CHARFORMAT2W NewCharFormat()
{
    CHARFORMAT2W f{};
    f.cbSize = sizeof f;
    return f;
}

// Sets the colour a colour control shows; other controls are left alone.
void ShowColour(CXTPControl* control, COLORREF colour)
{
    // A null control fails all three casts and passes through without effect, so callers need not
    // test it first.
    if (auto* popup = dynamic_cast<CXTPControlPopupColor*>(control))
        popup->SetColor(colour);
    else if (auto* button = dynamic_cast<CXTPControlButtonColor*>(control))
        button->SetColor(colour);
    else if (auto* grid = dynamic_cast<CXTPControlColorSelector*>(control))
        grid->SetColor(colour);
}

} // namespace

bool HANDLER_font::IsBoxOrColourCommand(UINT id)
{
    return id == kFontNameBox || id == kFontSizeBox || id == kFontColourButton || id == kFontColourPopup ||
           id == kFontColourGrid;
}

// The boxes ask the selected objects first and stop when none answers. The colour controls ask no
// object: they need only the frame data of the owner window, and enable themselves here.
void HANDLER_font::OnBoxUpdate(UINT id, CCmdUI& ui)
{
    CXTPControl* control = CXTPControl::FromUI(&ui);
    if (id == kFontNameBox || id == kFontSizeBox) {
        CHARFORMAT2W now = NewCharFormat();
        if (!Fire(qvo::cmd::kind_query, qvo::cmd_text_char_format, &now))
            return;
        auto* box = dynamic_cast<CXTPControlComboBox*>(control);
        // A box that has the focus may hold a half-typed entry, which an update would overwrite,
        // so it keeps its text.
        if (!box || box->HasFocus())
            return;
        if (id == kFontNameBox) {
            CHARFORMAT2W face = NewCharFormat();
            // The face name counts only when its mask bit is set in the answer; otherwise the box
            // keeps the text it has.
            if (Fire(qvo::cmd::kind_query, qvo::cmd_text_char_format, &face) && (face.dwMask & CFM_FACE)) {
                // The last element is forced to zero so that making the string cannot run past the
                // end of the array.
                face.szFaceName[LF_FACESIZE - 1] = 0;
                box->SetEditText(CString(face.szFaceName));
            }
        } else if (now.dwMask & CFM_SIZE) {
            char text[16];
            // The height is in twips, twenty to the point: 240 is shown as "12".
            std::snprintf(text, sizeof text, "%i", int(now.yHeight / 20));
            box->SetEditText(CString(text));
        }
        return;
    }
    const CSFrameData* data = CSFrameData::FromWindow(m_owner);
    if (!data)
        return;
    ui.Enable(TRUE);
    // The frame remembers a palette index, not a colour, so it is converted before the control can
    // show it.
    ShowColour(control, PaletteIndexToRGB(data->m_fontColorIndex));
}

void HANDLER_font::OnBoxCommand(UINT id)
{
    // The boxes take their values through their notices; only the button applies.
    if (id != kFontColourButton)
        return;
    const CSFrameData* data = CSFrameData::FromWindow(m_owner);
    if (!data)
        return;
    CHARFORMAT2W apply = NewCharFormat();
    // With only the colour bit set, the text keeps its face, size and other attributes.
    apply.dwMask = CFM_COLOR;
    apply.crTextColor = PaletteIndexToRGB(data->m_fontColorIndex);
    Fire(qvo::cmd::kind_execute, qvo::cmd_text_char_format, &apply);
}

void HANDLER_font::OnBoxNotify(UINT id, CXTPControl* control)
{
    CHARFORMAT2W apply = NewCharFormat();
    if (id == kFontNameBox || id == kFontSizeBox) {
        const auto* box = dynamic_cast<const CXTPControlComboBox*>(control);
        if (!box)
            return;
        const CString text = box->GetEditText();
        if (id == kFontNameBox) {
            apply.dwMask = CFM_FACE;
            // At most 31 characters are copied, which leaves room for the closing zero: a name of
            // 40 characters is cut to its first 31.
            const int n = std::min(text.GetLength(), LF_FACESIZE - 1);
            std::copy_n(text.GetString(), n, apply.szFaceName);
            apply.szFaceName[n] = 0;
        } else {
            const auto* sizes = dynamic_cast<const CXTPControlSizeComboBox*>(box);
            // A box that is not a size box gives -1 and so leaves by the same test as text that is
            // no size. A valid size is already in twips, the unit of the format's height: 11
            // points arrive as 220.
            const int twips = sizes ? sizes->GetTwipSize() : -1;
            // Text that is no size changes nothing.
            if (twips <= 0)
                return;
            apply.dwMask = CFM_SIZE;
            apply.yHeight = twips;
        }
        Fire(qvo::cmd::kind_execute, qvo::cmd_text_char_format, &apply);
        return;
    }
    if (id != kFontColourPopup && id != kFontColourGrid)
        return;
    CSFrameData* data = CSFrameData::FromWindow(m_owner);
    if (!data)
        return;
    // The remembered colour stands when the control is neither a grid nor a popup, or when the
    // grid reports -1, its value for no colour.
    COLORREF colour = PaletteIndexToRGB(data->m_fontColorIndex);
    if (const auto* grid = dynamic_cast<const CXTPControlColorSelector*>(control)) {
        if (grid->GetColor() != COLORREF(-1))
            colour = grid->GetColor();
    }
    else if (const auto* popup = dynamic_cast<const CXTPControlPopupColor*>(control))
        colour = popup->GetColor();
    // The frame keeps the nearest palette entry while the text below gets the chosen colour
    // itself. The button's next command therefore applies the palette's colour, which need not be
    // identical.
    data->m_fontColorIndex = NearestAppPaletteIndex(colour);
    apply.dwMask = CFM_COLOR;
    apply.crTextColor = colour;
    Fire(qvo::cmd::kind_execute, qvo::cmd_text_char_format, &apply);
}
