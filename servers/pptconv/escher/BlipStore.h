// The document's pictures: entries (BSE) with their picture records, referred to by 1-based
// index from the picture properties.
#pragma once

#include "servers/pptconv/escher/EscherReader.h"

#include <array>
#include <vector>

namespace pptconv {
class RecordOutStream;
}

namespace pptconv::escher {

class IOContext;

inline constexpr WORD kRecBSE = 0xF007;
// Decompressed metafiles larger than this are refused.
inline constexpr size_t kMaxPictureSize = 256u << 20;

struct Blip {
    WORD entryInstance = 0;
    BYTE winType = 0, macType = 0;
    std::array<BYTE, 16> uid{};
    WORD tag = 0xFF;
    DWORD size = 0;
    DWORD refCount = 1;
    DWORD offset = 0;
    BYTE usage = 0, nameLength = 0, unused2 = 0, unused3 = 0;
    std::vector<BYTE> name;
    // The picture record: its type, instance and whole body.
    WORD recType = 0;
    WORD recInstance = 0;
    std::vector<BYTE> recBody;
    bool hasRecord = false;
    LONG imageId = -1;
};

class BlipStore {
public:
    size_t Count() const { return m_blips.size(); }
    const std::vector<Blip>& Blips() const { return m_blips; }
    void Clear() { m_blips.clear(); }

    // Reads the store; pictures that lie inline are handed to the host at once.
    bool Read(EscherReader& r, IOContext& ctx);
    // Inline after each entry, or apart into a buffer handed to the context.
    void Write(RecordOutStream& out, IOContext& ctx) const;

    // The host image id of picture index (from 1); -1 for an index out of range or a picture
    // that could not be handed over.
    LONG GetImageId(LONG index, IOContext& ctx);
    // type 3: enhanced metafile bits; 2 JPEG, 1 PNG, 0 DIB. Returns the new index, or 0 when
    // the bits cannot make a picture.
    DWORD AddPicture(LONG type, std::span<const BYTE> bits);
    // A Windows metafile picture (global memory holding a METAFILEPICT): its new index, or -1.
    LONG AddMetafilePicture(HGLOBAL metafilePict);
    // A picture pool's stored Windows metafile (placeable, or with a file's size lead) as a WMF
    // picture; 0 when the bytes are none such or give no size (the caller asks for a bitmap).
    DWORD AddStoredMetafile(std::span<const BYTE> bytes);

    // Inflates a metafile picture's data; empty on damage or when it inflates past its stated size.
    static std::vector<BYTE> Inflate(std::span<const BYTE> compressed, size_t statedSize, bool& ok);
    // Hands one picture record (picture `index` of the store, from 1) to the host as a file; -1
    // on failure. A metafile whose data do not inflate is noted in the context as left out.
    static LONG ImportPicture(const Blip& blip, std::span<const BYTE> record, IOContext& ctx, size_t index);

private:
    // The records of a Windows metafile of cx by cy (0.01 mm) as a new picture: its index, or -1.
    LONG AddWmfBlip(std::span<const BYTE> records, double cx, double cy);
    std::vector<Blip> m_blips;
};

} // namespace pptconv::escher
