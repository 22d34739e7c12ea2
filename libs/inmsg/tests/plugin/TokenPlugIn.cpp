// A token plug-in for the tests: answers "Greeting" with the context and "Long" with 300 letters.
#include <cstring>
#include <string>

extern "C" __attribute__((visibility("default"))) int GetTokenValue(const char* context, const char* token,
                                                                    char* buffer, int* size)
{
    std::string value;
    if (std::strcmp(token, "Greeting") == 0)
        value = std::string("hello ") + context;
    else if (std::strcmp(token, "Long") == 0)
        value.assign(300, 'x');
    else
        return 0;
    const size_t room = size_t(*size);
    const size_t n = value.size() < room ? value.size() : room;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    *size = int(n);
    return 1;
}
