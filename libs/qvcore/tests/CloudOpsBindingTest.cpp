#include "libs/qvcore/app/CloudOpsBinding.h"
#include "libs/qvcore/seams/Seams.h"

#include "platform/win/Module.h"
#include "platform/win/WinError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CloudOps : public ::testing::Test {
protected:
    void TearDown() override
    {
        CCloudOpsBinding().Unbind();
        CCloudOpsBinding::SetLibraryNameForTesting(nullptr);
    }
};

} // namespace

TEST_F(CloudOps, WithoutTheLibraryEverythingIsUnavailable)
{
    CCloudOpsBinding::SetLibraryNameForTesting(u"qvcloud_absent.dll");
    CCloudOpsBinding binding;
    EXPECT_FALSE(binding.Bind());
    EXPECT_FALSE(binding.IsBound());
    EXPECT_EQ(binding.Init(), E_FAIL);
    WCHAR folder[260] = {};
    EXPECT_FALSE(binding.GetFolder(folder));
    EXPECT_FALSE(CCloudOpsBinding::IsModuleLoadedForTesting());
}

TEST_F(CloudOps, TheLibraryIsBoundForOneUseAtATime)
{
    CCloudOpsBinding::SetLibraryNameForTesting(u"qvcloudtest.dll");
    for (int use = 0; use < 2; ++use) {
        {
            CCloudOpsBinding binding;
            ASSERT_TRUE(binding.Bind());
            EXPECT_TRUE(binding.Bind());
            EXPECT_EQ(binding.Init(), S_OK);
            WCHAR folder[260] = {};
            EXPECT_TRUE(binding.GetFolder(folder));
            EXPECT_EQ(std::u16string(folder), u"C:\\Users\\test\\Dropbox");
            EXPECT_NE(GetModuleHandleW(u"qvcloudtest"), nullptr);
        }
        // The end of the use frees the library.
        EXPECT_FALSE(CCloudOpsBinding::IsModuleLoadedForTesting());
        EXPECT_EQ(GetModuleHandleW(u"qvcloudtest"), nullptr);
    }
}

TEST_F(CloudOps, AModuleWithoutAllEntriesStaysLoadedAndUnbound)
{
    CCloudOpsBinding::SetLibraryNameForTesting(u"qvcloudpartial.dll");
    CCloudOpsBinding binding;
    EXPECT_FALSE(binding.Bind());
    EXPECT_TRUE(CCloudOpsBinding::IsModuleLoadedForTesting());
    EXPECT_EQ(binding.Init(), E_FAIL);
    binding.Unbind();
    EXPECT_FALSE(CCloudOpsBinding::IsModuleLoadedForTesting());
}

TEST_F(CloudOps, TheFramesSeamBindsForOneUse)
{
    CCloudOpsBinding::SetLibraryNameForTesting(u"qvcloudtest.dll");
    {
        auto binding = qvcore::seams::Get().createCloudBinding();
        ASSERT_NE(binding, nullptr);
        ASSERT_TRUE(binding->IsAvailable());
        EXPECT_EQ(binding->Init(), S_OK);
        CString folder;
        EXPECT_TRUE(binding->GetDropBoxFolder(folder));
        EXPECT_EQ(folder, CString(u"C:\\Users\\test\\Dropbox"));
    }
    EXPECT_FALSE(CCloudOpsBinding::IsModuleLoadedForTesting());
    CCloudOpsBinding::SetLibraryNameForTesting(u"qvcloud_absent.dll");
    auto absent = qvcore::seams::Get().createCloudBinding();
    EXPECT_FALSE(absent->IsAvailable());
    EXPECT_EQ(absent->Init(), E_FAIL);
    CString folder;
    EXPECT_FALSE(absent->GetDropBoxFolder(folder));
}
