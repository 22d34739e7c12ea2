/*
 * Runs an edit that shows a length with its unit while a spin button beside it sees a plain whole
 * number. WindowProc answers WM_GETTEXT with the number counted in steps of the last decimal, and
 * takes WM_SETTEXT as such a count, which OnOutsideText turns back into 0.1 mm. The text really
 * shown is reached only through GetEditText and ShowText, which go past WindowProc. The value is
 * held as a float and an integer, and the text is parsed again only after m_bEdited has been set.
 */
#include "apps/qvwrite/dialogs/MsrEdit.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#ifndef EM_SCROLLCARET
#define EM_SCROLLCARET 0x00B7
#endif

namespace {

// Float to integer toward zero, saturating instead of overflowing.
INT Truncate(float v)
{
    // NaN and both infinities give 0; only finite values saturate.
    if (!std::isfinite(v))
        return 0;
    // As a float this constant rounds to 2147483648, the first value that no longer fits, so the
    // test has to include equality.
    if (v >= 2147483647.0f)
        return 2147483647;
    if (v <= -2147483648.0f)
        return INT(-2147483647 - 1);
    return INT(v);
}

double Pow10(int decimals)
{
    double p = 1;
    for (int i = 0; i < decimals && i < 9; ++i)
        p *= 10;
    return p;
}

// The spin position of a text: its leading number in steps of the last shown decimal.
std::u16string SpinText(std::u16string_view text)
{
    char buf[64];
    // With two decimals "1.25 cm" becomes "125", so one spin step changes the last decimal shown.
    std::snprintf(buf, sizeof buf, "%.0f", LeadingNumber(text) * Pow10(CurrentMeasureUnit().decimals));
    return std::u16string(buf, buf + std::char_traits<char>::length(buf));
}

} // namespace

CMsrEdit::CMsrEdit()
{
    RefreshCurrentMeasureUnit();
    m_unitSuffix = CurrentMeasureUnit().suffix;
}

CMsrEdit::~CMsrEdit() = default;

std::u16string CMsrEdit::GetEditText() const
{
    if (m_hWnd == nullptr)
        return {};
    char16_t buf[101] = {};
    // Calls the default procedure directly, because a WM_GETTEXT sent through WindowProc would
    // return the spin count instead of the text.
    const LRESULT n =
        const_cast<CMsrEdit*>(this)->CEdit::DefWindowProc(WM_GETTEXT, 101, reinterpret_cast<LPARAM>(buf));
    return std::u16string(buf, size_t(std::clamp<LRESULT>(n, 0, 100)));
}

void CMsrEdit::ShowText(const std::u16string& text)
{
    // Goes past WindowProc for the same reason: there WM_SETTEXT leads to OnOutsideText, whose
    // SetValueFloat calls back into this method.
    if (m_hWnd != nullptr)
        CEdit::DefWindowProc(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool CMsrEdit::ReadText(bool allowMinus, float* internal) const
{
    return ReadMeasureText(GetEditText(), allowMinus, internal);
}

INT CMsrEdit::GetValue()
{
    // Without an edit the held value is returned, because the text is rounded. A value of 10 shows
    // as "3 pt", which would read back as 10.58 and become 11.
    if (!m_bEdited)
        return m_intValue;
    float v = 0;
    if (ReadText(false, &v)) {
        m_value = v;
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires.
        m_intValue = std::clamp(Truncate(v + 0.5f), m_minimum, std::max(m_minimum, m_maximum));
    } else {
        // Text that holds no number, or starts with a minus sign, leaves the last integer value
        // standing.
        m_value = float(m_intValue);
    }
    return m_intValue;
}

float CMsrEdit::GetValueFloat()
{
    if (!m_bEdited)
        return m_value;
    float v = 0;
    if (ReadText(true, &v)) {
        m_value = v;
        // Unlike GetValue, this accepts a minus sign, cuts the fraction off and applies no range;
        // DDX_Measure applies the limits afterwards.
        m_intValue = Truncate(v);
    } else {
        m_value = float(m_intValue);
    }
    return m_value;
}

void CMsrEdit::SetValue(INT internal)
{
    m_intValue = internal;
    m_value = float(internal);
    m_bEdited = 0;
    if (m_hWnd == nullptr)
        return;
    const std::u16string text = FormatMeasure(float(internal));
    // Replacing an equal text would move the caret while a spin button repeats.
    if (text != GetEditText())
        ShowText(text);
}

void CMsrEdit::SetValueFloat(float internal)
{
    m_value = internal;
    m_intValue = Truncate(std::floor(internal + 0.5f));
    m_bEdited = 0;
    if (m_hWnd != nullptr)
        ShowText(FormatMeasure(internal));
}

void CMsrEdit::SetTextValue(const std::u16string& text)
{
    m_lastText = text.substr(0, 99);
    float v = 0;
    // Text that cannot be read is still shown as given, and the held value stays as it was.
    if (ReadMeasureText(m_lastText, false, &v)) {
        m_value = v;
        m_intValue = Truncate(v);
    }
    ShowText(m_lastText);
}

HWND CMsrEdit::FindBuddySpin() const
{
    if (m_hWnd == nullptr)
        return nullptr;
    // The spin button is expected directly after the edit in window order. Both its class and its
    // buddy are checked, so a neighbour that belongs to another control is not given this range.
    HWND next = ::GetWindow(m_hWnd, GW_HWNDNEXT);
    if (next == nullptr)
        return nullptr;
    WCHAR cls[32] = {};
    ::GetClassNameW(next, cls, 32);
    if (std::u16string_view(cls) != u"msctls_updown32")
        return nullptr;
    if (reinterpret_cast<HWND>(::SendMessageW(next, UDM_GETBUDDY, 0, 0)) != m_hWnd)
        return nullptr;
    return next;
}

void CMsrEdit::SetSpinRange()
{
    HWND spin = FindBuddySpin();
    if (spin == nullptr)
        return;
    const MeasureUnitState& s = CurrentMeasureUnit();
    const double factor = s.factor != 0.0f ? s.factor : 1.0f;
    const double scale = Pow10(s.decimals);
    const auto toPos = [&](INT v) {
        // Turns 0.1 mm units into spin steps: in inches with two decimals, 2540 is 10.00 and
        // becomes 1000. The clamp comes before the cast, which would otherwise be undefined for
        // too large a value.
        const double p = std::trunc(double(v) / factor * scale);
        return INT(std::clamp(p, -2147483648.0, 2147483647.0));
    };
    ::SendMessageW(spin, UDM_SETRANGE32, WPARAM(toPos(m_minimum)), LPARAM(toPos(m_maximum)));
}

void CMsrEdit::OnOutsideText(const char16_t* text)
{
    m_bEdited = 1;
    const double position = LeadingNumber(text ? std::u16string_view(text) : std::u16string_view());
    const MeasureUnitState& s = CurrentMeasureUnit();
    double internal;
    // The position counts hundredths of an inch here, so 50 gives 72000 and then 127.
    if (s.factor == 254.0f) {
        // Hundredths of an inch through twips.
        internal = std::trunc(std::floor(std::floor(position) * 1440.0) * 254.0 / 144000.0 + 0.5);
    } else if (s.decimals == 0) {
        // The position counts whole points here: 36 / 72 * 254 gives 127.
        internal = std::floor(position / Pow10(s.decimals)) / 72.0 * 254.0;
    } else {
        // Tenths of a millimetre and hundredths of a centimetre are both the internal unit.
        internal = position;
    }
    SetValueFloat(float(internal));
}

// Reads what was typed and writes it back in the current unit, so "2 in" becomes "50.8 mm" when
// millimetres are current.
void CMsrEdit::OnLeave() { SetValue(GetValue()); }

LRESULT CMsrEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        m_bEdited = 1;
        break;
    case WM_CHAR:
        if (wParam == u'.' || wParam == u',') {
            const char16_t sep = UserDecimalSeparator();
            // Of dot and comma only the user's own separator gets through, and only while the text
            // does not contain one yet.
            if (char16_t(wParam) != sep || GetEditText().find(sep) != std::u16string::npos)
                return 0;
        }
        break;
    case WM_SETFOCUS: {
        // The base class handles the focus first, and then the number up to the first space is
        // selected, so typing replaces it and keeps the unit.
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        const std::u16string text = GetEditText();
        const size_t space = text.find(u' ');
        const int end = space == std::u16string::npos ? int(text.size()) : int(space);
        CEdit::DefWindowProc(EM_SETSEL, 0, end);
        CEdit::DefWindowProc(EM_SCROLLCARET, 0, 0);
        return r;
    }
    case WM_KILLFOCUS: {
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        OnLeave();
        return r;
    }
    case WM_SETTEXT:
        OnOutsideText(reinterpret_cast<const char16_t*>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        const std::u16string answer = SpinText(GetEditText());
        const size_t size = size_t(wParam);
        auto* out = reinterpret_cast<char16_t*>(lParam);
        if (size == 0 || out == nullptr)
            return 0;
        // Copies at most size - 1 characters to leave room for the terminator, which the returned
        // count leaves out.
        const size_t n = std::min(answer.size(), size - 1);
        std::copy_n(answer.begin(), n, out);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        // Has to measure the same text that WM_GETTEXT returns, since callers size their buffer
        // from it.
        return LRESULT(SpinText(GetEditText()).size());
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

COffsetMsrEdit::~COffsetMsrEdit() = default;

void COffsetMsrEdit::OnOutsideText(const char16_t* text)
{
    CMsrEdit::OnOutsideText(text);
    // Comes after the base call, which has just converted the spin position into m_intValue.
    SharedOffsetValue() = m_intValue;
}

CBlankMsrEdit::CBlankMsrEdit() = default;
CBlankMsrEdit::~CBlankMsrEdit() = default;

void CBlankMsrEdit::SetValueOrBlank(INT internal)
{
    if (internal != m_blankValue) {
        SetValue(internal);
        return;
    }
    // The number is still stored, so code reading the members finds m_blankValue although the edit
    // shows nothing.
    m_value = float(internal);
    m_intValue = internal;
    ShowText(u"");
}

void CBlankMsrEdit::OnOutsideText(const char16_t* text)
{
    // Without this case an empty text would be read as position 0 and shown as a zero length.
    if (text == nullptr || text[0] == 0) {
        ShowText(u"");
        return;
    }
    CMsrEdit::OnOutsideText(text);
}

void CBlankMsrEdit::OnLeave()
{
    // An emptied edit goes back to m_blankValue. GetValue cannot be used for it, because it keeps
    // the previous number when the text is empty.
    if (!GetEditText().empty())
        SetValueOrBlank(GetValue());
    else
        SetValueOrBlank(m_blankValue);
}

void DDX_Measure(CDataExchange* pDX, int nIDC, CMsrEdit& edit, INT minimum, INT maximum)
{
    // The control is attached first, since the reads and writes below need its window.
    DDX_Control(pDX, nIDC, edit);
    pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        edit.GetValueFloat();
    else
        edit.SetValueFloat(edit.m_value);
    // The limits are stored before SetSpinRange, which computes the spin positions from them.
    edit.m_minimum = minimum;
    edit.m_maximum = maximum;
    if (!pDX->m_bSaveAndValidate)
        edit.SetSpinRange();
    // Runs in both directions: a value outside the limits is replaced by the nearer one and shown,
    // without a message and without stopping the exchange.
    if (edit.m_intValue < minimum)
        edit.SetValue(minimum);
    else if (edit.m_intValue > maximum)
        edit.SetValueFloat(float(maximum));
}
