// Static objects: a picture without a server, kept as a copy of a packed DIB or an enhanced
// metafile, drawn by itself and saved into a storage of class CLSID_StaticDib or
// CLSID_StaticMetafile. Nothing runs: the verbs fail with OLE_E_STATIC.
#pragma once

#include "platform/com/OleIdl.h"

class COleDataObject;

namespace qvmfc {
inline constexpr CLSID CLSID_StaticMetafile = qvcom::ParseGuidLiteral("00000315-0000-0000-C000-000000000046");
inline constexpr CLSID CLSID_StaticDib = qvcom::ParseGuidLiteral("00000316-0000-0000-C000-000000000046");

// From the data's enhanced metafile, else its DIB (cfFormat 0), or from that format only;
// DV_E_FORMATETC when the data offers no such picture or it holds none.
HRESULT CreateStaticObjectFromData(COleDataObject* pDataObject, CLIPFORMAT cfFormat, IOleObject** ppObject);
// A static object of one of the two classes, not yet loaded; REGDB_E_CLASSNOTREG for others.
HRESULT CreateStaticObject(REFCLSID clsid, IUnknown** ppUnknown);
} // namespace qvmfc
