#include "libs/image/FileIo.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

namespace image_detail {

std::string PathToUtf8(LPCWSTR path)
{
    std::string out;
    if (!path)
        return out;
    for (size_t i = 0; path[i]; ++i) {
        uint32_t c = path[i];
        if (c >= 0xD800 && c <= 0xDBFF && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool ReadWholeFile(LPCWSTR path, std::vector<uint8_t>& out)
{
    out.clear();
    if (!path || !path[0])
        return false;
    std::ifstream in(PathToUtf8(path), std::ios::binary);
    if (!in)
        return false;
    char buf[65536];
    while (in) {
        in.read(buf, sizeof buf);
        out.insert(out.end(), buf, buf + in.gcount());
    }
    return !in.bad();
}

bool WriteWholeFile(LPCWSTR path, std::span<const uint8_t> bytes)
{
    if (!path || !path[0])
        return false;
    std::filesystem::path target(PathToUtf8(path));
    std::filesystem::path temp = target;
    temp += ".qvtmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool CanCreateFile(LPCWSTR path)
{
    if (!path || !path[0])
        return false;
    std::filesystem::path target(PathToUtf8(path));
    std::error_code ec;
    std::filesystem::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    return std::filesystem::is_directory(dir, ec) && !std::filesystem::is_directory(target, ec);
}

namespace {
std::mutex g_messageLock;
std::u16string& LastMessage()
{
    static std::u16string text;
    return text;
}
} // namespace

void ShowImageMessage(std::u16string_view text)
{
    std::lock_guard<std::mutex> guard(g_messageLock);
    LastMessage() = text;
}

std::u16string LastMessageForTesting()
{
    std::lock_guard<std::mutex> guard(g_messageLock);
    return LastMessage();
}

void ClearLastMessageForTesting()
{
    std::lock_guard<std::mutex> guard(g_messageLock);
    LastMessage().clear();
}

} // namespace image_detail
