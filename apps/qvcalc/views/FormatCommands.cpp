/*
 * Carries out the cell formatting commands on the selection of a view. Run builds a CSFormat that
 * flags just the attributes to change, taking the direction of a toggle from the active cell, and
 * ApplyFormatToSelection puts it on the selected ranges and refreshes the view and its controls.
 * The ApplyFrame methods do the same with the size, face or colour held in the frame's editing
 * data, and font changes also go to an open cell editor. Borders share one current look, held by
 * CurrentBorderFormat, which supplies their styles and colours. IsEnabled and CheckState answer
 * for menus and toolbars from the same cell state.
 */
#include "apps/qvcalc/views/FormatCommands.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/formatdlg/FrameHelpers.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/CellEdit.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"
#include "support/qvtool/commandbars/ControlComboBox.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The active cell's display format: what toggles and check marks read.
CSFormat Current(const CSSpreadView& view)
{
    CSFormat f;
    view.GetDisplayFormat(view.GetActiveCell().x, view.GetActiveCell().y, f);
    return f;
}

// Whether the active cell sets its horizontal alignment itself (the sheet's default does not count).
bool OwnHAlign(const CSSpreadView& view)
{
    // Without a sheet or a stored cell, own stays as constructed and sets no alignment, so none of
    // the horizontal alignment commands shows a mark.
    CSFormat own;
    if (const CSDoc* sheet = view.GetActiveSheet())
        if (const CSCell* c = sheet->FindCell(WORD(view.GetActiveCell().y), BYTE(view.GetActiveCell().x)))
            c->GetFormat(own);
    return own.Record().IsSet(CSCF_HALIGN);
}

// The index serves three layouts at once: the byte of the side in borders, its bit in extra and
// the shift of its style flag. Every id not named here counts as the bottom side, so pass border
// ids only.
int SideOf(UINT id)
{
    switch (id) {
    case ID_S_FORMAT_BORDER_LEFT: return 0;
    case ID_S_FORMAT_BORDER_TOP: return 1;
    case ID_S_FORMAT_BORDER_RIGHT: return 2;
    default: return 3;
    }
}

// The step list: whole point sizes, one a line, ascending.
std::vector<int> SizeSteps()
{
    CString text;
    text.LoadString(10164);
    std::vector<int> out;
    int value = 0;
    bool digits = false;
    // The pass at the text's length acts as a closing line break, so the last step counts even
    // when the string does not end in one.
    for (int i = 0; i <= text.GetLength(); ++i) {
        const char16_t c = i < text.GetLength() ? text[i] : u'\n';
        if (c >= u'0' && c <= u'9') {
            value = value * 10 + (c - u'0');
            digits = true;
            // The cap stops a long run of digits from overflowing: the largest value before it is
            // 100000 * 10 + 9, well within an int.
            if (value > 100000)
                value = 100000;
        } else if (c == u'\n') {
            // A line without digits adds nothing, so blank lines never become a step of 0. Other
            // characters, the carriage return among them, are passed over.
            if (digits)
                out.push_back(value);
            value = 0;
            digits = false;
        }
    }
    return out;
}

// Passes a font change on to the text being edited, which has its own window and is not reached by
// formatting the cells. Does nothing unless the frame is in an edit mode and its active editor is
// a cell editor with a live window.
void EditorTakesFont(CSSpreadView& view, const CSFormat& format)
{
    CSFrameData* data = view.GetFrameData();
    if (!data || data->GetEditMode() == 0)
        return;
    if (auto* cell = dynamic_cast<CSCellEdit*>(data->GetActiveEditor()); cell && cell->m_hWnd)
        cell->ApplyFontFormat(format);
}

} // namespace

// The common end of the formatting commands here. The format goes to the cells and the outline,
// which may be null, to the border of the ranges. Without an active sheet nothing happens; without
// a range list the view and the controls are still refreshed.
void CSFormatCommands::ApplyFormatToSelection(CSSpreadView& view, const CSFormat& format, const CSFormat* outline)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet)
        return;
    if (CSWorkbook* book = view.GetWorkbook())
        book->MakeFormatTablesCurrent();
    // A copy of the selection: applying a format may refresh the view's ranges.
    if (const std::unique_ptr<CSRangeNode> list = view.CopyRangeList())
        sheet->ApplyFormatToRegions(*list, format, outline);
    view.Invalidate(TRUE);
    view.UpdateFormatControls(1);
}

// One format for the whole program, built on the first call and handed out by reference, so a
// change made through it shows in every later border command.
CSFormat& CSFormatCommands::CurrentBorderFormat()
{
    static CSFormat current = [] {
        CSFormat f;
        f.Record().flags |= CSCF_BORDERS;
        // One byte a side, left in the lowest, then top, right and bottom. The low three bits of
        // each hold the style and the bits above them the colour, so this is style 2 with colour 0
        // on all four sides.
        f.Record().borders = 0x02020202;
        return f;
    }();
    return current;
}

void CSFormatCommands::ApplyBorderPreset(CSSpreadView& view, int preset)
{
    if (preset < 0 || preset > 11)
        return;
    // A reference into the shared look, not a copy; the presets read it and do not change it.
    const CSCellFormat& current = CurrentBorderFormat().Record();
    // Both formats give all eight border parts: style 0 with the current colour of the side.
    auto prepared = [&] {
        CSFormat f;
        CSCellFormat& r = f.Record();
        r.flags |= CSCF_BORDERS;
        r.borders = 0;
        // The colour sits above the three style bits. Colour 5 on the right side (2) gives 5 << 3
        // = 0x28, moved up 16 bits to 0x00280000.
        for (int side = 0; side < 4; ++side)
            r.borders |= DWORD(current.GetBorderColor(side) << 3) << (8 * side);
        r.extra = 0;
        return f;
    };
    CSFormat outline = prepared(), cells = prepared();
    // Replaces the three style bits of one side and leaves its colour and the other sides alone.
    // Style 2 on the bottom side (3) clears 0x07000000 and sets 0x02000000; doubled also sets bit
    // 3 of extra, which is 8.
    auto setSide = [&](CSFormat& f, int side, int style, bool doubled) {
        CSCellFormat& r = f.Record();
        r.borders = (r.borders & ~(DWORD(7) << (8 * side))) | (DWORD(style & 7) << (8 * side));
        if (doubled)
            r.extra = BYTE(r.extra | (1 << side));
    };
    auto currentStyle = [&](int side) { return current.GetBorderStyle(side); };
    enum { L, T, R, B };
    // Sides a preset does not name keep style 0 from prepared, and the border flags are set for
    // all of them. Preset 0 therefore gives the outline a bottom line and also takes away its
    // left, top and right ones.
    switch (preset) {
    case 0: setSide(outline, B, currentStyle(B), false); break;
    case 1: setSide(outline, L, currentStyle(L), false); break;
    case 2: setSide(outline, R, currentStyle(R), false); break;
    case 3: setSide(outline, T, currentStyle(T), false); break;
    case 4: setSide(outline, L, currentStyle(L), false); setSide(outline, R, currentStyle(R), false); break;
    case 5: setSide(outline, T, currentStyle(T), false); setSide(outline, B, currentStyle(B), false); break;
    case 6: setSide(outline, B, currentStyle(B), true); break;
    case 7: setSide(outline, T, currentStyle(T), false); setSide(outline, B, currentStyle(B), true); break;
    case 8: for (int side = 0; side < 4; ++side) setSide(cells, side, 1, false); break;
    case 9: for (int side = 0; side < 4; ++side) setSide(outline, side, currentStyle(side), false); break;
    case 10: for (int side = 0; side < 4; ++side) setSide(outline, side, 1, true); break;
    default: break; // 11: style 0 everywhere
    }
    // A fresh CSFormat flags nothing, so the part a preset is not about is left unchanged. Preset
    // 8 works on the cells alone and 0 to 10 otherwise on the outline alone; 11 keeps both, so
    // style 0 reaches the inner and the outer sides.
    if (preset == 8)
        outline = CSFormat();
    else if (preset != 11)
        cells = CSFormat();
    ApplyFormatToSelection(view, cells, &outline);
}

void CSFormatCommands::ApplyOutlineBorder(CSSpreadView& view)
{
    CSFormat outline;
    CSCellFormat& r = outline.Record();
    // Just the style flags are set, so the zero colour bits in borders are not offered as a colour
    // change, unlike with the presets, which give the colours too.
    r.flags |= CSCF_LEFTSTYLE | CSCF_TOPSTYLE | CSCF_RIGHTSTYLE | CSCF_BOTTOMSTYLE;
    r.borders = 0x01010101;
    r.extra = 0;
    ApplyFormatToSelection(view, CSFormat(), &outline);
}

// Finds the neighbouring step in the ascending list, and 0 when there is none. With steps 8, 10
// and 12, a current 10 gives 12 or 8, a current 11 gives 12 or 10, and 8 made smaller gives 0. A
// size between two steps thus lands on a step first.
int CSFormatCommands::NextFontSize(int current, bool larger)
{
    const std::vector<int> steps = SizeSteps();
    if (larger) {
        for (int s : steps)
            if (s > current)
                return s;
        return 0;
    }
    int below = 0;
    for (int s : steps) {
        if (s >= current)
            return below;
        below = s;
    }
    // The list ended before a size not smaller than the current one.
    return 0;
}

void CSFormatCommands::ApplyFrameFontSize(CSSpreadView& view)
{
    CSFrameData* data = view.GetFrameData();
    // 0 stands for no size and 255 for sizes that differ across the selection; neither may be
    // written to the cells.
    if (!data || data->m_fontSize == 0 || data->m_fontSize == 255)
        return;
    CSFormat f;
    // Joins the two stored parts again: 8 and 10 give 8 * 20 + 10 = 170 twentieths, or 8.5 points.
    // The cap keeps a bad fraction from raising the whole size.
    f.Record().SetSizeTwips(data->m_fontSize * 20 + std::min<int>(data->m_fontSizeTwentieths, 19));
    ApplyFormatToSelection(view, f, nullptr);
    EditorTakesFont(view, f);
}

void CSFormatCommands::ApplyFrameFontName(CSSpreadView& view)
{
    CSFrameData* data = view.GetFrameData();
    // A negative id means no font is chosen. Index 0 is a real font and passes.
    if (!data || data->m_fontId < 0)
        return;
    CSFormat f;
    f.Record().flags |= CSCF_FONT;
    f.Record().fontIndex = data->m_fontId;
    ApplyFormatToSelection(view, f, nullptr);
    EditorTakesFont(view, f);
}

void CSFormatCommands::ApplyFrameTextColor(CSSpreadView& view)
{
    CSFrameData* data = view.GetFrameData();
    if (!data)
        return;
    CSFormat f;
    // The mask keeps the low six bits, so the index handed on lies between 0 and 63.
    f.Record().SetTextColor(data->m_fontColorIndex & 0x3F);
    ApplyFormatToSelection(view, f, nullptr);
    EditorTakesFont(view, f);
}

void CSFormatCommands::ApplyFrameFillColor(CSSpreadView& view)
{
    CSFrameData* data = view.GetFrameData();
    if (!data)
        return;
    const BYTE index = data->m_fillColorIndex;
    // Automatic comes with the top byte set: the cells lose their own fill.
    const COLORREF rgb = GetPickerColorRGB(index);
    CSFormat f;
    // NOFILL and a background index exclude each other here: the automatic colour removes the
    // fill, and any other is matched to the nearest palette entry, since cells store an index and
    // not an RGB value.
    if (rgb & 0xFF000000u)
        f.Record().flags |= CSCF_NOFILL;
    else
        f.Record().SetBackground(NearestAppPaletteIndex(rgb));
    ApplyFormatToSelection(view, f, nullptr);
    // The editor paints its own background, so it needs the colour separately. It gets the picked
    // RGB itself, not the palette match, and the top byte is masked off because it is a marker and
    // not part of the colour.
    if (data->GetEditMode() != 0)
        if (auto* cell = dynamic_cast<CSCellEdit*>(data->GetActiveEditor()); cell && cell->m_hWnd)
            cell->SetBackgroundColor(rgb & 0x00FFFFFFu);
}

// Reads leading digits after optional spaces and ignores the rest: " 12pt" gives 12 and "10.7"
// gives 10. Text without a leading digit, "0.5" and "300" return FALSE and leave the cells
// untouched.
BOOL CSFormatCommands::ApplyTypedFontSize(CSSpreadView& view, std::u16string_view text)
{
    // Whole points of a decimal number; the fraction is cut off.
    int points = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool any = false;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Capping at each digit keeps a long number from overflowing, and the capped value is
        // still far beyond the range accepted below.
        points = std::min(points * 10 + (text[i] - u'0'), 100000);
        any = true;
    }
    // Beyond the record's byte a size is refused like 0, never cut to its low byte.
    if (!any || points < 1 || points > 255)
        return FALSE;
    CSFormat f;
    f.Record().flags |= CSCF_SIZE;
    f.Record().size = BYTE(points);
    ApplyFormatToSelection(view, f, nullptr);
    EditorTakesFont(view, f);
    return TRUE;
}

void CSFormatCommands::ExecuteFontBox(CSSpreadView& view, UINT id, CXTPControl* control, LRESULT* result)
{
    auto* box = dynamic_cast<CXTPControlComboBox*>(control);
    // The dynamic_cast also answers null for a null control, so a command that arrives without a
    // combo box ends here.
    if (!box || box->GetType() != xtpControlComboBox)
        return;
    const CString text = box->GetEditText();
    const std::u16string_view typed(text.GetString(), size_t(text.GetLength()));
    if (id == ID_FONTSIZE_COMBO) {
        // The result is set only when a size was applied; after refused text it keeps the caller's
        // value.
        if (ApplyTypedFontSize(view, typed) && result)
            *result = 1;
        return;
    }
    if (typed.empty())
        return;
    // The typed text must name a font in the application's list; an unknown name beeps and no
    // format is applied.
    const short index = FindFontIndexByName(typed);
    if (index < 0) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    CSFormat f;
    f.Record().flags |= CSCF_FONT;
    f.Record().fontIndex = index;
    ApplyFormatToSelection(view, f, nullptr);
    EditorTakesFont(view, f);
}

// Alignment and wrap are off while a cell is edited. Lock and hide are also off on a protected
// sheet, where edit source is off too but stays available during editing. Any other id, even one
// that is no formatting command, counts as enabled.
BOOL CSFormatCommands::IsEnabled(const CSSpreadView& view, UINT id)
{
    const bool editing = view.GetFrameEditMode() != 0;
    const CSDoc* sheet = view.GetActiveSheet();
    const bool locked = sheet && sheet->IsProtected();
    switch (id) {
    case ID_S_HALIGN_LEFT: case ID_PARA_LEFT: case ID_S_HALIGN_CENTER: case ID_PARA_CENTER:
    case ID_S_HALIGN_RIGHT: case ID_PARA_RIGHT: case ID_S_VALIGN_TOP: case ID_PREZ_VERTICAL_TOP:
    case ID_S_VALIGN_CENTER: case ID_PREZ_VERTICAL_CENTER: case ID_S_VALIGN_BOTTOM:
    case ID_PREZ_VERTICAL_BOTTOM: case ID_S_WRAP:
        return !editing;
    case ID_S_LOCK:
    case ID_S_HIDE:
        return !locked && !editing;
    case ID_S_EDITSOURCE:
        return !locked;
    default:
        return TRUE;
    }
}

// Answers 1 for checked, 0 for unchecked and -1 for an id that has no check state, such as the
// colour and font box commands. The marks follow the active cell, whatever the rest of the
// selection holds.
int CSFormatCommands::CheckState(const CSSpreadView& view, UINT id)
{
    const CSFormat f = Current(view);
    const CSCellFormat& r = f.Record();
    const bool hSet = OwnHAlign(view);
    switch (id) {
    // A style bit counts only together with its flag, because the flag tells whether the record
    // sets the attribute at all.
    case ID_S_FONT_BOLD: case ID_FONT_BOLD: return (r.IsSet(CSCF_BOLD) && (r.style & 1)) ? 1 : 0;
    case ID_S_FONT_ITALIC: case ID_FONT_ITALIC: return (r.IsSet(CSCF_ITALIC) && (r.style & 2)) ? 1 : 0;
    case ID_S_FONT_UNDERLINE: case ID_FONT_UNDERLINE: return (r.IsSet(CSCF_UNDERLINE) && (r.style & 4)) ? 1 : 0;
    case ID_S_FONT_STRIKEOUT: case ID_FONT_STRIKE: return (r.IsSet(CSCF_STRIKEOUT) && (r.style & 8)) ? 1 : 0;
    // The value alone is not enough: 0 means left, so without hSet a cell that never chose an
    // alignment could show as left aligned.
    case ID_S_HALIGN_LEFT: case ID_PARA_LEFT: return (hSet && r.GetHAlign() == 0) ? 1 : 0;
    case ID_S_HALIGN_CENTER: case ID_PARA_CENTER: return (hSet && r.GetHAlign() == 1) ? 1 : 0;
    case ID_S_HALIGN_RIGHT: case ID_PARA_RIGHT: return (hSet && r.GetHAlign() == 2) ? 1 : 0;
    case ID_S_VALIGN_TOP: case ID_PREZ_VERTICAL_TOP: return (r.GetVAlign() == 0) ? 1 : 0;
    case ID_S_VALIGN_CENTER: case ID_PREZ_VERTICAL_CENTER: return (r.GetVAlign() == 1) ? 1 : 0;
    case ID_S_VALIGN_BOTTOM: case ID_PREZ_VERTICAL_BOTTOM: return (r.GetVAlign() == 2) ? 1 : 0;
    case ID_S_WRAP: return ((r.alignment & 0x10) != 0) ? 1 : 0;
    case ID_S_LOCK: return f.Engine().IsLocked() ? 1 : 0;
    case ID_S_HIDE: return f.Engine().IsHidden() ? 1 : 0;
    case ID_S_EDITSOURCE: return f.Engine().IsEditSourceOn() ? 1 : 0;
    case ID_S_FORMAT_HIDEERROR: return f.Engine().IsErrorHidden() ? 1 : 0;
    case ID_S_FORMAT_HIDEZERO: return f.Engine().IsZeroHidden() ? 1 : 0;
    // The size steps never show a mark, whatever an item shared with them had.
    case ID_S_FORMAT_FONT_SIZE_INCREASE: case ID_FONT_SIZE_PLUS: case ID_S_FORMAT_FONT_SIZE_DECREASE:
    case ID_FONT_SIZE_MINUS:
        return 0;
    // A side shows checked where its toggle would take it away.
    case ID_S_FORMAT_BORDER_LEFT: case ID_S_FORMAT_BORDER_TOP: case ID_S_FORMAT_BORDER_RIGHT:
    case ID_S_FORMAT_BORDER_BOTTOM:
        return r.GetBorderStyle(SideOf(id)) == 1 ? 1 : 0;
    default: return -1;
    }
}

BOOL CSFormatCommands::IsChecked(const CSSpreadView& view, UINT id) { return CheckState(view, id) == 1; }

// Lists the same ids as the switch in Run. A command added to one needs adding to the other.
bool CSFormatCommands::Handles(UINT id)
{
    switch (id) {
    case ID_S_FONT_BOLD: case ID_FONT_BOLD: case ID_S_FONT_ITALIC: case ID_FONT_ITALIC:
    case ID_S_FONT_UNDERLINE: case ID_FONT_UNDERLINE: case ID_S_FONT_STRIKEOUT: case ID_FONT_STRIKE:
    case ID_S_HALIGN_LEFT: case ID_PARA_LEFT: case ID_S_HALIGN_CENTER: case ID_PARA_CENTER:
    case ID_S_HALIGN_RIGHT: case ID_PARA_RIGHT: case ID_S_VALIGN_TOP: case ID_PREZ_VERTICAL_TOP:
    case ID_S_VALIGN_CENTER: case ID_PREZ_VERTICAL_CENTER: case ID_S_VALIGN_BOTTOM: case ID_PREZ_VERTICAL_BOTTOM:
    case ID_S_WRAP: case ID_S_LOCK: case ID_S_HIDE: case ID_S_EDITSOURCE: case ID_S_FORMAT_HIDEERROR:
    case ID_S_FORMAT_HIDEZERO: case ID_S_FORMAT_FONT_SIZE_INCREASE: case ID_FONT_SIZE_PLUS:
    case ID_S_FORMAT_FONT_SIZE_DECREASE: case ID_FONT_SIZE_MINUS: case ID_FONTSIZE_COMBO: case ID_FONTNAME_COMBO:
    case ID_S_TEXT_COLOR: case ID_S_FILL_COLOR: case ID_S_FORMAT_BORDER_LEFT: case ID_S_FORMAT_BORDER_TOP:
    case ID_S_FORMAT_BORDER_RIGHT: case ID_S_FORMAT_BORDER_BOTTOM: case ID_S_FORMAT_BORDER_NOBORDER:
        return true;
    default:
        return false;
    }
}

// Returns TRUE when the id is a command of this class, even if it was disabled or ended in a beep,
// and FALSE for an unknown id or when there is no active sheet.
BOOL CSFormatCommands::Run(CSSpreadView& view, UINT id)
{
    CSDoc* sheet = view.GetActiveSheet();
    if (!sheet)
        return FALSE;
    if (CSWorkbook* book = view.GetWorkbook())
        book->MakeFormatTablesCurrent();
    const CSFormat current = Current(view);
    const CSCellFormat& cur = current.Record();
    CSFormat f;
    CSCellFormat& rec = f.Record();
    bool takesFont = false;
    switch (id) {
    // The new state is the opposite of the active cell's and goes to the whole selection, so a mix
    // of bold and plain cells becomes uniform. takesFont makes an open editor follow.
    case ID_S_FONT_BOLD: case ID_FONT_BOLD: rec.SetBold(!IsChecked(view, id)); takesFont = true; break;
    case ID_S_FONT_ITALIC: case ID_FONT_ITALIC: rec.SetItalic(!IsChecked(view, id)); takesFont = true; break;
    case ID_S_FONT_UNDERLINE: case ID_FONT_UNDERLINE: rec.SetUnderline(!IsChecked(view, id)); takesFont = true; break;
    case ID_S_FONT_STRIKEOUT: case ID_FONT_STRIKE: rec.SetStrikeout(!IsChecked(view, id)); takesFont = true; break;
    // Alignments are set, not toggled: choosing left on a left-aligned cell leaves it left.
    case ID_S_HALIGN_LEFT: case ID_PARA_LEFT: rec.SetHAlign(0); break;
    case ID_S_HALIGN_CENTER: case ID_PARA_CENTER: rec.SetHAlign(1); break;
    case ID_S_HALIGN_RIGHT: case ID_PARA_RIGHT: rec.SetHAlign(2); break;
    case ID_S_VALIGN_TOP: case ID_PREZ_VERTICAL_TOP: rec.SetVAlign(0); break;
    case ID_S_VALIGN_CENTER: case ID_PREZ_VERTICAL_CENTER: rec.SetVAlign(1); break;
    case ID_S_VALIGN_BOTTOM: case ID_PREZ_VERTICAL_BOTTOM: rec.SetVAlign(2); break;
    case ID_S_WRAP: rec.SetWrap(!(cur.alignment & 0x10)); break;
    case ID_S_LOCK: f.Engine().SetLock(!current.Engine().IsLocked()); break;
    case ID_S_HIDE: f.Engine().SetHide(!current.Engine().IsHidden()); break;
    case ID_S_EDITSOURCE: f.Engine().SetEditSource(!current.Engine().IsEditSourceOn()); break;
    case ID_S_FORMAT_HIDEERROR: f.Engine().SetHideError(!current.Engine().IsErrorHidden()); break;
    case ID_S_FORMAT_HIDEZERO: f.Engine().SetHideZero(!current.Engine().IsZeroHidden()); break;
    case ID_S_FORMAT_FONT_SIZE_INCREASE: case ID_FONT_SIZE_PLUS:
    case ID_S_FORMAT_FONT_SIZE_DECREASE: case ID_FONT_SIZE_MINUS: {
        // A cell without a size of its own steps from the application's default size; a stored 0
        // is treated the same way.
        const int size = cur.IsSet(CSCF_SIZE) && cur.size ? cur.size : CSAppSettings::Get().fontSize;
        const int next = NextFontSize(size, id == ID_S_FORMAT_FONT_SIZE_INCREASE || id == ID_FONT_SIZE_PLUS);
        // 0 means there is no further step, and a step over 255 does not fit the record's byte.
        // Both beep and leave the cells alone.
        if (next <= 0 || next > 255) {
            ::MessageBeep(MB_ICONWARNING);
            return TRUE;
        }
        rec.flags |= CSCF_SIZE;
        rec.size = BYTE(next);
        ApplyFormatToSelection(view, f, nullptr);
        view.UpdateFormatControls(8);
        return TRUE;
    }
    case ID_FONTSIZE_COMBO: ApplyFrameFontSize(view); return TRUE;
    case ID_FONTNAME_COMBO: ApplyFrameFontName(view); return TRUE;
    case ID_S_TEXT_COLOR: ApplyFrameTextColor(view); return TRUE;
    case ID_S_FILL_COLOR: ApplyFrameFillColor(view); return TRUE;
    case ID_S_FORMAT_BORDER_LEFT: case ID_S_FORMAT_BORDER_TOP:
    case ID_S_FORMAT_BORDER_RIGHT: case ID_S_FORMAT_BORDER_BOTTOM: {
        const int side = SideOf(id);
        // Style 1 is taken away; anything else becomes the current border look's style.
        const int style = cur.GetBorderStyle(side) == 1 ? 0 : CurrentBorderFormat().Record().GetBorderStyle(side);
        CSFormat outline;
        CSCellFormat& o = outline.Record();
        // Relies on the four style flags being consecutive bits in the order left, top, right,
        // bottom. Only this side's style is flagged, so the other sides and the colours are not
        // part of the change.
        o.flags |= DWORD(CSCF_LEFTSTYLE) << side;
        o.borders = DWORD(style) << (8 * side);
        o.extra = 0;
        // f is still empty here: the line goes to the outline of the ranges and the cells inside
        // get no change.
        ApplyFormatToSelection(view, f, &outline);
        return TRUE;
    }
    // Goes to the cells with no outline, and clears the colours along with the styles because
    // CSCF_BORDERS covers both.
    case ID_S_FORMAT_BORDER_NOBORDER:
        rec.flags |= CSCF_BORDERS;
        rec.borders = 0;
        rec.extra = 0;
        break;
    default:
        return FALSE;
    }
    // Checked after the switch, so a disabled command has built a format that is simply dropped.
    // The cases that return inside the switch do not pass this check.
    if (!IsEnabled(view, id))
        return TRUE;
    ApplyFormatToSelection(view, f, nullptr);
    if (takesFont)
        EditorTakesFont(view, f);
    return TRUE;
}
