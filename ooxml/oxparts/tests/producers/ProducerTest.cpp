// Real producers' packages (python3-docx, python3-openpyxl, LibreOffice; make_producer_files.py makes
// them before these tests run): every part of the WordprocessingML, SpreadsheetML, PresentationML,
// math and document-property namespaces is read through the handlers, written back, read again, and
// compared with the original as namespace-aware canonical XML. The only differences allowed are the
// ones the binding promises: markup compatibility resolved, and markup of namespaces outside the
// schemas dropped except inside open content. Every part written validates against its schema.
#include "ooxml/oxparts/tests/Canon.h"
#include "ooxml/oxparts/tests/producers/Producers.h"

#include <gtest/gtest.h>

namespace {

using namespace oxparts_producers;

// Reads every package's parts of the group; each failure is listed with its package and part.
void prove_group(const char* group)
{
    Corpus corpus = Corpus::load();
    if (corpus.packages.empty())
        GTEST_SKIP() << "no producer files (python3-docx, python3-openpyxl, LibreOffice missing)";
    std::vector<PartResult> results = round_trip_group(corpus, group);
    ASSERT_FALSE(results.empty()) << "no part of group " << group << " in the producers' files";
    std::size_t shown = 0;
    for (const PartResult& r : results) {
        if (!r.problem.empty() && shown++ < 12)
            ADD_FAILURE() << r.package << ":" << r.part << ": " << r.problem;
    }
    std::map<std::string, std::string> invalid = validate(results);
    shown = 0;
    for (const auto& [part, why] : invalid)
        if (shown++ < 12)
            ADD_FAILURE() << part << " written invalid:\n" << why;
    std::size_t problems = 0;
    for (const PartResult& r : results)
        problems += !r.problem.empty();
    EXPECT_EQ(problems, 0u);
    EXPECT_TRUE(invalid.empty());
}

TEST(Producers, SpreadsheetMLPartsRoundTrip) { prove_group("sml"); }
TEST(Producers, WordprocessingMLPartsRoundTrip) { prove_group("wml"); }
TEST(Producers, DocumentPropertiesRoundTrip) { prove_group("props"); }
TEST(Producers, PresentationMLPartsRoundTrip) { prove_group("pml"); }

} // namespace
