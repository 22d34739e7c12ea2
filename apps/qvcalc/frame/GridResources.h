// The grid's process-wide paint resources, made at start-up: the 8x8 pattern brushes of the
// border lines, gridlines and page breaks, the protection hatches and the 3-D brushes; and the
// table of the four cell decorators, one object a kind (formula mark, comment mark, filter and
// pivot-field buttons).
#pragma once

#include "apps/qvcalc/views/CellDecorators.h"
#include "platform/win/WinDef.h"

#include <array>

struct CSGridBrushes {
    // Bitmap resources 10001 to 10008, 10013 (gridlines) and 10014 (page breaks), in that order.
    static constexpr std::array<UINT, 10> PatternIds{10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 10013, 10014};
    std::array<HBITMAP, 10> bitmaps{};
    std::array<HBRUSH, 10> patterns{};
    HBRUSH lockedHatch = nullptr;
    HBRUSH hiddenHatch = nullptr;
    HBRUSH lockedHiddenHatch = nullptr;
    HBRUSH face = nullptr;
    HBRUSH highlight = nullptr;
    HBRUSH shadow = nullptr;
    HBRUSH darkShadow = nullptr;
};

// A second creation deletes the set made before. A pattern whose bitmap resource is missing is
// made from its known rows.
void CreateGridBrushes();
void DeleteGridBrushes();
// Null before creation and after deletion.
const CSGridBrushes* GetGridBrushes();

class CSCellDecorator {
public:
    virtual ~CSCellDecorator();
    virtual int GetKind() const = 0;
    virtual void GetPlacement(CSDecoratorPlacement& placement) const;
    // Paints into the cell's rectangle; nothing on a printer.
    virtual void Paint(HDC dc, const RECT& cell, bool printing) const;
};

// The table indexed by kind, made once in kind order; entries are null before and after.
void CreateCellDecorators();
void DeleteCellDecorators();
const CSCellDecorator* GetCellDecorator(int kind);
