// The adjust-value converters: the stated examples, the line-callout rule computed here, the
// round trip of every row, and the guide names against the public preset geometry file.
#include "shared/dgxio/tables/Converters.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/tables/tests/TableData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>

using namespace dgxtest;
using dgxio::Guide;
using dgxio::PresetGeometry;
namespace cnv = dgxio::cnv;

namespace {

PresetGeometry exported(std::int32_t type, std::vector<std::int32_t> adj)
{
    PresetGeometry g;
    for (std::size_t i = 0; i < adj.size(); ++i)
        g.adjust.push_back({static_cast<std::int32_t>(i), adj[i]});
    auto row = cnv::p2x::shapes().find(type);
    EXPECT_TRUE(row) << type;
    if (row) {
        EXPECT_TRUE(row->convert_all(g, 0));
    }
    return g;
}

PresetGeometry imported(const std::string& preset_name, std::vector<Guide> guides)
{
    PresetGeometry g;
    g.adjust.assign(10, {-1, 0});
    g.guides = std::move(guides);
    auto row = cnv::x2p::shapes().find(preset(preset_name));
    EXPECT_TRUE(row) << preset_name;
    if (row)
        row->convert_all(g, 1);
    return g;
}

std::vector<Guide> guides(std::initializer_list<std::pair<const char16_t*, std::int32_t>> l)
{
    std::vector<Guide> out;
    for (auto [n, v] : l)
        out.push_back({n, {}, v});
    return out;
}

TEST(Converters, TableSizes)
{
    auto count = [](const cnv::MAP& m) {
        std::size_t steps = 0;
        for (const auto& [k, row] : m.rows())
            steps += static_cast<const cnv::SHAPE*>(row.get())->steps().size();
        return std::pair{m.size(), steps};
    };
    EXPECT_EQ(count(cnv::p2x::shapes()), (std::pair<std::size_t, std::size_t>{69, 184}));
    EXPECT_EQ(count(cnv::x2p::shapes()), (std::pair<std::size_t, std::size_t>{64, 163}));
    EXPECT_FALSE(cnv::p2x::shapes().find(1));
    EXPECT_FALSE(cnv::x2p::shapes().find(preset("rect")));
}

TEST(Converters, CalcRoundsHalfUpAndClampsMaximumFirst)
{
    cnv::p2x::CALCULATED c(0, 4.62963, 0, 0, 100000, u"adj");
    EXPECT_EQ(c.calc(10800), 50000);
    EXPECT_EQ(c.calc(21600), 100000);
    EXPECT_EQ(c.calc(30000), 100000);
    EXPECT_EQ(c.calc(-5), 0);
    cnv::x2p::CALCULATED unit(0, 1, 0, -1e9, 1e9, u"adj");
    EXPECT_EQ(unit.calc(2.5), 3);
    EXPECT_EQ(unit.calc(-2.5), -2);
    cnv::x2p::CALCULATED crossed(0, 1, 0, 500, 100, u"adj");
    for (double x : {-1000.0, 0.0, 300.0, 1000.0})
        EXPECT_EQ(crossed.calc(x), 500);
}

TEST(Converters, StatedExamples)
{
    EXPECT_EQ(exported(2, {3600}).guides, guides({{u"adj", 16667}}));
    EXPECT_EQ(imported("roundRect", guides({{u"adj", 16667}})).adjust[0], (dgxio::AdjustValue{0, 3600}));
    EXPECT_EQ(exported(13, {16200, 5400}).guides, guides({{u"adj1", 50000}, {u"adj2", 25000}}));
    EXPECT_EQ(exported(41, {-8280, 24300, -1800, 4050}).guides,
              guides({{u"adj1", 112500}, {u"adj2", -38333}, {u"adj3", 18750}, {u"adj4", -8333}}));
    EXPECT_EQ(exported(44, {-8280, 24300, -1800, 4050}).guides,
              guides({{u"adj1", 18750}, {u"adj2", -8333}, {u"adj3", 112500}, {u"adj4", -38333}}));
    EXPECT_EQ(exported(183, {0}).guides, guides({{u"adj", 12500}}));
    EXPECT_EQ(exported(96, {17520}).guides, guides({{u"adj", 4653}}));
    EXPECT_EQ(exported(96, {15510}).guides, guides({{u"adj", -4653}}));
    for (std::int32_t t : {17, 62})
        EXPECT_EQ(exported(t, {0, 0}).guides.at(2), (Guide{u"adj3", {}, 16667}));
    EXPECT_EQ(exported(9, {5400}).guides.at(1), (Guide{u"vf", {}, 115470}));
    EXPECT_EQ(imported("star4", guides({{u"adj", 12500}})).adjust[0].value, 8100);
    EXPECT_EQ(imported("wave", guides({{u"adj2", 0}})).adjust[1].value, 10800);
    EXPECT_EQ(imported("wave", guides({{u"adj2", 100000}})).adjust[1].value, 12960);
    // A missing guide leaves its slot as it was.
    auto lr = imported("leftRightArrow", guides({{u"adj2", 50000}}));
    EXPECT_EQ(lr.adjust[0], (dgxio::AdjustValue{0, 10800}));
    EXPECT_EQ(lr.adjust[1], (dgxio::AdjustValue{-1, 0}));
    // The first guide of a name is the one used.
    EXPECT_EQ(imported("roundRect", guides({{u"adj", 0}, {u"adj", 50000}})).adjust[0].value, 0);
    EXPECT_EQ(cnv::x2p::shapes().find(preset("wedgeRoundRectCallout"))->target(), 17);
    EXPECT_EQ(cnv::x2p::shapes().find(preset("callout1"))->target(), 41);
    EXPECT_EQ(cnv::p2x::shapes().find(178)->target(), preset("callout1"));
}

// An adjust value that the shape lacks writes no guide: the preset's own default then holds.
TEST(Converters, ExportSkipsAdjustValuesTheShapeLacks)
{
    auto g = exported(77, {3600, 5400}); // adj1 and adj3 read #3 and #2
    ASSERT_EQ(g.guides.size(), 2u);
    EXPECT_EQ(g.guides[0].name, u"adj2");
    EXPECT_EQ(g.guides[1].name, u"adj4");
    EXPECT_TRUE(exported(13, {}).guides.empty());
    // A constant guide is written whatever the adjust values.
    EXPECT_EQ(exported(17, {}).guides, guides({{u"adj3", 16667}}));
}

// Line callouts: 2n guides "adj1"...; plain and border ones swap each x, y pair, accent ones
// reverse the list; import rows pair the same slots and guides at 0.216.
TEST(Converters, LineCalloutRule)
{
    const std::pair<std::int32_t, const char*> rows[] = {
        {41, "callout1"}, {42, "callout2"}, {43, "callout3"}, {44, "accentCallout1"},
        {45, "accentCallout2"}, {46, "accentCallout3"}, {47, "borderCallout1"}, {48, "borderCallout2"},
        {49, "borderCallout3"}, {50, "accentBorderCallout1"}, {51, "accentBorderCallout2"},
        {52, "accentBorderCallout3"}, {178, "callout1"}, {179, "accentCallout1"},
        {180, "borderCallout1"}, {181, "accentBorderCallout1"}};
    for (auto [type, name] : rows) {
        SCOPED_TRACE(name);
        std::string p = name;
        int n = (p.back() - '0') + 1;
        bool accent = p.rfind("accent", 0) == 0;
        std::vector<std::int32_t> adj;
        for (int i = 0; i < 2 * n; ++i)
            adj.push_back(1000 * (i + 1)); // 4.62963 x 1000k is exact enough to tell them apart
        auto g = exported(type, adj);
        EXPECT_EQ(cnv::p2x::shapes().find(type)->target(), preset(p));
        ASSERT_EQ(g.guides.size(), static_cast<std::size_t>(2 * n));
        std::vector<Guide> back;
        for (int j = 1; j <= 2 * n; ++j) {
            int src = accent ? 2 * n - j : (j % 2 ? j : j - 2);
            auto expect = static_cast<std::int32_t>(std::floor(adj[src] * 4.62963 + 0.5));
            EXPECT_EQ(g.guides[j - 1], (Guide{u"adj" + u16(std::to_string(j)), {}, expect})) << j;
        }
        if (type >= 178)
            continue;
        auto im = imported(p, g.guides);
        EXPECT_EQ(cnv::x2p::shapes().find(preset(p))->target(), type);
        for (int i = 0; i < 2 * n; ++i)
            EXPECT_NEAR(im.adjust[i].value, adj[i], 1) << i;
    }
}

// Each export row, taken back through the import row of its preset, gives the shape type that
// exported it and its adjust values within one unit, save the stated asymmetries.
TEST(Converters, RoundTripEveryRow)
{
    const std::map<std::int32_t, std::int32_t> other_type = {{62, 17}, {178, 41}, {179, 44}, {180, 47}, {181, 50}};
    for (const auto& [type, row] : cnv::p2x::shapes().rows()) {
        SCOPED_TRACE(type);
        auto back = cnv::x2p::shapes().find(row->target());
        ASSERT_TRUE(back);
        auto it = other_type.find(type);
        EXPECT_EQ(back->target(), it == other_type.end() ? type : it->second);
        // Values well inside every row's range, each distinct.
        std::vector<std::int32_t> adj = {5400, 4000, 3000, 6000, 2000, 7000, 1000, 8000};
        if (type == 96)
            adj[0] = 17000;
        if (type == 183)
            adj[0] = 5000;
        if (type == 64 || type == 188)
            adj = {1000, 10000};
        if (type == 65)
            adj[0] = 16000;
        if (type == 53 || type == 54 || type == 107 || type == 108)
            adj = {5400, type == 54 || type == 108 ? 16000 : 5000, type == 108 ? 2000 : 18000};
        if (type >= 77 && type <= 82)
            adj = {type == 78 || type == 80 ? 14000 : 7000, 5400, type == 78 || type == 80 ? 16000 : 3000, 7200};
        if (type == 87 || type == 88)
            adj = {1800, 10800};
        auto g = exported(type, adj);
        PresetGeometry im;
        im.adjust.assign(10, {-1, 0});
        im.guides = g.guides;
        back->convert_all(im, 1);
        for (const auto& a : im.adjust) {
            if (a.index < 0)
                continue;
            int tolerance = 1;
            if (type == 68 && a.index == 1)
                tolerance = 110; // upArrow imports at 10682 where it exports at 10800
            if ((type == 61 || type == 106) && a.index == 0)
                tolerance = 50; // wedgeRect and cloud callouts import "adj1" at 0.21679, not 0.216
            EXPECT_NEAR(a.value, adj[static_cast<std::size_t>(a.index)], tolerance) << "slot " << a.index;
        }
    }
}

// Every guide that a row reads or writes is an adjust guide of its preset in the public file.
TEST(Converters, GuideNamesExistInThePresetFile)
{
    const auto& av = preset_av_lists();
    ASSERT_GT(av.size(), 100u) << "presetShapeDefinitions.xml not read";
    auto check = [&](const cnv::MAP& m, bool by_type) {
        for (const auto& [key, row] : m.rows()) {
            auto p = by_type ? row->target() : key;
            std::string name(dgxio::HELPER::preset_name(p).begin(), dgxio::HELPER::preset_name(p).end());
            SCOPED_TRACE(name);
            auto it = av.find(name);
            if (name == "upArrow") // the public file has no upArrow
                continue;
            ASSERT_NE(it, av.end());
            for (const auto& step : static_cast<const cnv::SHAPE*>(row.get())->steps()) {
                std::u16string g;
                if (auto* c = dynamic_cast<const cnv::BCalc*>(step.get()))
                    g = c->name();
                else
                    continue; // "vf" and "adj3" constants: checked below
                EXPECT_TRUE(it->second.count(std::string(g.begin(), g.end()))) << std::string(g.begin(), g.end());
            }
        }
    };
    check(cnv::p2x::shapes(), true);
    check(cnv::x2p::shapes(), false);
    // The constant guides are the presets' own defaults.
    EXPECT_EQ(av.at("hexagon").at("vf"), 115470);
    EXPECT_EQ(av.at("wedgeRoundRectCallout").at("adj3"), 16667);
}

TEST(Converters, FindFromManyThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                auto row = cnv::p2x::shapes().find(2);
                auto copy = row;
                ASSERT_TRUE(copy);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(exported(2, {3600}).guides, guides({{u"adj", 16667}}));
}

} // namespace
