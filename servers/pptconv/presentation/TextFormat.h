// Character and paragraph formatting: the file's exceptions (a mask word, then only the fields
// it announces), the filter's own records, the text master style atom and its defaults, and
// the exchange of a master style with the host.
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <vector>

struct IQVPPTTextStyle;

namespace pptconv {

class ByteCursor;
class CPPTBaseObj;
class RecordOutStream;

inline constexpr WORD kRecTextMasterStyleAtom = 0x0FA3;
inline constexpr size_t kMaxTabStops = 32;

struct CharFormat {
    DWORD dwMask = 0;
    WORD cfStyle = 0;
    SHORT cfFontRef = 0;
    SHORT cfOldEAFontRef = 0;
    SHORT cfAnsiFontRef = 0;
    SHORT cfSymbolFontRef = 0;
    SHORT cfSize = 0;
    DWORD cfColor = 0;
    SHORT cfPosition = 0;
    bool operator==(const CharFormat&) const = default;
};

struct ParaFormat {
    DWORD dwMask = 0;
    SHORT nParaDepth = 0;
    WORD buMask = 0;
    WORD buChar = 0;
    SHORT buFontRef = 0;
    SHORT buSize = 0;
    DWORD buColor = 0;
    SHORT pfTextAlignment = 0;
    SHORT pfLineSpacing = 0;
    SHORT pfSpaceBefore = 0;
    SHORT pfSpaceAfter = 0;
    SHORT pfLeftMargin = 0;
    SHORT pfIndent = 0;
    SHORT pfDefTabSize = 0;
    WORD pfTabCount = 0;
    std::array<DWORD, kMaxTabStops> tabs{};
    SHORT pfFontAlign = 0;
    BYTE pfCharWrap = 0;
    BYTE pfWordWrap = 0;
    BYTE pfOverflow = 0;
    SHORT pfTextDirection = 0;
    // The paragraph's number, from a shape's additional formats (not its text's records): the
    // scheme's position among the DrawingML schemes from 1 (0 none) and the first number. The
    // interface form carries them in its padding (scheme at byte 41, start at 14), where zeros
    // mean none; they are not written back.
    BYTE autoNumber = 0;
    SHORT autoNumberStart = 1;
    bool operator==(const ParaFormat&) const = default;
};

struct StyleLevel {
    ParaFormat pf;
    CharFormat cf;
    bool operator==(const StyleLevel&) const = default;
};

// Reads past the exception; a short record sets the cursor's error.
CharFormat ReadCharException(ByteCursor& c);
// mode 0: style runs and the default style; mode 1: master styles.
void WriteCharException(RecordOutStream& out, const CharFormat& cf, int mode);
// More than 32 announced tab stops are all consumed; the first 32 are kept.
ParaFormat ReadParaException(ByteCursor& c);
void WriteParaException(RecordOutStream& out, const ParaFormat& pf);

// The interface form: 48 bytes (tab stops inline from byte 44) and 24 bytes.
std::vector<BYTE> ParaFormatToInterface(const ParaFormat& pf);
ParaFormat ParaFormatFromInterface(const BYTE* block);
std::vector<BYTE> CharFormatToInterface(const CharFormat& cf);
CharFormat CharFormatFromInterface(const BYTE* block);

class CPPTTextStyleSheet {
public:
    explicit CPPTTextStyleSheet(DWORD textType = 0) : type(textType) {}
    // Levels up to the announced count or the end of the record, whichever comes first.
    void Load(const CPPTBaseObj& atom);
    void Save(RecordOutStream& out) const;
    void SetDefaults(DWORD textType);
    void FillFromHost(IQVPPTTextStyle* style);
    void HandOver(IQVPPTTextStyle* style) const;

    DWORD type;
    std::vector<StyleLevel> levels;
};

} // namespace pptconv
