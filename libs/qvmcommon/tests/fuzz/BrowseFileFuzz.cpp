// Browse-information files from outside bytes: loaded or refused with a message, never more.
#include "libs/qvmcommon/ui/BrowserData.h"
#include "platform/win/Utf.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The loader takes a path, so each input is written to one file per process, which "wb" truncates
// on every run; an empty input therefore gives an empty file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/qvmacro-fuzz-" + std::to_string(::getpid()) + ".bi";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    CMFBrwserData browse;
    browse.Load(qvwin::FromUtf8(path).c_str());
    for (int i = 0; i < browse.GetCount(); ++i) {
        CString text;
        ELEMENT_TYPE type{};
        browse.GetMemberText(i, 0, text, type);
        // For a class the upper 16 bits choose the section, so this asks for its first method.
        browse.GetMemberText(i, 1 << 16, text, type);
    }
    std::remove(path.c_str());
    return 0;
}
