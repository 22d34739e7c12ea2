/*
 * Shows and sets the current font size, holding sizes as half points and exchanging them with the
 * program only through Query. Idle updates pull the program's size and font into the box;
 * executing it pushes the typed size back through ValidateSelection. What was last shown is kept
 * in two file-wide variables shared by the boxes, so that an idle update with nothing new leaves
 * the edit text and the list alone.
 */
#include "libs/qvcore/controls/FontSizeComboBtn.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "support/qvcells/Parse.h"
#include "support/qvshare/ui/EnumFont.h"

#include <cmath>
#include <cstdlib>
#include <string>

IMPLEMENT_SERIAL(CQVFontSizeComboBtn, CXTPControlComboBox, 1)

namespace {

// The half-point size last written by an idle update; -1 means none, which makes the next update
// write again.
int g_lastSize = -1;
const char16_t* const kNoFont = u"___Not A Valid Font Name___";
CString g_lastFont = kNoFont;

std::vector<int> TrueTypeSizes()
{
    const CUIntArray& sizes = CXEnumFont::GetTrueTypeFontSizes();
    std::vector<int> points;
    for (INT_PTR i = 0; i < sizes.GetSize(); ++i)
        points.push_back(int(sizes[i]));
    return points;
}

} // namespace

CQVFontSizeComboBtn::CQVFontSizeComboBtn(int nCmdID) : m_nCmdID(nCmdID)
{
    SetDropDownWidth(46);
    SetWidth(46);
    SetDropDownListStyle(1);
}

void CQVFontSizeComboBtn::ResetLastShownForTesting()
{
    g_lastSize = -1;
    g_lastFont = kNoFont;
}

void CQVFontSizeComboBtn::Copy(CXTPControl* pControl, BOOL bRecursive)
{
    if (auto* other = dynamic_cast<CQVFontSizeComboBtn*>(pControl))
        m_nCmdID = other->m_nCmdID;
    CXTPControlComboBox::Copy(pControl, bRecursive);
}

void CQVFontSizeComboBtn::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_nCmdID;
    else
        ar >> m_nCmdID;
}

void CQVFontSizeComboBtn::SetParent(CXTPCommandBar* pParent)
{
    // The old parent has to be compared before the base call replaces it. The list is filled only
    // afterwards, when the box already belongs to the new bar.
    if (pParent != nullptr && pParent != GetParent()) {
        CXTPControlComboBox::SetParent(pParent);
        InitComboData();
        return;
    }
    CXTPControlComboBox::SetParent(pParent);
}

BOOL CQVFontSizeComboBtn::Query(int nCode, void* pAnswer) const
{
    CWnd* main = AfxGetMainWnd();
    if (m_nCmdID < 0 || main == nullptr)
        return FALSE;
    LRESULT result = 0;
    // The NMHDR slot merely carries the address of the caller's variable. Its real type depends on
    // nCode: a font list pointer, a name pointer or an int, so code and pAnswer must match at each
    // call.
    AFX_NOTIFY notify{&result, static_cast<tagNMHDR*>(pAnswer)};
    // OnCmdMsg expects the message in the high word and the notification code in the low word.
    return main->OnCmdMsg(UINT(m_nCmdID), int(MAKELONG(WORD(nCode), WM_NOTIFY)), &notify, nullptr);
}

void CQVFontSizeComboBtn::FillSizes(const std::vector<int>& points)
{
    ResetContent();
    for (int size : points) {
        CString text;
        text.Format(u"%d", size);
        AddString(text);
    }
}

int CQVFontSizeComboBtn::InitComboData()
{
    ResetContent();
    if (m_nCmdID < 0)
        return 0;
    CXEnumFont* fonts = nullptr;
    // Only the fact that a handler answered matters here; the list pointer itself is not used.
    if (Query(QueryFontList, &fonts)) {
        FillSizes(TrueTypeSizes());
    }
    ValidateSelection();
    return 1;
}

void CQVFontSizeComboBtn::OnExecute()
{
    ValidateSelection();
    CXTPControlComboBox::OnExecute();
}

int CQVFontSizeComboBtn::ParseHalfPoints(const CString& text)
{
    // The text is shown with the local separator, so it is read with it as well.
    std::string number;
    const char16_t separator = GetNumberDeciamalSeparartor();
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c == separator)
            number.push_back('.');
        else if (c < 0x80)
            number.push_back(char(c));
        else
            break;
    }
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    // Rejects text without a leading number, infinities, zero and negatives. The upper bound keeps
    // the doubled value at 2000000 or less, well within an int.
    if (end == number.c_str() || !std::isfinite(value) || value <= 0 || value > 1e6)
        return 0;
    // Rounds to the nearest half point: 10.3 gives 20.6, plus 0.5 is 21.1, so 21 (10.5 points),
    // while 10.2 gives 20.
    return int(std::floor(value * 2 + 0.5));
}

CString CQVFontSizeComboBtn::FormatHalfPoints(int halfPoints)
{
    CString text;
    if (halfPoints % 2 == 0)
        text.Format(u"%d", halfPoints / 2);
    else
        text.Format(u"%d%c5", (halfPoints - 1) / 2, int(GetNumberDeciamalSeparartor()));
    return text;
}

void CQVFontSizeComboBtn::ValidateSelection()
{
    if (m_nCmdID < 0)
        return;
    int size = ParseHalfPoints(GetEditText());
    // A raster font only has its own sizes: the smallest listed one above the typed size, or
    // the largest when none is above.
    const WCHAR* name = nullptr;
    CXEnumFont* fonts = nullptr;
    if (size > 0 && Query(QueryFontName, &name) && Query(QueryFontList, &fonts) && name != nullptr && fonts) {
        const CXFontItem* font = fonts->GetFontByName(name, 255);
        if (font != nullptr && font->IsRasterFont() && !font->GetSizes().empty()) {
            // Taking the last entry as the largest relies on the font's sizes being in ascending
            // order.
            int chosen = font->GetSizes().back();
            for (int points : font->GetSizes())
                if (points * 2 > size) {
                    chosen = points;
                    break;
                }
            size = chosen * 2;
        }
    }
    if (size > 0) {
        // Forgetting the shown size makes the next idle update rewrite the edit text with what the
        // program then reports, even when that equals the size shown before.
        g_lastSize = -1;
        Query(SetFontSize, &size);
    }
}

int CQVFontSizeComboBtn::OnUpdateControl()
{
    // While the user is typing, an idle update must not overwrite the text.
    if (HasFocus())
        return 1;
    if (m_nCmdID < 0)
        return 0;
    int size = -1;
    Query(QueryFontSize, &size);
    // A size still at -1 was not answered. The empty test serves a box that has shown nothing yet
    // although another box has already recorded this size.
    if (size != -1 && (size != g_lastSize || GetEditText().IsEmpty())) {
        g_lastSize = size;
        SetEditText(FormatHalfPoints(size));
    }
    const WCHAR* name = nullptr;
    CXEnumFont* fonts = nullptr;
    // The name is compared before the font list is requested, so an unchanged font costs one query
    // per idle update.
    if (Query(QueryFontName, &name) && name != nullptr && g_lastFont != CString(name) &&
        Query(QueryFontList, &fonts)) {
        g_lastFont = name;
        if (fonts != nullptr) {
            // A scalable face lists no sizes of its own: it gets the standard ones.
            if (const CXFontItem* font = fonts->GetFontByName(name, 255))
                FillSizes(font->GetSizes().empty() ? TrueTypeSizes() : font->GetSizes());
        }
        ValidateSelection();
    }
    return 1;
}
