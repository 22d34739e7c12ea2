// A compound file opened for reading: the checked header, FAT, mini FAT and directory of the
// bytes behind an ILockBytes, with reads of sector chains.
#pragma once

#include "platform/com/ObjIdl.h"

#include <memory>
#include <vector>

namespace qvcom::storage {

struct Node;

class CompoundImage {
public:
    ~CompoundImage();
    CompoundImage(const CompoundImage&) = delete;
    CompoundImage& operator=(const CompoundImage&) = delete;

    // Parses the bytes into a tree of storages and streams whose stream bytes stay in the image.
    // STG_E_FILEALREADYEXISTS when the bytes are not a compound file, STG_E_INVALIDHEADER for
    // an unsupported header, STG_E_DOCFILECORRUPT for damaged tables or directory.
    static HRESULT Open(ILockBytes* bytes, std::shared_ptr<CompoundImage>& image, std::shared_ptr<Node>& root);
    // S_OK when the bytes start with the compound file signature, S_FALSE when not.
    static HRESULT HasSignature(ILockBytes* bytes);

    WORD MajorVersion() const { return m_majorVersion; }
    // Bytes of one sector of a regular or a mini stream.
    ULONG SectorSize(bool mini) const;
    // The sectors of a stream of `size` bytes from `start`; each sector belongs to one chain only.
    // S_FALSE when the chain breaks off before `size` (it holds the sectors before the break),
    // STG_E_DOCFILECORRUPT when not even its first sector is the stream's.
    HRESULT BuildChain(DWORD start, ULONGLONG size, bool mini, std::vector<DWORD>& chain);
    HRESULT ReadChain(const std::vector<DWORD>& chain, bool mini, ULONGLONG pos, BYTE* out, ULONG n);
    // The bytes of a chain that lie in the file: a chain that breaks off at the file's end ends
    // where the file does, not at the end of its last sector.
    ULONGLONG BytesInFile(const std::vector<DWORD>& chain, bool mini) const;

private:
    CompoundImage() = default;
    HRESULT ReadSector(DWORD sector, BYTE* out);
    HRESULT ReadBytes(ULONGLONG offset, BYTE* out, ULONG n);
    HRESULT LoadFat(const BYTE* header);
    HRESULT WalkFat(DWORD start, DWORD maxSteps, bool untilEnd, std::vector<DWORD>& out);
    HRESULT LoadDirectory(DWORD firstDirSector, const std::shared_ptr<CompoundImage>& self,
                          std::shared_ptr<Node>& root);

    ILockBytes* m_bytes = nullptr;
    WORD m_majorVersion = 3;
    ULONG m_sectorSize = 512;
    ULONGLONG m_fileSize = 0;
    DWORD m_sectorCount = 0;
    std::vector<DWORD> m_fat;
    std::vector<DWORD> m_miniFat;
    std::vector<DWORD> m_miniStreamChain;
    ULONGLONG m_miniStreamSize = 0;
    std::vector<bool> m_claimed;
    std::vector<bool> m_miniClaimed;
};

} // namespace qvcom::storage
