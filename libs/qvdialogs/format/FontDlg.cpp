/*
 * Fills the font page's lists and carries values between its controls and the attribute set.
 * OnInitDialog collects the installed faces, fills the lists and then calls ReinitDialog, which
 * needs the entries in place to select among them. After that OnCommand and WindowProc pass each
 * user change to a handler that writes it to the set and calls Changed to tell the parent. Reading
 * includes the set's parents, so inherited values are shown too. The face list is one static
 * vector shared by all pages.
 */
#include "libs/qvdialogs/format/FontDlg.h"

#include "libs/qvdialogs/setup/LangText.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace QVComDlg {

namespace {

constexpr LONG kSize = 1100, kSecondSize = 20003, kWeight = 1104, kItalic = 1105, kUnderline = 1106,
               kStrikeout = 1107, kFace = 1113, kColour = 1114;
constexpr int IDC_FACE = 55110, IDC_STYLE = 55106, IDC_SIZE = 55107, IDC_COLOUR = 55105, IDC_STRIKEOUT = 55020,
              IDC_UNDERLINE = 55045, IDC_UNDERLINE_STYLE = 55111;
constexpr const char16_t* kSizes[] = {u"8",  u"9",  u"10", u"11", u"12", u"14", u"16", u"18",
                                      u"20", u"22", u"24", u"26", u"28", u"36", u"48", u"72"};

// The list is built on first use and outlives the pages; AddFace reaches it here and so needs no
// context argument.
std::vector<std::u16string>& Faces()
{
    static std::vector<std::u16string> faces;
    return faces;
}

int CALLBACK AddFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM)
{
    if (lf && lf->lfFaceName[0])
        Faces().emplace_back(lf->lfFaceName);
    // A non-zero result keeps the enumeration going, also after an entry without a name.
    return 1;
}

LRESULT Item(HWND page, int id, UINT msg, WPARAM w = 0, LPARAM l = 0)
{
    return ::SendMessageW(::GetDlgItem(page, id), msg, w, l);
}

// The selected entry's text of a list box (at most 1024 characters); empty without one.
std::u16string SelectedText(HWND page, int id)
{
    const LRESULT sel = Item(page, id, LB_GETCURSEL);
    // LB_GETCURSEL gives a negative value without a selection. The length test keeps LB_GETTEXT,
    // which takes no buffer size, within the 1024 characters and terminator below.
    if (sel < 0 || Item(page, id, LB_GETTEXTLEN, WPARAM(sel)) > 1024)
        return {};
    WCHAR text[1025] = {};
    Item(page, id, LB_GETTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text));
    return text;
}

} // namespace

CFontDlg::CFontDlg(IAttributeSet* set, CWnd* parent) : CFormatPage(IDD, set, parent) {}

CFontDlg::~CFontDlg() = default;

const std::vector<std::u16string>& CFontDlg::FaceList() { return Faces(); }

BOOL CFontDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    m_colour.SubclassDlgItem(IDC_COLOUR, this);

    std::vector<std::u16string>& faces = Faces();
    if (HDC dc = ::GetDC(m_hWnd)) {
        LOGFONTW all{};
        all.lfCharSet = DEFAULT_CHARSET;
        ::EnumFontFamiliesExW(dc, &all, &AddFace, 0, 0);
        ::ReleaseDC(m_hWnd, dc);
    }
    // With DEFAULT_CHARSET a face is reported once per character set it supports, and the vector
    // still holds the faces of an earlier opening. Sorting puts equal names side by side, which
    // std::unique needs to remove them.
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    for (const std::u16string& face : faces)
        Item(m_hWnd, IDC_FACE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));

    // Regular, Italic and Bold come from the language library; Bold Italic from the resource chain.
    CString styles[4] = {qvdialogs::LoadLangText(16638), qvdialogs::LoadLangText(16639),
                         qvdialogs::LoadLangText(16640), CString()};
    styles[3].LoadString(16641);
    // The order gives the entries their meaning: 0 regular, 1 italic, 2 bold, 3 bold italic.
    // ReinitDialog and OnFontStyleChanged both count on it.
    for (const CString& style : styles)
        Item(m_hWnd, IDC_STYLE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(style.GetString()));
    for (const char16_t* size : kSizes)
        Item(m_hWnd, IDC_SIZE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(size));
    // The single | evaluates both sides; with || a true result would skip ReinitDialog and leave
    // the controls unset.
    return result | ReinitDialog();
}

int CFontDlg::ReinitDialog()
{
    if (!m_pSet || !m_hWnd)
        return 1;
    // One variable serves several attributes, as Read sets it to -1 whenever a value is absent and
    // no earlier value can linger.
    LONG_PTR v = -1;
    Read(kSize, v, true);
    const std::u16string size = [&] {
        std::string n = std::to_string(int(v));
        return std::u16string(n.begin(), n.end());
    }();
    // Searches the whole list for an exact match; a prefix search would take 20 for a size of 2.
    const LRESULT sizeAt = Item(m_hWnd, IDC_SIZE, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(size.c_str()));
    if (sizeAt >= 0)
        Item(m_hWnd, IDC_SIZE, LB_SETCURSEL, WPARAM(sizeAt));

    Read(kColour, v, true);
    m_colour.SetColour(COLORREF(v));

    Read(kUnderline, v, true);
    Item(m_hWnd, IDC_UNDERLINE_STYLE, CB_SETCURSEL, WPARAM(v < 0 ? 0 : v));
    // Kept aside because v is reused for the face and the strikeout before the underline box is
    // set.
    const LONG_PTR underline = v;

    LONG_PTR weight = -1, italic = -1;
    Read(kWeight, weight, true);
    Read(kItalic, italic, true);
    // Only a weight of 300 counts as not bold. Weight 300 with italic 1 selects entry 1; weight
    // 700 with italic 0 selects entry 2.
    const int style = weight == 300 ? (italic == 1 ? 1 : 0) : (italic == 1 ? 3 : 2);
    Item(m_hWnd, IDC_STYLE, LB_SETCURSEL, WPARAM(style));

    Read(kFace, v, true);
    // This attribute's value is a pointer to the face name. -1 means no value and falls back to
    // Arial; a null pointer is searched as an empty text.
    const char16_t* face = v == -1 ? u"Arial" : reinterpret_cast<const char16_t*>(v);
    LRESULT faceAt = Item(m_hWnd, IDC_FACE, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(face ? face : u""));
    // A face that is not installed selects the first entry.
    Item(m_hWnd, IDC_FACE, LB_SETCURSEL, WPARAM(faceAt < 0 ? 0 : faceAt));

    Read(kStrikeout, v, true);
    CheckDlgButton(IDC_STRIKEOUT, v == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_UNDERLINE, underline == 1 ? BST_CHECKED : BST_UNCHECKED);
    return 1;
}

BOOL CFontDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == LBN_SELCHANGE && id == IDC_FACE) {
        OnFontChanged();
        return TRUE;
    }
    if (code == LBN_SELCHANGE && id == IDC_STYLE) {
        OnFontStyleChanged();
        return TRUE;
    }
    if (code == LBN_SELCHANGE && id == IDC_SIZE) {
        OnFontSizeChanged();
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_STRIKEOUT) {
        OnCheck(IDC_STRIKEOUT, kStrikeout);
        return TRUE;
    }
    if (code == BN_CLICKED && id == IDC_UNDERLINE) {
        OnCheck(IDC_UNDERLINE, kUnderline);
        return TRUE;
    }
    return CFormatPage::OnCommand(wParam, lParam);
}

LRESULT CFontDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == CPN_SELENDOK) {
        OnColorChange(COLORREF(wParam));
        return 1;
    }
    return CFormatPage::WindowProc(message, wParam, lParam);
}

void CFontDlg::OnFontChanged()
{
    if (m_pSet) {
        // The copy belongs to the set from here on (the set keeps the pointer).
        const std::u16string face = SelectedText(m_hWnd, IDC_FACE);
        // The selected text is a local string, so the set gets a block of its own, with room for
        // the terminator: "Arial" takes 6 characters, 12 bytes.
        auto* copy = static_cast<char16_t*>(std::malloc((face.size() + 1) * sizeof(char16_t)));
        // If the allocation fails the set keeps its old face, though the parent is still told
        // below.
        if (copy) {
            std::copy(face.c_str(), face.c_str() + face.size() + 1, copy);
            Write(kFace, reinterpret_cast<LONG_PTR>(copy));
        }
    }
    Changed();
}

void CFontDlg::OnFontStyleChanged()
{
    const LRESULT s = Item(m_hWnd, IDC_STYLE, LB_GETCURSEL);
    if (m_pSet && s >= 0) {
        // Bit 0 of the entry is italic, and entries from 2 up are bold: entry 3 writes italic 1
        // and weight 700, entry 1 italic 1 and weight 300. This mirrors the choice in
        // ReinitDialog.
        Write(kItalic, (s & 1) ? 1 : 0);
        Write(kWeight, s >= 2 ? 700 : 300);
    }
    Changed();
}

void CFontDlg::OnFontSizeChanged()
{
    if (m_pSet) {
        const std::u16string text = SelectedText(m_hWnd, IDC_SIZE);
        // The entries are plain digits from kSizes, so narrowing each character loses nothing.
        const LONG size = LONG(std::atoi(std::string(text.begin(), text.end()).c_str()));
        Write(kSize, size);
        // Both size attributes get the same number, while ReinitDialog reads only the first.
        Write(kSecondSize, size);
    }
    Changed();
}

void CFontDlg::OnCheck(int id, LONG attribute)
{
    // Called after the box has been clicked; an indeterminate state is written as 0.
    if (m_pSet)
        Write(attribute, IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0);
    Changed();
}

void CFontDlg::OnColorChange(COLORREF colour)
{
    if (m_pSet)
        Write(kColour, LONG_PTR(colour));
    Changed();
}

} // namespace QVComDlg
