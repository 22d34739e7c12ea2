// The grammar check's findings in one paragraph: where each lies and what would be right.
#include "support/qvspell/internal/ProofingDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

struct Case {
    const char16_t* text;
    // start, length, suggestion of each finding, in order
    std::vector<std::tuple<int, int, std::u16string>> found;
};

} // namespace

TEST(GrammarRules, FindingsOfAParagraph)
{
    const Case cases[] = {
        {u"The report is late.", {}},
        {u"The report was was late.", {{11, 7, u"was"}}},
        {u"It is, is it not?", {}}, // a mark between the words: no repetition
        {u"the report is late.", {{0, 3, u"The"}}},
        {u"Late. the next day came.", {{6, 3, u"The"}}},
        {u"Two  spaces here.", {{3, 2, u" "}}},
        {u"A space before a mark .", {{21, 2, u"."}}},
        {u"Done , then.", {{4, 2, u","}}},
        {u"", {}},
        {u"   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        const std::vector<qvspell::GrammarFinding> got = qvspell::FindGrammarProblems(c.text);
        ASSERT_EQ(got.size(), c.found.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].start, std::get<0>(c.found[i])) << i;
            EXPECT_EQ(got[i].length, std::get<1>(c.found[i])) << i;
            EXPECT_EQ(got[i].suggestion, std::get<2>(c.found[i])) << i;
        }
    }
}
