// The form controls of a sheet's legacy drawing (VML shapes whose client data names a control's
// object type: Button, Checkbox, Radio, Label, GBox, List, Drop...), as what they print.
#pragma once

#include "apps/qvcalc/xlsx/CommentRuns.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct LegacyControl {
    std::u16string type;  // the client data's ObjectType, as written ("Checkbox")
    bool anchored = false;
    int anchor[8] = {};   // the last well-formed Anchor: column, x offset, row, y offset, twice
    bool placed = false;  // the shape's style (and its groups') give its place and a size above 0
    double box[4] = {};   // that place in pixels from the sheet's top left: left, top, width, height
    bool printed = true;  // PrintObject, and the shape not hidden by its style
    bool checked = false; // Checked 1 (checked) or 2 (mixed)
    std::vector<TextRun> caption; // the text box's text, its runs' fonts from the font elements
    WORD align = 0;       // the caption's alignment (PFA_LEFT, PFA_CENTER, PFA_RIGHT); 0 none given
    std::u16string range; // FmlaRange: the cells a list or drop-down box shows
    std::vector<std::u16string> items; // ListItem: items given in place of a range
    int selected = 0;     // Sel: the chosen item, 1-based (0 none)
    std::uint32_t shapeId = 0; // the number of the shape's spid ("_x0000_s1025"), else of its id; 0 none
    std::u16string picture;    // the relationship id of the picture the shape shows (its imagedata's)
};

// The shapes with client data of a type other than Note, in order, those in groups too; none
// when the text does not read as a legacy drawing.
std::vector<LegacyControl> ReadLegacyControls(std::string_view vml);
