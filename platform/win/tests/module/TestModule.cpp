// A module for the LoadLibrary tests: one exported entry point.
extern "C" __attribute__((visibility("default"))) int QvWinTestAdd(int a, int b)
{
    return a + b;
}
