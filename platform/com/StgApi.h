// Structured storage entry points: compound files on disk or on an ILockBytes, memory streams
// and lock-bytes on HGLOBALs, and the class and format records kept in a storage.
#pragma once

#include "platform/com/ObjIdl.h"

// pwcsName NULL creates a temporary file removed on release. Without STGM_CREATE an existing
// file gives STG_E_FILEALREADYEXISTS; with it the old file stays until the first commit.
HRESULT StgCreateDocfile(const WCHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
// STG_E_FILENOTFOUND, STG_E_FILEALREADYEXISTS (not a compound file), STG_E_DOCFILECORRUPT.
HRESULT StgOpenStorage(const WCHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                       DWORD reserved, IStorage** ppstgOpen);
// S_OK for a compound file, S_FALSE for another file, STG_E_FILENOTFOUND when missing.
HRESULT StgIsStorageFile(const WCHAR* pwcsName);
HRESULT StgIsStorageILockBytes(ILockBytes* plkbyt);
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);
HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                   DWORD reserved, IStorage** ppstgOpen);
// stgfmt STGFMT_DOCFILE or STGFMT_STORAGE; pStgOptions->usVersion 2 with ulSectorSize 4096 makes
// a version 4 file. riid IID_IStorage.
HRESULT StgCreateStorageEx(const WCHAR* pwcsName, DWORD grfMode, DWORD stgfmt, DWORD grfAttrs,
                           STGOPTIONS* pStgOptions, void* pSecurityDescriptor, REFIID riid, void** ppObjectOpen);

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
// E_INVALIDARG for a stream that CreateStreamOnHGlobal did not make.
HRESULT GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal);
HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPLOCKBYTES* pplkbyt);
HRESULT GetHGlobalFromILockBytes(LPLOCKBYTES plkbyt, HGLOBAL* phglobal);

HRESULT ReadClassStg(LPSTORAGE pStg, CLSID* pclsid);
HRESULT WriteClassStg(LPSTORAGE pStg, REFCLSID rclsid);
HRESULT ReadClassStm(LPSTREAM pStm, CLSID* pclsid);
HRESULT WriteClassStm(LPSTREAM pStm, REFCLSID rclsid);
// The "\1CompObj" stream: clipboard format and user type of the object in the storage.
HRESULT WriteFmtUserTypeStg(LPSTORAGE pstg, CLIPFORMAT cf, LPOLESTR lpszUserType);
// *lplpszUserType is CoTaskMemAlloc'ed (NULL when absent).
HRESULT ReadFmtUserTypeStg(LPSTORAGE pstg, CLIPFORMAT* pcf, LPOLESTR* lplpszUserType);

// A stream over a file: STGM_CREATE truncates or creates it, fCreate creates it only when
// missing; otherwise it must exist (HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)). Clone is not
// supported.
HRESULT SHCreateStreamOnFileEx(LPCWSTR pszFile, DWORD grfMode, DWORD dwAttributes, BOOL fCreate,
                               IStream* pstmTemplate, IStream** ppstm);
HRESULT SHCreateStreamOnFileW(LPCWSTR pszFile, DWORD grfMode, IStream** ppstm);
