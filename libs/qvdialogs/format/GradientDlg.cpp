/*
 * Edits a gradient as a style, one of its variants, a one- or two-colour mode and a pair of
 * colours, with small pictures of the variants in a grid. User actions write to the page's set,
 * and GeneratePreview copies the needed attributes into a second set, m_preview, writes each
 * variant there and draws it to a bitmap. m_style, m_styleChosen and m_oneColour are the state the
 * handlers share. The set comes through SetAttributeSet, and ReinitDialog then matches its values
 * against the style table. Each WriteVariant is followed by SetShadeType, because the table knows
 * only the two-colour mode.
 */
#include "libs/qvdialogs/format/GradientDlg.h"

#include "libs/qvctrls/setup/LangMan.h"
#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleCtl.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/ScrollBar.h"
#include "platform/win/WFormat.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace QVComDlg {

namespace {

constexpr LONG kFillType = 384, kFillColour = 385, kFillBackColour = 387, kShadeType = 412, kFocus = 396;
// The order must match the values of a Variant, since WriteVariant and ReinitDialog pair the two
// by index. Index 2 is the shade type, which ReinitDialog handles apart.
constexpr LONG kShadeIds[8] = {384, 396, 412, 395, 397, 399, 398, 400};
constexpr LONG kPreviewInit = 3000, kPreviewDraw = 3007, kShapeBooleans = 831;
// The two differ only in bit 0x80, which marks the one-colour mode: 0x4000000B | 0x80 =
// 0x4000008B.
constexpr INT kTwoColours = 0x4000000B, kOneColour = 0x4000008B;
constexpr LONG_PTR kColour1Scheme = 0x08000004, kColour2Scheme = 0x08000000;
constexpr int IDC_ONE = 55100, IDC_TWO = 55101, IDC_LABEL1 = 55005, IDC_LABEL2 = 55008, IDC_COLOUR1 = 55066,
              IDC_COLOUR2 = 55067, IDC_SHADE = 55098, IDC_DARK = 55103, IDC_LIGHT = 55102, IDC_PLACE = 55088,
              IDC_GRID = 10023, IDC_BALANCE_TEXT = 55104, IDC_BALANCE = 55099, IDC_FIRST_STYLE = 55070,
              IDC_LAST_STYLE = 55075;
constexpr INT kOne = 65536, kHalf = 32768;

// Angles are fixed-point with 16 fraction bits: -90 becomes -90 * 65536 = -5898240. The shift is
// done unsigned so that no negative number is shifted.
constexpr INT Degrees(int d) { return INT(UINT(d) << 16); }

constexpr CGradientDlg::Variant V(INT type, INT focus, INT angle, INT l, INT r, INT t, INT b)
{
    return {type, focus, kTwoColours, angle, l, r, t, b};
}

} // namespace

// A variant's position is also its grid cell, so reordering a row changes what a click writes. The
// last style fills two places, and its count of 2 keeps the search and the preview away from the
// empty ones.
const CGradientDlg::Style CGradientDlg::kStyles[6] = {
    {55070,
     {V(7, 100, 0, 0, kOne, 0, 0), V(7, 0, 0, 0, kOne, 0, 0), V(7, 50, 0, 0, kOne, 0, 0), V(7, -50, 0, 0, kOne, 0, 0)},
     4},
    {55071,
     {V(7, 100, Degrees(-90), 0, kOne, 0, 0), V(7, 0, Degrees(-90), 0, kOne, 0, 0),
      V(7, -50, Degrees(-90), 0, kOne, 0, 0), V(7, 50, Degrees(-90), 0, kOne, 0, 0)},
     4},
    {55072,
     {V(7, 100, Degrees(-135), 0, kOne, 0, 0), V(7, 0, Degrees(-135), 0, kOne, 0, 0),
      V(7, -50, Degrees(-135), 0, kOne, 0, 0), V(7, 50, Degrees(-135), 0, kOne, 0, 0)},
     4},
    {55073,
     {V(7, 0, Degrees(-45), 0, kOne, 0, 0), V(7, 100, Degrees(-45), 0, kOne, 0, 0),
      V(7, -50, Degrees(-45), 0, kOne, 0, 0), V(7, 50, Degrees(-45), 0, kOne, 0, 0)},
     4},
    {55074,
     {V(5, 100, Degrees(-90), 0, 0, 0, 0), V(5, 100, Degrees(-90), kOne, kOne, 0, 0),
      V(5, 100, Degrees(-90), 0, 0, kOne, kOne), V(5, 100, Degrees(-90), kOne, kOne, kOne, kOne)},
     4},
    {55075,
     {V(6, 100, Degrees(-135), kHalf, kHalf, kHalf, kHalf), V(6, 0, Degrees(-135), kHalf, kHalf, kHalf, kHalf),
      Variant{}, Variant{}},
     2},
};

CGradientDlg::CGradientDlg(CWnd* parent)
    : CFillPage(IDD, nullptr, parent, {55260, 55261, 55262, 55263, 55264, 55265, 55266, 55267}, false)
{
    // If the preview set cannot be created m_preview stays null; the page still works, and
    // DrawGradientInHBMP returns null pictures.
    if (SUCCEEDED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                                   reinterpret_cast<void**>(&m_preview))) &&
        m_preview)
        m_preview->SetAttribute(kPreviewInit, 0);
    else
        m_preview = nullptr;
}

CGradientDlg::~CGradientDlg()
{
    if (m_preview)
        m_preview->Release();
}

COLORREF CGradientDlg::Shade(COLORREF colour, int d)
{
    // A negative d scales the channel towards 0, a positive one mixes it with 255; d must lie
    // within -255 to 255. With d = -255 every channel becomes 0; with d = 245 a channel of 100
    // becomes (100 * 10 + 255 * 245) >> 8 = 247. The shift divides by 256, so even d = 0 turns 200
    // into 199.
    auto channel = [d](int x) {
        return d < 0 ? (x * (d + 255)) >> 8 : (x * (255 - d) + 255 * d) >> 8;
    };
    return RGB(channel(GetRValue(colour)), channel(GetGValue(colour)), channel(GetBValue(colour)));
}

void CGradientDlg::ShowColourControls(bool one)
{
    for (int id : {IDC_LABEL1, IDC_COLOUR1})
        ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_SHOW);
    for (int id : {IDC_DARK, IDC_LIGHT, IDC_SHADE})
        ::ShowWindow(::GetDlgItem(m_hWnd, id), one ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_LABEL2, IDC_COLOUR2})
        ::ShowWindow(::GetDlgItem(m_hWnd, id), one ? SW_HIDE : SW_SHOW);
}

BOOL CGradientDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_colour1.SubclassDlgItem(IDC_COLOUR1, this);
    m_colour2.SubclassDlgItem(IDC_COLOUR2, this);
    CRect place;
    if (CWnd* placeholder = GetDlgItem(IDC_PLACE)) {
        placeholder->GetWindowRect(&place);
        // GetWindowRect gives screen coordinates, but the grid is created as a child and is placed
        // in client coordinates.
        ScreenToClient(&place);
        placeholder->ShowWindow(SW_HIDE);
    }
    m_grid.Create(u"", WS_CHILD | WS_VISIBLE, place, this, IDC_GRID);
    ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_SHADE), SB_CTL, 0, 50, FALSE);
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_SHADE), SB_CTL, 50, TRUE);
    ::SetScrollRange(::GetDlgItem(m_hWnd, IDC_BALANCE), SB_CTL, 0, 100, FALSE);
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_BALANCE), SB_CTL, 50, TRUE);
    InitTransparencyRows();
    return result;
}

void CGradientDlg::SetShadeType(IAttributeSet* set)
{
    // Must come after WriteVariant, which puts the two-colour value from the table into the same
    // attribute.
    if (set)
        set->SetAttribute(kShadeType, m_oneColour ? kOneColour : kTwoColours);
}

void CGradientDlg::WriteVariant(IAttributeSet* set, int variant)
{
    // A cell outside 0 to 3, such as -1 for no selection, writes nothing.
    if (!set || variant < 0 || variant >= 4)
        return;
    for (int i = 0; i < 8; ++i)
        set->SetAttribute(kShadeIds[i], m_style->variants[variant][size_t(i)]);
}

int CGradientDlg::ReinitDialog()
{
    if (!m_pSet)
        return 1;
    LONG_PTR v1 = -1, v2 = -1;
    Read(kFillColour, v1);
    Read(kFillBackColour, v2);
    COLORREF c1 = COLORREF(Resolve(kFillColour, v1)), c2 = COLORREF(Resolve(kFillBackColour, v2));
    // Two equal colours would leave no visible gradient, so the second picker shows white, or
    // black when the first is white. Only the shown colour changes at this point, not the set.
    if (c1 == c2)
        c2 = c1 == RGB(255, 255, 255) ? RGB(0, 0, 0) : RGB(255, 255, 255);
    m_colour1.SetColour(c1);
    m_colour2.SetColour(c2);

    Variant read{};
    for (int i = 0; i < 8; ++i) {
        LONG_PTR v = -1;
        Read(kShadeIds[i], v);
        read[size_t(i)] = INT(v);
    }
    const INT shadeType = read[2];
    // The table holds two-colour values only, so the mode bit is cleared before comparing;
    // shadeType keeps it for the choice of mode below.
    read[2] &= ~0x80;
    int variant = 0;
    m_styleChosen = false;
    // The first equal variant wins, and m_styleChosen then stops the remaining comparisons. All
    // eight values must agree. Without a match m_style stays as it was and variant 0 is used.
    for (const Style& style : kStyles)
        for (int k = 0; k < style.count && !m_styleChosen; ++k)
            if (style.variants[k] == read) {
                m_style = &style;
                variant = k;
                m_styleChosen = true;
            }
    // Id 0 lies outside the group, so without a match all its radio buttons are cleared.
    CheckRadioButton(IDC_FIRST_STYLE, IDC_LAST_STYLE, m_styleChosen ? m_style->radio : 0);
    // An absent shade type leaves the mode as it is. The handlers run as for a click, so they also
    // write to the set and message the parent; they test m_styleChosen, which must be settled by
    // now.
    if (shadeType != -1) {
        if (shadeType & 0x80) {
            CheckRadioButton(IDC_ONE, IDC_TWO, IDC_ONE);
            OnOneColorGradient();
        } else {
            CheckRadioButton(IDC_ONE, IDC_TWO, IDC_TWO);
            OnTwoColorGradient();
        }
    }
    LoadTransparencyRows();
    WriteVariant(m_pSet, variant);
    SetShadeType(m_pSet);
    GeneratePreview();
    // Selected last, because GeneratePreview sets the grid up anew with the pictures of the
    // current style.
    m_grid.Select(variant);
    return 1;
}

void CGradientDlg::OnOneColorGradient()
{
    ShowColourControls(true);
    // Set before the preview is made, since SetShadeType takes the mode from this flag.
    m_oneColour = true;
    if (!m_styleChosen)
        CheckRadioButton(IDC_FIRST_STYLE, IDC_LAST_STYLE, IDC_FIRST_STYLE);
    if (!m_pSet)
        return;
    Write(kShadeType, kOneColour);
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_SHADE), SB_CTL, 50, TRUE);
    // 245 is what OnShadeScroll computes for the bar position just set: 50 * 10 - 255.
    Write(kFillBackColour, LONG_PTR(Shade(m_colour1.GetColour(), 245)));
    Changed();
    GeneratePreview();
}

void CGradientDlg::OnTwoColorGradient()
{
    ShowColourControls(false);
    if (!m_styleChosen)
        CheckRadioButton(IDC_FIRST_STYLE, IDC_LAST_STYLE, IDC_FIRST_STYLE);
    m_oneColour = false;
    if (!m_pSet)
        return;
    Write(kShadeType, kTwoColours);
    Changed();
    GeneratePreview();
}

void CGradientDlg::OnShadeScroll(int position)
{
    const int p = std::clamp(position, 0, 50);
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_SHADE), SB_CTL, p, TRUE);
    // The 51 bar positions cover the shades from black to nearly white: 0 gives -255, 25 gives -5,
    // close to the first colour itself, and 50 gives 245. Write does nothing without a set, so no
    // test is needed here.
    Write(kFillBackColour, LONG_PTR(Shade(m_colour1.GetColour(), p * 10 - 255)));
    Changed();
    GeneratePreview();
}

void CGradientDlg::OnBalanceScroll(int position)
{
    const int p = std::clamp(position, 0, 100);
    ::SetScrollPos(::GetDlgItem(m_hWnd, IDC_BALANCE), SB_CTL, p, TRUE);
    // The loaded string is an array this method owns and frees; if it is missing the label keeps
    // its text.
    std::unique_ptr<WCHAR[]> format(GetLangMan().LoadLangString(16642));
    if (format)
        SetDlgItemText(IDC_BALANCE_TEXT, qvwin::Format(format.get(), p).c_str());
    if (m_pSet) {
        // Maps the bar's 0 to 100 onto a focus of -100 to 100: 25 gives -50, 50 gives 0 and 75
        // gives 50.
        Write(kFocus, 2 * p - 100);
        Changed();
    }
}

void CGradientDlg::OnColorChange(COLORREF colour, int control)
{
    if (control == IDC_COLOUR1 || control == IDC_COLOUR2) {
        const bool first = control == IDC_COLOUR1;
        const LONG id = first ? kFillColour : kFillBackColour;
        LONG_PTR stored;
        COLORREF shown;
        ChosenColour(id, colour, first ? kColour1Scheme : kColour2Scheme, stored, shown);
        // The set gets the stored value and the picker the shown one; for the automatic choice
        // these can differ.
        Write(id, stored);
        (first ? m_colour1 : m_colour2).SetColour(shown);
        Changed();
    }
    GeneratePreview();
}

void CGradientDlg::OnGradientTypeChange(int radio)
{
    // Set even without an attribute set, so that a later change of mode does not move the radio
    // button back to the first style.
    m_styleChosen = true;
    if (!m_pSet)
        return;
    Write(kFillType, 4);
    for (const Style& style : kStyles)
        if (style.radio == radio)
            m_style = &style;
    // m_style has to be switched before this, as WriteVariant takes the values from it. A newly
    // chosen style starts with its first variant.
    WriteVariant(m_pSet, 0);
    SetShadeType(m_pSet);
    GeneratePreview();
    Changed();
}

void CGradientDlg::OnPicGridSelChange(int cell)
{
    if (!m_pSet)
        return;
    // The cell number is the variant's index in m_style. The pictures need no redrawing, since
    // they already show each variant of the style.
    WriteVariant(m_pSet, cell);
    SetShadeType(m_pSet);
    Changed();
}

void CGradientDlg::CopyNeededAttributesForPreview_(IAttributeSet* preview, IAttributeSet* page)
{
    if (!preview || !page)
        return;
    for (LONG id : kShadeIds) {
        // Starts at -1 for each id, so an attribute the page lacks does not inherit the value of
        // the one before.
        LONG_PTR v = -1;
        page->GetAttribute1(id, &v);
        preview->SetAttribute(id, v);
    }
    for (LONG id : {kFillColour, kFillBackColour}) {
        LONG_PTR v = -1;
        page->GetAttribute1(id, &v);
        // Colours are copied as the host resolves them, so the preview set holds the colour to
        // draw and not a scheme value such as 0x08000004.
        preview->SetAttribute(id, Resolve(id, v));
    }
}

// Draws m_preview as it stands, so the caller must have written the variant first. The result is
// null when any step fails, and otherwise carries a reference of its own.
IPicture* CGradientDlg::DrawGradientInHBMP(int width, int height)
{
    IGraphics* graphics = nullptr;
    if (!m_preview || FAILED(CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphics,
                                              reinterpret_cast<void**>(&graphics))) ||
        !graphics)
        return nullptr;
    m_preview->SetAttribute(kPreviewDraw, 1);
    const RECT device{0, 0, width, height};
    const _tagAARect_i logical{0.0f, 0.0f, float(width), float(height)};
    graphics->SetupViewportEx(&device, &logical);
    m_preview->SetAttribute(kShapeBooleans, 1); // a background fills the whole viewport
    graphics->SetAttributes(m_preview);
    HDC pageDc = ::GetDC(m_hWnd);
    HDC memory = ::CreateCompatibleDC(pageDc);
    // Made from the page's DC: a new memory DC holds a monochrome bitmap, and a bitmap compatible
    // with it would have no colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(pageDc, width, height);
    ::ReleaseDC(m_hWnd, pageDc);
    IPicture* picture = nullptr;
    if (memory && bitmap) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        graphics->SetHDC(memory);
        graphics->Draw();
        // The drawing lets go of the DC before the old bitmap goes back into it. Our bitmap must
        // be deselected before the picture takes it over or DeleteObject is called on it.
        graphics->SetHDC(nullptr);
        ::SelectObject(memory, old);
        PICTDESC desc{};
        desc.cbSizeofstruct = sizeof desc;
        desc.picType = PICTYPE_BITMAP;
        desc.bmp.hbitmap = bitmap;
        if (SUCCEEDED(OleCreatePictureIndirect(&desc, IID_IPicture, TRUE, reinterpret_cast<void**>(&picture))))
            bitmap = nullptr; // the picture owns it
        else
            picture = nullptr;
    }
    // Still set only when no picture has taken the bitmap over.
    if (bitmap)
        ::DeleteObject(bitmap);
    if (memory)
        ::DeleteDC(memory);
    graphics->Release();
    return picture;
}

void CGradientDlg::GeneratePreview()
{
    // Without the grid window there is nothing to show, so a call before OnInitDialog has created
    // it ends here.
    if (!m_grid.m_hWnd)
        return;
    CPictureGrid::Data layout{54, 54, 2, m_style->count};
    // Copied once for all pictures: the loop replaces only the eight shade attributes, and the
    // colours stay for each variant.
    CopyNeededAttributesForPreview_(m_preview, m_pSet);
    std::vector<IPicture*> pictures;
    for (int k = 0; k < m_style->count; ++k) {
        WriteVariant(m_preview, k);
        SetShadeType(m_preview);
        // A failed drawing adds a null entry, which keeps the picture's index equal to the
        // variant's.
        pictures.push_back(DrawGradientInHBMP(50, 50));
    }
    m_grid.Init(layout);
    m_grid.SetImages(pictures);
    m_grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CGradientDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (TransparencyCommand(id, code))
        return TRUE;
    if (code == BN_CLICKED) {
        // Relies on the six style buttons having consecutive ids, the same ones that kStyles
        // lists.
        if (id >= IDC_FIRST_STYLE && id <= IDC_LAST_STYLE) {
            OnGradientTypeChange(id);
            return TRUE;
        }
        if (id == IDC_ONE) {
            OnOneColorGradient();
            return TRUE;
        }
        if (id == IDC_TWO) {
            OnTwoColorGradient();
            return TRUE;
        }
    }
    return CFillPage::OnCommand(wParam, lParam);
}

BOOL CGradientDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (TransparencyNotify(reinterpret_cast<const NMHDR*>(lParam), pResult))
        return TRUE;
    return CFillPage::OnNotify(wParam, lParam, pResult);
}

LRESULT CGradientDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CPN_SELENDOK: OnColorChange(COLORREF(wParam), int(lParam)); return 1;
    case PGN_SELCHANGE: OnPicGridSelChange(int(wParam)); return 1;
    case WM_HSCROLL: {
        HWND bar = reinterpret_cast<HWND>(lParam);
        // All the page's scroll bars report through this message, so the transparency rows are
        // asked first.
        if (TransparencyScroll(bar, LOWORD(wParam), HIWORD(wParam)))
            return 0;
        // The null test keeps out a message without a control, which would otherwise equal
        // GetDlgItem's null for a missing bar.
        if (bar && (bar == ::GetDlgItem(m_hWnd, IDC_SHADE) || bar == ::GetDlgItem(m_hWnd, IDC_BALANCE))) {
            const int p = qvdialogs::ScrollStep(bar, LOWORD(wParam), HIWORD(wParam));
            if (bar == ::GetDlgItem(m_hWnd, IDC_SHADE))
                OnShadeScroll(p);
            else
                OnBalanceScroll(p);
            return 0;
        }
        break;
    }
    default: break;
    }
    return CFillPage::WindowProc(message, wParam, lParam);
}

} // namespace QVComDlg
