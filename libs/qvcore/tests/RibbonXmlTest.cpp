#include "libs/qvcore/ribbon/RibbonDefs.h"
#include "libs/qvcore/ribbon/SAXContentHandler.h"
#include "libs/qvcore/tests/FrameworkTestSupport.h"

#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <iostream>
#include <string>

using namespace qvcoretest;

namespace {

class RibbonXml : public ::testing::Test {
protected:
    ComScope m_com;
};

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool XmlLintAccepts(const std::string& path)
{
    std::string command = "/usr/bin/xmllint --noout '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// What the writer keeps of a model: groups without their own fields, controls without the
// button style and the five switches that are never written.
Ribbons Written(Ribbons model)
{
    for (RibbonTabDef& tab : model.tabs) {
        for (RibbonGroupDef& group : tab.groups) {
            RibbonGroupDef bare;
            bare.controls = std::move(group.controls);
            for (RibbonControlDef& c : bare.controls) {
                using C = RibbonControlDef;
                c.present &= ~(C::aStyle | C::aColorPopup | C::aFontName | C::aFontSize | C::aNoCreateColorPopupBar |
                               C::aSpin);
                c.style = 0;
                c.colorPopup = c.fontName = c.fontSize = c.noCreateColorPopupBar = c.spin = false;
            }
            group = std::move(bare);
        }
    }
    return model;
}

} // namespace

TEST_F(RibbonXml, NineResourcesGiveNineTabsAndAReimportAppends)
{
    Ribbons model;
    for (UINT id = 1101; id <= 1109; ++id)
        model.xmlimport(id);
    ASSERT_EQ(model.tabs.size(), 9u);
    const char16_t* captions[] = {u"Home", u"Insert", u"Page Layout", u"Formulas", u"Data",
                                  u"Review", u"View", u"Developer", u"Add-Ins"};
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(model.tabs[i].caption, captions[i]);

    // The Clipboard group of the Home tab, as the resources write it.
    const RibbonGroupDef& clipboard = model.tabs[0].groups.at(0);
    EXPECT_EQ(clipboard.cmdId, 37256);
    EXPECT_EQ(clipboard.icon16, 57637);
    EXPECT_EQ(clipboard.caption, u"Clipboard");
    ASSERT_EQ(clipboard.controls.size(), 2u);
    const RibbonControlDef& paste = clipboard.controls[0];
    EXPECT_EQ(paste.type, 4);
    EXPECT_EQ(paste.menu, 37404);
    EXPECT_EQ(paste.icon32, 42002);
    EXPECT_EQ(paste.menus, u"ID_S_RIBBONS_PASTE");
    EXPECT_TRUE(clipboard.controls[1].Has(RibbonControlDef::aCaption)); // an empty caption is present
    EXPECT_FALSE(clipboard.controls[1].Has(RibbonControlDef::aMenu));

    model.xmlimport(1101);
    ASSERT_EQ(model.tabs.size(), 10u);
    EXPECT_EQ(model.tabs[9], model.tabs[0]);

    // A resource that does not exist changes nothing; clear empties.
    model.xmlimport(4242);
    EXPECT_EQ(model.tabs.size(), 10u);
    model.clear();
    EXPECT_TRUE(model.tabs.empty());
}

TEST_F(RibbonXml, AttributesAreReadAsTheResourcesMeanThem)
{
    Ribbons model;
    model.xmlimport(1120);
    ASSERT_EQ(model.tabs.size(), 2u); // the group before the first tab is dropped

    const RibbonTabDef& picture = model.tabs[0];
    EXPECT_EQ(picture.contextCaption, u"Picture Tools");
    EXPECT_EQ(picture.contextColor, 5);
    EXPECT_FALSE(picture.Has(RibbonTabDef::aContextCaptionId));
    ASSERT_EQ(picture.groups.size(), 1u); // the control before the group and the unused group are dropped

    const RibbonGroupDef& adjust = picture.groups[0];
    EXPECT_EQ(adjust.cmdId, -12);                // " -12ab": white space, sign, leading digits
    EXPECT_FALSE(adjust.centerControls);         // "TRUE" is not "true"
    EXPECT_TRUE(adjust.Has(RibbonGroupDef::aCenterControls));
    EXPECT_TRUE(adjust.groupControls);
    EXPECT_FALSE(adjust.optionButton);
    EXPECT_TRUE(adjust.Has(RibbonGroupDef::aOptionButton));
    ASSERT_EQ(adjust.controls.size(), 2u);      // XTPRibbonControl_NOT_USED with its attributes is gone

    const RibbonControlDef& box = adjust.controls[0];
    EXPECT_EQ(box.caption, u"Text\nBox");
    EXPECT_EQ(box.cmdId, 0);                     // "ab12"
    EXPECT_TRUE(box.Has(RibbonControlDef::aCmdId));
    EXPECT_FALSE(box.group);
    EXPECT_TRUE(box.spin);
    EXPECT_EQ(box.width, 80);
    EXPECT_EQ(adjust.controls[1].style, 2);
    EXPECT_TRUE(adjust.controls[1].colorPopup);

    const RibbonTabDef& table = model.tabs[1];
    EXPECT_EQ(table.contextCaptionId, 15110);
    EXPECT_TRUE(table.Has(RibbonTabDef::aContextCaption));
    EXPECT_TRUE(table.contextCaption.empty());

    // A later import that starts with a group: it joins the last tab, and its controls go into it.
    model.xmlimport(1121);
    ASSERT_EQ(model.tabs.size(), 3u);
    ASSERT_EQ(model.tabs[1].groups.size(), 1u);
    EXPECT_EQ(model.tabs[1].groups[0].cmdId, 7);
    ASSERT_EQ(model.tabs[1].groups[0].controls.size(), 1u);
    EXPECT_EQ(model.tabs[1].groups[0].controls[0].cmdId, 8);
    EXPECT_EQ(model.tabs[2].caption, u"Next");
}

TEST_F(RibbonXml, ByteOrderMarksAndParseErrors)
{
    // Resources carry U+FEFF before the text; the same text without it reads the same.
    Ribbons resource;
    resource.xmlimport(1101);
    std::string utf8 = Bytes(std::string(QV_TEST_DATA_DIR) + "/ribbon/1101.xml");
    Ribbons plain;
    ASSERT_TRUE(qvcore::ribbon::ParseRibbonText(qvwin::FromUtf8(utf8), plain));
    ASSERT_EQ(plain.tabs.size(), 1u);
    EXPECT_EQ(plain, resource);

    // A parse error keeps what was read before it.
    Ribbons broken;
    broken.xmlimport(1123);
    ASSERT_EQ(broken.tabs.size(), 1u);
    EXPECT_EQ(broken.tabs[0].caption, u"Broken");
    EXPECT_EQ(broken.tabs[0].groups.size(), 1u);
}

TEST_F(RibbonXml, IconLists)
{
    Icons icons;
    EXPECT_TRUE(icons.xmlimport(1110));
    ASSERT_EQ(icons.icons.size(), 3u);
    EXPECT_EQ(icons.icons[0].icon32, 42002);
    EXPECT_EQ(icons.icons[0].icon32s, u"ID_EDIT_PASTE_BIG");
    EXPECT_FALSE(icons.icons[1].Has(IconDef::aIcon32));
    EXPECT_FALSE(icons.icons[2].Has(IconDef::aCmdId));
    EXPECT_FALSE(icons.xmlimport(4242));
    EXPECT_TRUE(icons.xmlimport(1123)); // a parse error still answers true
    EXPECT_EQ(icons.icons.size(), 3u);
}

TEST_F(RibbonXml, ExportWritesUtf16ThatXmlLintAcceptsAndThatReadsBackEqual)
{
    Ribbons model;
    for (UINT id = 1101; id <= 1109; ++id)
        model.xmlimport(id);
    model.xmlimport(1120);
    TempFolder dir;
    ASSERT_TRUE(model.xmlexport(dir.wfile("ribbon.xml")));

    std::string bytes = Bytes(dir.file("ribbon.xml"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(BYTE(bytes[0]), 0xFF);
    EXPECT_EQ(BYTE(bytes[1]), 0xFE);
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(BYTE(bytes[i]) | (BYTE(bytes[i + 1]) << 8)));
    EXPECT_NE(text.find(u"caption=\"Text#Box\""), std::u16string::npos);
    EXPECT_NE(text.find(u"\n"), std::u16string::npos); // indented
    if (std::filesystem::exists("/usr/bin/xmllint"))
        EXPECT_TRUE(XmlLintAccepts(dir.file("ribbon.xml")));
    else
        std::cout << "/usr/bin/xmllint is missing: the outside check is skipped\n";

    Ribbons back;
    back.xmlimport(dir.wfile("ribbon.xml"));
    EXPECT_EQ(back, Written(model));

    // A folder that does not exist: false, and nothing is left behind.
    EXPECT_FALSE(model.xmlexport(dir.wfile("missing/ribbon.xml")));
}

TEST_F(RibbonXml, TheLanguageLibrarysDefinitionsPassXmlLintAndImport)
{
    const std::string folder = std::string(QV_SOURCE_ROOT) + "/support/langres/qvcore/";
    if (std::filesystem::exists("/usr/bin/xmllint")) {
        for (const char* name : {"19001", "19013", "19014", "19015", "19016", "19017", "19018"})
            EXPECT_TRUE(XmlLintAccepts(folder + name + ".xml")) << name;
    }
    LanguageScope language;
    if (!language.loaded())
        GTEST_SKIP() << "QVEnu.dll is not built (support/langres is not among the components)";
    Ribbons drawing;
    drawing.xmlimport(19001);
    ASSERT_FALSE(drawing.tabs.empty());
    EXPECT_EQ(drawing.tabs[0].cmdId, 42164);
    ASSERT_FALSE(drawing.tabs[0].groups.empty());
    EXPECT_EQ(drawing.tabs[0].groups[0].cmdId, 42165);
    Ribbons pdf;
    pdf.xmlimport(19017);
    ASSERT_FALSE(pdf.tabs.empty());
    EXPECT_EQ(pdf.tabs[0].cmdId, 42366);
    Ribbons cloud;
    cloud.xmlimport(19018);
    ASSERT_FALSE(cloud.tabs.empty());
    EXPECT_EQ(cloud.tabs[0].cmdId, 42376);
    for (UINT id : {19013u, 19014u, 19015u, 19016u}) {
        Icons icons;
        EXPECT_TRUE(icons.xmlimport(id));
        EXPECT_FALSE(icons.icons.empty()) << id;
    }
}
