// Forward declarations of the COM stand-in's interfaces and types.
#pragma once

struct IUnknown;
struct IClassFactory;
struct IMalloc;
struct ISequentialStream;
struct IStream;
struct ILockBytes;
struct IStorage;
struct IEnumSTATSTG;
struct IPersist;
struct IPersistStream;
struct IPersistStorage;
struct IDispatch;
struct IEnumVARIANT;
struct IErrorInfo;
struct ICreateErrorInfo;
struct ISupportErrorInfo;
struct ITypeInfo;
struct tagSTATSTG;
struct tagVARIANT;
struct tagSAFEARRAY;
