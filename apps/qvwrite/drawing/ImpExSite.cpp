/*
 * Carries drawings between a document and the exchange's items, in both directions. On import,
 * SetWDocument picks the document and its main body, and AddDrItem places each item, builds an
 * object of its type, applies text and attributes, and anchors it in the text. On export,
 * GetDrawing and GetAnchoredDrawing find an object and Describe turns it into an item, with
 * pictures written to numbered files in the site's temporary folder. The destructor deletes from
 * that folder, so a picture file must be read while the site lives. SetShapeZOrder has to come
 * before the items it orders, since AddDrItem looks the order up at once.
 */
#include "apps/qvwrite/drawing/ImpExSite.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/DrItem.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/TextItem.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "platform/com/ObjBase.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/Thread.h"
#include "platform/win/WinError.h"
#include "platform/mfcui/LeftOut.h"
#include "support/qvshare/shell/Shell.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

using namespace qvo;

namespace {

// Escher property ids of the exchange.
constexpr LONG PropFillType = 0x180, PropFillColour = 0x181, PropFilled = 0x1BB;
constexpr LONG PropFillBackColour = 0x183, PropFillPicture = 0x186, PropFillAngle = 0x18B, PropFillFocus = 0x18C,
               PropFillToLeft = 0x18D, PropFillToTop = 0x18E, PropFillToRight = 0x18F, PropFillToBottom = 0x190;
constexpr LONG PropLineColour = 0x1C0, PropCompound = 0x1CD, PropDashing = 0x1CE, PropLineOn = 0x1FC;
// Drawing units (0.1 mm) to the exchange's twips-like export factor.
constexpr double ExportScale = 5.65625;

// The drawing layer's colour attributes hold COLORREFs (0x00BBGGRR) as the exchange does.
LONG_PTR ToRgb(COLORREF c) { return LONG_PTR(c & 0xFFFFFF); }
COLORREF ToColorRef(LONG_PTR v) { return COLORREF(v & 0xFFFFFF); }

// Gives an empty pointer when the object or its shape is missing, so callers need to test only the
// result.
smart_pointer<I_attributes_wrapper> AttributesOf(const ctx::c_ctx& c, const TPtr<I_the_object>& object)
{
    TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
    return shape ? shape->get_attributes() : smart_pointer<I_attributes_wrapper>();
}

// A pool that cannot be created comes back empty; WritePictureFile then writes no file and the
// item goes out without a picture.
T_com_ptr_0<IImageSource> ImagePool()
{
    T_com_ptr_0<IImageSource> pool;
    if (FAILED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, IID_IImageSource,
                                reinterpret_cast<void**>(pool.put()))))
        return {};
    return pool;
}

// The first position of the paragraph that holds pos.
// RTF larger than this is not taken from a filter (the text item keeps 32-bit sizes).
constexpr size_t MaxItemText = 0x7FFFFFF;

// With terminated set, the buffer is one byte longer than the text: "abc" takes 4 bytes, otherwise
// 3.
smart_pointer<arg::I_buff> ByteBuffer(const std::string& bytes, bool terminated)
{
    smart_pointer<arg::I_buff> b(arg::create_buff(nullptr, UINT32(bytes.size() + (terminated ? 1 : 0)), true));
    auto* to = static_cast<char*>(b->data());
    std::memcpy(to, bytes.data(), bytes.size());
    if (terminated)
        to[bytes.size()] = 0;
    return b;
}

// The buffer's bytes up to its first zero.
std::string BufferBytes(const arg::I_buff* b)
{
    if (!b || !b->data())
        return {};
    const auto* from = static_cast<const char*>(b->data());
    // The buffer's size bounds the search for the zero, so a buffer without a terminator is not
    // read past its end.
    return std::string(from, strnlen(from, b->size()));
}

TPtr<zoo::text::I_text_item> TextItemOf(const ctx::c_ctx& c, const TPtr<I_the_object>& object)
{
    return object ? query<zoo::text::I_text_item>(object->find_decorator(c, u"text"))
                  : TPtr<zoo::text::I_text_item>();
}

// The runs of a helper's list ({count, a size-only record, runs}) as a plain table for an item.
template <class Set>
void TakeRunList(const smart_pointer<arg::I_buff>& list, UINT32 header, INT recordSize, Set set)
{
    if (!list || list->size() < header)
        return;
    const auto* p = static_cast<const BYTE*>(list->data());
    UINT32 n = 0;
    // The count is copied out byte by byte, which needs no alignment of the buffer. The header
    // must therefore be at least 4 bytes long for the size test above to cover this read.
    std::memcpy(&n, p, 4);
    const UINT32 room = (list->size() - header) / UINT32(recordSize);
    // The stated count is cut to the records that really fit. With a header of 8, a size of 40 and
    // records of 10 bytes, room is 3, so a count of 5 hands on 3 records and 30 bytes. The pointer
    // given to set lies inside the list's buffer and is good only while that buffer lives.
    n = std::min(n, room);
    if (n > 0)
        set(INT(n * UINT32(recordSize)), INT(n), p + header);
}

} // namespace

// Merges the item's RTF with its two run tables by way of the RTF helper. When the helper is
// missing or fails, the item's RTF comes back unchanged; a text over the size limit comes back
// empty.
std::string ItemRichText(const ctx::c_ctx& c, const CQVDrItem& item)
{
    std::string rtf = item.GetText();
    if (rtf.size() > MaxItemText)
        return {};
    TPtr<rtf::I_helper> helper = rtf::create_helper(c);
    if (!helper || rtf.empty())
        return rtf;
    // The RTF goes in before the runs, which are formats laid over text the helper already holds.
    helper->set_rtf(ByteBuffer(rtf, false).get());
    if (FAILED(helper->last_result()))
        return rtf;
    INT bytes = 0, count = 0;
    const void* block = nullptr;
    if (item.GetTextBlock1(&bytes, &count, &block) == S_OK && block)
        helper->set_char_format_runs(block, count);
    block = nullptr;
    if (item.GetTextBlock2(&bytes, &count, &block) == S_OK && block)
        helper->set_para_format_runs(block, count);
    if (smart_pointer<arg::I_buff> out = helper->get_rtf(); out && SUCCEEDED(helper->last_result()))
        rtf = BufferBytes(out.get());
    return rtf;
}

namespace {

// A filter's text for the object: the RTF, for a text box with the item's run tables applied
// over it. Shapes without a text item keep none.
void ApplyItemText(const ctx::c_ctx& c, const CQVDrItem& item, const TPtr<I_the_object>& object, INT type)
{
    if (item.HasText() != S_OK || item.GetText().size() > MaxItemText)
        return;
    TPtr<zoo::text::I_text_item> text = TextItemOf(c, object);
    if (!text)
        return;
    // Only a text box goes through the merge; other shapes get the item's RTF as it stands. The
    // buffer is terminated here, unlike the one given to the helper.
    text->set_rich_text(c, ByteBuffer(type == CQVDrItem::TextBox ? ItemRichText(c, item) : item.GetText(), true));
}

// The object's text for a filter: RTF with both run tables. A text that is plain only is made
// RTF first, so that the item always carries RTF.
void DescribeItemText(const ctx::c_ctx& c, const TPtr<I_the_object>& object, CQVDrItem& item)
{
    TPtr<zoo::text::I_text_item> text = TextItemOf(c, object);
    if (!text)
        return;
    TPtr<rtf::I_helper> helper = rtf::create_helper(c);
    if (!helper)
        return;
    // Rich text is preferred. Plain text is used only when the rich buffer is missing or empty,
    // and if that is empty too the item is left without text.
    if (smart_pointer<arg::I_buff> rich = text->get_rich_text(c); rich && rich->size() > 0) {
        helper->set_rtf(rich.get());
    } else {
        smart_pointer<arg::I_buff> plain = text->get_plain_text(c);
        if (zoo::text::buffer_text(plain.get()).empty())
            return;
        helper->set_text(plain.get());
    }
    if (FAILED(helper->last_result()))
        return;
    smart_pointer<arg::I_buff> out = helper->get_rtf();
    if (!out || FAILED(helper->last_result()))
        return;
    // The text is taken back from the helper rather than from the object, so that the RTF and both
    // run tables come from the same source.
    item.SetText(BufferBytes(out.get()));
    TakeRunList(helper->get_char_format_runs(), rtf::char_list_header, CQVDrItem::CharRunSize,
                [&](INT bytes, INT count, const void* block) { item.SetTextBlock1(bytes, count, block); });
    TakeRunList(helper->get_para_format_runs(), rtf::para_list_header, CQVDrItem::ParaRunSize,
                [&](INT bytes, INT count, const void* block) { item.SetTextBlock2(bytes, count, block); });
}

// Goes from the paragraph to its first line and from there to that line's start, so the answer
// depends on line tables that layout has filled. An index out of range at either step gives 0, the
// start of the body.
int ParagraphStart(const CTextBody& body, int pos)
{
    const int para = body.FindParagraphAt(pos);
    if (para < 0 || para >= body.paragraphs.GetCount())
        return 0;
    const int line = body.paragraphs[para].firstLine;
    return line >= 0 && line < body.lines.GetCount() ? body.lines[line].start : 0;
}

// Where the item's object stands on the anchor's page (0.1 mm).
DRect PlaceItem(CWDocument& doc, CTextBody& body, int pos, const CQVDrItem& item)
{
    // The bound rectangle gives the size, and its corner also stays in the result as an offset,
    // since the computed place is added to it at the end.
    INT b[4] = {};
    item.GetBoundRect(&b[0], &b[1], &b[2], &b[3]);
    INT wrap = 5;
    item.GetWrapMode(&wrap);
    // The added 100000 is 10 m in units of 0.1 mm, which puts the object far off any page.
    if (wrap == 5) // laid out by the text flow, not by position
        return DRect{b[0] + 100000.0, b[1] + 100000.0, b[2] + 100000.0, b[3] + 100000.0};
    // A position that belongs to no section gives a negative index, which is raised to the first
    // section.
    PageFormat f = doc.GetSection(std::max(0, doc.FindSectionAt(pos))).Effective();
    INT hAlign = 0, hRelation = 0, vAlign = 0, vRelation = 0;
    item.GetHAlign(&hAlign, &hRelation);
    item.GetVAlign(&vAlign, &vRelation);
    double absX = 0, absY = 0;
    item.GetAbsPos(&absX, &absY);
    const INT width = b[2] - b[0], height = b[3] - b[1];

    // The span starts as the full page width; relations up to 2 and the print area narrow it to
    // the margins.
    INT left = 0, right = f.Width();
    if (hRelation <= 2 || hRelation == WIE_REL_PRINT_AREA) {
        left = f.LeftMargin();
        right = f.RightEdge();
    }
    // A text frame's objects are drawn from the frame's corner, and its column is the frame's
    // text area: an object placed from its paragraph or column in a text box stood as far from
    // the page's margins as from the box, outside the box.
    CFrame* box = body.kind == CTextBody::FrameBody ? body.firstFrame : nullptr;
    RECT outer{}, inner{};
    if (box) {
        box->GetPageRect(-1, outer, FALSE);
        box->GetPageRect(-1, inner, TRUE);
        if (hRelation <= 2) {
            left = inner.left;
            right = inner.right;
        }
    }
    double x = left;
    // With left 200, right 1800 and a width of 400, alignment 1 gives x = 1400 and alignment 2
    // gives 1000 - 200 = 800. The absolute position counts only for alignment 0; an unlisted value
    // leaves x at the left edge.
    switch (hAlign) {
    case 0: x = left + absX; break;
    case 1: x = right - width; break;
    case 2: x = (left + right) / 2 - width / 2; break;
    default: break;
    }

    INT top = f.TopMargin(), bottom = f.BottomEdge();
    // Top and bottom become the same point here, so a bottom-aligned object ends at the
    // paragraph's top and a centred one straddles it. If the paragraph's place is not known, the
    // top margin stands in.
    if (vRelation <= 2) {
        // The anchor paragraph's top on its page.
        top = bottom = wdraw::ParagraphTopOnPage(body, pos).value_or(f.TopMargin());
    } else if (vRelation == WIE_REL_PAGE) {
        top = 0;
        bottom = f.Height();
    }
    double y = top;
    switch (vAlign) {
    case 0: y = top + absY; break;
    case 1: y = top; break;
    case 2: y = (top + bottom) / 2 - height / 2; break;
    case 3: y = bottom - height; break;
    default: break;
    }
    // Up to here x and y are measured on the page; an object in a text frame needs them measured
    // from the frame's outer corner.
    if (box) {
        x -= outer.left;
        y -= outer.top;
    }
    // The shift is cut to whole units towards zero, -3.7 becoming -3, and the same shift goes to
    // both corners, so the rectangle keeps its width and height.
    const double dx = std::trunc(x), dy = std::trunc(y);
    return DRect{b[0] + dx, b[1] + dy, b[2] + dx, b[3] + dy};
}

} // namespace

CQVWordImpExSite::CQVWordImpExSite()
{
    m_font.Reset();
    // A folder of the site's own, of a name no one can guess or plant beforehand, that only the
    // user may enter: its picture files never meet another process's.
    CString folder;
    // When no folder can be made, m_folder stays empty, and that is the mark PictureFolderReady
    // and the destructor test. The separator is added once here so that file names can simply be
    // appended.
    if (CreateTempDir(folder))
        m_folder = std::u16string(folder.GetString()) + u"\\";
}

CQVWordImpExSite::~CQVWordImpExSite()
{
    // Without a folder no picture was written, and names built from an empty path would point into
    // the current directory.
    if (m_folder.empty())
        return;
    for (INT i = 0; i < m_counter; ++i)
        for (const char16_t* ext : {u".png", u".jpg", u".gif", u".bmp", u".tif", u".pcx", u".tga", u".emf"}) {
            const std::string number = std::to_string(i);
            DeleteFileW((m_folder + u"qvwep" + std::u16string(number.begin(), number.end()) + ext).c_str());
        }
    // The separator added by the constructor comes off again to give the plain folder name.
    m_folder.pop_back();
    RemoveDirectoryW(m_folder.c_str());
}

HRESULT CQVWordImpExSite::GetWDocument(CWDocument** document) const
{
    if (!document)
        return E_POINTER;
    *document = m_document;
    return S_OK;
}

// Keeps the bare pointer without owning it, so the document has to outlive its use here. A null
// document is stored as well and answered with E_UNEXPECTED; AddDrItem and the drawing getters
// then refuse to work.
HRESULT CQVWordImpExSite::SetWDocument(CWDocument* document)
{
    m_document = document;
    return BeginBody();
}

// Makes the main body the target of the items that follow.
HRESULT CQVWordImpExSite::BeginBody()
{
    if (!m_document)
        return E_UNEXPECTED;
    m_body = m_document->GetMainBody();
    return S_OK;
}

HRESULT CQVWordImpExSite::SetShapeZOrder(INT count, const INT* ids)
{
    if (count < 0 || (count > 0 && !ids))
        return E_INVALIDARG;
    // Lists from several calls are joined in the order they come. A shape's index in the joined
    // list becomes its stored order in AddDrItem.
    m_zOrder.insert(m_zOrder.end(), ids, ids + count);
    return S_OK;
}

// Says whether pictures can be written, and reports a missing folder to the user the first time it
// is asked.
bool CQVWordImpExSite::PictureFolderReady()
{
    if (!m_folder.empty())
        return true;
    // Pictures pass through the folder: without one they cannot be kept, which is said once.
    if (!m_folderMissingSaid) {
        m_folderMissingSaid = true;
        qvmfc::ReportContentLeftOut(u"The pictures of the document were left out: no temporary folder could be made "
                                    u"for them (under TMPDIR, else /tmp).");
    }
    return false;
}

// Reports each distinct reason once, however many pictures share it.
void CQVWordImpExSite::PictureLeftOut(const std::u16string& why)
{
    if (std::find(m_picturesLeftOut.begin(), m_picturesLeftOut.end(), why) != m_picturesLeftOut.end())
        return;
    m_picturesLeftOut.push_back(why);
    qvmfc::ReportContentLeftOut(u"A picture of the document was left out: " + why + u".");
}

std::u16string CQVWordImpExSite::NextPictureFile(LONG type)
{
    // Named for the bytes it holds: readers of the file choose their decoder by its extension.
    const char16_t* ext = type == QVIMAGE_JPEG ? u".jpg"
                        : type == QVIMAGE_GIF  ? u".gif"
                        : type == QVIMAGE_BMP  ? u".bmp"
                        : type == QVIMAGE_TIFF ? u".tif"
                        : type == QVIMAGE_PCX  ? u".pcx"
                        : type == QVIMAGE_TGA  ? u".tga"
                        : type == QVIMAGE_EMF  ? u".emf"
                        : type == QVIMAGE_WMF  ? u".wmf"
                                               : u".png";
    // The counter goes up on every call, even if the file is then not written, so no number is
    // used twice within a site. The first PNG is "qvwep0.png". The destructor rebuilds the names
    // from this counter and the same prefix, so the two must change together.
    const std::string number = std::to_string(m_counter++);
    return m_folder + u"qvwep" + std::u16string(number.begin(), number.end()) + ext;
}

// Adds one filter item to the current body. The steps depend on each other: layout gives the
// place, the place gives the rectangle to create the object with, and text and attributes are set
// on the finished object before it is anchored in the text.
HRESULT CQVWordImpExSite::AddDrItem(const CQVDrItem* item)
{
    if (!item)
        return E_INVALIDARG;
    if (!m_document || !m_body)
        return E_UNEXPECTED;
    CWDocument& doc = *m_document;
    CTextBody& body = *m_body;
    INT nodeLength = 0, anchorIndex = 0, page = 0, wrap = 5, type = 0;
    item->GetNodeLen(&nodeLength);
    item->GetAnchIndex(&anchorIndex, &page);
    item->GetWrapMode(&wrap);
    item->GetType(&type);
    // A floating object's place and page come from the laid-out text; an in-line one goes with
    // the text flow, which the document's layout places once the import is done (laying the text
    // out for each in-line picture was a quarter of a long document's print).
    const bool inLine = wrap == 5;
    if (!inLine)
        LayOutToEnd(body);
    // The item belongs to the last nodeLength characters before end, and the anchor index counts
    // from the start of that stretch. With a text length of 103, end is 100; a node of 20 with
    // anchor index 5 gives 100 - 20 + 5 = 85. The clamp keeps wrong lengths inside the text.
    const int end = std::max(0, body.GetTextLength() - 3);
    const int pos = std::clamp(end - nodeLength + anchorIndex, 0, end);
    const DRect rect = PlaceItem(doc, body, pos, *item);
    const ctx::c_ctx c = doc.context;

    TPtr<I_the_object> object;
    if (type == CQVDrItem::PictureFrame) {
        LONG picture = 0;
        TDPoint<double> size{};
        // A picture that has no file name, does not load or gets the number 0 ends the call before
        // anything is created, so the document stays unchanged apart from its layout.
        if (item->GetPicFileName().empty() || load_image(item->GetPicFileName(), 0, picture, size) != ok || !picture)
            return E_FAIL;
        object = zoo::create_image(c, rect, ULONG(picture));
    } else if (type == CQVDrItem::TextBox) {
        // The box starts empty and gets its words from ApplyItemText below.
        object = zoo::create_text_box(c, rect, u"");
    } else if (CQVDrItem::IsTextArtType(type)) {
        // The filter gives the words once the object stands (its text-art decorator takes them).
        object = zoo::create_text_art(c, rect, type, u"");
    } else {
        object = zoo::create_autoshape(c, rect, type, {});
    }
    if (!object)
        return E_FAIL;
    ApplyItemText(c, *item, object, type);

    // Only values the item really carries are set; the rest keep what the newly created object
    // came with.
    if (smart_pointer<I_attributes_wrapper> a = AttributesOf(c, object)) {
        COLORREF colour = 0;
        if (item->IsFilled() == S_FALSE)
            a->set_value(PropFilled, 0, false);
        // A foreground colour also makes the fill type 0, the type whose colour Describe reads
        // back from the same property.
        if (item->GetForegroundColor(&colour) == S_OK) {
            a->set_value(PropFillType, 0, false);
            a->set_value(PropFillColour, ToRgb(colour), false);
        }
        if (item->GetLineColor(&colour) == S_OK)
            a->set_value(PropLineColour, ToRgb(colour), false);
        INT value = 0;
        if (item->GetCompoundLineStyle(&value) == S_OK)
            a->set_value(PropCompound, value, false);
        if (item->GetLineDashing(&value) == S_OK)
            a->set_value(PropDashing, value, false);
        // The start value -1 stands for a width the item does not give. Such an item gets a line
        // unless it is a picture frame; a given width of 0 turns the line off and a positive one
        // turns it on.
        double width = -1;
        if (item->GetLineWidth(&width) == S_OK && width == 0)
            a->set_value(PropLineOn, 0, false);
        else if (width > 0 || (width < 0 && type != CQVDrItem::PictureFrame))
            a->set_value(PropLineOn, 1, false);
        // Comes after the width test so that an item marked as having no border wins over a width
        // it also carries.
        if (item->IsBorderNone() == S_OK)
            a->set_value(PropLineOn, 0, false);
    }
    double angle = 0;
    if (item->GetRotateAngle(&angle) == S_OK)
        if (TPtr<I_anchor> anchor = query<I_anchor>(object))
            anchor->set_angle(c, float(angle));
    INT shapeId = 0;
    if (item->GetShapeId(&shapeId) == S_OK && shapeId != 0)
        if (TPtr<I_properties> p = query<I_properties>(object)) {
            // With the list {7, 9, 4}, shape 9 gets order 1. A shape that is not in the list gets
            // 3, the list's length, and so a higher order than all listed ones.
            const auto it = std::find(m_zOrder.begin(), m_zOrder.end(), shapeId);
            p->set_property(c, IMP_page_group::StoredOrderKey, c_variant::make<LONG>(LONG(it - m_zOrder.begin())));
        }
    const INT mode = wrap == 5   ? CWPlaceHolder::InLine
                     : wrap == 3 ? CWPlaceHolder::FloatingWrapped
                     : wrap == 4 ? CWPlaceHolder::FloatingFree
                                 : CWPlaceHolder::Floating;
    if (!wdraw::InsertDrawingObject(body, pos, query<I_entity>(object), mode))
        return E_FAIL;
    // An in-line object only marks where layout must begin again. A floating one is laid out at
    // once from its anchor, so the next floating item is placed against up-to-date lines.
    if (inLine)
        LayOutFromLater(body, pos);
    else
        LayOutToEnd(body, pos);
    return S_OK;
}

// How much layout itself has changed the body's text length so far, as summed up by LayOutToEnd; 0
// for a body it has not laid out.
int CQVWordImpExSite::LayoutShift(const CTextBody& body) const
{
    const auto it = m_layoutShift.find(&body);
    return it == m_layoutShift.end() ? 0 : it->second;
}

void CQVWordImpExSite::LayOutFromLater(const CTextBody& body, int from)
{
    // The remembered start only ever moves back, so an earlier pending change is not lost. A body
    // without an entry needs none, as LayOutToEnd begins such a body at 0.
    if (auto it = m_laidOut.find(&body); it != m_laidOut.end())
        it->second.first = std::min(it->second.first, std::max(0, from));
}

// Lays the body out from the first place that may be out of date to its end, and remembers where
// the next call can go on. This is what keeps many floating items in a long text from each costing
// a full layout.
void CQVWordImpExSite::LayOutToEnd(CTextBody& body, int from)
{
    CWDocument* doc = body.document;
    const int end = std::max(0, body.GetTextLength() - 3);
    auto [start, length] = m_laidOut.count(&body) ? m_laidOut[&body] : std::pair<int, int>{0, 0};
    // A body that shrank since (another body at the same address) starts again from its start.
    if (length > body.GetTextLength())
        start = 0;
    // A negative from leaves the remembered start as it is.
    if (from >= 0)
        start = std::min(start, from);
    start = std::clamp(start, 0, end);
    // The layout lock is put to 0 while the text is reformatted and gets its old value back
    // afterwards. A return added between the two would leave the document with the lock off.
    const INT lock = doc ? doc->layoutLock : 0;
    if (doc)
        doc->layoutLock = 0;
    const int lengthBefore = body.GetTextLength();
    // From the start everything is marked and reformatted; otherwise the work begins at the start
    // of the paragraph holding the position, so that no paragraph is laid out from its middle.
    if (start == 0) {
        body.MarkAllForLayout();
        body.ReformatAll();
    } else {
        body.ReformatRange(ParagraphStart(body, start), end, TRUE, FALSE, TRUE);
    }
    if (doc)
        doc->layoutLock = lock;
    // The text length is measured on both sides of the reformatting, so this sum holds only what
    // layout added or removed, not what the import inserted.
    m_layoutShift[&body] += body.GetTextLength() - lengthBefore;
    // The start of the last paragraph is kept rather than the end of the text, because text added
    // later may continue that paragraph. The length is kept to notice a body that has shrunk.
    m_laidOut[&body] = {ParagraphStart(body, end), body.GetTextLength()};
}

HRESULT CQVWordImpExSite::GetDrawingCount(INT* count) const
{
    if (!count)
        return E_POINTER;
    if (!m_document)
        return E_UNEXPECTED;
    INT n = 0;
    for (const auto& [key, group] : m_document->pageGroups)
        n += INT(group->count());
    *count = n;
    return S_OK;
}

// The index runs on through the page groups in the map's order. With groups of 3 and 4 objects,
// index 5 skips the first group, becomes 2 and picks the third object of the second. A negative
// index or one past the last object gives E_INVALIDARG.
HRESULT CQVWordImpExSite::GetDrawing(INT index, std::unique_ptr<CQVDrItem>* out)
{
    if (!out)
        return E_POINTER;
    if (!m_document)
        return E_UNEXPECTED;
    TPtr<I_entity> entity;
    for (const auto& [key, group] : m_document->pageGroups) {
        const auto& objects = group->Objects();
        if (index >= 0 && size_t(index) < objects.size()) {
            entity = query<I_entity>(objects[size_t(index)]);
            break;
        }
        index -= INT(std::min<size_t>(objects.size(), size_t(INT_MAX)));
    }
    if (!entity)
        return E_INVALIDARG;
    *out = Describe(entity);
    return S_OK;
}

HRESULT CQVWordImpExSite::GetAnchoredDrawing(const GField* field, std::unique_ptr<CQVDrItem>* out)
{
    if (!out)
        return E_POINTER;
    if (!m_document)
        return E_UNEXPECTED;
    // The kind is tested before the cast, which does no check of its own. A null field, another
    // kind of field or an anchor without an object all end in E_INVALIDARG.
    const auto* anchor = field && field->m_nKind == GField::Anchor ? static_cast<const GFieldAnchor*>(field) : nullptr;
    TPtr<I_entity> entity = anchor && anchor->impl ? anchor->impl->object() : TPtr<I_entity>();
    if (!entity)
        return E_INVALIDARG;
    *out = Describe(entity);
    return S_OK;
}

// Builds a new item, owned by the caller, from what the object carries. It uses m_document without
// a test, so callers have to check it first, as both getters do.
std::unique_ptr<CQVDrItem> CQVWordImpExSite::Describe(TPtr<I_entity> entity)
{
    const ctx::c_ctx c = m_document->context;
    auto item = std::make_unique<CQVDrItem>();
    TPtr<I_the_object> object = query<I_the_object>(entity);
    CWPlaceHolder* holder = CWPlaceHolder::FromEntity(entity);
    if (holder && holder->anchor && holder->body) {
        const int pos = holder->anchor->GetPos();
        // The anchor is given relative to its paragraph: position 120 in a paragraph starting at
        // 100 becomes 20. SetClosed receives the number of that paragraph.
        item->SetAnchIndex(std::max(0, pos - ParagraphStart(*holder->body, pos)), -1);
        item->SetClosed(holder->body->FindParagraphAt(pos));
        item->SetWriteWrapMode(holder->mode);
    }
    if (TPtr<I_anchor> anchor = query<I_anchor>(entity)) {
        // The scaled corners lose their fractions: 100 units (10 mm) become 565.625 and go out as
        // 565.
        const DRect r = anchor->get_rect(c);
        // The bound rectangle is read back through SetBoundRect's twips conversion.
        item->SetBoundRect(INT(r.x0 * ExportScale), INT(r.y0 * ExportScale), INT(r.x1 * ExportScale),
                           INT(r.y1 * ExportScale));
        // Radians become hundredths of a degree, so a quarter turn goes out as 9000. An angle that
        // comes to 0 is not set at all.
        const double degrees100 = std::trunc(double(anchor->get_angle(c)) * 57.29577951308238 * 100);
        if (degrees100 != 0)
            item->SetRotateAngle(INT(degrees100), 0);
    }
    TPtr<I_shape> shape = object ? object->get_shape(c) : TPtr<I_shape>();
    const LONG type = shape ? shape->get_shape_type() : 0;
    item->SetType(INT(type));
    // An attribute that is missing leaves the matching value of the item untouched, so the item
    // can still tell "not given" from a real 0.
    if (smart_pointer<I_attributes_wrapper> a = shape ? shape->get_attributes() : smart_pointer<I_attributes_wrapper>()) {
        if (attribute_found v = a->find(PropLineColour, false); !v.missing)
            item->SetLineColor(ToColorRef(v.value));
        if (attribute_found v = a->find(PropCompound, false); !v.missing)
            item->SetCompoundLineStyle(INT(v.value));
        if (attribute_found v = a->find(PropDashing, false); !v.missing)
            item->SetLineDashing(INT(v.value));
        const attribute_found fill = a->find(PropFillType, false);
        if (!fill.missing)
            item->SetFillType(INT(fill.value));
        // The member pointer is applied to the raw pointer because unique_ptr has no ->* operator.
        auto copy = [&](LONG id, HRESULT (CQVDrItem::*set)(INT)) {
            if (attribute_found v = a->find(id, false); !v.missing)
                (item.get()->*set)(INT(v.value));
        };
        auto colour = [&](LONG id, HRESULT (CQVDrItem::*set)(COLORREF)) {
            if (attribute_found v = a->find(id, false); !v.missing)
                (item.get()->*set)(ToColorRef(v.value));
        };
        // An object without a fill type is treated as type 0, though the item is then not given a
        // type.
        const LONG fillType = fill.missing ? 0 : LONG(fill.value);
        // The colours change roles with the type. For type 0 the fill colour goes out as the back
        // colour; for types 1 and 4 to 8 it is the foreground and the fill back colour is the
        // back. Types 2 and 3 carry a picture and no colours.
        if (fillType == 0) {
            colour(PropFillColour, &CQVDrItem::SetBackColor);
        } else if (fillType >= 1 && fillType <= 3) {
            if (attribute_found v = a->find(PropFillPicture, false); !v.missing)
                WritePictureFile(LONG(v.value), *item);
            if (fillType == 1) {
                colour(PropFillBackColour, &CQVDrItem::SetBackColor);
                colour(PropFillColour, &CQVDrItem::SetForegroundColor);
            }
        } else if (fillType >= 4 && fillType <= 8) {
            copy(PropFillFocus, &CQVDrItem::SetFillFocus);
            copy(PropFillToLeft, &CQVDrItem::SetFillToLeft);
            copy(PropFillToRight, &CQVDrItem::SetFillToRight);
            copy(PropFillToTop, &CQVDrItem::SetFillToTop);
            copy(PropFillToBottom, &CQVDrItem::SetFillToBottom);
            copy(PropFillAngle, &CQVDrItem::SetFillAngle);
            colour(PropFillBackColour, &CQVDrItem::SetBackColor);
            colour(PropFillColour, &CQVDrItem::SetForegroundColor);
        }
        // Only a stored 0 makes the item unfilled; a missing attribute says nothing.
        if (attribute_found v = a->find(PropFilled, false); !v.missing && v.value == 0)
            item->SetFilled(0);
    }
    DescribeItemText(c, object, *item);
    // Runs after the fill so that, when a picture frame also has a picture fill, the frame's own
    // picture is the file name the item ends up with.
    if (type == CQVDrItem::PictureFrame && object)
        WritePictureFile(object->get_marker(c), *item);
    return item;
}

// Saves a pool picture to a new file and names that file in the item. Picture 0, a missing pool or
// folder, or a failed save or write leaves the item's file name as it was, and no error is
// returned.
void CQVWordImpExSite::WritePictureFile(LONG picture, CQVDrItem& item)
{
    {
        T_com_ptr_0<IImageSource> pool = picture ? ImagePool() : T_com_ptr_0<IImageSource>();
        LONG actual = 0, size = 0;
        BYTE* bits = nullptr;
        // A metafile kept as one keeps its lines and its words as text; a Windows one only with
        // the placeable header that sizes it (bare, readers take its size from nothing).
        if (pool && m_keepMetafiles && SUCCEEDED(pool->SaveImageBits(picture, QVIMAGE_ASSTORED, &actual, &size, &bits))) {
            // The size is tested before the bytes, so a short buffer is not read past its end.
            const bool placeable = actual == QVIMAGE_WMF && bits && size >= 22 && bits[0] == 0xD7 && bits[1] == 0xCD &&
                                   bits[2] == 0xC6 && bits[3] == 0x9A;
            // A stored form that is not wanted is freed and the pointer cleared. The null sends
            // the picture on to the PNG request below and keeps the last free from releasing the
            // same memory twice.
            if (!bits || size <= 0 || (actual != QVIMAGE_EMF && !placeable)) {
                CoTaskMemFree(bits);
                bits = nullptr;
            }
        }
        // A metafile accepted above is used as it is; PNG is asked for only when bits is still
        // null. The folder is tested first, so no picture is converted without a place to put it.
        if (pool && PictureFolderReady() &&
            (bits || SUCCEEDED(pool->SaveImageBits(picture, QVIMAGE_PNG, &actual, &size, &bits))) && bits && size > 0) {
            // The pool hands a picture kept compressed (a JPEG) over as it is.
            const std::u16string name = NextPictureFile(actual);
            HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            // A write that stores fewer bytes than asked counts as failed, so the item is not
            // pointed at a cut-off file.
            const bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, bits, DWORD(size), &written, nullptr) &&
                            written == DWORD(size);
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
            // The file was opened without sharing, so it is closed before its name is handed on
            // for others to open.
            if (ok) {
                item.SetPicFileName(name);
                IMGINFO info{};
                info.cb = sizeof info;
                if (SUCCEEDED(pool->GetImageInfo(picture, &info)))
                    item.SetSnapRect(0, 0, info.nWidth, info.nHeight);
            }
        }
        // The pool's buffer belongs to this method and is freed here even when the folder is
        // missing or the write failed.
        if (bits)
            CoTaskMemFree(bits);
    }
}
