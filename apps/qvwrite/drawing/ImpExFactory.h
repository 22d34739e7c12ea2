// Helpers the filter site's parts share: the exchange classes' factories and the program side
// of an exchange object.
#pragma once

#include "platform/com/ObjBase.h"
#include "platform/com/Unknwn.h"

namespace impex {

// A class object from COM, else the class's own (the program's classes run in its process).
template <class T>
HRESULT ClassFactory(const CLSID& clsid, IClassFactory** pFactory)
{
    if (!pFactory)
        return S_OK;
    *pFactory = nullptr;
    if (SUCCEEDED(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory,
                                   reinterpret_cast<void**>(pFactory))))
        return S_OK;
    T::_ClassFactoryCreator(nullptr, IID_IClassFactory, reinterpret_cast<void**>(pFactory));
    return S_OK;
}

// The object's W interface (one reference), null when it has none.
template <class W, class I>
W* ProgramSide(I* object)
{
    W* side = nullptr;
    if (object)
        object->QueryInterface(qvcom::uuid_of<W>(), reinterpret_cast<void**>(&side));
    return side;
}

// A new object through the factory (null without one or when it fails).
template <class I>
I* CreateThrough(IClassFactory* factory)
{
    I* object = nullptr;
    if (factory)
        factory->CreateInstance(nullptr, qvcom::uuid_of<I>(), reinterpret_cast<void**>(&object));
    return object;
}

} // namespace impex
