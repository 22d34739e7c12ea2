// Undo operations of formatting: each keeps, piece by piece, what the change overwrote, and the
// new value it applies.
#pragma once

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/undo/OperationItem.h"

#include <array>
#include <string>
#include <vector>

// A run's character style as undo keeps it: the whole format and the name of its entry.
struct FontStyleRef {
    GFontStyle format;
    std::u16string name; // the entry's name; empty for an unnamed format
    BYTE named = 0;      // the name is a named style's, not a font style's
};

class CWOpSetFontStyle : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpSetFontStyle)
public:
    // newFormat null: a snapshot only (a deletion's). newStyle >= 0: the change points the runs
    // at that entry (named or not) rather than merging newFormat's set values.
    CWOpSetFontStyle(CTextBody* body, int start, int end, const GFontStyle* newFormat, SHORT newStyle = -1,
                     BYTE newNamed = 0);
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int start, end;
    GFontStyle newFormat;
    bool newIsEntry = false;
    FontStyleRef newEntry;
    std::vector<int> pieceStarts, pieceEnds;
    std::vector<GFontStyle> oldFormats;
    std::vector<FontStyleRef> oldEntries;
};

// A paragraph's style as undo keeps it: the whole format, and the name of the entry it came from
// (indices change when the tables are compacted, names do not).
struct ParaStyleRef {
    GParaStyle format{1};
    std::u16string name; // the entry's name; empty for an unnamed format
    BYTE named = 0;      // the name is a named style's, not a paragraph style's
};

class CWOpSetParaStyle : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpSetParaStyle)
public:
    // newFormat null: a snapshot only (a deletion's). newStyle >= 0: the change points the
    // paragraphs at that entry (named or not) rather than merging newFormat's set values.
    CWOpSetParaStyle(CTextBody* body, int start, int end, const GParaStyle* newFormat, SHORT newStyle = -1,
                     BYTE newNamed = 0);
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int start, end;
    GParaStyle newFormat{1};
    bool newIsEntry = false;
    ParaStyleRef newEntry;
    std::vector<int> pieceStarts, pieceEnds;
    std::vector<GParaStyle> oldFormats;
    std::vector<ParaStyleRef> oldEntries;
};

// One indent of each paragraph: 0 left, 1 right, 2 first line.
class CWOpSetParaIndent : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpSetParaIndent)
public:
    CWOpSetParaIndent(int which, CTextBody* body, int start, int end, int value);
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    int which;
    CTextBody* body;
    int start, end;
    int value;
    std::vector<int> oldValues;

private:
    void Set(int s, int e, int v);
};

class CWOpSetParaLM : public CWOpSetParaIndent {
public:
    CWOpSetParaLM(CTextBody* b, int s, int e, int v) : CWOpSetParaIndent(0, b, s, e, v) {}
};
class CWOpSetParaRM : public CWOpSetParaIndent {
public:
    CWOpSetParaRM(CTextBody* b, int s, int e, int v) : CWOpSetParaIndent(1, b, s, e, v) {}
};
class CWOpSetParaIM : public CWOpSetParaIndent {
public:
    CWOpSetParaIM(CTextBody* b, int s, int e, int v) : CWOpSetParaIndent(2, b, s, e, v) {}
};

struct BorderGroup;
struct ShadeGroup;

class CWOpSetBorder : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpSetBorder)
public:
    // borderLines: twelve words, colour, pattern and style of the left, right, top and bottom
    // sides, or null.
    CWOpSetBorder(CTextBody* body, int start, int end, int sideMask, const INT* borderLines, int spacing);
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int start, end;
    int sideMask;
    INT sides[12] = {};
    BYTE hasSides = 0;
    int spacing;
    std::vector<std::array<INT, 16>> oldGroups;
};

class CWOpSetShade : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpSetShade)
public:
    CWOpSetShade(CTextBody* body, int start, int end, const INT* words);
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int start, end;
    INT words[4] = {};
    // Per paragraph: the shade group's six words, or a sixth word of -2 for none.
    std::vector<std::array<INT, 6>> oldShades;
};

class CWDocument;

// A named style's state before a change; undo and redo exchange it with the present one.
class CWOpModifyFontStyle : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpModifyFontStyle)
public:
    // The state of named style `named` as it is now.
    CWOpModifyFontStyle(CWDocument* document, int named);
    int Undo() override { return Exchange(); }
    int Redo() override { return Exchange(); }
    CString GetDescription() override;

    CWDocument* document;
    char16_t styleName[32] = {};
    BYTE styleType = 0;
    INT fontStyleIndex = 0;
    INT paraStyleIndex = -1;
    SHORT fontCode = 0;
    GFontStyle fontFormat;
    BYTE hasParaStyle = 0;
    char16_t paraName[32] = {};
    SHORT paraCode = 0;
    GParaStyle paraFormat{1};

private:
    int Exchange();
};
