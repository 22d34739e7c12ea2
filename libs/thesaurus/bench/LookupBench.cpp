// Lookups per second over the English data file, with the bytes read per lookup (only the
// small tables stay in memory). The file is made by the build from mythes-en-us.
#include "libs/thesaurus/Thesaurus.h"
#include "libs/thesaurus/internal/Engine.h"

#include <benchmark/benchmark.h>
#ifdef QV_HAVE_MYTHES
#include <mythes.hxx>
#endif

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Words(const std::string& list)
{
    std::vector<std::string> out;
    std::ifstream in(list);
    std::string w;
    for (int i = 0; std::getline(in, w); ++i)
        if (i % 61 == 0)
            out.push_back(w);
    return out;
}

void BM_Lookup(benchmark::State& state)
{
    const std::string file = std::string(QV_BIN_DIR) + "/qvthes_en_US.dat";
    const std::vector<std::string> words = Words(file + ".words.txt");
    // The language number comes back even when the opening fails, so the file handle is checked as
    // well.
    if (words.empty() || XThessSwitchLanguage(1, file.c_str()) != 1 || !thes::Engine().file) {
        state.SkipWithError("the English data file is missing (build the target thesaurus_english)");
        return;
    }
    std::vector<char> results(kThesaurusResultsSize);
    unsigned char info[kThesaurusGroupInfoSize];
    size_t i = 0;
    // Taken after the opening, so the counter leaves out what the opening itself read.
    const uint64_t before = thes::Engine().bytesRead;
    for (auto _ : state) {
        benchmark::DoNotOptimize(XThessSynonyms(words[i].c_str(), results.data(), info));
        // Goes back to the first word after the last; the modulo relies on the list not being
        // empty.
        i = (i + 1) % words.size();
    }
    state.counters["bytes_read_per_lookup"] =
        static_cast<double>(thes::Engine().bytesRead - before) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    XThessSwitchLanguage(-1, nullptr);
}
BENCHMARK(BM_Lookup);

#ifdef QV_HAVE_MYTHES
// The outside peer: LibreOffice's thesaurus library on the source data, same words.
void BM_MyThesLookup(benchmark::State& state)
{
    const std::vector<std::string> words = Words(std::string(QV_BIN_DIR) + "/qvthes_en_US.dat.words.txt");
    MyThes thes("/usr/share/mythes/th_en_US_v2.idx", "/usr/share/mythes/th_en_US_v2.dat");
    if (words.empty()) {
        state.SkipWithError("the English data file is missing");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        mentry* meanings = nullptr;
        const int n = thes.Lookup(words[i].c_str(), static_cast<int>(words[i].size()), &meanings);
        benchmark::DoNotOptimize(meanings);
        // The meanings are the caller's to free, so the time measured includes freeing them.
        thes.CleanUpAfterLookup(&meanings, n);
        i = (i + 1) % words.size();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_MyThesLookup);
#endif

} // namespace

BENCHMARK_MAIN();
