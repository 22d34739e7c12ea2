// The document stream of the native file ("Contents"), version 288.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/CaptionDlgs.h"
#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/NativeRecords.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/pagefx/background/PageBackground.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfc/MemFile.h"
#include "platform/com/Guid.h"
#include "platform/com/StgApi.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace wnative;

namespace {

// The frames a file keeps: those in which long notes go on at later pages' feet are layout
// only, made again when the pages are laid out.
std::vector<CFrame*> StoredFrames(const CWDocument& doc)
{
    std::vector<CFrame*> out;
    for (CFrame* f : doc.frames)
        if (std::find(doc.noteContinuations.begin(), doc.noteContinuations.end(), f) == doc.noteContinuations.end())
            out.push_back(f);
    return out;
}

constexpr SHORT CurrentVersion = 288;
constexpr SHORT OlderVersion = 281;
// The older form stores the first 23 words of the page format.
constexpr int OlderFormatWords = 23;
constexpr const char16_t* NewDataStream = u"NEWDATASTREAM";
// Tag 1 of the older form: alternative flag and label settings, 23 page-format words, 80
// reserved bytes, the sheet settings.
constexpr UINT NewDataRecordSize = 228;
// The record of what table cells' texts hold beside their own records (tables in cells, text
// effects, date codes): the per-body "PageFX" parts cover the document's bodies only. Written
// only when a cell holds such an object; readers that do not know the tag pass over it.
constexpr UINT CellObjectsTag = 0x4C4C4543; // "CELL"
constexpr UINT SectionMarker = 0x0BABA000;
// Bits of the word after the section marker (older writers leave it 0, older readers skip it):
// the first-page, odd and even headers and footers keep their own heights.
constexpr UINT OwnHeaderHeightsBit = 1;
constexpr UINT IdsNewerVersion = 14600;
constexpr UINT IdsTakeAsText = 14629;
constexpr UINT IdsDefaultTextStyle = 14729;
// i32 start, u8 flag, six i32 indices, 97-byte page format, 156-byte block.
constexpr ULONGLONG SectionRecordSize = 4 + 1 + 24 + PageFormat::StoredSize + 156;

constexpr UINT IdsReadingProgress = 14809;
constexpr UINT IdsWritingProgress = 14864;
constexpr double ReadingSteps = 15, WritingSteps = 16;

// The status-bar progress of reading or writing the native file. The clipboard document shows
// none. A display begun inside a Hold stays until the Hold ends, so that the streams beside the
// document stream count in it too.
class NativeProgress {
public:
    NativeProgress(const CWDocument& doc, UINT caption, double range)
    {
        CWCustomFrameData* frame = IsClipboardDocument(&doc) ? nullptr : GetCustomFrameData();
        if (!frame)
            return;
        if (frame->IsProgressShown()) {
            // Ours from an outer step goes on; someone else's is left alone.
            if (s_frame == frame)
                m_frame = frame;
            return;
        }
        frame->BeginProgressRes(caption, range);
        if (!frame->IsProgressShown())
            return;
        m_frame = s_frame = frame;
        m_owner = true;
    }
    ~NativeProgress()
    {
        if (m_owner && s_holds == 0)
            End();
    }
    NativeProgress(const NativeProgress&) = delete;
    NativeProgress& operator=(const NativeProgress&) = delete;

    void Set(int position)
    {
        if (m_frame && s_frame == m_frame)
            m_frame->SetProgress(position);
    }

    class Hold {
    public:
        Hold() { ++s_holds; }
        ~Hold()
        {
            if (--s_holds == 0)
                End();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        void Set(int position)
        {
            if (s_frame)
                s_frame->SetProgress(position);
        }
    };

private:
    static void End()
    {
        if (s_frame && s_frame == GetCustomFrameData())
            s_frame->EndProgress();
        s_frame = nullptr;
    }
    static inline CWCustomFrameData* s_frame = nullptr;
    static inline int s_holds = 0;
    CWCustomFrameData* m_frame = nullptr;
    bool m_owner = false;
};

// After a read, the document's first view counts the pages it now has and places its caret.
void RefreshFirstView(CWDocument& doc)
{
    if (IsClipboardDocument(&doc))
        return;
    POSITION at = doc.GetFirstViewPosition();
    if (auto* view = at ? dynamic_cast<CWView*>(doc.GetNextView(at)) : nullptr) {
        view->InvalidateView();
        view->UpdateCaret(FALSE);
    }
}

// Whether the file has a "UserStorage", where some files keep their document stream.
bool HasUserStorage(IStorage* root)
{
    IStorage* user = nullptr;
    if (FAILED(root->OpenStorage(u"UserStorage", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &user)) || !user)
        return false;
    user->Release();
    return true;
}

// The document stream in "UserStorage" / "QZ", when that stream is there and not empty.
void LoadUserStorage(CWDocument& doc)
{
    IStorage* user = nullptr;
    if (FAILED(doc.m_lpRootStg->OpenStorage(u"UserStorage", nullptr,
                                            STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED, nullptr, 0, &user)) &&
        FAILED(doc.m_lpRootStg->OpenStorage(u"UserStorage", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &user)))
        return;
    struct Release {
        IStorage* s;
        ~Release() { s->Release(); }
    } release{user};
    COleStreamFile file;
    CFileException fe;
    if (!file.OpenStream(user, u"QZ", STGM_READ | STGM_SHARE_EXCLUSIVE, &fe))
        return;
    if (file.GetLength() > 0) {
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = &doc;
        ar.m_strFileName = doc.GetPathName().IsEmpty() ? CString(doc.sourcePath) : doc.GetPathName();
        doc.Serialize(ar);
        ar.Close();
    }
    file.Close();
}

void WriteHead(CArchive& ar, const StyleHead& h)
{
    char16_t name[32] = {};
    std::copy(std::begin(h.name), std::end(h.name), name);
    ar.Write(name, sizeof name);
    ar << h.type << BYTE(0) << h.code;
}

// The older form: a 32-byte name in the ANSI code page.
void WriteHeadAnsi(CArchive& ar, const StyleHead& h)
{
    char name[32] = {};
    const std::string ansi = qvwin::ToAnsi(h.Name());
    std::copy_n(ansi.begin(), std::min<size_t>(ansi.size(), 31), name);
    ar.Write(name, sizeof name);
    ar << h.type << BYTE(0) << h.code;
}

void ReadHeadAnsi(CArchive& ar, StyleHead& h)
{
    char name[33] = {};
    ar.EnsureRead(name, 32);
    h.SetName(qvwin::FromAnsi(name));
    BYTE pad = 0;
    ar >> h.type >> pad >> h.code;
}

void ReadHead(CArchive& ar, StyleHead& h)
{
    ar.EnsureRead(h.name, sizeof h.name);
    h.name[31] = 0;
    BYTE pad = 0;
    ar >> h.type >> pad >> h.code;
}

INT ReadCount(CArchive& ar, ULONGLONG minimumSize)
{
    INT n = 0;
    ar >> n;
    CheckCount(ar, n, minimumSize);
    return n;
}

void WriteSection(CArchive& ar, const SectionRecord& s, const std::vector<CTextBody*>& bodies)
{
    ar << s.start << s.sharesHeaders;
    for (CTextBody* b : s.headerFooter) {
        auto it = std::find(bodies.begin(), bodies.end(), b);
        ar << INT(it == bodies.end() ? 0 : it - bodies.begin());
    }
    s.format.Write(ar);
    ar << s.alternative;
    for (INT v : s.labelSettings)
        ar << v;
    for (INT v : s.labelFormat.w)
        ar << v;
    for (INT v : s.sheetSettings)
        ar << v;
}

void ReadSection(CArchive& ar, SectionRecord& s, std::array<INT, 6>& bodyIndex)
{
    ar >> s.start >> s.sharesHeaders;
    for (INT& i : bodyIndex)
        ar >> i;
    s.format.Read(ar);
    ar >> s.alternative;
    for (INT& v : s.labelSettings)
        ar >> v;
    for (INT& v : s.labelFormat.w)
        ar >> v;
    for (INT& v : s.sheetSettings)
        ar >> v;
}

// The automatic-caption settings: kept by the caption options once they exist.
// The automatic captions: the switch, then per entry (pictures, objects, tables, as the
// automatic-caption dialog lists them) its placement, label, switch, name flag and number style.
void WriteCaptionSettings(CArchive& ar)
{
    const CWOptions& o = CWOptions::Get();
    ar << INT(o.m_bAutoCaption);
    for (int e = 0; e < 3; ++e) {
        const size_t set = size_t(CWDlgAutoCaption::SetOfEntry(e));
        const CWOptions::CaptionSet& c = o.m_captionSets[set];
        ar << c.placement << CString(c.label) << INT(o.m_bAutoCaptionKind[set]) << INT(c.useName) << c.style;
    }
}

// They replace the program's settings once all of them were read.
void ReadCaptionSettings(CArchive& ar)
{
    CWOptions& o = CWOptions::Get();
    INT master = 0;
    ar >> master;
    std::array<CWOptions::CaptionSet, 3> sets = o.m_captionSets;
    std::array<BOOL, 3> kinds = o.m_bAutoCaptionKind;
    for (int e = 0; e < 3; ++e) {
        const size_t set = size_t(CWDlgAutoCaption::SetOfEntry(e));
        CWOptions::CaptionSet& c = sets[set];
        CString label;
        INT automatic = 0, useName = 0;
        ar >> c.placement >> label >> automatic >> useName >> c.style;
        c.label = label.GetString();
        c.useName = useName != 0;
        kinds[set] = automatic != 0;
    }
    o.m_bAutoCaption = master != 0;
    o.m_captionSets = sets;
    o.m_bAutoCaptionKind = kinds;
}

// The per-body "PageFX" part of the older form: date codes as one ANSI string with its zero.
void WriteExtensionList281(CArchive& ar, const CTextBody& body)
{
    int count = 0;
    for (int i = 0; i < body.fields.GetCount(); ++i) {
        const BYTE k = body.fields[i]->m_nKind;
        if (k == GField::DateTime || k == GField::FieldMSG || k == GField::Table || k == GField::PageFX)
            ++count;
    }
    ar << count;
    for (int i = 0; i < body.fields.GetCount(); ++i) {
        GField* f = body.fields[i];
        switch (f->m_nKind) {
        case GField::DateTime: {
            std::string bytes = qvwin::ToAnsi(static_cast<const GDateTime*>(f)->m_strPicture.View());
            bytes += '\0';
            ar << BYTE(GField::DateTime) << UINT(bytes.size());
            ar.Write(bytes.data(), UINT(bytes.size()));
            ar << i;
            break;
        }
        case GField::FieldMSG: ar << BYTE(GField::FieldMSG); break;
        case GField::Table:
            static_cast<const GFieldTable*>(f)->StoreRecord(ar, TRUE);
            ar << i;
            break;
        case GField::PageFX:
            // The same record as the current form: its field-list place holds a caption.
            static_cast<GPageFX*>(f)->StoreRecord(ar);
            ar << i;
            break;
        default: break;
        }
    }
}

// The cells' texts of the body's tables (and of tables in those cells) in code-page runs, as
// their records will write them: the runs' new character sets are font styles too.
void AlignCellTextRuns(CTextBody& body, int depth)
{
    if (depth > 64)
        return;
    for (int i = 0; i < body.fields.GetCount(); ++i) {
        GField* f = body.fields[i];
        if (f->m_nKind != GField::Table)
            continue;
        auto* part = static_cast<GFieldTable*>(f);
        if (part->m_nFirstRow != 0 || !part->m_pTable)
            continue;
        for (TableRow* row : part->m_pTable->m_rows)
            for (CTableItem* item : row->m_items) {
                if (item->m_nKind != CTableItem::RealCell)
                    continue;
                CTableCellContent* content = static_cast<CTableItemCell*>(item)->GetContent();
                if (CTextBody* cell = content ? content->GetBody() : nullptr) {
                    (void)AnsiTextByRuns(*cell);
                    AlignCellTextRuns(*cell, depth + 1);
                }
            }
    }
}

// Calls visit for the text of every real cell of the body's tables, each cell's text before
// the tables in it: a reader that makes those tables when visiting the cell meets them next.
template <class Visit>
void ForEachCellText(CTextBody& body, Visit& visit, int depth = 0)
{
    if (depth > 64)
        return;
    for (int i = 0; i < body.fields.GetCount(); ++i) {
        GField* f = body.fields[i];
        if (f->m_nKind != GField::Table)
            continue;
        auto* part = static_cast<GFieldTable*>(f);
        if (part->m_nFirstRow != 0 || !part->m_pTable)
            continue;
        for (TableRow* row : part->m_pTable->m_rows)
            for (CTableItem* item : row->m_items) {
                if (item->m_nKind != CTableItem::RealCell)
                    continue;
                CTableCellContent* content = static_cast<CTableItemCell*>(item)->GetContent();
                if (CTextBody* cell = content ? content->GetBody() : nullptr) {
                    visit(*cell);
                    ForEachCellText(*cell, visit, depth + 1);
                }
            }
    }
}

// The body holds an object whose data its record leaves to the "PageFX" part.
bool HasExtensionObjects(const CTextBody& body)
{
    for (int i = 0; i < body.fields.GetCount(); ++i) {
        const BYTE k = body.fields[i]->m_nKind;
        if (k == GField::DateTime || k == GField::PageFX || k == GField::Table)
            return true;
    }
    return false;
}

} // namespace

void CWDocument::SaveToStorage(CObject* pObject)
{
    // The switch lasts for this one save, however it ends.
    const bool older = writeVersion == OlderVersion && !pObject;
    struct ClearSwitch {
        ~ClearSwitch() { CWDocument::writeVersion = 0; }
    } clearSwitch;
    NativeProgress::Hold progress;
    if (!pObject && m_lpRootStg) {
        CLSID id{};
        if (SUCCEEDED(CLSIDFromString(u"{379CA680-093A-11CF-85AA-00608CF6711A}", &id)))
            WriteClassStg(m_lpRootStg, id);
    }
    CQVDoc::SaveToStorage(pObject);
    if (pObject || !m_lpRootStg)
        return;
    // The inline objects whose data the body records cannot hold, then the page background.
    {
        COleStreamFile file;
        CFileException fe;
        if (!file.CreateStream(m_lpRootStg, u"PageFX", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &fe))
            throw new CFileException(fe.m_cause, fe.m_lOsError);
        CArchive ar(&file, CArchive::store);
        for (CTextBody* b : bodies) {
            if (older)
                WriteExtensionList281(ar, *b);
            else
                fieldlist::WriteExtensionList(ar, *b);
        }
        GetPageBackground().Serialize(ar);
        ar.Close();
        file.Close();
    }
    WriteNewData(older);
    // The drawing objects beside the text; their anchors in the bodies name them by node. The
    // older form has none.
    if (!older && !wdraw::SaveDrawings(*this, m_lpRootStg))
        AfxThrowArchiveException(CArchiveException::genericException, GetPathName());
    m_lpRootStg->Commit(0);
    progress.Set(int(WritingSteps) - 1);
}

void CWDocument::WriteNewData(bool older)
{
    COleStreamFile file;
    CFileException fe;
    if (!file.CreateStream(m_lpRootStg, NewDataStream, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, &fe))
        throw new CFileException(fe.m_cause, fe.m_lOsError);
    CArchive ar(&file, CArchive::store);
    if (older) {
        // One record: the first section's label sheet in the older layout.
        const SectionRecord& s = sections[0];
        ar << UINT(1) << UINT(NewDataRecordSize);
        ar << s.alternative;
        for (INT v : s.labelSettings)
            ar << v;
        for (int k = 0; k < OlderFormatWords; ++k)
            ar << s.labelFormat.w[k];
        const BYTE zeros[80] = {};
        ar.Write(zeros, sizeof zeros);
        for (INT v : s.sheetSettings)
            ar << v;
    } else {
        // Every cell's "PageFX" part, in the order ForEachCellText visits the cells.
        CMemFile memory;
        bool any = false;
        {
            CArchive cells(&memory, CArchive::store);
            auto write = [&](CTextBody& cell) {
                any = any || HasExtensionObjects(cell);
                fieldlist::WriteExtensionList(cells, cell);
            };
            for (CTextBody* b : bodies)
                if (b)
                    ForEachCellText(*b, write);
            cells.Close();
        }
        if (any) {
            std::vector<BYTE> bytes(size_t(memory.GetLength()));
            memory.SeekToBegin();
            if (!bytes.empty() && memory.Read(bytes.data(), UINT(bytes.size())) != bytes.size())
                AfxThrowArchiveException(CArchiveException::genericException, GetPathName());
            ar << CellObjectsTag << UINT(bytes.size());
            ar.Write(bytes.data(), UINT(bytes.size()));
        }
    }
    ar.Close();
    file.Close();
}

// The objects of the cells' texts from their record, as LoadPageFx takes those of the bodies.
void CWDocument::LoadCellObjects(std::vector<BYTE>& record)
{
    CMemFile memory(record.data(), UINT(record.size()));
    CArchive ar(&memory, CArchive::load);
    ar.m_strFileName = GetPathName();
    std::vector<CTextBody*> cells;
    auto read = [&](CTextBody& cell) {
        fieldlist::ReadExtensionList(ar, cell, FALSE);
        cells.push_back(&cell);
    };
    ++loadDepth;
    try {
        for (CTextBody* b : bodies)
            if (b)
                ForEachCellText(*b, read);
    } catch (...) {
        --loadDepth;
        throw;
    }
    --loadDepth;
    // Inner tables first, so that the tables around them place their cells last.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it)
        for (int k = 0; k < (*it)->fields.GetCount(); ++k)
            if ((*it)->fields[k]->m_nKind == GField::Table)
                static_cast<GFieldTable*>((*it)->fields[k])->UpdateLayout();
    for (CTextBody* b : bodies)
        for (int k = 0; b && k < b->fields.GetCount(); ++k)
            if (b->fields[k]->m_nKind == GField::Table)
                static_cast<GFieldTable*>(b->fields[k])->UpdateLayout();
}

void CWDocument::LoadNewData()
{
    COleStreamFile file;
    CFileException fe;
    if (!m_lpRootStg || !file.OpenStream(m_lpRootStg, NewDataStream, STGM_READ | STGM_SHARE_EXCLUSIVE, &fe))
        return;
    CArchive ar(&file, CArchive::load);
    ar.m_strFileName = GetPathName();
    for (;;) {
        if (BytesLeft(ar) < 4)
            break;
        UINT tag = 0, length = 0;
        ar >> tag;
        if (BytesLeft(ar) < 4)
            Damaged(ar);
        ar >> length;
        // The record within the stream, read as bytes and taken apart field by field.
        if (ULONGLONG(length) > BytesLeft(ar))
            Damaged(ar);
        std::vector<BYTE> body(length);
        if (length)
            ar.EnsureRead(body.data(), length);
        if (tag == CellObjectsTag && loadedVersion != OlderVersion) {
            LoadCellObjects(body);
            continue;
        }
        if (tag != 1 || sections.empty())
            continue;
        size_t at = 0;
        auto next = [&](INT& v) {
            if (at + 4 <= body.size())
                v = INT(UINT(body[at]) | UINT(body[at + 1]) << 8 | UINT(body[at + 2]) << 16 | UINT(body[at + 3]) << 24);
            at += 4;
        };
        SectionRecord& s = sections[0];
        next(s.alternative);
        for (INT& v : s.labelSettings)
            next(v);
        if (loadedVersion == OlderVersion) {
            for (int k = 0; k < OlderFormatWords; ++k)
                next(s.labelFormat.w[k]);
            // 60 reserved bytes and 20 more, then at most the sheet settings' 28 bytes.
            at += 80;
            for (INT& v : s.sheetSettings)
                next(v);
            if (s.LabelColumns() == 1 && s.LabelRows() == 1)
                s.LabelColumns() = s.LabelRows() = 0x7FFFFFFF;
        } else {
            for (INT& v : s.labelFormat.w)
                next(v);
            for (INT& v : s.sheetSettings)
                next(v);
        }
    }
}

void CWDocument::ResetAfterFailedLoad()
{
    ResetContents();
    // The first section gets the permanent header and footer bodies back.
    SectionRecord first = SectionRecord::MakeDefault();
    for (size_t k = 0; k < 6 && k + 1 < bodies.size(); ++k)
        first.headerFooter[k] = bodies[k + 1];
    sections.assign(1, first);
}

void CWDocument::LoadFromStorage()
{
    NativeProgress::Hold progress;
    // Some files keep their document stream in "UserStorage" and leave "Contents" empty.
    bool contents = !m_lpRootStg;
    if (m_lpRootStg) {
        COleStreamFile file;
        CFileException fe;
        if (file.OpenStream(m_lpRootStg, u"Contents", STGM_READ | STGM_SHARE_EXCLUSIVE, &fe)) {
            contents = file.GetLength() > 0;
            file.Close();
        } else if (!HasUserStorage(m_lpRootStg)) {
            // A compound file holding neither is no document (or its directory is damaged):
            // refused, rather than shown or printed as an empty one.
            AfxThrowArchiveException(CArchiveException::badIndex, GetPathName().IsEmpty() ? CString(sourcePath)
                                                                                        : GetPathName());
        }
    }
    if (contents)
        CQVDoc::LoadFromStorage();
    else
        LoadUserStorage(*this);
    ReattachOleObjects();
    // The oldest form keeps nothing beside its document stream.
    if (loadedVersion < OlderVersion)
        return;
    LoadPageFx();
    try {
        LoadNewData();
    } catch (...) {
        ResetAfterFailedLoad();
        throw;
    }
    if (loadedVersion == OlderVersion)
        return;
    // The drawing objects, bound to their anchors; then each page takes its objects in their
    // stacking order once the text is laid out.
    unboundAnchors = 0;
    int unbound = 0;
    bool any = false;
    if (!wdraw::LoadDrawings(*this, m_lpRootStg, unbound, any)) {
        ResetAfterFailedLoad();
        AfxThrowArchiveException(CArchiveException::badSchema, GetPathName());
    }
    unboundAnchors = unbound;
    if (any) {
        LayoutAllBodies();
        wdraw::AttachAnchorsToPages(*this);
    }
}

void CWDocument::ReattachOleObjects()
{
    for (CTextBody* body : bodies) {
        if (!body)
            continue;
        int first = -1;
        for (int k = 0; k < body->fields.GetCount(); ++k) {
            GField* field = body->fields[k];
            auto* ole = field->m_nKind == GField::Ole ? dynamic_cast<GOle*>(field) : nullptr;
            if (!ole)
                continue;
            // The stored size is what the object had when saved; its item may have changed since.
            ole->Update();
            if (first < 0 || ole->m_nPos < first)
                first = ole->m_nPos;
        }
        if (first >= 0)
            body->ReformatRange(first, body->GetTextLength() - 1, TRUE, FALSE, TRUE);
    }
}

void CWDocument::LoadPageFx()
{
    COleStreamFile file;
    CFileException fe;
    // A file without the stream has no objects in it.
    if (!m_lpRootStg || !file.OpenStream(m_lpRootStg, u"PageFX", STGM_READ | STGM_SHARE_EXCLUSIVE, &fe))
        return;
    if (file.GetLength() == 0)
        return;
    CArchive ar(&file, CArchive::load);
    ar.m_strFileName = GetPathName();
    ++loadDepth;
    try {
        for (CTextBody* b : bodies)
            fieldlist::ReadExtensionList(ar, *b, loadedVersion == OlderVersion ? TRUE : FALSE);
    } catch (...) {
        --loadDepth;
        ResetAfterFailedLoad();
        throw;
    }
    --loadDepth;
    for (CTextBody* b : bodies)
        for (int k = 0; k < b->fields.GetCount(); ++k)
            if (b->fields[k]->m_nKind == GField::Table)
                static_cast<GFieldTable*>(b->fields[k])->UpdateLayout();
    // The page background closes the stream; files from before it have none. Both forms write
    // the whole record, so it is read whole.
    CPageBackground& background = GetPageBackground();
    background.m_nLegacy = 0;
    try {
        background.Serialize(ar);
    } catch (CException* e) {
        e->Delete();
        background.SetDefaultState();
    }
    GetBackgroundImage(background);
    POSITION pos = GetFirstViewPosition();
    while (pos)
        if (auto* view = dynamic_cast<CWView*>(GetNextView(pos))) {
            view->OnPageBackgroundLoaded();
            break;
        }
}

void CWDocument::Serialize(CArchive& ar)
{
    if (ar.IsStoring() && writeVersion == OlderVersion) {
        // The body texts' character sets may change: one byte a character needs a code page.
        Store281(ar);
        return;
    }
    if (ar.IsStoring()) {
        ar << BYTE('Q') << BYTE('Z') << CurrentVersion;
        CQVDoc::Serialize(ar);
        NativeProgress progress(*this, IdsWritingProgress, WritingSteps);
        progress.Set(2);
        for (LONGLONG t : times)
            ar << t;
        for (INT w : timeWords)
            ar << w;
        ar << SectionMarker << UINT(ownHeaderHeights ? OwnHeaderHeightsBit : 0) << INT(sections.size());
        for (const SectionRecord& s : sections)
            WriteSection(ar, s, bodies);
        progress.Set(3);
        ar << INT(fontStyles.size());
        for (const FontStyleEntry& e : fontStyles) {
            WriteHead(ar, e);
            e.value.Store(ar);
        }
        ar << INT(paraStyles.size());
        for (const ParaStyleEntry& e : paraStyles) {
            WriteHead(ar, e);
            e.value.Store(ar);
        }
        ar << INT(namedStyles.size());
        for (const NamedStyleEntry& e : namedStyles) {
            WriteHead(ar, e);
            ar << e.font << e.para;
        }
        ar << INT(listStyles.size());
        for (const ListStyleEntry& e : listStyles) {
            WriteHead(ar, e);
            e.value.Store(ar);
        }
        progress.Set(4);
        ar << INT(bodies.size());
        for (size_t i = 0; i < bodies.size(); ++i) {
            WriteBody(ar, *bodies[i]);
            if (i == 0)
                progress.Set(12);
        }
        progress.Set(13);
        const std::vector<CFrame*> stored = StoredFrames(*this);
        ar << INT(stored.size());
        for (CFrame* f : stored)
            WriteFrame(ar, *f, *this, stored);
        progress.Set(14);
        WriteCaptionSettings(ar);
        progress.Set(15);
        return;
    }

    // A read error names the file being opened.
    if (ar.m_strFileName.IsEmpty())
        ar.m_strFileName = GetPathName().IsEmpty() ? CString(sourcePath) : GetPathName();
    BYTE magic[2] = {};
    ar.EnsureRead(magic, 2);
    if (magic[0] != 'Q' || magic[1] != 'Z') {
        ResetContents();
        if (AfxMessageBox(IdsTakeAsText, MB_YESNO) != IDYES)
            AfxThrowUserException();
        // The whole file as UTF-16: printable units and paragraph ends survive.
        NativeProgress progress(*this, IdsReadingProgress, 100);
        CFile* file = ar.GetFile();
        ar.Flush();
        file->SeekToBegin();
        std::u16string text;
        char16_t unit = 0;
        while (file->Read(&unit, 2) == 2)
            if (unit > 31 || unit == 13)
                text += unit;
        progress.Set(50);
        // In the document's default text style, when it has one.
        CTextBody* main = GetMainBody();
        CString styleName;
        if (styleName.LoadString(IdsDefaultTextStyle) && !styleName.IsEmpty())
            for (size_t i = 0; i < fontStyles.size(); ++i)
                if (lstrcmpiW(std::u16string(fontStyles[i].Name()).c_str(), styleName.GetString()) == 0) {
                    main->charRuns[0].style = SHORT(i);
                    main->charRuns[0].named = 0;
                    break;
                }
        main->InsertText(0, text, nullptr, FALSE);
        progress.Set(100);
        return;
    }
    SHORT version = 0;
    ar >> version;
    if (version > CurrentVersion) {
        AfxMessageBox(IdsNewerVersion);
        AfxThrowUserException();
    }
    if (version < OlderVersion) {
        LoadOldest(ar);
        RefreshFirstView(*this);
        return;
    }
    // The status bar's progress belongs to this document's view while it reads.
    if (!IsClipboardDocument(this)) {
        POSITION at = GetFirstViewPosition();
        auto* view = at ? dynamic_cast<CWView*>(GetNextView(at)) : nullptr;
        if (CWCustomFrameData* frame = view ? GetCustomFrameData() : nullptr)
            frame->SetActiveView(view);
    }
    const bool old = version < CurrentVersion;
    loadedVersion = old ? OlderVersion : CurrentVersion;
    ownHeaderHeights = 0;
    noteSeparatorRoom = 0;
    noteContinuationRule = 0;
    noteContinuations.clear();
    ResetSharedLinkTable();
    ++loadDepth;
    try {
        CQVDoc::Serialize(ar);
        NativeProgress progress(*this, IdsReadingProgress, ReadingSteps);
        progress.Set(2);
        std::vector<std::array<INT, 6>> headerIndex;
        if (old) {
            // Six words: the low halves of the four times, then the two words; the first
            // section's page format; 220 reserved bytes.
            for (LONGLONG& t : times) {
                INT low = 0;
                ar >> low;
                t = low;
            }
            for (INT& w : timeWords)
                ar >> w;
            SectionRecord first = SectionRecord::MakeDefault();
            for (size_t k = 0; k < 6 && k + 1 < bodies.size(); ++k)
                first.headerFooter[k] = bodies[k + 1];
            for (int k = 0; k < OlderFormatWords; ++k)
                ar >> first.format.w[k];
            sections.assign(1, first);
            BYTE reserved[220];
            ar.EnsureRead(reserved, sizeof reserved);
        } else {
            for (LONGLONG& t : times)
                ar >> t;
            for (INT& w : timeWords)
                ar >> w;
            // The section block, or (older writers) one page format in its place.
            ar.Flush();
            UINT marker = 0;
            CFile* file = ar.GetFile();
            const UINT got = file->Read(&marker, 4);
            if (got == 4 && marker == SectionMarker) {
                UINT layoutBits = 0;
                ar >> layoutBits;
                // Before the bodies and frames: their layout on reading depends on it.
                ownHeaderHeights = (layoutBits & OwnHeaderHeightsBit) ? 1 : 0;
                const INT n = ReadCount(ar, SectionRecordSize);
                if (n < 1)
                    Damaged(ar);
                std::vector<SectionRecord> fresh(static_cast<size_t>(n));
                headerIndex.resize(size_t(n));
                for (INT i = 0; i < n; ++i)
                    ReadSection(ar, fresh[size_t(i)], headerIndex[size_t(i)]);
                sections = std::move(fresh);
            } else {
                file->Seek(-LONGLONG(got), CFile::current);
                sections.resize(1);
                sections[0].format.Read(ar);
            }
        }
        // The paper code follows the stored size; the printer settings are taken again.
        for (SectionRecord& s : sections) {
            s.Effective().SetPaperIndexFromSize();
            s.Effective().w[22] = 1;
        }
        progress.Set(3);
        GetMainBody()->pendingActive = 0;
        activeBody = GetMainBody();
        const ULONGLONG head = old ? 36 : 68;
        auto readTable = [&](auto& table, ULONGLONG minimum, auto readValue) {
            const INT n = ReadCount(ar, minimum);
            std::remove_reference_t<decltype(table)> fresh(static_cast<size_t>(n));
            for (auto& e : fresh) {
                if (old)
                    ReadHeadAnsi(ar, e);
                else
                    ReadHead(ar, e);
                readValue(e);
            }
            table = std::move(fresh);
        };
        readTable(fontStyles, head, [&](FontStyleEntry& e) {
            if (old)
                e.value.LoadAnsi(ar);
            else
                e.value.Load(ar);
        });
        readTable(paraStyles, head + GParaStyle::StoredSize, [&](ParaStyleEntry& e) { e.value.Load(ar); });
        readTable(namedStyles, head + 8, [&](NamedStyleEntry& e) { ar >> e.font >> e.para; });
        readTable(listStyles, head, [&](ListStyleEntry& e) {
            if (old)
                e.value.LoadAnsi(ar);
            else
                e.value.Load(ar);
        });
        for (const NamedStyleEntry& e : namedStyles)
            if (e.font < -1 || e.font >= INT(fontStyles.size()) || e.para < -1 || e.para >= INT(paraStyles.size()))
                Damaged(ar);
        progress.Set(4);

        const INT bodyCount = ReadCount(ar, 40);
        if (bodyCount < 7)
            Damaged(ar);
        std::vector<std::pair<CFrame*, FrameLinks>> anchored;
        for (INT i = 0; i < bodyCount; ++i) {
            if (i >= GetBodyCount())
                bodies.push_back(new CTextBody(this, CTextBody::FrameBody));
            if (old)
                ReadBody281(ar, *bodies[size_t(i)], anchored);
            else
                ReadBody(ar, *bodies[size_t(i)], anchored);
            if (i == 0)
                progress.Set(12);
        }
        auto bodyAt = [&](INT index) -> CTextBody* {
            if (index == NoIndex)
                return nullptr;
            if (index < 0 || index >= bodyCount)
                Damaged(ar);
            return bodies[size_t(index)];
        };
        for (size_t s = 0; s < headerIndex.size(); ++s)
            for (int k = 0; k < 6; ++k)
                sections[s].headerFooter[size_t(k)] = bodyAt(headerIndex[s][size_t(k)]);
        for (SectionRecord& s : sections)
            if (s.start < 0 || s.start >= GetMainBody()->GetTextLength())
                Damaged(ar);
        progress.Set(13);

        const INT frameCount = ReadCount(ar, 164);
        if (frameCount < 7)
            Damaged(ar);
        std::vector<FrameLinks> links(static_cast<size_t>(frameCount));
        for (INT i = 0; i < frameCount; ++i) {
            if (i >= INT(frames.size())) {
                auto* f = new CFrame;
                f->owned = 1;
                frames.push_back(f);
            }
            CFrame* f = frames[size_t(i)];
            f->next = nullptr;
            links[size_t(i)] = ReadFrame(ar, *f);
            f->document = this;
        }
        while (INT(frames.size()) > frameCount) {
            UnregisterPage(frames.back()->serial);
            RemoveFrameAt(INT(frames.size()) - 1);
        }
        // References between frames: indices in the list the frame belongs to.
        auto frameIn = [&](const std::vector<CFrame*>& list, INT index) -> CFrame* {
            if (index == NoIndex)
                return nullptr;
            if (index < 0 || index >= INT(list.size()))
                Damaged(ar);
            return list[size_t(index)];
        };
        for (INT i = 0; i < frameCount; ++i) {
            CFrame* f = frames[size_t(i)];
            const FrameLinks& l = links[size_t(i)];
            f->anchorBody = bodyAt(l.anchor);
            f->contentBody = bodyAt(l.content);
            f->next = frameIn(frames, l.next);
            if (f->hAnchor == 5)
                f->hRef = reinterpret_cast<LONG_PTR>(frameIn(frames, l.hRef));
            else
                f->hRef = l.hRef;
            if (f->vAnchor == 9 || f->vAnchor == 10 || f->vAnchor == 14)
                f->vRef = reinterpret_cast<LONG_PTR>(frameIn(frames, l.vRef));
            else
                f->vRef = l.vRef;
        }
        for (auto& [f, l] : anchored) {
            std::vector<CFrame*> list(f->anchorBody->anchoredFrames.GetData(),
                                      f->anchorBody->anchoredFrames.GetData() + f->anchorBody->anchoredFrames.GetCount());
            f->contentBody = bodyAt(l.content);
            f->next = frameIn(list, l.next);
            f->hRef = f->hAnchor == 5 ? reinterpret_cast<LONG_PTR>(frameIn(list, l.hRef)) : l.hRef;
            f->vRef = (f->vAnchor == 9 || f->vAnchor == 10 || f->vAnchor == 14)
                          ? reinterpret_cast<LONG_PTR>(frameIn(list, l.vRef))
                          : l.vRef;
            if (f->contentBody && (l.content > 0 || (old && l.content == 0)))
                f->contentBody->firstFrame = f;
        }
        // A chain that loops would never end a walk over it, nor would frames placed below
        // each other in a ring.
        for (CFrame* f : frames) {
            int steps = 0;
            for (CFrame* g = f; g; g = g->next)
                if (++steps > frameCount)
                    Damaged(ar);
            steps = 0;
            for (CFrame* g = f; g && (g->vAnchor == 9 || g->vAnchor == 10 || g->vAnchor == 14);
                 g = reinterpret_cast<CFrame*>(g->vRef))
                if (++steps > frameCount)
                    Damaged(ar);
        }
        for (INT i = 0; i < frameCount; ++i) {
            CFrame* f = frames[size_t(i)];
            // A footnote's text shows through its one page-level frame.
            if (i == 0 || (f->contentBody && f->contentBody->kind >= 1 && f->contentBody->kind <= 6) ||
                (i >= 7 && f->contentBody && f->contentBody->kind == CTextBody::FootnoteBody))
                if (f->contentBody)
                    f->contentBody->firstFrame = f;
        }
        // The later pages of the text join the drawing layer's pages; a page the document
        // already knew keeps its group and takes its place in the chain.
        for (INT i = 7; i < frameCount; ++i) {
            CFrame* f = frames[size_t(i)];
            if (f->contentBody != GetMainBody())
                continue;
            if (auto it = pageGroups.find(f->serial); it != pageGroups.end())
                it->second->pageIndex = std::max(0, f->GetChainIndex());
            else
                f->RegisterPage(this);
        }
        progress.Set(15);
        ReadCaptionSettings(ar);
        // Column widths never exceed their body's first frame.
        for (CTextBody* b : bodies) {
            if (!b->firstFrame)
                continue;
            const INT width = b->firstFrame->width;
            for (int k = 0; k < b->columnBlocks.GetCount(); ++k)
                for (auto& column : b->columnBlocks[k].columns)
                    if (width > 0 && column[0] > width)
                        column[0] = width;
        }
    } catch (...) {
        // Nothing half-read stays: the open fails and the document is empty again.
        --loadDepth;
        layoutLock = 0;
        ResetAfterFailedLoad();
        throw;
    }
    layoutLock = 0;
    --loadDepth;
    loaded = 1;
    if (!IsClipboardDocument(this))
        LayoutHeadersFooters(0);
    RefreshFirstView(*this);
    if (old) {
        // Saved again in the same form until saved under another type.
        typeCode = 20003;
        typeKnown = 1;
    }
}

void CWDocument::Store281(CArchive& ar)
{
    // Every body's text in code-page runs first: the runs' new character sets are font styles
    // the tables below must hold.
    std::vector<std::string> texts;
    for (CTextBody* b : bodies) {
        texts.push_back(AnsiTextByRuns(*b));
        AlignCellTextRuns(*b, 0);
    }
    ar << BYTE('Q') << BYTE('Z') << OlderVersion;
    CQVDoc::Serialize(ar);
    NativeProgress progress(*this, IdsWritingProgress, WritingSteps);
    progress.Set(2);
    for (LONGLONG t : times)
        ar << INT(UINT(ULONGLONG(t) & 0xFFFFFFFFu));
    for (INT w : timeWords)
        ar << w;
    for (int k = 0; k < OlderFormatWords; ++k)
        ar << sections[0].format.w[k];
    const BYTE zeros[220] = {};
    ar.Write(zeros, sizeof zeros);
    progress.Set(3);
    ar << INT(fontStyles.size());
    for (const FontStyleEntry& e : fontStyles) {
        WriteHeadAnsi(ar, e);
        e.value.StoreAnsi(ar);
    }
    ar << INT(paraStyles.size());
    for (const ParaStyleEntry& e : paraStyles) {
        WriteHeadAnsi(ar, e);
        e.value.Store(ar);
    }
    ar << INT(namedStyles.size());
    for (const NamedStyleEntry& e : namedStyles) {
        WriteHeadAnsi(ar, e);
        ar << e.font << e.para;
    }
    ar << INT(listStyles.size());
    for (const ListStyleEntry& e : listStyles) {
        WriteHeadAnsi(ar, e);
        e.value.StoreAnsi(ar);
    }
    progress.Set(4);
    ar << INT(bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i) {
        WriteBody281(ar, *bodies[i], texts[i]);
        if (i == 0)
            progress.Set(12);
    }
    progress.Set(13);
    const std::vector<CFrame*> stored = StoredFrames(*this);
    ar << INT(stored.size());
    for (CFrame* f : stored)
        WriteFrame(ar, *f, *this, stored);
    progress.Set(14);
    WriteCaptionSettings(ar);
    progress.Set(15);
}
