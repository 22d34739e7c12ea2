/*
 * Turns one resource string describing a function into a dialog with a labelled edit box per
 * argument, and turns the boxes back into a formula. OnInitDialog calls BuildRows, which splits
 * the string, fills the fixed controls and calls AddRow per argument; m_count then bounds the
 * loops in BuildFormula and OnCommand. Edits refresh the preview through BuildFormula, and OnOK
 * stores the same text in m_formula. ToggleRow switches between the full dialog and a strip with
 * one box and its button, keeping in m_remembered and m_savedRect what the way back needs.
 */
#include "apps/qvcalc/views/BrowseForArgs.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/Parse.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSBrowseForArgs, CXHelpDialog)

namespace {

std::u16string TextOf(HWND h)
{
    if (!h)
        return {};
    // The buffer holds one unit more than the reported length, for the terminator; the copied
    // count then cuts it to the text proper.
    const int n = ::GetWindowTextLengthW(h);
    std::u16string text(size_t(n) + 1, u'\0');
    text.resize(size_t(std::max(0, ::GetWindowTextW(h, text.data(), n + 1))));
    return text;
}

// Dialog units in pixels, with the base units the platform's dialogs are laid out with.
RECT MapDialogUnits(int l, int t, int w, int h) { return RECT{l * 6 / 4, t * 13 / 8, (l + w) * 6 / 4, (t + h) * 13 / 8}; }

void SetItemText(HWND dialog, int id, const std::u16string& text)
{
    if (HWND h = ::GetDlgItem(dialog, id))
        ::SetWindowTextW(h, text.c_str());
}

// The show command travels in the enumeration's LPARAM; returning TRUE lets the enumeration go on
// to the next child.
BOOL CALLBACK ShowChild(HWND child, LPARAM show)
{
    ::ShowWindow(child, int(show));
    return TRUE;
}

} // namespace

CSBrowseForArgs::CSBrowseForArgs(CWnd* parent, UINT stringId) : CXHelpDialog(IDD_S_FUNCTION_ARGS, parent), m_stringId(stringId) {}

CSBrowseForArgs::~CSBrowseForArgs() = default;

RECT CSBrowseForArgs::ItemRect(UINT id) const
{
    RECT r{0, 0, 0, 0};
    HWND h = ::GetDlgItem(m_hWnd, int(id));
    if (!h)
        return r;
    ::GetWindowRect(h, &r);
    // Screen corners become client coordinates, the system in which SetWindowPos places a child,
    // so callers can pass the result straight back.
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ::ScreenToClient(m_hWnd, &a);
    ::ScreenToClient(m_hWnd, &b);
    return RECT{a.x, a.y, b.x, b.y};
}

void CSBrowseForArgs::MoveItem(UINT id, int dy)
{
    if (HWND h = ::GetDlgItem(m_hWnd, int(id))) {
        const RECT r = ItemRect(id);
        ::SetWindowPos(h, nullptr, r.left, r.top + dy, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    }
}

void CSBrowseForArgs::AddRow(int row, const std::u16string& name)
{
    auto map = [](int l, int t, int w, int h) { return MapDialogUnits(l, t, w, h); };
    // Mapped to pixels this is {117, 30, 342, 50}: 20 pixels high, so the pitch is 25 and row 2
    // sits 50 pixels below row 0.
    const RECT boxRect = map(78, 19, 150, 12);
    const int pitch = (boxRect.bottom - boxRect.top) + 5;
    const int dy = row * pitch;
    struct Child {
        const char16_t* cls;
        RECT rect;
        DWORD style;
        DWORD exStyle;
        UINT id;
        const char16_t* text;
    };
    const Child children[] = {
        {u"Edit", boxRect, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY,
         BoxId(row), u""},
        {u"Button", map(228, 18, 14, 14), WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_NOPARENTNOTIFY, ButtonId(row), u"..."},
        {u"Static", map(19, 20, 58, 8), WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_NOPARENTNOTIFY, LabelId(row), name.c_str()},
    };
    AfxRegisterControlClasses();
    for (const Child& s : children) {
        HWND h = ::CreateWindowExW(s.exStyle, s.cls, s.text, s.style, s.rect.left, s.rect.top + dy, s.rect.right - s.rect.left,
                                   s.rect.bottom - s.rect.top, m_hWnd, reinterpret_cast<HMENU>(UINT_PTR(s.id)), nullptr,
                                   nullptr);
        // A window made with CreateWindowExW does not take over the dialog's font, so the font is
        // sent to the new control.
        if (h && m_font)
            ::SendMessageW(h, WM_SETFONT, WPARAM(m_font), FALSE);
    }
    // The name frame grows over the rows; description and preview move down with it.
    const RECT frameRect = ItemRect(IDC_S_ARGS_NAME);
    // Rows arrive in order, so the frame grows by at most one pitch per row. The controls below
    // move by the same pitch and keep their distance from it.
    if (frameRect.bottom < boxRect.bottom + dy) {
        if (HWND h = ::GetDlgItem(m_hWnd, IDC_S_ARGS_NAME))
            ::SetWindowPos(h, nullptr, 0, 0, frameRect.right - frameRect.left, frameRect.bottom - frameRect.top + pitch,
                           SWP_NOZORDER | SWP_NOMOVE);
        MoveItem(IDC_S_ARGS_DESCRIPTION, pitch);
        MoveItem(IDC_S_ARGS_PREVIEW, pitch);
    }
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    // The window's height follows from the preview's bottom edge on the screen plus SM_CYSIZE, so
    // this must come after the preview has moved.
    POINT previewBottom{0, ItemRect(IDC_S_ARGS_PREVIEW).bottom};
    ::ClientToScreen(m_hWnd, &previewBottom);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left,
                   previewBottom.y + ::GetSystemMetrics(SM_CYSIZE) - window.top, SWP_NOZORDER | SWP_NOMOVE);
}

BOOL CSBrowseForArgs::BuildRows()
{
    // Must precede the AddRow calls, which hand m_font to the new controls.
    m_font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    CString resource;
    resource.LoadString(m_stringId);
    const std::u16string text(resource.GetString(), size_t(resource.GetLength()));
    std::u16string fields[3];
    size_t field = 0;
    for (char16_t c : text) {
        // Only the first two line breaks separate fields (name, syntax, description); later ones
        // stay in the description.
        if (c == u'\n' && field < 2)
            ++field;
        else
            fields[field] += c;
    }
    const std::u16string& name = fields[0];
    SetWindowText(name.c_str());
    SetItemText(m_hWnd, IDC_S_ARGS_NAME, name);
    SetItemText(m_hWnd, IDC_S_ARGS_PREVIEW, u"= " + name + u" ()");
    SetItemText(m_hWnd, IDC_S_ARGS_DESCRIPTION, fields[2]);
    // The arguments are what follows the first opening bracket, less closing brackets and blanks
    // at the end: "SUM(a, b)" leaves "a, b", while "NOW()" or a syntax without a bracket leaves
    // nothing.
    const size_t open = fields[1].find(u'(');
    std::u16string args = open == std::u16string::npos ? std::u16string() : fields[1].substr(open + 1);
    while (!args.empty() && (args.back() == u')' || args.back() == u' ' || args.back() == u'\t'))
        args.pop_back();
    // The syntax text itself becomes the formula, as in "=NOW()", and FALSE tells OnInitDialog to
    // close at once.
    if (args.empty()) {
        m_formula = u"=" + fields[1];
        m_count = 0;
        return FALSE;
    }
    m_count = 0;
    size_t start = 0;
    // With "a, b" the comma at 1 gives "a" and start 2; no further comma gives "b" and start 5,
    // past the size of 4, which ends the loop.
    while (start <= args.size()) {
        size_t comma = args.find(u',', start);
        if (comma == std::u16string::npos)
            comma = args.size();
        std::u16string piece = args.substr(start, comma - start);
        // For a piece of blanks alone the search returns npos, and the erase then empties it.
        piece.erase(0, piece.find_first_not_of(u" \t"));
        AddRow(m_count++, piece);
        start = comma + 1;
    }
    return TRUE;
}

std::u16string CSBrowseForArgs::BuildFormula() const
{
    std::u16string f = u"= " + TextOf(::GetDlgItem(m_hWnd, IDC_S_ARGS_NAME)) + u" (";
    const char16_t separator = GetListSeparartor();
    for (int i = 0; i < m_count; ++i) {
        // Empty boxes keep their separators, so later arguments stay in position: x, nothing, z
        // gives "x;;z" when the separator is a semicolon.
        if (i)
            f += separator;
        f += TextOf(::GetDlgItem(m_hWnd, int(BoxId(i))));
    }
    return f + u")";
}

BOOL CSBrowseForArgs::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    // The dialog ends here without passing through OnOK; BuildRows has already set m_formula.
    if (!BuildRows())
        EndDialog(IDOK);
    return TRUE;
}

void CSBrowseForArgs::OnOK()
{
    // The boxes are read before the base class closes the dialog. With no rows the formula from
    // BuildRows stays.
    if (m_count > 0)
        m_formula = BuildFormula();
    CXHelpDialog::OnOK();
}

// Collapsing saves the row's layout and shrinks the dialog around it. Expanding replays the saved
// values, so there the row number serves only to check that its controls exist.
void CSBrowseForArgs::ToggleRow(int row)
{
    HWND box = ::GetDlgItem(m_hWnd, int(BoxId(row)));
    HWND button = ::GetDlgItem(m_hWnd, int(ButtonId(row)));
    if (!box || !button)
        return;
    HWND parent = ::GetParent(m_hWnd) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    CSFrameData* data = m_frameData ? m_frameData : CSFrameData::FromWindow(parent);
    if (!m_collapsed) {
        // The box goes first: its corner becomes the origin from which the strip is laid out.
        m_remembered = {{box, ItemRect(BoxId(row))}, {button, ItemRect(ButtonId(row))}};
        const RECT first = m_remembered[0].second;
        LONG right = 0, bottom = 0;
        for (const auto& [h, r] : m_remembered) {
            right = std::max(right, r.right);
            bottom = std::max(bottom, r.bottom);
        }
        // For row 0 the box is {117, 30, 342, 50} and the button {342, 29, 363, 52}, so the strip
        // is 246 by 22 pixels plus the dialog frames, and the button lands at (225, -1).
        m_collapsedSize = SIZE{right - first.left + 2 * ::GetSystemMetrics(SM_CXDLGFRAME),
                               bottom - first.top + 2 * ::GetSystemMetrics(SM_CYDLGFRAME)};
        ::EnumChildWindows(m_hWnd, ShowChild, SW_HIDE);
        // A disabled window gets no mouse input, so the parent is enabled for picking; expanding
        // disables it again.
        if (parent)
            ::EnableWindow(parent, TRUE);
        for (const auto& [h, r] : m_remembered)
            ::SetWindowPos(h, nullptr, r.left - first.left, r.top - first.top, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOSIZE);
        ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) & ~DWORD(WS_CAPTION)));
        ::GetWindowRect(m_hWnd, &m_savedRect);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_collapsedSize.cx, m_collapsedSize.cy, SWP_NOZORDER | SWP_NOMOVE);
        if (data)
            data->SetRangePickWindow(box);
        ::SetFocus(box);
    } else {
        ::EnumChildWindows(m_hWnd, ShowChild, SW_SHOW);
        if (parent)
            ::EnableWindow(parent, FALSE);
        // Box and button return to their client positions and the window to its saved rectangle,
        // position included, even if the strip was moved meanwhile.
        for (const auto& [h, r] : m_remembered)
            ::SetWindowPos(h, nullptr, r.left, r.top, 0, 0, SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOSIZE);
        ::SetWindowLongW(m_hWnd, GWL_STYLE, LONG(DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE)) | WS_CAPTION));
        ::SetWindowPos(m_hWnd, nullptr, m_savedRect.left, m_savedRect.top, m_savedRect.right - m_savedRect.left,
                       m_savedRect.bottom - m_savedRect.top, SWP_NOZORDER);
        if (data)
            data->SetRangePickWindow(nullptr);
    }
    m_collapsed = !m_collapsed;
    ::EnableWindow(m_hWnd, TRUE);
}

BOOL CSBrowseForArgs::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    for (int i = 0; i < m_count; ++i) {
        if (id == ButtonId(i) && code == BN_CLICKED) {
            ToggleRow(i);
            return TRUE;
        }
        if (id == BoxId(i) && code == EN_CHANGE) {
            SetItemText(m_hWnd, IDC_S_ARGS_PREVIEW, BuildFormula());
            return TRUE;
        }
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}
