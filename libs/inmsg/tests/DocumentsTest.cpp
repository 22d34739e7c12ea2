#include "libs/inmsg/exchange/Trackers.h"
#include "libs/inmsg/xml/MessageQueries.h"
#include "libs/inmsg/xml/MsgXMLHandler.h"

#include "InmsgTestSupport.h"

using namespace inmsgtest;
using namespace MRVMCX;

namespace {

DocumentPtr Doc(const std::u16string& xml)
{
    DocumentPtr doc;
    EXPECT_TRUE(LoadXmlText(xml, doc));
    return doc;
}

std::vector<std::u16string> Ids(const NodeList& list)
{
    std::vector<std::u16string> ids;
    for (const NodePtr& n : list)
        ids.push_back(GetMessageId(n));
    return ids;
}

TEST(MessageQueries, AttributesIdsAndContexts)
{
    Profile profile;
    DocumentPtr doc = Doc(u"<messages>"
                          u"<message id='1' priority=' 7x' modified-timestamp='-5'><contexts><context id='a'/><context id='b'/></contexts></message>"
                          u"<message id='two' priority='abc' modified-timestamp='12'/>"
                          u"<message priority='3'/>"
                          u"<message id=\"q'&quot;\"/>"
                          u"<message id='1'><contexts><context id='c'/></contexts></message>"
                          u"</messages>");
    EXPECT_EQ(GetMessageId(FindMessageById(doc, u"")), u"1");
    EXPECT_EQ(GetMessagePriority(FindMessageById(doc, u"1")), 7);
    // Ids that are not numbers are found too, quotes and all.
    EXPECT_EQ(GetMessagePriority(FindMessageById(doc, u"two")), 0);
    EXPECT_TRUE(FindMessageById(doc, u"q'\""));
    EXPECT_FALSE(FindMessageById(doc, u"1' or '1'='1"));
    EXPECT_EQ(GetModifiedTimestamp(FindMessageById(doc, u"two")), 12);
    EXPECT_EQ(GetLatestModifiedTimestamp(doc), u"12");
    EXPECT_EQ(GetLatestModifiedTimestamp(Doc(u"<messages><message modified-timestamp='-3'/></messages>")), u"0");
    EXPECT_EQ(GetLatestModifiedTimestamp(nullptr), u"0");

    std::vector<std::u16string> contexts;
    ASSERT_TRUE(GetMessageContexts(FindMessageById(doc, u"1"), contexts));
    EXPECT_EQ(contexts, (std::vector<std::u16string>{u"a", u"b", u"c"})); // both messages with the id
    NodePtr first = FindMessageById(doc, u"1");
    EXPECT_TRUE(MessageMatchesContext(first, u"a"));
    EXPECT_TRUE(MessageMatchesContext(first, u""));
    EXPECT_FALSE(MessageMatchesContext(first, u"A"));
    EXPECT_TRUE(MessageMatchesContext(FindMessageById(doc, u"two"), u"anything"));
    NodePtr noId = SelectSingle(doc, u"//message[@priority='3']");
    EXPECT_FALSE(MessageMatchesContext(noId, u""));
    EXPECT_EQ(MakeAttributePredicate(u"id", u"7"), u"[@id='7']");
}

TEST(DocumentOperations, SplitCreateAndSave)
{
    Profile profile;
    std::vector<std::u16string> list;
    EXPECT_EQ(SplitList(u" a , b,,c ,", u",", list), 3);
    EXPECT_EQ(list, (std::vector<std::u16string>{u"a", u"b", u"c"}));
    DocumentPtr doc = Doc(u"<messages><message id='1'/></messages>");
    NodePtr root = SelectSingle(doc, u"/messages");
    const std::u16string file = profile.Win("tmp/Messages.xml");
    ASSERT_TRUE(CreateXMLFile(file, root).IsOk());
    EXPECT_EQ(ReadFile(profile.Path("tmp/Messages.xml")).rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>", 0), 0u);
    EXPECT_TRUE(XmllintAccepts(profile.Path("tmp/Messages.xml")));
    fs::permissions(profile.Path("tmp/Messages.xml"), fs::perms::owner_read);
    EXPECT_TRUE(SaveXMLFile(doc, file).IsOk());
    EXPECT_NE(fs::status(profile.Path("tmp/Messages.xml")).permissions() & fs::perms::owner_write, fs::perms::none);
    DocumentPtr loaded;
    EXPECT_EQ(LoadXMLFile(profile.Win("tmp/none.xml"), loaded).GetKey(), KeyedString::kInvalidXml);
    EXPECT_TRUE(CreateXMLFile(file, nullptr).IsOk());
    KeyedString key5(KeyedString::kExtractFailed, u"No Messages in the response");
    EXPECT_EQ(key5.GetText(), u"Error extracting messages - No Messages in the response");
    EXPECT_EQ(KeyedString(9).GetText(), u"Uknown error occured");
}

class Handler : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteFile(m_profile.Path("msgs/Messages.xml"),
                  "<messages>"
                  "<message id='p1' type='News' pushdisplaytype='Popup' priority='5'>"
                  "<contents><content type='body' localpath='p1/body.htm' width='300'/><content type='detail' localpath='p1/d.htm'/></contents></message>"
                  "<message id='p2' type='News' pushdisplaytype='Popup' priority='5'><contexts><context id='calc'/></contexts></message>"
                  "<message id='p3' type='Update' pushdisplaytype='Popup' priority='7'>"
                  "<contents><content type='detail' localpath='p3/d.htm'/></contents></message>"
                  "<message id='b1' type='News' pushdisplaytype='Bubble' validity='/productmanifest/none'/>"
                  "</messages>");
        m_handler.SetFolder(m_profile.Win("msgs"));
        m_handler.SetFilterManifest(u"<productmanifest version='1'/>");
    }
    Profile m_profile;
    CMsgXMLHandler m_handler;
};

TEST_F(Handler, PushMessagesInPriorityOrderWithoutClickedOnes)
{
    EXPECT_TRUE(m_handler.MessagesFileExists());
    ASSERT_TRUE(m_handler.LoadDocument());
    EXPECT_EQ(Ids(m_handler.GetPushMessages(2, true, u"Software\\InmsgTest")),
              (std::vector<std::u16string>{u"p3", u"p2", u"p1"}));
    EXPECT_TRUE(m_handler.GetPushMessages(4, true, u"Software\\InmsgTest").empty());
    WMsgTracker tracker;
    tracker.Initialize(u"Software\\InmsgTest");
    tracker.TrackEvent(u"p2", u"page", u"Click");
    tracker.SetDoNotDisplay(u"p3");
    EXPECT_EQ(Ids(m_handler.GetPushMessages(2, true, u"Software\\InmsgTest")), (std::vector<std::u16string>{u"p1"}));
    EXPECT_EQ(Ids(m_handler.GetPushMessages(2, false, u"Software\\InmsgTest")),
              (std::vector<std::u16string>{u"p1", u"p2", u"p3"}));
    // An invalid message is never due.
    EXPECT_TRUE(m_handler.GetPushMessages(1, true, u"Software\\InmsgTest").empty());
}

TEST_F(Handler, QueriesByTypeContextAndAttribute)
{
    EXPECT_EQ(Ids(m_handler.GetMessages(u"", false, nullptr, u"")).size(), 4u);
    EXPECT_EQ(Ids(m_handler.GetMessages(u"News", true, nullptr, u"")), (std::vector<std::u16string>{u"p1", u"p2"}));
    EXPECT_EQ(Ids(m_handler.GetMessages(u"News", true, nullptr, u"write")), (std::vector<std::u16string>{u"p1"}));
    EXPECT_EQ(Ids(m_handler.GetMessages(u"", false, nullptr, u"calc")).size(), 4u);
    EXPECT_EQ(Ids(m_handler.GetMessages(u"", false, nullptr, u"write")).size(), 3u);
    const NodeList all = m_handler.GetMessages(u"", false, nullptr, u"");
    EXPECT_EQ(Ids(m_handler.SelectByAttribute(all, u"priority", u"5")), (std::vector<std::u16string>{u"p1", u"p2"}));

    NodePtr p1 = FindMessageById(m_handler.GetDocument(), u"p1");
    NodePtr p3 = FindMessageById(m_handler.GetDocument(), u"p3");
    int length = 0;
    EXPECT_TRUE(m_handler.GetContentAttribute(p1, u"body", u"width", nullptr, length));
    EXPECT_EQ(length, 4);
    WCHAR buffer[8] = {};
    length = 3;
    EXPECT_FALSE(m_handler.GetContentAttribute(p1, u"body", u"width", buffer, length));
    EXPECT_EQ(length, 4);
    EXPECT_TRUE(m_handler.GetContentAttribute(p1, u"body", u"width", buffer, length));
    EXPECT_EQ(std::u16string(buffer), u"300");
    length = 8;
    EXPECT_FALSE(m_handler.GetContentAttribute(p1, u"body", u"height", buffer, length));
    EXPECT_EQ(length, 8);
    EXPECT_FALSE(m_handler.GetContentAttribute(p1, u"body", u"x]|//*[@a", buffer, length));
    EXPECT_EQ(m_handler.GetMainContentType(p1), u"body");
    EXPECT_EQ(m_handler.GetMainContentType(p3), u"detail");
    EXPECT_EQ(m_handler.MakePath(u"p1/body.htm"), m_profile.Win("msgs") + u"\\p1\\body.htm");
    length = 0;
    EXPECT_TRUE(m_handler.GetFolder(nullptr, length));
    EXPECT_EQ(size_t(length), m_profile.Win("msgs").size());
}

} // namespace
