// CSCellsLeftOut: what a workbook file gives its cells that the cell model has no place for
// (text its format turns, indents, raised and lowered text, icon sets, data bars, colour
// scales; a sheet's name in its header that is not the file's), gathered by sheet and kind while
// the file is read and named once each when it is open: those cells print without it, and a
// print from the command line then says so.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CSDoc;

// An area as the messages name it: "A1", or "A1:B2" for more than one cell.
std::u16string CSAreaName(int left, int top, int right, int bottom);

class CSCellsLeftOut {
public:
    enum Kind {
        kTurnedText,    // text rotation or stacked letters
        kIndent,        // an indent of the text from the cell's edge
        kRaisedText,    // superscript or subscript characters
        kIconSets,      // conditional formats that draw icons
        kDataBars,      // conditional formats that draw bars
        kColourScales,  // conditional formats that shade by value
        kRankRules,     // conditional formats by rank, average or uniqueness among the cells
        kLaterRules,    // conditional formats of a later record form the reader does not take
        kSheetName,     // a renamed sheet whose header or footer prints its name
        kKindCount
    };

    // One cell (or a rule's area, for the conditional formats) of the sheet of that name;
    // columns and rows from 0. Areas outside a sheet's grid are clamped to it.
    void Add(std::u16string_view sheet, Kind kind, int left, int top, int right, int bottom);
    void Add(std::u16string_view sheet, Kind kind, int col, int row) { Add(sheet, kind, col, row, col, row); }
    // A sheet the workbook renamed on reading (the file's name is not one a sheet here takes):
    // noted when its header or footer prints the sheet's name, which is then not the file's.
    void AddRenamedSheet(const CSDoc& sheet, std::u16string_view fileName);
    bool Empty() const { return m_entries.empty(); }
    // One line a sheet and kind, in the order first met (no full stop): the sheet, how many cells
    // or rules and the area they lie in, what was left out and how those cells print instead.
    std::vector<std::u16string> Lines() const;

private:
    struct Entry {
        std::u16string sheet;
        Kind kind = kTurnedText;
        std::size_t count = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
        std::u16string fileName; // kSheetName: the name the file gives the sheet
    };
    std::vector<Entry> m_entries;
};
