// Stores through a CArchive into memory and loads back from given bytes.
#pragma once

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <functional>
#include <vector>

namespace qvwtest {

inline std::vector<BYTE> StoreBytes(const std::function<void(CArchive&)>& store)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        store(ar);
        ar.Close();
    }
    const auto size = static_cast<UINT>(file.GetLength());
    std::vector<BYTE> out(size);
    file.SeekToBegin();
    file.Read(out.data(), size);
    return out;
}

inline void LoadBytes(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& load)
{
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    load(ar);
}

// True when fn throws the archive exception (which is freed).
inline bool ThrowsArchive(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (CArchiveException* e) {
        e->Delete();
        return true;
    }
    return false;
}

// Little-endian record builder for hand-made inputs.
struct Bytes {
    std::vector<BYTE> b;
    Bytes& u8(unsigned v) { b.push_back(BYTE(v)); return *this; }
    Bytes& u16(unsigned v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
    Bytes& u32(unsigned v) { u16(v & 0xFFFF); return u16(v >> 16); }
    Bytes& zeros(size_t n) { b.insert(b.end(), n, 0); return *this; }
    Bytes& wide(std::u16string_view s, size_t units)
    {
        for (size_t i = 0; i < units; ++i)
            u16(i < s.size() ? s[i] : 0);
        return *this;
    }
    Bytes& ansi(std::string_view s, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            u8(i < s.size() ? BYTE(s[i]) : 0);
        return *this;
    }
};

} // namespace qvwtest
