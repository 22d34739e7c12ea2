// The insertable effect control's identifiers and its dual interface.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/Unknwn.h"

inline constexpr CLSID CLSID_QVPageFX = qvcom::ParseGuidLiteral("2A4DD480-1541-4C67-9885-D972A9CF18CD");
inline constexpr IID DIID__IQVPageFXEvents = qvcom::ParseGuidLiteral("19BE83CA-7841-4092-8529-A1BFFA7E6007");
inline constexpr GUID LIBID_PAGEFXLib = qvcom::ParseGuidLiteral("9478B0B6-09E0-41FD-98C6-65291BB80307");

struct IQVPageFX : IDispatch {
    // Edits the effect in the property sheet, starting on the Templates page; S_OK after OK,
    // S_FALSE otherwise. The control is redrawn either way.
    STDMETHOD(ShowProperties)() PURE;
    // Loads the language library of that base name from the suite's folder; one that does not
    // load (or names a folder) leaves the previous one. Always S_OK.
    STDMETHOD(SetLanguageLibrary)(BSTR name) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPageFX, "19D764C7-89D7-49FE-9E57-7DF6DE0A4780");
