#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/app/QVApp.h"

#include "platform/mfc/Array.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

TEST(FormatList, OutOfRangeAnswersThePlaceholderAndChangesNothing)
{
    CQVDocFmtArr list;
    EXPECT_EQ(list.Get(0).GetFilterExt(), CString(u".|:>"));
    EXPECT_EQ(list.Get(0).GetFilterName(), CString(u"CQVDocFmtItm has not been initialized! (*.|:>)"));
    EXPECT_TRUE(CQVDocFmtItm().IsPlaceholder());
    CQVDocFmtItm entry(u".txt", u"Text", 1, 0);
    ASSERT_EQ(list.Add(entry), 0);
    entry.SetFilterName(u"Changed");
    EXPECT_EQ(list.Get(0).GetFilterName(), CString(u"Text")); // the list keeps its own copy
    EXPECT_EQ(list.GetPtr(1), nullptr);
    EXPECT_EQ(list.Set(1, &entry), 0);
    CObArray other; // an object of another class
    EXPECT_EQ(list.Add(&other), -1);
    EXPECT_EQ(list.Set(0, &other), 0);
    list.Delete(1);
    EXPECT_EQ(list.GetCount(), 1);

    EXPECT_EQ(list.Set(0, &entry), 1);
    EXPECT_EQ(list.Get(0).GetFilterName(), CString(u"Changed"));
    auto* replacement = new CQVDocFmtItm(u".rtf", u"Rich", 0, 7);
    EXPECT_EQ(list.SetPtr(0, replacement), 1);
    EXPECT_EQ(list.GetPtr(0), replacement);
    EXPECT_EQ(list.SetPtr(0, nullptr), 0);
    EXPECT_EQ(list.Get(0).GetLPARAM(), 7);
    list.DeleteAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(FormatList, FillsFromAFilterStringUntilAnEmptyPair)
{
    struct Case {
        const char16_t* filter;
        std::vector<std::tuple<const char16_t*, const char16_t*, DWORD>> expected;
    } cases[] = {
        {u"Text|*.TXT;*.asc|Other|  *.oth||", {{u".TXT", u"Text", 1}, {u".oth", u"Other", 0}}},
        {u"Text|*.txt|Other||Third|*.3rd||", {{u".txt", u"Text", 1}}},
        {u"|||", {}},
    };
    CQVApp app;
    for (const Case& c : cases) {
        CQVDocFmtArr list;
        EXPECT_EQ(app.FillDocFmtArr(list, c.filter) != FALSE, !c.expected.empty()) << std::string(c.filter, c.filter + 4);
        ASSERT_EQ(size_t(list.GetCount()), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(list.Get(int(i)).GetFilterExt(), CString(std::get<0>(c.expected[i])));
            EXPECT_EQ(list.Get(int(i)).GetFilterName(), CString(std::get<1>(c.expected[i])));
            EXPECT_EQ(list.Get(int(i)).GetFlags(), std::get<2>(c.expected[i]));
        }
    }
}

} // namespace
