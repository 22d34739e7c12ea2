#include "apps/qvwrite/dialogs/ParagraphDlg.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/dialogs/PagePreview.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {
constexpr float kMultiples[4] = {1.0f, 1.5f, 2.0f, 2.5f};
constexpr int kAlignRadios[4] = {55246, 55240, 55144, 55342};
constexpr COLORREF kGrey = 0xA0A0A0;
constexpr COLORREF kSample = 0x505050;
// A least or exact height chosen while none is set starts at 12 points.
constexpr SHORT kTwelvePoints = 42;
// A free multiple chosen while the paragraph had none starts at three lines.
constexpr float kFirstFreeMultiple = 3.0f;

INT ValueOrUnset(const ParaValue& v) { return v.defined ? v.value : CWFormatParagraph::Unset; }
} // namespace

CWFormatParagraph::CWFormatParagraph(GParaStyle* format, CTextBody* body) : CXHelpPropertyPage(IDD), m_pFormat(format)
{
    if (body != nullptr && body->document != nullptr && body->document->GetSectionCount() > 0) {
        CWDocument* doc = body->document;
        const PageFormat& page = doc->GetSection(std::max(0, doc->FindSectionAt(body->caretPos))).Effective();
        m_nWidth = std::max(1, page.PrintableWidth() - 200);
        m_nHeight = std::max(1, page.PrintableHeight());
        m_nLineWidth = std::max(1, page.PrintableWidth());
    }
    for (CBlankMsrEdit* e : {&m_left, &m_right, &m_first, &m_before, &m_after})
        e->m_blankValue = Unset;
    if (format != nullptr) {
        m_left.SetValueOrBlank(ValueOrUnset(format->m_nLeftIndent));
        m_right.SetValueOrBlank(ValueOrUnset(format->m_nRightIndent));
        m_first.SetValueOrBlank(ValueOrUnset(format->m_nFirstIndent));
        m_before.SetValueOrBlank(ValueOrUnset(format->m_nSpaceBefore));
        m_after.SetValueOrBlank(ValueOrUnset(format->m_nSpaceAfter));
        switch (format->m_nAlign) {
        case 1: m_nAlign = 0; break;
        case 3: m_nAlign = 1; break;
        case 2: m_nAlign = 2; break;
        case 4: m_nAlign = 3; break;
        default: break;
        }
        m_nSpacing = ExactEntry;
        const ParaValue& height = format->m_nLineHeight;
        if (format->m_bLineSpacingDefined && height.defined && height.value == 0) {
            for (int i = 0; i < 4; ++i)
                if (format->m_fLineSpacing == kMultiples[i])
                    m_nSpacing = i;
            if (m_nSpacing == ExactEntry && format->m_fLineSpacing > 0) {
                m_nSpacing = MultipleEntry;
                m_fMultiple = format->m_fLineSpacing;
            }
        } else if (height.defined && height.value > 0 && format->m_nLineRule == 1) {
            m_nSpacing = AtLeastEntry;
        }
        m_exact.SetValue(m_nSpacing == ExactEntry || m_nSpacing == AtLeastEntry ? height.value : 0);
    }
}

CWFormatParagraph::~CWFormatParagraph() = default;

BOOL CWFormatParagraph::OnInitDialog()
{
    m_nRightMax = m_nLeftMax = m_nWidth;
    m_nBeforeMax = m_nAfterMax = m_nExactMax = m_nHeight;
    CXHelpPropertyPage::OnInitDialog();
    if (::GetDlgItem(m_hWnd, 55319) != nullptr) {
        m_preview.m_pPage = this;
        m_preview.SubclassDlgItem(55319, this);
    }
    m_spacingCombo.ResetContent();
    for (UINT id : {14947u, 14948u, 14949u, 14950u, 14951u, 14958u, 14955u}) {
        CString text;
        text.LoadString(id);
        m_spacingCombo.AddString(text);
    }
    m_spacingCombo.SetCurSel(m_nSpacing);
    ShowSpacingValue();
    m_nOpenedSpacing = m_nSpacing;
    m_openedValueText = m_exact.GetEditText();
    return TRUE;
}

void CWFormatParagraph::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    SetCurrentMeasureUnitFromOptions();
    for (int* bound : {&m_nRightMax, &m_nLeftMax, &m_nBeforeMax, &m_nAfterMax, &m_nExactMax})
        *bound = std::max(1, *bound);
    // While the user types, the values are read for the preview and the text stays as typed
    // ("12 pt" passes through 12 of the current unit): a value past its bound is brought within
    // it as the user leaves the edit or confirms.
    const bool typing = pDX->m_bSaveAndValidate && m_bTyping;
    auto readTyped = [pDX](int id, CMsrEdit& e, int upper) {
        DDX_Control(pDX, id, e);
        e.GetValueFloat();
        e.m_minimum = 0;
        e.m_maximum = upper;
    };
    // An empty edit keeps the unset marker instead of being clamped into range.
    auto exchange = [pDX, typing, &readTyped](int id, CBlankMsrEdit& e, int upper) {
        const bool blank = pDX->m_bSaveAndValidate ? e.GetEditText().empty() : e.m_intValue == Unset;
        if (blank) {
            DDX_Control(pDX, id, e);
            e.SetValueOrBlank(Unset);
            e.m_minimum = 0;
            e.m_maximum = upper;
            return;
        }
        if (typing)
            readTyped(id, e, upper);
        else
            DDX_Measure(pDX, id, e, 0, upper);
    };
    exchange(55310, m_left, m_nLeftMax);
    exchange(55314, m_right, m_nRightMax);
    exchange(55308, m_first, m_nLeftMax);
    exchange(55304, m_before, m_nBeforeMax);
    exchange(55301, m_after, m_nAfterMax);
    if (m_nSpacing == MultipleEntry) {
        DDX_Control(pDX, 55305, m_exact);
        float lines = 0;
        if (!pDX->m_bSaveAndValidate)
            m_exact.ShowMultiple(m_fMultiple);
        else if (m_exact.ReadMultiple(&lines))
            m_fMultiple = lines;
    } else if (typing) {
        readTyped(55305, m_exact, m_nExactMax);
    } else {
        DDX_Measure(pDX, 55305, m_exact, 0, m_nExactMax);
    }
    DDX_Control(pDX, 55296, m_spacingCombo);
    DDX_Radio(pDX, 55246, m_nAlign);
    if (pDX->m_bSaveAndValidate)
        m_nSpacing = m_spacingCombo.GetCurSel();
}

void CWFormatParagraph::MoveBounds(UINT id)
{
    auto value = [](CMsrEdit& e) { return e.m_intValue == Unset ? 0 : e.GetValue(); };
    const int before = value(m_before), after = value(m_after);
    switch (id) {
    case 55305: m_nAfterMax = m_nHeight - before; m_nBeforeMax = m_nHeight - after; break;
    case 55301: m_nExactMax = m_nHeight - before - after; m_nBeforeMax = m_nHeight - after; break;
    case 55304: m_nExactMax = m_nHeight - before - after; m_nAfterMax = m_nHeight - before; break;
    case 55314: m_nLeftMax = m_nWidth - value(m_right); break;
    case 55310:
    case 55308: m_nRightMax = m_nWidth - std::max(value(m_left), value(m_first)); break;
    default: return;
    }
    m_bReading = true;
    UpdateData(TRUE);
    UpdateData(FALSE);
    m_bReading = false;
}

BOOL CWFormatParagraph::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    const bool edit = id == 55301 || id == 55304 || id == 55305 || id == 55308 || id == 55310 || id == 55314;
    if (edit && code == EN_KILLFOCUS) {
        MoveBounds(id);
        return TRUE;
    }
    if (id == 55305 && code == EN_SETFOCUS) {
        // The value of a least height, an exact height or a free multiple is edited as it is.
        if (m_nSpacing < ExactEntry) {
            m_spacingCombo.SetCurSel(ExactEntry);
            m_nSpacing = ExactEntry;
        }
        return TRUE;
    }
    if ((edit && code == EN_CHANGE) ||
        (code == BN_CLICKED && std::find(std::begin(kAlignRadios), std::end(kAlignRadios), int(id)) != std::end(kAlignRadios))) {
        // Spin controls write their edits while the page is still being made.
        if (m_hWnd == nullptr || m_spacingCombo.m_hWnd == nullptr || m_bReading)
            return TRUE;
        // Reading may re-show a clamped value, which reports a change again.
        m_bReading = true;
        m_bTyping = edit;
        UpdateData(TRUE);
        m_bTyping = false;
        m_bReading = false;
        RefreshPreview();
        return TRUE;
    }
    if (id == 55296 && code == CBN_SELCHANGE) {
        const int old = m_nSpacing;
        float lines = 0;
        if (old == MultipleEntry && m_exact.ReadMultiple(&lines))
            m_fMultiple = lines;
        m_nSpacing = m_spacingCombo.GetCurSel();
        m_exact.m_bMultiple = false;
        if (m_nSpacing == MultipleEntry && old != MultipleEntry)
            m_fMultiple = m_nOpenedSpacing == MultipleEntry && m_pFormat != nullptr ? m_pFormat->m_fLineSpacing
                                                                                   : kFirstFreeMultiple;
        if (m_nSpacing != ExactEntry && m_nSpacing != AtLeastEntry)
            m_exact.SetValue(0);
        else if (m_exact.GetValue() <= 0 || old == MultipleEntry)
            m_exact.SetValue(kTwelvePoints);
        ShowSpacingValue();
        if (m_hWnd != nullptr)
            RefreshPreview();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void CWFormatParagraph::OnOK()
{
    UpdateData(TRUE);
    if (m_pFormat == nullptr) {
        CXHelpPropertyPage::OnOK();
        return;
    }
    GParaStyle& f = *m_pFormat;
    // Writing back an untouched value could round it (or turn a least height into an exact one).
    const bool spacingTouched = m_nSpacing != m_nOpenedSpacing || m_exact.GetEditText() != m_openedValueText;
    if (spacingTouched && m_nSpacing >= 0 && m_nSpacing <= MultipleEntry) {
        if (m_nSpacing < ExactEntry || m_nSpacing == MultipleEntry) {
            f.m_fLineSpacing = m_nSpacing == MultipleEntry ? m_fMultiple : kMultiples[m_nSpacing];
            f.m_nLineHeight.value = 0;
        } else {
            f.m_nLineHeight.value = SHORT(m_exact.GetValue());
            if (f.m_nLineHeight.value > 0)
                f.m_nLineRule = m_nSpacing == ExactEntry ? 2 : 1;
        }
        // A choice made over a selection of mixed spacings applies to all of it.
        f.m_bLineSpacingDefined = 1;
        f.m_nLineHeight.defined = 1;
    }
    struct Field {
        CBlankMsrEdit* edit;
        ParaValue* value;
    };
    for (Field x : {Field{&m_left, &f.m_nLeftIndent}, Field{&m_right, &f.m_nRightIndent},
                    Field{&m_first, &f.m_nFirstIndent}, Field{&m_before, &f.m_nSpaceBefore},
                    Field{&m_after, &f.m_nSpaceAfter}}) {
        const INT v = x.edit->m_intValue;
        if (v != Unset)
            x.value->defined = 1;
        if (x.value->defined)
            x.value->value = SHORT(v == Unset ? 0 : v);
    }
    static constexpr BYTE kAlign[4] = {1, 3, 2, 4};
    if (m_nAlign >= 0 && m_nAlign < 4)
        f.m_nAlign = kAlign[m_nAlign];
    CXHelpPropertyPage::OnOK();
}

std::vector<CWFormatParagraph::Bar> CWFormatParagraph::PreviewBars(double scale) const
{
    auto scaled = [scale](const CMsrEdit& e) {
        const INT v = e.m_intValue == Unset ? 0 : e.m_intValue;
        return int(std::ceil(double(v) * scale));
    };
    std::vector<Bar> bars{{10, 0, 100, kGrey}, {0, 6, 108, kGrey}, {0, 12, 107, kGrey}, {0, 18, 35, kGrey}};
    int pitch = 6;
    if (m_nSpacing == ExactEntry || m_nSpacing == AtLeastEntry)
        pitch = scaled(m_exact) + 6;
    else if (m_nSpacing == MultipleEntry)
        pitch = std::clamp(int(std::lround(6.0 + 4.0 * (double(m_fMultiple) - 1.0))), 4, 60);
    else if (m_nSpacing >= 0)
        pitch = 6 + 2 * m_nSpacing;
    int L = std::min(scaled(m_right), 115), G = std::min(scaled(m_left), 115), M = std::min(scaled(m_first), 115);
    if (L > 114)
        L = 115;
    if (G > 114)
        G = 115;
    if (M > 114)
        M = 115;
    if (115 - L < G)
        L = 115 - G;
    if (115 - L < M)
        L = 115 - M;
    L = std::min(L, 115);
    const int U = 115 - L;
    static constexpr int kWidths[4] = {110, 108, 107, 10};
    const int y0 = scaled(m_before) + 24;
    for (int i = 0; i < 4; ++i) {
        const int indent = i == 0 ? M : G;
        int start = 0, end = kWidths[i];
        switch (m_nAlign) {
        case 0: start = indent; end = std::min(indent + kWidths[i], U); break;
        case 1: end = U; start = std::max(indent, U - kWidths[i]); break;
        case 2: {
            const int available = U - indent;
            const int width = std::min(kWidths[i], available);
            start = indent + (available - width) / 2;
            end = std::min(start + width, U);
            break;
        }
        case 3:
            start = indent;
            end = i < 3 ? std::min(indent + 115, U) : std::min(indent + kWidths[i], U);
            break;
        default: break;
        }
        bars.push_back({start, y0 + i * pitch, std::max(0, end - start), kSample});
    }
    const int next = y0 + 4 * pitch + scaled(m_after);
    for (Bar b : {Bar{0, 0, 100, kGrey}, Bar{0, 6, 108, kGrey}, Bar{0, 12, 107, kGrey}, Bar{0, 18, 35, kGrey}})
        bars.push_back({b.x, next + b.y, b.width, kGrey});
    return bars;
}

void CWFormatParagraph::RefreshPreview()
{
    Invalidate();
    // The page's own repaint leaves its child controls alone.
    if (m_preview.m_hWnd != nullptr)
        m_preview.Invalidate(FALSE);
}

void CWFormatParagraph::PaintPreview(HDC dc, const RECT& r) const
{
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &r, back);
    RECT frame{r.left, r.top, r.right - 2, r.bottom - 2};
    Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
    RECT page{frame.left + 15, frame.top + 10, frame.right - 15, frame.bottom - 10};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &page, white);
    const POINT origin{page.left + 10, page.top + 10};
    for (const Bar& b : PreviewBars(115.0 / double(std::max(1, m_nLineWidth)))) {
        HBRUSH brush = CreateSolidBrush(b.colour);
        const RECT bar{origin.x + b.x, origin.y + b.y, origin.x + b.x + b.width, origin.y + b.y + 4};
        if (bar.top < page.bottom + 8)
            FillRect(dc, &bar, brush);
        DeleteObject(brush);
    }
    DeleteObject(back);
    DeleteObject(white);
}

void CWFormatParagraph::ShowSpacingValue()
{
    const bool multiple = m_nSpacing == MultipleEntry;
    if (m_hWnd != nullptr)
        if (HWND spin = ::GetDlgItem(m_hWnd, 55613))
            ::ShowWindow(spin, multiple ? SW_HIDE : SW_SHOW);
    if (m_exact.m_hWnd == nullptr)
        return;
    if (multiple)
        m_exact.ShowMultiple(m_fMultiple);
    else if (m_exact.m_bMultiple) {
        m_exact.m_bMultiple = false;
        m_exact.SetValue(m_exact.m_intValue);
    }
}

CLineSpacingEdit::~CLineSpacingEdit() = default;

LRESULT CLineSpacingEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_bMultiple)
        switch (message) {
        case WM_KEYDOWN:
        case WM_CHAR:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: return CEdit::WindowProc(message, wParam, lParam);
        default: break;
        }
    return CMsrEdit::WindowProc(message, wParam, lParam);
}

void CLineSpacingEdit::ShowMultiple(float lines)
{
    m_bMultiple = true;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(lines));
    std::string text = buf;
    while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.'))
        text.pop_back();
    std::u16string shown(text.begin(), text.end());
    std::replace(shown.begin(), shown.end(), u'.', UserDecimalSeparator());
    ShowText(shown);
}

bool CLineSpacingEdit::ReadMultiple(float* lines) const
{
    const std::u16string text = GetEditText();
    const char16_t sep = UserDecimalSeparator();
    std::string ascii;
    for (char16_t c : text) {
        if (c == u' ')
            continue;
        if (c == sep || c == u'.' || c == u',')
            ascii.push_back('.');
        else if (c >= u'0' && c <= u'9')
            ascii.push_back(char(c));
        else
            return false;
    }
    double v = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (ascii.empty() || error != std::errc() || end != ascii.data() + ascii.size())
        return false;
    *lines = float(std::clamp(v, 0.06, 132.0));
    return true;
}

CWParaPreview::~CWParaPreview() = default;

LRESULT CWParaPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT || m_pPage == nullptr)
        return CStatic::WindowProc(message, wParam, lParam);
    PaintBuffered(m_hWnd, [this](HDC dc, const RECT& client) { m_pPage->PaintPreview(dc, client); });
    return 0;
}
