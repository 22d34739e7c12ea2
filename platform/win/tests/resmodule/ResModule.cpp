// A module that carries resources, loaded by name in the resource tests. When it runs, it
// creates the file named by QVWIN_MARKER_FILE, so that tests can tell whether its code ran.
#include <cstdio>
#include <cstdlib>

namespace {

struct Marker {
    Marker()
    {
        if (const char* path = std::getenv("QVWIN_MARKER_FILE"))
            if (FILE* f = std::fopen(path, "w"))
                std::fclose(f);
    }
} g_marker;

} // namespace

extern "C" __attribute__((visibility("default"))) int QvWinResModuleMarker()
{
    return 1;
}
