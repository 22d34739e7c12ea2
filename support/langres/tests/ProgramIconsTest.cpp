// The programs' own icons, the application icon in the main frame's id and the document icon in
// the document template's: in the program and in the language library, from which the frames
// load them, at each size a display asks for, each a picture and not a blank.
#include "platform/gdi/Gdi.h"
#include "platform/user/UserResource.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

struct Program {
    const char* file;
    int frame, document;
};
constexpr Program kPrograms[] = {{"qvwrite", 14000, 14001}, {"qvcalc", 11452, 11453}, {"qvshow", 17101, 17102}};

// The icon's pixels (straight BGRA with alpha, top-down) through its bitmaps; empty when it has none.
std::vector<DWORD> PixelsOf(HICON icon, int& side)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return {};
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    side = bm.bmWidth;
    std::vector<DWORD> pixels(size_t(bm.bmWidth) * size_t(bm.bmHeight));
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = bm.bmWidth;
    bmi.bmiHeader.biHeight = -bm.bmHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, info.hbmColor, 0, UINT(bm.bmHeight), pixels.data(), &bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (rows != bm.bmHeight || bm.bmWidth != bm.bmHeight)
        pixels.clear();
    return pixels;
}

TEST(ProgramIcons, EachProgramHasItsFrameAndDocumentIconsAtEverySize)
{
    HMODULE language = LoadLibraryW(u"QVEnu.dll");
    ASSERT_NE(language, nullptr);
    std::set<std::vector<DWORD>> seen; // each program's pictures its own
    for (const Program& p : kPrograms) {
        const std::string path = std::string(QV_BIN_DIR) + "/" + p.file;
        if (!std::filesystem::exists(path)) {
            ADD_FAILURE() << path << " is not built";
            continue;
        }
        HMODULE program = LoadLibraryExW(qvwin::FromLinuxPath(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(program, nullptr) << path;
        for (HMODULE module : {program, language})
            for (int id : {p.frame, p.document})
                for (int side : {16, 32, 48}) {
                    SCOPED_TRACE(std::string(p.file) + (module == program ? " " : " language library ") +
                                 std::to_string(id) + " at " + std::to_string(side));
                    auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, side, side, 0));
                    ASSERT_NE(icon, nullptr);
                    int got = 0;
                    const std::vector<DWORD> pixels = PixelsOf(icon, got);
                    DestroyIcon(icon);
                    EXPECT_EQ(got, side);
                    ASSERT_EQ(pixels.size(), size_t(side) * size_t(side));
                    // A drawing: clear around it, opaque inside, in several colours.
                    std::set<DWORD> colours;
                    size_t clear = 0, opaque = 0;
                    for (DWORD px : pixels) {
                        colours.insert(px & 0xFFFFFF);
                        clear += (px >> 24) == 0;
                        opaque += (px >> 24) == 255;
                    }
                    EXPECT_GT(clear, 0u);
                    EXPECT_GT(opaque, pixels.size() / 2);
                    EXPECT_GE(colours.size(), 3u);
                    if (module == program) {
                        EXPECT_TRUE(seen.insert(pixels).second) << "the same picture as another icon";
                    }
                }
        FreeLibrary(program);
    }
    FreeLibrary(language);
}

} // namespace
