// GList: the bullet or number label at the start of a list paragraph. It names one of the
// document's list styles and a level 1..9, keeps the counters of all nine levels, builds its
// text from the level's prefix, number and suffix, and renumbers the labels after it.
#pragma once

#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/formats/GFontStyle.h"

#include <array>

class GListFormat;
class GListLevel;

class GList : public GField {
public:
    static constexpr int Levels = 9;
    static constexpr int LabelSize = 128;

    struct LevelText {
        char16_t prefix[16] = {};
        char16_t number[32] = {};
        char16_t suffix[16] = {};
    };

    // No body, style 0, level 1, every counter 1, not continuing.
    GList();
    // A level outside 1..9 becomes 1; the counters start at the style's start values.
    GList(int pos, CTextBody* body, int style, BOOL continuing, int level);
    // A negative counter takes its level's start value.
    GList(int pos, CTextBody* body, int style, const std::array<INT, Levels>& counters, BOOL continuing, int level);
    // Fonts are not shared with the source.
    GList(const GList& source);
    ~GList() override;

    // Recounts this label from the one before it, rebuilds its texts and renumbers the labels
    // of the same style after it.
    void Renumber();
    void SetListStyle(int style);
    // The nearest earlier label of the same style when continuing; null otherwise.
    GList* FindPrevious() const;
    // The label that starts this one's count: itself when not continuing, else the nearest
    // earlier label of the style that does not continue; null when there is none.
    GList* FindListStart();
    // "QVWriteListStyle %d" with the style index.
    CString GetStyleName() const;

    const char16_t* GetText(int page) override;
    SIZE Measure(SIZE& size, HDC dc, int& ascent, int page) override;
    void Draw(HDC dc, BOOL shading, int page, CWView* view) override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    GField* Clone() override;
    GField* Duplicate() const override;
    int GetListStyle() const override { return m_nListStyle; }
    void RemapListStyle(const std::vector<int>& removedBefore) override;

    INT m_nListStyle = 0;
    INT m_nLevel = 1;
    std::array<INT, Levels> m_anCounter{};
    INT m_bContinue = 0;
    BYTE m_bDefined = 1;
    std::array<LevelText, Levels> m_levelText{};
    char16_t m_szLabel[LabelSize] = {};
    GFontStyle m_fmtLabel;
    GFontStyle m_fmtLevel;
    GFontStyle m_fmtPara;

private:
    // The document's list format of the style; null without one.
    GListFormat* Format() const;
    // Counters and texts of this label alone.
    void RenumberOne();
    void BuildTexts(const GListFormat& format, int level);
    // Whether labels of the style count together with this one's (the same style, or one the
    // document has count on with it).
    bool CountsWith(int style) const;
    // The labels of this body before and after this one that count with it, nearest first.
    GList* PreviousLabel(const GList* from) const;
    GList* NextLabel(const GList* from) const;
    // Width and ascent of the label's parts in the resolved format on dc, in dc units; height
    // is the tallest part.
    int MeasureParts(HDC dc, int& ascent, int& height);
    // The label's width as laid out (paragraph indents, tabs, number indent and gap).
    int LaidOutWidth(int partsWidth);
    void ResolveFormat();
};
