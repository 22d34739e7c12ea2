// Enhanced-metafile copies that OLE containers keep of their items' pictures.
#pragma once

#include "platform/gdi/GdiTypes.h"

// A copy of the metafile's records; null when it has none.
HENHMETAFILE QvCopyEnhMetaFile(HENHMETAFILE emf);
// The Windows metafile of a METAFILEPICT block as an enhanced metafile of its extent; null when
// the block holds no records.
HENHMETAFILE QvEnhMetaFileFromPicture(HGLOBAL metafilePict);
