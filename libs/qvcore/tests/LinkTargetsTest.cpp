#include "libs/qvcore/doc/LinkTargets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The link table alone: a target per kind and held name, the left-out links listed once each.
TEST(LinkTargets, KeepsTargetsByKindAndHeldNameAndListsLeftOutLinksOnce)
{
    CQVLinkTargets links;
    links.Remember(u"hyperlink", u"etc/shadow", u"/etc/shadow");
    links.Remember(u"oleObject", u"etc/shadow", u"file:///etc/shadow");
    links.Remember(u"hyperlink", u"", u"ignored");
    ASSERT_NE(links.AsRead(u"hyperlink", u"etc/shadow"), nullptr);
    EXPECT_EQ(*links.AsRead(u"hyperlink", u"etc/shadow"), u"/etc/shadow");
    EXPECT_EQ(*links.AsRead(u"oleObject", u"etc/shadow"), u"file:///etc/shadow");
    EXPECT_EQ(links.AsRead(u"hyperlink", u""), nullptr);
    EXPECT_TRUE(links.Kept(u"oleObject", u"file:///etc/shadow"));
    EXPECT_FALSE(links.Kept(u"image", u"file:///etc/shadow"));
    links.LeftOut(u"a linked picture", u"http://host/a.png");
    links.LeftOut(u"a linked picture", u"http://host/a.png");
    links.LeftOut(u"a sub-document", u"\\\\host\\share\\x.docx");
    EXPECT_EQ(links.LeftOutLinks(), (std::vector<std::u16string>{u"a linked picture: http://host/a.png",
                                                                 u"a sub-document: \\\\host\\share\\x.docx"}));
    links.Clear();
    EXPECT_EQ(links.AsRead(u"hyperlink", u"etc/shadow"), nullptr);
    EXPECT_TRUE(links.LeftOutLinks().empty());
}
