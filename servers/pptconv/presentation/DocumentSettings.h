// The presentation-wide records beside the slides: named shows, slide-show settings, slide
// view settings and the sound collection.
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <string>
#include <vector>

struct IQVPPTImpExDocument;

namespace pptconv {

class CPPTBaseObj;
class RecordOutStream;

inline constexpr WORD kRecNamedShows = 0x0410;
inline constexpr WORD kRecNamedShow = 0x0411;
inline constexpr WORD kRecNamedShowSlides = 0x0412;
inline constexpr WORD kRecSlideShowDocInfo = 0x0401;
inline constexpr WORD kRecSlideViewInfo = 0x03FA;
inline constexpr WORD kRecGuideAtom = 0x03FB;
inline constexpr WORD kRecViewInfoAtom = 0x03FD;
inline constexpr WORD kRecSlideViewInfoAtom = 0x03FE;
inline constexpr WORD kRecSoundCollection = 0x07E4;
inline constexpr WORD kRecSoundCollectionAtom = 0x07E5;
inline constexpr WORD kRecSound = 0x07E6;
inline constexpr WORD kRecSoundData = 0x07E7;
inline constexpr WORD kRecCString = 0x0FBA;

class NamedShows {
public:
    struct Entry {
        std::u16string name;
        std::vector<DWORD> slideIds;
    };
    void Load(const CPPTBaseObj& container);
    void HandOver(IQVPPTImpExDocument* doc) const;
    void TakeFromHost(IQVPPTImpExDocument* doc);
    // Nothing when there is no show.
    void Write(RecordOutStream& out) const;
    std::vector<Entry> entries;
};

class SlideShowSettings {
public:
    // False (nothing taken) for an atom shorter than 80 bytes.
    bool Load(const CPPTBaseObj& atom);
    void HandOver(IQVPPTImpExDocument* doc) const;
    void TakeFromHost(IQVPPTImpExDocument* doc);
    // Only when the flags are not 0.
    void Write(RecordOutStream& out) const;
    void Reset() { bytes.fill(0); }
    WORD Flags() const { return static_cast<WORD>(bytes[76] | bytes[77] << 8); }
    std::array<BYTE, 80> bytes{};
};

class CPPTSlideViewInfo {
public:
    struct Guide {
        DWORD type = 0;
        INT position = 0;
    };
    void Load(const CPPTBaseObj& container);
    void Write(RecordOutStream& out) const;
    void SetDefaults();
    std::array<BYTE, 3> slideView{};
    std::array<BYTE, 52> view{};
    Guide guides[2];
};

class SoundCollection {
public:
    struct Sound {
        std::u16string strings[4]; // name, extension, sound id, built-in id
        std::vector<BYTE> data;
    };
    void Load(const CPPTBaseObj& container);
    DWORD nextSoundId = 0;
    std::vector<Sound> sounds;
};

} // namespace pptconv
