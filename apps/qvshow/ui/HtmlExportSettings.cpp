/*
 * Manages HTML export settings records and a named store of them that is saved to one binary file.
 * A record owns its strings as raw BSTRs, so the free, copy and default functions keep ownership
 * straight, and the store's deleter relies on them. FileNumbers and FileStrings fix the field
 * order that reading and writing share. Save runs Serialize and swaps the result in through a
 * temporary file; Load reads the bytes and hands them to Parse. The store keeps m_designs for
 * lookup and m_names for access by index, and its methods change both together.
 */
#include "apps/qvshow/ui/HtmlExportSettings.h"

#include "platform/win/File.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>

namespace {

// Makes one Save fail; Save resets it as it reads it.
std::atomic<bool> g_failNextWrite{false};

// The length comes from the BSTR itself, so embedded zeros survive, and a null string reads as
// empty.
std::u16string_view View(BSTR s) { return s ? std::u16string_view(s, SysStringLen(s)) : std::u16string_view(); }

// Empty strings are stored as null, here and in Make; View treats the two alike.
BSTR Copy(BSTR s) { return View(s).empty() ? nullptr : SysAllocStringLen(s, UINT(View(s).size())); }

BSTR Make(std::u16string_view s) { return s.empty() ? nullptr : SysAllocStringLen(s.data(), UINT(s.size())); }

// Compares one UTF-16 unit at a time. The size test comes first because the loop indexes both
// strings by x's length. Null equals empty.
bool SameText(BSTR a, BSTR b, bool ignoreCase)
{
    const std::u16string_view x = View(a), y = View(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        const char16_t p = ignoreCase ? char16_t(std::towlower(wint_t(x[i]))) : x[i];
        const char16_t q = ignoreCase ? char16_t(std::towlower(wint_t(y[i]))) : y[i];
        if (p != q)
            return false;
    }
    return true;
}

// The numbers in the file's order (not the record's).
DWORD* FileNumbers(HtmlExportSettings& s, int i)
{
    // This order is the file format: reading, writing and comparing go through it, so moving an
    // entry makes existing files load into the wrong fields. The count below must match the table.
    DWORD* numbers[] = {&s.Flags,          &s.ImageFormat,    &s.ImageWidth,     &s.ImageHeight,
                        &s.AuxImageWidth,  &s.AuxImageHeight, &s.AuxImageOption, &s.ExportKind,
                        &s.AdvanceSeconds, &s.TypeVariant,    &s.ColorChoice};
    return numbers[i];
}
constexpr int kFileNumbers = 11;

BSTR* FileStrings(HtmlExportSettings& s, int i)
{
    // TemplateRoot and DocumentPath are not listed, so they are not saved and come back null after
    // a load.
    BSTR* strings[] = {&s.OutputPath,    &s.TemplateFolder, &s.TitleLines[0], &s.TitleLines[1], &s.TitleLines[2],
                       &s.TitleLines[3], &s.TitleText,      &s.FileExtension, &s.ImageFolder};
    return strings[i];
}
constexpr int kFileStrings = 9;

class Writer {
public:
    void U32(DWORD v)
    {
        // Low byte first whatever the machine's order: 800 is written as 20 03 00 00 in hex.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(BYTE(v >> (8 * i)));
    }
    void Text(std::u16string_view s)
    {
        // The prefix counts bytes, not characters: "html" is written as 8 followed by eight bytes,
        // with no terminator.
        U32(DWORD(s.size() * 2));
        for (char16_t c : s) {
            bytes.push_back(BYTE(c));
            bytes.push_back(BYTE(c >> 8));
        }
    }
    std::vector<BYTE> bytes;
};

// A cursor over the file's bytes; a read past the end fails and leaves the rest unread.
class Reader {
public:
    explicit Reader(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    size_t Left() const { return m_bytes.size() - m_at; }
    bool U32(DWORD& v)
    {
        if (Left() < 4)
            return false;
        v = DWORD(m_bytes[m_at]) | DWORD(m_bytes[m_at + 1]) << 8 | DWORD(m_bytes[m_at + 2]) << 16 |
            DWORD(m_bytes[m_at + 3]) << 24;
        m_at += 4;
        return true;
    }
    // A length beyond the bytes left fails before anything is read.
    bool Text(std::u16string& out)
    {
        DWORD length = 0;
        if (!U32(length) || length > Left())
            return false;
        out.clear();
        // An odd length drops its last byte as half a character, yet the cursor still moves by the
        // full length: 5 bytes give two characters and advance 5.
        for (size_t i = 0; i + 1 < length; i += 2)
            out.push_back(char16_t(m_bytes[m_at + i] | m_bytes[m_at + i + 1] << 8));
        m_at += length;
        return true;
    }

private:
    std::span<const BYTE> m_bytes;
    size_t m_at = 0;
};

bool ReadSettings(Reader& in, HtmlExportSettings& s)
{
    // Clears without freeing, so the record passed in must own no strings yet. When a later read
    // fails, the strings made so far stay in the record for its owner to free.
    std::memset(&s, 0, sizeof s);
    for (int i = 0; i < kFileNumbers; ++i)
        if (!in.U32(*FileNumbers(s, i)))
            return false;
    for (COLORREF& c : s.Colors)
        if (!in.U32(c))
            return false;
    for (int i = 0; i < kFileStrings; ++i) {
        std::u16string text;
        if (!in.Text(text))
            return false;
        *FileStrings(s, i) = Make(text);
    }
    return true;
}

void WriteSettings(Writer& out, HtmlExportSettings& s)
{
    for (int i = 0; i < kFileNumbers; ++i)
        out.U32(*FileNumbers(s, i));
    for (COLORREF c : s.Colors)
        out.U32(c);
    for (int i = 0; i < kFileStrings; ++i)
        out.Text(View(*FileStrings(s, i)));
}

} // namespace

void FreeSettings(HtmlExportSettings& s)
{
    // SysFreeString accepts null, so a partly filled record is fine here. Zeroing the record
    // afterwards makes a second call harmless.
    for (BSTR b : {s.OutputPath, s.TemplateFolder, s.TemplateRoot, s.FileExtension, s.ImageFolder, s.TitleLines[0],
                   s.TitleLines[1], s.TitleLines[2], s.TitleLines[3], s.TitleText, s.DocumentPath})
        SysFreeString(b);
    std::memset(&s, 0, sizeof s);
}

void CopySettings(HtmlExportSettings& target, const HtmlExportSettings& source)
{
    // Without this test, copying a record onto itself would free the strings it is about to copy.
    if (&target == &source)
        return;
    FreeSettings(target);
    // For a moment both records point at the same strings; the loop then gives target its own
    // copies. A new string field must be added to this list and to the one in FreeSettings, or two
    // records would share it.
    std::memcpy(&target, &source, sizeof target);
    for (BSTR* b : {&target.OutputPath, &target.TemplateFolder, &target.TemplateRoot, &target.FileExtension,
                    &target.ImageFolder, &target.TitleLines[0], &target.TitleLines[1], &target.TitleLines[2],
                    &target.TitleLines[3], &target.TitleText, &target.DocumentPath})
        *b = Copy(*b);
}

bool SettingsEqual(const HtmlExportSettings& a, const HtmlExportSettings& b)
{
    // The casts only let the shared field table be used; nothing is written through them.
    auto& x = const_cast<HtmlExportSettings&>(a);
    auto& y = const_cast<HtmlExportSettings&>(b);
    for (int i = 0; i < kFileNumbers; ++i)
        if (*FileNumbers(x, i) != *FileNumbers(y, i))
            return false;
    if (!std::equal(std::begin(a.Colors), std::end(a.Colors), std::begin(b.Colors)))
        return false;
    // Folders compare without regard to case, titles and the extension exactly. OutputPath,
    // TemplateRoot and DocumentPath are left out, so records that differ just there count as
    // equal.
    if (!SameText(a.TemplateFolder, b.TemplateFolder, true))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!SameText(a.TitleLines[i], b.TitleLines[i], false))
            return false;
    return SameText(a.TitleText, b.TitleText, false) && SameText(a.FileExtension, b.FileExtension, false) &&
           SameText(a.ImageFolder, b.ImageFolder, true);
}

void DefaultSettings(HtmlExportSettings& s, const std::u16string& templateRoot, const COLORREF colours[5])
{
    // Frees the old strings first, so the record must be zeroed or validly filled before the call,
    // not raw memory.
    FreeSettings(s);
    s.Flags = 0x80;
    s.TemplateRoot = Make(templateRoot);
    // The folder name is appended directly, so templateRoot has to end in a backslash.
    s.TemplateFolder = Make(templateRoot + u"Board\\");
    s.FileExtension = Make(u"html");
    s.ImageFormat = 1;
    s.ImageWidth = 800;
    s.ImageHeight = 600;
    s.AuxImageWidth = 100;
    s.AuxImageHeight = 100;
    s.AuxImageOption = 1;
    s.AdvanceSeconds = 5;
    std::copy(colours, colours + 5, s.Colors);
}

namespace HtmlExportUI {

void CDesignStore::Deleter::operator()(HtmlExportSettings* s) const
{
    // The strings are raw BSTRs that a plain delete would leak.
    FreeSettings(*s);
    delete s;
}

CDesignStore::CDesignStore() = default;
CDesignStore::~CDesignStore() = default;

void CDesignStore::Clear()
{
    m_names.clear();
    m_designs.clear();
}

void CDesignStore::Add(const std::u16string& name, const HtmlExportSettings& settings)
{
    // An existing name is overwritten in place: it keeps its position in m_names, and a pointer
    // from Find stays valid. Passing that same pointer back in is harmless, since CopySettings
    // ignores a self-copy.
    auto it = m_designs.find(name);
    if (it != m_designs.end()) {
        CopySettings(*it->second, settings);
        return;
    }
    std::unique_ptr<HtmlExportSettings, Deleter> copy(new HtmlExportSettings{});
    CopySettings(*copy, settings);
    m_designs.emplace(name, std::move(copy));
    m_names.push_back(name);
}

void CDesignStore::Remove(const std::u16string& name)
{
    if (m_designs.erase(name) == 0)
        return;
    auto it = std::find(m_names.begin(), m_names.end(), name);
    if (it != m_names.end())
        m_names.erase(it);
}

// The store keeps ownership; the pointer lasts until that design is removed or replaced by Clear,
// Parse or Load.
const HtmlExportSettings* CDesignStore::Find(const std::u16string& name) const
{
    auto it = m_designs.find(name);
    return it == m_designs.end() ? nullptr : it->second.get();
}

// An index out of range gives an empty string.
std::u16string CDesignStore::GetName(int index) const
{
    return index >= 0 && size_t(index) < m_names.size() ? m_names[size_t(index)] : std::u16string();
}

std::vector<BYTE> CDesignStore::Serialize() const
{
    Writer out;
    out.bytes.assign(kSignature, kSignature + sizeof kSignature - 1);
    // Designs are written in the order of m_designs, not of m_names, so indexes may change after a
    // save and reload.
    for (const auto& [name, settings] : m_designs) {
        out.Text(name);
        WriteSettings(out, *settings);
    }
    // Stored as text: every line feed becomes carriage return and line feed.
    std::vector<BYTE> stored;
    stored.reserve(out.bytes.size());
    for (BYTE b : out.bytes) {
        // This applies to binary fields too: a five-character name has length 10, stored as 0D 0A
        // 00 00 00. Parse must undo it before reading any length.
        if (b == 0x0A)
            stored.push_back(0x0D);
        stored.push_back(b);
    }
    return stored;
}

bool CDesignStore::Parse(std::span<const BYTE> stored, bool* damaged)
{
    Clear();
    if (damaged)
        *damaged = false;
    std::vector<BYTE> bytes;
    bytes.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        // Drops just the carriage return directly before a line feed. Data that held 0D 0A itself
        // was stored as 0D 0D 0A; the first 0D is kept and the second dropped, which restores the
        // original pair.
        if (stored[i] == 0x0D && i + 1 < stored.size() && stored[i + 1] == 0x0A)
            continue;
        bytes.push_back(stored[i]);
    }
    const size_t signature = sizeof kSignature - 1;
    // A wrong signature returns false with the store empty; a signature with nothing after it is a
    // valid empty store.
    if (bytes.size() < signature || std::memcmp(bytes.data(), kSignature, signature) != 0)
        return false;
    Reader in(std::span<const BYTE>(bytes).subspan(signature));
    while (in.Left() >= 4) {
        std::u16string name;
        std::unique_ptr<HtmlExportSettings, Deleter> settings(new HtmlExportSettings{});
        if (!in.Text(name) || !ReadSettings(in, *settings)) {
            // A design cut short is dropped; those before it stay.
            if (damaged)
                *damaged = true;
            break;
        }
        // When a name occurs twice, the later design wins and the name is listed once, at its
        // first position.
        if (m_designs.count(name) == 0)
            m_names.push_back(name);
        m_designs[name] = std::move(settings);
    }
    // Catches one to three stray bytes at the end, too few for a length and so never entering the
    // loop. Damage does not change the result, which stays true.
    if (in.Left() != 0 && damaged)
        *damaged = true;
    return true;
}

bool CDesignStore::Load(const std::u16string& path, bool* damaged)
{
    // Cleared before opening, so a file that cannot be opened leaves an empty store rather than
    // the old designs.
    Clear();
    if (damaged)
        *damaged = false;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<BYTE> bytes;
    BYTE chunk[65536];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    CloseHandle(file);
    return Parse(bytes, damaged);
}

bool CDesignStore::Save(const std::u16string& path) const
{
    const std::vector<BYTE> bytes = Serialize();
    const std::u16string temp = path + u".new";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // The exchange reads and resets the flag in one step, so the next Save writes normally.
    const bool failed = g_failNextWrite.exchange(false);
    const bool ok = !failed && WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    // The handle must be closed before the move, because it was opened without delete sharing and
    // would block the rename.
    CloseHandle(file);
    // The previous file stays until the new one is complete.
    if (!ok || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

void CDesignStore::FailNextWriteForTesting() { g_failNextWrite = true; }

} // namespace HtmlExportUI
