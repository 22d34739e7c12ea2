// A module that only carries resources: an enciphered definition entry and its key.
extern "C" int qvdraw_test_definitions_module()
{
    return 1;
}
