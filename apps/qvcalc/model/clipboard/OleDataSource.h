// CSOleDataSource: copied or cut cells on the clipboard. It keeps the block in the native form
// and makes the texts (tab-separated Unicode, comma-separated ANSI) only when a consumer asks.
#pragma once

#include "platform/mfcui/OleDataSource.h"

#include <vector>

class CSTable;

class CSOleDataSource : public COleDataSource {
public:
    // The sheet is not owned and may be null (then only the native block renders); the block is
    // kept. A sheet that goes away first makes its texts at once (ReleaseSheet).
    CSOleDataSource(CSTable* sheet, std::vector<BYTE> native);
    ~CSOleDataSource() override;
    // Every source that keeps the sheet caches its texts now and forgets it; the sheet's own
    // destructors call this while the sheet still works.
    static void ReleaseSheet(const CSTable* sheet);
    // The block's text: tab-separated 16-bit for format 13, else comma-separated in the ANSI
    // code page, ended by a zero; a damaged block gives the empty text.
    static std::vector<BYTE> MakeText(CSTable& sheet, const std::vector<BYTE>& native, bool tab);

protected:
    // The native format: into a given block at least as large (FALSE when smaller), or a new
    // block of exactly the native size. The two texts likewise, made from the block by the
    // sheet; FALSE without a sheet or for any other format.
    BOOL OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL* phGlobal) override;

private:
    CSTable* m_sheet;
    std::vector<BYTE> m_native;
};
