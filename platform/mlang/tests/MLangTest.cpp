// The font-linking class through COM: code pages of text and of faces, and mapped fonts.
#include "platform/mlang/MLang.h"

#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace {

// Gives each test its own registry folder and an object made through COM, so that registration,
// the factory and the class are all exercised.
class MLang : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // Process id and random number keep tests that run side by side out of each other's
        // folder.
        m_dir = std::filesystem::temp_directory_path() / ("mlang_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(m_dir);
        ::setenv("QV_CONFIG_DIR", m_dir.c_str(), 1);
        CoInitialize(nullptr);
        m_module = LoadLibraryW(u"mlang");
        ASSERT_TRUE(m_module);
        auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m_module, "DllRegisterServer"));
        ASSERT_TRUE(reg);
        // Registration has to come before CoCreateInstance, which finds the library through the
        // class store.
        ASSERT_EQ(reg(), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_ALL, qvcom::uuid_of<IMLangFontLink2>(),
                                   reinterpret_cast<void**>(&m_link)),
                  S_OK);
        m_dc = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        if (m_dc)
            DeleteDC(m_dc);
        // The order matters: the object's code lies in the module, so it is released before
        // FreeLibrary, and unregistering needs the module still loaded and the folder still there.
        if (m_link)
            m_link->Release();
        if (m_module) {
            if (auto unreg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m_module, "DllUnregisterServer")))
                unreg();
            FreeLibrary(m_module);
        }
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        // The error_code form does not throw when something cannot be removed.
        std::filesystem::remove_all(m_dir, ec);
    }
    // Returns the mask for a face name; the font is needed only for the duration of the call.
    DWORD FaceCodePages(const char16_t* face)
    {
        HFONT font = CreateFontW(32, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face);
        DWORD cp = 0;
        EXPECT_EQ(m_link->GetFontCodePages(m_dc, font, &cp), S_OK);
        DeleteObject(font);
        return cp;
    }

    std::filesystem::path m_dir;
    HMODULE m_module = nullptr;
    IMLangFontLink2* m_link = nullptr;
    HDC m_dc = nullptr;
};

TEST_F(MLang, TextSplitsWhereItsCodePagesChange)
{
    const std::u16string text = u"ABC\u3042\u3044Ж";
    DWORD cp = 0;
    LONG n = 0;
    ASSERT_EQ(m_link->GetStrCodePages(text.c_str(), LONG(text.size()), FS_LATIN1 | FS_CYRILLIC, &cp, &n), S_OK);
    // The three ASCII letters fit both priority pages; the first kana fits neither and ends the
    // run.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(cp, FS_LATIN1 | FS_CYRILLIC); // the priority code pages win for ASCII
    // Starts at the kana with three characters left. Latin 1 shares no bit with them and is
    // ignored, and the Cyrillic letter ends the run after two.
    ASSERT_EQ(m_link->GetStrCodePages(text.c_str() + 3, 3, FS_LATIN1, &cp, &n), S_OK);
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(cp & FS_JISJAPAN);
    EXPECT_FALSE(cp & FS_LATIN1);
    EXPECT_EQ(m_link->GetStrCodePages(text.c_str(), 0, 0, &cp, &n), E_INVALIDARG);
    EXPECT_EQ(m_link->GetStrCodePages(nullptr, 3, 0, &cp, &n), E_INVALIDARG);
    UINT page = 0;
    // Cyrillic stands earlier in the table, so 1253 shows that the default took precedence.
    EXPECT_EQ(m_link->CodePagesToCodePage(FS_CYRILLIC | FS_GREEK, 1253, &page), S_OK);
    EXPECT_EQ(page, 1253u);
    EXPECT_EQ(m_link->CodePageToCodePages(932, &cp), S_OK);
    EXPECT_EQ(cp, FS_JISJAPAN);
}

TEST_F(MLang, FacesAnswerTheirCoverageAndArialIsLiberationSans)
{
    const DWORD arial = FaceCodePages(u"Arial");
    // Depends on the machine's fontconfig setup, which has to map Arial to Liberation Sans.
    EXPECT_EQ(arial, FaceCodePages(u"Liberation Sans"));
    EXPECT_TRUE(arial & FS_LATIN1);
    EXPECT_TRUE(arial & FS_CYRILLIC);
    EXPECT_FALSE(arial & FS_JISJAPAN);
    DWORD cp = 0;
    EXPECT_EQ(m_link->GetFontCodePages(m_dc, nullptr, &cp), E_FAIL);
    // The output pointer is checked before the font, hence the different error.
    EXPECT_EQ(m_link->GetFontCodePages(m_dc, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(MLang, MappedFontsHaveTheCharacters)
{
    // Height 32 and weight 900 differ from MapFont's fallback of -16 and normal weight, so finding
    // them in the mapped font proves they came from the context.
    HFONT base = CreateFontW(32, 0, 0, 0, 900, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, u"Arial");
    HGDIOBJ old = SelectObject(m_dc, base);
    HFONT mapped = nullptr;
    // Without a character, the Greek sample decides the face.
    ASSERT_EQ(m_link->MapFont(m_dc, FS_GREEK, 0, &mapped), S_OK);
    ASSERT_TRUE(mapped);
    LOGFONTW lf{};
    ASSERT_GT(GetObjectW(mapped, sizeof lf, &lf), 0);
    EXPECT_EQ(lf.lfHeight, 32); // the context's font, in another face
    EXPECT_EQ(lf.lfWeight, 900);
    DWORD cp = 0;
    EXPECT_EQ(m_link->GetFontCodePages(m_dc, mapped, &cp), S_OK);
    EXPECT_TRUE(cp & FS_GREEK);
    EXPECT_EQ(m_link->ReleaseFont(mapped), S_OK);
    // Neither a character nor a code page leaves nothing to look up.
    EXPECT_EQ(m_link->MapFont(m_dc, 0, 0, &mapped), E_FAIL);
    EXPECT_EQ(m_link->MapFont(m_dc, FS_GREEK, 0, nullptr), E_INVALIDARG);
    // The base font must be out of the context before it is deleted.
    SelectObject(m_dc, old);
    DeleteObject(base);
}

} // namespace
