/*
 * Types characters through the undo recorder into a text host and reads the text back after each
 * undo and redo.
 */
#include "apps/qvshow/text/TextEditUndo.h"

#include "apps/qvshow/text/RichCtrlHelper.h"
#include "apps/qvshow/text/TextHost.h"

#include <gtest/gtest.h>

TEST(TextEditUndo, TypingIsOneStep)
{
    CPTextHost host;
    host.client = RECT{0, 0, 300, 100};
    ASSERT_TRUE(host.Create());
    CPRichCtrlHelper helper(host.Services());
    helper.SetServicesText(u"ab");
    // Caret behind "ab", so typing appends; at 0 the text would become "xyzab".
    CHARRANGE end{2, 2};
    host.Send(EM_EXSETSEL, 0, LPARAM(&end));
    CPTextEditUndo undo(host);
    for (char16_t c : std::u16string(u"xyz"))
        undo.OnChar(c);
    EXPECT_EQ(helper.GetServicesText(), u"abxyz");
    // No EndAction has run yet, so Undo must take back the still open run whole, not just the "z".
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(helper.GetServicesText(), u"ab");
    EXPECT_FALSE(undo.Undo());
    ASSERT_TRUE(undo.Redo());
    EXPECT_EQ(helper.GetServicesText(), u"abxyz");
    // A new action after an undo empties the redo list.
    undo.Undo();
    undo.OnChar(u'!');
    undo.EndAction();
    EXPECT_EQ(undo.RedoCount(), 0u);
    EXPECT_EQ(helper.GetServicesText(), u"ab!");
}
