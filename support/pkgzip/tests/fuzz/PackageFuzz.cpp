// Opens arbitrary bytes as a package and reads every part and relationship: refuse or read, never
// crash, never inflate beyond the limits.
#include "support/pkgzip/Package.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/qv-pkgzip-fuzz-" + std::to_string(getpid()) + ".zip";
    pkgzip::default_limits().max_part_bytes = 1 << 22;
    pkgzip::default_limits().max_total_bytes = 1 << 24;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::u16string wide(path.begin(), path.end());
    if (pkgzip::PackagePtr p = pkgzip::zip_package(wide)) {
        if (p->is_open()) {
            for (pkgzip::Part* part : p->parts()) {
                part->stream();
                for (std::size_t i = 0; i < part->relationships().count(); ++i)
                    part->relationships().at(i)->target_part();
            }
        }
    }
    std::remove(path.c_str());
    return 0;
}
