/*
 * Binds an icon resource to a command id at two sizes and reads each back by id and width, while a
 * refused binding must leave no image behind.
 */
#include "support/qvtool/images/IconDecoder.h"
#include "support/qvtool/images/ImageManager.h"

#include <gtest/gtest.h>

TEST(ImageManager, BindsIconResourcesAtTheSizesAsked)
{
    CXTPImageManager images;
    EXPECT_TRUE(images.SetIcon(57600, 57600, CSize(16, 16)));
    EXPECT_TRUE(images.SetIcon(57600, 57600, CSize(32, 32)));
    EXPECT_FALSE(images.SetIcon(1, 99, CSize(16, 16)));
    ASSERT_NE(images.GetImage(57600, 16), nullptr);
    EXPECT_EQ(images.GetImage(57600, 16)->GetWidth(), 16);
    EXPECT_EQ(images.GetImage(57600, 32)->GetWidth(), 32);
    EXPECT_EQ(images.GetImage(99, 16), nullptr);
}
