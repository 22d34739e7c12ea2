// Preset pattern names and the drawing layer's pattern indexes.
#include "apps/qvwrite/docx/DocxPatterns.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(DocxPatterns, PresetsMapToTheirPatternIndexes)
{
    // The six presets the map gives no index take the pattern drawn alike (the map's own answer
    // would be pattern 0, 5 % dots); a name that is no preset maps to none.
    const struct {
        std::u16string name;
        std::optional<std::int32_t> index;
        std::u16string back; // the preset the index writes back
    } cases[] = {
        {u"pct5", 0, u"pct5"},       {u"dkVert", 35, u"dkVert"},   {u"zigZag", 5, u"zigZag"},
        {u"solidDmnd", 47, u"solidDmnd"}, {u"lgGrid", 15, u"lgGrid"}, {u"cross", 15, u"lgGrid"},
        {u"horz", 11, u"ltHorz"},    {u"vert", 3, u"ltVert"},      {u"dnDiag", 2, u"ltDnDiag"},
        {u"upDiag", 10, u"ltUpDiag"}, {u"diagCross", 39, u"openDmnd"}, {u"DkVert", std::nullopt, u""},
        {u"", std::nullopt, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        EXPECT_EQ(docx::PatternIndexOfPreset(c.name), c.index);
        if (c.index) {
            EXPECT_EQ(docx::PresetOfPatternIndex(*c.index), c.back);
        }
    }
    EXPECT_EQ(docx::PresetOfPatternIndex(-1), u"");
    EXPECT_EQ(docx::PresetOfPatternIndex(48), u"");
    // Every index 0 to 47 has its preset, which maps back to it.
    for (std::int32_t i = 0; i < 48; ++i)
        EXPECT_EQ(docx::PatternIndexOfPreset(docx::PresetOfPatternIndex(i)), i) << i;
}

} // namespace
