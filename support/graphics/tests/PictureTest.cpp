/*
 * Checks that decoding no bytes at all gives a null picture.
 */
#include "support/graphics/pool/Picture.h"

#include <gtest/gtest.h>

TEST(Picture, RejectsEmptyBytes) { EXPECT_EQ(qvgfx::Picture::decode({}, u""), nullptr); }
