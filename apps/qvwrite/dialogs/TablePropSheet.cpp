/*
 * Runs the two pages on which a user sets a table's border line, cell margins and cell background.
 * The border page holds the chosen line in its own members, in the list's sample line and in the
 * preview line, so a new type, colour or picture has to reach each place that shows it. Commands
 * and colour picker messages arrive in OnCommand and WindowProc, which update the members and
 * repaint. MakeLine and GetSelectedBackground read the result and fall back on stored values when
 * the controls have no window. InitFromCell has to run before the cells page opens, because
 * OnInitDialog takes the colours and the kind from the members.
 */
#include "apps/qvwrite/dialogs/TablePropSheet.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContentOption.h"
#include "apps/qvwrite/tables/FrameLine.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "support/qvshare/dialogs/CommonDialogs.h"

#include <algorithm>

namespace {
constexpr int kStyleList = 55439, kLineColour = 55443, kWidth = 55444, kBorderWhole = 55547;
constexpr int kMarginIds[4] = {55519, 55520, 55521, 55522}; // left, top, right, bottom
constexpr int kBackgrounds = 55527, kFirstColour = 55529, kSecondColour = 55531, kCellsWhole = 55546;
constexpr int kPicked = CPN_SELENDOK; // a colour picker's choice, with the colour and its id

struct ShadeRow {
    int percent, pattern;
};
// The shading rows; item 17 takes the last row, so no item has pattern 6.
constexpr ShadeRow kShades[19] = {{0, 1},   {100, 1}, {5, 1},   {10, 1},  {20, 1},  {25, 1},  {30, 1},
                                  {40, 1},  {50, 1},  {60, 1},  {70, 1},  {80, 1},  {90, 1},  {100, 2},
                                  {100, 3}, {100, 4}, {100, 5}, {100, 6}, {100, 7}};
constexpr int kTextures[12] = {14200, 14201, 14202, 14209, 14211, 14210, 14208, 14207, 14206, 14205, 14204, 14203};

// Maps a list index to its background: 0 to 17 are shadings, 18 to 29 textures, and 30 is a
// picture that starts empty. Item 4 gives 20 percent with pattern 1, and item 20 takes
// kTextures[2], which is 14202. Only the shadings use the two colours here. The index must not be
// negative, as it goes into the tables unchecked.
CWTableCellBackground* MakeBackground(int item, COLORREF first, COLORREF second)
{
    if (item < 18) {
        const ShadeRow& r = kShades[item == 17 ? 18 : item];
        return new CWTableCellBackgroundShadeStyle(item, first, second, r.percent, r.pattern);
    }
    if (item < 30)
        return new CWTableCellBackgroundTexture(item, kTextures[item - 18]);
    return new CWTableCellBackgroundPicture(nullptr, 30);
}

// A picture field of the body loaded from the file, in a holder without references yet; null
// when the file gives no picture.
CWQVImage* LoadPictureImage(const CString& path, CTextBody* body)
{
    if (path.IsEmpty())
        return nullptr;
    auto* picture = new GImage(0, body);
    if (!picture->LoadPicture(path)) {
        // No holder has taken the picture yet, so it has to be released here or it would leak.
        picture->Release();
        return nullptr;
    }
    return new CWQVImage(picture);
}

// Asks for a picture file; the picture of the chosen file, or null.
CWQVImage* AskPictureImage(CWnd* parent, CTextBody* body)
{
    CString path;
    if (!OrvantaGetImageName(path, parent))
        return nullptr;
    return LoadPictureImage(path, body);
}

// The frames of owner-drawn items: blue round the selection once it stays, white to erase.
void FrameSelection(HDC dc, const RECT& r, bool selected, bool wasSelected)
{
    if (!selected && !wasSelected)
        return;
    // Blue needs both flags. When the selection moves from item 3 to item 5 and item 3 is drawn
    // first, item 3 gets white, the list then records 5, and item 5 gets blue.
    HBRUSH brush = ::CreateSolidBrush(selected && wasSelected ? RGB(0, 0, 255) : RGB(255, 255, 255));
    ::FrameRect(dc, &r, brush);
    ::DeleteObject(brush);
}
} // namespace

// PreviewBand uses this as the thickness of a side. Type 18 has no case of its own and takes 10
// from the default, while 19 takes 8. A number below 5 or above 32 gives 0 and so an empty band.
int TableLineBandHeight(int type)
{
    switch (type) {
    case 5: return 3;
    case 6: case 7: case 16: return 5;
    case 8: case 9: case 19: return 8;
    case 10: case 11: case 14: case 15: return 6;
    case 12: case 13: return 7;
    case 17: return 11;
    default: return type >= 18 && type <= 32 ? 10 : 0;
    }
}

// ---- the lists ----

CWBorderStyleListBox::CWBorderStyleListBox() : m_sample(0, 1) { m_sample.SetLineType(0); }
CWBorderStyleListBox::~CWBorderStyleListBox() = default;

// An item is as large as the whole client area, so the list shows one type at a time. Without a
// window the size stays 0 by 0.
void CWBorderStyleListBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    RECT r{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &r);
    mis->itemWidth = UINT(r.right - r.left);
    mis->itemHeight = UINT(r.bottom - r.top);
}

void CWBorderStyleListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    RECT r = dis->rcItem;
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dis->hDC, &r, white);
    ::DeleteObject(white);
    // An empty list can ask for a draw with item number -1; the range test keeps that away from
    // SetLineType.
    const int type = int(dis->itemID);
    if (type >= 0 && type <= TableBorderLine::MaxType) {
        m_sample.SetLineType(type);
        const int middle = (r.top + r.bottom) / 2;
        if (m_sample.strip)
            m_sample.strip->DrawLine(LineDrawContext{dis->hDC, m_sample}, POINT{r.left + 15, middle},
                                     POINT{r.right - 15, middle});
    }
    const int sel = GetCurSel();
    FrameSelection(dis->hDC, r, type == sel, type == m_nLastSel);
    // Recorded after each drawn item, so that the next call can tell whether the selection has
    // stayed where it was.
    m_nLastSel = sel;
}

CWCellBkgrndListBox::CWCellBkgrndListBox()
{
    // The slots start as null, and Assign gives each one the reference that the destructor
    // releases. The two colours equal the cells page's defaults, so page and list agree until
    // InitFromCell or a picker changes both.
    for (int i = 0; i < Count; ++i)
        CWRefCount::Assign(m_items[size_t(i)], MakeBackground(i, RGB(255, 255, 255), RGB(192, 192, 192)));
}

CWCellBkgrndListBox::~CWCellBkgrndListBox()
{
    for (CWTableCellBackground* b : m_items)
        if (b)
            b->Release();
}

void CWCellBkgrndListBox::SetBackground(int i, CWTableCellBackground* background)
{
    // An index outside 0 to 30 is ignored, so the destructor finds only what the constructor or a
    // valid call has put in.
    if (i < 0 || i >= Count)
        return;
    CWRefCount::Assign(m_items[size_t(i)], background);
}

void CWCellBkgrndListBox::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    RECT r{};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &r);
    mis->itemWidth = UINT(r.right - r.left);
    mis->itemHeight = UINT(r.bottom - r.top);
}

void CWCellBkgrndListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    RECT r = dis->rcItem;
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dis->hDC, &r, white);
    ::DeleteObject(white);
    const int item = int(dis->itemID);
    if (item == 0) {
        CString none;
        none.LoadString(23498);
        // DT_VCENTER takes effect only together with DT_SINGLELINE, so the text has to stay on one
        // line.
        RECT text{r.left, r.top + 1, r.right, r.bottom - 1};
        ::DrawTextW(dis->hDC, none.GetString(), none.GetLength(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (item > 0 && item < Count && m_items[size_t(item)]) {
        // A swatch 12 pixels high across the item, 25 pixels in from each side.
        const int middle = (r.top + r.bottom) / 2;
        // An item 100 pixels wide and 40 high at the origin has its middle at 20, so the swatch
        // runs from 25 to 75 across and from 14 to 26 down.
        const RECT swatch{r.left + 25, middle - 6, r.right - 25, middle + 6};
        // A display colour of -1 is no RGB value that a brush could paint, so white takes its
        // place.
        const COLORREF shown = m_items[size_t(item)]->GetDisplayColor();
        HBRUSH brush = ::CreateSolidBrush(shown == COLORREF(-1) ? RGB(255, 255, 255) : shown);
        ::FillRect(dis->hDC, &swatch, brush);
        ::DeleteObject(brush);
    }
    const int sel = GetCurSel();
    FrameSelection(dis->hDC, r, item == sel, item == m_nLastSel);
    m_nLastSel = sel;
}

// ---- the border page ----

CWTableBorderOption::CWTableBorderOption(const TableBorderInput& input)
    : CXHelpPropertyPage(IDD), m_colour(input.colour), m_input(input), m_previewLine(input.colour, 0),
      m_nType(std::clamp(input.type, 0, TableBorderLine::MaxType))
{
    // The blank value is set before the width, so that a width of 0 can show as an empty edit.
    // Input out of range is pulled in: a width of 500 becomes 300, and a type of 40 becomes 32.
    m_width.m_blankValue = 0;
    m_width.SetValueOrBlank(std::clamp(input.width, 0, 300));
    m_styles.m_sample.colour = m_colour;
    m_previewLine.SetLineType(m_nType);
    // Both lines get the picture even when the type is not 32, so the list can draw its picture
    // item from the start.
    if (input.picture) {
        m_styles.m_sample.SetPicture(input.picture);
        m_previewLine.SetPicture(input.picture);
    }
}

CWTableBorderOption::~CWTableBorderOption() = default;

void CWTableBorderOption::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    // The unit has to be set before the width is exchanged, so that DDX_Measure works in the unit
    // of the options.
    SetCurrentMeasureUnitFromOptions();
    DDX_Control(pDX, kStyleList, m_styles);
    // An empty edit counts as width 0 and bypasses DDX_Measure, which is left to deal with real
    // numbers from 0 to 300. The same holds the other way round: a stored 0 is shown as an empty
    // edit.
    if (pDX->m_bSaveAndValidate && m_width.GetEditText().empty()) {
        DDX_Control(pDX, kWidth, m_width);
        m_width.SetValueOrBlank(0);
    } else if (!pDX->m_bSaveAndValidate && m_width.m_intValue == 0) {
        DDX_Control(pDX, kWidth, m_width);
        m_width.SetValueOrBlank(0);
    } else {
        DDX_Measure(pDX, kWidth, m_width, 0, 300);
    }
    DDX_Check(pDX, kBorderWhole, m_wholeTable);
    // A selection of -1 means that nothing is selected, and the earlier type then stays.
    // GetLineValues needs the stored type once the list has no window.
    if (pDX->m_bSaveAndValidate && m_styles.GetCurSel() >= 0)
        m_nType = m_styles.GetCurSel();
}

BOOL CWTableBorderOption::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_styles, so the list can be filled only
    // after it.
    CXHelpPropertyPage::OnInitDialog();
    if (::GetDlgItem(m_hWnd, kLineColour)) {
        m_picker.SubclassDlgItem(kLineColour, this);
        m_picker.SetColour(m_colour);
    }
    m_styles.ResetContent();
    // The item index is the line type. DrawItem goes by the index alone and does not use the
    // number added as text.
    for (int t = 0; t <= TableBorderLine::MaxType; ++t) {
        CString text;
        text.Format(u"%i", t);
        m_styles.AddString(text);
    }
    // Selecting from code sends no LBN_SELCHANGE, so a type of 32 set here does not ask for a
    // file.
    m_styles.SetCurSel(m_nType);
    m_pictures.Make(m_hWnd, ButtonIds, ButtonImages);
    return TRUE;
}

void CWTableBorderOption::PressButton(int button)
{
    if (button < 0 || button > 7)
        return;
    // The button's state and the sides are kept apart: the state flips on each press, while
    // buttons 0 and 4 set all sides and the others flip theirs. From sides 1,1,1,1 (left, right,
    // top, bottom), button 1 gives 0,0,1,1 and button 2 after it gives 1,0,1,1.
    m_buttons[size_t(button)] ^= 1;
    int& left = m_sides[0];
    int& right = m_sides[1];
    int& top = m_sides[2];
    int& bottom = m_sides[3];
    switch (button) {
    case 0: left = right = top = bottom = 1; break;
    case 1: left ^= 1; right ^= 1; break;
    case 2: left ^= 1; break;
    case 3: right ^= 1; break;
    case 4: left = right = top = bottom = 0; break;
    case 5: top ^= 1; bottom ^= 1; break;
    case 6: top ^= 1; break;
    case 7: bottom ^= 1; break;
    default: break;
    }
    if (m_hWnd) {
        // The button shows its new state; the preview its sides.
        if (HWND pressed = ::GetDlgItem(m_hWnd, ButtonIds[button]))
            ::InvalidateRect(pressed, nullptr, TRUE);
        // No background erase is needed, because DrawPreview fills its own square with white
        // first.
        Invalidate(FALSE);
    }
}

// Types 0 to 31 apply at once, while type 32 first needs a picture file. Its type is stored only
// after the picture has loaded, so a cancelled choice does not leave the page on 32. The SetCurSel
// call in the last branch sends no notification and so does not lead back here.
void CWTableBorderOption::OnLineTypeChanged()
{
    const int type = m_styles.GetCurSel();
    if (type < 0)
        return;
    if (type < TableBorderLine::MaxType) {
        m_nType = type;
        m_previewLine.SetLineType(type);
    } else if (CWQVImage* image = AskPictureImage(this, m_input.body)) {
        m_nType = type;
        m_previewLine.SetLineType(type);
        // The preview and the list's sample get the same picture, so both show the file just
        // chosen.
        m_previewLine.SetPicture(image);
        m_styles.m_sample.SetPicture(image);
    } else {
        // No file, or one that holds no picture: back to the last drawn type.
        m_styles.SetCurSel(31);
        m_nType = 31;
        m_previewLine.SetLineType(31);
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

BOOL CWTableBorderOption::GetLineValues(int& type, int& width)
{
    // While the list has a window its selection counts; without a window or a selection, the type
    // stored by the data exchange does. This lets the values be read after the sheet has closed.
    type = m_styles.m_hWnd && m_styles.GetCurSel() >= 0 ? m_styles.GetCurSel() : m_nType;
    // The text is tested for emptiness only while the edit has a window. Without one, GetValue
    // supplies the last value held.
    width = m_width.GetEditText().empty() && m_width.m_hWnd ? 0 : m_width.GetValue();
    return type >= 0 && type <= TableBorderLine::MaxType && width >= 0;
}

// Values that GetLineValues rejects give a plain line of type 0 in the current colour.
TableBorderLine CWTableBorderOption::MakeLine()
{
    TableBorderLine line(m_colour, 0);
    int type = 0, width = 0;
    if (GetLineValues(type, width)) {
        line.SetLineType(type);
        // A width of 0, which an empty edit also yields, leaves the line with the width it was
        // built with.
        if (width != 0)
            line.width = width;
        line.colour = m_colour;
        // The picture chosen here, else the one the line had.
        CWQVImage* picture = m_previewLine.picture ? m_previewLine.picture : m_input.picture;
        if (type == TableBorderLine::MaxType && picture)
            line.SetPicture(picture);
    }
    return line;
}

// The bands lie 15 pixels inside the 150-pixel square and grow inwards. With origin 300,80 and
// type 5, which is 3 thick, the left band runs from x 315 to 318 and the right one from 432 to
// 435, both from y 95 to 215.
RECT CWTableBorderOption::PreviewBand(int side, int type, POINT o)
{
    const int t = TableLineBandHeight(type);
    switch (side) {
    case 0: return RECT{o.x + 15, o.y + 15, o.x + 15 + t, o.y + 135};
    case 1: return RECT{o.x + 135 - t, o.y + 15, o.x + 135, o.y + 135};
    case 2: return RECT{o.x + 15, o.y + 15, o.x + 135, o.y + 15 + t};
    default: return RECT{o.x + 15, o.y + 135 - t, o.x + 135, o.y + 135};
    }
}

void CWTableBorderOption::DrawPreview(HDC dc)
{
    const RECT square{m_origin.x, m_origin.y, m_origin.x + 150, m_origin.y + 150};
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FillRect(dc, &square, white);
    ::DeleteObject(white);
    // The square is already white here, so a line that cannot be drawn still wipes out the
    // previous preview.
    if (m_previewLine.colour == COLORREF(-1) || !m_previewLine.strip)
        return;
    m_previewLine.colour = m_colour;
    for (int side = 0; side < 4; ++side)
        if (m_sides[size_t(side)])
            m_previewLine.strip->DrawStrip(LineDrawContext{dc, m_previewLine},
                                           PreviewBand(side, m_previewLine.type, m_origin));
}

BOOL CWTableBorderOption::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // BN_CLICKED is 0, so the control's id has to decide whether the command comes from a side
    // button.
    if (code == BN_CLICKED)
        for (int b = 0; b < 8; ++b)
            if (ButtonIds[b] == id) {
                PressButton(b);
                return TRUE;
            }
    if (id == kStyleList && code == LBN_SELCHANGE) {
        OnLineTypeChanged();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CWTableBorderOption::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UINT(kPicked) && int(lParam) == kLineColour) {
        // The sample and the preview line carry colours of their own, so the new colour has to be
        // stored in all three places.
        m_colour = COLORREF(wParam);
        m_styles.m_sample.colour = m_colour;
        m_previewLine.colour = m_colour;
        if (m_hWnd) {
            Invalidate(FALSE);
            for (int id : ButtonIds)
                if (HWND button = ::GetDlgItem(m_hWnd, id))
                    ::InvalidateRect(button, nullptr, TRUE);
        }
        return 0;
    }
    if (message == WM_DRAWITEM && lParam != 0) {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // A button looks pressed while it is on and also while it is held down. Items that are not
        // drawn here go on to the base class.
        const int b = m_pictures.IndexOf(item.CtlID);
        if (b >= 0 && m_pictures.Draw(item, m_buttons[size_t(b)] != 0 || (item.itemState & ODS_SELECTED) != 0))
            return TRUE;
    }
    const LRESULT r = CXHelpPropertyPage::WindowProc(message, wParam, lParam);
    // The preview is drawn straight onto the page, so it has to come after the base call or the
    // page's own painting could cover it. By then that painting has ended, hence the separate
    // device context.
    if (message == WM_PAINT) {
        HDC dc = ::GetDC(m_hWnd);
        DrawPreview(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
    return r;
}

// ---- the cells page ----

CWTableCellsOption::CWTableCellsOption() : CXHelpPropertyPage(IDD)
{
    for (CBlankMsrEdit& e : m_marginEdits)
        e.m_blankValue = 0;
}

CWTableCellsOption::~CWTableCellsOption() = default;

// Each margin is exchanged on its own, and an empty edit and a margin of 0 stand for each other.
// The blank case attaches the edit itself, since it skips the DDX_Measure call.
void CWTableCellsOption::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    SetCurrentMeasureUnitFromOptions();
    for (int i = 0; i < 4; ++i) {
        CBlankMsrEdit& edit = m_marginEdits[i];
        const bool blank = pDX->m_bSaveAndValidate ? edit.GetEditText().empty() : m_margins[i] == 0;
        if (blank) {
            DDX_Control(pDX, kMarginIds[i], edit);
            edit.SetValueOrBlank(0);
            m_margins[i] = 0;
            continue;
        }
        // A stored margin out of range is pulled in before it is shown: 80 appears as 50, and -5
        // as 0. Saving then stores the value shown.
        if (!pDX->m_bSaveAndValidate)
            edit.SetValue(std::clamp(m_margins[i], 0, 50));
        DDX_Measure(pDX, kMarginIds[i], edit, 0, 50);
        if (pDX->m_bSaveAndValidate)
            m_margins[i] = std::clamp(edit.GetValue(), 0, 50);
    }
    DDX_Control(pDX, kBackgrounds, m_list);
    DDX_Check(pDX, kCellsWhole, m_wholeTable);
}

BOOL CWTableCellsOption::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    if (::GetDlgItem(m_hWnd, kFirstColour)) {
        m_first.SubclassDlgItem(kFirstColour, this);
        m_first.SetColour(m_firstColour);
    }
    if (::GetDlgItem(m_hWnd, kSecondColour)) {
        m_second.SubclassDlgItem(kSecondColour, this);
        m_second.SetColour(m_secondColour);
    }
    m_list.ResetContent();
    // The texts stay empty because DrawItem works from the item number; only the count matters.
    for (int i = 0; i < CWCellBkgrndListBox::Count; ++i)
        m_list.AddString(u"");
    m_list.SetCurSel(m_nKind);
    // Recorded in advance, so that the first draw already frames the selected item in blue and not
    // in white.
    m_list.m_nLastSel = m_nKind;
    return TRUE;
}

void CWTableCellsOption::InitFromCell(CTextBody* body, CTableItem* cell)
{
    // Stored even when there is no cell, because the picture item cannot load a file without the
    // body.
    m_pBody = body;
    if (!cell)
        return;
    const CWTableCellContentOption& o = cell->GetContentOption();
    m_margins[0] = o.left;
    m_margins[1] = o.top;
    m_margins[2] = o.right;
    m_margins[3] = o.bottom;
    // The call yields the address of the cell's pointer, and the pointer itself may be null. White
    // and light grey then take the place of its colours.
    CWTableCellBackground* background = *cell->GetBackgroundPtr();
    m_firstColour = background ? background->GetBackColor() : RGB(255, 255, 255);
    m_secondColour = background ? background->GetForeColor() : RGB(192, 192, 192);
    // A kind of 0 or less leaves m_nKind as it was, and one above the list's end, such as 35,
    // becomes 30.
    if (background && background->kind > 0)
        m_nKind = std::clamp<int>(background->kind, 0, CWCellBkgrndListBox::Count - 1);
    // The list's backgrounds all take the cell's colours, so choosing another item keeps them.
    for (int i = 0; i < CWCellBkgrndListBox::Count; ++i)
        if (CWTableCellBackground* b = m_list.Background(i)) {
            b->SetBackColor(m_firstColour);
            b->SetForeColor(m_secondColour);
        }
}

// Selecting the picture item asks for a file each time. If none is chosen, m_nKind is still 30 and
// the item keeps the background it had.
void CWTableCellsOption::OnBackgroundChanged()
{
    const int sel = m_list.GetCurSel();
    if (sel >= 0)
        m_nKind = sel;
    if (sel == 30 && m_pBody)
        if (CWQVImage* image = AskPictureImage(this, m_pBody)) {
            m_list.SetBackground(30, new CWTableCellBackgroundPicture(image, 30));
            if (m_list.m_hWnd)
                m_list.Invalidate(FALSE);
        }
}

// The list owns the result, so a caller that keeps it beyond the sheet's life needs a reference of
// its own. Once the list has no window, the stored kind decides. Item 0 yields its 0 percent
// shading and not null.
CWTableCellBackground* CWTableCellsOption::GetSelectedBackground() const
{
    const int sel = m_list.m_hWnd ? m_list.GetCurSel() : m_nKind;
    return sel >= 0 && sel < CWCellBkgrndListBox::Count ? m_list.Background(sel) : nullptr;
}

BOOL CWTableCellsOption::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kBackgrounds && HIWORD(wParam) == LBN_SELCHANGE) {
        OnBackgroundChanged();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CWTableCellsOption::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UINT(kPicked) && (int(lParam) == kFirstColour || int(lParam) == kSecondColour)) {
        // The first picker sets the back colour and the second the fore colour, in line with
        // InitFromCell. Each item is recoloured, not just the selected one, so the choice outlasts
        // a change of item.
        const bool first = int(lParam) == kFirstColour;
        (first ? m_firstColour : m_secondColour) = COLORREF(wParam);
        for (int i = 0; i < CWCellBkgrndListBox::Count; ++i)
            if (CWTableCellBackground* b = m_list.Background(i)) {
                if (first)
                    b->SetBackColor(COLORREF(wParam));
                else
                    b->SetForeColor(COLORREF(wParam));
            }
        if (m_list.m_hWnd)
            m_list.Invalidate(FALSE);
        return 0;
    }
    return CXHelpPropertyPage::WindowProc(message, wParam, lParam);
}

// ---- the sheet ----

CWTablePropertiesSheet::CWTablePropertiesSheet(const TableBorderInput& input, UINT captionId)
    : CXHelpPropertySheet(captionId, nullptr, 0)
{
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    // The sheet owns both pages and AddPage gets plain pointers, so the pages have to live as long
    // as the sheet is in use. The cells page holds its defaults until InitFromCell is called on
    // it.
    m_border = std::make_unique<CWTableBorderOption>(input);
    m_cells = std::make_unique<CWTableCellsOption>();
    AddPage(m_border.get());
    AddPage(m_cells.get());
}

CWTablePropertiesSheet::~CWTablePropertiesSheet() = default;
