// Helpers of the workbook's tests: string ids read as "#id" (the sheet stem as "Sheet"),
// message boxes recorded with scripted answers, fresh settings, temporary files and compound
// files built from a description.
#pragma once

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/SheetTabs.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "support/qvcells/Formula.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace booktest {

inline std::vector<std::u16string>& Shown()
{
    static std::vector<std::u16string> shown;
    return shown;
}

inline int& Answer()
{
    static int answer = IDOK;
    return answer;
}

inline BOOL Strings(HINSTANCE, UINT id, std::u16string& out)
{
    if (id == CSSTR_SHEET_STEM) {
        out = u"Sheet";
        return TRUE;
    }
    const std::string digits = std::to_string(id);
    out = u"#" + std::u16string(digits.begin(), digits.end());
    return TRUE;
}

inline int Record(LPCWSTR text, UINT, UINT)
{
    Shown().emplace_back(text ? text : u"");
    return Answer();
}

inline std::string U8(std::u16string_view s)
{
    return qvwin::ToUtf8(s);
}

inline CString Path16(const std::string& path)
{
    return CString(qvwin::FromUtf8(path).c_str());
}

inline std::vector<BYTE> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The streams of a compound file (name → bytes); empty when the file does not open.
inline std::map<std::u16string, std::vector<BYTE>> ReadStreams(const std::string& path,
                                                               const std::vector<std::u16string>& names)
{
    std::map<std::u16string, std::vector<BYTE>> out;
    IStorage* stg = nullptr;
    if (FAILED(StgOpenStorage(Path16(path), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &stg)))
        return out;
    for (const auto& name : names) {
        IStream* stream = nullptr;
        if (FAILED(stg->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)))
            continue;
        std::vector<BYTE> bytes;
        BYTE buf[4096];
        ULONG got = 0;
        while (SUCCEEDED(stream->Read(buf, sizeof buf, &got)) && got > 0)
            bytes.insert(bytes.end(), buf, buf + got);
        stream->Release();
        out[name] = std::move(bytes);
    }
    stg->Release();
    return out;
}

// A compound file holding exactly these streams.
inline void WriteStreams(const std::string& path, const std::map<std::u16string, std::vector<BYTE>>& streams)
{
    std::remove(path.c_str());
    IStorage* stg = nullptr;
    ASSERT_TRUE(SUCCEEDED(
        StgCreateDocfile(Path16(path), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg)));
    for (const auto& [name, bytes] : streams) {
        IStream* stream = nullptr;
        ASSERT_TRUE(SUCCEEDED(
            stg->CreateStream(name.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)));
        ULONG written = 0;
        if (!bytes.empty())
            stream->Write(bytes.data(), ULONG(bytes.size()), &written);
        stream->Release();
    }
    stg->Commit(0);
    stg->Release();
}

// Gives the directory entry of the stream `name` (anywhere in the compound file) the stated
// size `size`, as a damaged entry would, leaving its sectors as they are.
inline void StateStreamSize(const std::string& path, const std::u16string& name, std::uint32_t size)
{
    std::vector<BYTE> bytes = ReadFile(path);
    std::vector<BYTE> key;
    for (char16_t c : name)
        key.insert(key.end(), {BYTE(c & 0xFF), BYTE(c >> 8)});
    key.insert(key.end(), {0, 0});
    // An entry starts with its name and keeps its size at byte 120 (entries are 128 bytes).
    auto at = bytes.begin();
    while ((at = std::search(at, bytes.end(), key.begin(), key.end())) != bytes.end() && (at - bytes.begin()) % 128)
        ++at;
    ASSERT_NE(at, bytes.end()) << "no entry " << U8(name);
    const size_t entry = size_t(at - bytes.begin());
    for (int i = 0; i < 4; ++i)
        bytes[entry + 120 + size_t(i)] = BYTE(size >> (8 * i));
    WriteFile(path, bytes);
}

// A little-endian record builder.
struct Bytes {
    std::vector<BYTE> b;
    Bytes& u8(int v)
    {
        b.push_back(BYTE(v));
        return *this;
    }
    Bytes& u16(int v)
    {
        u8(v & 0xFF);
        return u8((v >> 8) & 0xFF);
    }
    Bytes& u32(DWORD v)
    {
        u16(int(v & 0xFFFF));
        return u16(int(v >> 16));
    }
    // The archive's wide string: 0xFF, 0xFFFE, then the length and the units.
    Bytes& wstr(std::u16string_view s)
    {
        u8(0xFF).u16(0xFFFE).u8(int(s.size()));
        for (char16_t c : s)
            u16(c);
        return *this;
    }
    Bytes& raw(const std::vector<BYTE>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
};

// A workbook that records the document items its fields are asked to recalculate.
class ItemsBook : public CSWorkbook {
public:
    void OnRecalcDocumentItems(int refType) override
    {
        heard.push_back(refType);
        CSWorkbook::OnRecalcDocumentItems(refType);
    }
    std::vector<int> heard;
};

class BookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvmfc::SetStringLoader(Strings);
        qvmfc::SetMessageBoxHook(Record);
        Shown().clear();
        Answer() = IDOK;
        CSAppSettings::Get() = CSAppSettings();
        CSWorkbook::SetSaveAsPrompt(nullptr);
        CSWorkbook::SetSheetNamePrompt(nullptr);
    }
    void TearDown() override
    {
        for (const auto& p : m_files)
            std::remove(p.c_str());
        CSWorkbook::SetSaveAsPrompt(nullptr);
        CSWorkbook::SetSheetNamePrompt(nullptr);
        qvmfc::SetMessageBoxHook(nullptr);
        qvmfc::SetStringLoader(nullptr);
        CSAppSettings::Get() = CSAppSettings();
    }
    std::string TempPath(const std::string& name)
    {
        const std::string p = std::string(::testing::TempDir()) + "qvcalc-" + std::to_string(getpid()) + "-" + name;
        m_files.push_back(p);
        return p;
    }
    // Workbooks are framework documents: created on the heap and closed, never deleted.
    static CSWorkbook* NewBook() { return new CSWorkbook; }
    static void Close(CSWorkbook* wb) { wb->OnCloseDocument(); }
    static std::u16string Names(CSWorkbook& wb)
    {
        std::u16string out;
        for (int i = 0; i < wb.GetSheetCount(); ++i)
            out += (i ? u"," : u"") + std::u16string(wb.GetSheetName(i).GetString());
        return out;
    }
    static void Enter(CSDoc& sheet, int col, int row, const char16_t* text) { sheet.SetCellText(col, row, text); }
    static std::u16string Text(CSDoc& sheet, int col, int row)
    {
        CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
        return c ? c->GetValueString(*sheet.ctx()) : u"";
    }

private:
    std::vector<std::string> m_files;
};

// A new workbook of `sheets` sheets and its first sheet, closed after the test.
class SheetTest : public BookTest {
protected:
    explicit SheetTest(int sheets = 3) : m_sheets(sheets) {}
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = BYTE(m_sheets);
        m_wb = NewBook();
        m_sheet = m_wb->GetSheet(0);
    }
    void TearDown() override
    {
        Close(m_wb);
        BookTest::TearDown();
    }
    CSWorkbook* m_wb = nullptr;
    CSDoc* m_sheet = nullptr;

private:
    int m_sheets;
};

} // namespace booktest
