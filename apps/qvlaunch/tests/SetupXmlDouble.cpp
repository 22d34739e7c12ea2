// Test double of the outside "SetupXML.dll": the system language is what the test says.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int GetOsLanguage()
{
    const char* value = std::getenv("QVLAUNCH_TEST_OS_LANGUAGE");
    return value ? std::atoi(value) : 0;
}
