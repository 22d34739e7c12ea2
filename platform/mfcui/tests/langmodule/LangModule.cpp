// A language library for the tests: resources only, loaded by name and made MFC's resource handle.
extern "C" __attribute__((visibility("default"))) int QvMfcLangModuleMarker()
{
    return 1;
}
