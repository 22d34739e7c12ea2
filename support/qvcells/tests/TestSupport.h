// Helpers of the engine's tests: a workbook with one plain sheet, text conversion.
#pragma once

#include "support/qvcells/PlainSheet.h"

#include <memory>
#include <string>

namespace qvtest {

// Encodes each unit by its size: below 0x80 one byte, below 0x800 two, otherwise three. U+00E9
// becomes C3 A9 and U+20AC becomes E2 82 AC.
inline std::string U8(std::u16string_view s)
{
    std::string r;
    for (char16_t c : s) {
        if (c < 0x80) {
            r.push_back(char(c));
        } else if (c < 0x800) {
            r.push_back(char(0xC0 | (c >> 6)));
            r.push_back(char(0x80 | (c & 0x3F)));
        } else {
            r.push_back(char(0xE0 | (c >> 12)));
            r.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            r.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return r;
}

// Reverses U8 by taking the payload bits out of each group: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
inline std::u16string U16(std::string_view s)
{
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            r.push_back(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            r.push_back(char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F)));
            i += 2;
        } else if (i + 2 < s.size()) {
            r.push_back(char16_t(((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F)));
            i += 3;
        } else {
            // A lead byte with too few bytes after it adds nothing to the result, but the index
            // must still advance or the loop would not end.
            ++i;
        }
    }
    return r;
}

// A workbook with a sheet "Sheet1" whose context reads and prints the invariant form.
struct Book {
    CCPlainWorkbook wb;
    CCPlainSheet* sheet;
    Book()
    {
        sheet = wb.AddPlainSheet(u"Sheet1");
        sheet->ctx()->SetLCTX(&cells::invariant_LCTX);
    }
    // The locale is set through the sheet's own context, so a further sheet gets the same setting
    // as the first.
    CCPlainSheet* Add(std::u16string_view name)
    {
        CCPlainSheet* s = wb.AddPlainSheet(name);
        s->ctx()->SetLCTX(&cells::invariant_LCTX);
        return s;
    }
    // Enters texts ("A1", "5") and recalculates.
    void Set(std::u16string_view cell, std::u16string_view text, CCPlainSheet* s = nullptr)
    {
        (s ? s : sheet)->Enter(cell, text);
    }
    // Set only enters text; the calculation runs here. Shown and Num call this first, so a test
    // can read a result straight after Set. A null sheet means Sheet1.
    void Calc(CCPlainSheet* s = nullptr) { (s ? s : sheet)->DoIdle(TRUE); }
    std::string Shown(std::u16string_view cell, CCPlainSheet* s = nullptr)
    {
        Calc(s);
        return U8((s ? s : sheet)->Shown(cell));
    }
    // A cell without a value gives 0, the same as a cell that holds zero.
    double Num(std::u16string_view cell, CCPlainSheet* s = nullptr)
    {
        Calc(s);
        const CCCellValue* v = (s ? s : sheet)->ValueAt(cell);
        return v ? v->GetDouble() : 0;
    }
};

} // namespace qvtest
