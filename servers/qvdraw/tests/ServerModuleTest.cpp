#include "servers/qvdraw/preset-engine/Factory.h"
#include "servers/qvdraw/preset-engine/V11Shape.h"

#include "platform/win/Module.h"
#include "platform/win/Resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace qvo;
using namespace qvo::shp;

namespace {

struct Module {
    HMODULE h = LoadLibraryW(u"qvdraw");
    ~Module()
    {
        if (h)
            FreeLibrary(h);
    }
};

} // namespace

TEST(QvdrawModule, ExportsOnlyTheServerEntryPoints)
{
    Module m;
    ASSERT_TRUE(m.h);
    EXPECT_EQ(GetModuleHandleW(u"qvdraw"), m.h);
    for (const char* name : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer"})
        EXPECT_TRUE(GetProcAddress(m.h, name)) << name;
    EXPECT_FALSE(GetProcAddress(m.h, "_ZN3qvo6shapes13create_valuesEv"));
    EXPECT_FALSE(GetProcAddress(m.h, "_ZN3qvo3shp3imp14create_factoryENS_4TPtrINS0_9I_rsrc_locENS_7TRACKRCENS_9null_typeEEE"));
}

TEST(QvdrawModule, CarriesThePresetResourcesAndTheKey)
{
    Module m;
    ASSERT_TRUE(m.h);
    for (const char16_t* name : {u"SHAPES", u"TEXTWARPS", u"S000"}) {
        HRSRC r = FindResourceW(m.h, name, u"SCRIPTS");
        ASSERT_TRUE(r);
        EXPECT_GT(SizeofResource(m.h, r), 0u);
    }
    // No version-11 definitions ship: the source finds its key but no entry.
    TPtr<I_rsrc_loc> loc = imp::create_rsrc_loc(m.h);
    EXPECT_FALSE(loc->locate(u"001"));
    TPtr<I_factory> f = imp::create_factory(loc);
    EXPECT_FALSE(f->get(1));

    // An entry enciphered with the module's key reads back as the text.
    HRSRC key = FindResourceW(m.h, u"S000", u"SCRIPTS");
    const BYTE* k = static_cast<const BYTE*>(LockResource(LoadResource(m.h, key)));
    const DWORD klen = SizeofResource(m.h, key);
    std::string text = "shape s { path { \"m 0,0 l 21600,21600 e\" } }";
    std::string sealed = text;
    imp::apply_key(reinterpret_cast<BYTE*>(sealed.data()), sealed.size(), k, klen);
    EXPECT_NE(sealed, text);
    imp::apply_key(reinterpret_cast<BYTE*>(sealed.data()), sealed.size(), k, klen);
    EXPECT_EQ(sealed, text);
}

TEST(QvdrawModule, ResourceSourceDeciphersItsEntries)
{
    HMODULE h = LoadLibraryW(u"qvdrawtestdefs");
    ASSERT_TRUE(h);
    TPtr<I_rsrc_loc> loc = imp::create_rsrc_loc(h);
    ref<arg::I_buff> entry = loc->locate(u"001");
    ASSERT_TRUE(entry);
    const std::string got(static_cast<const char*>(entry->data()), entry->size());
    FILE* f = std::fopen(QVDRAW_TESTDEFS_TEXT, "rb");
    ASSERT_TRUE(f);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    EXPECT_EQ(got, text);
    EXPECT_FALSE(loc->locate(u"002"));
    FreeLibrary(h);
    // The buffer owns its bytes: it outlives the module.
    TPtr<I_ideal> d = imp::v11::parse_shape(std::string_view(static_cast<const char*>(entry->data()), entry->size()));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->site_count(), 4);
}
