// The exchange interfaces through which a conversion filter hands character and paragraph
// formats to the word processor and back: the filter's side (IQV…, twips and filter codes) and
// the program's side (IW…, the document's own records). Every IQV interface is dual.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/Unknwn.h"

// A side of a table cell or paragraph border: nColor -1 means no line.
struct WIE_TableBorder {
    LONG nColor = -1;
    INT nOutWidth = 0;
    INT nInWidth = 0;
    INT nDistance = 0;
};

// Line-spacing kinds of the exchange.
inline constexpr LONG WIE_INTERLINE_SPACE_OFF = 0;
inline constexpr LONG WIE_INTERLINE_SPACE_PROP = 1;
inline constexpr LONG WIE_INTERLINE_SPACE_FIX = 2;
inline constexpr LONG WIE_LINE_SPACE_AUTO = 0;

inline constexpr CLSID CLSID_QVTextFontStyle = qvcom::ParseGuidLiteral("3CDA9726-359B-465B-80DB-18C47E995A4A");
inline constexpr CLSID CLSID_QVParagraphStyle = qvcom::ParseGuidLiteral("7E000201-2F8B-430A-9B40-AF184E9A7D5F");

inline constexpr CLSID CLSID_QVNumberingStyle = qvcom::ParseGuidLiteral("EF63E343-9CF6-4CFD-8C0B-6EDDF0B3E355");
inline constexpr CLSID CLSID_QVNumberLevelFormat = qvcom::ParseGuidLiteral("D7713569-7A46-4B62-B97A-486A1BCE380F");

// Numbering types of the exchange.
enum WIE_NumberingType : LONG {
    WIE_CHARS_UPPER_LETTER = 0,
    WIE_CHARS_LOWER_LETTER = 1,
    WIE_ROMAN_UPPER = 2,
    WIE_ROMAN_LOWER = 3,
    WIE_ARABIC = 4,
    WIE_NUMBER_NONE = 5,
    WIE_CHAR_SPECIAL = 6,
    WIE_PAGE_DESCRIPTOR = 7,
    WIE_BITMAP = 8,
    WIE_CHARS_UPPER_LETTER_N = 9,
    WIE_CHARS_LOWER_LETTER_N = 10,
    WIE_TRANSLITERATION = 11,
};

struct IQVTextFontStyle;

// One level of a numbering style.
struct IQVNumberLevelFormat : IDispatch {
    STDMETHOD(Clone)(IQVNumberLevelFormat** ppValue) PURE;
    STDMETHOD(GetPrefix)(BSTR* pValue) PURE;
    STDMETHOD(GetSuffix)(BSTR* pValue) PURE;
    STDMETHOD(GetAlign)(LONG* pValue) PURE;
    STDMETHOD(GetStartNo)(LONG* pValue) PURE;
    STDMETHOD(GetIncrementStep)(LONG* pValue) PURE;
    STDMETHOD(GetIncludeUpperLevels)(LONG* pValue) PURE;
    STDMETHOD(GetBulletSymbol)(USHORT* pValue) PURE;
    STDMETHOD(GetFontStyle)(IQVTextFontStyle** ppFontStyle) PURE;
    STDMETHOD(GetFirstLineIndent)(LONG* pValue) PURE;
    STDMETHOD(GetLeftIndent)(LONG* pValue) PURE;
    STDMETHOD(GetDistanceFromBullet)(LONG* pValue) PURE;
    STDMETHOD(GetDistanceFromIndent)(LONG* pValue) PURE;
    STDMETHOD(GetNumberingStyle)(LONG* pValue) PURE;
    STDMETHOD(SetPrefix)(BSTR szValue) PURE;
    STDMETHOD(SetSuffix)(BSTR szValue) PURE;
    STDMETHOD(SetAlign)(LONG nValue) PURE;
    STDMETHOD(SetStartNo)(LONG nValue) PURE;
    STDMETHOD(SetIncrementStep)(LONG nValue) PURE;
    STDMETHOD(SetIncludeUpperLevels)(LONG nValue) PURE;
    STDMETHOD(SetBulletSymbol)(USHORT pcValue) PURE;
    STDMETHOD(SetFontStyle)(IQVTextFontStyle* pFontStyle) PURE;
    STDMETHOD(SetFirstLineIndent)(LONG nValue) PURE;
    STDMETHOD(SetLeftIndent)(LONG nValue) PURE;
    STDMETHOD(SetDistanceFromBullet)(LONG nValue) PURE;
    STDMETHOD(SetDistanceFromIndent)(LONG nValue) PURE;
    STDMETHOD(SetNumberingStyle)(LONG nValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVNumberLevelFormat, "A413967D-23BF-43E3-94EF-B6C543D1B7DF");

// The program's side: the level record itself (GListLevel).
struct IWNumberLevelFormat : IDispatch {
    STDMETHOD(GetGLevelStyle)(void** ppValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IWNumberLevelFormat, "CB0F5235-F1C2-4DA3-A5CA-49C24F297AA1");

// A bullet or numbering list style of nine levels.
struct IQVNumberingStyle : IDispatch {
    STDMETHOD(Clone)(IQVNumberingStyle** ppValue) PURE;
    STDMETHOD(GetNumLevels)(LONG* pValue) PURE;
    STDMETHOD(GetLevelFormat)(LONG nLevel, IQVNumberLevelFormat** ppFormat) PURE;
    STDMETHOD(GetName)(BSTR* pValue) PURE;
    STDMETHOD(SetNumLevels)(LONG nValue) PURE;
    STDMETHOD(SetLevelFormat)(LONG nLevel, IQVNumberLevelFormat* pFormat) PURE;
    STDMETHOD(SetName)(BSTR szValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVNumberingStyle, "73D3976F-3B5E-41D5-BB61-4BC16A085F39");

// The program's side: the style's GListFormat.
struct IWNumberingStyle : IDispatch {
    STDMETHOD(GetGListStyle)(void** ppValue) PURE;
    // Copies a GListFormat; null changes nothing.
    STDMETHOD(SetGListStyle)(void* ppValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IWNumberingStyle, "2F130656-F365-44B2-BADB-E0690EF915CA");

struct IQVTextFontStyle : IDispatch {
    STDMETHOD(GetAllCaps)(LONG* pValue) PURE;
    STDMETHOD(GetBackColor)(LONG* pValue) PURE;
    STDMETHOD(GetBold)(LONG* pValue) PURE;
    STDMETHOD(GetForeColor)(LONG* pValue) PURE;
    STDMETHOD(GetItalic)(LONG* pValue) PURE;
    STDMETHOD(GetLanguageID)(LONG* pValue) PURE;
    STDMETHOD(GetName)(BSTR* pValue) PURE;
    STDMETHOD(GetPosition)(LONG* pValue) PURE;
    STDMETHOD(GetSize)(LONG* pValue) PURE;
    STDMETHOD(GetSmallCaps)(LONG* pValue) PURE;
    STDMETHOD(GetStrikeThrough)(LONG* pValue) PURE;
    STDMETHOD(GetSubscript)(LONG* pValue) PURE;
    STDMETHOD(GetSuperscript)(LONG* pValue) PURE;
    STDMETHOD(GetUnderline)(LONG* pValue) PURE;
    STDMETHOD(GetWeight)(LONG* pValue) PURE;
    STDMETHOD(IsEqual)(IQVTextFontStyle* pOther, LONG* pValue) PURE;
    STDMETHOD(SetAllCaps)(LONG nValue) PURE;
    STDMETHOD(SetBackColor)(LONG nValue) PURE;
    STDMETHOD(SetBold)(LONG nValue) PURE;
    STDMETHOD(SetForeColor)(LONG nValue) PURE;
    STDMETHOD(SetItalic)(LONG nValue) PURE;
    STDMETHOD(SetLanguageID)(LONG nValue) PURE;
    STDMETHOD(SetName)(BSTR szValue) PURE;
    STDMETHOD(SetPosition)(LONG nValue) PURE;
    STDMETHOD(SetSize)(LONG nValue) PURE;
    STDMETHOD(SetSmallCaps)(LONG nValue) PURE;
    STDMETHOD(SetStrikeThrough)(LONG nValue) PURE;
    STDMETHOD(SetSubscript)(LONG nValue) PURE;
    STDMETHOD(SetSuperscript)(LONG nValue) PURE;
    STDMETHOD(SetUnderline)(LONG nValue) PURE;
    STDMETHOD(SetWeight)(LONG nValue) PURE;
    STDMETHOD(SetStyleName)(BSTR szValue) PURE;
    STDMETHOD(GetStyleName)(BSTR* pValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVTextFontStyle, "E95D1B0A-05BF-4C9C-B72B-A858EEED4FE7");

// The program's side: the object's GFontStyle itself.
struct IWTextFontStyle : IDispatch {
    STDMETHOD(GetGFontStyle)(void** ppValue) PURE;
    // Copies the record (its cached fonts are not taken); null changes nothing.
    STDMETHOD(SetGFontStyle)(void* pValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IWTextFontStyle, "9BFF9AC4-3523-47F6-88BE-36165B446700");

struct IQVParagraphStyle : IDispatch {
    STDMETHOD(AddTab)(LONG lPos, LONG tbAlign, LONG tbLeader) PURE;
    STDMETHOD(ClearAllTabs)() PURE;
    STDMETHOD(DeleteTab)(LONG lPos) PURE;
    STDMETHOD(GetAlignment)(LONG* pValue) PURE;
    STDMETHOD(GetDuplicate)(IQVParagraphStyle** ppValue) PURE;
    STDMETHOD(GetFirstLineIndent)(LONG* pValue) PURE;
    STDMETHOD(GetHyphenation)(LONG* pValue) PURE;
    STDMETHOD(GetKeepTogether)(LONG* pValue) PURE;
    STDMETHOD(GetKeepWithNext)(LONG* pValue) PURE;
    STDMETHOD(GetLeftIndent)(LONG* pValue) PURE;
    STDMETHOD(GetLineSpacing)(LONG* pils, LONG* pnilsValue, LONG* pls, LONG* pnlsValue) PURE;
    STDMETHOD(GetListAlignment)(LONG* pValue) PURE;
    STDMETHOD(GetListLevelIndex)(LONG* pValue) PURE;
    STDMETHOD(GetListStart)(LONG* pValue) PURE;
    STDMETHOD(GetListTab)(LONG* pValue) PURE;
    STDMETHOD(GetListType)(LONG* pValue) PURE;
    STDMETHOD(GetNoLineNumber)(LONG* pValue) PURE;
    STDMETHOD(GetPageBreak)(LONG* pValue) PURE;
    STDMETHOD(GetRightIndent)(LONG* pValue) PURE;
    STDMETHOD(GetSpaceAfter)(LONG* pValue) PURE;
    STDMETHOD(GetSpaceBefore)(LONG* pValue) PURE;
    STDMETHOD(GetStyle)(BSTR* pValue) PURE;
    STDMETHOD(GetTab)(LONG lTab, LONG* ptbPos, LONG* ptbAlign, LONG* ptbLeader) PURE;
    STDMETHOD(GetTabCount)(LONG* pValue) PURE;
    STDMETHOD(GetWidowControl)(LONG* pValue) PURE;
    STDMETHOD(GetNumbering)(IQVNumberingStyle** ppValue) PURE;
    STDMETHOD(GetNumberingLevel)(LONG* pnValue, LONG* pbStart) PURE;
    STDMETHOD(GetShadingColor)(LONG* pValue) PURE;
    STDMETHOD(GetBorders)(WIE_TableBorder* LeftBorder, WIE_TableBorder* TopBorder, WIE_TableBorder* RightBorder,
                          WIE_TableBorder* BottomBorder) PURE;
    STDMETHOD(IsEqual)(IQVParagraphStyle* pOther, LONG* pValue) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(SetAlignment)(LONG nValue) PURE;
    STDMETHOD(SetDuplicate)(IQVParagraphStyle* pValue) PURE;
    STDMETHOD(SetHyphenation)(LONG nValue) PURE;
    STDMETHOD(SetIndents)(LONG First, LONG Left, LONG Right) PURE;
    STDMETHOD(SetKeepTogether)(LONG nValue) PURE;
    STDMETHOD(SetKeepWithNext)(LONG nValue) PURE;
    STDMETHOD(SetLineSpacing)(LONG ils, LONG nilsValue, LONG ls, LONG nlsValue) PURE;
    STDMETHOD(SetListAlignment)(LONG nValue) PURE;
    STDMETHOD(SetListLevelIndex)(LONG nValue) PURE;
    STDMETHOD(SetListStart)(LONG nValue) PURE;
    STDMETHOD(SetListTab)(LONG nValue) PURE;
    STDMETHOD(SetListType)(LONG nValue) PURE;
    STDMETHOD(SetNoLineNumber)(LONG nValue) PURE;
    STDMETHOD(SetPageBreak)(LONG nValue) PURE;
    STDMETHOD(SetRightIndent)(LONG nValue) PURE;
    STDMETHOD(SetSpaceAfter)(LONG nValue) PURE;
    STDMETHOD(SetSpaceBefore)(LONG nValue) PURE;
    STDMETHOD(SetStyle)(BSTR szValue) PURE;
    STDMETHOD(SetWidowControl)(LONG nValue) PURE;
    STDMETHOD(SetNumbering)(IQVNumberingStyle* pNS) PURE;
    STDMETHOD(SetNumberingLevel)(LONG nValue, LONG bStart) PURE;
    STDMETHOD(SetShadingColor)(LONG nValue) PURE;
    STDMETHOD(SetBorders)(WIE_TableBorder LeftBorder, WIE_TableBorder TopBorder, WIE_TableBorder RightBorder,
                          WIE_TableBorder BottomBorder) PURE;
    STDMETHOD(OnAllTabsAdded)() PURE;
};
QV_DECLARE_INTERFACE_IID(IQVParagraphStyle, "365A7F7D-B98E-42C6-85DF-D41C7CDA5121");

// The program's side: the GParaStyle, shading record and border sides themselves.
struct IWParagraphStyle : IDispatch {
    STDMETHOD(GetGParaStyle)(void** ppValue) PURE;
    STDMETHOD(GetDefaultTabSpace)(LONG* pValue) PURE;
    // Four ints: other colour, colour, percentage, present flag.
    STDMETHOD(GetShadeStyle)(void** ppValue) PURE;
    // Fills a border record (16 ints) for [Pos1, Pos2]; null changes nothing.
    STDMETHOD(GetGBorder)(INT Pos1, INT Pos2, void* pValue) PURE;
    STDMETHOD(SetGParaStyle)(void* pValue) PURE;
    STDMETHOD(SetCShade)(void* pValue) PURE;
    // Twelve ints, the sides left, right, top, bottom (colour, 0, width code); lFlags the side mask.
    STDMETHOD(SetCBorderStyle)(void* pValue, LONG lFlags) PURE;
};
QV_DECLARE_INTERFACE_IID(IWParagraphStyle, "455C374A-F68B-4AC2-BA13-CD531BC893BB");

inline constexpr CLSID CLSID_QVSection = qvcom::ParseGuidLiteral("3093B918-4A95-4CD1-AB47-AF103C1A9AE8");

// One column of a section as the filter gives it (its own units, 16 bits each).
struct WIE_ColData {
    USHORT nWidth = 0;
    USHORT nTopMargin = 0;
    USHORT nBottomMargin = 0;
    USHORT nLeftMargin = 0;
    USHORT nRightMargin = 0;
};

// A section's column layout; pCols points to nCols columns.
struct WIE_ColumnsData {
    INT nWidth = 0;
    INT nLineWidth = 0;
    INT nLineColor = 0;
    INT nCols = 0;
    WIE_ColData* pCols = nullptr;
};

struct IQVSection : IDispatch {
    // At most six columns are taken; a null record changes nothing.
    STDMETHOD(SetColumns)(WIE_ColumnsData* pcd) PURE;
    // pCols is a CoTaskMemAlloc block the caller frees.
    STDMETHOD(GetColumns)(WIE_ColumnsData* pcd) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVSection, "252C02A5-4D67-47F9-BDCF-5BAF54FAD242");

// The program's side: the columns as (width, gap after) pairs.
struct IWSection : IDispatch {
    STDMETHOD(GetNumColumns)(INT* pnCols) PURE;
    // The first nColsAllocated columns scaled to nWishWidth.
    STDMETHOD(GetWColumns)(INT nWishWidth, INT* pnLineWidth, INT* pbEqualCols, INT* pColData, INT nColsAllocated) PURE;
    STDMETHOD(SetWColumns)(INT nLineWidth, INT bEqualCols, INT* pColData, INT nCols) PURE;
};
QV_DECLARE_INTERFACE_IID(IWSection, "0CCFB425-6EE7-4655-8269-66B7CD3F3EA6");

inline constexpr CLSID CLSID_QVImpExImage = qvcom::ParseGuidLiteral("4F4150FD-14CD-46E5-B215-980CE38A0617");
inline constexpr CLSID CLSID_QVField = qvcom::ParseGuidLiteral("6C6F60AD-A03E-4A26-8DB1-13F52401CA91");

// A picture of the exchange: its size, its file and its place in the paragraph.
struct IQVImpExImage : IDispatch {
    STDMETHOD(SetSize)(LONG lWidth, LONG lHeight) PURE;
    STDMETHOD(SetFileName)(BSTR szFileName) PURE;
    STDMETHOD(SetNodePosition)(USHORT usIndex) PURE;
    STDMETHOD(GetSize)(LONG* plWidth, LONG* plHeight) PURE;
    // *pszFileName is the caller's buffer of 260 characters.
    STDMETHOD(GetFileName)(BSTR* pszFileName) PURE;
    STDMETHOD(GetNodePosition)(USHORT* pusIndex) PURE;
    STDMETHOD(WriteImageToFile)(BSTR szFileName) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVImpExImage, "7618380D-4D4F-4DED-A6F5-54509BFFA71B");

// The program's side: the picture field (GImage) and whether the object owns it.
struct IWImage : IDispatch {
    STDMETHOD(GetGImage)(void** ppValue) PURE;
    STDMETHOD(GetGImageOwned)(LONG* pValue) PURE;
    STDMETHOD(SetGImage)(void* pValue) PURE;
    STDMETHOD(SetGImageOwned)(LONG nValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IWImage, "2DE22DE2-3974-4FFA-AC5C-6532E5760D82");

// An empty field object of the exchange.
struct IQVField : IDispatch {};
QV_DECLARE_INTERFACE_IID(IQVField, "F6F676A7-65A8-4149-8268-264E9B462B01");

inline constexpr CLSID CLSID_QVTable = qvcom::ParseGuidLiteral("3769AA23-B006-43D3-9829-BC80F3266B63");
inline constexpr CLSID CLSID_QVFlyFrame = qvcom::ParseGuidLiteral("46EBED8B-186C-4A51-83C3-F1F9191733AD");

// Row height rules of the exchange (the table rows' own codes).
enum WIE_FrmSize : LONG { WIE_ATT_VAR_SIZE = 0, WIE_ATT_FIX_SIZE = 1, WIE_ATT_MIN_SIZE = 2 };

enum WIE_HoriOrient : LONG {
    WIE_HORI_NONE = 0,
    WIE_HORI_RIGHT = 1,
    WIE_HORI_CENTER = 2,
    WIE_HORI_LEFT = 3,
    WIE_HORI_INSIDE = 4,
    WIE_HORI_OUTSIDE = 5,
    WIE_HORI_FULL = 6,
    WIE_HORI_LEFT_AND_WIDTH = 7,
};

enum WIE_VertOrient : LONG {
    WIE_VERT_NONE = 0,
    WIE_VERT_TOP = 1,
    WIE_VERT_CENTER = 2,
    WIE_VERT_BOTTOM = 3,
    WIE_VERT_CHAR_TOP = 4,
    WIE_VERT_CHAR_CENTER = 5,
    WIE_VERT_CHAR_BOTTOM = 6,
    WIE_VERT_LINE_TOP = 7,
    WIE_VERT_LINE_CENTER = 8,
    WIE_VERT_LINE_BOTTOM = 9,
};

enum WIE_RelationOrient : LONG {
    WIE_FRAME = 0,
    WIE_PRTAREA = 1,
    WIE_REL_CHAR = 2,
    WIE_REL_PG_LEFT = 3,
    WIE_REL_PG_RIGHT = 4,
    WIE_REL_FRM_LEFT = 5,
    WIE_REL_FRM_RIGHT = 6,
    WIE_REL_PG_FRAME = 7,
    WIE_REL_PG_PRTAREA = 8,
    WIE_LAST_ENUM_DUMMY = 9,
};

enum WIE_Surround : LONG {
    WIE_SURROUND_BEGIN = 0,
    WIE_SURROUND_NONE = 0,
    WIE_SURROUND_THROUGHT = 1,
    WIE_SURROUND_PARALLEL = 2,
    WIE_SURROUND_IDEAL = 3,
    WIE_SURROUND_LEFT = 4,
    WIE_SURROUND_RIGHT = 5,
    WIE_SURROUND_END = 6,
};

struct WIE_TableRowData_Import;

// One cell of an imported row (lengths in twips); nRows > 0 divides it into the rows of pRows.
// 84 bytes where pointers are 32-bit; pRows is pointer-sized here.
struct WIE_TableCellData_Import {
    INT nWidth = 0;
    INT nHeight = 0;
    LONG nBackgroundColor = -1;
    WIE_TableBorder LeftBorder;
    WIE_TableBorder TopBorder;
    WIE_TableBorder RightBorder;
    WIE_TableBorder BottomBorder;
    INT nRows = 0;
    WIE_TableRowData_Import* pRows = nullptr;
};

// An imported row: nCells cells at pCells (pointer-sized).
struct WIE_TableRowData_Import {
    INT nCells = 0;
    INT nHeight = 0;
    WIE_FrmSize eSizeType = WIE_ATT_VAR_SIZE;
    WIE_TableCellData_Import* pCells = nullptr;
};

// One grid position of an exported row (76 bytes). nRefCell is 0 for a real cell, else
// ((row + 1) << 16) | (column + 1) of the cell that covers the position.
struct WIE_TableCellData_Export {
    INT nWidth = 0;
    LONG nBackgroundColor = -1;
    WIE_TableBorder LeftBorder;
    WIE_TableBorder TopBorder;
    WIE_TableBorder RightBorder;
    WIE_TableBorder BottomBorder;
    INT nRefCell = 0;
};

// An exported row (16 bytes where pointers are 32-bit; pCells is pointer-sized here).
struct WIE_TableRowData_Export {
    INT nHeight = 0;
    INT nCells = 0;
    WIE_FrmSize eSizeType = WIE_ATT_VAR_SIZE;
    WIE_TableCellData_Export* pCells = nullptr;
};

// pRows and every row's pCells are CoTaskMemAlloc blocks the caller frees.
struct WIE_TableData_Export {
    INT nRows = 0;
    WIE_TableRowData_Export* pRows = nullptr;
};

struct IQVTable : IDispatch {
    // A null record adds nothing.
    STDMETHOD(AddRow)(WIE_TableRowData_Import* pRow) PURE;
    STDMETHOD(GetHorizontalAlignment)(WIE_HoriOrient* pHO) PURE;
    STDMETHOD(GetIndentFromLeft)(INT* pnValue) PURE;
    // S_FALSE for a null record.
    STDMETHOD(GetTableData)(WIE_TableData_Export* pTableData) PURE;
    STDMETHOD(Deselect)() PURE;
    STDMETHOD(SetHorizontalAlignment)(WIE_HoriOrient HO) PURE;
    STDMETHOD(SetIndentFromLeft)(INT nValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVTable, "5AD6C160-4D57-4FF0-B8BB-74FB6507BFC2");

// The program's side: the CTable and the alignment byte of the table's paragraph.
struct IWTable : IDispatch {
    STDMETHOD(GetCTable)(void** ppValue) PURE;
    // Holds the given table with one more reference; null changes nothing.
    STDMETHOD(SetCTable)(void* pValue) PURE;
    STDMETHOD(GetParaAlign)(unsigned char* pValue) PURE;
    STDMETHOD(SetParaAlign)(unsigned char nValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IWTable, "6DF3E5A1-92E1-4194-9FBA-567B4A58DF84");

// A text frame of the exchange: place, size, wrapping and distance to the text (twips).
struct IQVFlyFrame : IDispatch {
    // Fills the outputs and answers E_NOTIMPL.
    STDMETHOD(GetSize)(LONG* plWidth, LONG* plHeight, WIE_FrmSize* peSizeType) PURE;
    STDMETHOD(GetHoriOrient)(LONG* plXPos, WIE_HoriOrient* peHAlign, WIE_RelationOrient* peHRel) PURE;
    STDMETHOD(GetVertOrient)(LONG* plYPos, WIE_VertOrient* peVAlign, WIE_RelationOrient* peVRel) PURE;
    STDMETHOD(GetTextWrapping)(WIE_Surround* peSurround) PURE;
    STDMETHOD(GetNumParaAnchor)(INT* pnPara) PURE;
    STDMETHOD(GetDistanceToText)(LONG* plLeft, LONG* plRight, LONG* plTop, LONG* plBottom) PURE;
    STDMETHOD(SetSize)(LONG lWidth, LONG lHeight, WIE_FrmSize eSizeType) PURE;
    STDMETHOD(SetHoriOrient)(LONG lXPos, WIE_HoriOrient eHAlign, WIE_RelationOrient eHRel) PURE;
    STDMETHOD(SetVertOrient)(LONG lYPos, WIE_VertOrient eVAlign, WIE_RelationOrient eVRel) PURE;
    STDMETHOD(SetTextWrapping)(WIE_Surround eSurround) PURE;
    STDMETHOD(SetNumParaAnchor)(INT nPara) PURE;
    STDMETHOD(SetDistanceToText)(LONG lLeft, LONG lRight, LONG lTop, LONG lBottom) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVFlyFrame, "CBCD751F-619B-4A5D-A42A-C5C25132407A");

// The program's side: the CFrame itself.
struct IWFlyFrame : IDispatch {
    STDMETHOD(GetCFrame)(void** ppValue) PURE;
    // Destroys the held frame and owns the given one; null changes nothing.
    STDMETHOD(SetCFrame)(void* pValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IWFlyFrame, "EAD59D13-99BE-427F-8F8E-EA94A19FEF71");

// The data of an exported page-number field (12 bytes).
struct WIE_PageNumberData {
    SHORT nKind = 4;
    SHORT nNumberFormat = 0;
    INT nPage = 0;
    INT bFormatAbove7 = 0;
};

// The data of an exported link or contents entry: the length of the shown text (or of the
// code) and a BSTR the filter frees. 8 bytes where pointers are 32-bit; pointer-sized here.
struct WIE_LinkFieldData {
    INT nLength = 0;
    BSTR bstrText = nullptr;
};

inline constexpr CLSID CLSID_QVWordImpExSite = qvcom::ParseGuidLiteral("FD03B33E-9FF3-4CA9-821D-F91C197E4439");

struct IQVDrItem;

// The filter site: what a conversion filter reads and builds a word-processor document through
// (lengths in twips, colours COLORREF, paragraphs 0-based in the current body).
struct IQVWordImpExSite : IDispatch {
    STDMETHOD(GetTextFontStyleFactory)(IClassFactory** pFactory) PURE;
    STDMETHOD(GetParagraphStyleFactory)(IClassFactory** pFactory) PURE;
    STDMETHOD(GetNumberingStyleFactory)(IClassFactory** pFactory) PURE;
    STDMETHOD(GetNumberLevelFormatFactory)(IClassFactory** pFactory) PURE;
    STDMETHOD(GetSectionFactory)(IClassFactory** pFactory) PURE;
    STDMETHOD(GetTableFactory)(IClassFactory** pFactory) PURE;
    STDMETHOD(GetFlyFrameFactory)(IClassFactory** pFactory) PURE;
    STDMETHOD(GetImageFactory)(IClassFactory** pFactory) PURE;
    STDMETHOD(GetPageInfo)(LONG* pnWidth, LONG* pnHeight, LONG* pbLandscape, LONG* plMarginLeft, LONG* plMarginRight,
                           LONG* plMarginTop, LONG* plMarginBottom, LONG* pnHeaderFromEdge, LONG* pnFooterFromEdge,
                           LONG* pbDiffFirstPageHF, LONG* pbDiffOddEvenHF) PURE;
    STDMETHOD(AddText)(BSTR szText) PURE;
    STDMETHOD(AddTable)(IQVTable* pTable) PURE;
    STDMETHOD(AddFlyFrame)(IQVFlyFrame* pFlyFrame) PURE;
    STDMETHOD(AddImage)(IQVImpExImage* pABImpExImage) PURE;
    STDMETHOD(EndTable)(IQVTable* pTable) PURE;
    STDMETHOD(SetFontStyle)(IQVTextFontStyle* pFS) PURE;
    STDMETHOD(SetFontStyleInLastPara)(IQVTextFontStyle* pFS, LONG nStartIdx, LONG nEndIdx) PURE;
    STDMETHOD(BeginHeader)(LONG nType) PURE;
    STDMETHOD(BeginFooter)(LONG nType) PURE;
    STDMETHOD(BeginBody)() PURE;
    STDMETHOD(BeginTableCell)(IQVTable* pABTable, LONG bSkipRefs) PURE;
    STDMETHOD(BeginSection)(IQVSection* pSection) PURE;
    STDMETHOD(EndDocumentPart)() PURE;
    STDMETHOD(ActivateParentDocPart)() PURE;
    STDMETHOD(ActivateFootnoteDoc)(INT nPara, INT nPos) PURE;
    STDMETHOD(SetParagraphStyle)(IQVParagraphStyle* pPS) PURE;
    STDMETHOD(SetPageInfo)(LONG nWidth, LONG nHeight, LONG bLandscape, LONG lMarginLeft, LONG lMarginRight,
                           LONG lMarginTop, LONG lMarginBottom, LONG nHeaderFromEdge, LONG nFooterFromEdge) PURE;
    STDMETHOD(SetOperationProgress)(float fCompleted) PURE;
    STDMETHOD(StartImport)() PURE;
    STDMETHOD(EndImport)() PURE;
    STDMETHOD(MakeHyperlinkInLastPara)(BSTR strUrl, BSTR strFriendly, LONG nStartIdx, LONG nEndIdx) PURE;
    STDMETHOD(InsertFieldInLastPara)(LONG nPosInPara, LONG nFieldType, void* pFieldData) PURE;
    STDMETHOD(GetNumParagraphs)(INT* pnValue) PURE;
    STDMETHOD(GetParagraphText)(INT nParagraph, BSTR* pstrValue, INT* pnFields) PURE;
    STDMETHOD(GetParagraphStyle)(INT nParagraph, IQVParagraphStyle** ppParaStyle) PURE;
    STDMETHOD(GetParagraphNumDifferentFontStyles)(INT nPara, LONG* pRet) PURE;
    STDMETHOD(GetParagraphFontStyle)(INT nPara, LONG nNo, LONG* nPos1, LONG* nPos2, IQVTextFontStyle** ppFS) PURE;
    STDMETHOD(GetParagraphField)(INT nPara, LONG nNo, LONG* nPosInPara, LONG* nFieldType, void** ppFieldData) PURE;
    STDMETHOD(WriteImageToFile)(IQVImpExImage* pImage, BSTR szFileName) PURE;
    // The handle is pointer-sized here (an enhanced metafile the caller deletes).
    STDMETHOD(CreateImageMetafile)(IQVImpExImage* pImage, HENHMETAFILE* phmeta) PURE;
    STDMETHOD(GetFrameCount)(INT* pnFrameCount) PURE;
    STDMETHOD(BeginFrame)(INT nFrameIndex) PURE;
    STDMETHOD(GetFrame)(INT nFrameIndex, IQVFlyFrame** ppFlyFrame) PURE;
    STDMETHOD(IsParagraphBeginningOfSection)(INT nParagraph, LONG* pbSection) PURE;
    STDMETHOD(GetParagraphSection)(INT nParagraph, IQVSection** ppSection) PURE;
    STDMETHOD(GetNumberOfPages)(INT* pnPages) PURE;
    STDMETHOD(AddDrItem)(IQVDrItem* pDrItem) PURE;
    STDMETHOD(GetDrItemFactory)(IClassFactory** pFactory) PURE;
    STDMETHOD(GetDrawingCount)(INT* pnDrawingCount) PURE;
    STDMETHOD(GetDrawing)(INT nDrawingIndex, IQVDrItem** ppDrawing) PURE;
    STDMETHOD(AddTOCBeginningPos)() PURE;
    STDMETHOD(SetStyleToText)(BSTR strStyleName) PURE;
    STDMETHOD(ImportStyle)(BSTR szStyleName, IQVTextFontStyle* pFS, IQVParagraphStyle* pPS) PURE;
    STDMETHOD(SetShapeZOrder)(LONG nSize, INT* pId) PURE;
    STDMETHOD(GetHyperLinkStyle)(LONG* lColor, INT* nUnderline) PURE;
    STDMETHOD(GetParaBookmarkName)(INT nParagraph, BSTR* pstrValue) PURE;
    STDMETHOD(GetTOCLinkStyle)(LONG* lColor, INT* nUnderline) PURE;
    // Outside the type library: the factory of the empty field object.
    STDMETHOD(GetFieldFactory)(IClassFactory** pFactory) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVWordImpExSite, "24992AD1-4E3E-46F2-AB57-4637E3B7217F");

// The program's side: the document the site works on.
struct IWWordImpExSite : IDispatch {
    STDMETHOD(GetWDocument)(void** pValue) PURE;
    // Binds the document (a CWDocument) and makes its main body current.
    STDMETHOD(SetWDocument)(void* pValue) PURE;
};
QV_DECLARE_INTERFACE_IID(IWWordImpExSite, "8DE58901-0F2D-47F1-894C-1483BD0CD918");
