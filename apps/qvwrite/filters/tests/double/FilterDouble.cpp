// A stand-in of an outside filter library for the driver's tests: "autorec" answers the format
// and sub-type of QV_W4W_AUTOREC ("format,sub-type"); "w4wf" and "w4wt" answer the results of
// QV_W4W_RESULTS in turn ("1,0"), copy the source to the destination when they answer 0 or 16,
// and log each call to the file QV_W4W_LOG.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int g_call = 0;

int NextResult()
{
    const char* results = std::getenv("QV_W4W_RESULTS");
    std::vector<int> list;
    std::stringstream s(results ? results : "0");
    std::string item;
    while (std::getline(s, item, ','))
        list.push_back(std::atoi(item.c_str()));
    const int r = list.empty() ? 0 : list[size_t(g_call) < list.size() ? size_t(g_call) : list.size() - 1];
    ++g_call;
    return r;
}

int Run(const char* entry, const char* source, const char* destination, const char* subType, const char* option,
        int (*progress)(int))
{
    if (const char* log = std::getenv("QV_W4W_LOG"))
        std::ofstream(log, std::ios::app) << entry << ' ' << subType << ' ' << option << ' ' << source << ' '
                                          << destination << '\n';
    if (progress)
        progress(50);
    const int result = NextResult();
    if (result == 0 || result == 16) {
        std::ifstream in(source, std::ios::binary);
        std::ofstream out(destination, std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
    return result;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int autorec(const char*, int kind, int* subType)
{
    const char* answer = std::getenv("QV_W4W_AUTOREC");
    int format = -1, sub = -1;
    if (answer)
        std::sscanf(answer, "%d,%d", &format, &sub);
    if (subType && kind == 44)
        *subType = sub;
    return format;
}

__attribute__((visibility("default"))) int w4wf(const char* source, const char* destination, const char* subType,
                                                const char* option, int (*progress)(int))
{
    return Run("w4wf", source, destination, subType, option, progress);
}

__attribute__((visibility("default"))) int w4wt(const char* source, const char* destination, const char* subType,
                                                const char* option, int (*progress)(int))
{
    return Run("w4wt", source, destination, subType, option, progress);
}
}
