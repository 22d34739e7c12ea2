/*
 * Reads and writes a text body as RTF, turning the exchange functions' status codes into success
 * or failure.
 */
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/fields/RtfExchange.h"

BOOL CTextBody::ReadRtf(LPCTSTR path)
{
    bool parsed = false;
    const HRESULT status = wrtf::ImportRtfFile(this, path, &parsed);
    // Status 1 passes only if the import also set parsed.
    return status == 0 || (status == 1 && parsed);
}

BOOL CTextBody::WriteRtf(LPCTSTR path) { return wrtf::ExportRtfFile(this, path) == 0; }
