// The picture and texture fill pages over the graphics component's image pool and image object.
#include "libs/qvdialogs/format/PictureFillDlg.h"

#include "FormatTestSupport.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "platform/com/OleAuto.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using dlgtest::FakeAttributeSet;
using dlgtest::HostWnd;
using QVComDlg::CPictureDlg;
using QVComDlg::CTextureDlg;

// A 2 x 2 red 24-bit BMP file.
void WriteBmp(const fs::path& path)
{
    // The file size of 70 is 54 bytes of headers and 16 of pixels: a row of two 3-byte pixels is 6
    // bytes, padded to 8. Pixels are stored blue, green, red, so 0, 0, 255 is red.
    const unsigned char file[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                                  // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,         // info header
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                         //
        0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0};                             // two rows
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // page opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file), sizeof file);
}

// Registers the graphics component against a configuration directory of its own and keeps the
// result in m_registered. Tests that need the image pool check that flag first and skip when it is
// false.
class PictureFillTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        m_dir = fs::temp_directory_path() / ("qvdialogs-pictures-" + std::to_string(::getpid()));
        // The configuration lies in the same tree as the test's pictures, so TearDown removes both
        // in one go.
        fs::create_directories(m_dir / "config");
        ::setenv("QV_CONFIG_DIR", (m_dir / "config").c_str(), 1);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        HMODULE module = LoadLibraryW(u"support_graphics");
        auto reg = module ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
        // A failure here is only noted and not asserted, so that a build without the component
        // skips the tests and does not fail them.
        m_registered = reg && reg() == S_OK;
        ASSERT_TRUE(m_host.Make(600, 500));
    }
    void TearDown() override
    {
        m_host.DestroyWindow();
        TestPumpMessages();
        // Drops any dialog answer that was not used, so that it cannot answer a dialog in a later
        // test.
        HeadlessScriptSetForTesting({});
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        // The form with an error code does not throw if something in the tree cannot be removed.
        fs::remove_all(m_dir, ec);
    }
    // The open-file dialog answers with the file.
    static void Pick(const fs::path& file)
    {
        // Has to be set before the browse command is sent, because the dialog opens while that
        // message is handled. It accepts the dialog titled "Open" with the folder in cmb2 and the
        // file name in edt1, the folder converted from its Linux form.
        HeadlessScriptSetForTesting({{u"Open", IDOK,
                                      {{cmb2, qvwin::FromLinuxPath(file.parent_path().string())},
                                       {edt1, qvwin::FromUtf8(file.filename().string())}}}});
    }
    static std::u16string ItemText(CWnd& page, int id)
    {
        WCHAR text[512] = {};
        ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 512);
        return text;
    }
    fs::path m_dir;
    bool m_registered = false;
    HostWnd m_host;
};

TEST_F(PictureFillTest, AChosenPictureGoesIntoThePoolAndTheSetWithItsPath)
{
    if (!m_registered)
        GTEST_SKIP() << "the graphics component is not in this build";
    const fs::path first = m_dir / "My Pictures" / "Red.bmp", second = m_dir / "My Pictures" / "Again.bmp";
    fs::create_directories(first.parent_path());
    WriteBmp(first);
    WriteBmp(second);
    FakeAttributeSet set;
    CPictureDlg page(&m_host);
    page.SetAttributeSet(&set);
    ASSERT_TRUE(page.Create(CPictureDlg::IDD, &m_host));
    ASSERT_NE(page.ImageWindow().Image(), nullptr);

    Pick(first);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55060, BN_CLICKED), 0);
    // Stops the test if nothing was written, before the calls to at() below would throw.
    ASSERT_EQ(set.values.count(390), 1u);
    EXPECT_EQ(set.values.at(384), 3);
    const LONG firstId = LONG(set.values.at(390));
    // Copies the text, so the comparisons do not depend on the memory freed further down.
    const std::u16string path(reinterpret_cast<const char16_t*>(set.values.at(391)));
    EXPECT_NE(path.find(u"My Pictures"), std::u16string::npos) << "the path keeps its letter case";
    EXPECT_EQ(ItemText(page, 55061), path);
    EXPECT_EQ(m_host.Changes(), 1u);
    // Freed now because the second choice overwrites this pointer in the set.
    std::free(reinterpret_cast<void*>(set.values.at(391)));

    Pick(second);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55060, BN_CLICKED), 0);
    // Both files have the same bytes, yet the second gets an id of its own: the pool does not
    // merge equal pictures.
    EXPECT_NE(set.values.at(390), firstId);
    std::free(reinterpret_cast<void*>(set.values.at(391)));

    // Another page shows the set's picture and path again.
    FakeAttributeSet stored;
    static const char16_t kName[] = u"\\pictures\\red.bmp";
    // The picture is found by its pool id alone; the path is only a label and need not exist on
    // disk. The opacity 32768 is half of 65536, hence 50 percent.
    stored.values = {{384, 3}, {390, firstId}, {391, reinterpret_cast<LONG_PTR>(kName)}, {386, 32768}};
    CPictureDlg again(&m_host);
    again.SetAttributeSet(&stored);
    ASSERT_TRUE(again.Create(CPictureDlg::IDD, &m_host));
    EXPECT_EQ(ItemText(again, 55061), kName);
    EXPECT_EQ(again.TransparencyFrom(), 50);
    BSTR dib = nullptr;
    EXPECT_EQ(again.ImageWindow().Image()->GetDIB(&dib), S_OK);
    EXPECT_NE(dib, nullptr) << "the pool's picture is shown";
    // GetDIB hands over a BSTR that the caller has to free.
    SysFreeString(dib);

    // A file that is no picture changes nothing.
    std::ofstream(m_dir / "My Pictures" / "notes.bmp") << "not a picture";
    // Compares ids and addresses as plain numbers. The string behind 391 has already been freed,
    // so it must not be read from here on.
    const auto before = set.values;
    Pick(m_dir / "My Pictures" / "notes.bmp");
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55060, BN_CLICKED), 0);
    EXPECT_EQ(set.values, before);
}

TEST_F(PictureFillTest, TexturesAreListedFromThePoolAndChosenById)
{
    if (!m_registered)
        GTEST_SKIP() << "the graphics component is not in this build";
    FakeAttributeSet set;
    set.values = {{390, 48}};
    CTextureDlg page(&m_host);
    page.SetAttributeSet(&set);
    ASSERT_TRUE(page.Create(CTextureDlg::IDD, &m_host));
    ASSERT_FALSE(page.Ids().empty());
    // The first listed id is 48, so the set's 48 selects cell 0, and the 47 tried below finds no
    // cell at all.
    EXPECT_EQ(page.Ids().front(), 48);
    EXPECT_EQ(page.Grid().GetSelectedIndex(), 0);
    set.values[390] = 47;
    page.ReinitDialog();
    EXPECT_LT(page.Grid().GetSelectedIndex(), 0) << "47 is no texture";

    // The message carries a cell index, not an id. The page looks up index 2 in Ids() and stores
    // the id found there.
    page.SendMessage(PGN_SELCHANGE, 2, 0);
    EXPECT_EQ(set.values.at(384), 2);
    EXPECT_EQ(set.values.at(390), page.Ids()[2]);
    // An index equal to the size is the first one past the end.
    EXPECT_EQ(page.SendMessage(PGN_SELCHANGE, WPARAM(page.Ids().size()), 0), 0) << "beyond the list";

    // A texture file of one's own joins the list where the pool enumerates it.
    const size_t count = page.Ids().size();
    const fs::path file = m_dir / "Tile.bmp";
    WriteBmp(file);
    Pick(file);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55076, BN_CLICKED), 0);
    ASSERT_EQ(page.Ids().size(), count + 1);
    // count - 1 is the old last entry, so the new texture stands at the end with a higher id than
    // the one before it.
    EXPECT_GT(page.Ids().back(), page.Ids()[count - 1]);
}

} // namespace
