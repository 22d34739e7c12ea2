// CSPivotTable: what the workbook keeps of a pivot table: its data source, options, four field
// areas, output rectangle and sheet; the "Pivots" stream holds the list as nested records.
// Loading restores the settings only: a database source is kept as text and connects to nothing.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

struct CSPivotValue {
    int kind = 0; // 0 empty, 1 text, 2 number, 3 currency, 4 integer
    std::u16string text;
    double number = 0;
    DWORD flag = 0;
    bool operator==(const CSPivotValue&) const = default;
};

struct CSPivotField {
    int kind = 0; // 3: calculated from a base field
    std::u16string name;
    std::u16string caption;
    DWORD kindValue = 0;
    std::vector<CSPivotValue> filter;
    // A calculated field.
    std::u16string baseField;
    DWORD calcValue = 0;
    bool operator==(const CSPivotField&) const = default;
};

struct CSPivotArea {
    std::u16string name;
    DWORD value = 0;
    std::vector<CSPivotField> fields;
    bool operator==(const CSPivotArea&) const = default;
};

struct CSPivotDataSourceInfo {
    int kind = 0; // 0 none, 1 database, 2 cell range
    std::u16string connection;
    std::u16string selected;
    std::u16string rangeText;
    int rect[4] = {0, 0, 0, 0}; // top, left, bottom, right
    std::vector<BYTE> ownData;  // the source's own records, kept as they came
    bool operator==(const CSPivotDataSourceInfo&) const = default;
};

class CSPivotTable {
public:
    CSPivotDataSourceInfo source;
    DWORD option = 0;
    bool flags3[3] = {false, false, false};
    bool flags5[5] = {false, false, false, false, false};
    std::u16string texts[2];
    CSPivotArea areas[4];
    int output[4] = {0, 0, 0, 0}; // top row, left column, bottom row, right column
    std::u16string sheet;
    bool loaded = false;
    bool operator==(const CSPivotTable&) const = default;
};

using CSPivotList = std::vector<std::unique_ptr<CSPivotTable>>;

// Record 31 with the count and every table.
std::vector<BYTE> WritePivots(const CSPivotList& list);
// Appends the stored tables. sheetName answers the name of a sheet index (older record 34).
// Damage (a length past its container, a count the bytes cannot hold) raises CArchiveException.
void ReadPivots(CSPivotList& list, std::span<const BYTE> bytes, std::u16string (*sheetName)(void*, int),
                void* context);

void RenamePivotSheet(CSPivotList& list, std::u16string_view oldName, std::u16string_view newName);
void RemoveSheetPivots(CSPivotList& list, std::u16string_view sheetName);
// The first table on the sheet whose output holds the cell; null when none.
CSPivotTable* FindPivotAt(const CSPivotList& list, std::u16string_view sheetName, int col, int row);
