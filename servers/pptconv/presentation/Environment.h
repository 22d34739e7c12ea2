// The document environment: the font collection every character format refers to by index,
// the default character and paragraph styles and the default text master style.
#pragma once

#include "servers/pptconv/presentation/TextFormat.h"

#include <string>
#include <vector>

struct IQVPPTImpExDocument;

namespace pptconv {

class CPPTBaseObj;
class RecordOutStream;

inline constexpr WORD kRecEnvironment = 1010;
inline constexpr WORD kRecFontCollection = 2005;
inline constexpr WORD kRecFontEntityAtom = 4023;
inline constexpr size_t kFontEntitySize = 74;

struct FontEntry {
    std::u16string faceName; // at most 31 units
    BYTE charset = 0;
    BYTE flags = 0;
    BYTE fontType = 0;
    BYTE pitchAndFamily = 0;
    bool operator==(const FontEntry&) const = default;
};

class CPPTFontCollection {
public:
    // Font entity atoms append entries; other children are passed over.
    void Load(const CPPTBaseObj& container);
    void Write(RecordOutStream& out) const;
    void Clear() { fonts.clear(); }
    size_t Add(FontEntry entry);
    // Entries of a host block: 74 bytes each, or 73 plus the stated length when the embedded
    // flag is set; an entry that would run past blockSize ends the walk.
    static std::vector<FontEntry> FromHostBlock(const BYTE* block, size_t count, size_t blockSize);
    std::vector<FontEntry> fonts;
};

class CPPTEnvironment {
public:
    CPPTEnvironment();
    void Load(const CPPTBaseObj& container);
    void Write(RecordOutStream& out) const;
    // The export defaults: "Arial" only, the default styles, a type-4 master style.
    void SetDefaults();
    // Success when fonts, default character and default paragraph format were all handed over.
    bool HandOver(IQVPPTImpExDocument* doc) const;
    void TakeFromHost(IQVPPTImpExDocument* doc);

    static CharFormat DefaultCharStyle();
    static ParaFormat DefaultParaStyle();

    CPPTFontCollection fonts;
    CharFormat charStyle;
    ParaFormat paraStyle;
    CPPTTextStyleSheet textStyle{4};
};

} // namespace pptconv
