// A module that carries the framework's language table, loaded by name in the tests. When its
// code runs it creates the file named by LANGRES_MARKER_FILE.
#include <cstdio>
#include <cstdlib>

namespace {

struct Marker {
    Marker()
    {
        if (const char* path = std::getenv("LANGRES_MARKER_FILE"))
            if (FILE* f = std::fopen(path, "w"))
                std::fclose(f);
    }
} g_marker;

} // namespace

extern "C" __attribute__((visibility("default"))) int LangResTestCoreMarker()
{
    return 1;
}
