#include "apps/qvcalc/exchange/text/TextPaste.h"

#include "apps/qvcalc/exchange/text/TextExchange.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Table.h"
#include "platform/com/OleIdl.h"
#include "platform/mfc/CString.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr UINT kText = 1;
constexpr UINT kUnicodeText = 13;

// Collects the fields first, so that the pasted range is known before anything changes.
class Collector : public CSTextExchange {
public:
    std::vector<std::tuple<int, int, std::u16string>> fields;
    void StoreField(int col, int row, std::u16string_view text) override { fields.emplace_back(col, row, text); }
};

} // namespace

bool PasteText(CSTable& sheet, UINT format, std::span<const BYTE> bytes, int col, int row)
{
    Collector collector;
    if (format == kUnicodeText)
        collector.SetMode(CSTextExchange::kClipboard16, true);
    else if (format == kText)
        collector.SetMode(CSTextExchange::kTab, false);
    else if (format == CSTable::CommaClipboardFormat())
        collector.SetMode(CSTextExchange::kComma, false);
    else
        return false;
    size_t end = 0;
    if (collector.IsUnicode()) {
        while (end + 1 < bytes.size() && (bytes[end] || bytes[end + 1]))
            end += 2;
    } else {
        end = size_t(std::find(bytes.begin(), bytes.end(), BYTE(0)) - bytes.begin());
    }
    collector.SetStart(col, row);
    (void)collector.ImportText(bytes.first(end));
    std::erase_if(collector.fields, [&](const auto& f) { return !sheet.IsInBounds(std::get<0>(f), std::get<1>(f)); });
    if (collector.fields.empty())
        return true;
    CSRange range{col, row, col, row};
    for (const auto& [c, r, text] : collector.fields) {
        range.right = std::max(range.right, c);
        range.bottom = std::max(range.bottom, r);
    }
    if (sheet.IsRangeLocked(range)) {
        sheet.Warn(CSMSG_LOCKED);
        return false;
    }
    if (!sheet.SaveUndo(range, CSACT_PASTE, 0, true))
        return false;
    int col0 = 0, row0 = 0;
    sheet.GetLastCell(col0, row0);
    sheet.BeginSession();
    for (const auto& [c, r, text] : collector.fields) {
        CSCell* cell = sheet.GetOrCreateCell(WORD(r), BYTE(c));
        cell->SetText(*sheet.ctx(), text.c_str());
        if (cell->IsEmpty())
            sheet.DeleteCell(BYTE(c), WORD(r));
    }
    sheet.EndSession();
    int col1 = 0, row1 = 0;
    sheet.GetLastCell(col1, row1);
    if (col0 != col1 || row0 != row1)
        sheet.OnExtentChanged();
    sheet.RepaintAll();
    return true;
}

bool PasteClipboardText(CSTable& sheet, UINT format, int col, int row)
{
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data)
        return false;
    FORMATETC fe{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::vector<BYTE> bytes;
    bool got = false;
    if (SUCCEEDED(data->GetData(&fe, &medium))) {
        if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal)
            if (const void* p = GlobalLock(medium.hGlobal)) {
                const auto* b = static_cast<const BYTE*>(p);
                bytes.assign(b, b + GlobalSize(medium.hGlobal));
                GlobalUnlock(medium.hGlobal);
                got = true;
            }
        ReleaseStgMedium(&medium);
    }
    data->Release();
    return got && PasteText(sheet, format, bytes, col, row);
}
