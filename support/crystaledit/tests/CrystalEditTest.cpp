#include "support/crystaledit/CCrystalTextBuffer.h"
#include "support/crystaledit/CCrystalTextView.h"

#include <gtest/gtest.h>

namespace {

class BufferView : public CCrystalEditView {
public:
    explicit BufferView(CCrystalTextBuffer* b) : m_buffer(b) {}
    CCrystalTextBuffer* LocateTextBuffer() override { return m_buffer; }
    CCrystalTextBuffer* m_buffer;
};

CString All(const CCrystalTextBuffer& b)
{
    CString s;
    int last = b.GetLineCount() - 1;
    b.GetText(0, 0, last, b.GetLineLength(last), s);
    return s;
}

TEST(CrystalTextBuffer, InsertDeleteUndoRedo)
{
    CCrystalTextBuffer b;
    b.InitNew(CRLF_STYLE_DOS);
    EXPECT_EQ(b.GetLineCount(), 1);
    int el = 0, ec = 0;
    ASSERT_TRUE(b.InsertText(nullptr, 0, 0, u"Sub A()\r\n  x = 1\nEnd Sub", el, ec, CE_ACTION_PASTE));
    EXPECT_EQ(el, 2);
    EXPECT_EQ(ec, 7);
    EXPECT_EQ(b.GetLineCount(), 3);
    EXPECT_TRUE(b.IsModified());
    EXPECT_EQ(All(b), CString(u"Sub A()\r\n  x = 1\r\nEnd Sub"));
    ASSERT_TRUE(b.DeleteText(nullptr, 0, 7, 1, 2, CE_ACTION_DELETE));
    EXPECT_EQ(All(b), CString(u"Sub A()x = 1\r\nEnd Sub"));
    CPoint p;
    ASSERT_TRUE(b.Undo(p));
    EXPECT_EQ(All(b), CString(u"Sub A()\r\n  x = 1\r\nEnd Sub"));
    ASSERT_TRUE(b.Redo(p));
    EXPECT_EQ(All(b), CString(u"Sub A()x = 1\r\nEnd Sub"));
    b.EmptyUndoBuffer();
    EXPECT_FALSE(b.CanUndo());
    b.SetReadOnly(TRUE);
    EXPECT_FALSE(b.InsertText(nullptr, 0, 0, u"x", el, ec));
    EXPECT_FALSE(b.DeleteText(nullptr, 0, 0, 5, 0));
}

TEST(CrystalTextView, FindsTextWithFlagsAndWraps)
{
    CCrystalTextBuffer b;
    b.InitNew();
    int el = 0, ec = 0;
    b.InsertText(nullptr, 0, 0, u"Dim total\r\nTotal = subtotal + 1\r\n' total", el, ec);
    BufferView v(&b);
    CPoint found;
    ASSERT_TRUE(v.FindText(u"total", CPoint(0, 1), 0, FALSE, &found));
    EXPECT_EQ(found, CPoint(0, 1));
    ASSERT_TRUE(v.FindText(u"total", CPoint(0, 1), FIND_MATCH_CASE, FALSE, &found));
    EXPECT_EQ(found, CPoint(11, 1));
    ASSERT_TRUE(v.FindText(u"total", CPoint(1, 1), FIND_WHOLE_WORD, FALSE, &found));
    EXPECT_EQ(found, CPoint(2, 2));
    ASSERT_TRUE(v.FindText(u"dim", CPoint(0, 2), 0, TRUE, &found));
    EXPECT_EQ(found, CPoint(0, 0));
    EXPECT_FALSE(v.FindText(u"dim", CPoint(0, 2), 0, FALSE, &found));
    ASSERT_TRUE(v.FindText(u"total", CPoint(0, 1), FIND_DIRECTION_UP, FALSE, &found));
    EXPECT_EQ(found, CPoint(4, 0));
}

TEST(CrystalTextView, TypingReplacesTheSelection)
{
    CCrystalTextBuffer b;
    b.InitNew();
    BufferView v(&b);
    int el = 0, ec = 0;
    b.InsertText(nullptr, 0, 0, u"hello world", el, ec);
    v.SetAnchor(CPoint(6, 0));
    v.SetCursorPos(CPoint(11, 0));
    v.SetSelection(CPoint(6, 0), CPoint(11, 0));
    ASSERT_TRUE(v.ReplaceSelection(u"there"));
    EXPECT_EQ(All(b), CString(u"hello there"));
    EXPECT_EQ(v.GetCursorPos(), CPoint(11, 0));
    EXPECT_EQ(v.ReplaceAll(u"l", u"L", FIND_MATCH_CASE), 2);
    EXPECT_EQ(All(b), CString(u"heLLo there"));
}

} // namespace
