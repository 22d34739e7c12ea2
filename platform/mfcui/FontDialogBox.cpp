#include "platform/mfcui/internal/FontDialogBox.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/internal/CommonDialogBox.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace qvmfc {

namespace {

enum : int {
    kFaceList = 1136,
    kStyleList = 1137,
    kSizeList = 1138,
    kColorBox = 1139,
    kStrikeOut = 1040,
    kUnderline = 1041,
    kSample = 1092,
    kFaceEdit = 1152,
    kSizeEdit = 1154,
};

struct NamedColor {
    const char16_t* name;
    COLORREF color;
};
constexpr NamedColor kColors[] = {
    {u"Black", RGB(0, 0, 0)},         {u"Maroon", RGB(128, 0, 0)},     {u"Green", RGB(0, 128, 0)},
    {u"Olive", RGB(128, 128, 0)},     {u"Navy", RGB(0, 0, 128)},       {u"Purple", RGB(128, 0, 128)},
    {u"Teal", RGB(0, 128, 128)},      {u"Gray", RGB(128, 128, 128)},   {u"Silver", RGB(192, 192, 192)},
    {u"Red", RGB(255, 0, 0)},         {u"Lime", RGB(0, 255, 0)},       {u"Yellow", RGB(255, 255, 0)},
    {u"Blue", RGB(0, 0, 255)},        {u"Fuchsia", RGB(255, 0, 255)}, {u"Aqua", RGB(0, 255, 255)},
    {u"White", RGB(255, 255, 255)},
};
constexpr const char16_t* kStyles[] = {u"Regular", u"Italic", u"Bold", u"Bold Italic"};
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

std::u16string textOf(HWND h)
{
    WCHAR buf[LF_FACESIZE * 2] = {};
    ::GetWindowTextW(h, buf, int(std::size(buf)));
    return buf;
}

std::u16string listText(HWND list, int row)
{
    const LRESULT n = ::SendMessageW(list, LB_GETTEXTLEN, WPARAM(row), 0);
    if (n < 0)
        return {};
    std::u16string s(size_t(n) + 1, u'\0');
    s.resize(size_t(::SendMessageW(list, LB_GETTEXT, WPARAM(row), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

// A size typed as points with an optional one-digit fraction ("10", "10.5"); -1 for anything else.
int tenthsOf(const std::u16string& text)
{
    int whole = 0, digits = 0, tenth = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && digits < 4; ++i, ++digits)
        whole = whole * 10 + (text[i] - u'0');
    if (digits == 0)
        return -1;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        if (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            tenth = text[i++] - u'0';
    }
    while (i < text.size() && text[i] == u' ')
        ++i;
    return i == text.size() ? whole * 10 + tenth : -1;
}

std::u16string sizeText(int tenths)
{
    std::string s = std::to_string(tenths / 10);
    if (tenths % 10)
        s += "." + std::to_string(tenths % 10);
    return std::u16string(s.begin(), s.end());
}

int CALLBACK collectFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp)
{
    if (lf && lf->lfFaceName[0] != u'@')
        reinterpret_cast<std::set<std::u16string>*>(lp)->insert(lf->lfFaceName);
    return 1;
}

class FontDialogBox;

// The sample: "AaBbYyZz" in the font chosen so far.
class Sample : public CWnd {
public:
    explicit Sample(FontDialogBox& box) : m_box(box) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    FontDialogBox& m_box;
};

class FontDialogBox : public CommonDialogBox {
public:
    explicit FontDialogBox(CHOOSEFONTW& cf) : m_cf(cf), m_lf(cf.lpLogFont ? *cf.lpLogFont : LOGFONTW{}), m_sample(*this) {}

    // The font chosen so far (the face and size as typed), for the sample and OK.
    LOGFONTW Chosen(int tenths) const
    {
        LOGFONTW lf = m_lf;
        lstrcpynW(lf.lfFaceName, textOf(Item(kFaceEdit)).c_str(), LF_FACESIZE);
        const int style = int(::SendMessageW(Item(kStyleList), LB_GETCURSEL, 0, 0));
        lf.lfWeight = style >= 2 ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = BYTE(style == 1 || style == 3);
        lf.lfUnderline = BYTE(::SendMessageW(Item(kUnderline), BM_GETCHECK, 0, 0) == BST_CHECKED);
        lf.lfStrikeOut = BYTE(::SendMessageW(Item(kStrikeOut), BM_GETCHECK, 0, 0) == BST_CHECKED);
        if (tenths > 0)
            lf.lfHeight = -LONG((tenths * 96 + 360) / 720);
        return lf;
    }
    int TypedSize() const { return tenthsOf(textOf(Item(kSizeEdit))); }
    COLORREF Color() const
    {
        const LRESULT row = ::SendMessageW(Item(kColorBox), CB_GETCURSEL, 0, 0);
        if (row < 0)
            return m_cf.rgbColors & 0xFFFFFF;
        return COLORREF(::SendMessageW(Item(kColorBox), CB_GETITEMDATA, WPARAM(row), 0));
    }

protected:
    void OnInit() override
    {
        const bool effects = (m_cf.Flags & CF_EFFECTS) != 0;
        Add(u"Static", u"&Font:", SS_LEFT, -1, 10, 8, 170, 16);
        Add(u"Edit", u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, kFaceEdit, 10, 26, 170, 22);
        HWND faces = Add(u"ListBox", u"", LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, kFaceList, 10,
                         50, 170, 130);
        Add(u"Static", u"Font st&yle:", SS_LEFT, -1, 190, 8, 110, 16);
        HWND styles = Add(u"ListBox", u"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, kStyleList,
                          190, 26, 110, 154);
        Add(u"Static", u"&Size:", SS_LEFT, -1, 310, 8, 60, 16);
        Add(u"Edit", u"", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, kSizeEdit, 310, 26, 60, 22);
        HWND sizes = Add(u"ListBox", u"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, kSizeList, 310, 50, 60,
                         130);
        Add(u"Button", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 380, 26, 70, 24);
        Add(u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 380, 56, 70, 24);
        if (effects) {
            Add(u"Button", u"Effects", BS_GROUPBOX, -1, 10, 188, 170, 112);
            Add(u"Button", u"Stri&keout", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kStrikeOut, 20, 206, 150, 20);
            Add(u"Button", u"&Underline", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kUnderline, 20, 230, 150, 20);
            Add(u"Static", u"&Color:", SS_LEFT, -1, 20, 254, 150, 16);
            HWND colors = Add(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, kColorBox, 20,
                              270, 150, 240);
            const COLORREF initial = m_cf.rgbColors & 0xFFFFFF;
            int selected = -1;
            for (const NamedColor& c : kColors) {
                const LRESULT row = ::SendMessageW(colors, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name));
                ::SendMessageW(colors, CB_SETITEMDATA, WPARAM(row), LPARAM(c.color));
                if (c.color == initial)
                    selected = int(row);
            }
            if (selected < 0) {
                const LRESULT row = ::SendMessageW(colors, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Custom"));
                ::SendMessageW(colors, CB_SETITEMDATA, WPARAM(row), LPARAM(initial));
                selected = int(row);
            }
            ::SendMessageW(colors, CB_SETCURSEL, WPARAM(selected), 0);
        }
        Add(u"Button", u"Sample", BS_GROUPBOX, -1, 190, 188, 260, 112);
        m_sample.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), u"",
                          WS_CHILD | WS_VISIBLE, 200, 206, 240, 84, m_hWnd, reinterpret_cast<HMENU>(INT_PTR(kSample)));

        std::set<std::u16string> names;
        if (HDC dc = ::GetDC(nullptr)) {
            LOGFONTW any{};
            any.lfCharSet = DEFAULT_CHARSET;
            ::EnumFontFamiliesExW(dc, &any, &collectFace, reinterpret_cast<LPARAM>(&names), 0);
            ::ReleaseDC(nullptr, dc);
        }
        for (const std::u16string& n : names)
            ::SendMessageW(faces, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
        for (const char16_t* s : kStyles)
            ::SendMessageW(styles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        for (int s : kSizes) {
            const std::u16string t = sizeText(s * 10);
            ::SendMessageW(sizes, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        }

        // What the caller gives: its face, style, size and effects.
        m_updating = true;
        const bool given = (m_cf.Flags & CF_INITTOLOGFONTSTRUCT) != 0 && m_lf.lfFaceName[0] != 0;
        const LRESULT face = given ? ::SendMessageW(faces, LB_FINDSTRINGEXACT, WPARAM(-1),
                                                    reinterpret_cast<LPARAM>(m_lf.lfFaceName))
                                   : LB_ERR;
        ::SendMessageW(faces, LB_SETCURSEL, WPARAM(face), 0);
        ::SetWindowTextW(Item(kFaceEdit), face != LB_ERR ? listText(faces, int(face)).c_str()
                                          : given        ? m_lf.lfFaceName
                                                         : u"");
        const int style = (m_lf.lfWeight >= FW_SEMIBOLD ? 2 : 0) + (m_lf.lfItalic ? 1 : 0);
        ::SendMessageW(styles, LB_SETCURSEL, WPARAM(style), 0);
        const int tenths = m_cf.iPointSize > 0 ? m_cf.iPointSize : 0;
        ::SetWindowTextW(Item(kSizeEdit), tenths > 0 ? sizeText(tenths).c_str() : u"");
        SelectSize();
        if (effects) {
            ::SendMessageW(Item(kStrikeOut), BM_SETCHECK, m_lf.lfStrikeOut ? BST_CHECKED : BST_UNCHECKED, 0);
            ::SendMessageW(Item(kUnderline), BM_SETCHECK, m_lf.lfUnderline ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        m_updating = false;
    }

    BOOL OnItemCommand(int id, int code, HWND control) override
    {
        switch (id) {
        case kFaceList:
        case kSizeList:
            if (code == LBN_SELCHANGE) {
                HWND list = Item(id);
                const int row = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
                if (row >= 0) {
                    m_updating = true;
                    ::SetWindowTextW(Item(id == kFaceList ? kFaceEdit : kSizeEdit), listText(list, row).c_str());
                    m_updating = false;
                }
                m_sample.Invalidate();
            } else if (code == LBN_DBLCLK) {
                return OnItemCommand(IDOK, BN_CLICKED, nullptr);
            }
            return TRUE;
        case kFaceEdit:
            if (code == EN_CHANGE && !m_updating) {
                const std::u16string typed = textOf(Item(kFaceEdit));
                const LRESULT row = typed.empty() ? LB_ERR
                                                  : ::SendMessageW(Item(kFaceList), LB_FINDSTRING, WPARAM(-1),
                                                                   reinterpret_cast<LPARAM>(typed.c_str()));
                ::SendMessageW(Item(kFaceList), LB_SETCURSEL, WPARAM(row), 0);
                m_sample.Invalidate();
            }
            return TRUE;
        case kSizeEdit:
            if (code == EN_CHANGE && !m_updating) {
                SelectSize();
                m_sample.Invalidate();
            }
            return TRUE;
        case kStyleList:
        case kStrikeOut:
        case kUnderline:
        case kColorBox:
            m_sample.Invalidate();
            return TRUE;
        default:
            return CommonDialogBox::OnItemCommand(id, code, control);
        }
    }

    BOOL OnOk() override
    {
        const std::u16string face = textOf(Item(kFaceEdit));
        const LRESULT row = ::SendMessageW(Item(kFaceList), LB_FINDSTRINGEXACT, WPARAM(-1),
                                           reinterpret_cast<LPARAM>(face.c_str()));
        if (row == LB_ERR) {
            ::MessageBoxW(m_hWnd, u"There is no font with that name.\nChoose a font from the list of fonts.", u"Font",
                          MB_OK | MB_ICONEXCLAMATION);
            DialogSetFocus(Item(kFaceEdit));
            return FALSE;
        }
        const int tenths = TypedSize();
        if (tenths <= 0) {
            ::MessageBoxW(m_hWnd, u"Size must be a number.", u"Font", MB_OK | MB_ICONEXCLAMATION);
            DialogSetFocus(Item(kSizeEdit));
            return FALSE;
        }
        // The face as the list spells it.
        ::SetWindowTextW(Item(kFaceEdit), listText(Item(kFaceList), int(row)).c_str());
        LOGFONTW lf = Chosen(tenths);
        if (!(m_cf.Flags & CF_EFFECTS))
            lf.lfUnderline = lf.lfStrikeOut = m_lf.lfUnderline;
        if (m_cf.lpLogFont)
            *m_cf.lpLogFont = lf;
        m_cf.iPointSize = tenths;
        if (m_cf.Flags & CF_EFFECTS)
            m_cf.rgbColors = Color();
        return TRUE;
    }

private:
    void SelectSize()
    {
        const std::u16string t = sizeText(std::max(TypedSize(), 0));
        const LRESULT row = TypedSize() > 0 ? ::SendMessageW(Item(kSizeList), LB_FINDSTRINGEXACT, WPARAM(-1),
                                                            reinterpret_cast<LPARAM>(t.c_str()))
                                            : LB_ERR;
        ::SendMessageW(Item(kSizeList), LB_SETCURSEL, WPARAM(row), 0);
    }

    CHOOSEFONTW& m_cf;
    LOGFONTW m_lf;
    Sample m_sample;
    bool m_updating = false;
};

LRESULT Sample::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return CWnd::WindowProc(message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    const int tenths = m_box.TypedSize();
    LOGFONTW lf = m_box.Chosen(tenths > 0 ? std::min(tenths, 720) : 100);
    HFONT font = ::CreateFontIndirectW(&lf);
    HGDIOBJ old = ::SelectObject(dc, font);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, m_box.Color());
    ::DrawTextW(dc, u"AaBbYyZz", -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

} // namespace

int RunFontDialogOnDisplay(CHOOSEFONTW& cf)
{
    FontDialogBox box(cf);
    if (!box.Build(cf.hwndOwner, u"Font", 460, 310))
        return -1;
    return box.RunModal();
}

} // namespace qvmfc
