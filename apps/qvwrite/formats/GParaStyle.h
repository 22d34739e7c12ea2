// The word processor's paragraph format: each value carries a defined flag, so one record is a
// complete format, a partial change or the common format of a selection.
#pragma once

#include "apps/qvwrite/formats/TabStops.h"

#include <span>


#include "platform/mfc/Forward.h"

struct ParaValue {
    SHORT value = 0;
    BYTE defined = 0;
    // The length in twips a file gave the value, so that a save writes it back as it was read
    // (0.1 mm is coarser); it counts only while value is still the one it was read as
    // (twipsOf). Not part of the value: equality and the stored record leave it out.
    BYTE hasTwips = 0;
    SHORT twips = 0;
    SHORT twipsOf = 0;

    bool operator==(const ParaValue& o) const { return value == o.value && defined == o.defined; }
    // The file's twips while they still stand for the value.
    bool HasExactTwips() const { return hasTwips && twipsOf == value; }
};

class GParaStyle {
public:
    static constexpr size_t StoredSize = 132;
    static constexpr size_t LegacyRecordSize = 82;

    // unset 0: a complete default format; otherwise every value undefined.
    explicit GParaStyle(int unset = 0);
    GParaStyle(SHORT left, SHORT first, float lineSpacing);

    // Copies what the source defines; the tab table always.
    void Merge(const GParaStyle& source);
    void Intersect(const GParaStyle& other);
    // Each value counts only where defined; alignment always; the tab tables when withTabs.
    BOOL IsEqual(const GParaStyle& other, BOOL withTabs = TRUE) const;
    void Describe(CString& out) const;

    // 132 bytes; the limit markers of the tab table are not stored and stay as they are.
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);
    void FromLegacyRecord(std::span<const BYTE, LegacyRecordSize> record);

    ParaValue m_nLeftIndent;
    ParaValue m_nRightIndent;
    ParaValue m_nFirstIndent;
    float m_fLineSpacing = 0.0f;
    BYTE m_bLineSpacingDefined = 0;
    ParaValue m_nLineHeight;
    ParaValue m_nSpaceBefore;
    ParaValue m_nSpaceAfter;
    BYTE m_nAlign = 0; // 0 unset, 1 left, 2 centre, 3 right, 4 justify
    // 0 unset, 1 left to right, 2 right to left. A right-to-left paragraph is laid out from the
    // right: its left indent, left alignment and first tab stops are at the right. Not stored
    // in the 132-byte record.
    BYTE m_nDirection = 0;
    // 0 unset, 1 the line height is a least height, 2 every line is exactly that high (taller
    // text is cut to it). Not stored in the 132-byte record.
    BYTE m_nLineRule = 0;
    // 0 unset, 1 off, 2 a page or column break leaves no single line of the paragraph alone at
    // a page's foot or head. Not stored in the 132-byte record.
    BYTE m_nWidowControl = 0;
    TabStops m_tabs;
    bool IsExactHeight() const { return m_nLineRule == 2 && m_nLineHeight.value > 0; }
    bool IsRightToLeft() const { return m_nDirection == 2; }
    bool HasWidowControl() const { return m_nWidowControl == 2; }
};
