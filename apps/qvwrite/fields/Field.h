// GField: an inline object of a text body, standing at a placeholder character (1). The kinds
// override the operations; the base is a plain field that stores its position only.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

#include <string_view>
#include <vector>

class CTextBody;
class CWView;
class GFontStyle;

class GField {
public:
    enum Kind : BYTE {
        Plain = 0,
        Ole = 1,
        DateTime = 2,
        PageNum = 3,
        List = 6,
        DocTitle = 8,
        Image = 9,
        FootNote = 10,
        Caption = 11,
        Cell = 12,
        PageFX = 13,
        FieldMSG = 14,
        Table = 15,
        CellTail = 16,
        TOC = 17,
        TOCEntry = 18,
        TOCEntryTail = 19,
        IndexEntry = 20,
        Reserved21 = 21,
        Anchor = 22,
    };

    explicit GField(CTextBody* body = nullptr, int pos = 0);
    // A copy records the source as its origin.
    GField(const GField& source);
    GField& operator=(const GField&) = delete;

    // Stores the position and, when it changed, tells the kind.
    void SetPos(int pos);
    int GetPos() const { return m_nPos; }

    virtual void OnPosChanged(int previous);
    virtual ~GField();
    // Deletes the field.
    virtual void Release();
    // Short reads throw CArchiveException.
    virtual void Load(CArchive& ar);
    virtual void Store(CArchive& ar);
    virtual void LoadOld(CArchive& ar);
    virtual void StoreOld(CArchive& ar);
    // The field's text for a page (the page context of measuring and drawing, 0 outside
    // them); null for none. The base has an empty text.
    virtual const char16_t* GetText(int page);
    // Width and height of the field's text for a page in the format at its position, in
    // 0.1 mm, on the shared measuring context (dc is not used); ascent gets the format's.
    virtual SIZE Measure(SIZE& size, HDC dc, int& ascent, int page);
    // Draws the optional shading and the text at the DC's current position (its baseline
    // under TA_BASELINE); view may be null.
    virtual void Draw(HDC dc, BOOL shading, int page, CWView* view);
    virtual void Update();
    // A new copy, the field itself, or null (kinds that cannot be copied).
    virtual GField* Clone();
    // A copy by the field's own kind (what undo keeps of a removed object).
    virtual GField* Duplicate() const;
    virtual BOOL CanSplit();
    // The body holding a footnote's text; null for every other kind.
    virtual CTextBody* GetNoteBody() const { return nullptr; }
    virtual BOOL Split(int width, BOOL breakInWord);
    virtual void Unsplit();
    virtual BOOL IsTail();
    virtual GField* GetHead();
    // What the paragraph re-layout asks before breaking lines: whether this is the closing
    // part of a field pair (a field cell's or an entry's tail), the opening part it belongs to
    // (null when lost; the field itself for every other object), whether the field makes its
    // text, and that text made again (no undo recorded). The base: none of them.
    virtual BOOL IsClosingPart();
    virtual GField* GetOpeningPart();
    virtual BOOL HasGeneratedContent();
    virtual void RegenerateContent();
    // GetText for page context 0 as a string (empty for none).
    virtual CString GetString();
    // Where the text from start must break to fit width (0.1 mm): start itself when the rest
    // fits or no break is allowed, else start plus the index behind the last blank (or of the
    // first character over the width when breaking inside a word).
    virtual int FindBreak(int width, int start, BOOL breakInWord);
    // The list style a list object uses; -1 for every other kind.
    virtual int GetListStyle() const;
    // Renumbers the list style after compaction (map: entries removed before each old index).
    virtual void RemapListStyle(const std::vector<int>& removedBefore);

    // Whether a kind code has a class that the field-list reader creates (current or 281 form).
    static BOOL IsStoredKind(BYTE kind, BOOL old);
    // The option colour that shades fields of a kind.
    static COLORREF ShadingColour(BYTE kind);

protected:
    // The character format at the field's position (a default one without a body).
    GFontStyle& FormatAtPos() const;
    // Right edges (0.1 mm) of each character of text in the format at the field's position, on
    // the shared measuring context at ten times the resolution; empty for an empty text.
    std::vector<INT> MeasureEdges(std::u16string_view text) const;
    // +1 when logical y grows downward on the DC's device, -1 when it grows upward.
    static int YDirection(HDC dc);

public:

    int m_nPos = 0;
    CTextBody* m_pBody = nullptr;
    BYTE m_nKind = Plain;
    GField* m_pOrigin = nullptr;
};
