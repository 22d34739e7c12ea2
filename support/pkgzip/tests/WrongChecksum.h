// Test helper: a zip entry whose stored checksum is made wrong while its bytes stay whole, as a
// damaged file holds it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>

namespace pkgzip_test {

// Flips a byte of the checksum of the entry named `name` (no leading slash) in its local header
// and its central record; the number of headers changed (2 when the entry is there once).
inline int BreakChecksum(const std::filesystem::path& zipFile, const std::string& name)
{
    std::string zip;
    {
        std::ifstream in(zipFile, std::ios::binary);
        zip.assign(std::istreambuf_iterator<char>(in), {});
    }
    int changed = 0;
    // The offsets of the checksum, the name's length and the name in each kind of header.
    for (const auto& [signature, crc, lengthAt, nameAt] : {std::tuple{std::string("PK\x03\x04", 4), 14, 26, 30},
                                                          std::tuple{std::string("PK\x01\x02", 4), 16, 28, 46}})
        for (size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 1))
            if (at + size_t(nameAt) + name.size() <= zip.size() &&
                (unsigned char)zip[at + size_t(lengthAt)] + 256u * (unsigned char)zip[at + size_t(lengthAt) + 1] ==
                    name.size() &&
                zip.compare(at + size_t(nameAt), name.size(), name) == 0) {
                zip[at + size_t(crc)] = char(zip[at + size_t(crc)] ^ 0x5A);
                ++changed;
            }
    std::ofstream(zipFile, std::ios::binary | std::ios::trunc) << zip;
    return changed;
}

} // namespace pkgzip_test
