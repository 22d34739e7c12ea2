#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"

#include "apps/qvcalc/model/sheet/Table.h"
#include "platform/mfc/CString.h"

#include "platform/com/OleIdl.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

HGLOBAL Block(size_t bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
    return h;
}

// Offers the formats on the OLE clipboard in this order.
void Offer(std::initializer_list<CLIPFORMAT> formats)
{
    auto* source = new COleDataSource;
    for (CLIPFORMAT f : formats)
        source->CacheGlobalData(f, Block(8));
    source->SetClipboard();
}

} // namespace

TEST(ClipboardFormats, UnicodeTextIsTriedBeforeAnsiText)
{
    OleInitialize(nullptr);
    CSClipboardFormats table;
    table.Register();
    std::string pasted;
    table.SetPasteCallback(1, [&](CSClipboardFormats&, CCmdTarget*) {
        pasted += "text ";
        return true;
    });
    table.SetPasteCallback(3, [&](CSClipboardFormats& t, CCmdTarget*) {
        pasted += "unicode@" + std::to_string(t.GetTarget()[1]) + " ";
        return true;
    });
    const int target[4] = {1, 2, 3, 4};
    Offer({1, 13});
    EXPECT_TRUE(table.PasteBest(target, nullptr));
    EXPECT_EQ(pasted, "unicode@2 ");

    // A format without a handler pastes nothing.
    pasted.clear();
    Offer({2});
    EXPECT_FALSE(table.PasteBest(target, nullptr));
    EXPECT_FALSE(table.PasteAs(target, 2, nullptr));
    EXPECT_TRUE(table.PasteAs(target, 1, nullptr));
    EXPECT_EQ(pasted, "text ");

    // An empty clipboard: nothing to paste.
    OleSetClipboard(nullptr);
    EXPECT_FALSE(table.PasteBest(target, nullptr));
    OleUninitialize();
}

TEST(ClipboardFormats, TheLastOccurrencesExchangePlaces)
{
    std::vector<WORD> f{13, 1, 7, 1, 13};
    CSClipboardFormats::PreferUnicode(f);
    EXPECT_EQ(f, (std::vector<WORD>{13, 1, 7, 13, 1}));
    std::vector<WORD> g{1, 7, 13};
    CSClipboardFormats::PreferUnicode(g);
    EXPECT_EQ(g, (std::vector<WORD>{13, 7, 1}));
}

// What a paste looks for is what a copy offers, whatever names the strings give when either
// is first asked (a table registered under other names, or under none, missed the copy's own
// block and pasted its text instead).
TEST(ClipboardFormats, ThePasteLooksForTheFormatsTheCopyOffers)
{
    const UINT native = CSTable::NativeClipboardFormat(), comma = CSTable::CommaClipboardFormat();
    ASSERT_NE(native, 0u);
    ASSERT_NE(comma, 0u);
    const qvmfc::StringLoader renamed = [](HINSTANCE, UINT id, std::u16string& out) {
        out = u"renamed " + std::u16string(1, char16_t(u'0' + id % 10));
        return TRUE;
    };
    const qvmfc::StringLoader none = [](HINSTANCE, UINT, std::u16string&) { return FALSE; };
    for (qvmfc::StringLoader loader : {renamed, none}) {
        qvmfc::SetStringLoader(loader);
        CSClipboardFormats table;
        table.Register();
        qvmfc::SetStringLoader(nullptr);
        ASSERT_EQ(table.GetFormats().size(), 4u);
        EXPECT_EQ(table.GetFormats()[0].format, native);
        EXPECT_EQ(table.GetFormats()[2].format, comma);
    }
}
