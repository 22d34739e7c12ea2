// The field control's type library FIELDCTLLib for its containers: class ids, the dispatch and
// event interfaces with their dispatch ids. Header-only.
#pragma once

#include "platform/com/Unknwn.h"

// Gives a container the identifiers it needs to create the control, call it and listen to it. A
// container creates the control by its class id, asks for the dispatch interface, and then calls
// members by the numbers in FieldDispId. Events come back through the second dispatch interface,
// numbered by FieldEventId. The GUIDs are inline constexpr, so they are built at compile time and
// including files share one definition of each.
inline constexpr GUID LIBID_FIELDCTLLib = qvcom::ParseGuidLiteral("099965A0-4FFA-11CF-BCCD-444553540000");
// The library, the control's class registration and its load all use version 1.0.
inline constexpr WORD FIELDCTL_TLB_MAJOR = 1;
// DllUnregisterServer passes both version parts, so they have to match the version under which the
// library was registered.
inline constexpr WORD FIELDCTL_TLB_MINOR = 0;
inline constexpr IID DIID_QVField = qvcom::ParseGuidLiteral("099965A1-4FFA-11CF-BCCD-444553540000");
inline constexpr IID DIID_QVFieldEvents = qvcom::ParseGuidLiteral("099965A2-4FFA-11CF-BCCD-444553540000");
// The class to pass to CoCreateInstance; DIID_QVField can be requested in the same call.
inline constexpr CLSID CLSID_QvFieldCtl = qvcom::ParseGuidLiteral("099965A3-4FFA-11CF-BCCD-444553540000");
inline constexpr CLSID CLSID_FPPControlType = qvcom::ParseGuidLiteral("5DF3A9E1-F512-11CF-85AC-00608CF6711A");
inline constexpr CLSID CLSID_FPPFormula = qvcom::ParseGuidLiteral("054B27C1-F51A-11CF-85AC-00608CF6711A");
inline constexpr CLSID CLSID_FPPAlignment = qvcom::ParseGuidLiteral("90016264-2375-11D0-85AC-00608CF6711A");
inline constexpr CLSID CLSID_FPPBorder = qvcom::ParseGuidLiteral("CBA16181-25AF-11D0-85AC-00608CF6711A");
inline constexpr CLSID CLSID_FPPFont = qvcom::ParseGuidLiteral("3374E021-A080-11D0-B59F-0000B4229058");
inline constexpr CLSID CLSID_FPPDrawStyle = qvcom::ParseGuidLiteral("584CD8A1-A9CF-11D0-B5A0-0000B4229058");
// The system's stock colour page.
inline constexpr CLSID CLSID_StockColorPage = qvcom::ParseGuidLiteral("0BE35201-8F91-11CE-9DE3-00AA004BB851");

// Dispatch ids of QVField.
enum FieldDispId : LONG {
    // Callers bind to these numbers, so an existing value must keep its member; a new member takes
    // a free number.
    DISPID_FIELD_ShowFormula = 1,
    DISPID_FIELD_FormulaText = 2,
    DISPID_FIELD_CellValue = 3,
    DISPID_FIELD_HAlignment = 4,
    DISPID_FIELD_VAlignment = 5,
    DISPID_FIELD_Transparent = 6,
    DISPID_FIELD_WrapText = 7,
    DISPID_FIELD_ControlType = 8,
    DISPID_FIELD_ListValues = 9,
    DISPID_FIELD_FieldFont = 10,
    DISPID_FIELD_FieldBorderStyle = 11,
    DISPID_FIELD_LineStyle = 12,
    DISPID_FIELD_PatternStyle = 13,
    DISPID_FIELD_PatternColor = 14,
    DISPID_FIELD_CellValueVar = 15,
    DISPID_FIELD_CheckType = 16,
    DISPID_FIELD_FieldName = 17,
    DISPID_FIELD_SnapshotControls = 18,
    DISPID_FIELD_Scale = 19,
    DISPID_FIELD_SetBaseLinePos = 20,
    DISPID_FIELD_LookupListReset = 21,
    DISPID_FIELD_LookupListAdd = 22,
    DISPID_FIELD_ExternalDraw = 23,
    DISPID_FIELD_ExternalDrawBG = 24,
    DISPID_FIELD_SetCheckText = 25,
    DISPID_FIELD_GetCheckText = 26,
    DISPID_FIELD_GetFieldValueAsText = 27,
    DISPID_FIELD_DoFieldUpdate = 28,
    DISPID_FIELD_SendInputText = 29,
    DISPID_FIELD_EnableInvalidateControl = 30,
    DISPID_FIELD_DisableInvalidateControl = 31,
};

// Dispatch ids of QVFieldEvents.
enum FieldEventId : LONG {
    // Events are numbered apart from the members of QVField, so 1 is FormulaChanged here and
    // ShowFormula there.
    EVENTID_FormulaChanged = 1,
    EVENTID_LookupListRefill = 2,
    EVENTID_Properties = 3,
    EVENTID_IsReadOnly = 4,
    EVENTID_GetControlName = 5,
    EVENTID_UpdateUIKeyDn = 6,
    EVENTID_UpdateUIText = 7,
};
