// The VML style, text box property and measure parsers and printers.
#include "shared/dgxio/vml/Parsers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <cmath>
#include <locale.h>
#include <numbers>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the address sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__;
// either one turns the leak checker calls on.
#define DGX_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DGX_LSAN 1
#endif
#ifdef DGX_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Empty without the sanitizer, so callers need no conditionals. Each call must be paired with
// lsan_enable, or later leaks on this thread go unreported.
void lsan_disable()
{
#ifdef DGX_LSAN
    __lsan_disable();
#endif
}
void lsan_enable()
{
#ifdef DGX_LSAN
    __lsan_enable();
#endif
}

using dgxio::Measure;

// The text starts with position, yet the printed form starts with width: the printer uses its own
// fixed order. Bare numbers keep the unit none and print without a suffix, so z-index 1 comes back
// as 1.00.
TEST(VmlStyle, ReadsTheCommonShapeStyle)
{
    dgxio::VmlStyleRecord s;
    dgxio::parse_vml_style(u"position:absolute;margin-left:0;margin-top:0;width:100pt;height:50pt;z-index:1", s);
    EXPECT_EQ(s.position, 1);
    EXPECT_EQ(s.margin_left, Measure::of(0, Measure::none));
    EXPECT_EQ(s.margin_top, Measure::of(0, Measure::none));
    EXPECT_EQ(s.width, Measure::of(100, Measure::pt));
    EXPECT_EQ(s.height, Measure::of(50, Measure::pt));
    EXPECT_EQ(s.z_index, Measure::of(1, Measure::none));
    EXPECT_EQ(dgxio::print_vml_style(s),
              u"width:100.00pt;height:50.00pt;margin-left:0.00;margin-top:0.00;position:absolute;z-index:1.00;");
}

TEST(VmlStyle, EdgeCasesOfValues)
{
    struct Case {
        const char16_t* text;
        std::u16string printed;
    };
    // A space after the colon or before a name makes the entry set nothing, and keywords are
    // case-sensitive. An fd value counts 65536ths of a degree: 5898240 / 65536 = 90. An unknown
    // word such as x is skipped and its neighbours survive, whereas @ leaves even the width before
    // it unset.
    const Case cases[] = {
        {u"left: 10pt", u""},
        {u"rotation:5898240fd", u"rotation:90.00;"},
        {u"rotation:45", u"rotation:45.00;"},
        {u"mso-position-horizontal:center", u"mso-position-horizontal:center;"},
        {u"mso-position-horizontal:Center", u""},
        {u"width:auto", u"width:auto;"},
        {u"visibility:hidden", u"visibility:hidden;"},
        {u"mso-wrap-edited:f", u""},
        {u"mso-wrap-edited:false;flip:yx", u"flip:yx;mso-wrap-edited:false;"},
        {u"width:10pt;@;height:5pt", u""},
        {u"width:1in;x;height:2mm", u"width:1.00in;height:2.00mm;"},
        {u"top:3px;mso-position-vertical-relative:line;mso-width-percent:400", u"top:3.00px;mso-position-vertical-relative:line;mso-width-percent:400.00;"},
        {u" width:3pt", u""},
    };
    for (const Case& c : cases) {
        dgxio::VmlStyleRecord s;
        dgxio::parse_vml_style(c.text, s);
        EXPECT_EQ(dgxio::print_vml_style(s), c.printed) << std::string(c.printed.begin(), c.printed.end());
    }
    // The record holds radians although the text and the printed form use degrees. The second
    // parse reuses the record and replaces the first rotation.
    dgxio::VmlStyleRecord s;
    dgxio::parse_vml_style(u"rotation:5898240fd", s);
    EXPECT_DOUBLE_EQ(*s.rotation, std::numbers::pi / 2);
    dgxio::parse_vml_style(u"rotation:45", s);
    EXPECT_DOUBLE_EQ(*s.rotation, std::numbers::pi / 4);
}

TEST(VmlMeasures, ListsAndPrinting)
{
    struct Case {
        const char16_t* text;
        std::vector<Measure> want;
    };
    // The space in "2pt, 3pt" turns the second measure into a bare 0 but still leaves two entries.
    // A character no token reader knows, as in "2pt$", empties the whole result, including the
    // valid 2pt.
    const Case cases[] = {
        {u"2pt,3pt", {Measure::of(2, Measure::pt), Measure::of(3, Measure::pt)}},
        {u"2pt", {Measure::of(2, Measure::pt)}},
        {u"2pt, 3pt", {Measure::of(2, Measure::pt), Measure::of(0, Measure::none)}},
        {u"-1.5cm,.5%", {Measure::of(-1.5, Measure::cm), Measure::of(0.5, Measure::percent)}},
        {u"2pt$", {}},
    };
    for (const Case& c : cases) {
        std::vector<Measure> got;
        dgxio::parse_measures(c.text, got);
        EXPECT_EQ(got, c.want);
    }
    EXPECT_EQ(dgxio::print_measures({Measure::of(2, Measure::pt), Measure::of(2, Measure::pt)}), u"2.00pt,2.00pt");
    EXPECT_EQ(dgxio::print_measure(Measure{}), u"");
    // An inch is 72 points; a bare number has no length unit and so gives no value in points.
    EXPECT_EQ(*Measure::of(1, Measure::in).points(), 72.0);
    EXPECT_FALSE(Measure::of(1, Measure::none).points());
}

TEST(VmlTextboxProps, ReadsItsOwnVocabulary)
{
    dgxio::TextboxPropsRecord r;
    // The leading # of the next text box is dropped. Unlike the shape style's rotation, mso-rotate
    // stays in degrees. The layout-flow entry must not touch its alt counterpart, which is checked
    // last.
    dgxio::parse_textbox_props(
        u"mso-next-textbox:#_x0000_s1026;mso-fit-shape-to-text:t;layout-flow:vertical-ideographic;"
        u"v-text-anchor:bottom-center-baseline;mso-rotate:90;direction:rtl;mso-fit-text-to-shape:false",
        r);
    EXPECT_EQ(r.next_textbox, u"_x0000_s1026");
    EXPECT_EQ(r.fit_shape_to_text, true);
    EXPECT_EQ(r.fit_text_to_shape, false);
    EXPECT_EQ(r.layout_flow, 2);
    EXPECT_EQ(r.v_text_anchor, 9);
    EXPECT_EQ(r.rotate, 90.0);
    EXPECT_EQ(r.direction, 1);
    EXPECT_FALSE(r.layout_flow_alt);
}

// A locale whose decimal sign is a comma, when the machine has one.
struct CommaLocale {
    locale_t loc = nullptr;
    locale_t previous = nullptr;
    CommaLocale()
    {
        // Only the numeric category is replaced, and newlocale returns null for a locale that is
        // not installed, which moves on to the next name.
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8"})
            if ((loc = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr))))
                break;
        if (!loc)
            loc = compiled();
        // uselocale affects the calling thread alone, so other threads keep their decimal sign.
        if (loc)
            previous = uselocale(loc);
    }
    // German compiled once into the user's cache (compiling takes seconds), when the locale
    // sources are there.
    static locale_t compiled()
    {
        namespace fs = std::filesystem;
        // Without both the compiler and the German source there is nothing to build, and the test
        // using this is skipped.
        if (!fs::exists("/usr/bin/localedef") || !fs::exists("/usr/share/i18n/locales/de_DE"))
            return nullptr;
        const char* home = std::getenv("HOME");
        const char* cache = std::getenv("XDG_CACHE_HOME");
        // A non-empty XDG_CACHE_HOME wins, then .cache under HOME, then /tmp/.cache when neither
        // is set.
        fs::path root = cache && *cache ? fs::path(cache) : fs::path(home ? home : "/tmp") / ".cache";
        fs::path dir = root / "orvanta" / "locale";
        std::error_code ec;
        // LC_NUMERIC inside the finished directory marks a usable build, which later runs take as
        // it is.
        if (!fs::exists(dir / "de_DE.UTF-8" / "LC_NUMERIC")) {
            // The process id keeps parallel runs out of each other's half-written output.
            fs::path work = root / "orvanta" / ("locale-" + std::to_string(::getpid()));
            fs::create_directories(work, ec);
            std::string command = "/usr/bin/localedef -i de_DE -f UTF-8 " + (work / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
            if (std::system(command.c_str()) == 0) {
                fs::create_directories(dir, ec);
                // Moving the finished directory into place means no reader sees a partial locale.
                // If another process got there first, the rename fails into ec and that process's
                // build is used.
                fs::rename(work / "de_DE.UTF-8", dir / "de_DE.UTF-8", ec);
            }
            fs::remove_all(work, ec);
        }
        // glibc keeps the search path of LOCPATH for good: not a leak of ours.
        lsan_disable();
        ::setenv("LOCPATH", dir.c_str(), 1);
        locale_t made = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        ::unsetenv("LOCPATH");
        lsan_enable();
        return made;
    }
    ~CommaLocale()
    {
        // The previous locale has to be back in force before the free, because freeing a locale
        // still in use is undefined. With no locale found, nothing was switched.
        if (loc) {
            uselocale(previous);
            freelocale(loc);
        }
    }
};

TEST(VmlNumbers, PointWhateverTheLocale)
{
    CommaLocale comma;
    if (!comma.loc)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Proves the premise first: under a locale with a point, the checks below would pass without
    // testing anything.
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 2.5);
    ASSERT_EQ(std::string(printed), "2,5") << "the locale in force has a decimal comma";
    dgxio::VmlStyleRecord s;
    // A read that followed the thread's locale would stop at the point and give 100 instead of
    // 100.5.
    dgxio::parse_vml_style(u"width:100.5pt", s);
    EXPECT_EQ(s.width.value, 100.5);
    // The printing half of the check: a locale-bound printer would give 100,00pt here.
    s.width.value = 100;
    EXPECT_EQ(dgxio::print_vml_style(s), u"width:100.00pt;");
}

} // namespace
