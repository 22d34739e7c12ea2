// Named table designs for pivot tables: up to 24 element formats and four stripe sizes each,
// kept in one process-wide collection ordered by name and stored in "pivotss.xml" in the
// user's application-data folder.
#pragma once

#include "apps/qvcalc/model/formats/CellFormat.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr int kPivotStyleElements = 24;

class CSPivotStyleSheet {
public:
    CSPivotStyleSheet() = default;
    CSPivotStyleSheet(const CSPivotStyleSheet& other) = default;
    CSPivotStyleSheet& operator=(const CSPivotStyleSheet& other) = default;

    // An element outside 0-23 is ignored.
    void SetElementFormat(int element, const CSCellFormat& format);
    void ClearElementFormat(int element);
    // Null when the element is absent or out of range.
    const CSCellFormat* GetElementFormat(int element) const;

    int firstRowStripeSize = 1;
    int secondRowStripeSize = 1;
    int firstColStripeSize = 1;
    int secondColStripeSize = 1;
    std::u16string name;

private:
    std::array<std::optional<CSCellFormat>, kPivotStyleElements> m_elements;
};

// The string id that names an element (its display text and its name in the file); 0 when out
// of range.
UINT PivotStyleElementStringId(int element);

// The process-wide collection. The first use loads "pivotss.xml" once (a missing or damaged file
// leaves it empty).
CSPivotStyleSheet* FindPivotStyleSheet(std::u16string_view name);
std::vector<std::u16string> GetPivotStyleSheetNames();
// Empty when the index is not below the collection's size.
std::u16string GetPivotStyleSheetName(UINT index);
// A name already present keeps its style sheet; the new one is dropped.
void AddPivotStyleSheet(const std::u16string& name, std::unique_ptr<CSPivotStyleSheet> sheet);
// The whole collection as the file's UTF-16 bytes with their byte-order mark; empty when the
// XML writer cannot be made.
std::vector<BYTE> PivotStyleSheetsToBytes();
// Writes the collection beside the file and renames it over it; false (the old file untouched)
// when it cannot be written.
bool SavePivotStyleSheets(const std::u16string& path);
// Reads style sheets from the file's bytes and adds those whose names are new. False (nothing
// added) when the document is damaged or names an unknown element.
bool LoadPivotStyleSheetsFromBytes(const std::vector<BYTE>& bytes);
bool LoadPivotStyleSheets(const std::u16string& path);
// "<application-data folder>\pivotss.xml"; empty when there is no such folder.
std::u16string PivotStyleSheetsPath();
// Empties the collection; the next use loads the file again.
void ResetPivotStyleSheetsForTesting();
