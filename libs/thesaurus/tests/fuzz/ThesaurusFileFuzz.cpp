// Arbitrary bytes as a thesaurus data file: opening, then a few lookups.
#include "libs/thesaurus/Thesaurus.h"
#include "libs/thesaurus/internal/Engine.h"

#include "platform/win/Thread.h"
#include "tools/fuzz/ScratchDir.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = (qvfuzz::ScratchDir("qvthes_fuzz_") / "thesaurus").string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (thes::Open(path.c_str()) == 0) {
        static std::vector<char> results(kThesaurusResultsSize);
        unsigned char info[kThesaurusGroupInfoSize];
        for (const char* q : {"big", "Etang", "q", "running", "a-b c", "1999"})
            XThessSynonyms(q, results.data(), info);
        thes::Close();
    }
    return 0;
}
