// A workbook's colour objects: its 66-entry default palette as indexed colours, the program's
// default colour scheme, the 30 system colours and 60 composites (the first ten scheme colours
// in six tint rows).
#pragma once

#include "apps/qvcalc/model/colors/Color.h"

#include <memory>
#include <vector>

struct CSWorkbookColourTables {
    std::vector<std::unique_ptr<CSIndexedColor>> indexedColours;
    CSColorScheme* scheme = nullptr; // the program's, shared by every workbook
    std::vector<std::unique_ptr<CSColor>> systemColours;
    std::vector<COLORREF> palette;
    int paletteCount = 0;
    std::vector<std::unique_ptr<CSCompositeColor>> compositeColours;
    // Colours the tables list but do not own.
    std::vector<CSColor*> borrowed[3];
};

// Fills empty tables; tables already filled are emptied first.
void BuildWorkbookColourTables(CSWorkbookColourTables& tables);
// Deletes every owned colour and empties every list; the scheme is left alone.
void DestroyWorkbookColourTables(CSWorkbookColourTables& tables);
// The default palette: entries 8-63 the Excel 97-2003 defaults, 0-7 again as 8-15, 64 the
// window-text and 65 the desktop system colour as they are now; answers 66.
int FillDefaultWorkbookPalette(std::vector<COLORREF>& palette);
// The program's default scheme ("Default app scheme", 12 colours), made on first use and kept
// for the process.
CSColorScheme& GetDefaultAppScheme();
