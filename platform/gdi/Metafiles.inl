// What the metafile recorder and players share: the metafile objects, the record cursor and
// the lookups and readers each side uses.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace qv::gdi {

struct MetaFileObj : Object {
    explicit MetaFileObj(DWORD t) : Object(t) {}
    ~MetaFileObj() override;
    std::vector<BYTE> bytes;
    // An enhanced metafile converted from an old one plays the old records themselves, laid
    // out at the size it is drawn, with the set-up the conversion gave them.
    std::vector<BYTE> sourceWmf;
    int sourceMapMode = 0;
    SIZE sourceViewport{0, 0}; // 0: not set
};

} // namespace qv::gdi

namespace qv::gdi::metafile {

// Little-endian reads over one record body; a read past the end yields 0 and sets `bad`.
class Cursor {
public:
    explicit Cursor(std::span<const BYTE> s) : s_(s) {}
    bool bad = false;
    size_t pos = 0;
    DWORD u32()
    {
        if (pos + 4 > s_.size()) {
            bad = true;
            pos = s_.size();
            return 0;
        }
        DWORD v = DWORD(s_[pos]) | DWORD(s_[pos + 1]) << 8 | DWORD(s_[pos + 2]) << 16 | DWORD(s_[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    // Coordinates from files stay well inside 32 bits, so that sums of them cannot overflow.
    LONG i32() { return std::clamp<LONG>(static_cast<LONG>(u32()), -(1 << 27), 1 << 27); }
    WORD u16()
    {
        if (pos + 2 > s_.size()) {
            bad = true;
            pos = s_.size();
            return 0;
        }
        WORD v = static_cast<WORD>(s_[pos] | s_[pos + 1] << 8);
        pos += 2;
        return v;
    }
    SHORT i16() { return static_cast<SHORT>(u16()); }
    BYTE u8()
    {
        if (pos + 1 > s_.size()) {
            bad = true;
            return 0;
        }
        return s_[pos++];
    }
    float f32()
    {
        DWORD v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return std::isfinite(f) ? f : 0.0f;
    }
    RECT rect()
    {
        RECT r;
        r.left = i32();
        r.top = i32();
        r.right = i32();
        r.bottom = i32();
        return r;
    }
    size_t remaining() const { return s_.size() - pos; }
    // A sub-span at an offset from the record start (the record header included).
    std::span<const BYTE> at(size_t off, size_t len, size_t headerSize) const
    {
        if (off < headerSize || len > s_.size() || off - headerSize > s_.size() - len)
            return {};
        return s_.subspan(off - headerSize, len);
    }

private:
    std::span<const BYTE> s_;
};

inline MetaFileObj* emfOf(HENHMETAFILE h) { return lookupAs<MetaFileObj>(h, OBJ_ENHMETAFILE); }
inline MetaFileObj* wmfOf(HMETAFILE h) { return lookupAs<MetaFileObj>(h, OBJ_METAFILE); }

// Header fields read from EMF bytes.
bool readHeader(std::span<const BYTE> b, ENHMETAHEADER& h);

// A packed DIB (header, colour table, bits) of an old-style record as a pattern brush.
HBRUSH patternBrushOfDib(std::span<const BYTE> dib, UINT usage, bool mono);

// Plays old-style records (bytes as SetMetaFileBitsEx keeps them); FALSE when a record failed.
BOOL playWmf(HDC hdc, std::span<const BYTE> all);

// The set-up of a recording DC for converted old records: the picture's mapping mode and, for
// a sized picture, its extent in the reference device's pixels.
void setUpConversion(HDC hdc, int mapMode, SIZE viewport);

} // namespace qv::gdi::metafile
