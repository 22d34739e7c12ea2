#include "apps/qvcalc/exchange/text/TextFileRoute.h"

#include "apps/qvcalc/exchange/PastTheSheet.h"
#include "apps/qvcalc/exchange/text/TextExchange.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "support/qvcells/Parse.h"

#include <algorithm>
#include <string>

namespace {

constexpr BYTE kCompoundSignature[4] = {0xD0, 0xCF, 0x11, 0xE0};

// The first bytes of the file (fewer when it is shorter); false when it cannot be opened.
bool ReadHead(std::u16string_view path, BYTE (&head)[4], DWORD& got)
{
    const std::u16string name(path);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    got = 0;
    const bool ok = ReadFile(h, head, sizeof head, &got, nullptr);
    CloseHandle(h);
    return ok;
}

} // namespace

void ReportTextStop(std::u16string_view path, const CSTextImportResult& r)
{
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
    const std::string line = std::to_string(r.line);
    const std::string offset = std::to_string(r.offset);
    const std::string limit = std::to_string(kMaxRowUnits);
    const std::u16string why = r.tooLong ? u"), at a row longer than " + std::u16string(limit.begin(), limit.end()) +
                                               u" characters, more than a sheet's row holds."
                                         : u"), at a character that is not text.";
    const std::u16string text = name + u": reading stopped at line " + std::u16string(line.begin(), line.end()) +
                                u" (byte " + std::u16string(offset.begin(), offset.end()) + why +
                                u" The cells before it were read.";
    // What follows the stop is not in the sheet.
    qvmfc::ReportContentLeftOut(text);
}

namespace {

// Fields the sheet could not take are named: how many, where the first is and what is wrong with it.
void ReportRefusedFields(std::u16string_view path, const CSTextImportResult& r)
{
    if (r.refused == 0)
        return;
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
    auto number = [](long long n) {
        const std::string text = std::to_string(n);
        return std::u16string(text.begin(), text.end());
    };
    std::u16string cell;
    for (int col = r.refusedCol + 1; col > 0; col = (col - 1) / 26)
        cell.insert(cell.begin(), char16_t(u'A' + (col - 1) % 26));
    cell += number(r.refusedRow + 1);
    // What is wrong with the first: brackets nested past the formula's limit, else a formula too
    // long or too complex to read.
    const std::u16string what =
        r.refusedDepth > CC_MAX_FORMULA_DEPTH
            ? u"a formula nested " + number(r.refusedDepth) + u" levels deep, more than the " +
                  number(CC_MAX_FORMULA_DEPTH) + u" a formula may have"
            : u"a formula of " + number((long long)r.refusedLength) + u" characters that cannot be read (too long, too "
                                                                       u"complex or not a formula)";
    const std::u16string text =
        r.refused == 1 ? name + u": the field in cell " + cell + u" could not be entered and was left out: it is " + what + u"."
                       : name + u": " + number(r.refused) + u" fields could not be entered and were left out; the first, in cell " +
                             cell + u", is " + what + u".";
    qvmfc::ReportContentLeftOut(text);
}

// Rows and columns the sheet cannot hold were left out: named, one line each.
void ReportPastTheSheet(std::u16string_view path, const CSTextImportResult& r)
{
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
    if (r.rowsPastLastRow > 0)
        qvmfc::ReportContentLeftOut(name + u" holds rows past the last row of a sheet (65,536); " +
                                    CSGroupedCount(r.rowsPastLastRow) + (r.rowsPastLastRow == 1 ? u" row was" : u" rows were") +
                                    u" not opened.");
    if (r.fieldsPastLastColumn > 0)
        qvmfc::ReportContentLeftOut(name + u" holds fields past the last column of a sheet (IV, the 256th); " +
                                    CSGroupedCount(r.fieldsPastLastColumn) +
                                    (r.fieldsPastLastColumn == 1 ? u" field was" : u" fields were") + u" not opened.");
}

} // namespace

qvwin::TextEncoding TextEncodingToWrite(int read, bool unicode)
{
    // Text is written as it was read; new text as UTF-16 (Unicode text) or as the system writes text.
    if (read >= 0)
        return qvwin::TextEncoding(read);
    return unicode ? qvwin::TextEncoding::Utf16Le : qvwin::DefaultTextEncoding();
}

bool OpenTextFile(CSWorkbook& workbook, std::u16string_view path, CSTextImportResult* stop)
{
    BYTE head[4] = {};
    DWORD got = 0;
    if (!ReadHead(path, head, got))
        return false;
    if (got == 4 && std::equal(head, head + 4, kCompoundSignature))
        return false;
    const int type = workbook.GetFileType();
    CSDoc* sheet = workbook.GetActiveSheet();
    if (!sheet)
        return false;
    CSTextExchange95 exchange(*sheet);
    CSTextImportResult result;
    qvwin::TextEncoding encoding{};
    if (!exchange.ImportTextFile(type == 11 ? CSTextExchange::kComma : CSTextExchange::kTab, path, result, &encoding))
        return false;
    workbook.SetTextEncoding(int(encoding));
    if (stop)
        *stop = result;
    else if (result.stopped)
        ReportTextStop(path, result);
    // The text stands when it was read to its end or nobody asks again.
    if (!stop || !result.stopped) {
        ReportRefusedFields(path, result);
        ReportPastTheSheet(path, result);
    }
    return true;
}

bool SaveTextFile(CSWorkbook& workbook, std::u16string_view path)
{
    CSDoc* sheet = workbook.GetActiveSheet();
    if (!sheet || path.empty())
        return false;
    const int type = workbook.GetFileType();
    CSTextExchange95 exchange(*sheet);
    return exchange.ExportTextFile(type == 11 ? CSTextExchange::kComma : CSTextExchange::kTab,
                                   TextEncodingToWrite(workbook.GetTextEncoding(), type == 12), path);
}
