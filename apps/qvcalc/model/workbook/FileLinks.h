// CSFileLinks: what a workbook file said in its own terms that the workbook's model holds in
// another form or not at all, kept so that a save in the file's format writes it back: a defined
// name's sheet (the model's names are the workbook's), the names under which the file stored
// later functions, links to other workbooks with the formulas that read them, and the workbook's
// iteration settings.
#pragma once

#include "platform/win/WinDef.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CSFileLinks {
    // Defined names of one sheet: the name in capitals -> the sheet's name when read. A name
    // whose sheet is gone or renamed goes back as the workbook's.
    std::map<std::u16string, std::u16string> nameSheets;
    void ScopeName(std::u16string_view name, std::u16string_view sheet);
    // The sheet's name a name was read as belonging to; null for the workbook's.
    const std::u16string* SheetOfName(std::u16string_view name) const;

    // The hidden names of later functions an .xls file called them by ("_xlfn.IFERROR"), each
    // once (compared without regard to case), as the file spelled them.
    std::vector<std::u16string> laterFunctions;
    void LaterFunction(std::u16string_view stored);
    bool IsLaterFunction(std::u16string_view stored) const;

    // ---- hyperlinks (.xls) ----
    // An HLINK record as read (and the tooltip record after it), on the sheet of that name at
    // its first cell. `target` is the address the cell's HYPERLINK formula was given from it
    // (empty when the cell was left as it was): the record goes back while the cell holds that
    // formula, or, for a cell left as it was, while it holds no hyperlink formula.
    struct XlsHyperlink {
        std::u16string sheet;
        int row = 0, col = 0;
        std::u16string target;
        std::vector<BYTE> body, tooltip;
    };
    std::vector<XlsHyperlink> xlsHyperlinks;

    // ---- hyperlinks (.xlsx) ----
    // A sheet's hyperlink as read: the cells it covers ("B1:C2"), its external target (empty for
    // none), place, shown text and tooltip. `formula` is the address its first cell's HYPERLINK
    // formula was given from it (empty when the cell was left as it was): the link goes back as
    // it was while the cell holds that formula, or, for a cell left as it was, while it holds no
    // hyperlink formula.
    struct XlsxHyperlink {
        std::u16string sheet;
        int row = 0, col = 0;
        std::u16string ref, target, location, display, tooltip;
        std::u16string formula;
    };
    std::vector<XlsxHyperlink> xlsxHyperlinks;

    // ---- hyperlinks of drawing objects (.xlsx) ----
    // A shape's, picture's or group's hyperlink as read: its outside target byte for byte and its
    // tooltip. The object holds its place here plus 1 in its calcdraw::prop_file_link; a copy of
    // the object keeps the link.
    struct ShapeLink {
        std::u16string target, tooltip;
    };
    std::vector<ShapeLink> shapeLinks;

    // ---- links to other workbooks (.xls) ----
    // One record as read: its type and body.
    struct Record {
        WORD type = 0;
        std::vector<BYTE> body;
    };
    // An outside workbook: its SUPBOOK record and the EXTERNNAME, XCT and CRN records after it.
    std::vector<std::vector<Record>> xlsBooks;
    // An EXTERNSHEET reference into one of them: the book's place in xlsBooks, the sheets. A
    // book of -1 is this workbook, its sheets named (a kept formula reading both workbooks finds
    // them by name when saved: refused when one is gone).
    struct XlsReference {
        int book = 0, first = 0, last = 0;
        std::u16string firstSheet, lastSheet;
    };
    std::vector<XlsReference> xlsReferences;
    // A formula that reads another workbook: the sheet's name and its cell, its tokens with
    // their EXTERNSHEET indexes numbered as xlsReferences are, and the value the cell was given
    // from the file's cached result. It goes back while the cell holds that value and no formula.
    struct XlsFormula {
        std::u16string sheet;
        int row = 0, col = 0;
        std::vector<BYTE> tokens;
        std::vector<BYTE> trailing;
        int kind = 0; // 0 a number, 1 a text, 2 an error (its engine kind in number), 3 a boolean
        double number = 0;
        std::u16string text;
    };
    std::vector<XlsFormula> xlsFormulas;

    // ---- links to other workbooks (.xlsx) ----
    // An external link part as read, its relationships' targets and modes byte for byte.
    struct XlsxBook {
        std::u16string partName;         // "/xl/externalLinks/externalLink1.xml"
        std::string xml;                 // the part's bytes
        struct Rel {
            std::u16string id, type, target;
            bool external = true;
        };
        std::vector<Rel> rels;
    };
    std::vector<XlsxBook> xlsxBooks;
    // A cell formula naming one of them ("[1]Sheet1!A1") or another workbook by its own name
    // ("[Prices.xlsx]Sheet1!A1", which needs no link part), as the file wrote it, and the value
    // the cell was given; written back while the cell holds that value and no formula.
    struct XlsxFormula {
        std::u16string sheet;
        int row = 0, col = 0;
        std::u16string formula;
        bool named = false; // the workbook named, not numbered
        double number = 0;
        std::u16string text;
        int kind = 0; // 0 a number, 1 a text, 2 an error (its engine kind in number), 3 a boolean
    };
    std::vector<XlsxFormula> xlsxFormulas;

    // ---- calculation (.xlsx) ----
    // The calcPr's iteration attributes as the file gave them (the engine does not iterate):
    // written back with the workbook.
    std::optional<bool> xlsxIterate;
    std::optional<DWORD> xlsxIterateCount;
    std::optional<double> xlsxIterateDelta;

    void Clear();
};
