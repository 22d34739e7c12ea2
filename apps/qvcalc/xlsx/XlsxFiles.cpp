#include "apps/qvcalc/xlsx/XlsxFiles.h"

#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"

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
        if (FAILED(hr) && context.TooLarge()) {
            const std::u16string text = u"The workbook is too large to open: " + qvwin::FromUtf8(context.Error()) + u".";
            AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
        }
        if (SUCCEEDED(hr) && context.SheetsLeftOut())
            AfxMessageBox(u"The file holds more sheets than a workbook can; the first 255 were opened.",
                          MB_ICONEXCLAMATION);
        if (SUCCEEDED(hr) && context.RowsLeftOut() > 0) {
            const std::u16string text = u"The file holds rows past the last row of a sheet (65,536); " +
                                        qvwin::FromUtf8(std::to_string(context.RowsLeftOut())) +
                                        u" rows were not opened.";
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
