/*
 * Keeps a document's pictures as numbered entries and moves them between the record stream and the
 * host. Read parses the entries and imports inline pictures at once; when the context says
 * pictures lie apart, GetImageId finds them by offset on request. ImportPicture turns a record
 * into a temporary file, inflating metafiles first, and the host answers with an id that the entry
 * keeps. In the other direction the Add methods build finished record bodies, which Write puts out
 * inline or into a separate buffer. An index is a position in m_blips plus one, so entries must
 * keep their order.
 */
#include "servers/pptconv/escher/BlipStore.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Handle.h"
#include "platform/win/LastError.h"
#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/escher/Md5.h"
#include "servers/pptconv/escher/Shapes.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <zlib.h>

#include <algorithm>
#include <string>

namespace pptconv::escher {

namespace {

// The fixed part of an entry: 1 + 1 + 16 + 2 + 4 + 4 + 4 and four single bytes make 36, in the
// order Read takes them.
constexpr size_t kEntrySize = 36;
// What follows the identifiers: inflated size 4, bounds 16, extent 8, compressed size 4 and two
// closing bytes.
constexpr size_t kMetafileHeaderSize = 34;

bool IsPictureRecord(WORD type) { return type >= 0xF018 && type <= 0xF117; }

// Appends x low byte first, whatever the machine's own order: 0x12345678 goes in as 78 56 34 12.
void Put32(std::vector<BYTE>& v, DWORD x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<BYTE>(x >> (8 * i)));
}

// Writes bytes to a new file in the temporary folder whose name ends in ext; empty on failure.
std::u16string WriteTempFile(const std::u16string& ext, std::span<const BYTE> lead, std::span<const BYTE> bytes)
{
    char16_t dir[260] = {};
    if (!GetTempPathW(260, dir))
        return {};
    // The reserved name only keeps its ".tmp" form: the same number with our extension may be
    // another import's picture in a shared folder (or one left behind), so a taken name is a
    // reason to take the next number, not to lose the picture.
    std::u16string path;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 0x10000 && file == INVALID_HANDLE_VALUE; ++attempt) {
        char16_t name[260] = {};
        // With 0 as the number the call also creates an empty file under the name it picks, which
        // is why each round deletes the reserved file.
        if (!GetTempFileNameW(dir, u"QVP", 0, name))
            return {};
        const std::u16string reserved(name);
        const size_t dot = reserved.rfind(u'.');
        // The dot stays and what follows it changes: QVP1A.tmp with jpg becomes QVP1A.jpg.
        path = (dot == std::u16string::npos ? reserved + u"." : reserved.substr(0, dot + 1)) + ext;
        file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Taken before DeleteFileW, which can overwrite the last error. Only a taken name leads to
        // another round; denied access, for one, ends the search.
        const DWORD error = GetLastError();
        DeleteFileW(reserved.c_str());
        if (file == INVALID_HANDLE_VALUE && error != ERROR_FILE_EXISTS)
            return {};
    }
    if (file == INVALID_HANDLE_VALUE)
        return {};
    bool ok = true;
    for (auto part : {lead, bytes}) {
        DWORD written = 0;
        // Empty parts are passed over, as rasters have no lead. A short write counts as a failure,
        // so a full disk leaves no cut-off picture behind.
        if (!part.empty() && (!WriteFile(file, part.data(), static_cast<DWORD>(part.size()), &written, nullptr) ||
                              written != part.size()))
            ok = false;
    }
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(path.c_str());
        return {};
    }
    return path;
}

// Uses up the file: it is deleted whether or not the host took it. Without a host, or when
// AddImage fails, the id is -1.
LONG HandToHost(IOContext& ctx, const std::u16string& path, BYTE usage)
{
    IQVImpExDrawingGroupContainer* host = ctx.container ? ctx.container->Host() : nullptr;
    LONG id = -1;
    if (host) {
        BSTR b = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
        if (FAILED(host->AddImage(b, usage == 1 ? 768 : 0, &id)))
            id = -1;
        SysFreeString(b);
    }
    // The host has taken its copy once AddImage returns.
    DeleteFileW(path.c_str());
    return id;
}

} // namespace

// Success needs both the end of the zlib stream and exactly statedSize bytes, so a result that is
// too short is refused as well.
std::vector<BYTE> BlipStore::Inflate(std::span<const BYTE> compressed, size_t statedSize, bool& ok)
{
    ok = false;
    std::vector<BYTE> out;
    if (statedSize > kMaxPictureSize)
        return out;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return out;
    // zlib declares its input pointer without const by default, but inflate does not write through
    // it.
    z.next_in = const_cast<Bytef*>(compressed.data());
    z.avail_in = static_cast<uInt>(compressed.size());
    int rc = Z_OK;
    // The output grows with what actually inflates, never to the stated size up front.
    while (rc == Z_OK) {
        size_t have = out.size();
        size_t step = std::max<size_t>(4096, have);
        // The limit is one byte more than stated, so an overrun shows as soon as that byte is
        // filled. With 10000 stated and each step filled, the steps are 4096, 4096 and then 1809
        // instead of 8192.
        if (have + step > statedSize + 1)
            step = statedSize + 1 - have;
        if (step == 0)
            break;
        out.resize(have + step);
        z.next_out = out.data() + have;
        z.avail_out = static_cast<uInt>(step);
        rc = inflate(&z, Z_NO_FLUSH);
        // Cut back to what was really produced, so that size() is the true total for the checks
        // and the start of the next step.
        out.resize(have + (step - z.avail_out));
        if (out.size() > statedSize) {
            rc = Z_DATA_ERROR;
            break;
        }
        if (rc == Z_BUF_ERROR && z.avail_in == 0)
            break;
    }
    inflateEnd(&z);
    ok = rc == Z_STREAM_END && out.size() == statedSize;
    if (!ok)
        out.clear();
    return out;
}

// Raster bytes go to the file as they stand; metafiles are inflated and, for WMF and PICT, get a
// 12-byte lead. The layout is chosen from the instances and recType, so a caller must fill these
// from the record's header first.
LONG BlipStore::ImportPicture(const Blip& blip, std::span<const BYTE> body, IOContext& ctx, size_t index)
{
    WORD inst = blip.recInstance;
    if (blip.entryInstance == 0)
        return -1;
    // An odd instance means a second 16-byte identifier: with 0x216 the data start at 16, with
    // 0x543 at 32.
    size_t skip = 16 + ((inst & 1) ? 16 : 0);
    // A PICT record with two identifiers (0x543) is the same picture as 0x542.
    const bool pict = (inst & ~1) == 0x542;
    bool metafile = blip.entryInstance == 2 || blip.entryInstance == 3 || blip.entryInstance == 4 || inst == 0x216 ||
                    inst == 0x3D4 || pict;
    if (!metafile) {
        std::u16string ext = inst == 0x46A ? u"jpg" : (inst == 0x6E0 || inst == 0x6E1) ? u"png" : inst == 0x7A8 ? u"bmp" : u"unk";
        // The length is tested before subspan, which does no range check of its own. The extra
        // byte is the tag between the identifiers and the picture.
        if (body.size() < skip + 1)
            return -1;
        std::u16string path = WriteTempFile(ext, {}, body.subspan(skip + 1));
        return path.empty() ? -1 : HandToHost(ctx, path, blip.usage);
    }
    if (body.size() < skip + kMetafileHeaderSize)
        return -1;
    ByteCursor c(body.subspan(skip, kMetafileHeaderSize));
    DWORD uncompressed = c.U32();
    c.Skip(16);
    INT cx = c.I32(), cy = c.I32();
    DWORD compressedSize = c.U32();
    auto rest = body.subspan(skip + kMetafileHeaderSize);
    // This length comes from the file and must fit the bytes present before first() may cut them.
    if (compressedSize > rest.size())
        return -1;
    Ref<IUnknown> pool;
    CoCreateInstance(CLSID_ImagePool, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, pool.OutVoid());
    bool ok = false;
    std::vector<BYTE> bits = Inflate(rest.first(compressedSize), uncompressed, ok);
    if (!ok) {
        // Every shape that shows the picture goes without it: the user learns which picture.
        const std::string line = "Picture " + std::to_string(index) + " of the file's pictures (" +
                                 (pict ? "a PICT" : blip.recType == 0xF01B ? "a WMF" : "an EMF") +
                                 " picture) was left out: its compressed data do not inflate.";
        // GetImageId tries a failed picture again at each request, which would otherwise repeat
        // the line.
        if (std::find(ctx.leftOut.begin(), ctx.leftOut.end(), line) == ctx.leftOut.end())
            ctx.leftOut.push_back(line);
        return -1;
    }
    std::vector<BYTE> lead;
    std::u16string ext;
    if (pict || blip.recType == 0xF01B) {
        // The lead is a marker and the size in 0.01 mm, the layout AddStoredMetafile reads back.
        // The record's extent has 360 units to 0.01 mm: 914400 becomes 2540, one inch.
        Put32(lead, 0x6E706133);
        Put32(lead, static_cast<DWORD>(cx / 360));
        Put32(lead, static_cast<DWORD>(cy / 360));
        ext = pict ? u"wmf" : u"wmfk";
    } else if (blip.recType == 0xF01A) {
        ext = u"emf";
    } else {
        return -1;
    }
    std::u16string path = WriteTempFile(ext, lead, bits);
    return path.empty() ? -1 : HandToHost(ctx, path, blip.usage);
}

// False means that no store was found here, and the old entries then stay. Damage inside an entry
// still returns true and keeps the entries before it, so the caller must look at the reader's
// state as well.
bool BlipStore::Read(EscherReader& r, IOContext& ctx)
{
    RecordHeader h;
    std::optional<EscherReader> body;
    if (!r.Enter(kRecBStoreContainer, h, body))
        return false;
    m_blips.clear();
    EscherReader& b = *body;
    RecordHeader eh;
    std::optional<EscherReader> entry;
    while (b.Enter(kRecBSE, eh, entry)) {
        Blip blip;
        blip.entryInstance = eh.Instance();
        ByteCursor c(entry->Rest());
        blip.winType = c.U8();
        blip.macType = c.U8();
        auto uid = c.Bytes(16);
        if (!uid.empty())
            std::copy(uid.begin(), uid.end(), blip.uid.begin());
        blip.tag = c.U16();
        blip.size = c.U32();
        blip.refCount = c.U32();
        blip.offset = c.U32();
        blip.usage = c.U8();
        blip.nameLength = c.U8();
        blip.unused2 = c.U8();
        blip.unused3 = c.U8();
        // One check after the last fixed field covers them all, so a cut-off entry never gets into
        // the store.
        if (c.Failed()) {
            b.State().Fail("picture entry too short", entry->Offset());
            return true;
        }
        if (blip.nameLength) {
            // The length counts 16-bit units without the closing zero: 3 gives 3 * 2 + 2 = 8
            // bytes.
            auto name = c.Bytes(static_cast<size_t>(blip.nameLength) * 2 + 2);
            if (c.Failed()) {
                b.State().Fail("picture name runs past its entry", entry->Offset());
                return true;
            }
            blip.name.assign(name.begin(), name.end());
        }
        std::optional<EscherReader> pic;
        RecordHeader ph;
        if (!ctx.PicturesApart()) {
            // The picture record lies inside the entry, or right behind it.
            EscherReader inner(c.Rest(), entry->Offset() + c.Offset(), b.State());
            // If a record header still fits in the entry, the picture is sought there, otherwise
            // in the container behind it. Peek only looks, so a record that is no picture is left
            // for the loop to take as the next entry.
            auto next = c.Remaining() >= kRecordHeaderSize ? inner.Peek() : b.Peek();
            EscherReader& from = c.Remaining() >= kRecordHeaderSize ? inner : b;
            if (next && IsPictureRecord(next->type) && from.Enter(next->type, ph, pic)) {
                blip.recType = ph.type;
                blip.recInstance = ph.Instance();
                auto bytes = pic->Rest();
                blip.recBody.assign(bytes.begin(), bytes.end());
                blip.hasRecord = true;
                // The entry is pushed after this call, so size() + 1 is the index it will have.
                blip.imageId = ImportPicture(blip, blip.recBody, ctx, m_blips.size() + 1);
            }
            if (b.State().Stopped())
                return true;
        }
        // An entry without a picture is kept too; dropping it would shift the index of those
        // behind it.
        m_blips.push_back(std::move(blip));
    }
    return true;
}

// An inline record counts towards its entry's length; a record put apart does not, and its entry
// points to it by offset.
void BlipStore::Write(RecordOutStream& out, IOContext& ctx) const
{
    bool apart = ctx.PicturesApart();
    RecordOutStream pictures(1024);
    out.BeginRecord(kRecBStoreContainer, static_cast<WORD>(m_blips.size()), 0xF, 0);
    for (const Blip& blip : m_blips) {
        DWORD recordSize = static_cast<DWORD>(kRecordHeaderSize + blip.recBody.size());
        DWORD offset = 0;
        if (apart && blip.hasRecord) {
            // Taken before BeginRecord, so it points at the record's header, where GetImageId
            // starts to parse. After a first record with a 100-byte body the second lies at 108.
            offset = static_cast<DWORD>(pictures.Size());
            pictures.BeginRecord(blip.recType, blip.recInstance, 0, static_cast<DWORD>(blip.recBody.size()));
            pictures.Write(blip.recBody);
            pictures.EndRecord();
        }
        bool inlineRecord = !apart && blip.hasRecord;
        out.BeginRecord(kRecBSE, blip.entryInstance, 2, static_cast<DWORD>(kEntrySize + (inlineRecord ? recordSize : 0)));
        out.WriteU8(blip.winType);
        out.WriteU8(blip.macType);
        out.Write(blip.uid);
        out.WriteU16(0xFF);
        // A record in hand gives its size with the header included; without one the size known
        // from reading is passed on.
        out.WriteU32(blip.hasRecord ? recordSize : blip.size);
        out.WriteU32(1);
        out.WriteU32(offset);
        out.WriteU8(blip.usage);
        // The name length is 0 because no name is written behind the entry.
        out.WriteU8(0);
        out.WriteU8(0);
        out.WriteU8(0);
        if (inlineRecord) {
            out.BeginRecord(blip.recType, blip.recInstance, 0, static_cast<DWORD>(blip.recBody.size()));
            out.Write(blip.recBody);
            out.EndRecord();
        }
        out.EndRecord();
    }
    out.EndRecord();
    if (apart)
        ctx.SetPictureData(pictures.TakeBuffer());
}

// Imports a picture put apart when it is first asked for and keeps the id, so later calls cost
// nothing. A failure is not remembered: -1 also means not yet tried, and the next call tries
// again.
LONG BlipStore::GetImageId(LONG index, IOContext& ctx)
{
    if (index < 1 || static_cast<size_t>(index) > m_blips.size())
        return -1;
    Blip& blip = m_blips[static_cast<size_t>(index - 1)];
    if (blip.imageId != -1 || !ctx.PicturesApart())
        return blip.imageId;
    auto data = ctx.PictureData();
    // An offset equal to the size gives a valid empty span, while a larger one would make subspan
    // undefined.
    if (blip.offset > data.size())
        return -1;
    auto header = ParseRecordHeader(data.subspan(blip.offset));
    // Subtracting from the known size avoids a sum with the file's own length, which could wrap.
    if (!header || header->length > data.size() - blip.offset - kRecordHeaderSize)
        return -1;
    // The header's type and instance go on a copy, so the stored entry gains just its image id.
    Blip located = blip;
    located.recType = header->type;
    located.recInstance = header->Instance();
    blip.imageId =
        ImportPicture(located, data.subspan(blip.offset + kRecordHeaderSize, header->length), ctx, size_t(index));
    return blip.imageId;
}

// Builds the whole record body now, so Write can treat all kinds alike. Each refusal returns
// before the push and leaves the store as it was.
DWORD BlipStore::AddPicture(LONG type, std::span<const BYTE> bits)
{
    Blip blip;
    // The identifier is the hash of the bits as given, before packing; AddWmfBlip hashes the
    // packed bytes instead.
    blip.uid = Md5(bits);
    blip.tag = 0xFF;
    blip.refCount = 1;
    blip.hasRecord = true;
    if (type == 3) {
        ByteCursor c(bits);
        // Walks the enhanced metafile header: record type, then size and bounds passed over, then
        // the frame in 0.01 mm and the " EMF" signature.
        DWORD emrType = c.U32();
        c.Skip(4 + 16);
        INT fl = c.I32(), ft = c.I32(), fr = c.I32(), fb = c.I32();
        DWORD signature = c.U32();
        if (c.Failed() || emrType != 1 || signature != 0x464D4520)
            return 0;
        uLongf cap = compressBound(static_cast<uLong>(bits.size()));
        std::vector<BYTE> packed(cap);
        // compress puts the length really used into cap, and the buffer is then trimmed to it.
        if (compress(packed.data(), &cap, bits.data(), static_cast<uLong>(bits.size())) != Z_OK)
            return 0;
        packed.resize(cap);
        blip.entryInstance = 2;
        blip.winType = 0x02;
        blip.macType = 0x04;
        blip.recType = 0xF01A;
        blip.recInstance = 0x3D4;
        blip.recBody.assign(blip.uid.begin(), blip.uid.end());
        Put32(blip.recBody, static_cast<DWORD>(bits.size()));
        for (DWORD v : {0u, 0u, 100000u, 100000u})
            Put32(blip.recBody, v);
        // The frame is turned into record units at 360 to 0.01 mm: a width of 2540 gives 914400.
        Put32(blip.recBody, static_cast<DWORD>((fr - fl) * 360));
        Put32(blip.recBody, static_cast<DWORD>((fb - ft) * 360));
        Put32(blip.recBody, static_cast<DWORD>(packed.size()));
        blip.recBody.push_back(0);
        blip.recBody.push_back(0xFE);
        blip.recBody.insert(blip.recBody.end(), packed.begin(), packed.end());
        // The size of the record as a whole: 8 for its header, 16 for the identifier and 34 for
        // the metafile header make 58.
        blip.size = static_cast<DWORD>(packed.size() + 58);
    } else if (type >= 0 && type <= 2) {
        // Indexed by type, so the rows must stay in the order DIB, PNG, JPEG and agree with the
        // range tested above.
        static constexpr struct {
            WORD rec, inst, entry;
        } kinds[] = {{0xF01F, 0x7A8, 7}, {0xF01E, 0x6E0, 6}, {0xF01D, 0x46A, 5}};
        const auto& k = kinds[type];
        blip.entryInstance = k.entry;
        blip.winType = blip.macType = static_cast<BYTE>(k.entry);
        blip.recType = k.rec;
        blip.recInstance = k.inst;
        blip.recBody.assign(blip.uid.begin(), blip.uid.end());
        blip.recBody.push_back(0xFF);
        blip.recBody.insert(blip.recBody.end(), bits.begin(), bits.end());
        // Here the overhead is 8 for the record header, 16 for the identifier and 1 for the tag
        // byte.
        blip.size = static_cast<DWORD>(bits.size() + 25);
    } else {
        return 0;
    }
    m_blips.push_back(std::move(blip));
    return static_cast<DWORD>(m_blips.size());
}

// Copies the metafile's records and works out their size from the mapping mode. Neither the global
// memory nor the metafile handle is freed here; both stay with the caller.
LONG BlipStore::AddMetafilePicture(HGLOBAL metafilePict)
{
    auto* mfp = static_cast<const METAFILEPICT*>(GlobalLock(metafilePict));
    if (!mfp)
        return -1;
    // The fields are copied out before unlocking, as mfp must not be used after it.
    LONG mode = mfp->mm, xExt = mfp->xExt, yExt = mfp->yExt;
    HMETAFILE mf = mfp->hMF;
    GlobalUnlock(metafilePict);
    // Without a buffer the call just returns the size needed.
    UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
    if (!size)
        return -1;
    std::vector<BYTE> bits(size);
    if (GetMetaFileBitsEx(mf, size, bits.data()) != size)
        return -1;
    int dpiX = 96, dpiY = 96;
    if (HDC screen = GetDC(nullptr)) {
        dpiX = GetDeviceCaps(screen, LOGPIXELSX);
        dpiY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    // Keeps a zero resolution out of the divisions below.
    if (dpiX <= 0 || dpiY <= 0)
        dpiX = dpiY = 96;
    double cx = xExt, cy = yExt; // to 0.01 mm
    switch (mode) {
    case 1: cx = xExt * 1000.0 / dpiX; cy = yExt * 1000.0 / dpiY; break;
    case 3: break;
    // A hundredth of an inch is 25.4 units of 0.01 mm, so 200 becomes 5080. Modes 5 and 6 do the
    // same for thousandths and 1440ths of an inch.
    case 4: cx = xExt * 25.4; cy = yExt * 25.4; break;
    case 5: cx = xExt * 2.54; cy = yExt * 2.54; break;
    case 6: cx = xExt * 2540.0 / 1440; cy = yExt * 2540.0 / 1440; break;
    case 7:
        // Negative extents give proportions, not a size: the longer side becomes 100000 and the
        // other follows. -200 by -100 has r = 2 and gives 100000 by 50000; -100 by -200 gives
        // 50000 by 100000.
        if (xExt < 0 && yExt != 0) {
            double r = static_cast<double>(xExt) / yExt;
            if (r > 1) {
                cx = 100000;
                cy = 100000 / r;
            } else {
                cx = r * 100000;
                cy = 100000;
            }
        }
        break;
    case 8:
        if (xExt == 0)
            cx = cy = 100000;
        break;
    default: cx = cy = 1000; break;
    }
    return AddWmfBlip(bits, cx, cy);
}

// Expects bare metafile records without a placeable header or lead, because the size travels in
// the record's own header.
LONG BlipStore::AddWmfBlip(std::span<const BYTE> bits, double cx, double cy)
{
    int dpiX = 96, dpiY = 96;
    if (HDC screen = GetDC(nullptr)) {
        dpiX = GetDeviceCaps(screen, LOGPIXELSX);
        dpiY = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    if (dpiX <= 0 || dpiY <= 0)
        dpiX = dpiY = 96;
    uLongf cap = compressBound(static_cast<uLong>(bits.size()));
    std::vector<BYTE> packed(cap);
    if (compress(packed.data(), &cap, bits.data(), static_cast<uLong>(bits.size())) != Z_OK)
        return -1;
    packed.resize(cap);
    Blip blip;
    blip.uid = Md5(packed);
    blip.hasRecord = true;
    blip.entryInstance = 3;
    blip.winType = 0x03;
    blip.macType = 0x04;
    blip.recType = 0xF01B;
    blip.recInstance = 0x216;
    blip.recBody.assign(blip.uid.begin(), blip.uid.end());
    Put32(blip.recBody, static_cast<DWORD>(bits.size()));
    Put32(blip.recBody, 0);
    Put32(blip.recBody, 0);
    // Bounds are in pixels, the extent in record units: cx = 2540 at 96 dpi gives 96 here and
    // 914400 below. The step through INT is needed because converting a negative double straight
    // to DWORD is undefined.
    Put32(blip.recBody, static_cast<DWORD>(static_cast<INT>(cx * dpiX / 2540)));
    Put32(blip.recBody, static_cast<DWORD>(static_cast<INT>(cy * dpiY / 2540)));
    Put32(blip.recBody, static_cast<DWORD>(static_cast<INT>(cx) * 360));
    Put32(blip.recBody, static_cast<DWORD>(static_cast<INT>(cy) * 360));
    Put32(blip.recBody, static_cast<DWORD>(packed.size()));
    blip.recBody.push_back(0);
    blip.recBody.push_back(0xFE);
    blip.recBody.insert(blip.recBody.end(), packed.begin(), packed.end());
    blip.size = static_cast<DWORD>(packed.size() + 58);
    m_blips.push_back(std::move(blip));
    return static_cast<LONG>(m_blips.size());
}

// Finds the size in whichever header comes first, strips that header and leaves the rest to
// AddWmfBlip.
DWORD BlipStore::AddStoredMetafile(std::span<const BYTE> bytes)
{
    auto le16 = [&](size_t at) { return static_cast<WORD>(bytes[at] | bytes[at + 1] << 8); };
    auto le32 = [&](size_t at) { return static_cast<DWORD>(le16(at)) | static_cast<DWORD>(le16(at + 2)) << 16; };
    // A metafile header is 18 bytes long and states this itself as 9 words. The subtraction cannot
    // wrap, since start never exceeds the size.
    auto wmfHeader = [&](size_t at) {
        return bytes.size() - at >= 18 && (le16(at) == 1 || le16(at) == 2) && le16(at + 2) == 9;
    };
    double cx = 0, cy = 0; // 0.01 mm
    size_t start = 0;
    if (bytes.size() >= 22 && le32(0) == 0x9AC6CDD7u) {
        // Placeable: the bounding box in units of `inch` an inch.
        const int width = std::abs(SHORT(le16(10)) - SHORT(le16(6))), height = std::abs(SHORT(le16(12)) - SHORT(le16(8)));
        const int inch = le16(14);
        // A box 1440 wide with 1440 to the inch gives 2540. With inch at 0 the size stays 0 and is
        // refused below.
        if (inch > 0) {
            cx = width * 2540.0 / inch;
            cy = height * 2540.0 / inch;
        }
        start = 22;
    } else if (bytes.size() >= 12 && le32(0) == 0x6E706133u) {
        // The lead a file's metafile came with: its size in 0.01 mm.
        cx = le32(4);
        cy = le32(8);
        // A negative size in the lead reads as a huge unsigned one, 4294967295 for -1, and fails
        // the upper limit below.
        start = 12;
    }
    // A Macintosh picture behind the lead, a bare metafile (no size) or no size at all: not here.
    if (start == 0 || !wmfHeader(start) || cx < 1 || cy < 1 || cx > 1e7 || cy > 1e7)
        return 0;
    const LONG index = AddWmfBlip(bytes.subspan(start), cx, cy);
    // AddWmfBlip reports failure as -1, this method as 0.
    return index > 0 ? static_cast<DWORD>(index) : 0;
}


} // namespace pptconv::escher
