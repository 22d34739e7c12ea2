/*
 * Turns ribbon commands and gallery picks for shapes, fills, lines, shadows and text colour into
 * request records routed through the frame, and keeps the state the ribbon buttons show. A pick
 * becomes either a shape type looked up from its command id, or an IAttributeSet with the
 * attributes to change, sent as an apply or a preview. The update handlers of the main buttons
 * send queries and store the answers; those of the menu items read the stored answers, so they
 * show what the last query found. Picked colours are remembered for the next plain click on the
 * button, and a report of the selection's attributes overwrites them.
 */
#include "libs/qvcore/ribbon/ShapesFormat.h"

#include "libs/qvcore/frame/QVMDIFrame.h"
#include "platform/com/ObjBase.h"
#include "support/graphics/public/DrawingTypes.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/look/PaintManager.h"
#include "support/qvtool/misc/ColorDialog.h"

#include <cstring>

namespace NSCommandHandler {

namespace {

constexpr CLSID CLSID_AttributeSet = {0xF823B88D, 0x822C, 0x4650, {0xA1, 0x66, 0xD8, 0x58, 0x52, 0x49, 0xF7, 0x2A}};

// Attribute ids of the Office drawing property set.
enum : LONG {
    // The switches kFilled, kLineOn and kShadowOn are attributes of their own, apart from colour
    // and type. Turning one off therefore leaves the colour in place, and the handlers that apply
    // a colour put the switch as well, or the colour could stay invisible.
    kFillType = 384, kFillColor = 385, kFillOpacity = 386, kFilled = 443, kLineColor = 448, kLineOpacity = 449,
    kLineWidth = 459, kLineStyle = 461, kLineDashing = 462, kLineStartArrow = 464, kLineEndArrow = 465,
    kLineEndCap = 471, kLineOn = 508, kShadowType = 512, kShadowColor = 513, kShadowHighlight = 514,
    kShadowOffsetX = 517, kShadowOffsetY = 518, kShadowSecondOffsetX = 519, kShadowSecondOffsetY = 520,
    kShadowOn = 574,
};
constexpr LONG_PTR kOpaque = 0x10000; // 1.0 in 16.16

// Lengths are stored as the bits of a 32-bit float.
LONG_PTR FloatBits(float value)
{
    // The bits are copied, not converted: 0.75f becomes 0x3F400000. Going through uint32_t
    // zero-extends in a 64-bit build, so -3.0f gives 0xC0400000 there and not a negative LONG_PTR.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return LONG_PTR(bits);
}

// The caller owns the returned reference and must release it. Creation needs COM initialised on
// the calling thread; on failure the result is null, which Put and Get accept.
IAttributeSet* NewSet()
{
    IAttributeSet* set = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet,
                                reinterpret_cast<void**>(&set))))
        return nullptr;
    return set;
}

// A null set is skipped so that the fill lambdas need no check of their own.
void Put(IAttributeSet* set, LONG id, LONG_PTR value)
{
    if (set != nullptr)
        set->SetAttribute(id, value);
}

// The value of an attribute the set itself holds.
bool Get(IAttributeSet* set, LONG id, LONG_PTR& value)
{
    // Only S_OK counts as found; a plain SUCCEEDED test would also let S_FALSE through. On false
    // the caller must not rely on value, which is why the readers chain the comparison with &&.
    return set != nullptr && set->GetAttribute1(id, &value) == S_OK;
}

// A run of consecutive command ids starting at first; the position in types is the offset from it.
// Range must stay an aggregate: brace initialisation keeps the array behind each list alive as
// long as the table, while a constructor taking the list would leave it dangling.
struct Range {
    UINT first;
    std::initializer_list<int> types;
};

// The order within a row is the mapping, so inserting a type shifts each later id of that row. For
// example 43035 is offset 2 in the row of 43033 and gives type 68. The first two rows cover 43001
// to 43060 without a gap, which is the range the message map sends to OnShape.
const Range kShapeRanges[] = {
    {43001, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 19, 21, 22, 23, 56, 57, 65, 73, 74, 84, 85, 86, 87, 88, 95, 96,
             183, 184, 185, 186}},
    {43033, {13, 66, 68, 67, 69, 70, 76, 182, 91, 101, 89, 90, 102, 103, 104, 105, 93, 94, 15, 55, 78, 80, 77, 79,
             81, 82, 83, 99}},
    {43082, {109, 176, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 177, 121, 122, 123, 124, 125, 126,
             127, 128, 130, 135, 131, 132, 133, 134}},
    {43112, {71, 72, 187, 12, 58, 59, 92, 60, 54, 53, 108, 107, 97, 98, 64, 188}},
    {43130, {0, 0, 0, 0, 0, 0}},
    {43140, {61, 62, 63, 106, 180, 47, 48, 49, 179, 44, 45, 46, 178, 41, 42, 43, 181, 50, 51, 52, 194}},
    {43170, {194, 193, 196, 195, 190, 192, 197, 200, 198, 199, 191, 189}},
    {42324, {136, 144, 145, 146, 147, 136, 137, 138, 139, 140, 141, 142, 143, 148, 149, 150, 151, 152, 153, 174, 175,
             156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 154, 155}},
};

// The executed item of a gallery whose code-100 notification this is; null when there is none.
CXTPControlGalleryItem* ExecutedItem(tagNMHDR* pNotify)
{
    // The cast to NMXTPCONTROL is valid only for notifications that carry a control, so this must
    // not be used for hover reports, which HoverValue reads. A control that is not a gallery gives
    // null through the dynamic_cast.
    auto* nm = reinterpret_cast<NMXTPCONTROL*>(pNotify);
    auto* gallery = nm ? dynamic_cast<CXTPControlGallery*>(nm->pControl) : nullptr;
    return gallery ? gallery->GetItem(gallery->GetSelectedItem()) : nullptr;
}

// The value a hover report carries where the header would stand.
int HoverValue(tagNMHDR* pNotify) { return pNotify ? *reinterpret_cast<const INT32*>(pNotify) : -1; }

// The colour a code-100 notification of a colour selector carries.
bool SelectorColor(tagNMHDR* pNotify, COLORREF& color)
{
    // On false the colour is left untouched, and the callers return without sending a request or
    // changing a remembered colour.
    auto* nm = reinterpret_cast<NMXTPCONTROL*>(pNotify);
    auto* selector = nm ? dynamic_cast<CXTPControlColorSelector*>(nm->pControl) : nullptr;
    if (selector == nullptr)
        return false;
    color = selector->GetColor();
    return true;
}

} // namespace

// The map below pairs each gallery's control id with a handler; which item was picked is found
// later from the control itself. That is why several attribute galleries can share one handler.
IMPLEMENT_DYNCREATE(IMP_shapes_format, IMP_base)

BEGIN_MESSAGE_MAP(IMP_shapes_format, IMP_base)
    ON_COMMAND_RANGE(43001, 43060, &IMP_shapes_format::OnShape)
    ON_COMMAND_RANGE(43063, 43068, &IMP_shapes_format::OnShape)
    ON_COMMAND_RANGE(43071, 43079, &IMP_shapes_format::OnShape)
    ON_UPDATE_COMMAND_UI_RANGE(43001, 43060, &IMP_shapes_format::OnUpdateBasicShape)
    ON_UPDATE_COMMAND_UI_RANGE(43063, 43068, &IMP_shapes_format::OnUpdateLineShape)
    ON_UPDATE_COMMAND_UI_RANGE(43071, 43079, &IMP_shapes_format::OnUpdateConnectorShape)
    ON_NOTIFY(CBN_XTP_EXECUTE, 42142, &IMP_shapes_format::OnShapesGallery)
    ON_NOTIFY(CBN_XTP_EXECUTE, 42171, &IMP_shapes_format::OnInsertShapesGallery)
    ON_NOTIFY(CBN_XTP_EXECUTE, 42192, &IMP_shapes_format::OnTextArtGallery)
    ON_NOTIFY(1224, 42192, &IMP_shapes_format::OnNothing)
    ON_NOTIFY_RANGE(CBN_XTP_EXECUTE, 42261, 42261, &IMP_shapes_format::OnAttributeGallery)
    ON_NOTIFY_RANGE(CBN_XTP_EXECUTE, 42264, 42264, &IMP_shapes_format::OnAttributeGallery)
    ON_NOTIFY_RANGE(CBN_XTP_EXECUTE, 42266, 42266, &IMP_shapes_format::OnAttributeGallery)
    ON_NOTIFY_RANGE(CBN_XTP_EXECUTE, 42291, 42291, &IMP_shapes_format::OnAttributeGallery)
    ON_NOTIFY_RANGE(1224, 42261, 42261, &IMP_shapes_format::OnAttributeGalleryHover)
    ON_NOTIFY_RANGE(1224, 42264, 42264, &IMP_shapes_format::OnAttributeGalleryHover)
    ON_NOTIFY_RANGE(1224, 42266, 42266, &IMP_shapes_format::OnAttributeGalleryHover)
    ON_NOTIFY_RANGE(1224, 42291, 42291, &IMP_shapes_format::OnAttributeGalleryHover)
    ON_UPDATE_COMMAND_UI(42261, &IMP_shapes_format::OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(42264, &IMP_shapes_format::OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(42266, &IMP_shapes_format::OnUpdateEnabled)
    ON_UPDATE_COMMAND_UI(42291, &IMP_shapes_format::OnUpdateEnabled)
    ON_NOTIFY_RANGE(CBN_XTP_EXECUTE, 42306, 42306, &IMP_shapes_format::OnColorGallery)
    ON_NOTIFY_RANGE(CBN_XTP_EXECUTE, 42310, 42310, &IMP_shapes_format::OnColorGallery)
    ON_NOTIFY_RANGE(CBN_XTP_EXECUTE, 42315, 42315, &IMP_shapes_format::OnColorGallery)
    ON_NOTIFY_RANGE(1224, 42310, 42310, &IMP_shapes_format::OnColorGalleryHover)
    ON_NOTIFY_RANGE(1224, 42315, 42315, &IMP_shapes_format::OnColorGalleryHover)

    ON_COMMAND(42096, &IMP_shapes_format::OnFill)
    ON_UPDATE_COMMAND_UI(42096, &IMP_shapes_format::OnUpdateFill)
    ON_NOTIFY(CBN_XTP_EXECUTE, 42318, &IMP_shapes_format::OnFillSelector)
    ON_COMMAND(42312, &IMP_shapes_format::OnFillMoreColors)
    ON_COMMAND(42311, &IMP_shapes_format::OnFillNone)
    ON_COMMAND(42309, &IMP_shapes_format::OnFillAutomatic)
    ON_COMMAND(42320, &IMP_shapes_format::OnFillSolid)
    ON_UPDATE_COMMAND_UI(42318, &IMP_shapes_format::OnUpdateFillItems)
    ON_UPDATE_COMMAND_UI(42312, &IMP_shapes_format::OnUpdateFillItems)
    ON_UPDATE_COMMAND_UI(42311, &IMP_shapes_format::OnUpdateFillItems)
    ON_UPDATE_COMMAND_UI(42309, &IMP_shapes_format::OnUpdateFillItems)
    ON_UPDATE_COMMAND_UI(42320, &IMP_shapes_format::OnUpdateFillItems)
    ON_UPDATE_COMMAND_UI(42098, &IMP_shapes_format::OnUpdateFillItems)

    ON_COMMAND(42097, &IMP_shapes_format::OnLine)
    ON_UPDATE_COMMAND_UI(42097, &IMP_shapes_format::OnUpdateLine)
    ON_NOTIFY(CBN_XTP_EXECUTE, 42319, &IMP_shapes_format::OnLineSelector)
    ON_COMMAND(42317, &IMP_shapes_format::OnLineMoreColors)
    ON_COMMAND(42316, &IMP_shapes_format::OnLineNone)
    ON_COMMAND(42314, &IMP_shapes_format::OnLineAutomatic)
    ON_UPDATE_COMMAND_UI(42319, &IMP_shapes_format::OnUpdateLineItems)
    ON_UPDATE_COMMAND_UI(42317, &IMP_shapes_format::OnUpdateLineItems)
    ON_UPDATE_COMMAND_UI(42316, &IMP_shapes_format::OnUpdateLineItems)
    ON_UPDATE_COMMAND_UI(42314, &IMP_shapes_format::OnUpdateLineItems)

    ON_COMMAND(42211, &IMP_shapes_format::OnShadow)
    ON_UPDATE_COMMAND_UI(42211, &IMP_shapes_format::OnUpdateShadow)
    ON_COMMAND(42212, &IMP_shapes_format::OnShadowAutomatic)
    ON_NOTIFY(CBN_XTP_EXECUTE, 42213, &IMP_shapes_format::OnShadowSelector)
    ON_COMMAND(42214, &IMP_shapes_format::OnShadowMoreColors)
    ON_UPDATE_COMMAND_UI(42212, &IMP_shapes_format::OnUpdateShadowItems)
    ON_UPDATE_COMMAND_UI(42213, &IMP_shapes_format::OnUpdateShadowItems)
    ON_UPDATE_COMMAND_UI(42214, &IMP_shapes_format::OnUpdateShadowItems)

    ON_COMMAND(42010, &IMP_shapes_format::OnTextColor)
    ON_UPDATE_COMMAND_UI(42010, &IMP_shapes_format::OnUpdateTextColor)
    ON_NOTIFY(CBN_XTP_EXECUTE, 42321, &IMP_shapes_format::OnTextColorSelector)
    ON_COMMAND(42323, &IMP_shapes_format::OnTextColorMoreColors)
    ON_COMMAND(42322, &IMP_shapes_format::OnTextColorAutomatic)
    ON_UPDATE_COMMAND_UI(42322, &IMP_shapes_format::OnUpdateTextColorAutomatic)

    ON_NOTIFY(QVN_ATTRIBUTES_APPLY, 1002, &IMP_shapes_format::OnSelectionAttributes)
END_MESSAGE_MAP()

IMP_shapes_format::IMP_shapes_format(CQVMDIFrame* frame) : IMP_base(frame) {}

// Resolves a command id to a shape type, and for lines and connectors also to a sub-index; for
// other shapes subIndex is -1. On FALSE the type is left as the caller set it. The ids 43130 to
// 43135 succeed with type 0.
BOOL IMP_shapes_format::ShapeOf(UINT id, int& type, int& subIndex)
{
    subIndex = -1;
    // All six line ids share type 20 and differ only in the sub-index: 43065 gives 2.
    // OnUpdateLineShape reverses this sum, so both must use the same base.
    if (id >= 43063 && id <= 43068) {
        type = 20;
        subIndex = int(id - 43063);
        return TRUE;
    }
    if (id >= 43071 && id <= 43079) {
        // Three ids per connector type: 43075 is offset 4, and 4 / 3 = 1 picks type 33. The
        // sub-index stays the offset over all nine ids, here 4, and does not restart for each
        // type.
        static const int kConnectors[] = {32, 33, 37};
        type = kConnectors[(id - 43071) / 3];
        subIndex = int(id - 43071);
        return TRUE;
    }
    // The rows do not overlap each other or the two ranges handled above, so the first hit is the
    // only one.
    for (const Range& r : kShapeRanges)
        if (id >= r.first && id < r.first + r.types.size()) {
            type = r.types.begin()[id - r.first];
            return TRUE;
        }
    return FALSE;
}

// Builds the set for a gallery item from its id alone, for applying and previewing alike. Returns
// null for an unknown id or when no set could be made; otherwise the caller releases the set.
IAttributeSet* IMP_shapes_format::GalleryAttributes(UINT id)
{
    struct Pair {
        UINT id;
        LONG_PTR a, b;
    };
    // a is the dashing and b the end cap: 42269 gives dashing 2 with cap 0, and 42268 gives
    // dashing 0 with cap 2.
    static const Pair kDashes[] = {{42268, 0, 2}, {42269, 2, 0}, {42270, 2, 2}, {42271, 6, 2},
                                   {42272, 8, 2}, {42273, 7, 2}, {42274, 9, 2}, {42275, 10, 2}};
    // Width and line style go together: 42299 and 42302 are both 3 wide but differ in style, 0
    // against 1.
    static const struct {
        UINT id;
        float width;
        LONG_PTR style;
    } kWeights[] = {{42293, 0.25f, 0}, {42294, 0.5f, 0}, {42295, 0.75f, 0}, {42296, 1, 0}, {42297, 1.5f, 0},
                    {42298, 2.25f, 0}, {42299, 3, 0},    {42300, 4.5f, 0},  {42301, 6, 0}, {42302, 3, 1},
                    {42303, 4.5f, 3},  {42304, 4.5f, 2}, {42305, 6, 4}};
    // a belongs to the start of the line and b to its end, so 42280 puts arrow 5 at the start and
    // 0 at the end.
    static const Pair kArrows[] = {{42278, 0, 0}, {42279, 0, 5}, {42280, 5, 0}, {42281, 5, 5},
                                   {42282, 0, 1}, {42283, 1, 0}, {42284, 1, 1}, {42285, 3, 1},
                                   {42286, 4, 1}, {42287, 3, 3}, {42288, 4, 4}};
    // Shadow offsets for eight directions around a centre. The centre id 42233 is missing here
    // because it only switches the shadow on, without moving it.
    static const struct {
        UINT id;
        float x, y;
    } kOffsets[] = {{42225, -6, -6}, {42227, 0, -6}, {42229, 6, -6}, {42231, -6, 0},
                    {42235, 6, 0},   {42237, -6, 6}, {42239, 0, 6},  {42241, 6, 6}};

    // The table entry first: an id outside them makes no set.
    enum { None, Dash, Weight, Arrow, ShadowOff, ShadowOn, Offset, Emboss, Double } kind = None;
    // Row of the match in the table that kind names; it has no meaning for the kinds without a
    // table.
    size_t at = 0;
    // The search does not stop at a hit, so an id must occur in one table only. A repeated id
    // would silently take the last match.
    auto find = [&](const auto& table, decltype(kind) k) {
        for (size_t i = 0; i < std::size(table); ++i)
            if (table[i].id == id) {
                kind = k;
                at = i;
            }
    };
    find(kDashes, Dash);
    find(kWeights, Weight);
    find(kArrows, Arrow);
    find(kOffsets, Offset);
    // These ids are in none of the tables, so the tests cannot override a kind found above.
    if (id == 42223)
        kind = ShadowOff;
    else if (id == 42233)
        kind = ShadowOn;
    else if (id == 42243 || id == 42245)
        kind = Emboss;
    else if (id == 42247)
        kind = Double;
    if (kind == None)
        return nullptr;
    IAttributeSet* set = NewSet();
    if (set == nullptr)
        return nullptr;
    switch (kind) {
    case Dash:
        // Picking a dash or a weight also switches the line on, so the choice shows on a shape
        // that had no outline. The arrow case leaves that switch alone.
        Put(set, kLineOn, 1);
        Put(set, kLineDashing, kDashes[at].a);
        Put(set, kLineEndCap, kDashes[at].b);
        break;
    case Weight:
        Put(set, kLineOn, 1);
        Put(set, kLineWidth, FloatBits(kWeights[at].width));
        Put(set, kLineStyle, kWeights[at].style);
        break;
    case Arrow:
        Put(set, kLineStartArrow, kArrows[at].a);
        Put(set, kLineEndArrow, kArrows[at].b);
        break;
    // Only the switch is put, so type, offset and colour are not part of the request.
    case ShadowOff: Put(set, kShadowOn, 0); break;
    case ShadowOn: Put(set, kShadowOn, 1); break;
    case Offset:
        Put(set, kShadowOn, 1);
        // Type 0 is put explicitly; otherwise a type 5 or 1 from an earlier Emboss or Double pick
        // would still apply to the plain offset.
        Put(set, kShadowType, 0);
        Put(set, kShadowOffsetX, FloatBits(kOffsets[at].x));
        Put(set, kShadowOffsetY, FloatBits(kOffsets[at].y));
        break;
    case Emboss: {
        // The two embossed items differ only in the sign of the offset, which is used for both
        // axes: 42243 gives 1, 42245 gives -1.
        const float offset = id == 42243 ? 1.0f : -1.0f;
        Put(set, kShadowOn, 1);
        Put(set, kShadowType, 5);
        Put(set, kShadowOffsetX, FloatBits(offset));
        Put(set, kShadowOffsetY, FloatBits(offset));
        Put(set, kShadowHighlight, 0x106603F3);
        Put(set, kShadowColor, 0x109901F1);
        // This kind also switches the outline off. A later pick of a plain shadow offset does not
        // switch it back on.
        Put(set, kLineOn, 0);
        break;
    }
    case Double:
        Put(set, kShadowOn, 1);
        Put(set, kShadowType, 1);
        Put(set, kShadowOffsetX, FloatBits(-3));
        Put(set, kShadowOffsetY, FloatBits(-3));
        // The second shadow lies twice as far out as the first, -6 against -3 on both axes.
        Put(set, kShadowSecondOffsetX, FloatBits(-6));
        Put(set, kShadowSecondOffsetY, FloatBits(-6));
        Put(set, kShadowHighlight, 0x106603F3);
        break;
    // Cannot be reached, since None has returned above; it keeps the switch complete for the enum.
    case None: break;
    }
    return set;
}

// ---- sending ----

LRESULT IMP_shapes_format::Send(UINT nID, int nCode, NMHDR* pRecord)
{
    // Routes a notification record as MFC routes WM_NOTIFY: the low word of the code and the
    // message are packed into one int, and the handler gets the record through AFX_NOTIFY. The
    // call is synchronous, so the callers can keep their records on the stack and read answers
    // from them afterwards.
    if (m_pFrame == nullptr)
        return 0;
    LRESULT result = 0;
    AFX_NOTIFY notify{&result, pRecord};
    if (!m_pFrame->OnCmdMsg(nID, int(MAKELONG(WORD(nCode), WM_NOTIFY)), &notify, nullptr))
        return 0;
    // Zero means either that no handler took the request or that the handler answered zero;
    // callers cannot tell the two apart and treat both as a refusal.
    return result;
}

// nID and nCode select the receiving handler, while nHeaderId only travels in the header to say
// which item was picked. OnTextArtGallery passes 0 there.
LRESULT IMP_shapes_format::InsertShape(UINT nHeaderId, int type, int subIndex, UINT nID, int nCode)
{
    QVSHAPE_REQUEST request{};
    request.hdr.idFrom = nHeaderId;
    request.hdr.code = UINT(nCode);
    request.nShapeType = type;
    request.nSubIndex = subIndex;
    LRESULT result = Send(nID, nCode, &request.hdr);
    // A receiver may leave an interface pointer in the record. The reference is taken over and
    // released here, so the receiver must hand over one of its own.
    if (request.pUnknown != nullptr)
        request.pUnknown->Release();
    return result;
}

// Stores the answer and the status as a pair for the shape update handlers. A fresh record is sent
// each time, so an unanswered query replaces the old status instead of leaving it standing.
LRESULT IMP_shapes_format::QueryStatus()
{
    QVSHAPE_STATUS status{};
    status.hdr.code = QVN_SHAPE_STATUS;
    m_nShapeAnswer = int(Send(42142, QVN_SHAPE_STATUS, &status.hdr));
    m_status = status;
    return m_nShapeAnswer;
}

// Creates a set, lets fill put the attributes into it, sends it and releases it. The request goes
// out even when the set could not be made, so fill and the receiver can meet a null pointer. A
// receiver that keeps the set beyond the call needs its own reference.
template <class Fill>
LRESULT IMP_shapes_format::Attributes(int nCode, Fill fill)
{
    QVATTRIBUTES_REQUEST request{};
    request.hdr.code = UINT(nCode);
    request.pSet = NewSet();
    fill(request.pSet);
    LRESULT result = Send(1001, nCode, &request.hdr);
    if (request.pSet != nullptr)
        request.pSet->Release();
    return result;
}

// The reverse of Attributes: an empty set goes out, the receiver fills it, and read looks at it
// before the release. With no answer the set stays empty, so each Get in read fails and the flags
// it computes become false.
template <class Read>
int IMP_shapes_format::Query(Read read)
{
    QVATTRIBUTES_REQUEST request{};
    request.hdr.code = QVN_ATTRIBUTES_QUERY;
    request.pSet = NewSet();
    const int answer = int(Send(1001, QVN_ATTRIBUTES_QUERY, &request.hdr));
    read(request.pSet);
    if (request.pSet != nullptr)
        request.pSet->Release();
    return answer;
}

// CFM_COLOR marks the colour as the one valid member of the format. bAutomatic works both ways: it
// carries the wish out, and a query handler may overwrite it. If nobody does, the caller gets its
// own value back. The colour in the record is not read back.
LRESULT IMP_shapes_format::TextColor(int nCode, COLORREF color, bool automatic, bool* pAutomaticOut)
{
    QVTEXTCOLOR_REQUEST request{};
    request.hdr.code = UINT(nCode);
    request.cf.cbSize = sizeof(CHARFORMAT2W);
    request.cf.dwMask = CFM_COLOR;
    request.cf.crTextColor = color;
    request.bAutomatic = automatic;
    LRESULT result = Send(1000, nCode, &request.hdr);
    if (pAutomaticOut != nullptr)
        *pAutomaticOut = request.bAutomatic;
    return result;
}

// The colour -1, which OnFillNone and OnLineNone store, is no colour to paint, so the paint
// manager's colour stands in for it. Controls other than a colour popup are left alone.
void IMP_shapes_format::ShowColor(CCmdUI* pCmdUI, COLORREF color)
{
    if (auto* popup = dynamic_cast<CXTPControlPopupColor*>(CXTPControl::FromUI(pCmdUI)))
        popup->SetColor(color == COLORREF(-1) ? XTPPaintManager()->GetXtremeColor(30) : color);
}

// The colour is both the dialog's starting value and the result; on cancel it keeps its value and
// the callers send nothing.
bool IMP_shapes_format::PickColor(COLORREF& color)
{
    CXTPColorDialog dialog(color, color);
    if (dialog.DoModal() != IDOK)
        return false;
    color = dialog.GetColor();
    return true;
}

// ---- shapes ----

void IMP_shapes_format::OnShape(UINT nID)
{
    // Each id in the three mapped command ranges resolves in ShapeOf, so the test guards against a
    // range being widened without a matching table entry.
    int type = 0, sub = -1;
    if (ShapeOf(nID, type, sub))
        InsertShape(nID, type, sub, 42142, QVN_SHAPE_INSERT);
}

// Each basic shape item refreshes the shared status before using it. The line and connector
// handlers do not query, so what they show is as recent as the last basic shape update.
void IMP_shapes_format::OnUpdateBasicShape(CCmdUI* pCmdUI)
{
    QueryStatus();
    int type = 0, sub = -1;
    ShapeOf(pCmdUI->m_nID, type, sub);
    pCmdUI->Enable(m_status.bBasicShapes && m_nShapeAnswer == 1);
    pCmdUI->SetRadio(m_status.nShapeType == type);
}

void IMP_shapes_format::OnUpdateLineShape(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_status.bLines && m_nShapeAnswer == 1);
    // Undoes the offset of ShapeOf: type 20 with sub-index 2 selects 43065. The type test is
    // needed because the sub-index alone could also match for a connector.
    pCmdUI->SetRadio(m_status.nShapeType == 20 && pCmdUI->m_nID == UINT(43063 + m_status.nSubIndex));
}

void IMP_shapes_format::OnUpdateConnectorShape(CCmdUI* pCmdUI)
{
    // The sub-index already covers all three connector types, so sub-index 4 selects 43075
    // whichever of them is reported. The type test only keeps lines and other shapes out.
    const int type = m_status.nShapeType;
    pCmdUI->Enable(m_status.bConnectors && m_nShapeAnswer == 1);
    pCmdUI->SetRadio((type == 32 || type == 33 || type == 37) && pCmdUI->m_nID == UINT(43071 + m_status.nSubIndex));
}

void IMP_shapes_format::OnShapesGallery(tagNMHDR* pNotify, LRESULT* pResult)
{
    // Does the work of ExecutedItem inline because the gallery is needed again below to rearrange
    // its items.
    auto* nm = reinterpret_cast<NMXTPCONTROL*>(pNotify);
    auto* gallery = nm ? dynamic_cast<CXTPControlGallery*>(nm->pControl) : nullptr;
    CXTPControlGalleryItem* item = gallery ? gallery->GetItem(gallery->GetSelectedItem()) : nullptr;
    if (item == nullptr)
        return;
    // Copied out before the item list is changed.
    const int id = item->GetID();
    // The recently used section ends at the first category label; the newest goes first.
    if (CXTPControlGalleryItems* items = gallery->GetItems()) {
        // seen covers only the items before the first category label; the loop stops there, so the
        // same shape in its regular category does not count as recently used.
        bool seen = false;
        int end = -1;
        for (int i = 0; i < items->GetItemCount(); ++i) {
            CXTPControlGalleryItem* it = items->GetItem(i);
            if (it->IsLabel() && (it->GetID() == 19007 || it->GetID() == 19008 || it->GetID() == 19009)) {
                end = i;
                break;
            }
            seen = seen || (!it->IsLabel() && it->GetID() == id);
        }
        // The oldest entry is dropped and the new one goes in behind index 0, so the section keeps
        // its length. With the label at 6, item 5 is removed and the pick becomes item 1, leaving
        // the label at 6. A pick already in the section is not moved, and without a category
        // label, or with nothing between index 0 and it, the list stays as it is.
        if (!seen && end > 1) {
            items->Remove(end - 1);
            items->InsertItem(1, new CXTPControlGalleryItem(), id, id);
        }
    }
    int type = 0, sub = -1;
    if (ShapeOf(UINT(id), type, sub))
        *pResult = InsertShape(UINT(id), type, sub, 42142, QVN_SHAPE_INSERT);
}

void IMP_shapes_format::OnInsertShapesGallery(tagNMHDR* pNotify, LRESULT* pResult)
{
    // Uses a target id and code of its own, so a receiver can tell this gallery from the other
    // one; the recently used items are not touched.
    CXTPControlGalleryItem* item = ExecutedItem(pNotify);
    int type = 0, sub = -1;
    if (item != nullptr && ShapeOf(UINT(item->GetID()), type, sub))
        *pResult = InsertShape(UINT(item->GetID()), type, sub, 42171, QVN_SHAPE_INSERT_GALLERY);
}

void IMP_shapes_format::OnTextArtGallery(tagNMHDR* pNotify, LRESULT* pResult)
{
    CXTPControlGalleryItem* item = ExecutedItem(pNotify);
    int type = 0, sub = -1;
    // The limits are the ends of the 42324 row with its 41 types, so other shape ids are refused
    // here. Several items may share a type: 42324 and 42329 both give 136, and with a header id of
    // 0 the receiver cannot tell them apart.
    if (item != nullptr && item->GetID() >= 42324 && item->GetID() <= 42364 && ShapeOf(UINT(item->GetID()), type, sub))
        *pResult = InsertShape(0, type, sub, 42142, QVN_SHAPE_INSERT);
}

// Being in the map is enough to count as handled, so the hover notification of 42192 ends here and
// is not routed further.
void IMP_shapes_format::OnNothing(tagNMHDR*, LRESULT*) {}

void IMP_shapes_format::OnAttributeGallery(UINT, tagNMHDR* pNotify, LRESULT* pResult)
{
    CXTPControlGalleryItem* item = ExecutedItem(pNotify);
    if (item == nullptr)
        return;
    // An id without a table entry stops here and leaves the result alone; it does not reach the
    // plain command below, which is for sets that were sent and answered with 0.
    IAttributeSet* set = GalleryAttributes(UINT(item->GetID()));
    if (set == nullptr)
        return;
    QVATTRIBUTES_REQUEST request{};
    request.hdr.code = QVN_ATTRIBUTES_APPLY;
    request.pSet = set;
    LRESULT result = Send(1001, QVN_ATTRIBUTES_APPLY, &request.hdr);
    set->Release();
    // Nobody took the set: the item goes to the frame as a plain command.
    if (result == 0 && m_pFrame != nullptr && m_pFrame->m_hWnd != nullptr)
        m_pFrame->SendMessage(WM_COMMAND, WPARAM(item->GetID()), 0);
    *pResult = result;
}

// Previews with the same set that a click would apply. A value of -1, which a null notification
// also gives, sends the end of the preview without a set. An unknown id sends nothing, so a
// running preview is not ended by it.
void IMP_shapes_format::OnAttributeGalleryHover(UINT, tagNMHDR* pNotify, LRESULT* pResult)
{
    const int id = HoverValue(pNotify);
    QVATTRIBUTES_REQUEST request{};
    request.hdr.code = QVN_ATTRIBUTES_PREVIEW;
    if (id == -1) {
        request.bEndPreview = true;
    } else {
        request.pSet = GalleryAttributes(UINT(id));
        if (request.pSet == nullptr)
            return;
    }
    *pResult = Send(1001, QVN_ATTRIBUTES_PREVIEW, &request.hdr);
    if (request.pSet != nullptr)
        request.pSet->Release();
}

void IMP_shapes_format::OnUpdateEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void IMP_shapes_format::OnColorGallery(UINT nID, tagNMHDR* pNotify, LRESULT* pResult)
{
    CXTPControlGalleryItem* item = ExecutedItem(pNotify);
    if (item == nullptr)
        return;
    // In these galleries the item id is itself the colour in COLORREF layout: id 255 is pure red.
    const COLORREF color = COLORREF(item->GetID());
    if (nID == 42310) {
        m_clrFill = color;
        *pResult = Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
            Put(s, kFilled, 1);
            Put(s, kFillColor, LONG_PTR(color));
        });
    } else if (nID == 42315) {
        m_clrLine = color;
        *pResult = Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
            Put(s, kLineOn, 1);
            Put(s, kLineColor, LONG_PTR(color));
        });
    } else {
        // The third mapped gallery, 42306, ends here. Text colour travels as a character format,
        // not as an attribute set.
        m_clrText = color;
        *pResult = TextColor(QVN_TEXTCOLOR_APPLY, color, false);
    }
}

void IMP_shapes_format::OnColorGalleryHover(UINT nID, tagNMHDR* pNotify, LRESULT* pResult)
{
    const int value = HoverValue(pNotify);
    // The hover range maps only 42310 and 42315, so anything that is not fill is the line gallery.
    // The remembered colours stay unchanged, as a preview is not yet a choice.
    const bool fill = nID == 42310;
    // A preview of one colour, or the end of the preview for -1.
    QVATTRIBUTES_REQUEST request{};
    request.hdr.code = QVN_ATTRIBUTES_PREVIEW;
    if (value == -1) {
        request.bEndPreview = true;
    } else {
        request.pSet = NewSet();
        // The switch is put with the colour so that the preview also shows on a shape without fill
        // or line.
        Put(request.pSet, fill ? kFilled : kLineOn, 1);
        Put(request.pSet, fill ? kFillColor : kLineColor, LONG_PTR(COLORREF(value)));
    }
    *pResult = Send(1001, QVN_ATTRIBUTES_PREVIEW, &request.hdr);
    if (request.pSet != nullptr)
        request.pSet->Release();
}

// ---- fill ----

void IMP_shapes_format::OnFill()
{
    const COLORREF color = m_clrFill;
    Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
        Put(s, kFilled, 1);
        Put(s, kFillColor, LONG_PTR(color));
        // Type 0 and full opacity make the plain click give a solid, opaque fill. The colour
        // gallery sends neither, so there the shape's own type and opacity are not part of the
        // request.
        Put(s, kFillType, 0);
        Put(s, kFillOpacity, kOpaque);
    });
}

void IMP_shapes_format::OnUpdateFill(CCmdUI* pCmdUI)
{
    // The query runs only when the update comes from a command bar control; other updates reuse
    // the last answer. The items of the fill menu depend on the flags set here.
    if (CXTPControl::FromUI(pCmdUI) != nullptr) {
        ShowColor(pCmdUI, m_clrFill);
        m_nFillAnswer = Query([&](IAttributeSet* s) {
            LONG_PTR v = 0;
            // Each flag needs the attribute to be present as well as to match. A set without a
            // fill type thus gives not solid, although v starts at 0.
            m_bFillSolid = Get(s, kFillType, v) && v == 0;
            m_bFillNone = Get(s, kFilled, v) && v == 0;
            m_bFillAuto = Get(s, kFillColor, v) && v == LONG_PTR(kAutoFill);
        });
    }
    pCmdUI->Enable(m_nFillAnswer != 0);
}

void IMP_shapes_format::OnFillSelector(tagNMHDR* pNotify, LRESULT* pResult)
{
    COLORREF color = 0;
    if (!SelectorColor(pNotify, color))
        return;
    m_clrFill = color;
    // OnFillSolid sets this mode and the next selection report clears it. While it is on, a colour
    // from the selector also forces fill type 0; otherwise the type is left out of the request.
    const bool solid = m_bSolidFill;
    *pResult = Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
        Put(s, kFilled, 1);
        Put(s, kFillColor, LONG_PTR(color));
        if (solid)
            Put(s, kFillType, 0);
    });
}

void IMP_shapes_format::OnFillMoreColors()
{
    COLORREF color = m_clrFill;
    if (!PickColor(color))
        return;
    m_clrFill = color;
    Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
        Put(s, kFilled, 1);
        Put(s, kFillColor, LONG_PTR(color));
    });
}

void IMP_shapes_format::OnFillNone()
{
    // Makes ShowColor fall back to the paint manager's colour on the button. Only the switch is
    // sent, so the shape's fill colour is not part of the request.
    m_clrFill = COLORREF(-1);
    Attributes(QVN_ATTRIBUTES_APPLY, [](IAttributeSet* s) { Put(s, kFilled, 0); });
}

void IMP_shapes_format::OnFillAutomatic()
{
    // m_clrFill is not changed, so the button keeps offering the colour picked before.
    Attributes(QVN_ATTRIBUTES_APPLY, [](IAttributeSet* s) {
        Put(s, kFilled, 1);
        Put(s, kFillColor, LONG_PTR(kAutoFill));
    });
}

void IMP_shapes_format::OnFillSolid()
{
    // Lasts beyond this request: OnFillSelector reads it for later colour picks.
    m_bSolidFill = true;
    Attributes(QVN_ATTRIBUTES_APPLY, [](IAttributeSet* s) {
        Put(s, kFilled, 1);
        Put(s, kFillType, 0);
    });
}

void IMP_shapes_format::OnUpdateFillItems(CCmdUI* pCmdUI)
{
    // Uses the answer and flags of the last OnUpdateFill. Ids without a branch below, such as
    // 42318 and 42098, are only enabled or disabled.
    pCmdUI->Enable(m_nFillAnswer != 0);
    // A shape without fill can still hold the automatic colour, so the none state wins and the two
    // items are never checked together.
    if (pCmdUI->m_nID == 42309)
        pCmdUI->SetCheck(m_bFillAuto && !m_bFillNone);
    else if (pCmdUI->m_nID == 42311)
        pCmdUI->SetCheck(m_bFillNone);
    else if (pCmdUI->m_nID == 42320)
        pCmdUI->SetCheck(m_bFillSolid);
}

// ---- line ----

void IMP_shapes_format::OnLine()
{
    const COLORREF color = m_clrLine;
    Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
        Put(s, kLineOn, 1);
        Put(s, kLineColor, LONG_PTR(color));
        // Only the plain click puts full opacity; the gallery, the selector and the dialog leave
        // the line's opacity out.
        Put(s, kLineOpacity, kOpaque);
    });
}

void IMP_shapes_format::OnUpdateLine(CCmdUI* pCmdUI)
{
    // Works like the fill button: a command bar control triggers the query, and OnUpdateLineItems
    // later reads what is stored here.
    if (CXTPControl::FromUI(pCmdUI) != nullptr) {
        ShowColor(pCmdUI, m_clrLine);
        m_nLineAnswer = Query([&](IAttributeSet* s) {
            LONG_PTR v = 0;
            m_bLineNone = Get(s, kLineOn, v) && v == 0;
            m_bLineAuto = Get(s, kLineColor, v) && v == LONG_PTR(kAutoLine);
        });
    }
    pCmdUI->Enable(m_nLineAnswer != 0);
}

void IMP_shapes_format::OnLineSelector(tagNMHDR* pNotify, LRESULT* pResult)
{
    COLORREF color = 0;
    if (!SelectorColor(pNotify, color))
        return;
    m_clrLine = color;
    *pResult = Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
        Put(s, kLineOn, 1);
        Put(s, kLineColor, LONG_PTR(color));
    });
}

void IMP_shapes_format::OnLineMoreColors()
{
    COLORREF color = m_clrLine;
    if (!PickColor(color))
        return;
    m_clrLine = color;
    Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
        Put(s, kLineOn, 1);
        Put(s, kLineColor, LONG_PTR(color));
    });
}

void IMP_shapes_format::OnLineNone()
{
    // The same marker as for no fill; ShowColor replaces it when the button is drawn.
    m_clrLine = COLORREF(-1);
    Attributes(QVN_ATTRIBUTES_APPLY, [](IAttributeSet* s) { Put(s, kLineOn, 0); });
}

void IMP_shapes_format::OnLineAutomatic()
{
    Attributes(QVN_ATTRIBUTES_APPLY, [](IAttributeSet* s) {
        Put(s, kLineOn, 1);
        Put(s, kLineColor, LONG_PTR(kAutoLine));
    });
}

void IMP_shapes_format::OnUpdateLineItems(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nLineAnswer != 0);
    // None wins over automatic here too, because a line that is switched off may keep the
    // automatic colour.
    if (pCmdUI->m_nID == 42314)
        pCmdUI->SetCheck(m_bLineAuto && !m_bLineNone);
    else if (pCmdUI->m_nID == 42316)
        pCmdUI->SetCheck(m_bLineNone);
}

// ---- shadow ----

void IMP_shapes_format::OnShadow()
{
    const COLORREF color = m_clrShadow;
    Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
        // Switches the shadow on with the colour, but puts neither type nor offset, so the request
        // carries no position for the shadow.
        Put(s, kShadowOn, 1);
        Put(s, kShadowColor, LONG_PTR(color));
    });
}

void IMP_shapes_format::OnUpdateShadow(CCmdUI* pCmdUI)
{
    if (CXTPControl::FromUI(pCmdUI) != nullptr) {
        ShowColor(pCmdUI, m_clrShadow);
        m_nShadowAnswer = Query([&](IAttributeSet* s) {
            LONG_PTR v = 0;
            // The shadow switch is not read, so the automatic item can be checked by colour alone,
            // even while the shadow is off.
            m_bShadowAuto = Get(s, kShadowColor, v) && v == LONG_PTR(kAutoShadow);
        });
    }
    pCmdUI->Enable(m_nShadowAnswer != 0);
}

void IMP_shapes_format::OnShadowAutomatic()
{
    Attributes(QVN_ATTRIBUTES_APPLY, [](IAttributeSet* s) {
        Put(s, kShadowOn, 1);
        Put(s, kShadowColor, LONG_PTR(kAutoShadow));
    });
}

void IMP_shapes_format::OnShadowSelector(tagNMHDR* pNotify, LRESULT* pResult)
{
    COLORREF color = 0;
    if (!SelectorColor(pNotify, color))
        return;
    // Stored before sending, so the button offers the colour even when nobody takes the request.
    m_clrShadow = color;
    *pResult = Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
        Put(s, kShadowOn, 1);
        Put(s, kShadowColor, LONG_PTR(color));
    });
}

void IMP_shapes_format::OnShadowMoreColors()
{
    COLORREF color = m_clrShadow;
    if (!PickColor(color))
        return;
    m_clrShadow = color;
    Attributes(QVN_ATTRIBUTES_APPLY, [&](IAttributeSet* s) {
        Put(s, kShadowOn, 1);
        Put(s, kShadowColor, LONG_PTR(color));
    });
}

void IMP_shapes_format::OnUpdateShadowItems(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_nShadowAnswer != 0);
    if (pCmdUI->m_nID == 42212)
        pCmdUI->SetCheck(m_bShadowAuto);
}

// ---- text colour ----

void IMP_shapes_format::OnTextColor() { TextColor(QVN_TEXTCOLOR_APPLY, m_clrText, false); }

void IMP_shapes_format::OnUpdateTextColor(CCmdUI* pCmdUI)
{
    if (CXTPControl::FromUI(pCmdUI) != nullptr) {
        ShowColor(pCmdUI, m_clrText);
        // The query reuses the apply record with another code; its answer enables the button and
        // the automatic item, and the flag comes back through the last argument. If nobody
        // answers, the flag becomes false, the value passed in.
        m_nTextAnswer = int(TextColor(QVN_TEXTCOLOR_QUERY, m_clrText, false, &m_bTextAuto));
    }
    pCmdUI->Enable(m_nTextAnswer != 0);
}

void IMP_shapes_format::OnTextColorSelector(tagNMHDR* pNotify, LRESULT* pResult)
{
    COLORREF color = 0;
    if (!SelectorColor(pNotify, color))
        return;
    m_clrText = color;
    *pResult = TextColor(QVN_TEXTCOLOR_APPLY, color, false);
}

void IMP_shapes_format::OnTextColorMoreColors()
{
    COLORREF color = m_clrText;
    if (!PickColor(color))
        return;
    m_clrText = color;
    TextColor(QVN_TEXTCOLOR_APPLY, color, true);
}

void IMP_shapes_format::OnTextColorAutomatic() { TextColor(QVN_TEXTCOLOR_APPLY, m_clrText, true); }

void IMP_shapes_format::OnUpdateTextColorAutomatic(CCmdUI* pCmdUI)
{
    // Depends on OnUpdateTextColor having stored the answer and the flag.
    pCmdUI->Enable(m_nTextAnswer != 0);
    pCmdUI->SetCheck(m_bTextAuto);
}

// ---- the selection's report ----

void IMP_shapes_format::OnSelectionAttributes(tagNMHDR* pNotify, LRESULT* pResult)
{
    // Reports arrive under id 1002 while this class sends to 1001, so its own apply requests do
    // not come back here through this entry.
    auto* record = reinterpret_cast<QVATTRIBUTES_REQUEST*>(pNotify);
    if (record == nullptr) {
        *pResult = 0;
        return;
    }
    // A new report ends the mode of OnFillSolid, even when the report brings no set.
    m_bSolidFill = false;
    // The attributes are looked up in the parent sets too.
    LONG_PTR v = 0;
    if (record->pSet != nullptr) {
        // Unlike Get, this form also searches the parent sets. An attribute that is not found, or
        // holds -1, leaves the remembered colour as it was, so the buttons keep their last usable
        // colour.
        if (record->pSet->GetAttribute(kFillColor, 1, &v) == S_OK && v != -1)
            m_clrFill = COLORREF(v);
        if (record->pSet->GetAttribute(kLineColor, 1, &v) == S_OK && v != -1) {
            m_clrLine = COLORREF(v);
            m_clrText = COLORREF(v);
        }
        if (record->pSet->GetAttribute(kShadowColor, 1, &v) == S_OK && v != -1)
            m_clrShadow = COLORREF(v);
    }
    *pResult = 1;
}

} // namespace NSCommandHandler
