// The download manager's reading of a parameters file.
#include "support/dim/DimJobRunner.h"

#include "platform/win/Path.h"
#include "tools/fuzz/ScratchDir.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built once per process, so each input overwrites the same file.
    static const std::string path = (qvfuzz::ScratchDir("qvdim-fuzz-") / "job.xml").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    // Closing flushes the buffered bytes. ReadJob is given only the path, so the file must be
    // complete before the call.
    std::fclose(f);
    qvdim::Job job;
    std::string reason;
    qvdim::ReadJob(qvwin::FromLinuxPath(path), job, reason);
    return 0;
}
