/*
 * Checks that a changed input reaches indirect dependents: A1 = 10 makes A3 31, so the sum in A4
 * moves from 12 to 44.
 */
#include "support/qvcells/tests/TestSupport.h"

#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"

#include <gtest/gtest.h>

using qvtest::Book;
using qvtest::U8;

TEST(Basics, ArithmeticAndReferences)
{
    Book b;
    b.Set(u"A1", u"2");
    b.Set(u"A2", u"3");
    b.Set(u"A3", u"=A1*A2+1");
    b.Set(u"A4", u"=SUM(A1..A3)");
    EXPECT_EQ(b.Shown(u"A3"), "7");
    EXPECT_EQ(b.Shown(u"A4"), "12");
    b.Set(u"A1", u"10");
    EXPECT_EQ(b.Shown(u"A4"), "44");
}
