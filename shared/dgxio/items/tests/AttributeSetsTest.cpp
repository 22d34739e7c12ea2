// Attribute sets of the drawing server around the shape items: made, released, and copied from a
// drawing object with the object's parent chain.
#include "shared/dgxio/items/AttributeSets.h"

#include "servers/qvdraw/public/Drawings.h"

#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <string>

namespace {

// The drawing server registered in a private registry for these tests.
class AttributeSets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::random_device rd;
        s_dir = std::filesystem::temp_directory_path() /
                ("dgxio_sets_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        CoInitialize(nullptr);
        if ((s_module = LoadLibraryW(u"qvdraw")))
            if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_module, "DllRegisterServer")))
                s_registered = reg() == S_OK;
    }
    static void TearDownTestSuite()
    {
        if (s_module) {
            if (auto unreg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(s_module, "DllUnregisterServer")))
                unreg();
            FreeLibrary(s_module);
        }
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }
    void SetUp() override
    {
        if (!s_registered)
            GTEST_SKIP() << "the drawing server module qvdraw is not built beside the tests";
    }
    static LONG_PTR value(IAttributeSet* set, LONG id, LONG parents)
    {
        LONG_PTR v = -1;
        return set->GetAttribute(id, parents, &v) == S_OK ? v : -1;
    }

    static inline std::filesystem::path s_dir;
    static inline HMODULE s_module = nullptr;
    static inline bool s_registered = false;
};

TEST_F(AttributeSets, CopyKeepsTheObjectsOwnValuesAndFindsTheRestInItsParents)
{
    dgxio::AttributeSetHolder* parent = dgxio::create_attribute_set();
    dgxio::AttributeSetHolder* object = dgxio::create_attribute_set();
    ASSERT_TRUE(parent && *parent && object && *object);
    (*parent)->SetAttribute(459, 0x3F800000);
    (*parent)->SetAttribute(385, 0x0000FF);
    (*object)->SetAttribute(385, 0x00FF00);
    (*object)->SetParentSet(parent->get());

    // Through the drawing object's interface and through its set: the same copy.
    for (bool as_object : {true, false}) {
        dgxio::AttributeSetHolder* copy = dgxio::create_attribute_set();
        ASSERT_TRUE(copy && *copy);
        if (as_object)
            dgxio::copy_attribute_set(static_cast<IUnknown*>(object->get()), copy);
        else
            dgxio::copy_attribute_set(object->get(), copy);
        EXPECT_EQ(value(copy->get(), 385, 0), 0x00FF00) << as_object;
        EXPECT_EQ(value(copy->get(), 459, 0), -1) << as_object;     // not the set's own
        EXPECT_EQ(value(copy->get(), 459, 1), 0x3F800000) << as_object; // but found in the parent
        // The copy is a set of its own: changing it leaves the object alone.
        (*copy)->SetAttribute(385, 0xFF0000);
        EXPECT_EQ(value(object->get(), 385, 0), 0x00FF00);
        dgxio::release_attribute_set(copy);
    }

    // Nothing to copy from, or nowhere to copy to: nothing happens.
    dgxio::AttributeSetHolder* empty = dgxio::create_attribute_set();
    dgxio::copy_attribute_set(static_cast<IUnknown*>(nullptr), empty);
    dgxio::copy_attribute_set(static_cast<IAttributeSet*>(nullptr), empty);
    dgxio::copy_attribute_set(object->get(), nullptr);
    dgxio::AttributeSetHolder hollow;
    dgxio::copy_attribute_set(object->get(), &hollow);
    EXPECT_EQ(value(empty->get(), 385, 1), -1);
    dgxio::release_attribute_set(empty);
    dgxio::release_attribute_set(nullptr);

    dgxio::release_attribute_set(object);
    dgxio::release_attribute_set(parent);
}

} // namespace
