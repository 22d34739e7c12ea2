// The dual interfaces of the spreadsheet's automation object model, in the vtable order of the
// type library QVSpread (QVSpread.tld): every member here must stand where the library puts it,
// since IDispatch calls reach the members through the library's slots.
#pragma once

#include "platform/com/OaIdl.h"

// The interfaces name one another in circles (an application hands out workbooks, a workbook hands
// back its application), so all ten are declared before the first definition.
struct IQVSApplication;
struct IQVSWorkbooks;
struct IQVSWorkbook;
struct IQVSWorksheets;
struct IQVSWorksheet;
struct IQVSRange;
struct IQVSFont;
struct IQVSNumberFormat;
struct IQVSBorders;
struct IQVSBorder;

// Enumerations of the library (32-bit values).
enum : LONG {
    qvMaximized = -4137,
    qvMinimized = -4140,
    qvNormal = -4143,
    // The four line styles are negative, so they cannot collide with the raw styles 0 to 15 that
    // LineStyleToRaw also accepts; a further named style has to stay out of that range too.
    qvLineStyleNone = -4142,
    qvDash = -4115,
    qvDot = -4118,
    qvDouble = -4119,
    // Bottom and right stand in another order here than among the model's sides (0 left, 1 top, 2
    // right, 3 bottom), so subtracting 7 is no conversion: qvBorderBottom would give 9 - 7 = 2,
    // the model's right side. CSAutoBorder::ModelSide is the place for this mapping.
    qvBorderLeft = 7,
    qvBorderTop = 8,
    qvBorderBottom = 9,
    qvBorderRight = 10,
};

// IUnknown and IDispatch take slots 0 to 6, so get_Visible is slot 7 and Calculate, the sixteenth
// member, slot 22. Inserting or moving a member shifts the ones after it, and a call through the
// library would then enter a function with a different signature.
struct IQVSApplication : IDispatch {
    // A get_ and put_ pair is one property; the flags given to Invoke choose between the two
    // slots. On/off values travel as LONG, and an Automation True converted to LONG is -1, so a
    // setter has to test for nonzero rather than for 1.
    STDMETHOD(get_Visible)(LONG* pVal) PURE;
    STDMETHOD(put_Visible)(LONG newVal) PURE;
    STDMETHOD(get_UserControl)(LONG* pVal) PURE;
    STDMETHOD(put_UserControl)(LONG newVal) PURE;
    STDMETHOD(get_WindowState)(LONG* pVal) PURE;
    STDMETHOD(put_WindowState)(LONG newVal) PURE;
    STDMETHOD(get_ActiveWorkbook)(IQVSWorkbook** pVal) PURE;
    STDMETHOD(get_Workbooks)(IQVSWorkbooks** pVal) PURE;
    STDMETHOD(get_ActiveCell)(IQVSRange** pVal) PURE;
    STDMETHOD(get_Selection)(IQVSRange** pVal) PURE;
    // The VARIANT is passed by value and stays the caller's to clear. An object handed out carries
    // a reference that the caller must release; the Answer helper gets it through QueryInterface,
    // after setting the out pointer to null so that a failure leaves no stale pointer.
    STDMETHOD(get_Range)(VARIANT range, IQVSRange** pVal) PURE;
    // By COM's rule for out strings, the callee allocates the BSTR and the caller frees it with
    // SysFreeString.
    STDMETHOD(get_Caption)(BSTR* pVal) PURE;
    STDMETHOD(get_ActiveSheet)(IQVSWorksheet** pVal) PURE;
    STDMETHOD(get_Cells)(IQVSRange** pVal) PURE;
    STDMETHOD(Quit)() PURE;
    STDMETHOD(Calculate)() PURE;
};
// This id must equal the one in the type library. CSAutoObject looks up its interface's type
// information by this GUID, and an id the library does not hold makes GetTypeInfo answer
// TYPE_E_CANTLOADLIBRARY, with which GetIDsOfNames and Invoke then fail as well.
QV_DECLARE_INTERFACE_IID(IQVSApplication, "D6214461-CC9A-11D2-B36D-0080AD4012B8");

struct IQVSWorkbooks : IDispatch {
    STDMETHOD(get_Application)(IQVSApplication** pVal) PURE;
    STDMETHOD(get_Count)(LONG* pVal) PURE;
    STDMETHOD(Add)(VARIANT templateFile, IQVSWorkbook** pVal) PURE;
    STDMETHOD(Close)() PURE;
    STDMETHOD(Open)(BSTR fileName, IQVSWorkbook** pVal) PURE;
    // The second underscore belongs to the property's name, _NewEnum, which For Each loops of
    // Automation clients use. The result is typed IUnknown because the client queries it for
    // IEnumVARIANT itself.
    STDMETHOD(get__NewEnum)(IUnknown** pVal) PURE;
    STDMETHOD(get_Item)(VARIANT index, IQVSWorkbook** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVSWorkbooks, "C89FCF48-D7B3-11D2-B36D-0080AD4012B8");

struct IQVSWorkbook : IDispatch {
    // An optional VARIANT argument that the client leaves out arrives as VT_ERROR with
    // DISP_E_PARAMNOTFOUND, not as VT_EMPTY, so code reading these arguments has to tell the two
    // apart.
    STDMETHOD(Close)(VARIANT saveChanges, VARIANT fileName) PURE;
    STDMETHOD(get_Application)(IQVSApplication** pVal) PURE;
    STDMETHOD(Save)() PURE;
    STDMETHOD(get_Saved)(LONG* pVal) PURE;
    STDMETHOD(put_Saved)(LONG newVal) PURE;
    STDMETHOD(get_Worksheets)(IQVSWorksheets** pVal) PURE;
    STDMETHOD(get_ActiveSheet)(IQVSWorksheet** pVal) PURE;
    STDMETHOD(Calculate)() PURE;
    STDMETHOD(SaveAs)(BSTR fileName) PURE;
    STDMETHOD(Activate)() PURE;
    STDMETHOD(get_Name)(BSTR* pVal) PURE;
    STDMETHOD(get_Path)(BSTR* pVal) PURE;
    STDMETHOD(get_Protected)(LONG* pVal) PURE;
    STDMETHOD(Protect)(BSTR password) PURE;
    STDMETHOD(Unprotect)(BSTR password) PURE;
    // Typed as plain IDispatch, so a caller binds to the members of the result by name at run
    // time.
    STDMETHOD(get_Forms)(IDispatch** pVal) PURE;
    STDMETHOD(DefineRange)(BSTR name, BSTR definition, IQVSRange** pVal) PURE;
    STDMETHOD(GetRange)(BSTR name, IQVSRange** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVSWorkbook, "B718FE45-CD72-11D2-B36D-0080AD4012B8");

struct IQVSWorksheets : IDispatch {
    STDMETHOD(get_Application)(IQVSApplication** pVal) PURE;
    STDMETHOD(get_Count)(LONG* pVal) PURE;
    STDMETHOD(Add)(BSTR sheetName, IQVSWorksheet** pVal) PURE;
    STDMETHOD(get__NewEnum)(IUnknown** pVal) PURE;
    STDMETHOD(get_Item)(VARIANT index, IQVSWorksheet** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVSWorksheets, "C886DA61-E106-11D2-B36D-0080AD4012B8");

struct IQVSWorksheet : IDispatch {
    STDMETHOD(get_Name)(BSTR* pVal) PURE;
    STDMETHOD(put_Name)(BSTR newVal) PURE;
    STDMETHOD(get_Cells)(IQVSRange** pVal) PURE;
    STDMETHOD(get_Range)(VARIANT range, IQVSRange** pVal) PURE;
    STDMETHOD(get_Application)(IQVSApplication** pVal) PURE;
    STDMETHOD(get_Index)(LONG* pVal) PURE;
    STDMETHOD(Calculate)() PURE;
    STDMETHOD(get_AutoCalculate)(LONG* pVal) PURE;
    STDMETHOD(put_AutoCalculate)(LONG newVal) PURE;
    STDMETHOD(Delete)() PURE;
    STDMETHOD(Activate)() PURE;
    STDMETHOD(get_Charts)(IDispatch** pVal) PURE;
    STDMETHOD(PrintOut)(VARIANT startPage, VARIANT endPage, VARIANT copies, VARIANT printToFile, VARIANT collate) PURE;
    STDMETHOD(get_ActiveCell)(IQVSRange** pVal) PURE;
    STDMETHOD(get_LastCell)(IQVSRange** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVSWorksheet, "D0E0D06C-EB49-11D2-B36D-0080AD4012B8");

struct IQVSRange : IDispatch {
    STDMETHOD(get_Formula)(VARIANT* pVal) PURE;
    STDMETHOD(put_Formula)(VARIANT newVal) PURE;
    STDMETHOD(get_Font)(IQVSFont** pVal) PURE;
    // The font is only lent for the length of the call: an implementation that keeps the pointer
    // must add its own reference.
    STDMETHOD(put_Font)(IQVSFont* newVal) PURE;
    STDMETHOD(get_Application)(IQVSApplication** pVal) PURE;
    STDMETHOD(get_Cells)(IQVSRange** pVal) PURE;
    STDMETHOD(get_Range)(VARIANT range, IQVSRange** pVal) PURE;
    STDMETHOD(get_Value)(VARIANT* pVal) PURE;
    STDMETHOD(put_Value)(VARIANT newVal) PURE;
    STDMETHOD(get_Worksheet)(IQVSWorksheet** pVal) PURE;
    STDMETHOD(get_NumberFormat)(IQVSNumberFormat** pVal) PURE;
    STDMETHOD(put_NumberFormat)(IQVSNumberFormat* newVal) PURE;
    STDMETHOD(get_HorizontalAlignment)(LONG* pVal) PURE;
    STDMETHOD(put_HorizontalAlignment)(LONG newVal) PURE;
    STDMETHOD(get_VerticalAlignment)(LONG* pVal) PURE;
    STDMETHOD(put_VerticalAlignment)(LONG newVal) PURE;
    STDMETHOD(get_WrapText)(LONG* pVal) PURE;
    STDMETHOD(put_WrapText)(LONG newVal) PURE;
    STDMETHOD(get_FormulaHidden)(LONG* pVal) PURE;
    STDMETHOD(put_FormulaHidden)(LONG newVal) PURE;
    STDMETHOD(get_Locked)(LONG* pVal) PURE;
    STDMETHOD(put_Locked)(LONG newVal) PURE;
    STDMETHOD(get_ErrorHidden)(LONG* pVal) PURE;
    STDMETHOD(put_ErrorHidden)(LONG newVal) PURE;
    STDMETHOD(get_ZeroHidden)(LONG* pVal) PURE;
    STDMETHOD(put_ZeroHidden)(LONG newVal) PURE;
    STDMETHOD(Activate)() PURE;
    STDMETHOD(Select)() PURE;
    STDMETHOD(Copy)(VARIANT destination) PURE;
    STDMETHOD(Calculate)() PURE;
    STDMETHOD(Paste)() PURE;
    STDMETHOD(Cut)(VARIANT destination) PURE;
    STDMETHOD(Clear)() PURE;
    STDMETHOD(ClearContents)() PURE;
    STDMETHOD(ClearFormats)() PURE;
    STDMETHOD(Delete)(VARIANT shift) PURE;
    STDMETHOD(get_Color)(LONG* pVal) PURE;
    STDMETHOD(put_Color)(LONG newVal) PURE;
    STDMETHOD(Insert)(VARIANT shift) PURE;
    STDMETHOD(get_Borders)(IQVSBorders** pVal) PURE;
    STDMETHOD(ClearOutline)() PURE;
    STDMETHOD(get_Count)(LONG* pVal) PURE;
    STDMETHOD(PrintOut)(VARIANT copies, VARIANT printToFile, VARIANT collate) PURE;
    STDMETHOD(get_Address)(BSTR* pVal) PURE;
    STDMETHOD(get_Row)(LONG* pVal) PURE;
    STDMETHOD(get_Column)(LONG* pVal) PURE;
    STDMETHOD(get_RowHeight)(VARIANT* pVal) PURE;
    STDMETHOD(put_RowHeight)(VARIANT newVal) PURE;
    STDMETHOD(get_ColumnWidth)(VARIANT* pVal) PURE;
    STDMETHOD(put_ColumnWidth)(VARIANT newVal) PURE;
    STDMETHOD(get_Hidden)(VARIANT* pVal) PURE;
    STDMETHOD(put_Hidden)(VARIANT newVal) PURE;
    STDMETHOD(get_Item)(VARIANT rowIndex, VARIANT colIndex, IQVSRange** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVSRange, "8ADBF061-EC0F-11D2-B36D-0080AD4012B8");

struct IQVSFont : IDispatch {
    STDMETHOD(get_Bold)(LONG* pVal) PURE;
    STDMETHOD(put_Bold)(LONG newVal) PURE;
    STDMETHOD(get_Italic)(LONG* pVal) PURE;
    STDMETHOD(put_Italic)(LONG newVal) PURE;
    STDMETHOD(get_Underline)(LONG* pVal) PURE;
    STDMETHOD(put_Underline)(LONG newVal) PURE;
    STDMETHOD(get_Strikeout)(LONG* pVal) PURE;
    STDMETHOD(put_Strikeout)(LONG newVal) PURE;
    STDMETHOD(get_Size)(LONG* pVal) PURE;
    STDMETHOD(put_Size)(LONG newVal) PURE;
    STDMETHOD(get_Name)(BSTR* pVal) PURE;
    // A face missing from the font list is answered with S_FALSE, which passes SUCCEEDED; a caller
    // has to compare with S_OK to notice it.
    STDMETHOD(put_Name)(BSTR newVal) PURE;
    STDMETHOD(get_Color)(LONG* pVal) PURE;
    STDMETHOD(put_Color)(LONG newVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVSFont, "1C236060-F194-11D2-B36D-0080AD4012B8");

struct IQVSNumberFormat : IDispatch {
    STDMETHOD(get_Type)(LONG* pVal) PURE;
    STDMETHOD(put_Type)(LONG newVal) PURE;
    STDMETHOD(get_Precision)(LONG* pVal) PURE;
    STDMETHOD(put_Precision)(LONG newVal) PURE;
    STDMETHOD(get_Commas)(LONG* pVal) PURE;
    STDMETHOD(put_Commas)(LONG newVal) PURE;
    STDMETHOD(get_Brackets)(LONG* pVal) PURE;
    STDMETHOD(get_Fraction)(LONG* pVal) PURE;
    STDMETHOD(put_Fraction)(LONG newVal) PURE;
    STDMETHOD(get_Seconds)(LONG* pVal) PURE;
    STDMETHOD(put_Seconds)(LONG newVal) PURE;
    STDMETHOD(get_TimeAM)(LONG* pVal) PURE;
    STDMETHOD(put_TimeAM)(LONG newVal) PURE;
    STDMETHOD(get_LeadTrailString)(BSTR* pVal) PURE;
    STDMETHOD(put_LeadTrailString)(BSTR newVal) PURE;
    // Stands apart from its getter: get_Brackets is slot 13, this is slot 22. Moving it up beside
    // the getter would push the eight members between them down by one, get_Fraction from 14 to
    // 15, for instance. The override order in CSAutoNumberFormat has no such effect, since this
    // declaration fixes the slots.
    STDMETHOD(put_Brackets)(LONG newVal) PURE;
    STDMETHOD(get_Red)(LONG* pVal) PURE;
    STDMETHOD(put_Red)(LONG newVal) PURE;
    STDMETHOD(get_LeadTrail)(LONG* pVal) PURE;
    STDMETHOD(put_LeadTrail)(LONG newVal) PURE;
    STDMETHOD(get_DateSeparator)(BSTR* pVal) PURE;
    STDMETHOD(put_DateSeparator)(BSTR newVal) PURE;
    STDMETHOD(get_Time)(LONG* pVal) PURE;
    STDMETHOD(put_Time)(LONG newVal) PURE;
    STDMETHOD(get_DateMonth)(LONG* pVal) PURE;
    STDMETHOD(put_DateMonth)(LONG newVal) PURE;
    STDMETHOD(get_DateYear)(LONG* pVal) PURE;
    STDMETHOD(put_DateYear)(LONG newVal) PURE;
    STDMETHOD(get_DayMonthOrder)(LONG* pVal) PURE;
    STDMETHOD(put_DayMonthOrder)(LONG newVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVSNumberFormat, "65DCB720-FCA6-11D2-B36D-0080AD4012B8");

struct IQVSBorders : IDispatch {
    STDMETHOD(get_LineStyle)(LONG* pVal) PURE;
    STDMETHOD(put_LineStyle)(LONG newVal) PURE;
    STDMETHOD(get_Color)(LONG* pVal) PURE;
    STDMETHOD(put_Color)(LONG newVal) PURE;
    // The index is one of the qvBorder constants, 7 to 10, not a position counted from 0 or 1; for
    // another value CSAutoBorder::ModelSide gives -1.
    STDMETHOD(get_Item)(LONG borderIndex, IQVSBorder** pVal) PURE;
    STDMETHOD(get__NewEnum)(IUnknown** pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVSBorders, "A5F58C00-150C-11D3-B36D-0080AD4012B8");

// Has the same first four members as IQVSBorders, but neither derives from the other:
// CSAutoObject::Find knows just the object's own interface, so asking a border for IQVSBorders
// gives E_NOINTERFACE.
struct IQVSBorder : IDispatch {
    STDMETHOD(get_LineStyle)(LONG* pVal) PURE;
    STDMETHOD(put_LineStyle)(LONG newVal) PURE;
    STDMETHOD(get_Color)(LONG* pVal) PURE;
    STDMETHOD(put_Color)(LONG newVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVSBorder, "0C82B2A0-1444-11D3-B36D-0080AD4012B8");

// The event interface of workbooks (declared; the program fires none).
struct IQVSWorkbookEvents : IDispatch {};
QV_DECLARE_INTERFACE_IID(IQVSWorkbookEvents, "D18CEA9F-D09C-4949-B41B-43E386E6F0EE");

inline constexpr CLSID CLSID_QVSApplication = qvcom::ParseGuidLiteral("EA0116F9-8FA3-4E43-BDE7-CE60CFDFC1CE");
inline constexpr CLSID CLSID_QVSWorkbook = qvcom::ParseGuidLiteral("ECBA5729-CBF9-45A7-9351-5D70870B6E5D");
// SpreadLibrary asks the registry for this id together with version 5.0 and locale 1033, so all
// three have to match the library that RegisterServer registers.
inline constexpr GUID LIBID_QVSpread = qvcom::ParseGuidLiteral("5FD2196B-CBFB-11D2-B36D-0080AD4012B8");
