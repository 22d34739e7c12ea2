#include "libs/qvcore/app/Languages.h"

#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Resource.h"
#include "platform/win/WString.h"

#include <optional>

namespace qvcore {

namespace {

std::optional<std::vector<SLangsData>>& Table()
{
    static std::optional<std::vector<SLangsData>> table;
    return table;
}

bool Space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF; }

void CopyField(WCHAR (&dst)[30], std::u16string_view src)
{
    size_t n = src.size() < 29 ? src.size() : 29;
    for (size_t i = 0; i < n; ++i)
        dst[i] = src[i];
    dst[n] = 0;
}

std::u16string ProgramFolder()
{
    char16_t path[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    PathRemoveFileSpecW(path);
    return path;
}

} // namespace

std::vector<SLangsData> ParseLanguageTable(std::u16string_view text)
{
    std::vector<SLangsData> rows;
    size_t pos = 0;
    while (pos < text.size() && rows.size() < size_t(kMaxLanguages)) {
        size_t end = text.find(u'\n', pos);
        std::u16string_view line = text.substr(pos, end == std::u16string_view::npos ? std::u16string_view::npos : end - pos);
        pos = end == std::u16string_view::npos ? text.size() : end + 1;
        std::vector<std::u16string_view> fields;
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && Space(line[i]))
                ++i;
            size_t start = i;
            while (i < line.size() && !Space(line[i]))
                ++i;
            if (i > start)
                fields.push_back(line.substr(start, i - start));
        }
        if (fields.empty())
            continue;
        if (fields.size() < 4)
            break;
        SLangsData row;
        row.id = kFirstLanguageId + UINT(rows.size());
        CopyField(row.file, fields[0]);
        CopyField(row.help, fields[1]);
        CopyField(row.abbr, fields[2]);
        std::u16string_view hex = fields[3];
        if (hex.size() > 2 && hex[0] == u'0' && (hex[1] == u'x' || hex[1] == u'X'))
            hex.remove_prefix(2);
        UINT value = 0;
        for (char16_t c : hex) {
            int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10 : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
            if (d < 0 || value > 0x0FFFFFFF) {
                value = 0;
                break;
            }
            value = value * 16 + UINT(d);
        }
        row.lcid = value;
        rows.push_back(row);
    }
    return rows;
}

std::u16string DecodeLanguageTableText(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::u16string text;
    if (!bytes)
        return text;
    bool wide = size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
    // Table text is ASCII in practice, so UTF-16 shows as a zero high byte in the first unit.
    if (!wide && size >= 2 && bytes[0] != 0 && bytes[1] == 0)
        wide = true;
    if (wide) {
        for (size_t i = 0; i + 1 < size; i += 2)
            text.push_back(char16_t(bytes[i] | (bytes[i + 1] << 8)));
    } else {
        for (size_t i = 0; i < size; ++i)
            text.push_back(char16_t(bytes[i]));
    }
    return text;
}

const std::vector<SLangsData>& LanguageTable()
{
    auto& table = Table();
    if (!table) {
        std::vector<SLangsData> rows;
        HMODULE self = GetModuleHandleW(u"qvcore.dll");
        HRSRC r = self ? FindResourceW(self, MAKEINTRESOURCEW(23165), u"TEXT") : nullptr;
        if (r) {
            const void* data = LockResource(LoadResource(self, r));
            if (data)
                rows = ParseLanguageTable(DecodeLanguageTableText(data, SizeofResource(self, r)));
        }
        table = std::move(rows);
    }
    return *table;
}

void SetLanguageTableForTesting(std::vector<SLangsData> rows)
{
    if (rows.empty())
        Table().reset();
    else
        Table() = std::move(rows);
}

SLangsData FindLanguageByID(UINT id)
{
    for (const SLangsData& row : LanguageTable())
        if (row.id == id)
            return row;
    return SLangsData{};
}

SLangsData FindLanguageByLangID(UINT lcid)
{
    for (const SLangsData& row : LanguageTable())
        if (row.lcid == lcid)
            return row;
    return SLangsData{};
}

BOOL IsLanguageAvailable(const SLangsData& row)
{
    if (!row.file[0])
        return FALSE;
    std::u16string path = ProgramFolder() + u"\\" + row.file;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(h);
    return TRUE;
}

SLangsData FirstAvailableLanguage()
{
    for (const SLangsData& row : LanguageTable())
        if (IsLanguageAvailable(row))
            return row;
    return SLangsData{};
}

} // namespace qvcore
