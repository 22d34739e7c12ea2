#include "apps/qvcalc/exchange/excel/CellsLeftOut.h"

#include "apps/qvcalc/model/sheet/CellName.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/HeaderFooter.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kLastColumn = 255, kLastRow = 65535;

std::u16string Decimal(std::size_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// What a kind is, and what prints in its place. Cell kinds read "Sheet S: <what> in N cells
// (A1:B2) <instead>"; rule kinds "Sheet S: N <what> over A1:B2 were left out: <instead>".
struct KindText {
    bool rules;
    const char16_t* one;
    const char16_t* many;
    const char16_t* instead;
};

constexpr KindText kTexts[CSCellsLeftOut::kKindCount] = {
    {false, u"text turned by its format (text rotation or stacked letters)", nullptr,
     u"prints across: the cell formats keep no turn"},
    {false, u"text indented from the cell's edge", nullptr, u"prints at the edge: the cell formats keep no indent"},
    {false, u"superscript or subscript characters", nullptr,
     u"print in the line at the text's size: the cells keep one font a cell"},
    {true, u"icon set", u"icon sets",
     u"a cell's conditional format holds conditions with a format and draws no icon"},
    {true, u"data bar", u"data bars",
     u"a cell's conditional format holds conditions with a format and draws no bar"},
    {true, u"colour scale", u"colour scales",
     u"a cell's conditional format holds conditions with a format, no shading by value"},
    {true, u"conditional format by rank, average or uniqueness", u"conditional formats by rank, average or uniqueness",
     u"a cell's conditional format compares the cell's own value, not its place among the others"},
    {true, u"conditional format of a later record form (CF12)", u"conditional formats of a later record form (CF12)",
     u"their cells print without these rules"},
    {false, nullptr, nullptr, nullptr}, // kSheetName has a line of its own
};

} // namespace

std::u16string CSAreaName(int left, int top, int right, int bottom)
{
    std::u16string area = CSCellName(left, top);
    if (right != left || bottom != top)
        area += u":" + CSCellName(right, bottom);
    return area;
}

void CSCellsLeftOut::Add(std::u16string_view sheet, Kind kind, int left, int top, int right, int bottom)
{
    if (kind < 0 || kind >= kKindCount)
        return;
    left = std::clamp(left, 0, kLastColumn);
    right = std::clamp(right, left, kLastColumn);
    top = std::clamp(top, 0, kLastRow);
    bottom = std::clamp(bottom, top, kLastRow);
    for (Entry& e : m_entries)
        if (e.kind == kind && e.sheet == sheet) {
            ++e.count;
            e.left = std::min(e.left, left);
            e.top = std::min(e.top, top);
            e.right = std::max(e.right, right);
            e.bottom = std::max(e.bottom, bottom);
            return;
        }
    m_entries.push_back(Entry{std::u16string(sheet), kind, 1, left, top, right, bottom, {}});
}

void CSCellsLeftOut::AddRenamedSheet(const CSDoc& sheet, std::u16string_view fileName)
{
    const std::u16string name = sheet.GetSheetName();
    if (name == fileName)
        return;
    // The bands' codes expanded with a mark for the sheet's name: the mark shows where they
    // print it.
    const std::u16string mark = u"\uFFFF";
    bool prints = false;
    for (const CSHeaderFooterData& band : {sheet.GetHeader(), sheet.GetFooter()})
        for (const CString& section : band.text)
            prints = prints || CSExpandHeaderFooterCodes(section.GetString(), 1, 1, mark, u"", u"").find(mark) !=
                                   std::u16string::npos;
    if (!prints)
        return;
    m_entries.push_back(Entry{name, kSheetName, 1, 0, 0, 0, 0, std::u16string(fileName)});
}

std::vector<std::u16string> CSCellsLeftOut::Lines() const
{
    std::vector<std::u16string> out;
    for (const Entry& e : m_entries) {
        if (e.kind == kSheetName) {
            out.push_back(u"Sheet " + e.sheet + u": its header or footer prints the sheet's name as \"" + e.sheet +
                          u"\", which the file gives as \"" + e.fileName +
                          u"\" (a name the workbook refuses: too long, taken, or holding a character a sheet's name may not)");
            continue;
        }
        const KindText& t = kTexts[e.kind];
        const std::u16string area = CSAreaName(e.left, e.top, e.right, e.bottom);
        const std::u16string count = Decimal(e.count);
        if (t.rules)
            out.push_back(u"Sheet " + e.sheet + u": " + count + u" " + (e.count == 1 ? t.one : t.many) + u" over " +
                          area + (e.count == 1 ? u" was" : u" were") + u" left out: " + t.instead);
        else
            out.push_back(u"Sheet " + e.sheet + u": " + t.one + u" in " + count + (e.count == 1 ? u" cell (" : u" cells (") +
                          area + u") " + t.instead);
    }
    return out;
}
