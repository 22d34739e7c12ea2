/*
 * Runs a property page that edits the font of the selected objects, with m_lf as its working copy.
 * ReadFont fills m_lf from the objects, FillFromLogFont spreads it over the controls, and
 * WriteFont sends it back to each object that has a font. Changes in the controls end in
 * RenewSample, which brings m_lf up to date, makes a new sample font and has OnPaint draw it. A
 * change of family goes through RebuildLists first, which refills the style, size and script lists
 * from GDI's font enumeration. m_strSize and m_nSavedStyle outlive such a refill, so the user's
 * choices can be selected again.
 */
#include "servers/fieldctl/control/FontPage.h"

#include "platform/com/OleAuto.h"
#include "platform/com/OleFont.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/UserResource.h"
#include "platform/win/WString.h"
#include "platform/win/WinBase.h"
#include "servers/fieldctl/control/FieldDraw.h"
#include "servers/fieldctl/control/Resource.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Point sizes offered for families that are not raster fonts, and when no family is selected.
// Raster families list the sizes they really have.
constexpr int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

CString LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

CString ItemText(CComboBox& box, int index)
{
    CString s;
    // A negative index, the combo box's answer for no selection, gives an empty text, so callers
    // can pass GetCurSel straight in.
    if (index >= 0)
        box.GetLBText(index, s);
    return s;
}

CString WindowText(CWnd& w)
{
    CString s;
    w.GetWindowText(s);
    return s;
}

// The font object of the named property of one object, referenced; null when it has none.
IFont* FontOf(LPDISPATCH object, LPCTSTR name)
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
        return nullptr;
    VARIANT r;
    VariantInit(&r);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    IFont* font = nullptr;
    // The property may come back as either interface kind. QueryInterface adds a reference of its
    // own, which survives the VariantClear below and which the caller must release.
    if (SUCCEEDED(object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr)) &&
        (r.vt == VT_DISPATCH || r.vt == VT_UNKNOWN) && r.punkVal)
        r.punkVal->QueryInterface(IID_IFont, reinterpret_cast<void**>(&font));
    VariantClear(&r);
    return font;
}

int CALLBACK FamilyProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD kind, LPARAM lParam)
{
    reinterpret_cast<CXFontComboBox*>(lParam)->AddFamily(*lf, kind);
    // A non-zero result makes GDI go on with the next font.
    return 1;
}

int CALLBACK FontProc(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD kind, LPARAM lParam)
{
    reinterpret_cast<CFPPFont*>(lParam)->OnFamilyFont(*lf, *tm, kind);
    return 1;
}

struct ScriptWalk {
    CComboBox* box;
};

int CALLBACK ScriptProc(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lParam)
{
    // EnumFontFamiliesExW passes the larger structure behind the LOGFONTW pointer, and the script
    // name is in that part.
    auto* e = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
    CComboBox* box = reinterpret_cast<ScriptWalk*>(lParam)->box;
    // The same script is reported again for other styles of the face, so only its first appearance
    // adds an item. The item data holds the character set that RenewSample later takes.
    if (e->elfScript[0] && box->FindStringExact(-1, e->elfScript) < 0) {
        int i = box->AddString(e->elfScript);
        box->SetItemData(i, DWORD_PTR(lf->lfCharSet));
    }
    return 1;
}

// A device context on an information context for the display, for measuring.
class CXDisplayIC {
public:
    // Creation can fail, so users test m_hdc before they enumerate. Copying is ruled out because
    // two owners would delete the same context.
    CXDisplayIC() : m_hdc(CreateICW(u"DISPLAY", nullptr, nullptr, nullptr)) {}
    ~CXDisplayIC()
    {
        if (m_hdc)
            DeleteDC(m_hdc);
    }
    CXDisplayIC(const CXDisplayIC&) = delete;
    CXDisplayIC& operator=(const CXDisplayIC&) = delete;
    HDC m_hdc;
};

} // namespace

// ---- completion ----

BEGIN_MESSAGE_MAP(CXComboBoxEx, CComboBox)
    ON_WM_CHAR()
END_MESSAGE_MAP()

CXComboBoxEx::~CXComboBoxEx() = default;

// The base handler is not called: TypeChar does the whole edit itself.
void CXComboBoxEx::OnChar(UINT nChar, UINT, UINT) { TypeChar(char16_t(nChar)); }

void CXComboBoxEx::TypeChar(char16_t ch)
{
    CString text = WindowText(*this);
    // m_strKnown is the text this method set last. A difference means that a list selection or
    // other code changed it, and the remembered caret no longer fits.
    if (text != m_strKnown)
        m_nSelStart = m_nSelEnd = text.GetLength(); // set from elsewhere: the caret at its end
    int a = std::min(m_nSelStart, m_nSelEnd), b = std::max(m_nSelStart, m_nSelEnd);
    // Clamping keeps both positions inside the text, and b not before a, so the replace and erase
    // calls below get valid ranges.
    a = std::clamp(a, 0, text.GetLength());
    b = std::clamp(b, a, text.GetLength());
    std::u16string s(text.GetString(), size_t(text.GetLength()));
    // A printable character replaces the selection, and the caret goes behind it. With the
    // selection 1 to 3 in "Arial", typing "x" gives "Axal" and caret 2.
    if (ch >= 32) {
        s.replace(size_t(a), size_t(b - a), 1, ch);
        a = a + 1;
    } else if (ch == 8) {
        // Backspace removes the selection, or else the character before the caret. At the start of
        // the text it removes nothing, but the parent is still notified.
        if (a != b)
            s.erase(size_t(a), size_t(b - a));
        else if (a > 0)
            s.erase(size_t(--a), 1);
    } else {
        return; // other control characters do nothing
    }
    CString next(s.c_str(), int(s.size()));
    // The search ignores case, and selecting the item puts its own spelling into the edit field.
    // The typed text is therefore set after it, so the user's capitals stay.
    int match = FindStringExact(-1, next);
    if (match >= 0)
        SetCurSel(match);
    SetWindowText(next);
    m_strKnown = next;
    m_nSelStart = m_nSelEnd = a;
    // Changing the text and selection from code does not notify the parent as typing would, so the
    // message is sent by hand. It comes last, so that the handlers see the new selection and text.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CBN_EDITCHANGE), LPARAM(m_hWnd));
}

// ---- family list ----

BEGIN_MESSAGE_MAP(CXFontComboBox, CXComboBoxEx)
    ON_WM_DRAWITEM_REFLECT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void CXFontComboBox::OnDestroy()
{
    // The records hang on the list items, so they must be freed while the window still exists.
    // Once the handle is gone Clear does nothing.
    Clear();
    CXComboBoxEx::OnDestroy();
}

CXFontComboBox::~CXFontComboBox() { Clear(); }

CXFontRecord* CXFontComboBox::RecordOf(int index)
{
    if (!m_hWnd || index < 0)
        return nullptr;
    DWORD_PTR data = GetItemData(index);
    // The CB_ERR answer is turned into null so that it is not taken for a pointer. Callers have to
    // expect null.
    return data == DWORD_PTR(CB_ERR) ? nullptr : reinterpret_cast<CXFontRecord*>(data);
}

void CXFontComboBox::Clear()
{
    if (!m_hWnd)
        return;
    // The records go before ResetContent, which would drop the only pointers to them.
    for (int i = 0, n = GetCount(); i < n; ++i)
        delete RecordOf(i);
    ResetContent();
}

void CXFontComboBox::AddFamily(const LOGFONTW& lf, DWORD kind)
{
    for (int i = 0, n = GetCount(); i < n; ++i) {
        CXFontRecord* r = RecordOf(i);
        // Fonts match when both kind and name agree, ignoring case. The same name with a different
        // kind gets an item of its own.
        if (r && r->kind == kind && lstrcmpiW(r->lf.lfFaceName, lf.lfFaceName) == 0)
            return;
    }
    auto* record = new (std::nothrow) CXFontRecord{kind, lf};
    if (!record)
        return;
    int i = AddString(record->lf.lfFaceName);
    // No item refers to the record when adding fails, so it is freed here. Once SetItemData has
    // run, Clear is responsible for it.
    if (i < 0) {
        delete record;
        return;
    }
    SetItemData(i, DWORD_PTR(record));
}

void CXFontComboBox::DrawItem(tagDRAWITEMSTRUCT* dis)
{
    // An item number of -1 is sent for a combo box without a selected item, and there is nothing
    // to draw.
    if (!dis || int(dis->itemID) < 0)
        return;
    CXFontRecord* record = RecordOf(int(dis->itemID));
    HDC dc = dis->hDC;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    COLORREF fore = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const LONG base = metrics.tmAveCharWidth; // the average character width of the dialog's font
    RECT text = dis->rcItem;
    // Leaves room for the symbol: with a left edge of 0 and an average width of 8 the text area
    // starts at 24, while the symbol takes 3 to 19.
    text.left = 2 * (dis->rcItem.left + base / 4) + 20;
    COLORREF oldBk = SetBkColor(dc, back);
    COLORREF oldText = SetTextColor(dc, fore);
    CString name = ItemText(*this, int(dis->itemID));
    SIZE size{};
    GetTextExtentPoint32W(dc, name, name.GetLength(), &size);
    int y = text.top + ((text.bottom - text.top) - size.cy) / 2;
    // ETO_OPAQUE fills the text area with the background colour in the same call, so the selection
    // bar needs no fill of its own.
    ExtTextOutW(dc, text.left + 2, y, ETO_OPAQUE | ETO_CLIPPED, &text, name, UINT(name.GetLength()), nullptr);
    if (record && (record->kind & (TRUETYPE_FONTTYPE | DEVICE_FONTTYPE))) {
        HBITMAP symbols = static_cast<HBITMAP>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_FONT_KINDS),
                                                          IMAGE_BITMAP, 0, 0, 0));
        if (symbols) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, symbols);
            // The bitmap holds two symbols side by side, 16 pixels each. The second is for
            // TrueType, which wins if both flags are set, and the first for device fonts.
            int x = (record->kind & TRUETYPE_FONTTYPE) ? 16 : 0;
            // SRCAND leaves the item's background showing wherever the bitmap is white.
            BitBlt(dc, dis->rcItem.left + 3, dis->rcItem.top, 16, 15, mem, x, 0, SRCAND);
            // A bitmap cannot be deleted while a DC holds it, so the old one is selected back
            // first.
            SelectObject(mem, old);
            DeleteDC(mem);
            DeleteObject(symbols);
        }
    }
    if (dis->itemState & ODS_FOCUS)
        DrawFocusRect(dc, &text);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBk);
}

// ---- the page ----

IMPLEMENT_DYNCREATE(CFPPFont, COlePropertyPage)

BEGIN_MESSAGE_MAP(CFPPFont, COlePropertyPage)
    ON_CBN_EDITCHANGE(1005, &CFPPFont::OnFamilyEditChange)
    ON_CBN_SELCHANGE(1005, &CFPPFont::OnFamilySelChange)
    ON_CBN_EDITCHANGE(1006, &CFPPFont::OnStyleEditChange)
    ON_CBN_SELCHANGE(1006, &CFPPFont::OnStyleSelChange)
    ON_CBN_EDITCHANGE(1003, &CFPPFont::OnSizeEditChange)
    ON_CBN_SELCHANGE(1003, &CFPPFont::OnSizeSelChange)
    ON_BN_CLICKED(1007, &CFPPFont::OnStrikeOut)
    ON_BN_CLICKED(1008, &CFPPFont::OnUnderline)
    ON_CBN_SELCHANGE(1012, &CFPPFont::OnScriptSelChange)
    ON_CBN_SELCHANGE(1016, &CFPPFont::OnScriptSelChange)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CFPPFont::CFPPFont() : COlePropertyPage(IDD_PAGE_FONT, IDS_PAGE_FONT) {}

CFPPFont::~CFPPFont()
{
    if (m_hSampleFont)
        DeleteObject(m_hSampleFont);
    m_family.Clear();
}

void CFPPFont::DoDataExchange(CDataExchange* pDX)
{
    // The controls are attached before the font is read or written, because WriteFont starts with
    // RenewSample, which reads the lists.
    DDX_Control(pDX, 1014, m_sample);
    DDX_Control(pDX, 1006, m_style);
    DDX_Control(pDX, 1003, m_size);
    DDX_Control(pDX, 1005, m_family);
    DDX_Control(pDX, 1016, m_script);
    if (pDX->m_bSaveAndValidate)
        WriteFont();
    else
        ReadFont();
    DDP_PostProcessing(pDX);
}

BOOL CFPPFont::OnInitDialog()
{
    // The base comes first: its data exchange attaches the controls and lets ReadFont fill m_lf,
    // and FillFromLogFont needs both.
    BOOL result = COlePropertyPage::OnInitDialog();
    FillFromLogFont();
    return result;
}

void CFPPFont::FillFromLogFont()
{
    const int dpi = fieldctl::DisplayLogPixelsY();
    m_strSize.Empty();
    if (m_lf.lfHeight != 0) {
        // Turns the height back into points: -16 at 96 dpi gives 12. The absolute value serves
        // both signs of a height, and a height of 0 leaves the size empty.
        m_strSize.Format(u"%d", std::abs(MulDiv(72, m_lf.lfHeight, dpi)));
    }
    const bool italic = m_lf.lfItalic != 0;
    // Only the weights 400 and 700 have named styles. Any other weight shows italic if it is set,
    // or else no style at all.
    if (m_lf.lfWeight == 400)
        m_nStyle = italic ? styleItalic : styleRegular;
    else if (m_lf.lfWeight == 700)
        m_nStyle = italic ? styleBoldItalic : styleBold;
    else
        m_nStyle = italic ? DWORD(styleItalic) : 0;
    m_nSavedStyle = m_nStyle;
    struct Box {
        int id;
        BYTE value;
        BYTE* state;
    } boxes[] = {{1008, m_lf.lfUnderline, &m_nUnderline}, {1007, m_lf.lfStrikeOut, &m_nStrikeOut}};
    for (Box& b : boxes) {
        HWND h = ::GetDlgItem(m_hWnd, b.id);
        // The value 2 is the mixed state, which only a three-state box can show, so the button
        // type is changed before the check is set.
        if (h && b.value == 2)
            ::SetWindowLongW(h, GWL_STYLE, (::GetWindowLongW(h, GWL_STYLE) & ~LONG(BS_TYPEMASK)) | BS_AUTO3STATE);
        if (h)
            ::SendMessageW(h, BM_SETCHECK, b.value, 0);
        *b.state = b.value;
    }
    // This ends in RenewSample, which writes the size, style, underline and strikeout back into
    // m_lf from the page's own members. They all have to be set before this call.
    FillFamilies();
    for (int i = 0, n = m_script.GetCount(); i < n; ++i)
        if (BYTE(m_script.GetItemData(i)) == m_lf.lfCharSet) {
            m_script.SetCurSel(i);
            break;
        }
    for (int id : {1009, 1010, 1053})
        CheckDlgButton(id, BST_UNCHECKED);
}

void CFPPFont::FillFamilies()
{
    if (!m_family.m_hWnd)
        return;
    m_family.Clear();
    CXDisplayIC ic;
    if (ic.m_hdc)
        EnumFontFamiliesW(ic.m_hdc, nullptr, &FamilyProc, reinterpret_cast<LPARAM>(&m_family));
    // A face that is not installed gives -1, which clears the selection, and RebuildLists then
    // takes its branch without a record.
    int sel = m_family.FindStringExact(-1, m_lf.lfFaceName);
    m_family.SetCurSel(sel);
    RebuildLists();
}

void CFPPFont::RebuildLists()
{
    m_style.ResetContent();
    m_size.ResetContent();
    m_script.ResetContent();
    m_nStyleMask = 0;
    m_bRaster = FALSE;
    const int sel = m_family.GetCurSel();
    CXFontRecord* record = sel >= 0 ? m_family.RecordOf(sel) : nullptr;
    if (!record) {
        for (int pt : kStandardSizes)
            AddSize(pt, 0);
        // The placeholder is added but not selected, so RenewSample leaves the character set in
        // m_lf alone.
        int i = m_script.AddString(LoadText(IDS_FONT_NO_SCRIPT));
        m_script.SetItemData(i, DWORD_PTR(-1));
        m_nStyleMask = OfferedStyles(styleRegular);
    } else {
        // Without a family record the page offers general choices; with one, the lists follow what
        // GDI reports for that family.
        const LOGFONTW lf = record->lf;
        m_bRaster = (record->kind & RASTER_FONTTYPE) != 0;
        SetDlgItemText(1015, LoadText((record->kind & TRUETYPE_FONTTYPE) ? IDS_FONT_TRUETYPE
                                      : (record->kind & DEVICE_FONTTYPE) ? IDS_FONT_DEVICE
                                                                         : IDS_FONT_OTHER));
        CXDisplayIC ic;
        if (ic.m_hdc) {
            // GDI calls FontProc before this returns, and OnFamilyFont gathers the styles in
            // m_nStyleMask and, for raster fonts, the sizes in m_size.
            EnumFontFamiliesW(ic.m_hdc, lf.lfFaceName, &FontProc, reinterpret_cast<LPARAM>(this));
            LOGFONTW want{};
            // DEFAULT_CHARSET together with a face name makes GDI report the face once for each
            // character set it supports, which is what fills the script list.
            want.lfCharSet = DEFAULT_CHARSET;
            lstrcpynW(want.lfFaceName, lf.lfFaceName, LF_FACESIZE);
            ScriptWalk walk{&m_script};
            EnumFontFamiliesExW(ic.m_hdc, &want, &ScriptProc, reinterpret_cast<LPARAM>(&walk), 0);
        }
        m_script.SetCurSel(0);
        if (!m_bRaster)
            for (int pt : kStandardSizes)
                AddSize(pt, 0);
        // The mask is complete only after the enumeration, so it is widened to the offered styles
        // here and not in the callback.
        m_nStyleMask = OfferedStyles(m_nStyleMask);
    }
    // Bold italic is offered through a bit of its own, while its item stores the style value that
    // RenewSample tests.
    const struct {
        DWORD bit;
        UINT text;
        DWORD data;
    } styles[] = {{styleRegular, IDS_FONT_REGULAR, styleRegular},
                  {styleBold, IDS_FONT_BOLD, styleBold},
                  {styleItalic, IDS_FONT_ITALIC, styleItalic},
                  {offerBoldItalic, IDS_FONT_BOLDITALIC, styleBoldItalic}};
    for (const auto& s : styles) {
        if (m_nStyleMask & s.bit) {
            int i = m_style.AddString(LoadText(s.text));
            m_style.SetItemData(i, s.data);
        }
    }
    int size = m_strSize.IsEmpty() ? -1 : m_size.FindString(-1, m_strSize);
    if (size >= 0)
        m_size.SetCurSel(size);
    else
        m_size.SetWindowText(m_strSize);
    // If the family does not offer the saved style, m_nStyle stays 0 but m_nSavedStyle is kept.
    // Going back to a family that has the style selects it again.
    m_nStyle = 0;
    for (int i = 0, n = m_style.GetCount(); i < n; ++i)
        if (m_style.GetItemData(i) == m_nSavedStyle) {
            m_style.SetCurSel(i);
            m_nStyle = m_nSavedStyle;
            break;
        }
    // This must be last, as it reads the selections made above.
    RenewSample();
}

DWORD CFPPFont::OfferedStyles(DWORD found)
{
    // GDI can slant and embolden a regular face, so one is enough for all four styles. A family
    // with only a bold face offers bold and bold italic, and one with nothing found offers none.
    if (found & styleRegular)
        return styleRegular | styleBold | styleItalic | offerBoldItalic;
    DWORD offered = found & (styleBold | styleItalic);
    if (found & (styleBold | styleItalic))
        offered |= offerBoldItalic;
    return offered;
}

void CFPPFont::OnFamilyFont(const LOGFONTW& lf, const TEXTMETRICW& tm, DWORD kind)
{
    if (kind & TRUETYPE_FONTTYPE) {
        // For TrueType fonts GDI passes the larger metrics structure, whose flags tell the style.
        // A bold italic face sets both bits, and only a face with neither counts as regular.
        const auto& ntm = reinterpret_cast<const NEWTEXTMETRICW&>(tm);
        if (!(ntm.ntmFlags & (NTM_ITALIC | NTM_BOLD)))
            m_nStyleMask |= styleRegular;
        if (ntm.ntmFlags & NTM_ITALIC)
            m_nStyleMask |= styleItalic;
        if (ntm.ntmFlags & NTM_BOLD)
            m_nStyleMask |= styleBold;
        return;
    }
    if (kind & RASTER_FONTTYPE) {
        // The size is the cell height without internal leading. A height of 16 with 3 of leading
        // gives 13 pixels, shown as 10 points at 96 dpi. The pixel height goes along as the item's
        // data.
        const int height = tm.tmHeight - tm.tmInternalLeading;
        AddSize(MulDiv(height, 72, fieldctl::DisplayLogPixelsY()), height);
    }
    if (lf.lfWeight >= 700)
        m_nStyleMask |= styleBold | (lf.lfItalic ? DWORD(styleItalic) : 0);
    else
        m_nStyleMask |= lf.lfItalic ? styleItalic : styleRegular;
}

void CFPPFont::AddSize(int points, int height)
{
    // A height of 0 asks for it to be worked out from the points: 10 points at 96 dpi give -13.
    if (height == 0)
        height = MulDiv(-fieldctl::DisplayLogPixelsY(), points, 72);
    CString text;
    text.Format(u"%d", points != 0 ? points : height);
    int at = -1;
    for (int i = 0, n = m_size.GetCount(); i < n; ++i) {
        // The height was widened with its sign when it was stored, so cutting it back to 32 bits
        // returns negative values intact.
        const int h = int(LONG(m_size.GetItemData(i)));
        if (h == height)
            return;
        // Finds the first larger size to insert before. Negative heights grow downward, so -16
        // goes before -19 in a list of -11, -13 and -19; positive ones compare the usual way. If
        // none is larger, at stays -1 and the item goes to the end.
        if (at < 0 && (height < 0 ? h < height : h > height))
            at = i;
    }
    int i = m_size.InsertString(at, text);
    if (i >= 0)
        m_size.SetItemData(i, DWORD_PTR(LONG_PTR(height)));
}

void CFPPFont::TypedSize()
{
    CString text = WindowText(m_size);
    if (m_size.FindStringExact(-1, text) >= 0) {
        m_strSize = text;
        RenewSample();
        return;
    }
    int value = 0;
    // At most four digits are read, so the value cannot overflow.
    bool digits = !text.IsEmpty() && text.GetLength() <= 4;
    for (int i = 0; digits && i < text.GetLength(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            digits = false;
        else
            value = value * 10 + (text[i] - u'0');
    }
    // Sizes outside 8 to 72 change nothing, so the "1" typed on the way to "13" leaves the height
    // and sample as they were.
    if (!digits || value < 8 || value > 72)
        return;
    // 13 points at 96 dpi give -17. RenewSample keeps this height because no item is selected and
    // the text is not empty.
    m_lf.lfHeight = MulDiv(-fieldctl::DisplayLogPixelsY(), value, 72);
    // Clearing the selection also empties the edit field, so the typed text has to be put back
    // after it.
    m_size.SetCurSel(-1);
    m_strSize = text;
    m_size.SetWindowText(text);
    RenewSample();
}

void CFPPFont::RenewSample()
{
    const int family = m_family.m_hWnd ? m_family.GetCurSel() : -1;
    CString face = family >= 0 ? ItemText(m_family, family) : CString();
    // With no family selected the face name in m_lf becomes empty.
    lstrcpynW(m_lf.lfFaceName, face, LF_FACESIZE);
    if (m_size.m_hWnd) {
        const int sel = m_size.GetCurSel();
        if (sel >= 0)
            m_lf.lfHeight = LONG(LONG_PTR(m_size.GetItemData(sel)));
        else if (WindowText(m_size).IsEmpty())
            m_lf.lfHeight = 0;
        // A typed size that is not an item keeps the height it set.
    }
    if (m_script.m_hWnd && m_script.GetCurSel() >= 0)
        m_lf.lfCharSet = BYTE(m_script.GetItemData(m_script.GetCurSel()));
    // Any style with the bold bit gives 700 and plain regular 400. Italic alone, or no style,
    // gives 0, which leaves the weight to GDI.
    m_lf.lfWeight = (m_nStyle & styleBold) ? 700 : m_nStyle == styleRegular ? 400 : 0;
    m_lf.lfItalic = BYTE((m_nStyle & styleItalic) ? 1 : 0);
    m_lf.lfStrikeOut = m_nStrikeOut;
    m_lf.lfUnderline = m_nUnderline;
    if (m_hSampleFont)
        DeleteObject(m_hSampleFont);
    LOGFONTW sample = m_lf;
    if (!sample.lfFaceName[0])
        lstrcpynW(sample.lfFaceName, u"Times New Roman", LF_FACESIZE);
    if (sample.lfHeight == 0)
        sample.lfHeight = -13;
    m_hSampleFont = CreateFontIndirectW(&sample);
    if (m_hWnd && m_sample.m_hWnd) {
        CRect r;
        m_sample.GetWindowRect(&r);
        ScreenToClient(&r);
        // The page paints the sample text itself, so its own window is invalidated in the area of
        // the sample control, and UpdateWindow shows the change at once.
        InvalidateRect(&r);
        UpdateWindow();
    }
}

void CFPPFont::OnPaint()
{
    // This comes before the early return because its constructor validates the window. Without it
    // Windows would keep sending paint messages.
    CPaintDC dc(this);
    if (!m_hSampleFont || !m_sample.m_hWnd)
        return;
    ++m_nSamplePaints;
    CRect box;
    m_sample.GetWindowRect(&box);
    ScreenToClient(&box);
    HDC h = dc.m_hDC;
    HGDIOBJ old = SelectObject(h, m_hSampleFont);
    int mode = SetBkMode(h, TRANSPARENT);
    CString text = LoadText(IDS_FONT_SAMPLE);
    SIZE size{};
    GetTextExtentPoint32W(h, text, text.GetLength(), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(h, &tm);
    // Text that fits is centred; wider text starts at the left edge so that its beginning stays
    // visible.
    int x = size.cx < box.Width() ? box.left + (box.Width() - size.cx) / 2 : box.left;
    // Centres the letters and then steps up by the ascent, as ExtTextOut takes the top of the
    // cell. For a box from 100 to 140, ascent 15 and internal leading 3, the baseline is 140 - 28
    // / 2 = 126 and y is 111. The minimum keeps the baseline of a very tall font from falling
    // below the box.
    int y = std::min(int(box.bottom), int(box.bottom - (box.bottom + tm.tmInternalLeading - box.top - tm.tmAscent) / 2)) -
            tm.tmAscent;
    ExtTextOutW(h, x, y, ETO_CLIPPED, &box, text, UINT(text.GetLength()), nullptr);
    SetBkMode(h, mode);
    SelectObject(h, old);
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(h, grey);
    // Draws a sunken edge just outside the box: grey up the left side and along the top, then
    // white from the corner reached, down and back.
    MoveToEx(h, box.left - 1, box.bottom, nullptr);
    LineTo(h, box.left - 1, box.top - 1);
    LineTo(h, box.right, box.top - 1);
    SelectObject(h, white);
    LineTo(h, box.right, box.bottom);
    LineTo(h, box.left - 1, box.bottom);
    SelectObject(h, oldPen);
    DeleteObject(grey);
    DeleteObject(white);
}

void CFPPFont::WriteFont()
{
    // Takes over the current state of the controls, so that m_lf is up to date before it is
    // written.
    RenewSample();
    const CString name = LoadText(IDS_PROP_FONT);
    const int dpi = fieldctl::DisplayLogPixelsY();
    ULONG n = 0;
    LPDISPATCH* objects = GetObjectArray(&n);
    for (ULONG i = 0; i < n; ++i) {
        IFont* font = FontOf(objects[i], name);
        // Objects without such a font property are skipped, and the rest still get the font.
        if (!font)
            continue;
        CY size{};
        // Turns pixels into points and then into CY's ten-thousandths: -16 at 96 dpi gives 12
        // points, stored as 120000. The absolute value covers the positive heights of raster
        // sizes.
        size.int64 = LONGLONG(std::abs(MulDiv(m_lf.lfHeight, 72, -dpi))) * 10000;
        font->put_Size(size);
        font->put_Weight(SHORT(m_lf.lfWeight));
        font->put_Italic(m_lf.lfItalic != 0);
        font->put_Underline(m_lf.lfUnderline != 0);
        font->put_Strikethrough(m_lf.lfStrikeOut != 0);
        font->put_Charset(SHORT(m_lf.lfCharSet));
        BSTR face = SysAllocString(m_lf.lfFaceName);
        font->put_Name(face);
        SysFreeString(face);
        font->Release();
        // The control learns of the change through the property itself.
        LPOLESTR names[] = {const_cast<LPOLESTR>(static_cast<LPCTSTR>(name))};
        DISPID id = DISPID_UNKNOWN;
        if (SUCCEEDED(objects[i]->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) {
            IFont* again = FontOf(objects[i], name);
            if (again) {
                VARIANT v;
                VariantInit(&v);
                v.vt = VT_DISPATCH;
                // The variant owns the reference gained here, and VariantClear releases it after
                // the call. The reference held by again is separate and is released on its own.
                again->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&v.pdispVal));
                // Automation requires the new value of a property put to be passed as a named
                // argument with this identifier.
                DISPID put = DISPID_PROPERTYPUT;
                DISPPARAMS dp{&v, &put, 1, 1};
                objects[i]->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
                VariantClear(&v);
                again->Release();
            }
        }
    }
}

void CFPPFont::ReadFont()
{
    const CString name = LoadText(IDS_PROP_FONT);
    const int dpi = fieldctl::DisplayLogPixelsY();
    ULONG n = 0;
    LPDISPATCH* objects = GetObjectArray(&n);
    // Each object that has a font overwrites m_lf, so the page shows the last one's. If none has a
    // font, m_lf keeps its earlier contents.
    for (ULONG i = 0; i < n; ++i) {
        IFont* font = FontOf(objects[i], name);
        if (!font)
            continue;
        BSTR face = nullptr;
        CY size{};
        // These values stand if a getter fails and leaves its argument untouched.
        SHORT weight = 400, charset = 0;
        BOOL italic = FALSE, underline = FALSE, strike = FALSE;
        font->get_Name(&face);
        font->get_Size(&size);
        font->get_Weight(&weight);
        font->get_Italic(&italic);
        font->get_Underline(&underline);
        font->get_Strikethrough(&strike);
        font->get_Charset(&charset);
        font->Release();
        m_lf = LOGFONTW{};
        // The size is rounded to whole points first: 8.25 becomes 8, which gives -11 at 96 dpi.
        m_lf.lfHeight = -MulDiv(dpi, int((size.int64 + 5000) / 10000), 72);
        m_lf.lfWeight = weight;
        m_lf.lfItalic = BYTE(italic ? 1 : 0);
        m_lf.lfUnderline = BYTE(underline ? 1 : 0);
        m_lf.lfStrikeOut = BYTE(strike ? 1 : 0);
        m_lf.lfCharSet = BYTE(charset);
        // The copy is cut to the field's size, always ends in a NUL, and takes an empty name when
        // the font gave none.
        lstrcpynW(m_lf.lfFaceName, face ? face : u"", LF_FACESIZE);
        SysFreeString(face);
    }
}

void CFPPFont::OnFamilyEditChange()
{
    // A half-typed name leaves the lists alone. On a match TypeChar has already selected the item,
    // and RebuildLists reads that selection.
    if (m_family.FindStringExact(-1, WindowText(m_family)) >= 0)
        RebuildLists();
}

void CFPPFont::OnFamilySelChange() { RebuildLists(); }

void CFPPFont::OnStyleEditChange()
{
    int i = m_style.FindStringExact(-1, WindowText(m_style));
    if (i >= 0) {
        m_nStyle = m_nSavedStyle = DWORD(m_style.GetItemData(i));
        RenewSample();
    } else {
        // An unknown style name clears both values, so a later family change does not bring the
        // old style back. The sample is not renewed until another change.
        m_nStyle = m_nSavedStyle = 0;
    }
}

void CFPPFont::OnStyleSelChange()
{
    int i = m_style.GetCurSel();
    // Both members are set, so that the choice survives the next change of family.
    m_nStyle = m_nSavedStyle = i >= 0 ? DWORD(m_style.GetItemData(i)) : 0;
    RenewSample();
}

void CFPPFont::OnSizeEditChange() { TypedSize(); }

void CFPPFont::OnSizeSelChange()
{
    // The text is kept so that RebuildLists can look for the same size in another family's list.
    m_strSize = ItemText(m_size, m_size.GetCurSel());
    RenewSample();
}

void CFPPFont::OnStrikeOut()
{
    // The button state is stored as it is, 0, 1 or 2 for mixed, and RenewSample copies it into
    // m_lf.
    m_nStrikeOut = BYTE(IsDlgButtonChecked(1007));
    RenewSample();
}

void CFPPFont::OnUnderline()
{
    m_nUnderline = BYTE(IsDlgButtonChecked(1008));
    RenewSample();
}

// RenewSample itself reads the character set from the selected item's data.
void CFPPFont::OnScriptSelChange() { RenewSample(); }
