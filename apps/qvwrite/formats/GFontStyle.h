// The word processor's character format: every attribute has an "unset" value, so one record
// is a complete format, a partial change or the common format of a selection. It caches the
// fonts made from it; copies never share those caches.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>
#include <string>
#include <span>


class CFont;
#include "platform/mfc/Forward.h"
struct _charformatw;

class GFontStyle {
public:
    enum : WORD {
        Bold = 0x01,
        Italic = 0x02,
        Underline = 0x04,
        StrikeOut = 0x08,
        Superscript = 0x10,
        Subscript = 0x20,
        Effect40 = 0x40,
        Link = 0x80,
        // Letters show as capitals; the text keeps the case it was typed in.
        AllCaps = 0x100,
        // Letters show as capitals, those typed in lower case at a smaller size.
        SmallCaps = 0x200,
        // Marks small-capital text typed in lower case: its size is the reduced one.
        SmallCapsLower = 0x400,
    };
    // Underline kind: the line under the words only, none under the spaces between them.
    static constexpr signed char UnderlineWords = 5;
    static constexpr DWORD StoreMarker = 0x05E1F0C3;
    // The current record with a highlight after the underline kind.
    static constexpr DWORD HighlightStoreMarker = 0x05E1F0C4;
    static constexpr COLORREF AutoColour = 0x80000000;
    // The highlight's value for text set to have none (AutoColour leaves it unset).
    static constexpr COLORREF NoHighlight = 0xFF000000;
    static constexpr size_t LegacyRecordSize = 44;

    GFontStyle();
    GFontStyle(const GFontStyle& other);
    GFontStyle& operator=(const GFontStyle& other);
    explicit GFontStyle(const _charformatw& cf);
    ~GFontStyle();

    void Reset();
    // cbSize 92; only what is set goes into the mask.
    void ToCharFormat(_charformatw& cf) const;
    // Applies what the source sets.
    void Merge(const GFontStyle& source);
    // Keeps what both share.
    void Intersect(const GFontStyle& other);
    BOOL IsComplete() const;
    // Face compared without case.
    BOOL IsEqual(const GFontStyle& other) const;
    // state 0 off, 1 on, 2 or more mixed (the effect becomes undefined).
    void SetEffect(WORD bit, int state);
    // 2 when undefined.
    int GetEffect(WORD bit) const;
    void SetCharSet(BYTE charset);
    // A copy of source whose gaps are filled from defaults (unless source is complete).
    void AssignWithDefaults(const GFontStyle& source, const GFontStyle& defaults);

    // Builds the display font and measures the metrics; 255 keeps the record's charset. A face
    // or size that is unset, or a font that cannot be made, leaves the display font empty.
    void CreateFonts(BYTE charset = 255);
    // The font at ten times the size; null when none can be made.
    CFont* GetMeasureFont();
    // The measuring font while drawing at scale 10, else the display font; null when none.
    CFont* GetDisplayFont();
    void DropFonts();

    // The tool-tip description (string ids from the language resources).
    void Describe(CString& out) const;

    // Archive forms; short reads and wrong directions throw CArchiveException.
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);
    void StoreAnsi(CArchive& ar) const;
    void LoadAnsi(CArchive& ar);
    void LoadLegacy(CArchive& ar);
    // Sets only face, size, colour, effects, mask and ascent from a 44-byte record.
    void FromLegacyRecord(std::span<const BYTE, LegacyRecordSize> record);

    void SetFaceName(const char16_t* face);
    const char16_t* GetFaceName() const { return m_szFaceName; }
    void SetSize(INT size);
    void SetColor(COLORREF colour);

    // Whether the letters show as capitals (all or small capitals).
    bool ShowsCapitals() const { return (m_wEffects & (AllCaps | SmallCaps)) != 0; }
    // The n characters as they show: capitals for a format that shows them so (in scratch),
    // else text itself.
    const char16_t* ShownText(const char16_t* text, int n, std::u16string& scratch) const;
    // The half-point size reduced for small capitals typed in lower case (four fifths, at
    // least one point).
    static INT SmallCapsHalfPoints(INT halfPoints);
    // The half-point size a reduced one came from (of two that reduce alike, the whole points);
    // a size no full one reduces to is its own.
    static INT SmallCapsFullHalfPoints(INT reduced);
    // This small-capital format as letters of the other case take it: lower case at the reduced
    // size with its mark, capitals at the size it was reduced from. A format without small
    // capitals, or one already of that case, comes back as it is.
    GFontStyle SmallCapsCase(bool lower) const;

    // The scale at which runs are drawn (10 in the view's fine mode).
    static void SetDrawingScale(int scale);
    static int GetDrawingScale();

    char16_t m_szFaceName[32];
    INT m_nSize;
    COLORREF m_crColor;
    WORD m_wEffects;
    WORD m_wEffectMask;
    SHORT m_nAscent = 0;
    INT m_nBaselineOffset = 0;
    SHORT m_nDescent = 0;
    SHORT m_nLineGap = 0;
    BYTE m_nCharSet;
    signed char m_nUnderlineKind;
    // The colour behind the text (0x00BBGGRR), NoHighlight, or AutoColour when not set.
    COLORREF m_crHighlight = AutoColour;
    // The sizes a .docx run gave its two kinds of script (half points, -1 absent) and the size
    // this format took from them: a save writes them back while the size is still that one.
    // Not part of the native records.
    SHORT m_nFileHalfPoints = -1;
    SHORT m_nFileComplexHalfPoints = -1;
    INT m_nFileSizeOf = -1;
    // Whether the file's sizes still hold for this format.
    bool KeepsFileSizes() const { return m_nFileSizeOf != -1 && m_nFileSizeOf == m_nSize; }
    // The colour to paint behind the text; false when there is none.
    bool HighlightColour(COLORREF& colour) const
    {
        colour = m_crHighlight;
        return (m_crHighlight & 0xFF000000) == 0;
    }

private:
    void ApplyUnderlineRule();
    void CopyValues(const GFontStyle& other);

    std::unique_ptr<CFont> m_pFont;
    std::unique_ptr<CFont> m_pMeasureFont;
};
