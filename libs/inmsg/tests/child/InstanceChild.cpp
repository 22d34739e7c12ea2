// A second program instance for the running-instance counter of schedules: counts itself in,
// prints the count, waits for its standard input to close, counts itself out and prints what
// remains.
#include "libs/inmsg/store/ScheduleData.h"

#include "platform/win/Utf.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    WMCXScheduleDataIter schedule;
    schedule.SetInstanceName(qvwin::FromUtf8(argv[1]));
    std::printf("%d\n", schedule.IncrementInstanceCount());
    std::fflush(stdout);
    std::string rest;
    std::getline(std::cin, rest);
    std::printf("%d\n", schedule.DecrementInstanceCount());
    std::fflush(stdout);
    return 0;
}
