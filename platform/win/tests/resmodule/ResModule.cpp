// A module that only carries resources, loaded by name in the resource tests.
extern "C" __attribute__((visibility("default"))) int QvWinResModuleMarker()
{
    return 1;
}
