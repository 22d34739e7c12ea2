// The chart server's type library QVCHARTLib 5.0 for its callers: class ids, the data-source
// interface with its event dispinterface. Header-only.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/OcIdl.h"
// The drawing server's interfaces, IQVAttrSupport among them; the property-page list comes
// from the COM stand-in above, not from the drawing server's own copy.
#ifndef QV_HAVE_ISPECIFYPROPERTYPAGES
#define QV_HAVE_ISPECIFYPROPERTYPAGES
#endif
#include "servers/qvdraw/public/Drawings.h"

inline constexpr GUID LIBID_QVCHARTLib = qvcom::ParseGuidLiteral("69A791EB-077A-43BF-8BB0-CAEF79B23E73");
inline constexpr CLSID CLSID_QVDataSource = qvcom::ParseGuidLiteral("7A3B3C43-18E4-46B2-A083-D0ABC97A75C6");
inline constexpr CLSID CLSID_QVChart = qvcom::ParseGuidLiteral("5BB9831C-F0A8-4AFE-9110-AC802D69949B");
// The data source's property page (not part of the server).
inline constexpr CLSID CLSID_QVDataSourcePage = qvcom::ParseGuidLiteral("D863AE5C-FEBB-4695-A4CF-CDC69666EB74");

// The table every chart reads its values through. Coordinates are (column, row).
struct IQVDataSource : IUnknown {
    STDMETHOD(ColumnCount)(LONG* pVal) PURE;
    STDMETHOD(RowCount)(LONG* pVal) PURE;
    // E_FAIL and an empty value for a cell never set.
    STDMETHOD(ValueOf)(LONG nCol, LONG nRow, VARIANT* pVal) PURE;
    STDMETHOD(SetValue)(LONG nCol, LONG nRow, VARIANT val) PURE;
    STDMETHOD(InsertRow)(LONG nRow) PURE;
    STDMETHOD(InsertColumn)(LONG nCol) PURE;
    STDMETHOD(DeleteColumn)(LONG nCol) PURE;
    STDMETHOD(DeleteRow)(LONG nRow) PURE;
    // Stored coordinates, never transposed.
    STDMETHOD(IntValueOf)(LONG nCol, LONG nRow, VARIANT* pVal) PURE;
    STDMETHOD(get_DataRange)(BSTR* pVal) PURE;
    STDMETHOD(put_DataRange)(BSTR newVal) PURE;
    STDMETHOD(get_Transpose)(LONG* pVal) PURE;
    STDMETHOD(put_Transpose)(LONG newVal) PURE;
    STDMETHOD(get_LabelRows)(int* pVal) PURE;
    STDMETHOD(put_LabelRows)(int newVal) PURE;
    STDMETHOD(get_LabelColumns)(int* pVal) PURE;
    STDMETHOD(put_LabelColumns)(int newVal) PURE;
    STDMETHOD(get_MergeVertical)(LONG* pVal) PURE;
    STDMETHOD(put_MergeVertical)(LONG newVal) PURE;
    // A new source holding the range transposed: column c, row r lands at (r - BeginRow,
    // c - BeginCol).
    STDMETHOD(SubRange)(LONG BeginCol, LONG BeginRow, LONG nWidth, LONG nHeight, IQVDataSource** pVal) PURE;
    STDMETHOD(get_CLSID)(CLSID* pVal) PURE;
    STDMETHOD(ToExcelFormula)(BSTR* pVal) PURE;
    STDMETHOD(FromExcelFormula)(BSTR formula) PURE;
    STDMETHOD(Reset)() PURE;
    // Unfreezing fires one CellChanged (0, 0, empty, empty).
    STDMETHOD(FreezeEvents)(LONG bFreeze) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVDataSource, "06289113-CC9D-44F8-BCE6-3513E1F113C0");

// A worksheet's error value in a data source: VT_ERROR with the automation form of the error
// (#NULL! 2000, #DIV/0! 2007, #VALUE! 2015, #REF! 2023, #NAME? 2029, #NUM! 2036, #N/A 2042),
// offset by 0x800A0000. A chart labels it by its text and plots it as no value.
inline constexpr SCODE QVErrorValueBase = SCODE(0x800A0000u);
enum : LONG { qvErrNull = 2000, qvErrDiv0 = 2007, qvErrValue = 2015, qvErrRef = 2023, qvErrName = 2029,
              qvErrNum = 2036, qvErrNA = 2042 };

// The data source's event dispinterface: dispids of its three methods.
inline constexpr IID DIID__IQVDataSourceEvents = qvcom::ParseGuidLiteral("3FB4836E-8A96-434B-A93C-A7A4EBCD5F79");
enum : DISPID {
    DISPID_DSDIMCHANGED = 1, // (nNewCols, nNewRows, nOldCols, nOldRows): last indices, not counts
    DISPID_CELLCHANGED = 2,  // (nCol, nRow, newVal, oldVal) in stored coordinates
    DISPID_DSCREATED = 3,
};
