// The library's reading of a job's "dim_params.xml" and its install decision.
#include "libs/inmsg/jobs/DimJob.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    inmsgfuzz::Root();
    inmsgfuzz::WriteBytes("common/job/dim_params.xml", data, size);
    CDimJob job;
    job.LoadParams(inmsgfuzz::Win("common/job/dim_params.xml"));
    job.SetLaunchTrigger(int(size % 5));
    job.ShouldInstall();
    return 0;
}
