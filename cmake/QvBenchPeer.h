// The LibreOffice profile the benchmarks' peer conversions run on. tools/bench.sh makes one
// before the first benchmark and names it in QV_BENCH_SOFFICE_PROFILE, so that no benchmark waits
// for a fresh profile of its own (about two seconds, and a first conversion to make it); a
// benchmark run alone makes its own as before.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvbench {

// The profile folder for LibreOffice's runs: the shared one when the benchmark command made it,
// else `own` (which the first conversion makes).
inline std::string SofficeProfile(const std::string& own)
{
    const char* shared = std::getenv("QV_BENCH_SOFFICE_PROFILE");
    if (shared && *shared && std::filesystem::is_directory(shared))
        return shared;
    return own;
}

// Whether the profile SofficeProfile gives is made already: a benchmark then skips the untimed
// conversion that would make it.
inline bool SofficeProfileMade()
{
    const char* shared = std::getenv("QV_BENCH_SOFFICE_PROFILE");
    return shared && *shared && std::filesystem::is_directory(std::filesystem::path(shared) / "user");
}

} // namespace qvbench
