/*
 * Converts between the text of the box, in points, and the half points the active view works with.
 * SizeText and HalfPointsOf are the two directions; updates use both, a user's choice only the
 * second. Both take the decimal separator from the user's locale, so text written by one can be
 * read by the other.
 */
#include "apps/qvwrite/view/IPFontSizeCombo.h"

#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/SysInfo.h"
#include "platform/win/WString.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvshare/ui/EnumFont.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int MaxText = 64;

char16_t DecimalSeparator()
{
    char16_t buf[8] = {};
    // The returned count includes the terminating null, so more than 1 means there is a separator;
    // only its first character is used.
    return ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) > 1 && buf[0] ? buf[0] : u'.';
}

} // namespace

CSIPFontSizeComboBox::CSIPFontSizeComboBox() = default;

CSIPFontSizeComboBox::~CSIPFontSizeComboBox() = default;

CString CSIPFontSizeComboBox::SizeText(int halfPoints)
{
    CString text;
    if (halfPoints % 2 == 0)
        text.Format(u"%d", halfPoints / 2);
    else
        text.Format(u"%d%c5", (halfPoints - 1) / 2, DecimalSeparator());
    return text;
}

int CSIPFontSizeComboBox::HalfPointsOf(const CString& text)
{
    // The number is read as the C library reads it; the locale's separator counts as its point.
    std::string narrow;
    const char16_t separator = DecimalSeparator();
    for (int i = 0; i < text.GetLength() && i < MaxText; ++i) {
        const char16_t c = text[i];
        // Other characters beyond ASCII become '?', which ends the number there.
        narrow += c == separator ? '.' : c < 128 ? char(c) : '?';
    }
    double points = 0;
    if (std::sscanf(narrow.c_str(), "%lf", &points) != 1 || !std::isfinite(points))
        points = 0;
    // 10.3 points give 21 half points (20.6 rounded), and 10.2 give 20.
    const double half = std::floor(points * 2 + 0.5);
    // The limits are applied before the conversion, as a double outside the range of int has no
    // defined result.
    return half > 0x7FFF ? 0x7FFF : half < -0x7FFF ? -0x7FFF : int(half);
}

void CSIPFontSizeComboBox::FillList()
{
    auto* app = dynamic_cast<CWApp*>(AfxGetApp());
    if (!app || !app->GetFontList())
        return;
    const CUIntArray& sizes = CXEnumFont::GetTrueTypeFontSizes();
    for (INT_PTR i = 0; i < sizes.GetSize(); ++i) {
        CString text;
        text.Format(u"%d", int(sizes[i]));
        AddString(text);
    }
}

void CSIPFontSizeComboBox::OnSelChange()
{
    CString text;
    const int sel = GetCurSel();
    // During CBN_SELCHANGE the edit may still show the old text, so the chosen item is read from
    // the list.
    if (sel >= 0)
        GetLBText(sel, text);
    else
        GetWindowText(text);
    if (CWView* view = GetActiveWView())
        view->ApplyFontSize(HalfPointsOf(text));
}

void CSIPFontSizeComboBox::OnUpdateControl()
{
    CWView* view = GetActiveWView();
    if (!view) {
        if (GetCurSel() >= 0)
            SetCurSel(-1);
        return;
    }
    const int size = view->GetSelectionFontSize();
    if (FocusInside())
        return;
    if (size == -1) {
        if (GetCurSel() < 0)
            SetWindowText(u"");
        else
            SetCurSel(-1);
        return;
    }
    CString current;
    GetWindowText(current);
    // Comparing sizes rather than text leaves an equivalent spelling such as "12.0" for 24 alone.
    // Empty text is excluded because it would read as 0.
    if (!current.IsEmpty() && HalfPointsOf(current) == size)
        return;
    const CString text = SizeText(size);
    const int found = FindStringExact(-1, text);
    if (found == CB_ERR) {
        // Clearing the selection also empties the edit, so the text has to be set afterwards.
        SetCurSel(-1);
        SetWindowText(text);
    } else {
        SetCurSel(found);
    }
}
