/*
 * Saves the drawing objects of a workbook's sheets as one byte stream and reads them back, with
 * chart images carried in separate records. Reading those records only queues commands on the
 * workbook's holder; LoadDrawings then loads the objects, runs the queue against the resulting
 * node map and last reconnects cell comments with their notes. Chart records must therefore be
 * read before LoadDrawings is called. Saving and loading both list the sheets' roots through
 * SheetRoots, which keeps the two walks in the same order. Failures surface as MFC archive or
 * memory exceptions.
 */
#include "apps/qvcalc/drawing/DrawingStorage.h"

#include "apps/qvcalc/drawing/ChartImage.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvo/objects/DeepIteration.h"
#include "libs/qvow/impex/Escher.h"
#include "libs/qvow/zoo/OleObject.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Exceptions.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <cstring>
#include <memory>

using namespace qvo;

// The sheet is kept as a plain pointer and must outlive the queued command; the block is taken
// over by move.
CSDGSIEChartDataSource::CSDGSIEChartDataSource(CSDoc* sheet, DWORD objectId, std::vector<BYTE> block)
    : m_sheet(sheet), m_objectId(objectId), m_block(std::move(block))
{
}

CSDGSIEChartDataSource::~CSDGSIEChartDataSource() = default;

int CSDGSIEChartDataSource::Execute(const ctx::c_ctx& ctx, impex::I_node_map* map)
{
    if (m_block.empty() || !m_sheet)
        return -1;
    if (!map)
        return -2;
    TPtr<I_node> node = map->find_node(ctx, m_objectId);
    if (!node)
        return -3;
    TPtr<I_base_object> object = query<I_base_object>(node);
    if (!calcdraw::GetDrawingOleObject(object, ctx))
        return -4;
    // The chart comes with a reference, given back below before the result is turned into a code.
    IQVChart* chart = calcdraw::GetDrawingChart(object, ctx);
    if (!chart)
        return -5;
    const int loaded = calcdraw::LoadChartImage(chart, m_sheet->GetWorkbookDocument(), m_block);
    chart->Release();
    return loaded ? 0 : -6;
}

namespace calcdraw {

namespace {

// Low byte first: 580 (0x0244) goes out as 44 02.
void Put16(std::vector<BYTE>& out, WORD v)
{
    out.push_back(BYTE(v));
    out.push_back(BYTE(v >> 8));
}

void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

// The caller must have checked that four bytes exist from at onwards. Each byte is widened before
// its shift, because a byte of 0x80 or more shifted by 24 as an int would reach the sign bit.
DWORD Get32(std::span<const BYTE> b, size_t at)
{
    return DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24;
}

[[noreturn]] void Damaged()
{
    AfxThrowArchiveException(CArchiveException::endOfFile);
}

// A clone has the same groups but starts at the first one, wherever the source stands. current may
// be called only while is_done is false, since it indexes the vector unchecked.
class RootIterator final : public impex::escher::root_iterator {
public:
    explicit RootIterator(std::vector<TPtr<I_root_group>> groups) : m_groups(std::move(groups)) {}
    impex::escher::root_iterator* clone() const override { return new RootIterator(m_groups); }
    void reset() override { m_at = 0; }
    void next() override { ++m_at; }
    bool is_done() const override { return m_at >= m_groups.size(); }
    void current(TPtr<I_root_group>& out) const override { out = m_groups[m_at]; }

private:
    std::vector<TPtr<I_root_group>> m_groups;
    size_t m_at = 0;
};

// Releases the stream on every way out, also when one of the exceptions below passes through.
struct StreamHolder {
    IStream* p = nullptr;
    ~StreamHolder()
    {
        if (p)
            p->Release();
    }
};

// Sheets without a stub add no entry, so a position in the result need not equal the sheet's
// index.
std::vector<TPtr<I_root_group>> SheetRoots(CSWorkbook& workbook)
{
    std::vector<TPtr<I_root_group>> roots;
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (CSDoc* sheet = workbook.GetSheet(i))
            if (STUB_sheet* stub = GetSheetStub(*sheet))
                roots.emplace_back(static_cast<I_root_group*>(stub));
    return roots;
}

} // namespace

std::vector<BYTE> WriteChartDataSourceRecords(CSDoc& sheet)
{
    std::vector<BYTE> out;
    STUB_sheet* stub = FindSheetStub(sheet);
    if (!stub || stub->count() == 0)
        return out;
    const ctx::c_ctx& c = stub->Context();
    std::unique_ptr<object_iterator> it(
        iterate_deep(TPtr<I_base_object_holder>(static_cast<I_root_group*>(stub)), false));
    for (; it && !it->is_done(); it->next()) {
        TPtr<I_base_object> object = it->current();
        IQVChart* chart = GetDrawingChart(object, c);
        if (!chart)
            continue;
        const std::vector<BYTE> image = SaveChartImage(chart, 5);
        chart->Release();
        if (image.empty())
            continue;
        // The length field counts the id and size fields too: an image of 100 bytes gives length
        // 108 and a record of 116 bytes with its header.
        Put16(out, 0);
        Put16(out, kChartRecordType);
        Put32(out, DWORD(8 + image.size()));
        // Loading finds the chart by this id alone, through the node map.
        Put32(out, impex::identity_of(query<I_entity>(object)));
        Put32(out, DWORD(image.size()));
        out.insert(out.end(), image.begin(), image.end());
    }
    return out;
}

int ReadChartDataSourceRecords(CSDoc& sheet, std::span<const BYTE> bytes)
{
    CSWorkbook* wb = sheet.GetWorkbookDocument();
    CSDrawingContext* holder = wb ? GetDrawingHolder(*wb) : nullptr;
    int made = 0;
    size_t at = 0;
    // at never passes the end, so the subtraction cannot wrap. Fewer than 8 bytes left end the
    // loop quietly, without an error.
    while (bytes.size() - at >= 8) {
        const WORD type = WORD(bytes[at + 2] | (bytes[at + 3] << 8));
        if (type != kChartRecordType)
            break;
        const DWORD length = Get32(bytes, at + 4);
        at += 8;
        // Comparing with the bytes left avoids a sum that could overflow. The lower bound
        // guarantees the id and the count, and keeps length - 8 from wrapping in the next check.
        if (length > bytes.size() - at || length < 8)
            Damaged();
        const DWORD id = Get32(bytes, at), n = Get32(bytes, at + 4);
        if (n > length - 8)
            Damaged();
        // Without a workbook the records are still checked and stepped over, but nothing is
        // queued.
        if (id != 0 && n != 0 && holder) {
            std::vector<BYTE> block(bytes.begin() + std::ptrdiff_t(at + 8), bytes.begin() + std::ptrdiff_t(at + 8 + n));
            holder->commands.Push(std::make_unique<CSDGSIEChartDataSource>(&sheet, id, std::move(block)));
            ++made;
        }
        // Steps by the record's length, not by n: with length 20 and n 10, the 2 spare bytes are
        // passed over.
        at += length;
    }
    return made;
}

std::vector<BYTE> SaveDrawings(CSWorkbook& workbook)
{
    std::vector<TPtr<I_root_group>> roots;
    bool any = false;
    for (int i = 0; i < workbook.GetSheetCount(); ++i)
        if (CSDoc* sheet = workbook.GetSheet(i))
            if (STUB_sheet* stub = FindSheetStub(*sheet))
                any = any || stub->count() > 0;
    // Leaves before a stream or a drawing context is made.
    if (!any)
        return {};
    roots = SheetRoots(workbook);
    StreamHolder stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream.p)))
        AfxThrowMemoryException();
    const ctx::c_ctx c = GetDrawingContext(workbook);
    if (!impex::escher::save(c, TComPtr<IStream>(stream.p), calcdraw::NewRootIterator(roots)))
        AfxThrowArchiveException(CArchiveException::genericException);
    STATSTG st{};
    stream.p->Stat(&st, STATFLAG_NONAME);
    std::vector<BYTE> out(size_t(st.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    // Saving leaves the position behind the last byte written, so reading needs the rewind. A
    // short read counts as a failure.
    stream.p->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (!out.empty() && (FAILED(stream.p->Read(out.data(), ULONG(out.size()), &got)) || got != out.size()))
        AfxThrowArchiveException(CArchiveException::genericException);
    return out;
}

void LoadDrawings(CSWorkbook& workbook, std::span<const BYTE> bytes)
{
    CSDrawingContext* holder = GetDrawingHolder(workbook);
    if (bytes.empty() || !holder) {
        // Commands left in the queue would otherwise run against the node map of a later load.
        if (holder)
            holder->commands.Clear();
        return;
    }
    StreamHolder stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream.p)))
        AfxThrowMemoryException();
    ULONG written = 0;
    stream.p->Write(bytes.data(), ULONG(bytes.size()), &written);
    LARGE_INTEGER zero{};
    stream.p->Seek(zero, STREAM_SEEK_SET, nullptr);
    const ctx::c_ctx c = holder->ctx;
    TPtr<impex::I_node_map> map =
        impex::escher::load(c, TComPtr<IStream>(stream.p), calcdraw::NewRootIterator(SheetRoots(workbook)));
    if (!map) {
        holder->commands.Clear();
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    // Both steps find objects by stored ids that only this map resolves, so they run before it is
    // released.
    holder->commands.RunAll(c, map.get());
    BindCommentNotes(workbook, c, map.get());
}

void BindCommentNotes(CSWorkbook& workbook, const ctx::c_ctx& c, impex::I_node_map* map)
{
    for (int i = 0; i < workbook.GetSheetCount(); ++i) {
        CSDoc* sheet = workbook.GetSheet(i);
        STUB_sheet* stub = sheet ? FindSheetStub(*sheet) : nullptr;
        if (!stub)
            continue;
        int cols = 0, rows = 0;
        sheet->GetLastCell(cols, rows);
        sheet->EnumCells(0, 0, cols, rows, [&](CCCell* cell, int, int) {
            CSCommentData* record = static_cast<CSCell*>(cell)->GetComment();
            if (!record || !record->GetStoredNoteId())
                return true;
            TPtr<I_base_object> note = query<I_base_object>(map->find_node(c, record->GetStoredNoteId()));
            // Cleared before the checks below, so an id that leads to no usable note is not tried
            // again.
            record->SetStoredNoteId(0);
            // A note that belongs to another sheet's stub is not attached.
            if (!note || stub->index_of(c, note) < 0)
                return true;
            // The note is the cell's again, hidden as a comment where the file put it.
            TPtr<I_properties> p = query<I_properties>(note);
            if (!p)
                return true;
            // The link is made in both directions: the note gets its key and a plain pointer to
            // the comment record, while the stub and the record remember the note by that key.
            p->set_property(c, prop_comment, c_variant::make<LONG>(1));
            p->set_property(c, prop_comment_key, c_variant::make<ULONG>(CommentKeyOf(note)));
            p->set_property(c, prop_cell_comment, c_variant::make<void*>(record));
            stub->RememberNote(CommentKeyOf(note), note);
            record->SetNote(CommentKeyOf(note));
            return true;
        });
    }
}

} // namespace calcdraw

// The qualified name makes the body look names up inside calcdraw, where RootIterator is visible.
qvo::impex::escher::root_iterator* calcdraw::NewRootIterator(std::vector<TPtr<I_root_group>> groups)
{
    return new RootIterator(std::move(groups));
}
