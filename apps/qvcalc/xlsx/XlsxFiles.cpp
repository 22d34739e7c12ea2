#include "apps/qvcalc/xlsx/XlsxFiles.h"

#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"

#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"

#include <new>

HRESULT OpenXlsxWorkbook(CSWorkbook& workbook, LPCTSTR path)
{
    if (!path)
        return E_FAIL;
    try {
        CSOOXMLContext context(workbook);
        const HRESULT hr = context.ImportWorkbook(path);
        if (FAILED(hr) && context.IsStrictPackage())
            workbook.SetOpenFailureReason(u"it is a workbook of the Strict form of the format, which this program does not read");
        else if (FAILED(hr) && !context.Error().empty())
            workbook.SetOpenFailureReason(u"the package is damaged (" + qvwin::FromUtf8(context.Error()) + u")");
        if (SUCCEEDED(hr) && context.SheetsLeftOut())
            AfxMessageBox(u"The file holds more sheets than a workbook can; the first 255 were opened.",
                          MB_ICONEXCLAMATION);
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
