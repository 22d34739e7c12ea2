/*
 * Turns a storage into sorted text lines that can be compared with those a Python script prints
 * for the same file. ListStorage walks a live IStorage, while ListWithOlefile runs the script
 * through RunCommand and cuts its output with SplitLines. Failures on either side become lines
 * starting with "!", so they show up as differences in the lists. The remaining helpers supply
 * temporary folders and file bytes.
 */
#include "StorageTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace qvtest {

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "qvcomtest.XXXXXX").string();
    path = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

// Wide copies byte by byte without decoding UTF-8, so leaf and folder names should be plain ASCII.
std::u16string TempDir::File(const std::string& leaf) const { return Wide(path + "/" + leaf); }

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Appends to `out` without clearing it. Returns -1 when the pipe can't be opened or the command
// didn't exit normally, for example when a signal ended it.
int RunCommand(const std::string& command, std::string* out)
{
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return -1;
    char buf[4096];
    size_t n;
    // Drains the pipe even when `out` is null, so a chatty command can finish writing before
    // pclose waits for it.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        if (out)
            out->append(buf, n);
    int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HavePython(const char* module)
{
    return RunCommand(std::string("/usr/bin/python3 -c 'import ") + module + "' 2>/dev/null") == 0;
}

// Drops empty lines and needs no final newline: "a\n\nb" gives "a" and "b".
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// 32-bit FNV-1a, wrapping on overflow. No bytes at all give 811c9dc5.
uint32_t Fnv(const std::vector<BYTE>& bytes)
{
    uint32_t h = 0x811C9DC5;
    for (BYTE b : bytes)
        h = (h ^ b) * 0x01000193;
    return h;
}

namespace {

std::string Escape(const std::u16string& name)
{
    std::string out;
    char buf[16];
    for (char16_t c : name) {
        // Spaces separate the fields of a line and slashes the parts of a path, so both are
        // escaped within names: "a b" becomes "a\x0020b". Escaping the backslash keeps the result
        // unambiguous.
        if (c >= 32 && c < 127 && c != '\\' && c != '/' && c != ' ') {
            out.push_back(char(c));
        } else {
            std::snprintf(buf, sizeof buf, "\\x%04x", unsigned(c));
            out += buf;
        }
    }
    return out;
}

std::string ClsidText(const CLSID& clsid)
{
    if (clsid == CLSID_NULL)
        return "-";
    std::u16string s = qvcom::GuidToString(clsid);
    return std::string(s.begin() + 1, s.end() - 1);
}

// Depth first: lists a storage before its children. An element that won't open gets a "!" line and
// its siblings are still visited.
void Walk(IStorage* stg, const std::string& path, std::vector<std::string>& lines)
{
    IEnumSTATSTG* e = nullptr;
    if (FAILED(stg->EnumElements(0, nullptr, 0, &e))) {
        lines.push_back("! enum failed at " + path);
        return;
    }
    STATSTG st;
    while (e->Next(1, &st, nullptr) == S_OK) {
        std::u16string name = st.pwcsName;
        // The enumerator hands over the name's memory, so it is copied first and then freed,
        // before any `continue` can skip that.
        CoTaskMemFree(st.pwcsName);
        std::string p = path + "/" + Escape(name);
        if (st.type == STGTY_STORAGE) {
            IStorage* sub = nullptr;
            if (FAILED(stg->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub))) {
                lines.push_back("! open storage " + p);
                continue;
            }
            lines.push_back("D " + p + " " + ClsidText(st.clsid));
            Walk(sub, p, lines);
            sub->Release();
        } else {
            IStream* s = nullptr;
            if (FAILED(stg->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s))) {
                lines.push_back("! open stream " + p);
                continue;
            }
            std::vector<BYTE> bytes(size_t(st.cbSize.QuadPart));
            ULONG got = 0;
            if (!bytes.empty())
                s->Read(bytes.data(), ULONG(bytes.size()), &got);
            s->Release();
            // Size and hash cover only the bytes that arrived.
            bytes.resize(got);
            char buf[64];
            std::snprintf(buf, sizeof buf, " %zu %08x", bytes.size(), unsigned(Fnv(bytes)));
            // A stream read only in part (its chain breaks off) says so, as olefile does.
            lines.push_back(got < st.cbSize.QuadPart ? "T " + p : "S " + p + buf);
        }
    }
    e->Release();
}

} // namespace

std::vector<std::string> ListStorage(IStorage* root)
{
    std::vector<std::string> lines;
    STATSTG st;
    root->Stat(&st, STATFLAG_NONAME);
    lines.push_back("D / " + ClsidText(st.clsid));
    Walk(root, "", lines);
    // Sorting makes the result independent of enumeration order.
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> ListWithOlefile(const std::string& file)
{
    std::string out;
    int rc = RunCommand("/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/platform/com/tests/olefile_dump.py '" + file + "'", &out);
    if (rc != 0)
        return {"! olefile failed"};
    return SplitLines(out);
}

std::vector<BYTE> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace qvtest
