// List formats: nine outline levels, each with the format of its number text, its paragraph
// indents, the texts around the number, the numbering kind and its counter values.
#pragma once

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"

#include <array>
#include <string>

class GListLevel {
public:
    static constexpr BYTE BulletKind = 101;
    static constexpr size_t LegacyRecordSize = 174;

    GListLevel() : GListLevel(0) {}
    explicit GListLevel(int paraUnset);

    // A kind of 101 or more makes a bullet level with that character.
    void Init(char16_t bullet, int kind, int level);
    BOOL IsNumbered() const { return m_nKind <= 24; }
    // The number text of value v in the given kind.
    static std::u16string FormatNumber(int kind, int v, char16_t bullet);

    void SetPrefix(std::u16string_view s);
    void SetSuffix(std::u16string_view s);

    GFontStyle m_font;
    GParaStyle m_para;
    char16_t m_szPrefix[16] = {};
    char16_t m_szSuffix[16] = {};
    BYTE m_nKind = BulletKind;
    char16_t m_chBullet = 0x00B7;
    SHORT m_nStart = 1;
    SHORT m_nStep = 1;
    BYTE m_bShowPrevious = 0;
    BYTE m_nNumberAlign = 0;
    SHORT m_nNumberIndent = 0;
    SHORT m_nNumberGap = 64;
    SHORT m_nNumberValue3 = 10;
    SHORT m_nNumberValue4 = 0;
};

class GListFormat {
public:
    static constexpr int Levels = 9;

    GListFormat() = default;
    // Nine bullet levels of that character.
    explicit GListFormat(char16_t bullet);
    // Nine levels of the given kinds.
    explicit GListFormat(const std::array<int, Levels>& kinds);

    // Levels equal in kind, bullet, prefix, suffix, number format, paragraph format; and the
    // defined flags (start, step, show-previous and layout are not compared).
    BOOL IsEqual(const GListFormat& other) const;
    BOOL IsPlainBullets() const;
    // The text shown for level n (1..9), at most 31 units; force includes the higher levels.
    std::u16string BuildNumberText(int level, BOOL force = FALSE) const;

    // Short reads and wrong directions throw CArchiveException.
    void Store(CArchive& ar) const;
    void Load(CArchive& ar);
    void StoreAnsi(CArchive& ar) const;
    void LoadAnsi(CArchive& ar);
    void LoadLegacy(CArchive& ar);

    GListLevel& Level(int n) { return m_levels[size_t(n - 1)]; }
    const GListLevel& Level(int n) const { return m_levels[size_t(n - 1)]; }

    std::array<GListLevel, Levels> m_levels;
    BYTE m_bDefined = 0;
};
