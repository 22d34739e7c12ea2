/*
 * Turns the sheets' drawing objects and cell comments into the drawing records of an .xls stream.
 * SaveSheets comes first: it has the drawing layer save the sheets that have objects into one
 * memory stream, then splits that into the group's records and a container body per sheet.
 * WriteSheetDrawing rebuilds a sheet's container from its body without the notes, adds a text box
 * per cell comment, and lets CutDrawing slice it with OBJ, TXO and chart records in between.
 * DrawingGroup sums up the drawings written so far, so it is called after the last sheet. Shapes
 * and objects are matched by order alone.
 */
#include "apps/qvcalc/exchange/excel/ExcelDrawingExport.h"

#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/DrawingStorage.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvow/impex/Escher.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/WinCrypt.h"
#include "libs/qvo/core/Anchor.h"
#include "platform/richedit/public/RichEdit.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <algorithm>
#include <iterator>
#include <cstring>
#include <map>
#include <string>

using qvo::query;
using qvo::TPtr;

namespace {

// Types inside the drawing data, whose headers take eight bytes with a 32-bit length. The ids
// after them number the stream's own records, which have four-byte headers and 16-bit lengths.
constexpr WORD kDggContainer = 0xF000, kDgContainer = 0xF002, kSpgrContainer = 0xF003, kSpContainer = 0xF004,
               kDgg = 0xF006, kDg = 0xF008, kFsp = 0xF00A, kClientTextbox = 0xF00D, kClientData = 0xF011;
constexpr WORD kMsoDrawing = 0x00EC, kObj = 0x005D, kTxo = 0x01B6, kNote = 0x001C, kContinue = 0x003C;
// Shapes a drawing holds at most: one id cluster, the container's own group shape included.
constexpr size_t kClusterShapes = 1023;
// A text's characters a CONTINUE carries (with its option byte it stays within a record).
constexpr size_t kTextChunk = 4000;
// The closing run counts too: 1024 runs of 8 bytes are 8192 bytes, which still fit the 8224 a
// BIFF8 record can carry.
constexpr size_t kMaxRuns = 1024;

// Little-endian at any alignment. The caller must have made sure that four bytes follow `at`.
DWORD U32At(std::span<const BYTE> b, size_t at)
{
    // Each byte is widened before its shift; as an int, a top byte of 0x80 or more would reach the
    // sign bit.
    return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
}

// A header with its place in the buffer it was read from; the offsets mean nothing for another
// buffer. The low four bits of verInst are the version (0xF marks a container), the upper twelve
// the instance.
struct Rec {
    WORD verInst = 0, type = 0;
    DWORD length = 0;
    size_t at = 0; // header
    size_t Body() const { return at + 8; }
    size_t End() const { return at + 8 + length; }
    bool Container() const { return (verInst & 0xF) == 0xF; }
};

// The record at `at` when its header and body lie within [at, end).
bool ReadRec(std::span<const BYTE> b, size_t at, size_t end, Rec& r)
{
    // The order of the tests matters: end - at is unsigned and would wrap if `at` were past the
    // end.
    if (end > b.size() || at > end || end - at < 8)
        return false;
    r.verInst = WORD(b[at] | b[at + 1] << 8);
    r.type = WORD(b[at + 2] | b[at + 3] << 8);
    r.length = U32At(b, at + 4);
    r.at = at;
    // Compared with what is left rather than by adding to `at`, so a huge length cannot overflow.
    // With 20 bytes left, a length up to 12 passes.
    return r.length <= end - at - 8;
}

// The children of [at, end), in order; false on damage.
bool Children(std::span<const BYTE> b, size_t at, size_t end, std::vector<Rec>& out)
{
    // Each turn moves on by at least the eight header bytes, so the loop ends. An empty range is
    // true with no children; on damage the children read so far stay in `out`.
    while (at < end) {
        Rec r;
        if (!ReadRec(b, at, end, r))
            return false;
        out.push_back(r);
        at = r.End();
    }
    return true;
}

// FSP records inside [at, end), containers entered; -1 on damage or nesting past 32.
int CountShapes(std::span<const BYTE> b, size_t at, size_t end, int depth = 0)
{
    // The limit keeps damaged or hostile nesting from using up the stack.
    if (depth > 32)
        return -1;
    int n = 0;
    while (at < end) {
        Rec r;
        if (!ReadRec(b, at, end, r))
            return -1;
        // A group's own shape has an FSP as well, so a group of two shapes counts 3. Collect lists
        // the group and then its members, which is also 3, and WriteSheetDrawing relies on the two
        // agreeing.
        if (r.type == kFsp) {
            ++n;
        } else if (r.Container()) {
            const int inner = CountShapes(b, r.Body(), r.End(), depth + 1);
            if (inner < 0)
                return -1;
            n += inner;
        }
        at = r.End();
    }
    return n;
}

// Writes the eight header bytes only. verInst is instance << 4 | version, and length is that of
// the body alone.
void Header(biff::Body& b, unsigned verInst, unsigned type, size_t length)
{
    b.U16(verInst).U16(type).U32(DWORD(length));
}

// A group container whose own shape (and those of the groups inside it) gets empty client data,
// so that readers find the OBJ of every group; the drawing layer gives groups none.
std::vector<BYTE> WithGroupClientData(std::span<const BYTE> b, const Rec& group, int depth)
{
    // A group that is damaged or nested too deep is copied unchanged rather than dropped, so the
    // shape count stays as it was.
    std::vector<Rec> kids;
    if (depth > 32 || !Children(b, group.Body(), group.End(), kids))
        return std::vector<BYTE>(b.begin() + std::ptrdiff_t(group.at), b.begin() + std::ptrdiff_t(group.End()));
    biff::Body body;
    for (size_t i = 0; i < kids.size(); ++i) {
        const Rec& k = kids[i];
        const std::span<const BYTE> whole = b.subspan(k.at, k.End() - k.at);
        // The first child of a group container is the group's own shape; the later ones are its
        // members and are copied as they are unless they are groups.
        if (i == 0 && k.type == kSpContainer) {
            std::vector<Rec> own;
            const bool hasClient = Children(b, k.Body(), k.End(), own) &&
                                   std::any_of(own.begin(), own.end(), [](const Rec& r) { return r.type == kClientData; });
            if (hasClient) {
                body.Raw(whole);
            } else {
                // The shape container grows by the eight bytes of the empty client header appended
                // to it.
                Header(body, k.verInst, k.type, k.length + 8);
                body.Raw(b.subspan(k.Body(), k.length));
                Header(body, 0x0000, kClientData, 0);
            }
        } else if (k.type == kSpgrContainer) {
            body.Raw(WithGroupClientData(b, k, depth + 1));
        } else {
            body.Raw(whole);
        }
    }
    // The header is written last because the length is only known then: a group holding one inner
    // group grows by 16 bytes if both lacked client data.
    biff::Body out;
    Header(out, group.verInst, group.type, body.b.size());
    out.Raw(body.b);
    return out.b;
}

bool IsNote(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c)
{
    TPtr<qvo::I_properties> p = query<qvo::I_properties>(object);
    return p && (p->has_property(c, calcdraw::prop_comment) || p->has_property(c, calcdraw::prop_cell_comment));
}

// Notes do not count, since comments are written from the cells; a sheet with nothing else is left
// out of the drawing layer's save.
bool HasObjects(STUB_sheet& stub)
{
    for (const TPtr<qvo::I_base_object>& object : stub.Objects().items())
        if (!IsNote(object, stub.Context()))
            return true;
    return false;
}

// Every object of the holder, groups before their members: the order the drawing layer saves
// their shapes in.
void Collect(TPtr<qvo::I_base_object_holder> holder, std::vector<TPtr<qvo::I_base_object>>& out, int depth = 0)
{
    // The iterator is owned here. A null holder, or nesting of 64 levels, gives a null iterator
    // and so no objects.
    std::unique_ptr<qvo::object_iterator> it(holder && depth < 64 ? holder->iterate() : nullptr);
    for (; it && !it->is_done(); it->next()) {
        TPtr<qvo::I_base_object> o = it->current();
        out.push_back(o);
        // Only groups are entered, after they were listed themselves; that puts them in the order
        // CountShapes meets their records.
        if (TPtr<qvo::I_base_object_holder> inner = query<qvo::I_base_object_holder>(query<qvo::I_group>(o)))
            Collect(inner, out, depth + 1);
    }
}

// One shape of a sheet's drawing as the writer matches it: an object of the drawing layer, a
// cell comment, or neither (the drawing's own group shape).
struct ShapeRef {
    TPtr<qvo::I_base_object> object;
    // Index into the notes WriteSheetDrawing gathers; -1 when the shape is no cell comment.
    int note = -1;
};

struct Note {
    int col = 0, row = 0;
    std::u16string text;
};

// TXO and its CONTINUE records: the text in chunks (each with its option byte), then the runs.
void WriteText(biff::StreamWriter& out, unsigned options, const std::u16string& text, const std::vector<BYTE>& runs)
{
    // The 18 bytes of a TXO hold the character count and the byte size of the runs. For an empty
    // text both are 0 and no CONTINUE may follow, hence the return below.
    out.Record(kTxo, biff::Body().U16(options).U16(0).U16(0).U16(0).U16(0).U16(unsigned(text.size()))
                         .U16(unsigned(text.empty() ? 0 : runs.size())).U32(0).b);
    if (text.empty())
        return;
    // 9000 characters go out as 4000, 4000 and 1000. The option byte 1 says that the characters
    // are 16-bit, so a full chunk takes 8001 bytes.
    for (size_t at = 0; at < text.size(); at += kTextChunk) {
        biff::Body chunk;
        chunk.U8(1);
        for (size_t k = at; k < std::min(text.size(), at + kTextChunk); ++k)
            chunk.U16(text[k]);
        out.Record(kContinue, chunk.b);
    }
    out.Record(kContinue, runs);
}

} // namespace

// The entry stays owned by the map; the pointer is good until the entry is replaced or the map
// goes. Null for a null object and for one without an entry.
const CSExcelObjectText* ObjectTextMap::Find(const TPtr<qvo::I_base_object>& object) const
{
    const ULONG id = object ? qvo::impex::identity_of(TPtr<qvo::I_entity>(object)) : 0;
    const auto it = id ? m_entries.find(id) : m_entries.end();
    return it == m_entries.end() ? nullptr : it->second.get();
}

void ObjectTextMap::Set(ULONG identity, std::shared_ptr<const CSExcelObjectText> entry)
{
    // Identity 0 means no object to Find, so it is never stored. A second entry for an identity
    // replaces the first.
    if (identity && entry)
        m_entries[identity] = std::move(entry);
}

std::shared_ptr<const CSExcelObjectText> MakeObjectText(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c,
                                                        CSExcelDrawingHost& host)
{
    TPtr<qvo::I_the_object> shell = query<qvo::I_the_object>(object);
    TPtr<qvo::zoo::text::I_text_item> item =
        shell ? query<qvo::zoo::text::I_text_item>(shell->find_decorator(c, u"text")) : TPtr<qvo::zoo::text::I_text_item>();
    TPtr<qvo::rtf::I_helper> helper = item ? qvo::rtf::create_helper(c) : TPtr<qvo::rtf::I_helper>();
    if (!helper)
        return nullptr;
    // Rich text where the item has it, plain text otherwise. Text and format runs are both read
    // back from the helper, so the runs' positions count in the same text.
    if (qvo::smart_pointer<qvo::arg::I_buff> rtf = item->get_rich_text(c))
        helper->set_rtf(rtf.get());
    else
        helper->set_text(item->get_plain_text(c).get());
    auto out = std::make_shared<CSExcelObjectText>();
    // The cut comes before the count is taken, so that runs starting in the dropped tail can be
    // recognised below.
    out->text = qvo::zoo::text::buffer_text(helper->get_text().get()).substr(0, 32767);
    // Excel breaks lines with LF alone.
    std::replace(out->text.begin(), out->text.end(), u'\r', u'\n');
    if (out->text.empty())
        return nullptr;
    out->count = DWORD(out->text.size());
    // Kept within 0 to 2 because WriteSheetDrawing adds 1 and shifts it into a bit field of the
    // TXO's options, where a larger value would spill over.
    out->valign = unsigned(std::clamp<LONG>(item->get_valign(c), 0, 2));
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    // Excel's codes: 1 left, 2 centre, 3 right, 4 justified. Where the helper gives no alignment,
    // the field keeps its initial value.
    if (SUCCEEDED(helper->get_para_format_all(&pf)) && (pf.dwMask & PFM_ALIGNMENT))
        out->halign = pf.wAlignment == PFA_CENTER ? 2 : pf.wAlignment == PFA_RIGHT ? 3 : pf.wAlignment == PFA_JUSTIFY ? 4 : 1;
    biff::Body runs;
    size_t count = 0;
    qvo::smart_pointer<qvo::arg::I_buff> table = helper->get_char_format_runs();
    const BYTE* p = table ? static_cast<const BYTE*>(table->data()) : nullptr;
    const std::uint32_t size = table ? table->size() : 0;
    const std::uint32_t n = size >= qvo::rtf::char_list_header ? U32At({p, size}, 0) : 0;
    // The run count comes from the table itself, so it is held against the table's size before a
    // run is read. Dividing the size avoids the overflow that multiplying the count could bring,
    // and a count other than 0 means the header was there, so the subtraction cannot wrap.
    if (n && n <= (size - qvo::rtf::char_list_header) / qvo::rtf::char_run_size)
        for (std::uint32_t i = 0; i < n && count < kMaxRuns - 1; ++i) {
            const BYTE* r = p + qvo::rtf::char_list_header + std::size_t(i) * qvo::rtf::char_run_size;
            const DWORD start = U32At({r, 8}, 0);
            // The run lies wholly in the text that was cut off.
            if (start >= out->count)
                continue;
            CHARFORMAT2W cf{};
            // Copied out because the table's entries need not be aligned for the structure. Size
            // and the face name's terminator are then set here, whatever the table held.
            std::memcpy(&cf, r + 8, sizeof cf);
            cf.cbSize = sizeof cf;
            cf.szFaceName[LF_FACESIZE - 1] = 0;
            runs.U16(unsigned(start)).U16(host.RunFontIndex(cf)).U32(0);
            ++count;
        }
    // A text without usable runs still gets one at position 0, with font 0.
    if (count == 0)
        runs.U16(0).U16(0).U32(0);
    // The closing run stands at the text's length and only marks its end. Ten characters with a
    // change at the fourth give runs at 0, 4 and 10, which is 24 bytes.
    runs.U16(unsigned(out->count)).U16(0).U32(0);
    out->runs = std::move(runs.b);
    return out;
}

void AddObjectText(ObjectTextMap& map, const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c,
                   CSExcelDrawingHost& host)
{
    // A text that cannot be prepared leaves the object without an entry (an empty TXO).
    try {
        if (auto entry = MakeObjectText(object, c, host))
            map.Set(qvo::impex::identity_of(TPtr<qvo::I_entity>(object)), std::move(entry));
    } catch (const std::exception&) {
    }
}

void CollectSheetObjectTexts(CSDoc& sheet, ObjectTextMap& map, CSExcelDrawingHost& host)
{
    STUB_sheet* stub = calcdraw::FindSheetStub(sheet);
    if (!stub)
        return;
    std::vector<TPtr<qvo::I_base_object>> objects;
    // Members of groups are collected too, so a text inside a group gets its own entry.
    Collect(TPtr<qvo::I_base_object_holder>(static_cast<qvo::I_root_group*>(stub)), objects);
    for (const TPtr<qvo::I_base_object>& o : objects)
        AddObjectText(map, o, stub->Context(), host);
}

void CollectObjectTexts(CSWorkbook& workbook, ObjectTextMap& map, CSExcelDrawingHost& host)
{
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (CSDoc* sheet = workbook.GetSheet(i))
            CollectSheetObjectTexts(*sheet, map, host);
}

// The caller releases the chart returned. The anchor is written only when there is one; its
// coordinates lose their fractions (12.9 becomes 12), and an object without an anchor gives an
// empty rectangle.
IQVChart* GetObjectChart(const qvo::ctx::c_ctx& c, const TPtr<qvo::I_base_object>& object, RECT& anchor)
{
    IQVChart* chart = object ? calcdraw::GetDrawingChart(object, c) : nullptr;
    if (chart) {
        TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(object);
        const qvo::DRect r = a ? qvo::zoo::rect::normalised(a->get_rect(c)) : qvo::DRect{};
        anchor = {LONG(r.x0), LONG(r.y0), LONG(r.x1), LONG(r.y1)};
    }
    return chart;
}

CSCell* GetObjectCommentCell(const qvo::ctx::c_ctx& c, const TPtr<qvo::I_base_object>& object)
{
    return object ? static_cast<CSCell*>(calcdraw::GetNotePointer(object, c)) : nullptr;
}

bool MakePictureBlip(std::u16string_view fileName, BlipDescriptor& blip)
{
    const std::u16string name(fileName);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    std::vector<BYTE> bytes;
    // Below 1 GiB, the size fits the DWORD that ReadFile takes and the record length
    // WriteBlipRecord makes of it. An empty file leaves `bytes` empty, which fails further down
    // like a short read.
    if (GetFileSizeEx(h, &size) && size.QuadPart > 0 && size.QuadPart < (LONGLONG(1) << 30)) {
        bytes.resize(size_t(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr) || got != bytes.size())
            bytes.clear();
    }
    CloseHandle(h);
    if (bytes.empty())
        return false;
    static constexpr BYTE kJfif[10] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46};
    if (bytes.size() >= 10 && std::equal(kJfif, kJfif + 10, bytes.begin())) {
        // Each header word is the blip's instance shifted up by four with version 0: 0x46A for
        // JPEG, 0x7A8 for a DIB, 0x6E0 for PNG, each the form with a single 16-byte id.
        blip.type = 0xF01D;
        blip.header = 0x46A0;
    } else if (bytes.size() > 14 && bytes[0] == 'B' && bytes[1] == 'M') {
        blip.type = 0xF01F;
        blip.header = 0x7A80;
        // A DIB blip starts at the bitmap's info header, so the 14-byte file header goes. The size
        // test above leaves at least one byte.
        bytes.erase(bytes.begin(), bytes.begin() + 14);
    } else {
        blip.type = 0xF01E;
        blip.header = 0x6E00;
    }
    // Zeros stay as the id if a step of the hashing fails; the picture is still returned. The
    // digest is taken after the bitmap's file header was cut, so it covers just the bytes that are
    // stored.
    std::memset(blip.id, 0, sizeof blip.id);
    HCRYPTPROV prov = 0;
    HCRYPTHASH hash = 0;
    if (CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        DWORD length = sizeof blip.id;
        if (CryptCreateHash(prov, CALG_MD5, 0, 0, &hash)) {
            if (CryptHashData(hash, bytes.data(), DWORD(bytes.size()), 0))
                CryptGetHashParam(hash, HP_HASHVAL, blip.id, &length, 0);
            CryptDestroyHash(hash);
        }
        CryptReleaseContext(prov, 0);
    }
    blip.tag = 0xFF;
    blip.data = std::move(bytes);
    return true;
}

namespace {
// Open records of the streams being built: the stream and where its length field is.
thread_local std::vector<std::pair<const std::vector<BYTE>*, size_t>> t_open;
} // namespace

// Each call needs its EndDrawingRecord on the same thread and the same vector object, which must
// not be moved in between: open records are found by the vector's address.
void BeginDrawingRecord(DWORD headerWord, DWORD length, std::vector<BYTE>& stream)
{
    biff::Body h;
    h.U16(headerWord & 0xFFFF).U16(headerWord >> 16).U32(length);
    stream.insert(stream.end(), h.b.begin(), h.b.end());
    // Length 0 means not known yet, so the place of the length field, the header's last four
    // bytes, is kept for the end. A given length is entered as -1, which lets EndDrawingRecord
    // close the record without changing it.
    t_open.emplace_back(&stream, length == 0 ? stream.size() - 4 : size_t(-1));
}

void EndDrawingRecord(std::vector<BYTE>& stream)
{
    // Searched from the newest, so nested records close from the inside out and several streams
    // can be built in turn. With no open record for the stream nothing happens.
    for (auto it = t_open.rbegin(); it != t_open.rend(); ++it)
        if (it->first == &stream) {
            const size_t at = it->second;
            if (at != size_t(-1) && at + 4 <= stream.size()) {
                // Kept as an offset, the place survives the vector's growth. A field at 4 in a
                // stream of 28 bytes gives 28 - 4 - 4 = 20.
                const DWORD length = DWORD(stream.size() - at - 4);
                for (int k = 0; k < 4; ++k)
                    stream[at + size_t(k)] = BYTE(length >> (8 * k));
            }
            // A reverse iterator's base is the element after it, so one step further is needed to
            // erase the entry itself.
            t_open.erase(std::next(it).base());
            return;
        }
}

void WriteBlipRecord(std::vector<BYTE>& stream, const BlipDescriptor& blip)
{
    // 17 is the 16-byte id and the tag byte that go before the picture's data. With the length
    // given, EndDrawingRecord only closes the entry.
    BeginDrawingRecord(DWORD(blip.header) | DWORD(blip.type) << 16, DWORD(blip.data.size() + 17), stream);
    stream.insert(stream.end(), blip.id, blip.id + 16);
    stream.push_back(blip.tag);
    stream.insert(stream.end(), blip.data.begin(), blip.data.end());
    EndDrawingRecord(stream);
}

struct CSExcelDrawingExport::Context {
    // The workbook is held by reference and must outlive the export.
    explicit Context(CSWorkbook& wb) : workbook(wb) {}
    CSWorkbook& workbook;
    // From the drawing layer's save: the drawing group's records other than its FDGG, and
    // each saved sheet's drawing container body with its drawing id.
    std::vector<BYTE> groupRest;
    struct Saved {
        std::vector<BYTE> body;
        DWORD dg = 0;
    };
    // By sheet index. A sheet without an entry has no saved shapes and gets a drawing only for its
    // comments.
    std::map<int, Saved> saved;
    // Highest drawing id in use. Sheets without a saved drawing take the ids after it, so
    // SaveSheets must have run before the first of them is written.
    DWORD lastDg = 0;
    ObjectTextMap texts;
    // Written drawings: id, shapes (the group shape included) and the last shape id.
    struct Written {
        DWORD dg, shapes, lastSpid;
    };
    std::vector<Written> written;
};

CSExcelDrawingExport::CSExcelDrawingExport(CSWorkbook& workbook) : m(std::make_unique<Context>(workbook))
{
}

// The caller releases the chart. Null unless the sheet is a chart sheet and its first object is a
// chart.
IQVChart* ChartSheetChart(CSDoc& sheet)
{
    STUB_sheet* stub = sheet.IsChartSheet() ? calcdraw::FindSheetStub(sheet) : nullptr;
    if (!stub || stub->Objects().items().empty())
        return nullptr;
    return calcdraw::GetDrawingChart(stub->Objects().items().front(), stub->Context());
}

// Defined here because deleting the Context needs its complete type.
CSExcelDrawingExport::~CSExcelDrawingExport() = default;

void CSExcelDrawingExport::SaveSheets(Host& host)
{
    // All texts are prepared in one pass before any sheet is written; WriteSheetDrawing only looks
    // them up.
    CollectObjectTexts(m->workbook, m->texts, host);
    std::vector<TPtr<qvo::I_root_group>> roots;
    std::vector<int> sheets;
    for (int i = 0; i < m->workbook.GetSheetCount(); ++i) {
        CSDoc* sheet = m->workbook.GetSheet(i);
        STUB_sheet* stub = sheet ? calcdraw::FindSheetStub(*sheet) : nullptr;
        // Chart sheets are left out of the save. The chart is asked for only to learn whether
        // there is one, and its reference is given back at once.
        if (IQVChart* chart = sheet ? ChartSheetChart(*sheet) : nullptr) {
            chart->Release();
            continue;
        }
        if (stub && HasObjects(*stub)) {
            // The two lists grow together: the container at place k + 1 of the save belongs to
            // sheets[k].
            roots.emplace_back(static_cast<qvo::I_root_group*>(stub));
            sheets.push_back(i);
        }
    }
    if (roots.empty())
        return;
    IStream* stream = nullptr;
    // TRUE makes the stream free its memory with its last reference, so the bytes are copied out
    // before the release.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream)
        return;
    // The Excel setting goes into a context of its own below the workbook's drawing context.
    qvo::ctx::c_ctx excel = qvo::ctx::c_ctx::sub_of(calcdraw::GetDrawingContext(m->workbook), qvo::ctx::level_view);
    excel.put_value(qvo::impex::escher::key_excel_flavour, LONG{1});
    const bool saved = qvo::impex::escher::save(excel, qvo::TComPtr<IStream>(stream), calcdraw::NewRootIterator(roots));
    std::vector<BYTE> bytes;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER end{};
    // The position at the end is the size; the second seek goes back for the read. Under 2 GiB the
    // size fits the ULONG that Read takes.
    if (saved && SUCCEEDED(stream->Seek(zero, STREAM_SEEK_END, &end)) && end.QuadPart < (ULONGLONG(1) << 31) &&
        SUCCEEDED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) {
        bytes.resize(size_t(end.QuadPart));
        ULONG got = 0;
        if (FAILED(stream->Read(bytes.data(), ULONG(bytes.size()), &got)) || got != bytes.size())
            bytes.clear();
    }
    stream->Release();
    // The drawing group, then one drawing a root, in order; anything else and no sheet gets one.
    std::vector<Rec> top;
    if (bytes.empty() || !Children(bytes, 0, bytes.size(), top) || top.size() != roots.size() + 1 ||
        top[0].type != kDggContainer)
        return;
    std::vector<Rec> group;
    if (!Children(bytes, top[0].Body(), top[0].End(), group))
        return;
    std::vector<BYTE> rest;
    // The save's FDGG is dropped because its counts would be wrong once notes are left out and
    // comments added; DrawingGroup writes a new one.
    for (const Rec& r : group)
        if (r.type != kDgg)
            rest.insert(rest.end(), bytes.begin() + std::ptrdiff_t(r.at), bytes.begin() + std::ptrdiff_t(r.End()));
    // Gathered aside and handed over only when every sheet has passed, so a failure halfway leaves
    // no sheet with saved shapes. Only lastDg may have risen by then, which just makes later ids
    // higher.
    std::map<int, Context::Saved> found;
    for (size_t i = 0; i < sheets.size(); ++i) {
        const Rec& d = top[i + 1];
        std::vector<Rec> inside;
        if (d.type != kDgContainer || !Children(bytes, d.Body(), d.End(), inside))
            return;
        Context::Saved s;
        s.body.assign(bytes.begin() + std::ptrdiff_t(d.Body()), bytes.begin() + std::ptrdiff_t(d.End()));
        // The drawing id is the FDG's instance: 0x0030 is drawing 3.
        for (const Rec& r : inside)
            if (r.type == kDg)
                s.dg = r.verInst >> 4;
        // Zero is left when the container has no FDG; shape ids could not be placed without it.
        if (s.dg == 0 || s.dg > 0xFFF)
            return;
        m->lastDg = std::max(m->lastDg, s.dg);
        found.emplace(sheets[i], std::move(s));
    }
    m->groupRest = std::move(rest);
    m->saved = std::move(found);
}

void CSExcelDrawingExport::CutDrawing(std::span<const BYTE> b, biff::StreamWriter& out,
                                      const std::function<void(int shape, bool textBox)>& client)
{
    // Start of the bytes not yet written. Containers' headers are not written on their own but go
    // out with the slice they fall into.
    size_t flush = 0;
    int shape = -1;
    // Records in order, containers entered: a stack of their ends.
    std::vector<size_t> ends{b.size()};
    size_t at = 0;
    while (at < b.size() && !ends.empty()) {
        if (at >= ends.back()) {
            ends.pop_back();
            continue;
        }
        Rec r;
        // On damage the walk stops, but the bytes not yet written still go out below.
        if (!ReadRec(b, at, ends.back(), r))
            break;
        // Entering means going on at the body with the container's end on the stack. A container
        // nested too deep is stepped over whole.
        if (r.Container() && ends.size() < 34) {
            ends.push_back(r.End());
            at = r.Body();
            continue;
        }
        // Starts at -1, so the drawing's own group shape is 0. An FSP comes before the client
        // records of its shape, so the number then names their owner.
        if (r.type == kFsp)
            ++shape;
        if (r.type == kClientData || r.type == kClientTextbox) {
            // The slice ends just behind the client record's header. With nothing written yet and
            // such a header at 100, it is 108 bytes long, the client's records follow, and the
            // next slice starts after the client record's body.
            out.Record(kMsoDrawing, b.subspan(flush, r.Body() - flush));
            flush = r.End();
            client(shape, r.type == kClientTextbox);
            // Whatever data a client record holds stays out: Excel keeps it in its own records.
        }
        at = r.End();
    }
    if (flush < b.size())
        out.Record(kMsoDrawing, b.subspan(flush));
}

void CSExcelDrawingExport::WriteSheetDrawing(biff::StreamWriter& out, int n, Host& host)
{
    CSDoc* sheet = m->workbook.GetSheet(n);
    if (!sheet)
        return;
    std::vector<Note> notes;
    int lastCol = 0, lastRow = 0;
    sheet->GetLastCell(lastCol, lastRow);
    sheet->EnumCells(0, 0, lastCol, lastRow, [&](CCCell* c, int col, int row) {
        const CSCommentData* comment = static_cast<CSCell*>(c)->GetComment();
        // At most 1022 comments, as the drawing's own group shape takes one place. The text is cut
        // so that its length fits the 16-bit count of a TXO.
        if (comment && notes.size() < kClusterShapes - 1)
            notes.push_back({col, row, comment->GetText().substr(0, 32767)});
        return true;
    });

    // The saved drawing's shapes matched with the objects; notes of the drawing layer are left
    // out (the cells' comments stand for them).
    STUB_sheet* stub = calcdraw::FindSheetStub(*sheet);
    // Indexed by shape number in record order, beginning with the group shape. An entry must be
    // added for each shape appended below, in the same order, or OBJ records end up at the wrong
    // shapes.
    std::vector<ShapeRef> refs{ShapeRef()};
    std::vector<BYTE> kept, patriarch;
    DWORD dg = 0, lastSpid = 0;
    const auto found = m->saved.find(n);
    if (found != m->saved.end() && stub) {
        dg = found->second.dg;
        const std::span<const BYTE> body = found->second.body;
        const qvo::ctx::c_ctx& c = stub->Context();
        std::vector<TPtr<qvo::I_base_object>> objects;
        Collect(TPtr<qvo::I_base_object_holder>(static_cast<qvo::I_root_group*>(stub)), objects);
        std::vector<Rec> inside, shapes;
        const Rec* spgr = nullptr;
        if (Children(body, 0, body.size(), inside))
            for (const Rec& r : inside)
                if (r.type == kSpgrContainer)
                    spgr = &r;
        const int total = spgr ? CountShapes(body, spgr->Body(), spgr->End()) : -1;
        // The one extra shape is the drawing's own. If the save made more or fewer shapes than
        // there are objects, matching by order would pair them wrongly, so all saved shapes are
        // given up and only comments are written.
        if (spgr && total == int(objects.size()) + 1 && Children(body, spgr->Body(), spgr->End(), shapes) &&
            !shapes.empty() && shapes[0].type == kSpContainer) {
            patriarch.assign(body.begin() + std::ptrdiff_t(shapes[0].at), body.begin() + std::ptrdiff_t(shapes[0].End()));
            size_t next = 0;
            for (size_t i = 1; i < shapes.size(); ++i) {
                // The number of objects this child stands for: 1 for a single shape, 4 for a group
                // of three. `next` moves on by it even for a note that is left out, which keeps
                // the later shapes in step.
                const int count = CountShapes(body, shapes[i].Body(), shapes[i].End());
                const bool note = count == 1 && next < objects.size() && IsNote(objects[next], c);
                if (!note && count > 0) {
                    if (shapes[i].type == kSpgrContainer) {
                        const std::vector<BYTE> group = WithGroupClientData(body, shapes[i], 0);
                        kept.insert(kept.end(), group.begin(), group.end());
                    } else {
                        kept.insert(kept.end(), body.begin() + std::ptrdiff_t(shapes[i].at),
                                    body.begin() + std::ptrdiff_t(shapes[i].End()));
                    }
                    for (int k = 0; k < count; ++k)
                        refs.push_back({objects[next + size_t(k)], -1});
                }
                next += size_t(std::max(count, 0));
            }
            // The highest shape id the save gave, in the drawing's cluster.
            std::function<void(size_t, size_t, int)> scan = [&](size_t at, size_t end, int depth) {
                std::vector<Rec> list;
                if (depth > 32 || !Children(body, at, end, list))
                    return;
                for (const Rec& r : list)
                    if (r.type == kFsp && r.length >= 8)
                        lastSpid = std::max(lastSpid, U32At(body, r.Body()));
                    else if (r.Container())
                        scan(r.Body(), r.End(), depth + 1);
            };
            // The ids of notes left out count too, so a comment's new id cannot repeat one from
            // the save.
            scan(spgr->Body(), spgr->End(), 0);
        } else {
            refs.resize(1);
        }
    }
    if (refs.size() == 1 && notes.empty())
        return;
    // A saved sheet keeps its id even when its shapes could not be matched.
    if (dg == 0)
        dg = ++m->lastDg;
    // Each drawing owns 1024 shape ids starting here: drawing 3 has 3072 to 4095.
    const DWORD base = dg << 10;
    // Objects go before comments: with 1000 shapes, the group shape included, only the first 23
    // comments stay.
    if (refs.size() + notes.size() > kClusterShapes)
        notes.resize(kClusterShapes > refs.size() ? kClusterShapes - refs.size() : 0);
    // With no saved shapes the group shape is made here, with an empty rectangle and the drawing's
    // first id. Its 40 bytes are the rectangle's header and 16 bytes, then the FSP's header and 8
    // bytes; flags 0x005 mark a group that is the drawing's topmost.
    if (patriarch.empty()) {
        biff::Body own;
        Header(own, 0x000F, kSpContainer, 8 + 16 + 8 + 8);
        Header(own, 0x0001, 0xF009, 16);
        own.U32(0).U32(0).U32(0).U32(0);
        Header(own, 0x0002, kFsp, 8);
        own.U32(base).U32(0x005);
        patriarch = own.b;
        lastSpid = base;
    }
    lastSpid = std::max(lastSpid, base);
    // Each comment: a hidden text box beside its cell.
    biff::Body noteShapes;
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& note = notes[i];
        constexpr size_t kOpt = 3 * 6;
        // The whole shape with its own header, 92 bytes, so the header states 84. A property added
        // below must be counted in kOpt, at six bytes each.
        constexpr size_t kShape = 8 + 8 + 8 + 8 + kOpt + 8 + 18 + 8 + 8;
        Header(noteShapes, 0x000F, kSpContainer, kShape - 8);
        // 202 is the text box shape; flags 0xA00 say that it has an anchor and a shape type.
        Header(noteShapes, (202u << 4) | 0x2, kFsp, 8);
        noteShapes.U32(++lastSpid).U32(0xA00);
        Header(noteShapes, (3u << 4) | 0x3, 0xF00B, kOpt);
        noteShapes.U16(0x0080).U32(0);          // the text's id
        noteShapes.U16(0x0181).U32(0x08000050); // the tooltip background
        noteShapes.U16(0x03BF).U32(0x00020002); // hidden until shown
        Header(noteShapes, 0x0000, 0xF010, 18);
        // The two corners as column, offset, row, offset, held within 256 columns and 65536 rows.
        // A comment in column 2, row 0 gets columns 3 to 5 and rows 0 to 4.
        noteShapes.U16(3)
            .U16(unsigned(std::min(note.col + 1, 255)))
            .U16(0)
            .U16(unsigned(std::max(note.row - 1, 0)))
            .U16(0)
            .U16(unsigned(std::min(note.col + 3, 255)))
            .U16(0)
            .U16(unsigned(std::min(note.row + 4, 65535)))
            .U16(0);
        // The empty client records mark where CutDrawing breaks off for the OBJ and the TXO.
        Header(noteShapes, 0x0000, kClientData, 0);
        Header(noteShapes, 0x0000, kClientTextbox, 0);
        refs.push_back({TPtr<qvo::I_base_object>(), int(i)});
    }
    const size_t spgrLength = patriarch.size() + kept.size() + noteShapes.b.size();
    biff::Body drawing;
    // Besides the shapes, the container holds the whole FDG (16 bytes) and the header of the group
    // container (8).
    Header(drawing, 0x000F, kDgContainer, 16 + 8 + spgrLength);
    Header(drawing, unsigned(dg << 4), kDg, 8);
    drawing.U32(DWORD(refs.size())).U32(lastSpid);
    Header(drawing, 0x000F, kSpgrContainer, spgrLength);
    drawing.Raw(patriarch).Raw(kept).Raw(noteShapes.b);

    // Cut around the client records: each shape's OBJ after its client data, a chart's
    // substream after its OBJ, a text's TXO after its client text box; NOTE records last.
    const qvo::ctx::c_ctx c = stub ? stub->Context() : calcdraw::GetDrawingContext(m->workbook);
    CutDrawing(drawing.b, out, [&](int shape, bool textBox) {
        // Shape 0 is the drawing's own group shape, which has no OBJ.
        if (shape <= 0 || size_t(shape) >= refs.size())
            return;
        const ShapeRef& ref = refs[size_t(shape)];
        // The shape number serves as object id, unique within the sheet; the NOTE records below
        // refer to it.
        const unsigned id = unsigned(shape);
        if (ref.note >= 0) {
            if (!textBox) {
                biff::Body obj;
                // The common part with type 0x19, a note, in 18 bytes, then the note part in 22
                // bytes, then the empty part that ends an OBJ.
                obj.U16(0x0015).U16(18).U16(0x19).U16(id).U16(0).U32(0).U32(0).U32(0);
                obj.U16(0x000D).U16(22).U32(0).U32(0).U32(0).U32(0).U16(0).U32(0);
                obj.U16(0).U16(0);
                out.Record(kObj, obj.b);
            } else {
                // One format for the whole text: a run at 0 and the closing one at the text's
                // length.
                const std::u16string& text = notes[size_t(ref.note)].text;
                WriteText(out, 0x0212, text, biff::Body().U16(0).U16(0).U32(0).U16(unsigned(text.size())).U16(0).U32(0).b);
            }
            return;
        }
        // Asked for anew at each client record, so every call holds its own reference and gives it
        // back at the end.
        IQVChart* chart = ref.object ? calcdraw::GetDrawingChart(ref.object, c) : nullptr;
        if (!textBox) {
            biff::Body obj;
            // Groups 0, charts 5, any other drawing object 0x1E.
            const unsigned type = chart ? 0x05 : query<qvo::I_group>(ref.object) ? 0x00 : 0x1E;
            obj.U16(0x0015).U16(18).U16(type).U16(id).U16(0x6011).U32(0).U32(0).U32(0);
            obj.U16(0).U16(0);
            out.Record(kObj, obj.b);
            if (chart) {
                TPtr<qvo::I_anchor> a = query<qvo::I_anchor>(ref.object);
                host.WriteEmbeddedChart(out, chart, a ? qvo::zoo::rect::normalised(a->get_rect(c)) : qvo::DRect{});
            }
        } else {
            // Null when the object's text was empty or could not be prepared; the text box then
            // gets a TXO without text.
            const CSExcelObjectText* text = m->texts.Find(ref.object);
            // Locked text with the box's alignments (vertical: 1 top, 2 middle, 3 bottom).
            if (text)
                WriteText(out, 0x0400 | (text->halign << 1) | ((text->valign + 1) << 4), text->text, text->runs);
            else
                WriteText(out, 0x0422, {}, {});
        }
        if (chart)
            chart->Release();
    });
    // Comments are the last entries of refs, so their ids are counted from its end: with the group
    // shape, two objects and three comments, refs has 6 entries and the ids are 3, 4 and 5.
    for (size_t i = 0; i < notes.size(); ++i)
        out.Record(kNote, biff::Body()
                              .U16(unsigned(notes[i].row))
                              .U16(unsigned(notes[i].col))
                              .U16(0)
                              .U16(unsigned(refs.size() - notes.size() + i))
                              .U16(0) // no author
                              .U8(0)
                              .U8(0)
                              .b);
    // Noted only for a sheet that really got a drawing; the early returns above leave no trace in
    // the group's counts.
    m->written.push_back({dg, DWORD(refs.size()), lastSpid});
}

std::vector<BYTE> CSExcelDrawingExport::DrawingGroup() const
{
    // Without a written drawing there is no group at all, even if the save left records for one.
    if (m->written.empty())
        return {};
    std::vector<Context::Written> list = m->written;
    // Ids need not rise with the sheets: a sheet with comments only, between saved drawings 1 and
    // 2, has id 3, which gives the order 1, 3, 2.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.dg < b.dg; });
    DWORD shapes = 0, spidMax = 0;
    for (const Context::Written& w : list) {
        shapes += w.shapes;
        spidMax = std::max(spidMax, w.lastSpid);
    }
    biff::Body dgg;
    // The cluster count is stored one higher than the number of entries that follow, and the first
    // value lies above every shape id used.
    dgg.U32(spidMax + 1).U32(DWORD(list.size() + 1)).U32(shapes).U32(DWORD(list.size()));
    // One cluster per drawing, with the number of ids used up in it: a last id of 3077 in drawing
    // 3 gives 3077 - 3072 + 1 = 6.
    for (const Context::Written& w : list)
        dgg.U32(w.dg).U32(w.lastSpid - (w.dg << 10) + 1);
    biff::Body group;
    // The body is the new FDGG with its header, then what the save had in the group besides its
    // own.
    Header(group, 0x000F, kDggContainer, 8 + dgg.b.size() + m->groupRest.size());
    Header(group, 0x0000, kDgg, dgg.b.size());
    group.Raw(dgg.b).Raw(m->groupRest);
    return group.b;
}
