#include "apps/qvcalc/model/clipboard/OleDataSource.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Table.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "platform/com/OleIdl.h"
#include "platform/mfc/Archive.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Counts the texts the sheet makes of a block.
class CountingSheet : public CSTable {
public:
    int texts = 0;
    void ExportRangeAsText(CArchive& source, CArchive& target, CSCellTransfer& transfer, int kind) override
    {
        ++texts;
        CSTable::ExportRangeAsText(source, target, transfer, kind);
    }
};

// What the OLE clipboard hands out for the format; empty when it has nothing.
std::vector<BYTE> ClipboardBytes(UINT format)
{
    IDataObject* data = nullptr;
    std::vector<BYTE> bytes;
    if (FAILED(OleGetClipboard(&data)) || !data)
        return bytes;
    FORMATETC fe{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    if (SUCCEEDED(data->GetData(&fe, &medium))) {
        if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal)
            if (const void* p = GlobalLock(medium.hGlobal)) {
                const auto* b = static_cast<const BYTE*>(p);
                bytes.assign(b, b + GlobalSize(medium.hGlobal));
                GlobalUnlock(medium.hGlobal);
            }
        ReleaseStgMedium(&medium);
    }
    data->Release();
    return bytes;
}

std::vector<BYTE> Wide(std::u16string_view text)
{
    std::vector<BYTE> out;
    for (char16_t c : text) {
        out.push_back(BYTE(c & 0xFF));
        out.push_back(BYTE(c >> 8));
    }
    return out;
}

} // namespace

TEST(ClipboardSource, TextsAreMadeOnlyWhenAskedAndOutliveTheSheet)
{
    OleInitialize(nullptr);
    calctest::FormatTables tables;
    auto sheet = std::make_unique<CountingSheet>();
    sheet->GetOrCreateCell(0, 0)->SetText(*sheet->ctx(), u"a");
    sheet->GetOrCreateCell(0, 1)->SetText(*sheet->ctx(), u"b c");
    sheet->GetOrCreateCell(1, 0)->SetText(*sheet->ctx(), u"7");
    const std::vector<BYTE> tab = Wide(std::u16string(u"a\tb c\r\n7") + u'\0');
    const std::string commaText = std::string("a,b c\r\n7") + '\0';
    const std::vector<BYTE> comma(commaText.begin(), commaText.end());
    const UINT commaFormat = CSTable::CommaClipboardFormat();

    for (const bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy");
        sheet->texts = 0;
        cut ? sheet->CutRange({0, 0, 1, 1}) : sheet->CopyRange({0, 0, 1, 1});
        EXPECT_EQ(sheet->texts, 0) << "a promise only";
        EXPECT_FALSE(ClipboardBytes(CSTable::NativeClipboardFormat()).empty());
        EXPECT_EQ(sheet->texts, 0);
        EXPECT_EQ(ClipboardBytes(13), tab);
        EXPECT_EQ(sheet->texts, 1);
        EXPECT_EQ(ClipboardBytes(commaFormat), comma);
        EXPECT_EQ(sheet->texts, 2);
        if (cut)
            sheet->Undo();
    }
    // A sheet that goes first leaves the same texts behind, made as it went.
    sheet->texts = 0;
    sheet->CopyRange({0, 0, 1, 1});
    sheet.reset();
    EXPECT_EQ(ClipboardBytes(13), tab);
    EXPECT_EQ(ClipboardBytes(commaFormat), comma);
    EXPECT_FALSE(ClipboardBytes(CSTable::NativeClipboardFormat()).empty());
}
