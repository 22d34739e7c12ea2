#include "apps/qvcalc/formatdlg/CellFormatDialog.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/mfcui/DialogControls.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/NumberFormat.h"

CSCellFormatDialog::CSCellFormatDialog(UINT caption, cells::CTX* ctx, CWnd* parent, int pageSet)
    : CXHelpPropertySheet(caption, parent), m_number(ctx ? *ctx : m_ownContext), m_pageSet(pageSet), m_ctx(ctx)
{
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~DWORD(PSH_HASHELP);
    // The fixed page order.
    if (pageSet & CSPAGE_NUMBER)
        AddPage(&m_number);
    if (pageSet & CSPAGE_ALIGNMENT)
        AddPage(&m_alignment);
    if (pageSet & CSPAGE_FONT)
        AddPage(&m_font);
    if (pageSet & CSPAGE_BORDER)
        AddPage(&m_border);
    if (pageSet & CSPAGE_FILL)
        AddPage(&m_fill);
    if (pageSet & CSPAGE_ATTRIBUTES)
        AddPage(&m_attributes);
}

CSCellFormatDialog::~CSCellFormatDialog() = default;

int& CSCellFormatDialog::LastPageIndex()
{
    static int index = 0;
    return index;
}

void CSCellFormatDialog::LoadFormat(DWORD mixed, const CSFormat& format, const CCCellValue& sample)
{
    m_format = &format;
    m_mixed = mixed;
    m_number.InitData(format.Engine().GetNumberFormat(), (mixed & 0x800000u) == 0);
    if (sample.IsNumber())
        m_number.SetValue(sample.GetDouble());
    m_alignment.LoadFromFormat(format, mixed);
    m_font.LoadFromFormat(format);
    m_border.LoadFromFormat(format, mixed);
    m_attributes.LoadFromFormat(format.Engine(), WORD(mixed >> 23));
    const CSCellFormat& r = format.Record();
    m_fill.colour = r.IsSet(CSCF_BACKGROUND) ? DWORD(PaletteIndexToRGB(r.background) & 0xFFFFFF) : CSCOLOR_NONE;
}

void CSCellFormatDialog::LoadStyle(const CSFormat& style)
{
    if (m_pageSet == 0)
        return;
    m_number.InitData(style.Engine().GetNumberFormat(), TRUE);
    m_alignment.LoadFromStyle(style);
    m_font.LoadFromStyle(style);
    m_border.LoadFromFormat(style, m_mixed);
    m_attributes.LoadFromFormat(style.Engine(), WORD(m_mixed >> 23));
    const CSCellFormat& r = style.Record();
    if (r.IsSet(CSCF_BACKGROUND)) {
        m_fill.colour = DWORD(PaletteIndexToRGB(r.background) & 0xFFFFFF);
        m_fill.chosen = true;
    } else {
        m_fill.colour = CSCOLOR_NONE;
    }
}

void CSCellFormatDialog::ExtractFormat(CSFormat& result, CSFormat& inner, CCNumberFormat& scratch)
{
    result.ClearAttributes(0xFFFFFFFFu);
    result.Record().flags &= 0xFDE00000u;
    result.Record().extra = 0;
    if (m_pageSet != 0) {
        m_alignment.WriteToFormat(result);
        m_font.WriteToFormat(result);
        m_border.WriteOuterToFormat(result);
        m_border.WriteInnerToFormat(inner);
        m_attributes.WriteToFormat(result.Engine());
        if (m_number.ExtractData(scratch))
            result.Engine().SetNumberFormat(scratch);
    }
    // Only a choice on the fill page changes the fill: a selection whose fills differ loads as
    // no colour and must keep them when another page's change is applied.
    CSCellFormat& r = result.Record();
    if (!m_fill.chosen)
        return;
    if (m_fill.colour == CSCOLOR_NONE) {
        r.flags |= CSCF_NOFILL;
        r.flags &= ~CSCF_BACKGROUND;
    } else {
        r.SetBackground(NearestAppPaletteIndex(COLORREF(m_fill.colour)));
    }
}

bool CSCellFormatDialog::HasInnerBorders(const CSFormat& inner)
{
    const CSCellFormat& r = inner.Record();
    if (!(r.flags & 0x1E00))
        return false;
    const DWORD b = r.borders;
    const unsigned packed = (b & 7) | ((b >> 8) & 7) << 4 | ((b >> 16) & 7) << 8 | ((b >> 24) & 7) << 12;
    return packed != 0;
}

BOOL CSCellFormatDialog::OnInitDialog()
{
    const BOOL r = CXHelpPropertySheet::OnInitDialog();
    const int last = LastPageIndex();
    if (last >= 0 && last < GetPageCount())
        SetActivePage(last);
    return r;
}

BOOL CSCellFormatDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A sheet inside another dialog is cancelled with that dialog: ended alone, it left the
    // dialog empty on the screen.
    if (LOWORD(wParam) == IDCANCEL && m_hWnd && (GetStyle() & WS_CHILD))
        if (HWND owner = ::GetParent(m_hWnd)) {
            ::PostMessageW(owner, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return TRUE;
        }
    return CXHelpPropertySheet::OnCommand(wParam, lParam);
}

BOOL CSCellFormatDialog::DestroyWindow()
{
    if (m_hWnd)
        LastPageIndex() = GetActiveIndex();
    return CXHelpPropertySheet::DestroyWindow();
}
