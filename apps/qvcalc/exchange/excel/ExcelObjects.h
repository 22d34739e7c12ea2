// CSExcelObjects: what the Excel reader learns of each drawing object of a sheet (OBJ, TXO,
// NOTE) before the drawing layers exist, keyed by sheet and object id and applied once they
// do; and the resolution of Office colour references to plain RGB colours.
#pragma once

#include "platform/richedit/public/RichEdit.h"
#include "platform/win/WinDef.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CSDoc;
class CSCell;
struct CSExcelObject;

// Data attached to an object; applied with the entry it belongs to.
class CSExcelObjectData {
public:
    virtual ~CSExcelObjectData();
    // Answers true when it applied.
    virtual bool Apply(CSExcelObject& entry) = 0;
};

// A TXO's text and its formatting runs (8 bytes each: u16 first character, u16 font index, 4
// unused), both shared with the reader, and its option bits (the text's alignments).
class CSExcelObjectText : public CSExcelObjectData {
public:
    CSExcelObjectText(std::shared_ptr<const std::u16string> text, std::shared_ptr<const std::vector<BYTE>> runs,
                      WORD options = 0);
    // Without a place for the text (the object's text item) nothing is applied.
    bool Apply(CSExcelObject& entry) override;
    const std::u16string* GetText() const { return m_text.get(); }
    // The runs as (first, end, font index): each TXO run up to the next one's first character;
    // a last run that starts before the text's end runs to it.
    std::vector<std::tuple<int, int, int>> GetRichRuns() const;
    // The vertical alignment as a text item's code (0 top, 1 middle, 2 bottom); -1 where the
    // options give none. Justified and distributed texts start at the top.
    int GetVerticalAlignment() const;
    // The horizontal alignment as a paragraph's PFA_ code (left, centre, right, justify); 0
    // where the options give none. A distributed text is justified.
    WORD GetHorizontalAlignment() const;
    // Where the text goes; unset, Apply does nothing.
    static void SetTextSink(std::function<bool(CSExcelObject&, const CSExcelObjectText&)> sink);

private:
    std::shared_ptr<const std::u16string> m_text;
    std::shared_ptr<const std::vector<BYTE>> m_runs;
    WORD m_options = 0;
};

// The object is the comment of a cell: the cell gets a comment record linked to the object.
class CSExcelObjectComment : public CSExcelObjectData {
public:
    explicit CSExcelObjectComment(CSCell* cell) : m_cell(cell) {}
    bool Apply(CSExcelObject& entry) override;
    CSCell* GetCell() const { return m_cell; }

private:
    CSCell* m_cell;
};

// A list box's items: the cells of its source area on the object's sheet (rows and columns
// from 0, inclusive), or the items the OBJ holds itself where it names no area.
class CSExcelObjectList : public CSExcelObjectData {
public:
    CSExcelObjectList(int r1, int c1, int r2, int c2) : m_r1(r1), m_c1(c1), m_r2(r2), m_c2(c2) {}
    explicit CSExcelObjectList(std::vector<std::u16string> items) : m_items(std::move(items)) {}
    // Placed by the drawing import, which knows the box.
    bool Apply(CSExcelObject&) override { return false; }
    // The items as the sheet shows them, an area row by row; at most 1000.
    std::vector<std::u16string> GetItems(const CSDoc& sheet) const;

private:
    int m_r1 = -1, m_c1 = -1, m_r2 = -1, m_c2 = -1;
    std::vector<std::u16string> m_items;
};

struct CSExcelObject {
    CSDoc* sheet = nullptr;
    WORD type = 0;
    DWORD id = 0;
    bool printed = true; // the OBJ's print flag
    bool checked = false; // a check box or option button checked (or mixed)
    bool program = false; // made by the program for a feature of its own (an autofilter's drop-downs)
    std::vector<std::unique_ptr<CSExcelObjectData>> data;
};

class CSExcelObjects {
public:
    // Stored under (sheet, id), replacing an entry there; a new key makes it the last added.
    void Add(std::shared_ptr<CSExcelObject> entry);
    // Null when no entry has the key.
    std::shared_ptr<CSExcelObject> Find(const CSDoc* sheet, DWORD id) const;
    // The entry a TXO's text attaches to (null before any).
    CSExcelObject* GetLastAdded() const { return m_last.get(); }
    // Every entry in key order (sheet, then id).
    void ForEach(const std::function<void(CSExcelObject&)>& fn) const;
    size_t GetCount() const { return m_entries.size(); }

private:
    std::map<std::pair<const CSDoc*, DWORD>, std::shared_ptr<CSExcelObject>> m_entries;
    std::shared_ptr<CSExcelObject> m_last;
};

// A shape property a colour reference names, or the default when the set lacks it.
using CSShapeProperty = std::function<DWORD(WORD property, DWORD defaultValue)>;

// An Office colour reference as RGB (red in the low byte). BIFF colour indexes go through
// biffColour; system references take their base colour from the shape's properties.
COLORREF ResolveOfficeColour(DWORD value, const CSShapeProperty& property,
                             const std::function<COLORREF(int)>& biffColour);
// 0.212671 R + 0.71516 G + 0.072169 B, truncated, in all three channels.
COLORREF MakeGrey(COLORREF colour);

// A FONT record as the reader keeps it.
struct CSExcelFont {
    WORD height = 200; // twips
    WORD options = 0;  // 0x2 italic, 0x8 strike-out, 0x10 outline, 0x20 shadow
    WORD colour = 0x7FFF;
    WORD weight = 400;
    WORD escapement = 0; // 1 superscript, 2 subscript
    BYTE underline = 0;  // 1 single, 2 double, 0x21 and 0x22 accounting
    BYTE charset = 0;
    BYTE family = 0;
    std::u16string name;
};
// The font as a rich-edit character format (size 116): bold from the weight, the option bits,
// escapement, underline and the text colour through biffColour; a face past 31 characters is cut.
void FontToCharFormat(const CSExcelFont& font, const std::function<COLORREF(int)>& biffColour, CHARFORMAT2W& out);
