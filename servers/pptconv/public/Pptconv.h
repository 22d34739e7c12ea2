// The PowerPoint 97-2003 filter's type library PPTCONVLib 5.0 for its callers: class ids, the
// filter's own interfaces, the drawing-group interfaces a host implements for it, the text
// interface with its format records, and the drawing-layer exchange interfaces. Header-only.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/ObjIdl.h"
#include "servers/qvdraw/public/Drawings.h"

struct IOleObject;

inline constexpr GUID LIBID_PPTCONVLib = qvcom::ParseGuidLiteral("EFDCDB44-1CFD-4715-A8C2-117D6C460557");
inline constexpr CLSID CLSID_QVPPTImport = qvcom::ParseGuidLiteral("C67C6C46-58B8-441B-BA06-4BB172712D90");
inline constexpr CLSID CLSID_QVPPTExport = qvcom::ParseGuidLiteral("DA885EA1-8E82-4415-875F-AB744F208518");
inline constexpr CLSID CLSID_DrawingsImpEx = qvcom::ParseGuidLiteral("3DC60B4D-D1B1-4970-AC80-7FADBFD4900E");
// The class a written presentation storage carries.
inline constexpr CLSID CLSID_PowerPointShow = qvcom::ParseGuidLiteral("64818D10-4F9B-11CF-86EA-00AA00B929E8");
// The image pool the host's AddImage places pictures in.
inline constexpr CLSID CLSID_ImagePool = qvcom::ParseGuidLiteral("88E1D35C-6A39-47B6-90DE-CA81E6F78646");

// ---- text format records (natural 4-byte alignment, fields in order) ----
#pragma pack(push, 4)
struct PptParaFormat {
    LONG dwMask;
    SHORT nParaDepth;
    SHORT buMask;
    SHORT buChar;
    SHORT buFontRef;
    SHORT buSize;
    LONG buColor;
    SHORT pfTextAlignment;
    SHORT pfLineSpacing;
    SHORT pfSpaceBefore;
    SHORT pfSpaceAfter;
    SHORT pfLeftMargin;
    SHORT pfIndent;
    SHORT pfDefTabSize;
    SHORT pfTabCount;
    SHORT pfFontAlign;
    unsigned char pfCharWrap;
    unsigned char pfWordWrap;
    unsigned char pfOverflow;
    SHORT pfTextDirection;
    // The first of pfTabCount tab stops stored inline from here on (when dwMask has 0x2000):
    // a block of 48 + 4 × pfTabCount bytes.
    LONG TabPositions[1];
};
struct ParaFormatChunk {
    LONG nStartPosition;
    LONG nEndPosition;
    PptParaFormat pf;
};
struct PptCharFormat {
    LONG dwMask;
    SHORT cfStyle;
    SHORT cfFontRef;
    SHORT cfOldEAFontRef;
    SHORT cfAnsiFontRef;
    SHORT cfSymbolFontRef;
    SHORT cfSize;
    LONG cfColor;
    SHORT cfPosition;
};
struct CharFormatChunk {
    LONG nStartPosition;
    LONG nEndPosition;
    PptCharFormat cf;
};
struct SpecInfoChunk {
    LONG nStartPosition;
    LONG nEndPosition;
    LONG dwMask;
    SHORT spell_info;
    SHORT lang_id;
    SHORT alt_lang_id;
};
struct RulerInfo {
    LONG dwMask;
    SHORT cLevels;
    SHORT nDefTabSize;
    SHORT nLeftMargin[5];
    SHORT nIndent[5];
    SHORT nTabCount;
    LONG TabPositions[32];
};
#pragma pack(pop)

// ---- the filter's classes ----
struct IQVPPTImport : IUnknown {
    STDMETHOD(get_FileName)(BSTR* pVal) PURE;
    STDMETHOD(put_FileName)(BSTR newVal) PURE;
    STDMETHOD(get_Application)(IUnknown** pVal) PURE;
    STDMETHOD(put_Application)(IUnknown* newVal) PURE;
    // Reads the file named by FileName; always S_OK.
    STDMETHOD(ParseFile)() PURE;
    // E_POINTER for null; 0x8007000B for a PowerPoint 95 storage; 0x80071770 for a presentation
    // encrypted under a password; STG_E_DOCFILECORRUPT when
    // the document stream's records are damaged (what was read before is still imported);
    // S_FALSE when the presentation was read without something that could not be (a picture
    // whose data do not inflate): the thread's error object says what, one line each.
    STDMETHOD(ParseStorage)(IStorage* lpStorage) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPPTImport, "CAF6538C-A6E1-4BCE-A5BA-D2B4ABD7823E");

struct IQVPPTExport : IUnknown {
    STDMETHOD(get_FileName)(BSTR* pVal) PURE;
    STDMETHOD(put_FileName)(BSTR newVal) PURE;
    STDMETHOD(get_Application)(IUnknown** pVal) PURE;
    STDMETHOD(put_Application)(IUnknown* newVal) PURE;
    STDMETHOD(ComposeFile)() PURE;
    // E_INVALIDARG for null.
    STDMETHOD(SaveToStorage)(IStorage* lpStorage) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPPTExport, "27A37737-B846-40D4-8EDC-2D83F8860583");

struct IQVPPTText;

// One document's pictures, as the host keeps them.
struct IQVImpExDrawingGroupContainer : IUnknown {
    STDMETHOD(AddImage)(BSTR bstr, LONG nImageType, LONG* nID) PURE;
    // *ppBits is task-allocator memory the caller frees.
    STDMETHOD(GetImageData)(LONG nID, LONG nImageType, LONG* pImageType, LONG* pSize, unsigned char** ppBits) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVImpExDrawingGroupContainer, "C75E2BF9-6060-4782-AF58-3A047DFA8CD2");

struct IQVImpExDrawingGroupContainer2 : IQVImpExDrawingGroupContainer {
    STDMETHOD(GetDefaultAttributes)(IAttributeSet** ppSet, LONG reserved) PURE;
    STDMETHOD(SetDefaultAttributes)(IAttributeSet* pSet, LONG reserved) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVImpExDrawingGroupContainer2, "A6013D15-1E89-4560-82FB-B3AD52E5D4D4");

// One slide's or one drawing layer's shapes, as the host keeps them.
struct IQVImpExDrawingGroup : IUnknown {
    STDMETHOD(GetDrawingGroup)(IDrawingGroup** ppDG) PURE;
    STDMETHOD(GetBackground)(IAttributeSet** ppBkgnd) PURE;
    STDMETHOD(CreateShape)(INT nShapeType, ULONG dwFlags, IDrawing** ppShape) PURE;
    STDMETHOD(AddClientTextBox)(IDrawing* pDrawing, IQVPPTText** ppText) PURE;
    STDMETHOD(AddOleObject)(IDrawing* pDrawing, GUID* clsid, ULONG dwFlags, IStorage* pStg) PURE;
    STDMETHOD(SetPlaceholderInfo)(IDrawing* pDrawing, LONG PlacementID, LONG PlaceholderID, LONG size) PURE;
    // lpData is task-allocator memory that becomes the host's on success.
    STDMETHOD(SetRecolorInfo)(IDrawing* pDrawing, LONG lSize, unsigned char* lpData) PURE;
    STDMETHOD(GetClientTextBox)(IDrawing* pDrawing, IQVPPTText** ppText) PURE;
    STDMETHOD(GetOleObject)(IDrawing* pDrawing, GUID* clsid, ULONG* dwFlags, IOleObject** ppObj) PURE;
    STDMETHOD(GetPlaceholderInfo)(IDrawing* pDrawing, LONG* PlacementID, LONG* PlaceholderID, LONG* size) PURE;
    STDMETHOD(ApplySolverRule)(LONG lType, LONG cb, unsigned char* lpData) PURE;
    STDMETHOD(HasSolverRule)(LONG nShapeID, LONG* pCount) PURE;
    // *ppData is task-allocator memory the caller frees.
    STDMETHOD(GetSolverRule)(LONG nShapeID, LONG lWhich, LONG* lType, LONG* pcb, unsigned char** ppData) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVImpExDrawingGroup, "87CD0603-03F4-4A19-B490-AD9EA4783C4D");

// A click (hover 0) or pointer-over (hover 1) action of a shape, or of the stretch [start, end)
// of its text (start -1: the shape's own), as the interactive records give it: the action
// (0 none, 1 macro, 2 program, 3 jump, 4 hyperlink, 5 OLE verb, 6 media, 7 custom show), the
// OLE verb, the jump (1 next, 2 previous, 3 first, 4 last slide, 5 last viewed, 6 end of show),
// the flags and the hyperlink's kind as read, and for a hyperlink its target, its place in a file
// ("256,2,Slide 2") and its friendly name (each null for none); slide: the host's id of the
// slide a hyperlink jumps to (0 for none).
struct PptClickLink {
    LONG start, end, hover;
    LONG action, oleVerb, jump, flags, linkType;
    BSTR target, location, name;
    LONG slide;
};
// Offered by the drawing groups of hosts that keep click actions. A host's document that offers
// it keeps, under a null drawing, the document's hyperlinks that no shape refers to (only their
// target, location and name count), so that a save writes them back.
struct IQVImpExClickLinks : IUnknown {
    // The strings stay the caller's.
    STDMETHOD(AddClickLink)(IDrawing* pDrawing, const PptClickLink* link) PURE;
    STDMETHOD(GetClickLinkCount)(IDrawing* pDrawing, LONG* pCount) PURE;
    // S_FALSE: the link has no form in these records (left out). The strings become the caller's.
    STDMETHOD(GetClickLink)(IDrawing* pDrawing, LONG index, PptClickLink* link) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVImpExClickLinks, "0B7D2C5E-91A4-4F3B-8E6D-2A5C7F1B9D34");

// The text of one text box.
struct IQVPPTText : IUnknown {
    STDMETHOD(SetText)(ULONG dwFlags, BSTR Text) PURE;
    STDMETHOD(GetText)(ULONG dwFlags, BSTR* Text) PURE;
    STDMETHOD(SetType)(LONG type) PURE;
    STDMETHOD(GetType)(LONG* type) PURE;
    STDMETHOD(ClearFormat)(ULONG dwFlags) PURE;
    STDMETHOD(SetParaformat)(ParaFormatChunk* pf) PURE;
    STDMETHOD(SetCharformat)(CharFormatChunk* cf) PURE;
    STDMETHOD(GetParaformat)(LONG* lStart, LONG* lEnd, ParaFormatChunk** pf) PURE;
    STDMETHOD(GetCharformat)(LONG* lStart, LONG* lEnd, CharFormatChunk** cf) PURE;
    STDMETHOD(SetParaformats)(LONG Count, ParaFormatChunk* pf) PURE;
    STDMETHOD(SetCharformats)(LONG Count, CharFormatChunk* cf) PURE;
    STDMETHOD(GetParaformats)(LONG* Count, ParaFormatChunk** pf) PURE;
    STDMETHOD(GetCharformats)(LONG* Count, CharFormatChunk** cf) PURE;
    STDMETHOD(SetFieldPosition)(LONG lPos) PURE;
    STDMETHOD(SetSpecInfo)(LONG Count, SpecInfoChunk* sic) PURE;
    STDMETHOD(GetSpecInfo)(LONG* Count, SpecInfoChunk** sic) PURE;
    STDMETHOD(SetRulerInfo)(RulerInfo* ri) PURE;
    STDMETHOD(GetRulerInfo)(RulerInfo** ri) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPPTText, "CB45BF45-A935-446B-8B4B-4023D83D38F8");

// What the field at a text's field position is, offered by hosts that show field values: the
// field atom's record type (4056 slide number, 4087 date and time with its format index, 4088
// generic date, 4089 header, 4090 footer). The filter asks for it after SetFieldPosition.
struct IQVPPTTextField : IUnknown {
    STDMETHOD(SetFieldKind)(LONG recordType, LONG format) PURE;
    // The text's field for a save, in the same terms: its character position, the field atom's
    // record type and a date and time field's format index; S_FALSE when the text has none.
    STDMETHOD(GetField)(LONG* position, LONG* recordType, LONG* format) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPPTTextField, "6C1B4B12-7D2E-4F51-9A0C-3B8E5D7F6A16");

// The stretches of a text that are hyperlinks (a click action's range), offered by hosts that
// show links themselves: count pairs of [start, end) character positions. The filter hands them
// over after the runs; a host without it gets the links' runs underlined in the scheme's
// hyperlink colour instead.
struct IQVPPTTextLinks : IUnknown {
    STDMETHOD(SetLinkRanges)(LONG count, const LONG* ranges) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPPTTextLinks, "DA1CF835-3842-4E45-9873-754225EF6179");

// One drawing exchanged through a stream (the clipboard).
struct IDrawingsImpEx : IUnknown {
    // E_INVALIDARG for a null argument; a stream without drawing records loads nothing.
    STDMETHOD(Load)(IStream* lpStream, IQVImpExDrawingGroupContainer* pDrawingContainer,
                    IQVImpExDrawingGroup* pDrawingGroup) PURE;
    STDMETHOD(Save)(IStream* lpStream, IQVImpExDrawingGroupContainer* pDrawingContainer,
                    IQVImpExDrawingGroup* pDrawingGroup) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsImpEx, "40926782-A481-4BA1-A1E4-BFBDE3E5A542");

// A counted block crossing the drawing-layer host interface (task-allocator memory).
struct DrawingsIOBlob {
    ULONG cb;
    BYTE* bytes;
};
struct DrawingsIOBox {
    ULONG cb;
    LONG* box;
};

// The drawing-object library's side of a drawing-layer save or load.
struct IDrawingsIOHost : IUnknown {
    STDMETHOD(GetDrawingGroupContainer)(IQVImpExDrawingGroupContainer** ppContainer) PURE;
    STDMETHOD(GetDrawingGroupCount)(LONG* pCount) PURE;
    STDMETHOD(GetDrawingGroup)(LONG nIndex, IQVImpExDrawingGroup** ppGroup) PURE;
    STDMETHOD(AddDrawingGroup)(LONG* pIndex, IQVImpExDrawingGroup** ppGroup) PURE;
    // pBox->box: four longs left, top, right, bottom in task-allocator memory the caller frees.
    STDMETHOD(ClientAnchorToBox)(IQVImpExDrawingGroup* pGroup, IDrawing* pDrawing, DrawingsIOBlob* pAnchor,
                                 DrawingsIOBox* pBox) PURE;
    STDMETHOD(GetClientAnchor)(IQVImpExDrawingGroup* pGroup, IDrawing* pDrawing, DrawingsIOBlob* pAnchor) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsIOHost, "6C1B4B12-7F2E-4E0B-9E51-2C9B0A6D3F41");

struct IDrawingsIOHost2 : IDrawingsIOHost {
    STDMETHOD(Reserved)() PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsIOHost2, "6C1B4B13-7F2E-4E0B-9E51-2C9B0A6D3F41");

struct IDrawingsIOParams : IUnknown {
    // S_OK when the named option is on; "excel" is the only name asked for.
    STDMETHOD(CheckParam)(BSTR name) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsIOParams, "6C1B4B14-7F2E-4E0B-9E51-2C9B0A6D3F41");

struct IDrawingsIOParams2 : IDrawingsIOParams {
    STDMETHOD(Reserved)() PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsIOParams2, "6C1B4B15-7F2E-4E0B-9E51-2C9B0A6D3F41");

// Any number of drawing layers exchanged through a stream.
struct IDrawingsIO : IUnknown {
    // E_INVALIDARG for a null stream or host; E_FAIL when no drawing group can be had for a drawing.
    STDMETHOD(Load)(IStream* pStream, IDrawingsIOHost* pHost, LONG_PTR reserved) PURE;
    STDMETHOD(Save)(IStream* pStream, IDrawingsIOHost* pHost, IDrawingsIOParams* pParams) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsIO, "05B17830-A980-44AE-A651-11D72AA0F8B1");

struct IDrawingsIODrawing : IUnknown {
    STDMETHOD(SetShapeId)(LONG id) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsIODrawing, "B8B08F15-5589-4405-B88E-CFE3A67898D3");

struct IDrawingsIODrawingGroup : IUnknown {
    STDMETHOD(SetShapeId)(LONG id) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsIODrawingGroup, "4F112C4B-7758-434E-BA5D-011C0F61DEE7");

// The slide-show settings exchanged with the presentation document (the settings atom's fields).
struct SlideShowDocInfo {
    ULONG penColor; // RGB in the low 24 bits
    LONG restartTime;
    SHORT startSlide;
    SHORT endSlide;
    WCHAR namedShow[32];
    USHORT flags;
};

// The presentation document's callback object; the filter holds it only during an import or
// export. Records not built here yet are passed as opaque blocks.
// Records of the host callback interfaces.
struct HeadersFootersInfo {
    SHORT instance; // 3 slides, 4 notes and handouts
    SHORT formatId;
    LONG flags;
    BSTR footer;
    BSTR header;
    BSTR userDate;
};
struct ColorScheme {
    LONG colors[8];
};
struct SlideTransitionInfo {
    ULONG size; // 20
    BYTE info[16];
};
struct FontEntityInfo; // 74 bytes, or 73 plus embedded data

struct IQVImpExDrawingGroup;

// One slide, master or notes page of the presentation document.
struct IQVPPTImpExSlide : IUnknown {
    STDMETHOD(GetImpExDrawingGroup)(IQVImpExDrawingGroup** ppGroup) PURE;
    STDMETHOD(GetSlideId)(LONG* pId) PURE;
    STDMETHOD(SetLayout)(LONG nGeom, unsigned char* pPlaceholders) PURE;
    STDMETHOD(GetLayout)(LONG* pGeom, unsigned char* pPlaceholders) PURE;
    STDMETHOD(SetColorScheme)(LONG* pColors) PURE;
    STDMETHOD(GetColorScheme)(LONG* pColors) PURE;
    // The host frees pSchemes.
    STDMETHOD(SetColorSchemes)(LONG nCount, ColorScheme* pSchemes) PURE;
    STDMETHOD(GetColorSchemes)(LONG* pnCount, ColorScheme** ppSchemes) PURE;
    // The slide drawn at width x height pixels into the picture file at path (format by its
    // extension); S_FALSE when nothing was saved.
    STDMETHOD(SaveSlideImage)(BSTR path, LONG reserved1, LONG width, LONG height, LONG reserved2) PURE;
    STDMETHOD(GetTextStyle)(LONG nTextType, LONG nMode, struct IQVPPTTextStyle** ppStyle) PURE;
    STDMETHOD(SetTransition)(SlideTransitionInfo* pInfo) PURE;
    STDMETHOD(GetTransition)(SlideTransitionInfo* pInfo) PURE;
    STDMETHOD(GetHeadersFooters)(HeadersFootersInfo* pInfo) PURE;
    // The host frees the three strings.
    STDMETHOD(SetHeadersFooters)(HeadersFootersInfo* pInfo) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPPTImpExSlide, "AF0944C4-B6E0-4679-A556-2C4FD0A79B5C");

// The document's font list.
struct IQVPPTFonts : IUnknown {
    STDMETHOD(GetCount)(LONG* pCount) PURE;
    STDMETHOD(Reserved)() PURE;
    // One task-allocator block of packed entries the caller frees.
    STDMETHOD(GetFonts)(LONG nReserved, LONG* pnCount, unsigned char** ppEntries) PURE;
    // The host frees the entry.
    STDMETHOD(AddFont)(FontEntityInfo* pEntry) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPPTFonts, "476C67AD-D2C5-4F3D-8DF9-12D6E66A9B76");

// A text style of the document or of a master: up to five indent levels.
struct IQVPPTTextStyle : IUnknown {
    // S_FALSE when there is no level.
    STDMETHOD(GetLevelCount)(LONG* pCount) PURE;
    // The host takes the block (task allocator) and frees it.
    STDMETHOD(SetLevelParaformat)(LONG nLevel, PptParaFormat* pf) PURE;
    STDMETHOD(SetLevelCharformat)(LONG nLevel, PptCharFormat* cf) PURE;
    // Task-allocator blocks the caller frees.
    STDMETHOD(GetLevelParaformat)(LONG nLevel, PptParaFormat** ppf) PURE;
    STDMETHOD(GetLevelCharformat)(LONG nLevel, PptCharFormat** pcf) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPPTTextStyle, "F78F1BA5-8194-4877-B90C-69C1095A7793");
struct IQVPPTImpExDocument : IUnknown {
    STDMETHOD(CreateSlide)(LONG nKind, LONG nMaster, LONG nNotes, LONG nFlags, IQVPPTImpExSlide** ppSlide) PURE;
    STDMETHOD(GetSlideCount)(LONG* pCount) PURE;
    STDMETHOD(GetSlide)(LONG nIndex, LONG* pKind, LONG* pMaster, LONG* pReserved, LONG* pFlags,
                        IQVPPTImpExSlide** ppSlide) PURE;
    STDMETHOD(SetPageSetup)(LONG nSizeType, LONG cx, LONG cy) PURE;
    STDMETHOD(GetPageSetup)(LONG* pSizeType, LONG* pcx, LONG* pcy) PURE;
    STDMETHOD(CreateNotesSlide)(LONG nSlide, LONG nFlags, IQVPPTImpExSlide** ppNotes) PURE;
    STDMETHOD(GetNotesSlide)(LONG nSlide, LONG* pFlags, IQVPPTImpExSlide** ppNotes) PURE;
    STDMETHOD(GetFonts)(IQVPPTFonts** ppFonts) PURE;
    STDMETHOD(GetTextStyle)(IQVPPTTextStyle** ppStyle) PURE;
    STDMETHOD(SetDefaultCharFormat)(PptCharFormat* pcf) PURE;
    STDMETHOD(SetDefaultParaFormat)(PptParaFormat* ppf) PURE;
    STDMETHOD(GetDefaultCharFormat)(PptCharFormat** ppcf) PURE;
    STDMETHOD(GetDefaultParaFormat)(PptParaFormat** pppf) PURE;
    STDMETHOD(GetHeadersFooters)(HeadersFootersInfo* pInfo) PURE;
    STDMETHOD(SetHeadersFooters)(HeadersFootersInfo* pInfo) PURE;
    STDMETHOD(SetSlideShowDocInfo)(SlideShowDocInfo* pInfo) PURE;
    STDMETHOD(GetSlideShowDocInfo)(SlideShowDocInfo* pInfo) PURE;
    STDMETHOD(AddNamedShow)(BSTR name, LONG nSlides, LONG* pSlideIds) PURE;
    STDMETHOD(GetNamedShow)(LONG nIndex, BSTR* pName, LONG* pnSlides, LONG** ppSlideIds) PURE;
    STDMETHOD(GetNamedShowCount)(LONG* pCount) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVPPTImpExDocument, "BE0F4B6F-C09B-4DF0-976C-9CAC64B0DF2E");
