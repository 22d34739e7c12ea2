// The drawing-shapes server's type library DRAWINGSLib 5.0 for its callers: class ids, interface
// ids and slot orders, the attribute ids the server reads or writes, and its private interfaces.
// Header-only. The geometry records and the attribute-set interfaces are shared with the graphics
// component and come from its public header.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/com/ObjIdl.h"
#include "support/graphics/public/DrawingTypes.h"

// Declared by name only: the methods below take IGraphics by pointer, so this header does not need
// its definition, but a caller that uses one does.
struct IGraphics;

// ---- library and class ids ----
inline constexpr GUID LIBID_DRAWINGSLib = qvcom::ParseGuidLiteral("269B6F08-74BA-4C75-9245-63B4732DD65B");
inline constexpr CLSID CLSID_Curve = qvcom::ParseGuidLiteral("BB613E5D-6FB4-4209-B59A-FF558504A454");
inline constexpr CLSID CLSID_Subpath = qvcom::ParseGuidLiteral("00F3D1D0-8E88-4E07-AF98-DEB532C17BAC");
inline constexpr CLSID CLSID_Group = qvcom::ParseGuidLiteral("57366B7A-A2B1-4F91-8BE6-63F8779D66D3");
inline constexpr CLSID CLSID_SimpleText = qvcom::ParseGuidLiteral("FC8E6597-FCB8-42B7-8A3A-B02A9DA05652");
inline constexpr CLSID CLSID_AutoShape = qvcom::ParseGuidLiteral("3E3402BF-B779-4036-8A3F-8155EE6ABB67");
inline constexpr CLSID CLSID_Connector = qvcom::ParseGuidLiteral("B13A0C3E-9451-4BCC-B39A-97874BCDDFE0");
inline constexpr CLSID CLSID_TextArt = qvcom::ParseGuidLiteral("AC06F80A-C2AF-47BE-831B-EF023220FD5A");
inline constexpr CLSID CLSID_DrawingDocument = qvcom::ParseGuidLiteral("78013FAE-899D-473D-85DB-409CCBD3C24D");
// The id the root drawing's registration writes; the type library's coclass carries the other.
inline constexpr CLSID CLSID_RootDrawingRegistered = qvcom::ParseGuidLiteral("4864926C-8EAB-4E0D-9B2C-579F18EFDA28");
// Differs from the registered id above, so comparing a root drawing's class with just one of the
// two misses the other.
inline constexpr CLSID CLSID_RootDrawing = qvcom::ParseGuidLiteral("C66EB1A7-3394-4814-9F3B-B6C8154A44AF");
inline constexpr CLSID CLSID_AttributeSet = qvcom::ParseGuidLiteral("F823B88D-822C-4650-A166-D8585249F72A");
inline constexpr CLSID CLSID_DrawingsLibraryX = qvcom::ParseGuidLiteral("765DD1F9-21D9-44A3-9676-BC0DC3278648");
inline constexpr CLSID CLSID_ControlPoint = qvcom::ParseGuidLiteral("B5027010-BD14-4869-A246-DA6FD7EA78F8");
inline constexpr CLSID CLSID_ControlPoints = qvcom::ParseGuidLiteral("D03B567C-B12E-448A-8757-836DFEC5A294");
inline constexpr CLSID CLSID_Segment = qvcom::ParseGuidLiteral("3AF055AD-09D7-4460-957D-635515A6612E");
inline constexpr CLSID CLSID_Node = qvcom::ParseGuidLiteral("714CC8FC-1B2D-4910-A0C5-9ECD448215FC");
inline constexpr CLSID CLSID_EnumConnections = qvcom::ParseGuidLiteral("861544EB-C3CC-4D28-934C-E5649B66B0CB");

// ---- attribute ids the server gives a meaning (MS-ODRAW property numbers and its own) ----
enum DrawingAttributeId : LONG {
    DRAWATTR_TEXT_128 = 128,          // copied unchanged
    DRAWATTR_TEXTART_TEXT = 192,      // owned copy of a zero-ended UTF-16 text
    DRAWATTR_TEXTART_FONT = 197,      // owned copy of a zero-ended UTF-16 face name
    DRAWATTR_FILL_HIT = 260,
    DRAWATTR_GEO_LEFT = 320,
    DRAWATTR_GEO_TOP = 321,
    DRAWATTR_GEO_RIGHT = 322,
    DRAWATTR_GEO_BOTTOM = 323,
    DRAWATTR_SHAPE_PATH = 324,
    // The attribute value is only an address, so the leading count is what tells a reader or
    // copier how long the block is: an array of 16 bytes comes after a count of 16.
    DRAWATTR_VERTICES = 325,          // owned task-allocator block: 32-bit byte count, then the array
    DRAWATTR_SEGMENT_INFO = 326,      // as 325
    // Ten values fit, n from 0 to 9: adjust value 2 is id 329, and n = 10 would land on
    // DRAWATTR_CONNECTION_SITES.
    DRAWATTR_ADJUST_FIRST = 327,      // 327 + n: adjust value n
    DRAWATTR_ADJUST_LAST = 336,
    DRAWATTR_CONNECTION_SITES = 337,
    DRAWATTR_FILL_TYPE = 384,
    DRAWATTR_FILL_COLOR = 385,
    DRAWATTR_FILLED = 443,
    DRAWATTR_FILL_FLAGS = 447,
    DRAWATTR_LINE_COLOR = 448,
    // Copy the 32 bits, do not convert the number: a width of 1.0 is stored as 0x3F800000, and
    // converting that integer to float would give about 1.07 billion.
    DRAWATTR_LINE_WIDTH = 459,        // the bits of a float
    DRAWATTR_LINE_ON = 508,
    DRAWATTR_SHAPE_FLAGS = 831,
    DRAWATTR_HIT_FILL_RULE = 1000,
    DRAWATTR_HIT_CLOSE_OPEN = 1001,
    DRAWATTR_SHADE_COLOR = 1002,
    // In 16.16 the value is scaled by 65536: fully opaque is 65536 and a half is 32768.
    DRAWATTR_PICTURE_OPACITY = 1003,  // 16.16, a picture's own (not its fill's)
    // A shaded fill's own stops where the fill and back colours do not say it all: their count,
    // then for each a colour, its opacity (16.16) and its place (16.16, 0 the start).
    DRAWATTR_GRADIENT_STOP_COUNT = 1004,
    // Stop 2 has its colour in 1011, its opacity in 1012 and its place in 1013; the place of stop
    // 7 is 1005 + 21 + 2 = 1028, the end of the range.
    DRAWATTR_GRADIENT_STOP_FIRST = 1005, // 1005 + 3n: colour of stop n, then opacity and place
    DRAWATTR_GRADIENT_STOP_LAST = 1028,  // room for 8 stops
    DRAWATTR_FACE_NAME_1113 = 1113,   // a caller's face-name pointer, carried unchanged
    // Counted: a set that takes a copy of this value needs a reference of its own, or releasing
    // one set could leave the other with a dead pointer.
    DRAWATTR_UNKNOWN_PTR = 3001,      // counted IUnknown
    DRAWATTR_NO_OWN_TRANSFORM = 20000,
    DRAWATTR_FRUSTUM_SIDE = 20001,
    DRAWATTR_FRUSTUM_ANGLE = 20002,
};

// The ids whose values carry an address (pointer-sized here); readers of outside bytes never set
// them from file data.
inline constexpr LONG kDrawingAddressAttributes[] = {128, 192, 197, 325, 326, 1113, 3001};

// ---- the OLE property-page list (the platform's COM stand-in does not declare it) ----
#ifndef QV_HAVE_ISPECIFYPROPERTYPAGES
#define QV_HAVE_ISPECIFYPROPERTYPAGES
typedef struct tagCAUUID {
    ULONG cElems;
    GUID* pElems; // task allocator; the caller frees it
} CAUUID;
struct ISpecifyPropertyPages : IUnknown {
    STDMETHOD(GetPages)(CAUUID* pPages) PURE;
};
// This is the id OLE publishes for the interface; property-page hosts ask for exactly this value,
// so it is not one to regenerate.
QV_DECLARE_INTERFACE_IID(ISpecifyPropertyPages, "B196B28B-BAB4-101A-B69C-00AA00341D07");
#endif

// ---- interfaces ----
struct IDrawing;
struct IDrawingContainer;
struct IClientObjectSink;
struct IControlPoints;
struct IConnectionAdvise;
struct ICurve;
struct ISubpath;
struct ICurveSegment;
struct INode;
struct IRootDrawing;

// The attribute-set store behind a set of this server (valid while the set lives).
struct IAttributeSetInternal : IUnknown {
    // The address comes as an integer and carries no reference, so the caller holds the set while
    // it uses the data; in another process the number would mean nothing.
    STDMETHOD(GetSetData)(LONG_PTR* pData) PURE;
};
// Ties the id to its struct, as the like lines below do. A client already built finds methods by
// slot under this id, so a change to the order or parameters of published methods calls for a new
// interface and id.
QV_DECLARE_INTERFACE_IID(IAttributeSetInternal, "71A2ACB6-553E-483D-A0B1-BCB000B94EEE");

// Every drawing of the server.
struct IDrawing : IUnknown {
    // IUnknown fills slots 0 to 2, so Draw is slot 3 and each later method follows in order of
    // declaration; a method inserted or moved here would send existing callers to the wrong
    // function.
    STDMETHOD(Draw)(IGraphics* pGraphics) PURE;
    STDMETHOD(ToolDraw)(IGraphics* pGraphics) PURE;
    STDMETHOD(GetNaturalInterface)(IUnknown** ppUnk) PURE;
    STDMETHOD(GetContainer)(IDrawingContainer** ppContainer) PURE;
    STDMETHOD(SetContainer)(IDrawingContainer* pContainer) PURE;
    // Ids are LONG_PTR, 64 bits wide in a 64-bit build, so holding one in a LONG can cut it and
    // make a lookup by id miss.
    STDMETHOD(GetId)(LONG_PTR* pId) PURE;
    STDMETHOD(SetId)(LONG_PTR Id) PURE;
    STDMETHOD(GetAttributes)(IAttributeSet** ppSet) PURE;
    STDMETHOD(SetAttributes)(IAttributeSet* pSet) PURE;
    STDMETHOD(GetType)(LONG_PTR* pType) PURE;
    STDMETHOD(GetTransform)(_tagMatrix_i* pMatrix) PURE;
    STDMETHOD(GetBaseTransform)(_tagMatrix_i* pMatrix) PURE;
    STDMETHOD(GetAbsTransform)(_tagMatrix_i* pMatrix) PURE;
    STDMETHOD(SetTransform)(_tagMatrix_i* pMatrix) PURE;
    // Matrices act on row vectors, so a factor on the left reaches a point before the current
    // matrix does. With a current scale of 2, a move by 10 multiplied on the left takes the origin
    // to 20, on the right to 10.
    STDMETHOD(ModifyTransform)(_tagMatrix_i* pMatrix, LONG bLeft) PURE;
    STDMETHOD(ScaleXY)(float sx, float sy) PURE;
    STDMETHOD(Scale)(float s) PURE;
    STDMETHOD(GetOutBox)(_tagAARect_i* pBox) PURE;
    STDMETHOD(GetBox)(_tagAARect_i* pBox) PURE;
    STDMETHOD(GetControlPoints)(IControlPoints** ppPoints) PURE;
    STDMETHOD(SetBox)(_tagAARect_i* pBox) PURE;
    STDMETHOD(GetTextBoundingBox)(_tagAARect_i* pBox) PURE;
    STDMETHOD(QueryHitPoint)(_tagPoint_i* Pt, float fCloseHint, ULONG* pHitResult) PURE;
    STDMETHOD(SetRotationA)(float Angle) PURE;
    STDMETHOD(SetRotationT)(float c, float s) PURE;
    STDMETHOD(GetRotationA)(float* pAngle) PURE;
    STDMETHOD(GetRotationT)(float* pc, float* ps) PURE;
    STDMETHOD(ModifyRotationA)(float Angle) PURE;
    STDMETHOD(ModifyRotationT)(float c, float s) PURE;
    STDMETHOD(SetClientObjectSink)(IClientObjectSink* pSink) PURE;
    STDMETHOD(GetClientObjectSink)(IClientObjectSink** ppSink) PURE;
    STDMETHOD(get_Zorder)(INT* pPos) PURE;
    STDMETHOD(put_Zorder)(INT Pos) PURE;
    // The set goes by address, so the drawing can hand back a different one; the sink's
    // OnAttributesOperation gets a plain pointer and can change the set's contents but not
    // exchange it.
    STDMETHOD(DoAttributeSet)(DWORD dwFlags, IAttributeSet** ppSet) PURE;
    STDMETHOD(get_ShapeType)(LONG* pVal) PURE;
    STDMETHOD(put_ShapeType)(LONG Val) PURE;
    // There is no out parameter, so an answer can only be the HRESULT. SUCCEEDED holds for S_OK
    // and S_FALSE alike, so telling those apart takes a comparison with the code itself.
    STDMETHOD(get_FlipX)() PURE;
    STDMETHOD(get_FlipY)() PURE;
    STDMETHOD(put_FlipX)() PURE;
    STDMETHOD(put_FlipY)() PURE;
    STDMETHOD(get_MSAnchor)(_tagAARect_i* pAnchor) PURE;
    STDMETHOD(Clone)(IDrawing** ppNew) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawing, "A6CCFB3A-1D54-44FC-8C5E-7F6FFE430C8F");

// The group or root drawing that holds a drawing.
struct IDrawingContainer : IUnknown {
    STDMETHOD(GetContainerType)(LONG* pType) PURE;
    STDMETHOD(GetEnvironment)(IUnknown** ppEnv) PURE;
    STDMETHOD(getZorder)(LONG_PTR Id, INT* pPos) PURE;
    STDMETHOD(putZorder)(LONG_PTR Id, INT Pos) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingContainer, "B7C75D18-EED9-43CF-A55B-D6DE4FC3F3F0");

// The host's observer of one drawing.
struct IClientObjectSink : IUnknown {
    STDMETHOD(OnConnected)(IUnknown* pObject) PURE;
    STDMETHOD(OnDisconnect)(IUnknown* pObject) PURE;
    STDMETHOD(CanRotate)() PURE;
    STDMETHOD(GetType)(LONG_PTR* pType) PURE;
    STDMETHOD(OnDraw)(IGraphics* pGraphics) PURE;
    // Carries no matrix, just as OnSetBox carries no box: a sink that needs the new value has to
    // read it back from the drawing it observes.
    STDMETHOD(OnSetTransform)() PURE;
    STDMETHOD(OnSetBox)() PURE;
    STDMETHOD(OnAttributesOperation)(DWORD dwFlags, IAttributeSet* pSet) PURE;
    STDMETHOD(OnQueryHitPoint)(_tagPoint_i* Pt, float fCloseHint, ULONG* pHitResult) PURE;
    // The translated colour comes back through pColor, and propertyId tells which attribute the
    // colour belongs to: the same DWORD can arrive for a fill (385) and for a line (448).
    STDMETHOD(TranslateColor)(DWORD dwFlags, LONG propertyId, DWORD color, DWORD* pColor) PURE;
    STDMETHOD(OnDrawHook)(LONG code, IGraphics* pGraphics, IAttributeSet* pSet) PURE;
};
QV_DECLARE_INTERFACE_IID(IClientObjectSink, "F0D051E8-877C-4C9C-AFC0-32DE163A847C");

struct IDrawingGroup : IUnknown {
    STDMETHOD(Add)(IDrawing* pDrawing, INT nPos) PURE;
    STDMETHOD(Get)(INT nPos, IDrawing** ppDrawing) PURE;
    STDMETHOD(GetById)(LONG_PTR Id, IDrawing** ppDrawing) PURE;
    // Hands nothing back, unlike RemoveById, so a caller that wants to keep the drawing takes it
    // with Get first.
    STDMETHOD(Remove)(INT nPos) PURE;
    STDMETHOD(Replace)(INT nPos, IDrawing* pDrawing) PURE;
    STDMETHOD(Count)(INT* pCount) PURE;
    STDMETHOD(MergeTransform)() PURE;
    STDMETHOD(RemoveById)(LONG_PTR Id, IDrawing** ppDrawing) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingGroup, "F0B38874-0BC7-4AF2-9BE5-91A0145F0B36");

struct IEnumSiteConnections : IUnknown {
    // Follows COM's enumerator contract: rgelt has room for celt pointers, S_FALSE means fewer
    // were left, and the fetched count says how many are valid and must each be released. Asking
    // for 4 with 3 left gives S_FALSE and 3.
    STDMETHOD(Next)(ULONG celt, IConnectionAdvise** rgelt, ULONG* pceltFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumSiteConnections** ppEnum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumSiteConnections, "3C6F2D0B-5A41-4B7E-9E2C-6D8A1F4E2B90");

struct IConnectionSites : IUnknown {
    STDMETHOD(Count)(LONG* pVal) PURE;
    STDMETHOD(GetSitePoint)(LONG Id, _tagPoint_i* Pt) PURE;
    // The cookie written here is the key to this one connection: Disconnect takes nothing else,
    // and two of the advise callbacks bring it back. An object connected to two sites can tell
    // them apart by it.
    STDMETHOD(Connect)(LONG Id, IConnectionAdvise* lpCA, DWORD* dwCookie) PURE;
    STDMETHOD(Disconnect)(DWORD dwCookie) PURE;
    STDMETHOD(EnumConnections)(LONG SiteId, IEnumSiteConnections** ppEnum) PURE;
};
QV_DECLARE_INTERFACE_IID(IConnectionSites, "FF5D5B8D-466E-465F-B095-92628A44A49E");

struct IConnectionAdvise : IUnknown {
    STDMETHOD(OnSitePointChanged)(_tagPoint_i* Pt, DWORD dwCookie) PURE;
    STDMETHOD(OnDisconnect)(DWORD dwCookie) PURE;
    STDMETHOD(OnToolDraw)(IGraphics* pGraphics) PURE;
};
QV_DECLARE_INTERFACE_IID(IConnectionAdvise, "1271594E-63AA-411F-BF1C-1BDC9ECB32E5");

struct IConnector : IUnknown {
    // Id and Idsite are separate numberings: Disconnect, GetPoint and SetPoint take the
    // connector's own Id, and GetConnectionSiteId leads from it to the site's number.
    STDMETHOD(Connect)(LONG Id, LONG Idsite, IConnectionSites* lpCS, DWORD dwCookie) PURE;
    STDMETHOD(Disconnect)(LONG Id) PURE;
    STDMETHOD(put_Type)(LONG Type) PURE;
    STDMETHOD(get_Type)(LONG* lpType) PURE;
    STDMETHOD(GetPoint)(LONG Id, _tagPoint_i* Pt) PURE;
    STDMETHOD(SetPoint)(LONG Id, _tagPoint_i* Pt) PURE;
    STDMETHOD(GetConnectionStatus)(LONG Id, ULONG* pVal) PURE;
    STDMETHOD(GetConnectionShape)(LONG Id, IDrawing** ppShape) PURE;
    STDMETHOD(GetConnectionSiteId)(LONG Id, LONG* pVal) PURE;
};
QV_DECLARE_INTERFACE_IID(IConnector, "79C73061-37F8-4075-94B6-9BF59B9F898F");

// Automation view of a drawing's adjust handles (dual).
struct IControlPoint : IDispatch {
    // IDispatch adds four methods to IUnknown's three, so the first own slot here is 7, not 3 as
    // in the interfaces derived straight from IUnknown.
    STDMETHOD(get_Pos)(float* x, float* y) PURE;
    STDMETHOD(put_Pos)(float x, float y) PURE;
    STDMETHOD(get_Type)(INT* pType) PURE;
};
QV_DECLARE_INTERFACE_IID(IControlPoint, "0BEB7D7D-BEF4-4D54-963E-1C13AA17E50F");

struct IControlPoints : IDispatch {
    STDMETHOD(Item)(VARIANT Index, IControlPoint** ppPoint) PURE;
    STDMETHOD(Count)(LONG* pCount) PURE;
    // For Each loops in automation languages rely on this member; the returned IUnknown is asked
    // for IEnumVARIANT, so the object behind it has to support that.
    STDMETHOD(_NewEnum)(IUnknown** ppEnum) PURE;
};
QV_DECLARE_INTERFACE_IID(IControlPoints, "FEA41F59-11A7-448B-9552-1AC35AD48140");

struct ISubpath : IUnknown {
    // Appends a straight segment ending at (x, y).
    STDMETHOD(AppendLineSegment1)(float x, float y, LONG flags) PURE;
    STDMETHOD(AppendLineSegment2)(_tagPoint_i* Pt, LONG flags) PURE;
    // This method and the next two take no arguments but hold slots 5 to 7. Dropping one would
    // pull AppendBezierSegment4 out of slot 8 and shift the methods after it, in ISubpath2 as
    // well.
    STDMETHOD(AppendBezierSegment1)() PURE;
    STDMETHOD(AppendBezierSegment2)() PURE;
    STDMETHOD(AppendBezierSegment3)() PURE;
    // Appends a cubic segment ending at (x, y) with the control points (xc1, yc1), (xc2, yc2).
    STDMETHOD(AppendBezierSegment4)(float x, float y, float xc1, float yc1, float xc2, float yc2, LONG flags) PURE;
    // The end point comes first, then the two controls. Where a path lists a cubic as control,
    // control, end, the points (1, 2) (3, 4) (5, 6) become Pt = (5, 6), xc1 = 1, yc1 = 2, xc2 = 3,
    // yc2 = 4.
    STDMETHOD(AppendBezierSegment5)(_tagPoint_i* Pt, float xc1, float yc1, float xc2, float yc2, LONG flags) PURE;
    STDMETHOD(AppendBezierSegment6)(_tagPoint_i* Pt, _tagPoint_i* ptStartControl, _tagPoint_i* ptEndControl,
                                    LONG flags) PURE;
    STDMETHOD(Close)(LONG bCloseOpen) PURE;
    STDMETHOD(GetCurve)(ICurve** ppCurve) PURE;
    STDMETHOD(get_SegmentCount)(LONG* lpCount) PURE;
    STDMETHOD(get_NodeCount)(LONG* lpCount) PURE;
    STDMETHOD(get_Segment)(LONG nSegIndex, ICurveSegment** ppSeg) PURE;
    STDMETHOD(get_Node)(LONG nNodeIndex, INode** ppNode) PURE;
};
QV_DECLARE_INTERFACE_IID(ISubpath, "9AB2EEA0-32BA-4A57-AF01-31D38087E079");

struct ISubpath2 : ISubpath {
    // ISubpath ends at slot 16, so this is slot 17. The additions sit in a derived interface with
    // its own id, which leaves the layout that ISubpath clients use untouched.
    STDMETHOD(get_StartPos)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(put_StartPos)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(IsClosed)() PURE;
};
QV_DECLARE_INTERFACE_IID(ISubpath2, "E72D8D2B-7BE3-4C00-BA78-F85CCB32A6C9");

struct ICurveSegment : IUnknown {
    STDMETHOD(get_Type)(LONG* lpType) PURE;
    STDMETHOD(put_Type)(LONG Type) PURE;
    STDMETHOD(get_Subpath)(ISubpath** ppSub) PURE;
    // The first segment of an open subpath has nothing before it and the last has nothing after
    // it, so a walk along get_Prev or get_Next has to test the pointer it gets.
    STDMETHOD(get_Prev)(ICurveSegment** ppSeg) PURE;
    STDMETHOD(get_Next)(ICurveSegment** ppSeg) PURE;
    STDMETHOD(get_StartNode)(INode** ppNode) PURE;
    STDMETHOD(get_EndNode)(INode** ppNode) PURE;
    STDMETHOD(get_StartControl)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(put_StartControl)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(get_EndControl)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(put_EndControl)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(get_SubpathIndex)(LONG* lpIndex) PURE;
    STDMETHOD(get_Index)(LONG* lpIndex) PURE;
};
QV_DECLARE_INTERFACE_IID(ICurveSegment, "5B0E7A61-2C3D-4F8E-9A14-7E2B6C9D0F31");

struct ICurveSegment2 : ICurveSegment {
    STDMETHOD(get_EndPos)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(put_EndPos)(_tagPoint_i* lpPt) PURE;
};
QV_DECLARE_INTERFACE_IID(ICurveSegment2, "E61F1D9D-B4CE-4D98-890E-2DD9375F134E");

struct INode : IUnknown {
    STDMETHOD(get_Type)(LONG* lpType) PURE;
    STDMETHOD(put_Type)(LONG Type) PURE;
    STDMETHOD(get_Subpath)(ISubpath** ppSub) PURE;
    STDMETHOD(get_PrevSegment)(ICurveSegment** ppSeg) PURE;
    STDMETHOD(get_NextSegment)(ICurveSegment** ppSeg) PURE;
    STDMETHOD(get_PrevNode)(INode** ppNode) PURE;
    STDMETHOD(get_NextNode)(INode** ppNode) PURE;
    STDMETHOD(get_Pos)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(put_Pos)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(get_PrevControl)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(put_PrevControl)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(get_NextControl)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(put_NextControl)(_tagPoint_i* lpPt) PURE;
    STDMETHOD(get_SubpathIndex)(LONG* lpIndex) PURE;
    STDMETHOD(get_Index)(LONG* lpIndex) PURE;
};
QV_DECLARE_INTERFACE_IID(INode, "C4A9D3E2-8B17-4F60-A5D2-3E9F0B7C6A18");

struct ICurve : IUnknown {
    // A new subpath starting at (x, y), handed out with a reference (null: none handed out).
    STDMETHOD(CreateSubpath)(float x, float y, ISubpath** ppSub) PURE;
    STDMETHOD(Close)(LONG bCloseOpen) PURE;
    STDMETHOD(get_SubpathCount)(LONG* lpCount) PURE;
    STDMETHOD(get_Subpath)(LONG nSubpathIndex, ISubpath** ppSub) PURE;
    STDMETHOD(CombineWith)(ICurve* pCurve) PURE;
    STDMETHOD(Clear)() PURE;
    STDMETHOD(CreateMSGeoPath)(LONG vxCount, void* lpVertices, LONG sgCount, void* lpSegmentInfo) PURE;
    STDMETHOD(get_SegmentCount)(LONG* lpCount) PURE;
    STDMETHOD(get_NodeCount)(LONG* lpCount) PURE;
    STDMETHOD(get_Segment)(LONG nSegIndex, ICurveSegment** ppSeg) PURE;
    STDMETHOD(get_Node)(LONG nNodeIndex, INode** ppNode) PURE;
};
QV_DECLARE_INTERFACE_IID(ICurve, "2B90FFDF-D734-4300-8DCD-4EDE8A831312");

// Builders that add one whole figure to a curve.
struct ICurve2 : ICurve {
    STDMETHOD(CreateRectangle1)(float Width, float Height, ISubpath** ppSub) PURE;
    // Takes the same four floats as CreateRectangle3, but a size in place of the second corner, so
    // a mix-up compiles. Corner (10, 20) with size 30 by 40 here equals corners (10, 20) and (40,
    // 60) there.
    STDMETHOD(CreateRectangle2)(float xTL, float yTL, float Width, float Height, ISubpath** ppSub) PURE;
    STDMETHOD(CreateRectangle3)(float xTL, float yTL, float xBR, float yBR, ISubpath** ppSub) PURE;
    STDMETHOD(CreateRectangle4)(_tagPoint_i* ptTL, float Width, float Height, ISubpath** ppSub) PURE;
    STDMETHOD(CreateRectangle5)(_tagPoint_i* ptTL, _tagPoint_i* ptBR, ISubpath** ppSub) PURE;
    STDMETHOD(CreateRectangle6)(float xo, float yo, float Width, float Height, ISubpath** ppSub) PURE;
    STDMETHOD(CreateEllipse1)(float Width, float Height, ISubpath** ppSub) PURE;
    STDMETHOD(CreateEllipse2)(float xTL, float yTL, float Width, float Height, ISubpath** ppSub) PURE;
    STDMETHOD(CreateEllipse3)(float xTL, float yTL, float xBR, float yBR, ISubpath** ppSub) PURE;
    STDMETHOD(CreateEllipse4)(_tagPoint_i* ptTL, float Width, float Height, ISubpath** ppSub) PURE;
    STDMETHOD(CreateEllipse5)(_tagPoint_i* ptTL, _tagPoint_i* ptBR, ISubpath** ppSub) PURE;
    STDMETHOD(CreateEllipse6)(float xo, float yo, float rx, float ry, ISubpath** ppSub) PURE;
    STDMETHOD(CreateArcs1)(float Width, float Height, float san, float ean, LONG Type, ISubpath** ppSub) PURE;
    STDMETHOD(CreateArcs2)(float xTL, float yTL, float Width, float Height, float san, float ean, LONG Type,
                           ISubpath** ppSub) PURE;
    STDMETHOD(CreateArcs3)(float xTL, float yTL, float xBR, float yBR, float san, float ean, LONG Type,
                           ISubpath** ppSub) PURE;
    STDMETHOD(CreateArcs4)(_tagPoint_i* ptTL, float Width, float Height, float san, float ean, LONG Type,
                           ISubpath** ppSub) PURE;
    STDMETHOD(CreateArcs5)(_tagPoint_i* ptTL, _tagPoint_i* ptBR, float san, float ean, LONG Type,
                           ISubpath** ppSub) PURE;
    STDMETHOD(CreateArcs6)(float xo, float yo, float rx, float ry, float san, float ean, LONG Type,
                           ISubpath** ppSub) PURE;
    STDMETHOD(CreateSector1)(float xo, float yo, float rxo, float ryo, float rxi, float ryi, float san, float ean,
                             ISubpath** ppSub) PURE;
    // nPoints counts points, not floats: a path through three points passes 3 with an array of
    // three _tagPoint_i.
    STDMETHOD(CreatePolyline)(_tagPoint_i* lpPoints, LONG nPoints, ISubpath** ppSub) PURE;
    STDMETHOD(CreatePolygone)(_tagPoint_i* lpPoints, LONG nPoints, ISubpath** ppSub) PURE;
};
QV_DECLARE_INTERFACE_IID(ICurve2, "67C109B9-62D0-475F-81C7-1E163F6F8D02");

// MS-ODRAW vertices (16-bit x, y pairs) and segment information (16-bit entries).
struct ICurveIO : IUnknown {
    // The buffers are untyped and carry no length, so the counts must match what the pointers
    // cover. A vertex is 4 bytes and a segment entry 2, so 4 vertices and 6 entries take 16 and 12
    // bytes.
    STDMETHOD(CreateMSGeoPath)(LONG vxCount, void* lpVertices, LONG sgCount, void* lpSegmentInfo) PURE;
};
QV_DECLARE_INTERFACE_IID(ICurveIO, "286415CC-A327-4B99-ABE9-F2CC06D2698B");

// The outline as a path-data block (task allocator; the caller frees it): a 32-bit count N, four
// reserved bytes, the bounds as four doubles, then N entries {double x, double y, 32-bit kind,
// 4 bytes padding}; kind 0 move, 1 line, 2 cubic point, 0x10 on the last entry of a closed subpath.
struct IDrawingPathData : IUnknown {
    // The header takes 40 bytes (4 + 4 + 4 * 8) and an entry 24 (8 + 8 + 4 + 4), so entry i lies
    // at 40 + 24 * i and five entries make 160 bytes. Mask off 0x10 before comparing the kind: a
    // line that closes its subpath reads 0x11.
    STDMETHOD(GetPathData)(BYTE** ppData) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingPathData, "9057C8D8-120E-4472-93A0-801DA6055FDA");

// In-process only: the address of the curve's path records.
struct ICurveDataInternal : IUnknown {
    STDMETHOD(GetPath)(LONG_PTR* pPath) PURE;
};
QV_DECLARE_INTERFACE_IID(ICurveDataInternal, "9A65254A-C571-42ED-9227-133C3925B7EF");

struct IQVAttrSupport : IUnknown {
    STDMETHOD(GetAttributtes)(IUnknown** ppSet) PURE;
    STDMETHOD(GetCategoryName)(REFCLSID page, UINT* pId) PURE;
    STDMETHOD(Update)() PURE;
    STDMETHOD(TranslateColor)(DWORD dwFlags, LONG propertyId, DWORD color, DWORD* pColor) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVAttrSupport, "07202B6A-8AAF-44A9-91E1-3E26926A10C9");

struct I_attributes_management : IUnknown {
    STDMETHOD(ManageAttributes)(DWORD code, LONG_PTR reserved1, LONG_PTR reserved2, IAttributeSet* pIn,
                                IAttributeSet** ppOut) PURE;
};
QV_DECLARE_INTERFACE_IID(I_attributes_management, "868748BC-5477-4F39-A0B0-C61AB1EBA58A");

// An auto shape's or text art's handles in box coordinates; the chart's SetAdjustment is SetCtrlPos.
struct IDrawingCtrls : IUnknown {
    STDMETHOD(GetCtrlCount)(LONG* pCount) PURE;
    STDMETHOD(GetCtrlPos)(LONG index, LONG reserved, double* x, double* y) PURE;
    STDMETHOD(SetCtrlPos)(LONG index, LONG reserved, double x, double y) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingCtrls, "7D630C58-B7FD-4E03-AA4A-DCF043687EE0");

// MS-ODRAW geometry properties (320 to 326, 337) that become an auto shape's outline.
struct ICustomGeometry : IUnknown {
    STDMETHOD(BuildShape)(LONG reserved) PURE;
    STDMETHOD(HasProperty)(LONG id) PURE;
    // value is 32 bits wide and cannot hold an address in a 64-bit build; arrays such as the
    // vertices (325) go through SetComplexProperty instead.
    STDMETHOD(SetProperty)(LONG id, LONG value) PURE;
    STDMETHOD(GetProperty)(LONG id, LONG* pValue) PURE;
    // Takes over data (task allocator) and frees it.
    STDMETHOD(SetComplexProperty)(LONG id, LONG count, BYTE* data) PURE;
    STDMETHOD(GetComplexProperty)(LONG id, LONG* pCount, BYTE** ppData) PURE;
};
QV_DECLARE_INTERFACE_IID(ICustomGeometry, "6B1B7D20-4466-4C63-90EB-22D0BD812399");

struct IDrawingsIOXCGBuilder : IUnknown {
    // The guide's index comes back through pIndex; FindGuide gives an index from the name alone.
    STDMETHOD(AddGuide)(const OLECHAR* name, const OLECHAR* formula, LONG* pIndex) PURE;
    STDMETHOD(Reserved)(LONG a, LONG b) PURE;
    STDMETHOD(FindGuide)(const OLECHAR* name, LONG* pIndex) PURE;
    STDMETHOD(AddValuePair)(LONG_PTR px, LONG_PTR py, LONG_PTR a, LONG_PTR b, LONG_PTR c) PURE;
    STDMETHOD(AddPathCommand)(LONG command, const LONG* operands, LONG count) PURE;
    // Takes the box and the target drawing only now, after the guides, value pairs and path
    // commands have been given one by one; what is added after this call cannot be part of its
    // result.
    STDMETHOD(Build)(double x0, double y0, double x1, double y1, IDrawing* pTarget) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsIOXCGBuilder, "3F994823-10EC-4C9A-B27C-90B8CA741C1D");

struct IDrawingsIOVMLCGBuilder : IUnknown {
    STDMETHOD(SetText)(const OLECHAR* name, const OLECHAR* value) PURE;
    STDMETHOD(SetNumber)(const OLECHAR* name, VARIANT value) PURE;
    STDMETHOD(Build)(double x0, double y0, double x1, double y1, IDrawing* pTarget) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsIOVMLCGBuilder, "1F4C8031-FB20-4179-A867-AAA92A8A2757");

struct IDrawingsLibraryX : IUnknown {
    STDMETHOD(version)(LONG* pVersion) PURE;
    // A BSTR stores its length ahead of the characters, so what has to come from SysAllocString or
    // the like; a plain wide literal has no such prefix. data carries no length of its own, hence
    // size.
    STDMETHOD(create)(BSTR what, LONG size, BYTE* data, IUnknown** ppUnk) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsLibraryX, "9AD50696-957F-4AE7-8A37-4BFA028A22EB");

struct IDrawingsLibraryE : IUnknown {
    STDMETHOD(comeon)(IUnknown** ppUnk) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingsLibraryE, "0ED5C6A4-C0AC-4B1A-B3F1-24973921415D");

struct IRootDrawing : IDispatch {
    STDMETHOD(GetDocument)(IUnknown** ppDocument) PURE;
};
QV_DECLARE_INTERFACE_IID(IRootDrawing, "8E3A1C57-6D24-4B9F-A0E8-2F5C7B1D94A6");

struct IDrawingDocument : IDispatch {
    // Hands a root out rather than taking one in; by COM's rule the caller releases the reference
    // it gets.
    STDMETHOD(AddRoot)(IRootDrawing** ppRoot) PURE;
};
QV_DECLARE_INTERFACE_IID(IDrawingDocument, "BF6FE1F0-767C-4D0F-817D-D1D0D3DAA05B");
