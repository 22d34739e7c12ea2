#include "apps/qvcalc/xlsx/XlsxFiles.h"

#include "apps/qvcalc/exchange/NamesLeftOut.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"

#include "platform/com/EncryptedPackage.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"

#include <new>
#include <string>

namespace {

// A count with its thousands grouped, as the messages give the sheet's limits: "34,464".
std::u16string Counted(long long n)
{
    const std::string digits = std::to_string(n);
    std::u16string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += char16_t(digits[i]);
    }
    return out;
}

} // namespace

HRESULT OpenXlsxWorkbook(CSWorkbook& workbook, LPCTSTR path)
{
    if (!path)
        return E_FAIL;
    try {
        CSOOXMLContext context(workbook);
        const HRESULT hr = context.ImportWorkbook(path);
        if (FAILED(hr) && context.TooLarge())
            workbook.SetOpenFailureReason(u"it is too large to open (" + qvwin::FromUtf8(context.Error()) + u")");
        else if (FAILED(hr) && context.NotAWorkbook())
            workbook.SetOpenFailureReason(qvwin::FromUtf8(context.Error()));
        else if (FAILED(hr) && qvcom::IsEncryptedPackageFile(path))
            workbook.SetOpenFailureReason(u"it is protected by a password");
        else if (FAILED(hr) && !context.Error().empty())
            workbook.SetOpenFailureReason(u"the package is damaged (" + qvwin::FromUtf8(context.Error()) + u")");
        // What the open left out, one line each: what is shown or printed is not the whole file.
        if (SUCCEEDED(hr) && context.SheetsLeftOut())
            qvmfc::ReportContentLeftOut(u"The file holds more sheets than a workbook can; the first 255 were opened.");
        if (SUCCEEDED(hr) && (!context.PartsNotRead().empty() || !context.ObjectsLeftOut().empty())) {
            std::u16string text;
            for (const std::string& part : context.PartsNotRead())
                text += (text.empty() ? u"" : u"\n") + qvwin::FromUtf8(part) +
                        u"; what follows the damage was left out.";
            for (const std::string& object : context.ObjectsLeftOut())
                text += (text.empty() ? u"" : u"\n") + qvwin::FromUtf8(object) + u".";
            qvmfc::ReportContentLeftOut(text);
        }
        // Parts read whole although their checksum is wrong: nothing was left out, but the user
        // may save over a file that is not sound.
        if (SUCCEEDED(hr) && !context.DamagedParts().empty()) {
            std::u16string text;
            for (const std::string& part : context.DamagedParts())
                text += (text.empty() ? u"" : u"\n") + qvwin::FromUtf8(part) + u"; what could be read of it was opened.";
            AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
        }
        if (SUCCEEDED(hr) && context.RowsLeftOut() > 0)
            qvmfc::ReportContentLeftOut(u"The file holds rows past the last row of a sheet (65,536); " +
                                        Counted(context.RowsLeftOut()) + u" rows were not opened.");
        if (SUCCEEDED(hr) && context.CellsPastLastColumn() > 0)
            qvmfc::ReportContentLeftOut(u"The file holds cells past the last column of a sheet (IV); " +
                                        Counted(context.CellsPastLastColumn()) + u" cells were not opened.");
        if (SUCCEEDED(hr))
            context.NamesLeftOut().Report(path);
        return hr;
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    }
}

BOOL SaveXlsxWorkbook(CSWorkbook& workbook, LPCTSTR path)
{
    if (!path)
        return FALSE;
    try {
        CSOOXMLContext context(workbook);
        return context.SaveWorkbook(path) ? FALSE : TRUE;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

void InstallXlsxRoute()
{
    CSWorkbook::SetXlsxRoute(&OpenXlsxWorkbook, &SaveXlsxWorkbook);
}
