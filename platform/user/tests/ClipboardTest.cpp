#include "platform/user/Clipboard.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/PackedDib.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/user/internal/UserState.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/LastError.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> g_clip;
UINT g_custom;

HGLOBAL globalText(const char16_t* s)
{
    size_t n = (std::char_traits<char16_t>::length(s) + 1) * 2;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), s, n);
    GlobalUnlock(h);
    return h;
}

std::u16string textOf(HANDLE h)
{
    auto* p = static_cast<const char16_t*>(GlobalLock(h));
    std::u16string s = p ? p : u"";
    GlobalUnlock(h);
    return s;
}

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    switch (m) {
    case WM_RENDERFORMAT:
        g_clip.push_back("RENDERFORMAT " + std::to_string(wp == g_custom ? 0 : wp));
        SetClipboardData((UINT)wp, globalText(u"rendered late"));
        return 0;
    case WM_RENDERALLFORMATS:
        g_clip.push_back("RENDERALLFORMATS"); // and renders nothing
        return 0;
    case WM_DESTROYCLIPBOARD:
        g_clip.push_back("DESTROYCLIPBOARD");
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"QvClipOwner";
        RegisterClassW(&wc);
        m_owner = CreateWindowW(u"QvClipOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        g_custom = RegisterClipboardFormatW(u"Qv Native Format");
        g_clip.clear();
    }
    void TearDown() override
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
        if (IsWindow(m_owner))
            DestroyWindow(m_owner);
    }
    HWND m_owner = nullptr;
};

// Another program of the display as the clipboard asks it: each take() is a new owner offering
// the formats it has data of (an empty string: offered, refused when asked for); it counts
// what it was asked.
class FakeOwner {
public:
    FakeOwner()
    {
        m_source.generation = [this] { return m_generation; };
        m_source.formats = [this](uint64_t g) {
            ++listed;
            std::vector<UINT> out;
            if (g == m_generation)
                for (const auto& [id, bytes] : m_offered)
                    out.push_back(id);
            return out;
        };
        m_source.fetch = [this](uint64_t g, UINT id, std::string& bytes) {
            asked.push_back(id);
            for (const auto& [offered, data] : m_offered)
                if (g == m_generation && offered == id && !data.empty()) {
                    bytes = data;
                    return true;
                }
            return false;
        };
        qvuser::clipboardSetForeignForTesting(&m_source);
    }
    ~FakeOwner() { qvuser::clipboardSetForeignForTesting(nullptr); }
    FakeOwner(const FakeOwner&) = delete;
    FakeOwner& operator=(const FakeOwner&) = delete;

    void take(std::vector<std::pair<UINT, std::string>> offered)
    {
        m_offered = std::move(offered);
        ++m_generation;
        listed = 0;
        asked.clear();
    }

    int listed = 0;
    std::vector<UINT> asked;

private:
    qvuser::ForeignClipboardForTesting m_source;
    uint64_t m_generation = 0;
    std::vector<std::pair<UINT, std::string>> m_offered;
};

TEST_F(ClipboardTest, RoundTripsDataAndConvertsText)
{
    ASSERT_TRUE(OpenClipboard(m_owner));
    ASSERT_TRUE(EmptyClipboard());
    SetClipboardData(CF_UNICODETEXT, globalText(u"caf\u00e9"));
    SetClipboardData(g_custom, globalText(u"native"));
    CloseClipboard();
    EXPECT_EQ(GetClipboardOwner(), m_owner);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(CountClipboardFormats(), 2);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(textOf(GetClipboardData(CF_UNICODETEXT)), u"caf\u00e9");
    EXPECT_EQ(textOf(GetClipboardData(g_custom)), u"native");
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_TRUE(ansi);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "caf\xe9");
    GlobalUnlock(ansi);
    EXPECT_EQ(EnumClipboardFormats(0), (UINT)CF_UNICODETEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), g_custom);
    EXPECT_EQ(GetClipboardData(CF_DIB), nullptr);
    CloseClipboard();

    WCHAR name[64];
    EXPECT_EQ(GetClipboardFormatNameW(g_custom, name, 64), 16);
    EXPECT_EQ(std::u16string(name), u"Qv Native Format");
    EXPECT_EQ(RegisterClipboardFormatW(u"qv native format"), g_custom);
}

TEST_F(ClipboardTest, DelayedRenderingAsksTheOwner)
{
    ASSERT_TRUE(OpenClipboard(m_owner));
    EmptyClipboard();
    EXPECT_EQ(SetClipboardData(g_custom, nullptr), nullptr);
    SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(textOf(GetClipboardData(g_custom)), u"rendered late");
    EXPECT_EQ(textOf(GetClipboardData(g_custom)), u"rendered late"); // asked once
    CloseClipboard();
    DestroyWindow(m_owner); // CF_UNICODETEXT is still promised: the owner renders everything
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(textOf(GetClipboardData(g_custom)), u"rendered late");
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)); // never rendered: dropped
    CloseClipboard();
    EXPECT_EQ(g_clip, (std::vector<std::string>{"RENDERFORMAT 0", "RENDERALLFORMATS"}));
    EXPECT_EQ(GetClipboardOwner(), nullptr);
}

TEST_F(ClipboardTest, RequiresOpeningAndIsHeldByOneThread)
{
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLIPBOARD_NOT_OPEN);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(m_owner));
    EmptyClipboard();
    bool otherOpened = true;
    std::thread([&] { otherOpened = OpenClipboard(nullptr); }).join();
    EXPECT_FALSE(otherOpened);
    EXPECT_EQ(GetOpenClipboardWindow(), m_owner);
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    DWORD seq = GetClipboardSequenceNumber();
    EmptyClipboard(); // the previous owner hears of it
    EXPECT_GT(GetClipboardSequenceNumber(), seq);
    CloseClipboard();
    EXPECT_EQ(g_clip, (std::vector<std::string>{"DESTROYCLIPBOARD"}));
}


// ---- pictures of other programs of the display, as files ----

// A BMP file from a readable description: the picture is 3 x 2, the colour of (x, y) is
// pictureColour(x, y); `bits` 24 or 8 (a grey palette, the index as the colour's each byte).
uint32_t pictureColour(int x, int y) { return x * 0x30 + y * 0x60; } // grey levels, fit a palette

struct BmpFile {
    int bits = 24;
    bool topDown = false;
    size_t truncateTo = SIZE_MAX; // cut the file there
    int width = 3;                // what the header claims
    int height = 2;
    char signature[3] = "BM";
    uint32_t header = 40;         // 108: a version 4 header
    bool bitFields = false;       // 32 bits a pixel with masks (in the header, or after a plain one)
};

std::vector<uint8_t> bmpBytes(const BmpFile& f)
{
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    const uint32_t bits = f.bitFields ? 32 : uint32_t(f.bits);
    const uint32_t colours = bits == 8 ? 256 : 0;
    const uint32_t stride = ((3u * bits + 31) / 32) * 4;
    const uint32_t masks = f.bitFields && f.header == 40 ? 12 : 0;
    const uint32_t offset = 14 + f.header + masks + colours * 4;
    b.push_back(uint8_t(f.signature[0]));
    b.push_back(uint8_t(f.signature[1]));
    u32(offset + stride * 2);
    u32(0);
    u32(offset);
    u32(f.header);
    u32(uint32_t(f.width));
    u32(uint32_t(f.topDown ? -f.height : f.height));
    u16(1);
    u16(bits);
    u32(f.bitFields ? 3 : 0); // BI_BITFIELDS, BI_RGB
    u32(stride * 2);
    u32(0);
    u32(0);
    u32(colours);
    u32(0);
    if (f.bitFields) // red, green, blue; in a later header, its next fields
        u32(0x00FF0000), u32(0x0000FF00), u32(0x000000FF);
    while (b.size() < 14 + f.header + masks)
        b.push_back(0);
    for (uint32_t i = 0; i < colours; ++i)
        u32(i * 0x010101u);
    for (int row = 0; row < 2; ++row) {
        const int y = f.topDown ? row : 1 - row;
        const size_t start = b.size();
        for (int x = 0; x < 3; ++x) {
            const uint32_t c = pictureColour(x, y);
            if (bits == 8)
                b.push_back(uint8_t(c));
            else
                b.push_back(uint8_t(c)), b.push_back(uint8_t(c)), b.push_back(uint8_t(c));
            if (bits == 32)
                b.push_back(0);
        }
        while (b.size() - start < stride)
            b.push_back(0);
    }
    if (f.truncateTo < b.size())
        b.resize(f.truncateTo);
    return b;
}

struct PictureFileCase {
    const char* name;
    std::vector<uint8_t> file;
    const char* error; // in the message on stderr; null: taken
};

TEST_F(ClipboardTest, PictureFilesOfOtherProgramsBecomeDibsOrAreRefused)
{
    BmpFile grey;
    grey.bits = 8;
    BmpFile topDown;
    topDown.topDown = true;
    BmpFile cut;
    cut.truncateTo = 60;
    BmpFile huge;
    huge.width = 30000;
    huge.height = 30000;
    BmpFile fields;
    fields.bitFields = true;
    BmpFile fieldsInHeader;
    fieldsInHeader.bitFields = true;
    fieldsInHeader.header = 108;
    BmpFile tall;
    tall.height = 3000;
    BmpFile header;
    header.truncateTo = 20;
    BmpFile otherKind;
    std::strcpy(otherKind.signature, "BX");
    const PictureFileCase cases[] = {
        {"24-bit BMP", bmpBytes(BmpFile{}), nullptr},
        {"8-bit BMP with a palette", bmpBytes(grey), nullptr},
        {"BMP with rows from the top", bmpBytes(topDown), nullptr},
        {"BMP with bit fields after its header", bmpBytes(fields), nullptr},
        {"BMP with bit fields in a version 4 header", bmpBytes(fieldsInHeader), nullptr},
        {"BMP cut inside its bits", bmpBytes(cut), "damaged or unsupported BMP file"},
        {"BMP claiming more pixels than a paste takes", bmpBytes(huge), "30000 x 30000 pixels, more than the 40 million"},
        {"BMP claiming more pixels than it holds", bmpBytes(tall), "damaged or unsupported BMP file"},
        {"BMP cut inside its header", bmpBytes(header), "damaged or unsupported BMP file"},
        {"neither PNG nor BMP", bmpBytes(otherKind), "unknown kind"},
        {"PNG signature, damaged", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, "damaged or unsupported PNG"},
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'}, "JPEG"},
    };
    FakeOwner other;
    for (const PictureFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        other.take({{CF_DIB, std::string(c.file.begin(), c.file.end())}});
        ASSERT_TRUE(OpenClipboard(nullptr));
        ::testing::internal::CaptureStderr();
        HANDLE dib = GetClipboardData(CF_DIB);
        HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
        const std::string said = ::testing::internal::GetCapturedStderr();
        if (c.error) {
            EXPECT_EQ(dib, nullptr);
            EXPECT_EQ(bitmap, nullptr);
            EXPECT_NE(said.find(c.error), std::string::npos) << said;
            CloseClipboard();
            continue;
        }
        EXPECT_EQ(said, "");
        ASSERT_NE(dib, nullptr);
        ASSERT_NE(bitmap, nullptr);
        // The DIB's pixels are the file's.
        const auto* p = static_cast<const BYTE*>(GlobalLock(dib));
        HBITMAP fromDib = QvBitmapFromPackedDib(p, GlobalSize(dib));
        GlobalUnlock(dib);
        ASSERT_NE(fromDib, nullptr);
        for (HBITMAP bm : {fromDib, bitmap}) {
            BITMAP info{};
            GetObjectW(bm, sizeof info, &info);
            EXPECT_EQ(info.bmWidth, 3);
            EXPECT_EQ(info.bmHeight, 2);
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bm);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    const uint32_t g = pictureColour(x, y);
                    EXPECT_EQ(GetPixel(dc, x, y), RGB(g, g, g)) << x << "," << y;
                }
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        DeleteObject(fromDib);
        CloseClipboard();
    }
}

TEST_F(ClipboardTest, PictureIsGivenAsABmpFileToo)
{
    ASSERT_TRUE(OpenClipboard(m_owner));
    EmptyClipboard();
    const std::vector<uint8_t> file = bmpBytes(BmpFile{});
    const std::vector<uint8_t> bits(file.begin() + 14, file.end()); // the packed DIB
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, bits.size());
    std::memcpy(GlobalLock(dib), bits.data(), bits.size());
    GlobalUnlock(dib);
    SetClipboardData(CF_DIB, dib);
    CloseClipboard();
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(qvuser::clipboardPictureForDisplay(bmp, false, qvuser::PictureFile::bmp));
    HBITMAP back = QvBitmapFromBmpFile(bmp.data(), bmp.size());
    ASSERT_NE(back, nullptr);
    BITMAP info{};
    GetObjectW(back, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 3);
    EXPECT_EQ(info.bmHeight, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, back);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint32_t g = pictureColour(x, y);
            EXPECT_EQ(GetPixel(dc, x, y), RGB(g, g, g)) << x << "," << y;
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(back);
}


// An enhanced metafile of a rectangle, as its bytes.
std::string metafileBytes()
{
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    Rectangle(dc, 1, 2, 30, 40);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    std::string bytes(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
    GetEnhMetaFileBits(emf, UINT(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    DeleteEnhMetaFile(emf);
    return bytes;
}

TEST_F(ClipboardTest, EnhancedMetafilesPassAsTheirBytes)
{
    const std::string bytes = metafileBytes();
    ASSERT_GT(bytes.size(), 80u);
    // Another program's, taken whole; a damaged one refused.
    struct Case {
        const char* name;
        std::string given;
        bool taken;
    };
    const Case cases[] = {
        {"sound", bytes, true},
        {"cut short", bytes.substr(0, bytes.size() - 10), false},
        {"not a metafile", std::string(100, 'x'), false},
    };
    {
        FakeOwner other;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            other.take({{CF_ENHMETAFILE, c.given}});
            ASSERT_TRUE(OpenClipboard(nullptr));
            ::testing::internal::CaptureStderr();
            auto* emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
            const std::string said = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(emf != nullptr, c.taken);
            if (emf) {
                std::string got(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
                GetEnhMetaFileBits(emf, UINT(got.size()), reinterpret_cast<BYTE*>(got.data()));
                EXPECT_EQ(got, bytes);
                EXPECT_EQ(said, "");
            } else {
                EXPECT_NE(said.find("enhanced metafile from another program is damaged"), std::string::npos) << said;
            }
            CloseClipboard();
        }
    }
    // The clipboard's own, given as its bytes.
    ASSERT_TRUE(OpenClipboard(m_owner));
    EmptyClipboard();
    SetClipboardData(CF_ENHMETAFILE, SetEnhMetaFileBits(UINT(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data())));
    CloseClipboard();
    std::string given;
    EXPECT_TRUE(qvuser::clipboardMetafileForDisplay(given, true));
    ASSERT_TRUE(qvuser::clipboardMetafileForDisplay(given));
    EXPECT_EQ(given, bytes);
}


// ---- the formats of another program of the display ----

std::string utf8Of(const char16_t* s) { return qvwin::ToUtf8(s); }

TEST_F(ClipboardTest, AnotherProgramsCopyReplacesOursAndTellsItsOwner)
{
    FakeOwner other;
    ASSERT_TRUE(OpenClipboard(m_owner));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, globalText(u"Copied here"));
    CloseClipboard();
    const DWORD before = GetClipboardSequenceNumber();
    other.take({{CF_UNICODETEXT, "Pasted"}});
    // Whatever is asked first finds the other program's formats: the old owner is told.
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_EQ(g_clip, (std::vector<std::string>{"DESTROYCLIPBOARD"}));
    EXPECT_GT(GetClipboardSequenceNumber(), before);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(textOf(GetClipboardData(CF_UNICODETEXT)), u"Pasted");
    CloseClipboard();
    // Copied here again, then another program's copy again.
    ASSERT_TRUE(OpenClipboard(m_owner));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, globalText(u"Ours again"));
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(textOf(GetClipboardData(CF_UNICODETEXT)), u"Ours again");
    CloseClipboard();
    other.take({{CF_UNICODETEXT, "Theirs again"}});
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(textOf(GetClipboardData(CF_UNICODETEXT)), u"Theirs again");
    CloseClipboard();
    EXPECT_EQ(g_clip, (std::vector<std::string>{"DESTROYCLIPBOARD", "DESTROYCLIPBOARD"}));
}

struct OfferCase {
    const char* name;
    std::vector<std::pair<UINT, std::string>> offered;
    std::vector<UINT> available; // of the formats below
    std::vector<UINT> given;     // what GetClipboardData gives of them
};

TEST_F(ClipboardTest, OnlyWhatAnotherProgramOffersIsAvailableWithTheFormatsMadeFromIt)
{
    const std::vector<uint8_t> bmp = bmpBytes(BmpFile{});
    const std::string picture(bmp.begin(), bmp.end());
    const UINT text[] = {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT};
    const std::vector<UINT> allText(std::begin(text), std::end(text));
    const OfferCase cases[] = {
        {"a picture and no text", {{CF_DIB, picture}}, {CF_DIB, CF_BITMAP}, {CF_DIB, CF_BITMAP}},
        {"text", {{CF_UNICODETEXT, "caf\xc3\xa9"}}, allText, allText},
        {"nothing (an owner that does not answer)", {}, {}, {}},
        {"text and a picture it does not give", {{CF_UNICODETEXT, ""}, {CF_DIB, ""}},
         {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT, CF_DIB, CF_BITMAP}, {}},
        {"a damaged picture", {{CF_DIB, "BM damaged"}}, {CF_DIB, CF_BITMAP}, {}},
        {"a registered format", {{g_custom, "native"}}, {g_custom}, {g_custom}},
    };
    FakeOwner other;
    const UINT all[] = {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT, CF_DIB, CF_BITMAP, CF_ENHMETAFILE, g_custom};
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.name);
        other.take(c.offered);
        for (UINT id : all)
            EXPECT_EQ(IsClipboardFormatAvailable(id) != FALSE,
                      std::ranges::find(c.available, id) != c.available.end())
                << "format " << id;
        ASSERT_TRUE(OpenClipboard(nullptr));
        ::testing::internal::CaptureStderr();
        for (UINT id : all) {
            // Twice: what failed once is not asked again, what came is kept.
            for (int round = 0; round < 2; ++round)
                EXPECT_EQ(GetClipboardData(id) != nullptr, std::ranges::find(c.given, id) != c.given.end())
                    << "format " << id << " round " << round;
        }
        ::testing::internal::GetCapturedStderr();
        CloseClipboard();
        EXPECT_EQ(other.listed, 1);
        std::vector<UINT> once = other.asked;
        std::ranges::sort(once);
        EXPECT_EQ(std::ranges::adjacent_find(once), once.end()) << "a format asked twice";
    }
}

TEST_F(ClipboardTest, TextOfAnotherProgramIsGivenInEachTextFormat)
{
    FakeOwner other;
    other.take({{CF_UNICODETEXT, utf8Of(u"caf\u00e9 \u2713")}});
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(textOf(GetClipboardData(CF_UNICODETEXT)), u"caf\u00e9 \u2713");
    HANDLE ansi = GetClipboardData(CF_TEXT);
    HANDLE oem = GetClipboardData(CF_OEMTEXT);
    ASSERT_TRUE(ansi && oem);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(ansi)), "caf\xe9 ?"); // Windows-1252
    GlobalUnlock(ansi);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(oem)), "caf\x82 ?"); // code page 437
    GlobalUnlock(oem);
    CloseClipboard();
}

TEST_F(ClipboardTest, WhatWasOpenedStaysUntilTheClipboardIsClosed)
{
    FakeOwner other;
    other.take({{CF_UNICODETEXT, "first"}});
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    other.take({{CF_DIB, "BM"}});
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // The first owner's data is asked of the owner of the moment: the change is seen at the
    // next opening.
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
}

TEST_F(ClipboardTest, OwnPicturesAreGivenAsBitmapAndDibAlike)
{
    const std::vector<uint8_t> file = bmpBytes(BmpFile{});
    HBITMAP bitmap = QvBitmapFromBmpFile(file.data(), file.size());
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(OpenClipboard(m_owner));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap);
    CloseClipboard();
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE dib = GetClipboardData(CF_DIB);
    ASSERT_NE(dib, nullptr);
    const auto* p = static_cast<const BYTE*>(GlobalLock(dib));
    HBITMAP back = QvBitmapFromPackedDib(p, GlobalSize(dib));
    GlobalUnlock(dib);
    CloseClipboard();
    ASSERT_NE(back, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, back);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint32_t g = pictureColour(x, y);
            EXPECT_EQ(GetPixel(dc, x, y), RGB(g, g, g)) << x << "," << y;
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(back);
}

} // namespace
