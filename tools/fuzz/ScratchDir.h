// A fuzz target's own scratch folder under the temporary folder, made once a process and removed
// when the process ends: a long fuzzing run starts a target many times, and each run's folder
// would otherwise stay behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace qvfuzz {

inline const std::filesystem::path& ScratchDir(const std::string& stem)
{
    // Never destroyed: the exit handler runs after the statics made before it are gone.
    static const std::filesystem::path* const dir = [&] {
        auto* d = new std::filesystem::path(std::filesystem::temp_directory_path() / (stem + std::to_string(::getpid())));
        std::error_code ec;
        std::filesystem::create_directories(*d, ec);
        std::atexit([] {
            std::error_code e;
            std::filesystem::remove_all(ScratchDir({}), e);
        });
        return d;
    }();
    return *dir;
}

} // namespace qvfuzz
