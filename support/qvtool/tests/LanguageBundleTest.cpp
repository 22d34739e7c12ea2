// The toolkit on the English language library: with the library as the resource manager's
// module, bars, ribbon tabs and icons take their captions, tooltips and pictures from it.
#include "support/qvtool/tests/ToolkitFrame.h"

#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/images/IconDecoder.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/look/ResourceManager.h"
#include "support/qvtool/ribbon/RibbonBar.h"

#include <gtest/gtest.h>

using namespace qvtooltest;

TEST(LanguageBundle, BarsAndRibbonTakeTheirTextsAndPicturesFromTheLanguageLibrary)
{
    HMODULE language = ::LoadLibraryW(u"QVEnu.dll");
    if (language == nullptr)
        GTEST_SKIP() << "QVEnu.dll is not built (support/langres is not among the components)";
    XTPResourceManager()->SetResourceHandle(language);

    auto* frame = new CToolkitFrame;
    ASSERT_TRUE(frame->LoadFrame(100, WS_OVERLAPPEDWINDOW));
    ASSERT_TRUE(frame->InitCommandBars());
    CXTPCommandBars* bars = frame->GetCommandBars();

    // The drawing bar: its buttons, the strings of their commands and the pictures of its bitmap.
    CXTPToolBar* drawing = bars->Add(u"Drawing", xtpBarTop);
    ASSERT_TRUE(drawing->LoadToolBar(19005));
    CXTPControl* textBox = drawing->FindControl(42107);
    ASSERT_NE(textBox, nullptr);
    EXPECT_EQ(textBox->GetCaption(), u"Text Box");
    EXPECT_EQ(textBox->GetTooltip(), u"Text Box");
    EXPECT_EQ(textBox->GetDescription(), u"Insert a text box");
    EXPECT_NE(XTPImageManager()->GetImage(42107, 16), nullptr);
    EXPECT_NE(drawing->FindControl(42035), nullptr);

    // An icon of the library at its large size.
    EXPECT_TRUE(XTPImageManager()->SetIcon(42107, 42107, CSize(32, 32)));
    ASSERT_NE(XTPImageManager()->GetImage(42107, 32), nullptr);
    EXPECT_EQ(XTPImageManager()->GetImage(42107, 32)->GetWidth(), 32);

    // The drawing-format tab with its contextual caption.
    auto* ribbon = static_cast<CXTPRibbonBar*>(bars->Add(u"Ribbon", xtpBarTop, RUNTIME_CLASS(CXTPRibbonBar)));
    ASSERT_NE(ribbon, nullptr);
    CXTPRibbonTab* format = ribbon->AddTab(42164);
    EXPECT_EQ(format->GetCaption(), u"Format");
    format->SetContextCaption(XTPLoadString(19150).GetString());
    EXPECT_EQ(format->GetContextCaption(), u"Drawing Tools");

    frame->DestroyWindow();
    Pump(nullptr);
    XTPResourceManager()->SetResourceHandle(nullptr);

    // Its images are decoded at their first use, also after the program has let the library go.
    HRSRC found = ::FindResourceW(language, MAKEINTRESOURCEW(42107), RT_GROUP_ICON);
    ASSERT_NE(found, nullptr);
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(language, found)));
    qvtool::DecodedImage decoded;
    ASSERT_TRUE(qvtool::DecodeIcon(std::span<const BYTE>(bytes, ::SizeofResource(language, found)), 32, decoded));
    ::FreeLibrary(language);
    EXPECT_EQ(XTPImageManager()->GetImage(42107, 32)->GetPixels(), decoded.pixels);
}
