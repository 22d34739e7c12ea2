// Helpers of the peer tests: the first page of a package as LibreOffice renders it, to compare
// rewritten packages with the originals, and xmllint's verdict on written elements.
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

// xmllint's complaints about `content`, elements of the published schemas' namespaces put in a
// part of their own, with `declarations` added to the part's schema (elements of its namespace
// "urn:dgxio-test", prefix "t") and `namespaces` (declarations) to the part's element; empty when
// they validate.
inline std::string schema_errors(const std::filesystem::path& dir, const std::string& content,
                                 const std::string& declarations = {}, const std::string& namespaces = {})
{
    const std::string data =
        std::filesystem::weakly_canonical(std::string(QV_SOURCE_ROOT) + "/data/ooxml").string();
    std::filesystem::create_directories(dir);
    {
        std::ofstream xsd(dir / "part.xsd");
        xsd << "<?xml version=\"1.0\"?>\n<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
               "targetNamespace=\"urn:dgxio-test\" xmlns:t=\"urn:dgxio-test\" "
               "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" elementFormDefault=\"qualified\">\n";
        for (const char* file : {"xml.xsd", "vml-main.xsd", "vml-officeDrawing.xsd", "vml-wordprocessingDrawing.xsd",
                                 "vml-spreadsheetDrawing.xsd", "dml-main.xsd"}) {
            std::ifstream in(std::filesystem::path(data) / file);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const auto at = text.find("targetNamespace=\"");
            if (at == std::string::npos)
                continue;
            const auto from = at + 17, to = text.find('"', from);
            xsd << "<xsd:import namespace=\"" << text.substr(from, to - from) << "\" schemaLocation=\"file://" << data
                << "/" << file << "\"/>\n";
        }
        xsd << "<xsd:element name=\"part\"><xsd:complexType><xsd:sequence><xsd:any namespace=\"##any\" "
               "processContents=\"strict\" minOccurs=\"0\" maxOccurs=\"unbounded\"/></xsd:sequence></xsd:complexType>"
               "</xsd:element>\n"
            << declarations << "</xsd:schema>\n";
        std::ofstream(dir / "part.xml") << "<t:part xmlns:t=\"urn:dgxio-test\"" << namespaces << ">" << content
                                        << "</t:part>\n";
    }
    const std::string cmd = "/usr/bin/xmllint --noout --nonet --schema '" + (dir / "part.xsd").string() + "' '" +
                            (dir / "part.xml").string() + "' > '" + (dir / "xmllint.log").string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream log(dir / "xmllint.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return rc == 0 ? std::string() : text.empty() ? std::string("/usr/bin/xmllint failed") : text;
}

} // namespace dgxtest
