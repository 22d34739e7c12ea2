// CSCellTransfer: what a block of cells carries while it is cut, copied, moved, pasted or turned
// into text: the block's place, where it goes and how its cells are taken.
#pragma once

#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"

struct CSCellTransfer {
    int operation = 1;  // 0 cut, 1 copy
    int pasteKind = 0;  // 0 the cell parts; others combine or link and keep the target; 5 and 6
                        // also visit the source positions that hold no cell
    int mask = 15;      // the parts taken; the two low bits clear the target of a plain paste
    DWORD sourceSheet = 0;
    DWORD further = 0;
    CSRange source;
    CSRange target;
    int transpose = 0;
    // The source position being placed while a block is read.
    int currentCol = 0;
    int currentRow = 0;
    // The clipboard format the text is made for: 13 (Unicode text) writes 16-bit text.
    UINT clipboardFormat = 0;
    // The block's sheet default record, read from the block.
    CSTableFormat format;
};
