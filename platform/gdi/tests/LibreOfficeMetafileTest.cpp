// Metafiles written by LibreOffice (a small drawing: filled shapes without outline, a hatch
// fill, text in several scripts after a Symbol bullet) play as LibreOffice renders them.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char kDrawing[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.graphics">
<office:styles>
 <draw:hatch draw:name="Cross" draw:style="double" draw:color="#0000c0" draw:distance="0.15cm" draw:rotation="0"/>
</office:styles>
<office:automatic-styles>
 <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="8cm" fo:page-height="5cm"
  fo:margin-top="0cm" fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm"/></style:page-layout>
 <style:style style:name="dp1" style:family="drawing-page"/>
 <style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:stroke="none"
  draw:fill="solid" draw:fill-color="#c00000"/></style:style>
 <style:style style:name="gr2" style:family="graphic"><style:graphic-properties draw:stroke="none"
  draw:fill="hatch" draw:fill-hatch-name="Cross" draw:fill-hatch-solid="false"/></style:style>
 <style:style style:name="gr3" style:family="graphic"><style:graphic-properties draw:stroke="none"
  draw:fill="none"/></style:style>
 <style:style style:name="P1" style:family="paragraph"><style:text-properties fo:font-size="14pt"
  fo:font-family="'Liberation Sans'"/></style:style>
 <style:style style:name="T1" style:family="text"><style:text-properties fo:font-family="Symbol"
  style:font-charset="x-symbol" fo:font-size="14pt"/></style:style>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"
 draw:style-name="dp1"/></office:master-styles>
<office:body><office:drawing><draw:page draw:name="p1" draw:master-page-name="Default">
 <draw:rect draw:style-name="gr1" svg:x="0.5cm" svg:y="0.5cm" svg:width="3cm" svg:height="1.5cm"/>
 <draw:ellipse draw:style-name="gr2" svg:x="4.5cm" svg:y="0.5cm" svg:width="3cm" svg:height="1.5cm"/>
 <draw:frame draw:style-name="gr3" svg:x="0.3cm" svg:y="2.3cm" svg:width="7.5cm" svg:height="2.5cm"><draw:text-box>
  <text:p text:style-name="P1"><text:span text:style-name="T1">&#xF0B7;</text:span> Привет Ελλάδα Çağ</text:p>
  <text:p text:style-name="P1">Łódź Šárka Ä</text:p>
 </draw:text-box></draw:frame>
</draw:page></office:drawing></office:body></office:document>
)";

// The drawing as LibreOffice writes it (EMF and WMF) and renders those files (PNG): three runs
// of the converter.
struct Converted {
    fs::path dir;
    bool ok = false;
    std::string why;
    ~Converted() { fs::remove_all(dir); }
};

void convert(Converted& r)
{
    {
        fs::remove_all(r.dir);
        fs::create_directories(r.dir / "png");
        std::ofstream(r.dir / "drawing.fodg") << kDrawing;
        auto run = [&](const std::string& args) {
            std::string cmd = "cd '" + r.dir.string() + "' && HOME='" + r.dir.string() + "' XDG_CONFIG_HOME='" + r.dir.string() +
                              "' /usr/bin/timeout 180 /usr/bin/soffice --headless " + args + " >/dev/null 2>&1";
            return std::system(cmd.c_str()) == 0;
        };
        if (!run("--convert-to emf drawing.fodg") || !run("--convert-to wmf drawing.fodg")) {
            r.why = "LibreOffice could not write the metafiles here";
            return;
        }
        fs::rename(r.dir / "drawing.wmf", r.dir / "drawing-wmf.wmf");
        if (!run("--convert-to png --outdir png drawing.emf drawing-wmf.wmf")) {
            r.why = "LibreOffice could not render the metafiles here";
            return;
        }
        r.ok = fs::exists(r.dir / "png/drawing.png") && fs::exists(r.dir / "png/drawing-wmf.png");
        if (!r.ok)
            r.why = "LibreOffice wrote no PNG here";
    }
}

std::vector<BYTE> readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An image as rows of colours, cut to the box of its ink (what is not near white).
struct Ink {
    int w = 0, h = 0;
    std::vector<COLORREF> px;
    COLORREF at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
};

Ink inkOf(HDC dc, int w, int h)
{
    auto inked = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 600; };
    int l = w, t = h, r = -1, b = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (inked(GetPixel(dc, x, y))) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    Ink ink;
    if (r < l)
        return ink;
    ink.w = r - l + 1;
    ink.h = b - t + 1;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            ink.px.push_back(GetPixel(dc, x, y));
    return ink;
}

// Share of 6x6-pixel blocks whose average colours differ markedly (anti-aliasing, hinting and
// line placement differ between the renderers; misdrawn shapes, outlines and text do not hide).
double differingBlocks(const Ink& a, const Ink& b)
{
    const int n = 6;
    int w = std::min(a.w, b.w), h = std::min(a.h, b.h), blocks = 0, differ = 0;
    for (int by = 0; by + n <= h; by += n)
        for (int bx = 0; bx + n <= w; bx += n) {
            int sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0};
            for (int y = by; y < by + n; ++y)
                for (int x = bx; x < bx + n; ++x) {
                    COLORREF p = a.at(x, y), q = b.at(x, y);
                    sa[0] += GetRValue(p), sa[1] += GetGValue(p), sa[2] += GetBValue(p);
                    sb[0] += GetRValue(q), sb[1] += GetGValue(q), sb[2] += GetBValue(q);
                }
            int d = 0;
            for (int k = 0; k < 3; ++k)
                d += std::abs(sa[k] - sb[k]) / (n * n);
            ++blocks;
            differ += d > 120;
        }
    return blocks ? double(differ) / blocks : 1.0;
}

// Where the first text line starts (below the shapes, after a blank band) and what its first
// character (the bullet) looks like: its left edge, its ink, and the height of its ink's centre.
struct LineStart {
    int left = -1, ink = 0;
    double centre = 0;
};

LineStart lineStart(const Ink& im)
{
    auto inked = [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 600; };
    auto blankRow = [&](int y) {
        for (int x = 0; x < im.w; ++x)
            if (inked(im.at(x, y)))
                return false;
        return true;
    };
    int y = 0;
    while (y < im.h && !blankRow(y))
        ++y; // the shapes
    while (y < im.h && blankRow(y))
        ++y;
    int top = y;
    while (y < im.h && !blankRow(y))
        ++y;
    int bottom = std::min(y, top + 19); // one line of 14-point text, when lines touch
    LineStart ls;
    for (int x = 0; x < im.w && ls.left < 0; ++x)
        for (int r = top; r < bottom; ++r)
            if (inked(im.at(x, r)))
                ls.left = x;
    if (ls.left < 0)
        return ls;
    double sum = 0;
    for (int x = ls.left; x < std::min(im.w, ls.left + 8); ++x)
        for (int r = top; r < bottom; ++r)
            if (inked(im.at(x, r))) {
                ++ls.ink;
                sum += r - top;
            }
    ls.centre = sum / ls.ink;
    return ls;
}

void compareWithLibreOffice(const Converted& c, const std::string& name)
{
    std::vector<BYTE> bytes = readFile(c.dir / (name == "emf" ? "drawing.emf" : "drawing-wmf.wmf"));
    HENHMETAFILE emf = nullptr;
    if (name == "emf") {
        emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    } else {
        // A placeable header: key, handle, bounding box, units per inch, reserved, checksum.
        ASSERT_GT(bytes.size(), 22u);
        auto word = [&](size_t o) { return static_cast<int>(bytes[o] | bytes[o + 1] << 8); };
        int inch = word(14), wide = word(10) - word(6), high = word(12) - word(8);
        ASSERT_GT(inch, 0);
        METAFILEPICT mfp{MM_ANISOTROPIC, wide * 2540 / inch, high * 2540 / inch, nullptr};
        emf = SetWinMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data(), nullptr, &mfp);
    }
    ASSERT_NE(emf, nullptr);
    ENHMETAHEADER h{};
    ASSERT_GT(GetEnhMetaFileHeader(emf, sizeof h, &h), 0u);
    // The picture at 96 dpi, as LibreOffice renders it.
    int w = (h.rclFrame.right - h.rclFrame.left) * 96 / 2540, ht = (h.rclFrame.bottom - h.rclFrame.top) * 96 / 2540;
    ASSERT_GT(w, 100);
    HDC dc = CreateCompatibleDC(nullptr);
    HDC ic = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    HBITMAP bm = CreateCompatibleBitmap(ic, w, ht);
    DeleteDC(ic);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT all{0, 0, w, ht};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(PlayEnhMetaFile(dc, emf, &all));
    Ink ours = inkOf(dc, w, ht);

    std::string png = (c.dir / "png" / (name == "emf" ? "drawing.png" : "drawing-wmf.png")).string();
    HBITMAP ref = GdiLoadBitmapPng(png.c_str());
    ASSERT_NE(ref, nullptr);
    BITMAP info{};
    GetObject(ref, sizeof info, &info);
    HDC rdc = CreateCompatibleDC(dc);
    HGDIOBJ rold = SelectObject(rdc, ref);
    Ink theirs = inkOf(rdc, info.bmWidth, info.bmHeight);

    ASSERT_GT(ours.w, 0);
    EXPECT_NEAR(ours.w, theirs.w, 8);
    EXPECT_NEAR(ours.h, theirs.h, 8);
    EXPECT_LE(differingBlocks(ours, theirs), 0.06) << name;
    // The text starts with the Symbol bullet, a dot in the middle of the line.
    LineStart a = lineStart(ours), b = lineStart(theirs);
    EXPECT_NEAR(a.left, b.left, 3) << name;
    EXPECT_NEAR(a.centre, b.centre, 2.5) << name;
    EXPECT_GT(a.ink, b.ink / 2) << name;
    EXPECT_LT(a.ink, b.ink * 2) << name;
    // The filled rectangle has no outline: its corner is its fill, as LibreOffice draws it.
    EXPECT_EQ(ours.at(1, 1), RGB(0xC0, 0, 0)) << name;
    if (::testing::Test::HasFailure()) {
        fs::copy_file(png, fs::temp_directory_path() / ("qv_gdi_lo_peer_theirs_" + name + ".png"),
                      fs::copy_options::overwrite_existing);
        GdiSaveDCPng(dc, (fs::temp_directory_path() / ("qv_gdi_lo_peer_ours_" + name + ".png")).c_str());
        ADD_FAILURE() << "compare the images qv_gdi_lo_peer_*_" << name << ".png in " << fs::temp_directory_path();
    }
    SelectObject(rdc, rold);
    DeleteDC(rdc);
    DeleteObject(ref);
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
    DeleteEnhMetaFile(emf);
}

TEST(LibreOfficeMetafile, PlaysAsLibreOfficeRendersIt)
{
    if (!fs::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice (/usr/bin/soffice) not installed";
    Converted c;
    c.dir = fs::temp_directory_path() / ("qv_gdi_lo_peer_" + std::to_string(::getpid()));
    convert(c);
    if (!c.ok)
        GTEST_SKIP() << c.why;
    for (const char* name : {"emf", "wmf"}) {
        SCOPED_TRACE(name);
        compareWithLibreOffice(c, name);
    }
}

} // namespace
