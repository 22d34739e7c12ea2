// Arbitrary bytes as a token file: every item read, every token's first fields read in each
// unit; items come whole or the file ends, never a read outside the data.
#include "apps/qvwrite/filters/TokenStream.h"

#include "platform/win/Path.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qv_w4w_fuzz_" + std::to_string(std::random_device{}()) + ".tok");
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    TTokenFile tokens;
    if (!tokens.Open(file.u16string(), TTokenFile::ReadMode))
        return 0;
    std::string item;
    while (int kind = tokens.Next(item)) {
        if (kind != TTokenFile::Token)
            continue;
        TCommandArg token(item);
        const int count = token.CountArgs();
        for (int n = 1; n <= 9; ++n)
            for (int unit : {0, 2, 4, 5, 6, 7}) {
                INT value = 0;
                if (token.GetArg(n, value, unit, unit) != (n <= count ? 1 : 0))
                    __builtin_trap();
            }
        token.SetArg(1440, 1, 4, 6);
        token.SetArg("x", 2);
    }
    tokens.Close();
    return 0;
}
