// A module that only carries resources, loaded by name in the window layer's tests.
extern "C" __attribute__((visibility("default"))) int QvUserResModuleMarker()
{
    return 1;
}
