/*
 * Changes the number format of the selected cells and names the active cell's format for the
 * ribbon's box. Run reads the active cell, builds a format holding just the parts to change, and
 * passes it through Apply to the whole selection. Gallery items branch off to ApplyGalleryItem,
 * which may call Run again with a plain command id. Gallery positions 0 to 8 are shared between
 * BoxTextId and ApplyGalleryItem, so a change to one needs the same change in the other.
 */
#include "apps/qvcalc/views/NumberFormatCommands.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/views/FormatCommands.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/NumberFormat.h"

namespace {

// 15 lies just past the largest real precision and marks a percent format, so it must not be
// counted up or down like a number of decimals.
constexpr int kMaxPrecision = 14, kPercentPrecision = 15;

// The active cell's number format as shown.
struct Active {
    int type = 0;
    int precision = 0;
};

// Here x is the column and y the row. When the cell sets its own type or number format, its whole
// format replaces the displayed one, not just the number parts; the callers here read only the
// number parts.
CSFormat ActiveFormat(const CSSpreadView& view)
{
    CSFormat f;
    view.GetDisplayFormat(view.GetActiveCell().x, view.GetActiveCell().y, f);
    // The parts the cell sets itself win over what its value suggests.
    if (const CSDoc* sheet = view.GetActiveSheet())
        if (const CSCell* c = sheet->FindCell(WORD(view.GetActiveCell().y), BYTE(view.GetActiveCell().x))) {
            CSFormat own;
            c->GetFormat(own);
            if (own.Engine().IsNFType() || own.Engine().IsNumberFormat())
                f = own;
        }
    return f;
}

Active ActiveNumber(const CSSpreadView& view)
{
    const CSFormat f = ActiveFormat(view);
    return Active{f.Engine().GetNFType(), f.Engine().GetNFPrecision()};
}

void Apply(CSSpreadView& view, const CSFormat& f) { CSFormatCommands::ApplyFormatToSelection(view, f, nullptr); }

// The defaults come from the active sheet's locale context, or from a null one when there is no
// sheet. A type of -1 leaves the type alone; only the gallery's item 7 passes one.
void ApplyDefault(CSSpreadView& view, int kind, int type = -1)
{
    CSDoc* sheet = view.GetActiveSheet();
    CCNumberFormat number;
    number.SetDefault(kind, sheet ? &sheet->ctx()->GetLCTX() : nullptr);
    CSFormat f;
    f.Engine().SetNumberFormat(number);
    if (type >= 0)
        f.Engine().SetNFType(BYTE(type));
    Apply(view, f);
}

void ApplyType(CSSpreadView& view, int type)
{
    CSFormat f;
    f.Engine().SetNFType(BYTE(type));
    Apply(view, f);
}

} // namespace

BOOL CSNumberFormatCommands::IsEnabled(const CSSpreadView& view, UINT id)
{
    // Tested before the edit mode, so the box stays enabled while a cell is being edited.
    if (id == ID_NUMBER_FORMAT_COMBO)
        return TRUE;
    if (view.GetFrameEditMode() != 0)
        return FALSE;
    const Active a = ActiveNumber(view);
    // Allows 13, which becomes 14, and stops at 14. Run repeats these limits, so a command that
    // arrives without this check still keeps to them.
    if (id == ID_S_NF_INCR_PRECISION)
        return a.precision != kPercentPrecision && a.precision <= kMaxPrecision - 1;
    if (id == ID_S_NF_DECR_PRECISION)
        return a.precision != kPercentPrecision && a.precision != 0;
    return TRUE;
}

UINT CSNumberFormatCommands::BoxTextId(const CSSpreadView& view)
{
    const CCNumberFormat& number = ActiveFormat(view).Engine().GetNumberFormat();
    // The offsets are gallery positions, not type numbers; a type without a case falls to position
    // 0.
    switch (number.GetType()) {
    case NFT_FIXED: return ID_S_NF_GALLERY_FIRST + 1;
    case NFT_CURRENCY: return ID_S_NF_GALLERY_FIRST + 2;
    case NFT_TIME: return ID_S_NF_GALLERY_FIRST + 5;
    case NFT_PERCENT: return ID_S_NF_GALLERY_FIRST + 6;
    case NFT_FRACTION: return ID_S_NF_GALLERY_FIRST + 7;
    case NFT_SCIENTIFIC: return ID_S_NF_GALLERY_FIRST + 8;
    case NFT_DATE: {
        // A date that names its month is the long one.
        bool named = false;
        // Custom patterns are compared with M folded to m: "d-MMM-yy" contains "mmm" and counts as
        // long, while "M/d/yyyy" does not and counts as short. Other dates go by their month type.
        if (number.isCustomFormat()) {
            std::u16string text = number.getFormatString().str();
            for (char16_t& c : text)
                c = c == u'M' ? u'm' : c;
            named = text.find(u"mmm") != std::u16string::npos;
        } else {
            named = number.GetMonthType() < 2;
        }
        return ID_S_NF_GALLERY_FIRST + (named ? 4 : 3);
    }
    default: return ID_S_NF_GALLERY_FIRST;
    }
}

// Items 2 and 6 go back through Run with command ids outside the gallery's range, so the two
// functions cannot call each other without end.
void CSNumberFormatCommands::ApplyGalleryItem(CSSpreadView& view, int index)
{
    switch (index) {
    case 0: ApplyType(view, 0); break;
    case 1: ApplyType(view, 1); break;
    case 2: Run(view, ID_S_NF_CURRENCY); break;
    case 3:
    case 4: {
        // The user locale's short (long) date pattern, exactly as the locale gives it.
        CCNumberFormat number;
        number.setCustomFormat(getLocaleInfo(index == 3 ? 0x1F : 0x20, 1));
        CSFormat f;
        // The custom pattern is the whole number format; setting a type after it would drop it.
        f.Engine().SetNFType(0);
        f.Engine().SetNumberFormat(number);
        Apply(view, f);
        break;
    }
    // Position and type differ from here on: item 5 sets type 6, item 7 type 4 and item 8 type 5.
    case 5: ApplyType(view, 6); break;
    case 6: Run(view, ID_S_NF_PERCENT); break;
    case 7: ApplyDefault(view, 4, 4); break;
    case 8: ApplyType(view, 5); break;
    default: break;
    }
}

bool CSNumberFormatCommands::Handles(UINT id)
{
    // Both ends belong to the range: 37437 to 37445 are the nine items 0 to 8.
    if (id >= ID_S_NF_GALLERY_FIRST && id <= ID_S_NF_GALLERY_LAST)
        return true;
    switch (id) {
    case ID_S_NF_CURRENCY: case ID_S_NF_CURRENCY2: case ID_S_NF_PERCENT: case ID_S_NF_COMMAS:
    case ID_S_NF_INCR_PRECISION: case ID_S_NF_DECR_PRECISION: case ID_S_NF_DEFAULT_CURRENCY:
    case ID_S_NF_DEFAULT_PERCENT: case ID_S_NF_DEFAULT_SCIENTIFIC: case ID_S_NF_DEFAULT_DATE:
    case ID_S_NF_DEFAULT_TIME: case ID_NUMBER_FORMAT_COMBO:
        return true;
    default:
        return false;
    }
}

BOOL CSNumberFormatCommands::Run(CSSpreadView& view, UINT id)
{
    if (!Handles(id))
        return FALSE;
    // The box's own id changes nothing; its picks arrive as gallery ids.
    if (id == ID_NUMBER_FORMAT_COMBO || !view.GetActiveSheet() || view.GetFrameEditMode() != 0)
        return TRUE;
    if (CSWorkbook* book = view.GetWorkbook())
        book->MakeFormatTablesCurrent();
    // A gallery item (its currency item is the currency command itself).
    if (id >= ID_S_NF_GALLERY_FIRST && id <= ID_S_NF_GALLERY_LAST && id != ID_S_NF_CURRENCY2) {
        // Id 37441 gives 37441 - 37437 = 4, the long date. Id 37439 would give 2, but it is kept
        // out above and handled by the switch as currency.
        ApplyGalleryItem(view, int(id - ID_S_NF_GALLERY_FIRST));
        return TRUE;
    }
    // The active cell is the reference for the whole selection: if it shows 2 decimals, one more
    // gives every selected cell 3, whatever each had before.
    const Active a = ActiveNumber(view);
    CSFormat f;
    CCCellFormat& e = f.Engine();
    switch (id) {
    case ID_S_NF_CURRENCY:
    case ID_S_NF_CURRENCY2:
        e.SetNFType(2);
        break;
    case ID_S_NF_PERCENT:
        e.SetNFType(3);
        e.SetNFPrecision(kPercentPrecision);
        break;
    // Separators need a numeric type, so a General active cell (type 0) is moved to type 1; with
    // another type the format carries just the separators.
    case ID_S_NF_COMMAS:
        e.SetNFCommas(TRUE);
        e.ClearNFType();
        if (a.type == 0)
            e.SetNFType(1);
        break;
    case ID_S_NF_INCR_PRECISION:
    case ID_S_NF_DECR_PRECISION: {
        // Type 4 is the fraction format, which has no decimals to step; it beeps and applies
        // nothing.
        if (a.type == 4) {
            ::MessageBeep(0);
            return TRUE;
        }
        const bool up = id == ID_S_NF_INCR_PRECISION;
        // Without the upper limit, 14 + 1 would store 15 and turn a count of decimals into the
        // percent marker. Without the lower one, 0 - 1 would wrap to 255 in the BYTE.
        if (a.precision == kPercentPrecision || (up && a.precision + 1 > kMaxPrecision) || (!up && a.precision == 0))
            return TRUE;
        e.ClearNFType();
        if (a.type == 0)
            e.SetNFType(1);
        e.SetNFPrecision(BYTE(a.precision + (up ? 1 : -1)));
        break;
    }
    // The default commands build and apply a format of their own, so they return here instead of
    // reaching the Apply below with f still blank.
    case ID_S_NF_DEFAULT_CURRENCY: ApplyDefault(view, 2); return TRUE;
    case ID_S_NF_DEFAULT_PERCENT: ApplyDefault(view, 3); return TRUE;
    case ID_S_NF_DEFAULT_SCIENTIFIC: ApplyDefault(view, 5); return TRUE;
    case ID_S_NF_DEFAULT_DATE: ApplyDefault(view, 7); return TRUE;
    case ID_S_NF_DEFAULT_TIME: ApplyDefault(view, 6); return TRUE;
    default: return TRUE;
    }
    Apply(view, f);
    return TRUE;
}
