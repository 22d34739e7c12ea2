// Embedded objects between a storage and the OLE 1 stream form (an object header with the
// class name, the native data, no presentation), through a caller's Get/Put callbacks.
#pragma once

#include "platform/com/OleIdl.h"

#define CONVERT10_E_OLESTREAM_GET _HRESULT_TYPEDEF_(0x800401C0L)
#define CONVERT10_E_OLESTREAM_PUT _HRESULT_TYPEDEF_(0x800401C1L)
#define CONVERT10_E_OLESTREAM_FMT _HRESULT_TYPEDEF_(0x800401C2L)
#define CONVERT10_E_STG_NO_STD_STREAM _HRESULT_TYPEDEF_(0x800401C5L)

struct OLESTREAM;
typedef struct OLESTREAMVTBL {
    // The number of bytes moved; fewer than cb is a failure.
    DWORD(CALLBACK* Get)(OLESTREAM* pstm, void* pv, DWORD cb);
    DWORD(CALLBACK* Put)(OLESTREAM* pstm, const void* pv, DWORD cb);
} OLESTREAMVTBL;
typedef struct OLESTREAM {
    OLESTREAMVTBL* lpstbl;
} OLESTREAM, *LPOLESTREAM;

// The storage's "\1Ole10Native" stream becomes the native data when there is one, else the
// whole storage as a compound file; the class name is the ProgID of the storage's class.
HRESULT OleConvertIStorageToOLESTREAM(IStorage* pstg, LPOLESTREAM lpolestream);
// Native data that is a compound file is copied into pstg; anything else becomes its
// "\1Ole10Native" stream. CONVERT10_E_OLESTREAM_FMT for a damaged header or sizes past limits.
HRESULT OleConvertOLESTREAMToIStorage(LPOLESTREAM lpolestream, IStorage* pstg, const DVTARGETDEVICE* ptd);
