// The import's sheet objects: comments with their notes, and embedded objects where their
// legacy shapes stand.
#include "apps/qvcalc/xlsx/XlsxImportInternal.h"

namespace xlsximport {

namespace {

bool StringToStorage(std::span<const std::uint8_t> bytes, ILockBytes*& lock, IStorage*& storage)
{
    lock = nullptr;
    storage = nullptr;
    if (bytes.size() >= (512u << 20) || FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lock)))
        return false;
    ULONG written = 0;
    if (FAILED(lock->WriteAt(ULARGE_INTEGER{}, bytes.data(), ULONG(bytes.size()), &written)) ||
        written != bytes.size() ||
        FAILED(StgOpenStorageOnILockBytes(lock, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED,
                                          nullptr, 0, &storage))) {
        if (storage)
            storage->Release();
        lock->Release();
        lock = nullptr;
        storage = nullptr;
        return false;
    }
    return true;
}

// The legacy drawing's shape "_x0000_s<id>" (its spid, else its id); null when the part has none.
const dgxio::DrawingBuddy* LegacyShape(const dgxio::DrawingPart* part, std::uint32_t shapeId)
{
    if (!part || !part->drawings || shapeId > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        return nullptr;
    const auto& keys = part->drawings->buddy_keys;
    const auto found = keys.find(dgxio::vml_shape_id(std::int32_t(shapeId)));
    return found != keys.end() ? found->second : nullptr;
}

// The Anchor text of the legacy shape's client data, empty when it has no anchor.
std::string LegacyAnchorText(const dgxio::DrawingPart* part, std::uint32_t shapeId)
{
    const dgxio::DrawingBuddy* buddy = LegacyShape(part, shapeId);
    const xmlbind::impl::A_CT_base* data = buddy ? buddy->client_data : nullptr;
    if (!data || data->type_id() != msox::office::excel::C_CT_ClientData::k_type_id)
        return {};
    const auto* client = static_cast<const msox::office::excel::C_CT_ClientData*>(data);
    for (std::uint32_t i = 0; i < client->count(); ++i)
        if (const xmlbind::impl::A_string_element* anchor = client->kind(i) == 2 ? client->Anchor_at(i) : nullptr)
            if (const xmlbind::opt_string text = anchor->get_value(); text.has())
                return qvwin::ToUtf8(text.value);
    return {};
}

// The relationship id of the picture a legacy shape shows (its imagedata's), empty when the
// shape or its picture is not there.
std::u16string LegacyImageRelId(const dgxio::DrawingPart* part, std::uint32_t shapeId)
{
    const dgxio::DrawingBuddy* buddy = LegacyShape(part, shapeId);
    return buddy && buddy->shape && buddy->shape->picture ? buddy->shape->picture->relationship : std::u16string();
}

// The line a legacy shape strokes its frame with (stroked, strokecolor, strokeweight; 0.75 pt
// when it gives no weight); false when the shape is not stroked or not there.
bool LegacyFrame(const dgxio::DrawingPart* part, std::uint32_t shapeId, COLORREF& colour, double& points)
{
    const dgxio::DrawingBuddy* buddy = LegacyShape(part, shapeId);
    const dgxio::ShapeOutline* line = buddy && buddy->shape ? buddy->shape->outline : nullptr;
    if (!line || line->kind.value_or(-1) != 1)
        return false;
    colour = RGB(0, 0, 0);
    if (line->colour) {
        const dgxio::color::RGBA c = line->colour->Resolve(dgxio::color::SchemeRef());
        colour = RGB(BYTE(std::lround(c.r * 255)), BYTE(std::lround(c.g * 255)), BYTE(std::lround(c.b * 255)));
    }
    points = line->width.value_or(0.75);
    return points > 0;
}

// An enhanced metafile from a picture part; null for another kind of picture or a damaged one.
HENHMETAFILE EnhMetaFileOfPart(pkgzip::Part* part)
{
    xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
    if (!stream || stream->size() < 88 || stream->size() > (std::size_t(64) << 20))
        return nullptr;
    const auto bytes = stream->content();
    // An EMF starts with its header record (type 1) and carries " EMF" at byte 40.
    if (bytes[0] != 1 || bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0 || bytes[40] != ' ' || bytes[41] != 'E' ||
        bytes[42] != 'M' || bytes[43] != 'F')
        return nullptr;
    return SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
}

} // namespace

// Comments by cell with their runs; each note shape of the legacy drawing whose cell has a
// comment (its ref text exactly) becomes the comment's note at the shape's anchor.
void Reader::ReadComments(pkgzip::Part* sheetPart, CSDoc& sheet)
{
    auto* rel = sheetPart ? FirstOfSuffix(sheetPart->relationships(), u"comments") : nullptr;
    auto* comments = rel ? static_cast<sml::C_CT_Comments*>(Load(rel->target_part(), msox::ids::sml::CT_Comments))
                         : nullptr;
    auto* list = comments ? comments->get_commentList() : nullptr;
    std::map<std::u16string, std::pair<CSCell*, std::vector<TextRun>>> byRef;
    for (std::uint32_t i = 0; list && i < list->comment_count(); ++i) {
        auto* comment = list->comment_at(i);
        int col = 0, row = 0;
        if (!comment->get_ref().has() || !CSParseCellName(comment->get_ref().value, col, row) || col > 255 ||
            row > 65535)
            continue;
        CSCell* cell = sheet.GetOrCreateCell(WORD(row), BYTE(col));
        if (!cell)
            continue;
        std::vector<TextRun> runs = comment->get_text() ? ReadRichTextRuns(*comment->get_text()) : std::vector<TextRun>();
        std::u16string text;
        for (const TextRun& run : runs)
            text += run.text;
        auto data = std::make_unique<CSCommentData>(cell);
        data->SetText(text);
        cell->SetComment(std::move(data));
        byRef.emplace(comment->get_ref().value, std::make_pair(cell, std::move(runs)));
    }
    auto* vmlRel = byRef.empty() ? nullptr : FirstOfSuffix(sheetPart->relationships(), u"vmlDrawing");
    xmlbind::stream_ptr stream = vmlRel && vmlRel->target_part() ? vmlRel->target_part()->stream() : nullptr;
    STUB_sheet* stub = stream ? calcdraw::GetSheetStub(sheet) : nullptr;
    if (!stub)
        return;
    const auto bytes = stream->content();
    const qvo::ctx::c_ctx c = stub->Context();
    // A note without an anchor (as openpyxl writes them) gets the place the program gives a
    // new note, beside its cell, and is placed again when its cell's note is shown.
    auto besideCell = [&](int col, int row) {
        const double x = double(sheet.ColumnSpanWidth(std::min(col + 1, 255), 0, false)) + 20;
        const double y = std::max(0.0, double(sheet.RowSpanHeight(row, 0, false)) - 20);
        return qvo::DRect{x, y, x + 100, y + 100};
    };
    for (const LegacyNote& note : ReadLegacyNotes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
        if (note.row < 0 || note.col < 0 || note.col > 255 || note.row > 65535)
            continue;
        std::u16string ref;
        for (int n = note.col + 1; n > 0; n = (n - 1) / 26)
            ref.insert(ref.begin(), char16_t(u'A' + (n - 1) % 26));
        for (char ch : std::to_string(note.row + 1))
            ref += char16_t(ch);
        auto found = byRef.find(ref);
        if (found == byRef.end())
            continue;
        CSCell* cell = found->second.first;
        qvo::DRect rect = besideCell(note.col, note.row);
        if (note.anchored)
            rect = {double(sheet.ColumnSpanWidth(note.anchor[0], 0, false) + note.anchor[1]),
                    double(sheet.RowSpanHeight(note.anchor[2], 0, false) + note.anchor[3]),
                    double(sheet.ColumnSpanWidth(note.anchor[4], 0, false) + note.anchor[5]),
                    double(sheet.RowSpanHeight(note.anchor[6], 0, false) + note.anchor[7])};
        const std::u16string text = cell->GetComment()->GetText();
        qvo::TPtr<qvo::I_the_object> made = calcdraw::CreateCommentNote(*stub, c, rect, text.c_str());
        if (!made)
            continue;
        if (qvo::TPtr<qvo::zoo::text::I_text_item> item =
                qvo::query<qvo::zoo::text::I_text_item>(made->find_decorator(c, u"text")))
            if (qvo::smart_pointer<qvo::arg::I_buff> rtf = RichTextOfRuns(c, found->second.second))
                item->set_rich_text(c, rtf);
        cell->GetComment()->SetNote(calcdraw::CommentKeyOf(qvo::query<qvo::I_base_object>(made)));
        cell->GetComment()->SetReposition(!note.anchored);
        if (qvo::TPtr<qvo::I_properties> p = qvo::query<qvo::I_properties>(made))
            p->set_property(c, calcdraw::prop_cell_comment, qvo::c_variant::make<void*>(cell->GetComment()));
        byRef.erase(found);
    }
}

// An object of a class of this suite's registry, loaded from its storage (which the item
// copies) and started as an object of the sheet's drawing layer. The ProgID must name a
// registered class and the storage must be of that class: nothing else is started.
bool Reader::StartEmbeddedObject(CSDoc& sheet, const std::u16string& progId, IStorage* storage, const CRect& rect)
{
    CLSID clsid{}, stored{};
    if (progId.empty() || FAILED(CLSIDFromProgID(progId.c_str(), &clsid)) ||
        FAILED(ReadClassStg(storage, &stored)) || stored != clsid)
        return false;
    STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
    if (!stub)
        return false;
    const qvo::ctx::c_ctx c = stub->Context();
    qvo::zoo::ole::I_client_item* item = calcdraw::CreateWorkbookClientItem(c);
    if (!item->create_stored_item_link(clsid, storage) || !item->com_object()) {
        calcdraw::DiscardWorkbookClientItem(c, item);
        return false;
    }
    item->init(c);
    const qvo::DRect at{double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
    if (!calcdraw::CreateItemObject(*stub, at, item)) {
        calcdraw::DiscardWorkbookClientItem(c, item);
        return false;
    }
    return true;
}

// The embedded objects, where their legacy shapes' anchors put them: one of this suite's
// classes starts; any other keeps its storage as it came (no foreign server runs here, so
// the object shows its frame).
void Reader::ReadEmbeddedObjects(sml::C_CT_Worksheet* ws, CSDoc& sheet, int n, pkgzip::Part* sheetPart)
{
    auto* objects = ws->get_oleObjects();
    if (!objects || !sheetPart)
        return;
    // The legacy drawing's shapes, whose client data anchor the objects, in a scope of
    // their own that frees them when the objects are placed.
    dgxio::ScopeRef vmlScope;
    dgxio::DrawingPart* vml = nullptr;
    // Its part too, whose relationships name the shapes' pictures.
    pkgzip::Part* vmlPart = nullptr;
    if (auto* legacy = ws->get_legacyDrawing(); legacy && legacy->get_id().has())
        if (auto* rel = sheetPart->relationships().by_id(legacy->get_id().value);
            rel && rel->mode() == pkgzip::target_mode::internal && rel->target_part()) {
            vmlPart = rel->target_part();
            vmlScope = dgxio::create_scope(nullptr, r.io, dgxio::ImagesRef());
            vml = vmlScope ? vmlScope->factory()->create_drawing_part(vmlScope.get(), rel->target_part()) : nullptr;
            if (vml)
                dgxio::read_vml_part(*vml);
        }
    for (std::uint32_t i = 0; i < objects->oleObject_count(); ++i) {
        auto* entry = objects->oleObject_at(i);
        if (!entry->get_id().has())
            continue;
        auto* rel = sheetPart->relationships().by_id(entry->get_id().value);
        if (!rel || rel->mode() != pkgzip::target_mode::internal || !rel->target_part())
            continue;
        xmlbind::stream_ptr stream = rel->target_part()->stream();
        if (!stream || stream->size() == 0)
            continue;
        IStorage* storage = nullptr;
        ILockBytes* lock = nullptr;
        if (!StringToStorage(stream->content(), lock, storage))
            continue;
        CRect rect(0, 0, 96, 96);
        int anchor[8];
        if (entry->get_shapeId().has() &&
            ParseLegacyAnchor(LegacyAnchorText(vml, entry->get_shapeId().value), anchor))
            rect = CRect(int(sheet.ColumnSpanWidth(anchor[0], 0, false)) + anchor[1],
                         int(sheet.RowSpanHeight(anchor[2], 0, false)) + anchor[3],
                         int(sheet.ColumnSpanWidth(anchor[4], 0, false)) + anchor[5],
                         int(sheet.RowSpanHeight(anchor[6], 0, false)) + anchor[7]);
        if (StartEmbeddedObject(sheet, entry->get_progId().has() ? entry->get_progId().value : std::u16string(),
                                storage, rect)) {
            storage->Release();
            lock->Release();
            continue;
        }
        auto* item = new CSCntrItem(BYTE(n));
        item->PlaceAtRect(&sheet, rect);
        // No server draws it here: it shows the picture its file keeps of it (the object's
        // own, else its legacy shape's).
        auto picturePart = [](pkgzip::Part* from, const std::u16string& id) -> pkgzip::Part* {
            pkgzip::Relationship* link = from && !id.empty() ? from->relationships().by_id(id) : nullptr;
            return link && link->mode() == pkgzip::target_mode::internal ? link->target_part() : nullptr;
        };
        HENHMETAFILE preview = nullptr;
        if (auto* properties = entry->get_objectPr(); properties && properties->get_id().has())
            preview = EnhMetaFileOfPart(picturePart(sheetPart, properties->get_id().value));
        if (!preview && entry->get_shapeId().has())
            preview = EnhMetaFileOfPart(
                picturePart(vmlPart, LegacyImageRelId(vml, entry->get_shapeId().value)));
        item->SetPreview(preview);
        if (entry->get_progId().has())
            item->SetFileProgId(entry->get_progId().value);
        COLORREF frame = 0;
        double frameWidth = 0;
        if (entry->get_shapeId().has() && LegacyFrame(vml, entry->get_shapeId().value, frame, frameWidth))
            item->SetFrame(frame, frameWidth);
        auto* holder = new CQVOleRectItem(r.workbook, item);
        holder->m_lpLockBytes = lock;
        holder->m_lpStorage = storage;
    }
}

void Reader::ReadSheetObjects()
{
    for (const SheetObjects& o : objectsLater) {
        if (o.part)
            ReadSheetDrawing(r, *o.ws, *o.sheet, *o.part);
        ReadComments(o.part, *o.sheet);
        ReadEmbeddedObjects(o.ws, *o.sheet, o.n, o.part);
        ReadFormControls(o.ws, *o.sheet, o.part);
    }
    objectsLater.clear();
}

} // namespace xlsximport
