/*
 * Turns what the user picks or types in the two font boxes into values on the main frame's editing
 * data, then has that frame apply them. Both change handlers read their box through CurrentText,
 * check the value and reach the frame through MainFrameData, so a refused value leaves the frame
 * as it was. ShowSize goes the other way and writes a size into a box. The size list is loaded
 * from the string table when a drop-down first needs it.
 */
#include "apps/qvcalc/views/FontBoxes.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/model/formats/CellFormat.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <cstdlib>
#include <string>

IMPLEMENT_DYNCREATE(CSFontSizeComboBox, CXTPControlSizeComboBox)
IMPLEMENT_DYNCREATE(CSFontNameComboBox, CXTPControlFontComboBox)

namespace {

// The selected entry's text, else the edit text.
std::u16string CurrentText(const CXTPControlComboBox& box)
{
    const CString text = box.GetCurSel() >= 0 ? box.GetLBText(box.GetCurSel()) : box.GetEditText();
    return std::u16string(text.GetString(), size_t(text.GetLength()));
}

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

} // namespace

CSFrameData* MainFrameData()
{
    CWnd* main = AfxGetMainWnd();
    return main ? dynamic_cast<CSFrameData*>(main) : nullptr;
}

// ---- size ----

CSFontSizeComboBox::CSFontSizeComboBox()
{
    // The list comes from the size steps on the first drop-down.
    ResetContent();
}

CSFontSizeComboBox::~CSFontSizeComboBox() = default;

void CSFontSizeComboBox::OnSetPopup(BOOL popup)
{
    if (!popup)
        return;
    // An empty list means the steps are not loaded yet, so later openings skip the fill and add no
    // duplicates.
    if ((GetParent() || GetCommandBar()) && GetCount() == 0) {
        CString steps;
        steps.LoadString(10164);
        std::u16string item;
        for (int i = 0; i <= steps.GetLength(); ++i) {
            // The extra pass at the end supplies a line break, so a last line without one is still
            // added.
            const char16_t c = i < steps.GetLength() ? steps[i] : u'\n';
            if (c == u'\n') {
                if (!item.empty())
                    AddString(item.c_str());
                item.clear();
            } else if (c != u'\r') {
                item += c;
            }
        }
    }
    const int found = FindStringExact(-1, GetEditText());
    if (found >= 0)
        SetCurSel(found);
}

void CSFontSizeComboBox::OnClick(BOOL bKeyboard, CPoint pt)
{
    OnSetPopup(TRUE);
    CXTPControlSizeComboBox::OnClick(bKeyboard, pt);
}

void CSFontSizeComboBox::OnSelChanged()
{
    // Twentieths of a point up to 254 points (255 marks sizes that differ); a size past it is
    // refused, not cut.
    const std::u16string text = CurrentText(*this);
    std::string narrow;
    // Spaces are dropped, and a non-ASCII character becomes '?', which stops strtod and gets the
    // text refused below.
    for (char16_t c : text)
        if (c != u' ')
            narrow += c < 0x80 ? char(c) : '?';
    CSFrameData* data = MainFrameData();
    if (narrow.empty() || !data)
        return;
    char* end = nullptr;
    const double points = std::strtod(narrow.c_str(), &end);
    if (end == narrow.c_str() || *end != 0 || !CSCellFormat::IsTypedSize(points)) {
        AfxMessageBox(u"The size must be a number from 1 to 254.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int twips = CSCellFormat::PointsToTwips(points);
    // 8.5 points are 170 twentieths, stored as 8 and 10. The limit of 254 keeps the whole part in
    // a byte and clear of the 255 mark.
    data->m_fontSize = BYTE(twips / 20);
    data->m_fontSizeTwentieths = BYTE(twips % 20);
    data->ApplyFontSize();
}

void CSFontSizeComboBox::ShowSize(CXTPControlComboBox& box, BYTE size, BYTE twentieths)
{
    if (size == 255) {
        if (box.GetCurSel() >= 0)
            box.SetCurSel(-1);
        else
            box.SetEditText(CString());
        return;
    }
    CString text;
    // One twentieth is five hundredths: 10 gives 50 and shows 8.5, while 1 gives 5 and shows 8.05.
    // The cap of 19 keeps the fraction below a whole point.
    const int hundredths = std::min<int>(twentieths, 19) * 5;
    if (hundredths == 0)
        text.Format(u"%d", int(size));
    else if (hundredths % 10 == 0)
        text.Format(u"%d.%d", int(size), hundredths / 10);
    else
        text.Format(u"%d.%02d", int(size), hundredths);
    box.SetEditText(text);
}

// ---- name ----

CSFontNameComboBox::CSFontNameComboBox() = default;
CSFontNameComboBox::~CSFontNameComboBox() = default;

int CSFontNameComboBox::CompareItems(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = Lower(a[i]), y = Lower(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When one name begins the other, the shorter sorts first: "Arial" comes before "Arial
    // Narrow".
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int CSFontNameComboBox::FindFontIndexByName(std::u16string_view face)
{
    if (face.empty())
        return -1;
    // The bound keeps a found index within the short that m_fontId holds; the first empty name
    // marks the end of the list.
    for (int i = 0; i < 0x7FFF; ++i) {
        const std::u16string name = GetFontNameByIndex(i);
        if (name.empty())
            return -1;
        if (CompareItems(name, face) == 0)
            return i;
    }
    return -1;
}

void CSFontNameComboBox::OnSelChanged()
{
    const int index = FindFontIndexByName(CurrentText(*this));
    CSFrameData* data = MainFrameData();
    if (index < 0 || !data) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    data->m_fontId = short(index);
    data->ApplyFontName();
}
