// The pixels of a printed page, for tests that measure where a print puts its colours.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace docxtest {

struct PagePixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // The box (left, top, right, bottom; right and bottom past the last pixel) of the pixels
    // whose colour the test takes, within columns from to before to; all 0 when there is none.
    template <class Test>
    std::array<int, 4> Box(Test test, int from = 0, int to = -1) const
    {
        std::array<int, 4> box{width, height, 0, 0};
        to = to < 0 ? width : std::min(to, width);
        for (int y = 0; y < height; ++y)
            for (int x = std::max(from, 0); x < to; ++x) {
                const unsigned char* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                if (test(p[0], p[1], p[2]))
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
            }
        return box[2] ? box : std::array<int, 4>{};
    }
    // How many pixels have a colour the test takes.
    template <class Test>
    size_t Count(Test test) const
    {
        size_t n = 0;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            n += test(rgb[i], rgb[i + 1], rgb[i + 2]) ? 1 : 0;
        return n;
    }
};

// The first page of a PDF at a resolution, through /usr/bin/pdftoppm; empty when that fails.
inline PagePixels RenderFirstPage(const std::filesystem::path& pdf, int dpi, const std::filesystem::path& work)
{
    PagePixels page;
    const std::filesystem::path base = work / "page";
    const std::string command = "/usr/bin/pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile '" +
                                pdf.string() + "' '" + base.string() + "'";
    if (std::system(command.c_str()) != 0)
        return page;
    std::ifstream in(base.string() + ".ppm", std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> page.width >> page.height >> max;
    in.get();
    if (magic != "P6" || page.width <= 0 || page.height <= 0 || page.width > 20000 || page.height > 20000 || max != 255)
        return PagePixels{};
    page.rgb.resize(size_t(page.width) * size_t(page.height) * 3);
    in.read(reinterpret_cast<char*>(page.rgb.data()), std::streamsize(page.rgb.size()));
    return page;
}

} // namespace docxtest
