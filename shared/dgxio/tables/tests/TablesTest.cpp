// The code maps, shape-type and preset maps, shapetype references and colour tables, checked
// through the rules and relations they follow and against outside references.
#include "shared/dgxio/tables/Tables.h"
#include "shared/dgxio/tables/tests/TableData.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

using namespace dgxtest;
using dgxio::CodeMap;

namespace {

// One map with the enumeration that its members belong to: the namespace number and type name are
// what literals() needs to count the members.
struct MapCase {
    const CodeMap* map;
    unsigned ns;
    const char* type;
};

// Each map runs between members of its enumeration and codes; forward and backward agree.
TEST(CodeMaps, BothDirectionsAgreeAndStayInTheirEnumeration)
{
    // ST_BorderType stands here twice because Word's border type feeds two maps, one for the
    // compound code and one for the dash code.
    const MapCase cases[] = {
        {&dgxio::dml_cap_codes, dml, "ST_LineCap"},
        {&dgxio::vml_endcap_codes, vml, "ST_StrokeEndCap"},
        {&dgxio::vml_join_codes, vml, "ST_StrokeJoinStyle"},
        {&dgxio::dml_compound_codes, dml, "ST_CompoundLine"},
        {&dgxio::vml_linestyle_codes, vml, "ST_StrokeLineStyle"},
        {&dgxio::border_compound_codes, vmlw, "ST_BorderType"},
        {&dgxio::dml_dash_codes, dml, "ST_PresetLineDashVal"},
        {&dgxio::border_dash_codes, vmlw, "ST_BorderType"},
        {&dgxio::dml_line_end_type_codes, dml, "ST_LineEndType"},
        {&dgxio::vml_arrow_type_codes, vml, "ST_StrokeArrowType"},
        {&dgxio::dml_line_end_width_codes, dml, "ST_LineEndWidth"},
        {&dgxio::dml_line_end_length_codes, dml, "ST_LineEndLength"},
        {&dgxio::vml_arrow_width_codes, vml, "ST_StrokeArrowWidth"},
        {&dgxio::vml_arrow_length_codes, vml, "ST_StrokeArrowLength"},
        {&dgxio::dml_pattern_codes, dml, "ST_PresetPatternVal"},
        {&dgxio::dml_path_fill_codes, dml, "ST_PathFillMode"},
        {&dgxio::dml_system_color_codes, dml, "ST_SystemColorVal"},
        {&dgxio::dml_scheme_color_codes, dml, "ST_SchemeColorVal"},
        {&dgxio::dml_scheme_index_codes, dml, "ST_ColorSchemeIndex"},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.type);
        // literals() gives an empty list when the type or the table file isn't found, so a count
        // of 0 means missing test data and ends the test before the range checks.
        auto count = static_cast<std::int32_t>(literals(c.ns, c.type).size());
        ASSERT_GT(count, 0);
        // Each direction holds one value a key. If two members shared a code, the backward map
        // would be one row shorter, and the loop below would fail for the member that lost its
        // place.
        EXPECT_EQ(c.map->forward_map().size(), c.map->backward_map().size()) << "a member or code repeats";
        for (auto [m, code] : c.map->forward_map().rows()) {
            EXPECT_GE(m, 1);
            EXPECT_LE(m, count);
            EXPECT_EQ(c.map->backward(code), m);
        }
        // Members run from 1 to count, so these are the nearest numbers outside on either side.
        EXPECT_FALSE(c.map->forward(0));
        EXPECT_FALSE(c.map->forward(count + 1));
    }
}

// Checks that different vocabularies meet in the same internal codes, since a line read from one
// format and written to another passes through them.
TEST(CodeMaps, LineCodesMeetAcrossVocabularies)
{
    // member() gives 0 for a literal it can't find, and 0 is no member, so a misspelt name in this
    // test shows up as a failed lookup.
    auto d = [](const char* t, const char* l) { return member(dml, t, l); };
    auto v = [](const char* t, const char* l) { return member(vml, t, l); };
    auto w = [](const char* l) { return member(vmlw, "ST_BorderType", l); };
    // The unequal doubles stand in opposite orders in DrawingML and VML.
    EXPECT_EQ(dgxio::dml_compound_codes.forward(d("ST_CompoundLine", "thickThin")), 2);
    EXPECT_EQ(dgxio::border_compound_codes.forward(w("thickThin")), 2);
    // Code 2 is thickThin in DrawingML and in Word borders but thinThick in VML, and code 3 is the
    // other way round. Matching VML to DrawingML by name would swap the two strokes.
    EXPECT_EQ(dgxio::vml_linestyle_codes.backward(2), v("ST_StrokeLineStyle", "thinThick"));
    EXPECT_EQ(dgxio::vml_linestyle_codes.backward(3), v("ST_StrokeLineStyle", "thickThin"));
    EXPECT_EQ(dgxio::dml_compound_codes.backward(3), d("ST_CompoundLine", "thinThick"));
    // Caps and joins.
    EXPECT_EQ(dgxio::dml_cap_codes.forward(d("ST_LineCap", "rnd")),
              dgxio::vml_endcap_codes.forward(v("ST_StrokeEndCap", "round")));
    EXPECT_EQ(dgxio::dml_cap_codes.forward(d("ST_LineCap", "flat")),
              dgxio::vml_endcap_codes.forward(v("ST_StrokeEndCap", "flat")));
    EXPECT_EQ(dgxio::vml_join_codes.forward(v("ST_StrokeJoinStyle", "miter")), 1);
    // Arrowheads: classic is triangle, block stealth, open arrow; oval and diamond cross over.
    const std::pair<const char*, const char*> heads[] = {
        {"classic", "triangle"}, {"block", "stealth"}, {"open", "arrow"}, {"oval", "oval"},
        {"diamond", "diamond"}, {"none", "none"}};
    // The names differ between the formats, so the pairs are matched by code: VML's classic and
    // DrawingML's triangle have to give the same number.
    for (auto [vl, dl] : heads)
        EXPECT_EQ(dgxio::vml_arrow_type_codes.forward(v("ST_StrokeArrowType", vl)),
                  dgxio::dml_line_end_type_codes.forward(d("ST_LineEndType", dl)))
            << vl;
    // The loop compares the two maps with each other; these lines fix the numbers themselves.
    // Diamond is 3 and oval 4, although oval comes first in the list above.
    EXPECT_EQ(dgxio::vml_arrow_type_codes.forward(v("ST_StrokeArrowType", "oval")), 4);
    EXPECT_EQ(dgxio::vml_arrow_type_codes.forward(v("ST_StrokeArrowType", "diamond")), 3);
    // Every DrawingML dash has a code of its own, so it comes back as itself.
    auto dashes = literals(dml, "ST_PresetLineDashVal");
    // A set keeps a repeated code once, so equal sizes at the end prove that no two dashes share a
    // code.
    std::set<std::int32_t> codes;
    for (const auto& l : dashes) {
        auto c = dgxio::dml_dash_codes.forward(d("ST_PresetLineDashVal", l.c_str()));
        ASSERT_TRUE(c) << l;
        codes.insert(*c);
        EXPECT_EQ(dgxio::dml_dash_codes.backward(*c), d("ST_PresetLineDashVal", l.c_str()));
    }
    EXPECT_EQ(codes.size(), dashes.size());
    EXPECT_EQ(dgxio::dml_dash_codes.forward(d("ST_PresetLineDashVal", "dashDot")), 8);
    EXPECT_EQ(dgxio::dml_dash_codes.forward(d("ST_PresetLineDashVal", "lgDashDot")), 9);
    // Word borders: none is -1; types neither map names are not found.
    EXPECT_EQ(dgxio::border_dash_codes.forward(w("none")), -1);
    // A border without a mapping gives an empty optional, which differs from none: that one is
    // found, with the code -1.
    for (const char* l : {"thick", "hairline", "wave", "doubleWave", "threeDEmboss"}) {
        EXPECT_FALSE(dgxio::border_dash_codes.forward(w(l))) << l;
        EXPECT_FALSE(dgxio::border_compound_codes.forward(w(l))) << l;
    }
}

TEST(CodeMaps, PatternGridAndGaps)
{
    auto p = [](const char* l) { return member(dml, "ST_PresetPatternVal", l); };
    EXPECT_EQ(dgxio::dml_pattern_codes.forward_map().size(), 48u);
    // With 48 rows in the map and each code from 0 to 47 found, the codes fill the range without
    // gaps; -1 and 48 then test both edges.
    for (std::int32_t n = 0; n < 48; ++n)
        EXPECT_TRUE(dgxio::dml_pattern_codes.backward(n)) << n;
    EXPECT_FALSE(dgxio::dml_pattern_codes.backward(-1));
    EXPECT_FALSE(dgxio::dml_pattern_codes.backward(48));
    for (const char* l : {"horz", "vert", "cross", "dnDiag", "upDiag", "diagCross"})
        EXPECT_FALSE(dgxio::dml_pattern_codes.forward(p(l))) << l;
    // The first column runs through the percentages, rows are eight apart.
    const char* pct[] = {"pct5", "pct10", "pct20", "pct25", "pct30", "pct40"};
    // The code is 8 * row + column. In column 0, pct30 stands in row 4 and has the code 32.
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(dgxio::dml_pattern_codes.forward(p(pct[r])), 8 * r);
    // The same formula in other columns: pct50 is row 0, column 1; zigZag is row 0, column 5;
    // solidDmnd is row 5, column 7, so 8 * 5 + 7 = 47, the last cell.
    EXPECT_EQ(dgxio::dml_pattern_codes.forward(p("pct50")), 1);
    EXPECT_EQ(dgxio::dml_pattern_codes.forward(p("zigZag")), 5);
    EXPECT_EQ(dgxio::dml_pattern_codes.forward(p("solidDmnd")), 47);
}

TEST(CodeMaps, PathFillAndColourGaps)
{
    for (std::int32_t m = 1; m <= 6; ++m)
        EXPECT_EQ(dgxio::dml_path_fill_codes.forward(m), m + 1);
    // Members 1 to 6 take the codes 2 to 7, which leaves 0 and 1 without a member.
    EXPECT_FALSE(dgxio::dml_path_fill_codes.backward(0));
    EXPECT_FALSE(dgxio::dml_path_fill_codes.backward(1));

    // The first 25 system colours map to their number less one, the last five to their own.
    for (std::int32_t m = 1; m <= 30; ++m)
        EXPECT_EQ(dgxio::dml_system_color_codes.forward(m), m <= 25 ? m - 1 : m) << m;
    // The jump in the numbering leaves a hole: member 25 has code 24 and member 26 has code 26, so
    // nothing leads back from 25.
    EXPECT_FALSE(dgxio::dml_system_color_codes.backward(25));
    EXPECT_EQ(dgxio::dml_system_color_codes.forward(member(dml, "ST_SystemColorVal", "hotLight")), 26);

    // A scheme colour and the scheme index of the same name meet in one slot.
    for (const auto& l : literals(dml, "ST_ColorSchemeIndex")) {
        // The two enumerations number their members independently, so the test goes by literal and
        // compares the slots, not the member numbers.
        auto slot = dgxio::dml_scheme_index_codes.forward(member(dml, "ST_ColorSchemeIndex", l));
        ASSERT_TRUE(slot) << l;
        EXPECT_EQ(slot, dgxio::dml_scheme_color_codes.forward(member(dml, "ST_SchemeColorVal", l))) << l;
    }
    // Covers all 17 slots, 0 to 16, including scheme colours whose names the index enumeration
    // lacks.
    for (std::int32_t m = 1; m <= 17; ++m)
        EXPECT_EQ(dgxio::dml_scheme_color_codes.forward(m), m - 1);
}

TEST(ShapetypeRefs, ResolveExactlyOrGiveRectangle)
{
    // Each key is rebuilt from its value below, which also proves that the numbers are written in
    // decimal without leading zeros.
    EXPECT_EQ(dgxio::shapetype_refs.size(), 128u);
    for (auto [key, type] : dgxio::shapetype_refs.rows())
        EXPECT_EQ(key, u"#_x0000_t" + dgxtest::u16(std::to_string(type)));
    EXPECT_EQ(dgxio::shapetype_from_ref(u"#_x0000_t202"), 202);
    EXPECT_EQ(dgxio::shapetype_from_ref(u"#_x0000_t4"), 4);
    // Some misses are well-formed references to types without a row, such as t8 and t20; others
    // differ by a leading zero, by case or by the missing "#". For t1 the result is 1 whether or
    // not a row exists.
    for (const char16_t* miss : {u"#_x0000_t1", u"#_x0000_t8", u"#_x0000_t04", u"#_X0000_T4", u"#_x0000_T4",
                                 u"_x0000_t4", u"", u"#_x0000_t20"})
        EXPECT_EQ(dgxio::shapetype_from_ref(miss), 1);
}

// The colours of CSS named colours, from python3-pil's table.
std::map<std::string, std::uint32_t> pil_colors(const std::set<std::string>& names)
{
    std::map<std::string, std::uint32_t> out;
    // Prints one line a name: the name with red, green and blue in decimal, or the name and "-"
    // when the library doesn't know it.
    std::string script = "/usr/bin/python3 -c \"import sys\nfrom PIL import ImageColor\n"
                         "for n in sys.argv[1:]:\n"
                         " try: print(n, '%d %d %d' % ImageColor.getrgb(n)[:3])\n"
                         " except ValueError: print(n, '-')\"";
    // The names become separate arguments of a shell command, so each has to be a single plain
    // word.
    for (const auto& n : names)
        script += " " + n;
    // The deleter runs pclose on every way out. Error output is dropped, so without Python or the
    // library no line arrives and the map stays empty, which callers take as "no reference
    // available".
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((script + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe)
        return out;
    char name[64];
    unsigned r, g, b;
    char line[160];
    // Only a line with all four fields counts; a "-" line stops after the name and is left out.
    // The width 63 leaves room for the terminating zero in name. Red goes into the lowest byte, as
    // in the tables: 0, 128, 128 becomes 0x808000.
    while (std::fgets(line, sizeof line, pipe.get()))
        if (std::sscanf(line, "%63s %u %u %u", name, &r, &g, &b) == 4)
            out[name] = r | g << 8 | b << 16;
    return out;
}

// Turns a preset colour literal into its CSS name: dkSeaGreen becomes darkSeaGreen and then
// darkseagreen. Spellings that differ only by the short prefix end up the same, so dkBlue and
// darkBlue both give darkblue.
std::string css_name(std::string n)
{
    for (auto [from, to] : {std::pair{"dk", "dark"}, {"lt", "light"}, {"med", "medium"}}) {
        std::string f = from;
        // The capital after the prefix shows that a new word starts there. In mediumBlue an "i"
        // follows "med", so the name isn't expanded a second time.
        if (n.rfind(f, 0) == 0 && n.size() > f.size() && std::isupper(static_cast<unsigned char>(n[f.size()])))
            n = to + n.substr(f.size());
    }
    // Lower-casing has to come last, because the prefix test above relies on the capitals.
    for (auto& c : n)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

TEST(Colors, PresetColoursAreCssSaveTwo)
{
    auto names = literals(dml, "ST_PresetColorVal");
    ASSERT_EQ(names.size(), 190u);
    EXPECT_EQ(dgxio::preset_colors.forward_map().size(), 190u);
    // Pure blue is 0x00FF0000 and not 0x000000FF, because red has the lowest byte and blue the
    // third.
    EXPECT_EQ(dgxio::preset_colors.forward(10), 0x00FF0000); // blue
    EXPECT_FALSE(dgxio::preset_colors.forward(0));
    EXPECT_FALSE(dgxio::preset_colors.forward(191));

    std::set<std::string> css;
    for (const auto& n : names)
        css.insert(css_name(n));
    auto pil = pil_colors(css);
    // The checks above need no outside reference and have run by now; only the comparison with CSS
    // is skipped.
    if (pil.empty())
        GTEST_SKIP() << "python3-pil is not installed";
    std::set<int> differ;
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto it = pil.find(css_name(names[i]));
        ASSERT_NE(it, pil.end()) << names[i];
        // The literals come in schema order, so position i is member i + 1.
        auto key = static_cast<std::int32_t>(i + 1);
        if (dgxio::preset_colors.forward(key) != static_cast<std::int32_t>(it->second))
            differ.insert(key);
    }
    // An exact set, so a third difference fails, and so does a table changed to match CSS. Both
    // entries differ in blue alone: CSS has 8FBC8F and FAFAD2, the table 8FBC8B and FAFA78.
    EXPECT_EQ(differ, (std::set<int>{54, 105}));
    EXPECT_EQ(dgxio::preset_colors.forward(54), 0x8BBC8F);  // dkSeaGreen 8FBC8B
    EXPECT_EQ(dgxio::preset_colors.forward(105), 0x78FAFA); // ltGoldenrodYellow FAFA78
}

TEST(Colors, VmlNamesAreTheSixteenHtmlColours)
{
    const char* html4[] = {"black", "silver", "gray", "white", "maroon", "red", "purple", "fuchsia",
                           "green", "lime", "olive", "yellow", "navy", "blue", "teal", "aqua"};
    // Sixteen rows and sixteen names found below mean that the map holds these names and no
    // others.
    EXPECT_EQ(dgxio::vml_colors.size(), 16u);
    auto pil = pil_colors(std::set<std::string>(std::begin(html4), std::end(html4)));
    for (const char* n : html4) {
        auto c = dgxio::vml_colors.find(dgxtest::u16(n));
        ASSERT_TRUE(c) << n;
        // The names are checked even without the Python library; only the comparison of values
        // depends on it.
        if (!pil.empty()) {
            EXPECT_EQ(static_cast<std::uint32_t>(*c), pil[n]) << n;
        }
    }
    EXPECT_EQ(dgxio::vml_colors.find(u"teal"), 0x00808000);
    // Lookup is by exact text: another case misses, and so do grey and cyan, which CSS accepts
    // beside gray and aqua.
    for (const char16_t* miss : {u"Teal", u"grey", u"cyan", u""})
        EXPECT_FALSE(dgxio::vml_colors.find(miss));
}

TEST(PresetMaps, ConnectorsAndFallbacks)
{
    using namespace dgxio::cnv;
    using dgxio::IntMap;
    EXPECT_EQ(type_to_preset.size(), 135u);
    EXPECT_EQ(preset_to_type.size(), 129u);
    EXPECT_EQ(connector_type_to_preset.find(32), preset("straightConnector1"));
    EXPECT_EQ(connector_type_to_preset.find(40), preset("curvedConnector5"));
    // Three presets fall together in type 32, and that type leads back to straightConnector1
    // alone, so line and lineInv don't return as themselves through the connector maps.
    for (const char* p : {"line", "lineInv", "straightConnector1"})
        EXPECT_EQ(connector_preset_to_type.find(preset(p)), 32) << p;
    EXPECT_EQ(connector_preset_to_type.find(preset("curvedConnector5")), 40);
    EXPECT_EQ(type_to_preset.find(1), preset("rect"));
    EXPECT_EQ(type_to_preset.find(20), preset("line"));
    EXPECT_EQ(type_to_preset.find(75), preset("frame"));
    // One direction only: type 75 gives frame, but frame gives no type.
    EXPECT_FALSE(preset_to_type.find(preset("frame")));
    // A repeated preset keeps its last pair.
    const std::pair<const char*, std::int32_t> later[] = {
        {"callout1", 178}, {"accentCallout1", 179}, {"borderCallout1", 180},
        {"accentBorderCallout1", 181}, {"wedgeRoundRectCallout", 17}};
    // Types 41 and 178 both name callout1, and the backward map has room for one of them; the
    // later pair, 178, stays. The converter import table differs here and gives 41 for callout1.
    for (auto [p, t] : later)
        EXPECT_EQ(preset_to_type.find(preset(p)), t) << p;
    for (std::int32_t t : {41, 178})
        EXPECT_EQ(type_to_preset.find(t), preset("callout1"));
    EXPECT_EQ(type_to_preset.find(181), type_to_preset.find(50));
    // These types have no preset in either direction, so they must be missing as keys of the type
    // maps and also as values of the preset maps.
    for (std::int32_t t : {23, 57, 202}) {
        EXPECT_FALSE(type_to_preset.find(t)) << t;
        EXPECT_FALSE(connector_type_to_preset.find(t)) << t;
        for (const IntMap* m : {&preset_to_type, &connector_preset_to_type})
            for (auto [p, type] : m->rows())
                EXPECT_NE(type, t) << p;
    }
    // Every preset that preset_to_type names leads back to a type that names that preset.
    for (auto [p, t] : preset_to_type.rows())
        EXPECT_EQ(type_to_preset.find(t), p) << p;
}

// Numbers start at 1, so 1 and 187 are the ends of the table, and 0 and 188 fall just outside and
// give an empty name.
TEST(PresetMaps, PresetNames)
{
    EXPECT_EQ(dgxio::preset_name_table().size(), 187u);
    EXPECT_EQ(dgxio::HELPER::preset_name(1), u"line");
    EXPECT_EQ(dgxio::HELPER::preset_name(187), u"chartPlus");
    EXPECT_EQ(dgxio::HELPER::preset_name(0), u"");
    EXPECT_EQ(dgxio::HELPER::preset_name(188), u"");
    // Compares two sources: the position in the built-in name table and the position in the
    // schema's simple-type table.
    EXPECT_EQ(dgxio::HELPER::preset_number(u"roundRect"), preset("roundRect"));
    // Names are matched with their case, and 0 can stand for "not found" because no preset has
    // that number.
    EXPECT_EQ(dgxio::HELPER::preset_number(u"RoundRect"), 0);
}

} // namespace
