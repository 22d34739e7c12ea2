// Forward declarations of the ATL stand-in's classes.
#pragma once

namespace ATL {
template <class T>
class CComPtr;
class CComBSTR;
class CComVariant;
class CComModule;
template <class Base>
class CComObject;
} // namespace ATL
