#include "libs/inmsg/xml/MsgFilter.h"

#include "InmsgTestSupport.h"

using namespace inmsgtest;
using namespace MRVMCX;

namespace {

class Filter : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_filter.LoadManifest(
            u"<productmanifest version=\"1\"><licenseinfolist><licenseinfo licenseid=\"L1\" language=\"EN\" "
            u"version=\"5.0\"/></licenseinfolist></productmanifest>"));
        ASSERT_TRUE(m_filter.LoadSystemInfo(u"<systeminfo version=\"1\" online=\"false\" countrycode=\"US\"/>"));
        Profile::SetString(HKEY_LOCAL_MACHINE, u"Software\\Example", u"Version", u"5");
        Profile::SetString(HKEY_LOCAL_MACHINE, u"Software\\Example", u"Edition", u"PRO");
        Profile::SetDword(HKEY_LOCAL_MACHINE, u"Software\\Example", u"Flags", 0xFFFFFFFFu);
    }
    NodePtr Message(const std::u16string& attributes)
    {
        DocumentPtr doc;
        EXPECT_TRUE(LoadXmlText(u"<messages><message id=\"1\" " + attributes + u"/></messages>", doc));
        m_docs.push_back(doc);
        return SelectSingle(doc, u"//message");
    }

    Profile m_profile;
    FakeClock m_clock{1700000000};
    CMsgFilter m_filter;
    std::vector<DocumentPtr> m_docs;
};

TEST_F(Filter, ConditionTable)
{
    const std::u16string version = u"/registry/regkey[@name='hklm\\software\\example']/regval[@name='version' and @value='5']";
    const struct {
        std::u16string condition;
        bool expected;
    } cases[] = {
        {u"", true},
        {u" OR ", true},
        {u"/productmanifest/licenseinfolist/licenseinfo[@language='EN']", true},
        {u"/productmanifest/licenseinfolist/licenseinfo[@language='DE']", false},
        {u"/ProductManifest/licenseinfolist", false}, // names keep the document's case
        {u"/systeminfo[@countrycode='US']", true},
        {version, true},
        {u"/registry/regkey[@name='hklm\\software\\example']/regval[@name='version' and @value='05']", false},
        {u"/registry/regkey[@name='hklm\\software\\example']/regval[@name='edition' and @value='pro']", true},
        {u"/registry/regkey[@name='hklm\\software\\example']/regval[@name='flags' and @value='-1']", true},
        {u"/REGISTRY/regkey[@name='hklm\\software\\example']", true},
        {u"/registry/regkey[@notexist='hklm\\software\\missing']", true},
        {u"/registry/regkey[@notexist='hklm\\software\\example']", false},
        {u"/registry/regkey[@name= 'hklm\\software\\example']", false}, // the quote joins the key text
        {u"/registry/regkey[@name='hkxx\\software\\example']", false},
        {u"/systeminfo[@countrycode='US'] AND " + version, true},
        {u"/systeminfo[@countrycode='DE'] AND " + version, false},
        {u"/systeminfo[@countrycode='DE'] OR " + version, true},
        {u"/systeminfo[@countrycode='DE'] | /systeminfo[@countrycode='US']", true},
        {u"/systeminfo[@countrycode='DE'] AND /nothing OR /systeminfo", true},  // (p and q) or r
        {u"/systeminfo OR /nothing AND /systeminfo[@countrycode='DE']", true},   // p or (q and r)
        {u"/systeminfo[@countrycode='US'] and " + version, false},              // one path, rejected
        {u"/productmanifest[", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_filter.Evaluate(c.condition), c.expected) << U8(c.condition);
}

TEST_F(Filter, ValidityAndVisibilityTimes)
{
    const int64_t now = m_clock.Now();
    const std::u16string at = W(std::to_string(now));
    const std::u16string before = W(std::to_string(now - 1));
    EXPECT_TRUE(m_filter.IsValid(Message(u"valid-to=\"" + at + u"\"")));
    EXPECT_FALSE(m_filter.IsValid(Message(u"valid-to=\"" + before + u"\"")));
    EXPECT_TRUE(m_filter.IsValid(Message(u"valid-to=\"" + before + u"\""), now - 1));
    EXPECT_TRUE(m_filter.IsValid(Message(u"valid-to=\"" + before.substr(0, 9) + u"\""))); // too short: ignored
    EXPECT_TRUE(m_filter.IsValid(Message(u"valid-to=\"" + at + u"123\""))); // milliseconds read as seconds
    EXPECT_FALSE(m_filter.IsValid(Message(u"validity=\"/productmanifest/nothing\"")));
    EXPECT_TRUE(m_filter.IsVisible(Message(u"valid-from=\"" + before + u"\" valid-to=\"" + at + u"\"")));
    EXPECT_FALSE(m_filter.IsVisible(Message(u"valid-from=\"" + at + u"\" valid-to=\"" + at + u"\"")));
    EXPECT_TRUE(m_filter.IsVisible(Message(u"valid-from=\"" + at + u"\""))); // needs both
}

TEST_F(Filter, TheOnlineFact)
{
    EXPECT_FALSE(m_filter.IsOnline());
    EXPECT_TRUE(m_filter.SetOnline(true));
    EXPECT_TRUE(m_filter.IsOnline());
    CMsgFilter empty;
    EXPECT_FALSE(empty.SetOnline(true));
    EXPECT_FALSE(empty.IsOnline());
    ASSERT_TRUE(empty.LoadSystemInfo(u"<systeminfo version=\"1\"/>"));
    EXPECT_FALSE(empty.SetOnline(true));
    EXPECT_FALSE(empty.IsOnline());
}

} // namespace
