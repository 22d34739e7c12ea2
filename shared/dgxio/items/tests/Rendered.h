// The first page of a package as LibreOffice renders it, for the peer tests that compare their
// rewritten packages with the originals.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace dgxtest {

// Grey pixels at 40 dpi; empty when a step fails. LibreOffice keeps its profile in `dir`.
inline std::vector<unsigned char> rendered(const std::filesystem::path& file, const std::filesystem::path& dir)
{
    const std::string stem = file.stem().string();
    const std::string convert = "cd '" + dir.string() + "' && /usr/bin/soffice -env:UserInstallation=file://" +
                                (dir / "profile").string() + " --headless --convert-to pdf --outdir '" +
                                (dir / "pdf").string() + "' '" + file.string() + "' >/dev/null 2>&1";
    const std::string raster = "/usr/bin/pdftoppm -gray -r 40 -f 1 -l 1 -singlefile '" +
                               (dir / "pdf" / (stem + ".pdf")).string() + "' '" + (dir / stem).string() + "'";
    if (std::system(convert.c_str()) != 0 || std::system(raster.c_str()) != 0)
        return {};
    std::ifstream pgm(dir / (stem + ".pgm"), std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    pgm >> magic >> width >> height >> maxval;
    pgm.get();
    std::vector<unsigned char> pixels(size_t(width) * size_t(height));
    pgm.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    return magic == "P5" && pgm ? pixels : std::vector<unsigned char>();
}

} // namespace dgxtest
