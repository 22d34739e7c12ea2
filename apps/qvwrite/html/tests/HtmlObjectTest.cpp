// Embedded objects of the drawing layer in the HTML export: each is drawn into a JPEG of its size
// at 96 pixels an inch and named by an img, in both flavours.
#include "apps/qvwrite/html/HtmlSave.h"

#include "apps/qvwrite/docx/tests/OleTestObject.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvom/item/ClientItem.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/zoo/OleObject.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace {

// An embedded test object is placed in a line of text, the document is saved in both HTML
// flavours, and the img element and the JPEG it names are checked against the object's size. The
// suite brings up COM, the drawing servers, a session and the object's class once, and takes them
// down in reverse order. Without the drawing servers every test here is skipped in SetUp. The
// pixels are looked at by an outside Python script, whose output Shell collects.
class HtmlObjects : public qvwtest::WriteTest {
protected:
    // Closing goes through OnCloseDocument, so an ASSERT that returns early still closes the
    // document.
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_ready = qvwtest::RegisterDrawingServers(s_cookies);
        // The session number is kept because the shutdown asks for it.
        s_session = qvo::qvow_startup().get<LONG>(0);
        s_cookie = oletest::RegisterTestClass();
    }
    static void TearDownTestSuite()
    {
        CoRevokeClassObject(s_cookie);
        qvo::qvow_shutdown(s_session);
        qvwtest::RevokeDrawingServers(s_cookies);
        CoUninitialize();
    }
    void SetUp() override
    {
        WriteTest::SetUp();
        // A skip here leaves out the test body but TearDown still runs; dir is then empty and
        // removing it does nothing. The base SetUp has already run, so its TearDown stays paired.
        if (!s_ready)
            GTEST_SKIP() << "the drawing servers are not built beside the tests";
        dir = std::filesystem::temp_directory_path() /
              ("qv_htmlobj_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }

    static inline bool s_ready = false;
    static inline LONG s_session = 0;
    // Filled by the registration and handed back whole to revoke the servers.
    static inline std::vector<DWORD> s_cookies;
    static inline DWORD s_cookie = 0;
    std::filesystem::path dir;
};

// Gives the command's standard output, or an empty string if it could not be started. The exit
// status is dropped, so callers judge by the text.
std::string Shell(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

TEST_F(HtmlObjects, AnEmbeddedObjectBecomesAJpegOfItsSize)
{
    Doc doc(new CWDocument);
    CTextBody* body = doc->GetMainBody();
    // Two blanks, so that the object inserted at 7 stands between them and the saved line reads
    // "Before", blank, img, blank, "after".
    body->InsertText(0, u"Before  after", nullptr, FALSE);
    auto* item = new qvo::zoo::ole::IMP_client_item(doc.get());
    ASSERT_TRUE(item->create_stored_item_link(oletest::kClass, nullptr));
    // 144 by 72 points is 2 by 1 inch, the same size as the 508 by 254 tenths of a millimetre of
    // the frame below.
    item->set_extent_pt({144, 72});
    qvo::TPtr<qvo::I_the_object> object = qvo::zoo::create_ole(doc->context, {0, 0, 508, 254}, item);
    ASSERT_TRUE(object);
    ASSERT_NE(wdraw::InsertDrawingObject(*body, 7, qvo::query<qvo::I_entity>(object), CWPlaceHolder::InLine), nullptr);

    for (const INT type : {HtmlPlainType, HtmlCssType}) {
        SCOPED_TRACE(type);
        const std::filesystem::path file = dir / "objects.htm";
        ASSERT_TRUE(SaveHtmlDocument(*doc, CString(file.u16string().c_str()), type));
        std::ifstream in(file, std::ios::binary);
        const std::string html((std::istreambuf_iterator<char>(in)), {});
        // 50.8 x 25.4 mm at 96 pixels an inch.
        std::smatch img;
        // The picture's number is left open, while the name must follow objects.htm and the size
        // must be 2 by 1 inch at 96, so 192 by 96. The group catches the path for the file check.
        ASSERT_TRUE(std::regex_search(html, img, std::regex("Before <img src=\"(objects_files/image[0-9]+\\.jpg)\" "
                                                            "width=192 height=96> after")))
            << html;
        const std::filesystem::path jpeg = dir / img[1].str();
        ASSERT_TRUE(std::filesystem::exists(jpeg));
        // Without the Python imaging module only the pixel check falls away; the element and the
        // file are still tested.
        if (std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0) {
            // The object's red square is drawn on white.
            const std::string seen = Shell("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                                           "i=Image.open(sys.argv[1]).convert('RGB'); "
                                           "print(i.format if hasattr(i,'format') else '', i.size, "
                                           "any(r>200 and g<90 and b<90 for r,g,b in i.getdata()))\" '" +
                                           jpeg.string() + "'");
            // Only the tail of the output is compared, because the converted image prints no
            // useful format in front of it.
            EXPECT_NE(seen.find("(192, 96) True"), std::string::npos) << seen;
        }
        // Removed so that the second flavour has to write its own picture and cannot pass on the
        // one left by the first.
        std::filesystem::remove_all(dir / "objects_files");
    }
}

} // namespace
