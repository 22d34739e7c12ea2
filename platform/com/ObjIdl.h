// Streams, lock-bytes and structured storage: the interfaces, their flags and STATSTG.
#pragma once

#include "platform/com/Unknwn.h"

// Declares the contracts for keeping objects in a file-like hierarchy: an IStorage acts as a
// directory of named streams and nested storages, an IStream as a file with a seek pointer, and
// ILockBytes as the flat byte array beneath a compound file. Objects save themselves into a stream
// or storage through the IPersist family, whose GetClassID tells a loader which class to create
// first. The method order is the vtable layout, so inserting or moving a method breaks callers
// built against it.
typedef WORD CLIPFORMAT;
typedef OLECHAR** SNB;

// ---- storage modes (grfMode) ----
#define STGM_DIRECT 0x00000000L
#define STGM_TRANSACTED 0x00010000L
#define STGM_SIMPLE 0x08000000L
// Being zero, this cannot be tested with &. Access is a value in the low two bits: compare grfMode
// & 3 with 0, 1 or 2.
#define STGM_READ 0x00000000L
#define STGM_WRITE 0x00000001L
#define STGM_READWRITE 0x00000002L
// The sharing modes are values of one field, not separate bits: 0x30 contains both 0x10 and 0x20,
// so mask with 0x70 and compare the whole result.
#define STGM_SHARE_DENY_NONE 0x00000040L
#define STGM_SHARE_DENY_READ 0x00000030L
#define STGM_SHARE_DENY_WRITE 0x00000020L
#define STGM_SHARE_EXCLUSIVE 0x00000010L
#define STGM_PRIORITY 0x00040000L
#define STGM_DELETEONRELEASE 0x04000000L
#define STGM_NOSCRATCH 0x00100000L
#define STGM_CREATE 0x00001000L
#define STGM_CONVERT 0x00020000L
#define STGM_FAILIFTHERE 0x00000000L
#define STGM_NOSNAPSHOT 0x00200000L
#define STGM_DIRECT_SWMR 0x00400000L

// ---- commit flags ----
#define STGC_DEFAULT 0
#define STGC_OVERWRITE 1
#define STGC_ONLYIFCURRENT 2
#define STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE 4
#define STGC_CONSOLIDATE 8

#define STGMOVE_MOVE 0
#define STGMOVE_COPY 1
#define STGMOVE_SHALLOWCOPY 2

#define STGTY_STORAGE 1
#define STGTY_STREAM 2
#define STGTY_LOCKBYTES 3
#define STGTY_PROPERTY 4

#define STREAM_SEEK_SET 0
#define STREAM_SEEK_CUR 1
#define STREAM_SEEK_END 2

#define STATFLAG_DEFAULT 0
// Skips the name, so pwcsName comes back NULL and there is nothing to free.
#define STATFLAG_NONAME 1
#define STATFLAG_NOOPEN 2

#define LOCK_WRITE 1
#define LOCK_EXCLUSIVE 2
#define LOCK_ONLYONCE 4

#define STGFMT_STORAGE 0
#define STGFMT_NATIVE 1
#define STGFMT_FILE 3
#define STGFMT_ANY 4
#define STGFMT_DOCFILE 5

typedef struct tagSTATSTG {
    LPOLESTR pwcsName; // CoTaskMemAlloc'ed; the caller frees it with CoTaskMemFree
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
} STATSTG;

// usVersion 1 writes 512-byte sectors, 2 writes 4096-byte sectors.
typedef struct tagSTGOPTIONS {
    USHORT usVersion;
    USHORT reserved;
    ULONG ulSectorSize;
    const WCHAR* pwcsTemplateFile;
} STGOPTIONS;
#define STGOPTIONS_VERSION 2

// A read near the end may succeed with fewer bytes than cb, so callers go by *pcbRead and not by
// the HRESULT alone.
struct ISequentialStream : IUnknown {
    STDMETHOD(Read)(void* pv, ULONG cb, ULONG* pcbRead) PURE;
    STDMETHOD(Write)(const void* pv, ULONG cb, ULONG* pcbWritten) PURE;
};
QV_DECLARE_INTERFACE_IID(ISequentialStream, "0c733a30-2a1c-11ce-ade5-00aa0044773d");

struct IStream : ISequentialStream {
    // dlibMove is signed when counted from the current position or the end: in a 100-byte stream,
    // -10 with STREAM_SEEK_END lands at 90.
    STDMETHOD(Seek)(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) PURE;
    STDMETHOD(SetSize)(ULARGE_INTEGER libNewSize) PURE;
    STDMETHOD(CopyTo)(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten) PURE;
    STDMETHOD(Commit)(DWORD grfCommitFlags) PURE;
    STDMETHOD(Revert)() PURE;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) PURE;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) PURE;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) PURE;
    // The clone sees the same bytes but has its own seek pointer, starting where this one stands.
    STDMETHOD(Clone)(IStream** ppstm) PURE;
};
typedef IStream* LPSTREAM;
QV_DECLARE_INTERFACE_IID(IStream, "0000000c-0000-0000-C000-000000000046");

// Each read and write names its own offset, so unlike IStream there is no position to keep between
// calls.
struct ILockBytes : IUnknown {
    STDMETHOD(ReadAt)(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) PURE;
    STDMETHOD(WriteAt)(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) PURE;
    STDMETHOD(Flush)() PURE;
    STDMETHOD(SetSize)(ULARGE_INTEGER cb) PURE;
    STDMETHOD(LockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) PURE;
    STDMETHOD(UnlockRegion)(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) PURE;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) PURE;
};
typedef ILockBytes* LPLOCKBYTES;
QV_DECLARE_INTERFACE_IID(ILockBytes, "0000000a-0000-0000-C000-000000000046");

struct IEnumSTATSTG : IUnknown {
    STDMETHOD(Next)(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumSTATSTG** ppenum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumSTATSTG, "0000000d-0000-0000-C000-000000000046");

struct IStorage : IUnknown {
    STDMETHOD(CreateStream)(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                            IStream** ppstm) PURE;
    STDMETHOD(OpenStream)(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode, DWORD reserved2,
                          IStream** ppstm) PURE;
    STDMETHOD(CreateStorage)(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1, DWORD reserved2,
                             IStorage** ppstg) PURE;
    STDMETHOD(OpenStorage)(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                           DWORD reserved, IStorage** ppstg) PURE;
    STDMETHOD(CopyTo)(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude, IStorage* pstgDest) PURE;
    STDMETHOD(MoveElementTo)(const OLECHAR* pwcsName, IStorage* pstgDest, const OLECHAR* pwcsNewName,
                             DWORD grfFlags) PURE;
    // In transacted mode a nested storage's commit reaches only its parent; the changes get to the
    // file once each enclosing transacted level, up to the root, commits too.
    STDMETHOD(Commit)(DWORD grfCommitFlags) PURE;
    STDMETHOD(Revert)() PURE;
    STDMETHOD(EnumElements)(DWORD reserved1, void* reserved2, DWORD reserved3, IEnumSTATSTG** ppenum) PURE;
    STDMETHOD(DestroyElement)(const OLECHAR* pwcsName) PURE;
    STDMETHOD(RenameElement)(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) PURE;
    STDMETHOD(SetElementTimes)(const OLECHAR* pwcsName, const FILETIME* pctime, const FILETIME* patime,
                               const FILETIME* pmtime) PURE;
    STDMETHOD(SetClass)(REFCLSID clsid) PURE;
    // Only bits set in grfMask change: with old bits 0x0F, grfStateBits 0x30 and grfMask 0x33 the
    // result is 0x3C.
    STDMETHOD(SetStateBits)(DWORD grfStateBits, DWORD grfMask) PURE;
    STDMETHOD(Stat)(STATSTG* pstatstg, DWORD grfStatFlag) PURE;
};
typedef IStorage* LPSTORAGE;
QV_DECLARE_INTERFACE_IID(IStorage, "0000000b-0000-0000-C000-000000000046");

struct IPersist : IUnknown {
    STDMETHOD(GetClassID)(CLSID* pClassID) PURE;
};
QV_DECLARE_INTERFACE_IID(IPersist, "0000010c-0000-0000-C000-000000000046");

struct IPersistStream : IPersist {
    // S_OK means changed and S_FALSE unchanged. Both are success codes, so compare with S_OK
    // instead of using SUCCEEDED.
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(Load)(IStream* pStm) PURE;
    STDMETHOD(Save)(IStream* pStm, BOOL fClearDirty) PURE;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pcbSize) PURE;
};
QV_DECLARE_INTERFACE_IID(IPersistStream, "00000109-0000-0000-C000-000000000046");

// Call order matters: InitNew or Load comes once, before the rest. After Save the object must not
// write to its storage until SaveCompleted. After HandsOffStorage it holds no storage at all, and
// SaveCompleted then has to pass it one.
struct IPersistStorage : IPersist {
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(InitNew)(IStorage* pStg) PURE;
    STDMETHOD(Load)(IStorage* pStg) PURE;
    STDMETHOD(Save)(IStorage* pStgSave, BOOL fSameAsLoad) PURE;
    STDMETHOD(SaveCompleted)(IStorage* pStgNew) PURE;
    STDMETHOD(HandsOffStorage)() PURE;
};
QV_DECLARE_INTERFACE_IID(IPersistStorage, "0000010a-0000-0000-C000-000000000046");
