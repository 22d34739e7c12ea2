/*
 * Exercises the rich text helper with plain text, RTF and formatting, and checks the raw bytes of
 * the buffers it returns. helper_with makes a helper holding a text, text_of turns a returned
 * buffer into a string, and long_at reads one field of a run list. A run list is one flat block: a
 * header that begins with the run count and the size of the format structure, then the run records
 * back to back. The outcome of set_rtf is read from last_result afterwards.
 */
#include "libs/qvow/text/RtfHelper.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/ObjBase.h"
#include "platform/richedit/public/RichEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace qvo;

// Copies the four bytes because the offset need not be aligned for a LONG. There is no bounds
// check, so offset + 4 must not exceed the size of the buffer.
LONG long_at(const arg::I_buff* b, size_t offset)
{
    LONG v = 0;
    std::memcpy(&v, static_cast<const BYTE*>(b->data()) + offset, 4);
    return v;
}

std::u16string text_of(const smart_pointer<arg::I_buff>& b)
{
    // The size is in bytes, hence the division by 2. A null buffer gets a text of its own, so that
    // a failed comparison shows it apart from an empty one.
    return b ? std::u16string(static_cast<const char16_t*>(b->data()), b->size() / 2) : u"<null>";
}

TPtr<rtf::I_helper> helper_with(const std::u16string& text)
{
    TPtr<rtf::I_helper> h = rtf::create_helper(ctx::c_ctx::local());
    if (h)
        h->set_text(zoo::text::text_buffer(text).get());
    return h;
}

TEST(RtfHelper, PlainTextDropsOnlyTheClosingMarkAndRtfRoundTrips)
{
    TPtr<rtf::I_helper> empty = rtf::create_helper(ctx::c_ctx::local());
    ASSERT_TRUE(empty);
    smart_pointer<arg::I_buff> none = empty->get_text();
    ASSERT_TRUE(none);
    EXPECT_EQ(none->size(), 0u);

    TPtr<rtf::I_helper> h = helper_with(u"Hello world");
    CHARFORMAT2W bold{};
    // Rich edit tells the versions of this structure apart by its size, and applies only the
    // properties named in dwMask.
    bold.cbSize = sizeof bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    ASSERT_EQ(h->set_char_format_all(&bold), S_OK);
    h->set_text(nullptr); // keeps the text
    EXPECT_EQ(text_of(h->get_text()), u"Hello world");

    smart_pointer<arg::I_buff> rtf = h->get_rtf();
    ASSERT_TRUE(rtf);
    // Makes sure that the five bytes compared next exist.
    ASSERT_GT(rtf->size(), 6u);
    EXPECT_EQ(std::memcmp(rtf->data(), "{\\rtf", 5), 0);

    TPtr<rtf::I_helper> back = rtf::create_helper(ctx::c_ctx::local());
    back->set_rtf(rtf.get());
    EXPECT_EQ(back->last_result(), S_OK);
    EXPECT_EQ(text_of(back->get_text()), u"Hello world");
    CHARFORMAT2W cf{};
    back->get_char_format_all(&cf);
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
}

TEST(RtfHelper, RunListsHaveTheirByteLayout)
{
    TPtr<rtf::I_helper> h = helper_with(u"abcdefgh");
    // Mirrors one record of the list: two LONGs and the format, 4 + 4 + 116 = 124 bytes. The
    // static_assert below guards this, since the array is handed over as raw memory.
    struct {
        LONG start, end;
        CHARFORMAT2W cf;
    } runs[2]{};
    for (auto& r : runs) {
        r.cf.cbSize = sizeof r.cf;
        r.cf.dwMask = CFM_COLOR;
    }
    // The old cf is read on the right-hand side, so the size and mask set in the loop survive the
    // assignment.
    runs[0] = {0, 6, runs[0].cf};
    runs[0].cf.crTextColor = RGB(255, 0, 0);
    runs[1] = {4, 8, runs[1].cf};
    runs[1].cf.crTextColor = RGB(0, 0, 255);
    static_assert(sizeof runs[0] == rtf::char_run_size);
    h->set_char_format_runs(runs, 2);

    smart_pointer<arg::I_buff> list = h->get_char_format_runs();
    ASSERT_TRUE(list);
    // Red 0..4, blue 4..8 (the later run wins on the overlap), then the closing mark's run.
    const LONG count = long_at(list.get(), 0);
    ASSERT_GE(count, 2);
    // The count leaves out the run of the closing mark, but the buffer includes it, hence the one
    // extra record.
    EXPECT_EQ(list->size(), rtf::char_list_header + rtf::char_run_size * UINT32(count + 1));
    EXPECT_EQ(long_at(list.get(), 4), 116);
    const size_t first = rtf::char_list_header;
    EXPECT_EQ(long_at(list.get(), first), 0);
    // Red was asked for 0..6 but ends where blue begins.
    EXPECT_EQ(long_at(list.get(), first + 4), 4);
    CHARFORMAT2W got{};
    // The format follows the two LONGs of its record, so it starts 8 bytes in.
    std::memcpy(&got, static_cast<const BYTE*>(list->data()) + first + 8, sizeof got);
    EXPECT_EQ(got.crTextColor, RGB(255, 0, 0));
    std::memcpy(&got, static_cast<const BYTE*>(list->data()) + first + rtf::char_run_size + 8, sizeof got);
    EXPECT_EQ(long_at(list.get(), first + rtf::char_run_size), 4);
    EXPECT_EQ(got.crTextColor, RGB(0, 0, 255));

    // Inside one run: one run clipped at the given end.
    smart_pointer<arg::I_buff> inside = h->get_char_format_runs_in(1, 3);
    ASSERT_TRUE(inside);
    EXPECT_EQ(long_at(inside.get(), 0), 1);
    // The start is clipped as well: the run begins at 1, although the red run itself begins at 0.
    EXPECT_EQ(long_at(inside.get(), first), 1);
    EXPECT_EQ(long_at(inside.get(), first + 4), 3);

    smart_pointer<arg::I_buff> paragraphs = helper_with(u"one\rtwo")->get_paragraph_runs();
    ASSERT_TRUE(paragraphs);
    EXPECT_EQ(long_at(paragraphs.get(), 0), 2);
    EXPECT_EQ(long_at(paragraphs.get(), 4), 188);
    // Two paragraphs are counted and three records stored, the same extra one as in the character
    // list.
    EXPECT_EQ(paragraphs->size(), rtf::para_list_header + rtf::para_run_size * 3);
    // The paragraph mark belongs to the first paragraph: three letters and the mark end it at 4.
    EXPECT_EQ(long_at(paragraphs.get(), rtf::para_list_header + 4), 4);
}

TEST(RtfHelper, CaseChangesAndDamagedRtfFails)
{
    TPtr<rtf::I_helper> h = helper_with(u"mixed Case");
    h->change_case_all(1);
    EXPECT_EQ(text_of(h->get_text()), u"MIXED CASE");

    const char damaged[] = "{\\rtf1{{{{";
    // The size leaves out the terminating zero of the literal, so the helper gets just the RTF
    // bytes.
    smart_pointer<arg::I_buff> bytes(arg::create_buff(nullptr, sizeof damaged - 1, true));
    std::memcpy(bytes->data(), damaged, sizeof damaged - 1);
    TPtr<rtf::I_helper> d = rtf::create_helper(ctx::c_ctx::local());
    d->set_rtf(bytes.get());
    d->set_rtf(nullptr);
    EXPECT_EQ(d->last_result(), E_INVALIDARG);
    d->get_default_para_format(nullptr);
    EXPECT_EQ(d->last_result(), E_NOTIMPL);
}

} // namespace
