#include "apps/qvcalc/xlsx/XlsxFiles.h"

#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"

#include "platform/com/EncryptedPackage.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"

#include <new>
#include <string>

HRESULT OpenXlsxWorkbook(CSWorkbook& workbook, LPCTSTR path)
{
    if (!path)
        return E_FAIL;
    try {
        CSOOXMLContext context(workbook);
        const HRESULT hr = context.ImportWorkbook(path);
        if (FAILED(hr) && context.TooLarge())
            workbook.SetOpenFailureReason(u"it is too large to open (" + qvwin::FromUtf8(context.Error()) + u")");
        else if (FAILED(hr) && qvcom::IsEncryptedPackageFile(path))
            workbook.SetOpenFailureReason(u"it is protected by a password");
        else if (FAILED(hr) && !context.Error().empty())
            workbook.SetOpenFailureReason(u"the package is damaged (" + qvwin::FromUtf8(context.Error()) + u")");
        if (SUCCEEDED(hr) && context.SheetsLeftOut())
            AfxMessageBox(u"The file holds more sheets than a workbook can; the first 255 were opened.",
                          MB_ICONEXCLAMATION);
        if (SUCCEEDED(hr) && !context.PartsNotRead().empty()) {
            std::u16string text = u"These parts of the workbook are damaged; what could be read of them was opened:";
            for (const std::string& part : context.PartsNotRead())
                text += u"\n" + qvwin::FromUtf8(part);
            AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
        }
        if (SUCCEEDED(hr) && context.RowsLeftOut() > 0) {
            const std::u16string text = u"The file holds rows past the last row of a sheet (65,536); " +
                                        qvwin::FromUtf8(std::to_string(context.RowsLeftOut())) +
                                        u" rows were not opened.";
            AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
        }
        if (SUCCEEDED(hr) && context.CellsPastLastColumn() > 0) {
            const std::u16string text = u"The file holds cells past the last column of a sheet (IV); " +
                                        qvwin::FromUtf8(std::to_string(context.CellsPastLastColumn())) +
                                        u" cells were not opened.";
            AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
        }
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
