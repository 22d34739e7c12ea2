// The image parts service over a recording double of the image pool.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/images/Images.h"

#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/pkgzip/Package.h"

#include "platform/com/ObjBase.h"
#include "platform/win/Path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A package in a folder named after the process, and a service whose pool is replaced by the
// double. The service is declared after the pool, so it is also destroyed before it.
struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("qv-dgximages-" + std::to_string(::getpid()));
    pkgzip::PackagePtr package;
    dgxtest::FakePool pool;
    qvo::smart_pointer<dgxio::CImages> images;
    Fixture()
    {
        fs::create_directories(dir);
        package = pkgzip::zip_package(qvwin::FromLinuxPath((dir / "t.docx").string()));
        images = qvo::smart_pointer<dgxio::CImages>(new qvo::FINAL_ref_count<dgxio::CImages>(u"/word/media/img"));
        images->set_pool_for_testing(&pool);
    }
    ~Fixture()
    {
        // Dropping the service first releases the double and removes the service's temporary
        // folder while the fixture is still whole.
        images = {};
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The content type is image/png for every name, so what an import accepts or refuses here
    // depends on the name it is given.
    pkgzip::Part* picture(const char16_t* name, std::string bytes)
    {
        pkgzip::Part* p = package->create_raw_part(name, u"image/png");
        p->stream()->write(bytes);
        return p;
    }
};


// The name ends in upper case on purpose: the file handed to the pool must end in ".png".
TEST(Images, ImportOncePerPartAndLeaveNoTemporaryFile)
{
    Fixture f;
    pkgzip::Part* p = f.picture(u"/word/media/image1.PNG", "PNGBYTES");
    auto first = f.images->import_image(u"/word/media/image1.PNG", p);
    auto second = f.images->import_image(u"/word/media/image1.PNG", p);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, 7u);
    EXPECT_EQ(*second, 7u);
    // Two imports but one file: the second answer came from the service's map.
    ASSERT_EQ(f.pool.files.size(), 1u);
    // The double keeps the bytes it read, since the file itself is gone once the import returns.
    EXPECT_EQ(std::string(f.pool.contents[0].begin(), f.pool.contents[0].end()), "PNGBYTES");
    EXPECT_EQ(fs::path(f.pool.files[0]).extension(), ".png");
    EXPECT_FALSE(fs::exists(f.pool.files[0]));
    // The folder of the temporary files is the user's own.
    auto perms = fs::status(fs::path(f.pool.files[0]).parent_path()).permissions();
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

// Each refusal comes from a different check: an unknown extension, no extension, no part, a pool
// that answers 0, and no pool at all.
TEST(Images, RefusedImportsGiveNoIdentifier)
{
    Fixture f;
    EXPECT_FALSE(f.images->import_image(u"/word/media/x.exe", f.picture(u"/word/media/x.exe", "MZ")));
    EXPECT_FALSE(f.images->import_image(u"/word/media/x", f.picture(u"/word/media/x", "?")));
    EXPECT_FALSE(f.images->import_image(u"/a.png", nullptr));
    f.pool.next_id = 0;
    EXPECT_FALSE(f.images->import_image(u"/word/media/b.gif", f.picture(u"/word/media/b.gif", "GIF8")));
    // Only the GIF got as far as the pool; the earlier three were turned away before a file was
    // written.
    EXPECT_EQ(f.pool.files.size(), 1u);
    f.images->set_pool_for_testing(nullptr);
    EXPECT_FALSE(f.images->import_image(u"/word/media/c.png", f.picture(u"/word/media/c.png", "P")));
    // Identifier 7 was never exported here, so there is no remembered part to fall back on.
    EXPECT_EQ(f.images->export_image(7, f.package->create_part(u"/word/document.xml", u"text/xml")), nullptr);
}

// Runs one image through each type the pool may report; GIF stands for the kinds that end up as
// PNG parts.
TEST(Images, ExportNamesPartsByTypeAndSharesThem)
{
    struct Case {
        LONG type;
        const char16_t* name;
        const char16_t* content_type;
    };
    for (Case c : {Case{QVIMAGE_JPEG, u"/word/media/img7.jpg", u"image/jpeg"},
                   Case{QVIMAGE_PNG, u"/word/media/img7.png", u"image/png"},
                   Case{QVIMAGE_EMF, u"/word/media/img7.emf", u"image/x-emf"},
                   Case{QVIMAGE_GIF, u"/word/media/img7.png", u"image/png"}}) {
        // A fresh fixture for each type, because a service that had exported identifier 7 would
        // return its first part again.
        Fixture f;
        f.pool.type = c.type;
        pkgzip::Part* doc = f.package->create_part(u"/word/document.xml", u"text/xml");
        pkgzip::Part* header = f.package->create_part(u"/word/header1.xml", u"text/xml");
        pkgzip::Relationship* r1 = f.images->export_image(7, doc);
        pkgzip::Relationship* r2 = f.images->export_image(7, header);
        ASSERT_TRUE(r1 && r2);
        // Two exports and one call to the pool: the header is related to the part made for the
        // document.
        EXPECT_EQ(f.pool.calls.size(), 1u);
        EXPECT_EQ(r1->target_part(), r2->target_part());
        EXPECT_EQ(r1->type().str(), dgxio::k_image_relationship);
        pkgzip::Part* image = r1->target_part();
        EXPECT_EQ(image->name().str(), c.name);
        EXPECT_EQ(image->content_type().str(), c.content_type);
        auto bytes = image->stream()->content();
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "IMG");
    }
}

TEST(Images, PatternsUseTheirOwnInterfaceOrFallBack)
{
    Fixture f;
    pkgzip::Part* doc = f.package->create_part(u"/word/document.xml", u"text/xml");
    EXPECT_TRUE(f.images->export_pattern(9, 0x01FF0000, 0x000000FF, doc));
    // The top byte of the foreground is masked off: 0x01FF0000 becomes 0xFF0000, which is
    // 16711680.
    EXPECT_EQ(f.pool.calls.back(), "pattern 16711680 255");
    f.pool.save_result = E_FAIL;
    // A pattern interface that fails gives null; the plain image export is not tried instead.
    EXPECT_EQ(f.images->export_pattern(10, 0, 0, doc), nullptr);
    f.pool.save_result = S_OK;
    f.pool.patterns = false;
    // The service asks for the pattern interface only when it is given a pool, so the pool must be
    // set again for the change to count.
    f.images->set_pool_for_testing(&f.pool);
    EXPECT_TRUE(f.images->export_pattern(11, 0, 0, doc));
    EXPECT_EQ(f.pool.calls.back(), "image");
}

} // namespace
