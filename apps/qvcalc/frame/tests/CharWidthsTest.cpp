// Texts measured from a font's table of character widths against the DC's own measurement, and
// numbers fitted to widths with the table against numbers fitted by measuring: over faces,
// sizes, styles, mappings and text settings, the same extents, widths and digits.
#include "apps/qvcalc/frame/CharWidths.h"

#include "apps/qvcalc/frame/TextFitting.h"
#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

struct DcCase {
    const char* name;
    bool printer;
    std::function<void(HDC)> set; // the mapping or text settings
};

const DcCase kDcs[] = {
    {"screen", false, [](HDC) {}},
    {"printer", true, [](HDC) {}},
    // A print preview scales printer pixels down to the screen: widths no longer add up.
    {"printer scaled 3/7", true,
     [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 700, 700, nullptr);
         SetViewportExtEx(dc, 300, 300, nullptr);
     }},
    {"screen scaled 5/2", false,
     [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 200, 200, nullptr);
         SetViewportExtEx(dc, 500, 500, nullptr);
     }},
    {"screen scaled 1001/1000", false,
     [](HDC dc) {
         SetMapMode(dc, MM_ANISOTROPIC);
         SetWindowExtEx(dc, 1000, 1000, nullptr);
         SetViewportExtEx(dc, 1001, 1001, nullptr);
     }},
    {"character extra", false, [](HDC dc) { SetTextCharacterExtra(dc, 3); }},
    {"right-to-left reading", false, [](HDC dc) { SetTextAlign(dc, TA_RTLREADING); }},
};

struct FontCase {
    const char16_t* face;
    int height;
    int width;
    int weight;
    bool italic;
};

const FontCase kFonts[] = {
    {u"Arial", -13, 0, 400, false},          {u"Arial", -16, 0, 700, false},
    {u"Times New Roman", -11, 0, 400, true}, {u"Courier New", -15, 0, 400, false},
    {u"Calibri", -83, 0, 400, false},        {u"Arial", -20, 7, 400, false},
    {u"Symbol", -14, 0, 400, false},         {u"Arial", 9, 0, 400, false},
};

const char16_t* const kTexts[] = {
    u"0",
    u"1250000.25",
    u"-1.25E+06",
    u"Item 62500-12",
    u"Gr\u00f6\u00dfe \u00e9t\u00e9 \u00c5ngstr\u00f6m",
    u"a\tb",
    u"\u0394\u03b5\u03bb\u03c4\u03b1",            // Greek: outside the table
    u"e\u0301t\u00e9",                              // a combining mark
    u"\u0645\u0631\u062d\u0628\u0627",              // right-to-left script
    u"x\U0001F600y",                                // a surrogate pair
    u"\u4e2d\u6587 12",                             // a fallback face
    u"iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", // 63: the longest summed
    u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW 78",
    u"",
};

// Runs body for each DC kind and font, the font selected.
void ForEachDcAndFont(const std::function<void(HDC, const std::string&)>& body)
{
    for (const DcCase& d : kDcs) {
        HDC dc = d.printer ? CreateDCW(u"winspool", u"PDF Printer", nullptr, nullptr) : CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr) << d.name;
        d.set(dc);
        for (const FontCase& f : kFonts) {
            LOGFONTW lf{};
            lf.lfHeight = f.height;
            lf.lfWidth = f.width;
            lf.lfWeight = f.weight;
            lf.lfItalic = f.italic;
            lf.lfCharSet = 1;
            lf.lfQuality = 5;
            std::u16string(f.face).copy(lf.lfFaceName, 31);
            HFONT font = CreateFontIndirectW(&lf);
            ASSERT_NE(font, nullptr);
            HGDIOBJ old = SelectObject(dc, font);
            const std::u16string face(f.face);
            body(dc, std::string(d.name) + ", " + std::string(face.begin(), face.end()) + " " +
                         std::to_string(f.height) + "/" + std::to_string(f.width) + "/" + std::to_string(f.weight) +
                         (f.italic ? " italic" : ""));
            SelectObject(dc, old);
            DeleteObject(font);
        }
        DeleteDC(dc);
    }
}

TEST(CharWidths, ExtentsAndWidthsAreTheDCsOwn)
{
    ForEachDcAndFont([](HDC dc, const std::string& where) {
        CSCharWidths widths(dc);
        // Twice: the second time every character's width comes from the table.
        for (int round = 0; round < 2; ++round) {
            for (const char16_t* t : kTexts) {
                const std::u16string text(t);
                SCOPED_TRACE(where + ": \"" + std::string(text.begin(), text.end()) + "\"");
                std::vector<INT> expectedEnds(text.size() + 1, -7), ends(text.size() + 1, -7);
                SIZE expected{}, size{};
                const BOOL ok = GetTextExtentExPointW(dc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), -1,
                                                      nullptr, expectedEnds.data(), &expected);
                ASSERT_EQ(widths.Extents(text, ends.data(), size), ok != FALSE);
                EXPECT_EQ(size.cx, expected.cx);
                EXPECT_EQ(size.cy, expected.cy);
                EXPECT_EQ(ends, expectedEnds);
                SIZE whole{};
                GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), &whole);
                EXPECT_EQ(widths.Width(text), text.empty() ? 0 : whole.cx);
            }
        }
    });
}

TEST(CharWidths, NumbersFitAsWhenMeasured)
{
    const double values[] = {1.0 / 3.0,    1250000.25, -600.25, 9.99999999999999, 999999.5, 1e20,
                             1.5e-7,       -0.000123,  123456789012345.0, 6.02214076e23, 0.125, -2.5,
                             std::numeric_limits<double>::infinity(), std::nan("")};
    ForEachDcAndFont([&](HDC dc, const std::string& where) {
        CSCharWidths widths(dc);
        for (double v : values) {
            std::u16string whole;
            const int widest = FitNumberToWidth(whole, dc, 100000, v);
            for (int width = -1; width <= widest + 2; ++width) {
                SCOPED_TRACE(where + ": " + std::to_string(v) + " in " + std::to_string(width));
                std::u16string measured = u"x", summed = u"y";
                EXPECT_EQ(FitNumberToWidth(summed, dc, width, v, &widths), FitNumberToWidth(measured, dc, width, v));
                EXPECT_EQ(summed, measured);
            }
        }
    });
}

} // namespace
