// A Word text converter for tests. Its "foreign" documents are text files that begin with a line
// "WORDDOUBLE <class>"; their text travels as the body of an RTF group. It answers through the
// converter interface with the module's global buffer and callbacks.
#include "platform/win/CodePage.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using rtf_callback = INT(WINAPI*)(INT count, INT percent);

std::string g_last_name; // the file name the module gave the last conversion
std::string g_last_class;
constexpr std::size_t k_chunk = 1000; // small, so that conversions take several calls

std::string text_of(HANDLE global)
{
    const char* p = static_cast<const char*>(GlobalLock(global));
    std::string s = p ? p : "";
    GlobalUnlock(global);
    return s;
}

std::string linux_name(const std::string& ansi)
{
    char16_t wide[260] = {};
    MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide, 260);
    return qvwin::ToLinuxPath(wide);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) INT WINAPI InitConverter32(HANDLE, char* module)
{
    return module && std::strcmp(module, "MSWORD") == 0;
}

__attribute__((visibility("default"))) void WINAPI UninitConverter() {}

__attribute__((visibility("default"))) HANDLE WINAPI RegisterApp(DWORD, void*)
{
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 16);
}

__attribute__((visibility("default"))) INT WINAPI ForeignToRtf32(HANDLE file, void*, HANDLE buffer, HANDLE, HANDLE,
                                                                  rtf_callback out)
{
    g_last_name = text_of(file);
    std::FILE* f = std::fopen(linux_name(g_last_name).c_str(), "rb");
    if (!f)
        return -2;
    std::string body;
    char line[256];
    if (!std::fgets(line, sizeof line, f) || std::strncmp(line, "WORDDOUBLE ", 11) != 0) {
        std::fclose(f);
        return -3;
    }
    for (int c; (c = std::fgetc(f)) != EOF;)
        body += static_cast<char>(c);
    std::fclose(f);
    std::string rtf = "{\\rtf1 " + body + "}";
    for (std::size_t at = 0; at < rtf.size(); at += k_chunk) {
        std::size_t n = std::min(k_chunk, rtf.size() - at);
        std::memcpy(GlobalLock(buffer), rtf.data() + at, n);
        GlobalUnlock(buffer);
        if (out(static_cast<INT>(n), static_cast<INT>(at * 100 / rtf.size())) != 0)
            return -4;
    }
    return 0;
}

__attribute__((visibility("default"))) INT WINAPI RtfToForeign32(HANDLE file, void*, HANDLE buffer, HANDLE cls,
                                                                  rtf_callback in)
{
    g_last_name = text_of(file);
    g_last_class = text_of(cls);
    std::string rtf;
    for (;;) {
        INT n = in(0, 0);
        if (n < 0)
            return -5;
        if (n == 0)
            break;
        rtf.append(static_cast<const char*>(GlobalLock(buffer)), static_cast<std::size_t>(n));
        GlobalUnlock(buffer);
    }
    if (rtf.rfind("{\\rtf1 ", 0) != 0 || rtf.back() != '}')
        return -6;
    std::FILE* f = std::fopen(linux_name(g_last_name).c_str(), "wb");
    if (!f)
        return -7;
    std::string out = "WORDDOUBLE " + g_last_class + "\n" + rtf.substr(7, rtf.size() - 8);
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok ? 0 : -8;
}

// For the tests: what the last conversion was given.
__attribute__((visibility("default"))) const char* DoubleLastName()
{
    return g_last_name.c_str();
}

__attribute__((visibility("default"))) const char* DoubleLastClass()
{
    return g_last_class.c_str();
}

} // extern "C"
