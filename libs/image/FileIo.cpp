#include "libs/image/FileIo.h"

#include "platform/win/Path.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>

namespace image_detail {

std::string LinuxPath(LPCWSTR path)
{
    if (!path || !path[0])
        return {};
    return qvwin::ToLinuxPath(path);
}

bool ReadWholeFile(LPCWSTR path, std::vector<uint8_t>& out)
{
    out.clear();
    const std::string name = LinuxPath(path);
    if (name.empty())
        return false;
    std::ifstream in(name, std::ios::binary);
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
    const std::string name = LinuxPath(path);
    if (name.empty())
        return false;
    std::filesystem::path target(name);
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
    const std::string name = LinuxPath(path);
    if (name.empty())
        return false;
    std::filesystem::path target(name);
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
