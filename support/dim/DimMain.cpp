// The download manager stand-in "DIM.exe": DIM -file="<dim_params.xml>" -launch=<occasion>
#include "support/dim/DimJobRunner.h"

#include "platform/win/Process.h"

#include <string>
#include <vector>

int main()
{
    std::vector<std::u16string> args = qvwin::SplitCommandLine(GetCommandLineW());
    // The first element is the program's name, not an argument.
    if (!args.empty())
        args.erase(args.begin());
    std::u16string file;
    int launch = 4;
    if (!qvdim::ParseArguments(args, file, launch))
        return 2;
    const qvdim::Outcome outcome = qvdim::RunJob(file, launch);
    // A cancelled job counts as success for the exit code; 2 is kept for a missing file argument.
    return outcome == qvdim::Outcome::Installed || outcome == qvdim::Outcome::Cancelled ? 0 : 1;
}
