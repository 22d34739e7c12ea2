/*
 * One empty test that passes once this binary builds, links and starts.
 */
#include <gtest/gtest.h>
TEST(Qvcells, Builds) {}
