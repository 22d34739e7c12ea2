// Stands in for the framework library in the tests: it carries only the language table.
extern "C" __attribute__((visibility("default"))) int QvCtrlsTestCoreMarker()
{
    return 1;
}
