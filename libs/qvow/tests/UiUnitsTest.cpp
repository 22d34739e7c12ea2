/*
 * Checks how setup_UI_units picks a unit name and a factor from points to that unit. Without a
 * given name the locale decides between centimetres and inches; with one, the caller's factor is
 * stored. The name is loaded as a string resource, so a resource manager with a resolver must be
 * in the context first.
 */
#include "libs/qvow/sheet/UiUnits.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/RefCount.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace qvo;

class OwnStrings : public rsrc::I_resolve {
public:
    // Only requests of type 6 are sent to this program's own module; others get null.
    HMODULE resolve(const WCHAR*, LONG type) override { return type == 6 ? GetModuleHandleW(nullptr) : nullptr; }
};

TEST(UiUnits, MeasurementSystemChoosesCentimetresOrInches)
{
    const char* old = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the pointer from getenv.
    const std::string kept = old ? old : "";
    const struct {
        const char* locale;
        const char16_t* name;
        double factor;
    } cases[] = {{"de_DE.UTF-8", u"cm", 2.54 / 72}, {"en_US.UTF-8", u"in", 1.0 / 72}};
    for (const auto& c : cases) {
        ::setenv("LC_ALL", c.locale, 1);
        ctx::c_ctx doc = ctx::c_ctx::root_at(ctx::level_document);
        EXPECT_EQ(setup_UI_units(doc, nullptr, 5.0), failed); // no manager yet
        rsrc::I_mgr* mgr = rsrc::setup_mgr(doc, ctx::level_document);
        smart_pointer<rsrc::I_resolve> resolver(make_counted<OwnStrings>());
        mgr->add_resolver(resolver.get());
        ASSERT_EQ(setup_UI_units(doc, nullptr, 5.0), ok) << c.locale;
        EXPECT_EQ(std::u16string(doc.entity<rsrc::I_str>(key_unit_name)->text()), c.name);
        EXPECT_DOUBLE_EQ(doc.get<double>(key_points_to_unit), c.factor);
        // A given name keeps the given factor.
        ASSERT_EQ(setup_UI_units(doc, reinterpret_cast<const WCHAR*>(UINT_PTR{16603}), 0.5), ok);
        EXPECT_EQ(doc.get<double>(key_points_to_unit), 0.5);
        // This id has no string, so the call fails and the earlier factor of 0.5 stays, not 0.25.
        EXPECT_EQ(setup_UI_units(doc, reinterpret_cast<const WCHAR*>(UINT_PTR{9}), 0.25), failed);
        EXPECT_EQ(doc.get<double>(key_points_to_unit), 0.5);
    }
    if (old)
        ::setenv("LC_ALL", kept.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

} // namespace
