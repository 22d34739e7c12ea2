// The text clipboard of the view on the OLE clipboard (Unicode text at once, RTF rendered on
// request), dragging and dropping text, and the edit commands: undo, redo, select all, find,
// replace and the character toggles.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/dialogs/CountDialogs.h"
#include "apps/qvwrite/dialogs/FindReplace.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/CharCommands.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/BodyTransfer.h"
#include "apps/qvwrite/view/ClipboardDocument.h"
#include "apps/qvwrite/view/FindReplacePanes.h"
#include "apps/qvwrite/view/HitTest.h"
#include "apps/qvwrite/view/ServerItem.h"
#include "apps/qvwrite/view/TextRtf.h"
#include "apps/qvwrite/view/WOleDataSource.h"
// After the OLE classes: the window headers rename some of their members.
#include "apps/qvwrite/application/WApp.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvow/zoo/PictureImport.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/mfcui/OlePasteSpecialDialog.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <utility>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr UINT IdsPaste = 14794;
constexpr UINT IdsCut = 14700;
constexpr UINT IdsPasteFailed = 14830;
// Undo descriptions of an object's drag-move: an embedded object, any other object.
constexpr UINT IdsDragOle = 14792, IdsDragObject = 14793;

UINT RtfFormat() { return ::RegisterClipboardFormatW(u"Rich Text Format"); }

HGLOBAL GlobalFromBytes(const void* data, size_t size)
{
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!h)
        return nullptr;
    if (void* p = ::GlobalLock(h)) {
        std::memcpy(p, data, size);
        ::GlobalUnlock(h);
        return h;
    }
    ::GlobalFree(h);
    return nullptr;
}

UINT NativeFormat() { return ::RegisterClipboardFormatW(u"Orvanta Write 2004"); }
UINT HtmlFormat() { return ::RegisterClipboardFormatW(u"HTML Format"); }
UINT PageFxFormat() { return ::RegisterClipboardFormatW(u"Orvanta PageFX"); }

// The page effect a selection of exactly its one placeholder holds; null otherwise.
GPageFX* SelectedPageEffect(const CTextBody& body)
{
    if (body.selEnd - body.selStart != 1 || body.GetTextRange(body.selStart, body.selEnd) != u"\x01")
        return nullptr;
    GField* field = body.GetFieldAt(body.selStart);
    return field && field->m_nKind == GField::PageFX ? static_cast<GPageFX*>(field) : nullptr;
}

// The copied text cached at once as Unicode and ANSI text; nothing for what has no text (an
// object alone).
void CacheText(COleDataSource& source, const std::u16string& text)
{
    if (text.empty())
        return;
    const std::u16string terminated = text + u'\0';
    if (HGLOBAL h = GlobalFromBytes(terminated.data(), terminated.size() * sizeof(char16_t)))
        source.CacheGlobalData(CF_UNICODETEXT, h);
    // The ANSI form for older programs: characters outside Latin-1 become '?'.
    std::string ansi;
    for (char16_t c : terminated)
        ansi += c < 256 ? char(c) : '?';
    if (HGLOBAL h = GlobalFromBytes(ansi.data(), ansi.size()))
        source.CacheGlobalData(CF_TEXT, h);
}

// A dragged range with its formats: text cached at once; the formats made when the drag
// started (it ends before the document can change) and handed out when asked.
class CWTextDataSource : public COleDataSource {
public:
    CWTextDataSource(std::u16string text, std::vector<std::pair<UINT, std::string>> delayed)
        : m_text(std::move(text)), m_delayed(std::move(delayed))
    {
        CacheText(*this, m_text);
        std::erase_if(m_delayed, [](const auto& d) { return d.second.empty(); });
        for (const auto& d : m_delayed)
            DelayRenderData(CLIPFORMAT(d.first));
    }
    int m_nRendered = 0;

protected:
    BOOL OnRenderGlobalData(LPFORMATETC fmt, HGLOBAL* phGlobal) override
    {
        auto it = std::find_if(m_delayed.begin(), m_delayed.end(),
                               [&](const auto& d) { return fmt && d.first == fmt->cfFormat; });
        if (it == m_delayed.end())
            return FALSE;
        // Text formats end with a 0; the native file is its bytes.
        const std::string& bytes = it->second;
        const size_t size = bytes.size() + (it->first == NativeFormat() ? 0 : 1);
        if (*phGlobal) {
            if (::GlobalSize(*phGlobal) < size)
                return FALSE;
            void* p = ::GlobalLock(*phGlobal);
            if (!p)
                return FALSE;
            std::memcpy(p, bytes.c_str(), size);
            ::GlobalUnlock(*phGlobal);
        } else {
            *phGlobal = GlobalFromBytes(bytes.c_str(), size);
        }
        ++m_nRendered;
        return *phGlobal != nullptr;
    }

private:
    std::u16string m_text;
    std::vector<std::pair<UINT, std::string>> m_delayed;
};

// The bytes of a format of a data object; empty when it does not offer it.
std::string BytesOf(COleDataObject& data, UINT format)
{
    std::string bytes;
    if (HGLOBAL h = data.GetGlobalData(CLIPFORMAT(format))) {
        if (const auto* p = static_cast<const char*>(::GlobalLock(h))) {
            bytes.assign(p, ::GlobalSize(h));
            ::GlobalUnlock(h);
        }
        ::GlobalFree(h);
    }
    return bytes;
}

// Text of a data object: Unicode text, else ANSI text; empty when neither is offered.
std::u16string TextOf(COleDataObject& data)
{
    if (HGLOBAL h = data.GetGlobalData(CF_UNICODETEXT)) {
        std::u16string text;
        if (const auto* p = static_cast<const char16_t*>(::GlobalLock(h))) {
            const size_t units = ::GlobalSize(h) / sizeof(char16_t);
            text.assign(p, std::find(p, p + units, u'\0'));
            ::GlobalUnlock(h);
        }
        ::GlobalFree(h);
        return text;
    }
    if (HGLOBAL h = data.GetGlobalData(CF_TEXT)) {
        std::u16string text;
        if (const auto* p = static_cast<const char*>(::GlobalLock(h))) {
            const size_t size = ::GlobalSize(h);
            for (size_t i = 0; i < size && p[i]; ++i)
                text += char16_t(static_cast<unsigned char>(p[i]));
            ::GlobalUnlock(h);
        }
        ::GlobalFree(h);
        return text;
    }
    return {};
}

// Line ends of other programs become paragraph ends; a lone line feed too; NULs go.
std::u16string NormaliseLineEnds(const std::u16string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (c == u'\n' || c == u'\r')
            out += u'\r';
        else if (c != 0 && (c >= 32 || c == u'\t' || c == u'\f'))
            out += c;
    }
    return out;
}

// Our own drag in progress: the body and range it carries, and where it was dropped.
struct OwnDrag {
    CWView* view = nullptr;
    CTextBody* body = nullptr;
    int start = 0, end = 0;
    bool droppedHere = false;
    int dropPos = -1;
    // An inline object is dragged (its native copy is the data), not text.
    bool object = false;
    // How much the drop here added to its body (smart pasting may trim or space the text), and
    // that body.
    int inserted = 0;
    CTextBody* dropBody = nullptr;
};
OwnDrag g_drag;

} // namespace

void CWView::OnUpdateEditCopy(CCmdUI* pCmdUI)
{
    CTextBody* body = GetCaretBody();
    bool enable = body && body->selStart != body->selEnd;
    if (m_pDoc)
        for (GField* object : m_pDoc->currentObjects)
            enable = enable || object != nullptr;
    // Several cells copy only as a block: a ragged choice has no table shape to carry.
    if (!enable && body)
        enable = CanMergeCurrentCells();
    if (m_pDoc && m_pDoc->IsItemInPlaceActive())
        enable = false;
    pCmdUI->Enable(enable);
}

void CWView::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    BOOL enable = FALSE;
    for (UINT format : {NativeFormat(), UINT(CF_TEXT), UINT(CF_UNICODETEXT), UINT(CF_BITMAP), UINT(CF_METAFILEPICT),
                        UINT(CF_DIB), RtfFormat(), HtmlFormat(), PageFxFormat()})
        enable = enable || ::IsClipboardFormatAvailable(format);
    pCmdUI->Enable(enable);
}

COleDataSource* MakeSelectionDataSource(CTextBody& body, BOOL plainOnly)
{
    if (body.selStart == body.selEnd)
        return nullptr;
    std::u16string text = body.GetTextRange(body.selStart, body.selEnd);
    std::u16string plain;
    for (char16_t c : text) {
        if (c == 13)
            plain += u"\r\n";
        else if (c == 10)
            plain += u"\r\n";
        else if (c != 1 && c != 12 && c != 8)
            plain += c;
    }
    if (plainOnly) {
        auto* source = new COleDataSource;
        CacheText(*source, plain);
        return source;
    }
    // The rich formats come from the source's own copy of the selection, written when asked.
    auto* source = new CWOleDataSource(body);
    CacheText(*source, plain);
    source->DelayRichFormats();
    // One effect alone goes also as its own record, for other documents, and as a picture.
    if (GPageFX* effect = SelectedPageEffect(body)) {
        CSharedFile file(GMEM_MOVEABLE, 4096);
        try {
            CArchive ar(&file, CArchive::store, 4096);
            effect->m_fx.Serialize(ar);
            ar.Close();
            if (HGLOBAL h = file.Detach())
                source->CacheGlobalData(CLIPFORMAT(PageFxFormat()), h);
        } catch (CException* e) {
            e->Delete();
        }
        effect->CopyToClipboard(*source);
    }
    return source;
}

BOOL CWView::CopySelection()
{
    CTextBody* body = GetCaretBody();
    if (body && body->selStart == body->selEnd && m_pDoc) {
        // A selected object of this body stands for the selection.
        for (GField* object : m_pDoc->currentObjects)
            if (object && object->m_pBody == body && object->m_nPos < body->GetTextLength() - 3) {
                const INT recording = m_pDoc->recordUndo;
                m_pDoc->recordUndo = 0;
                body->SetSelection(object->m_nPos, object->m_nPos + 1);
                m_pDoc->recordUndo = recording;
                break;
            }
    }
    if (!body || body->selStart == body->selEnd)
        return FALSE;
    return CopyToClipboard();
}

BOOL CWView::PrepareClipboardDocument()
{
    auto* app = dynamic_cast<CWApp*>(AfxGetApp());
    CTextBody* body = GetCaretBody();
    if (!app || !body)
        return FALSE;
    // A new document each copy: what an earlier copy put on the clipboard was rendered then.
    app->RecreateClipboardDocument();
    CWDocument* clip = app->GetClipboardDocument();
    if (!clip)
        return FALSE;
    // In a cell the caret body is the cell's text already.
    CTextBody& target = *clip->GetMainBody();
    CopyBodyRange(target, 0, *body, std::min(body->selStart, body->selEnd), std::max(body->selStart, body->selEnd));
    target.selStart = 0;
    target.selEnd = target.GetTextLength() - 3;
    target.caretPos = 0;
    return TRUE;
}

BOOL CWView::CopyToClipboard()
{
    if (!PrepareClipboardDocument())
        return FALSE;
    auto* app = static_cast<CWApp*>(AfxGetApp());
    // The item belongs to the clipboard document and goes with it.
    auto* item = new CWServerItem(app->GetClipboardDocument(), FALSE);
    try {
        item->CopyToClipboard(TRUE);
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

template <typename Make>
GField* CWView::InsertFieldAsPaste(CTextBody& body, Make make)
{
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, IdsPaste) : nullptr;
    if (body.selStart != body.selEnd) {
        const int s = body.selStart, e = body.selEnd;
        body.ClearSelection();
        body.DeleteRange(s, e, TRUE);
        body.SetCaret(s);
    }
    const int pos = body.caretPos;
    GField* field = make(pos);
    body.InsertField(field, TRUE);
    body.SetCaret(pos + 1);
    m_pDoc->SetModifiedFlag(TRUE);
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    return field;
}

BOOL CWView::PastePageEffect(const std::string& record, CTextBody& body)
{
    auto effect = std::make_unique<GPageFX>(body.caretPos, &body);
    try {
        CMemFile file(reinterpret_cast<BYTE*>(const_cast<char*>(record.data())), UINT(record.size()));
        CArchive ar(&file, CArchive::load, 4096);
        effect->m_fx.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    effect->m_fx.m_bRegenerate = 1;
    // Its size comes from its image when it is first measured.
    InsertFieldAsPaste(body, [&](int pos) {
        effect->m_nPos = pos;
        return effect.release();
    });
    UpdateCaret(TRUE);
    return TRUE;
}

void CWView::OnEditCopy() { CopySelection(); }

void CWView::OnEditCut()
{
    // An object being edited in place takes its own cut.
    if (!m_pDoc || m_pDoc->GetInPlaceActiveItem(this))
        return;
    CTextBody* body = GetCaretBody();
    if (!body)
        return;
    bool objectSelected = false;
    for (GField* object : m_pDoc->currentObjects)
        objectSelected = objectSelected || (object && object->m_pBody == body);
    if (body->selStart == body->selEnd && !objectSelected) {
        // Nothing selected: the word at the caret is cut.
        int start = 0, end = 0;
        body->GetWordBounds(body->caretPos, start, end);
        if (start >= 0 && start < end) {
            const INT recording = m_pDoc->recordUndo;
            m_pDoc->recordUndo = 0;
            body->SetSelection(start, end);
            m_pDoc->recordUndo = recording;
        }
    }
    if (!CopySelection())
        return;
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, IdsCut) : nullptr;
    DeleteSelection();
    if (group)
        group->Close();
}

BOOL CWView::PasteFromClipboard(UINT only, BOOL bLink, BOOL* pFailed)
{
    if (pFailed)
        *pFailed = FALSE;
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return FALSE;
    COleDataObject data;
    if (!data.AttachClipboard())
        return FALSE;
    m_bPastingClipboard = TRUE;
    const BOOL pasted = PasteFromData(data, only, bLink, *body);
    m_bPastingClipboard = FALSE;
    if (!pasted && pFailed) {
        // Failed rather than empty: the clipboard offers a format that was asked for.
        for (UINT format : {NativeFormat(), HtmlFormat(), RtfFormat(), UINT(CF_UNICODETEXT), UINT(CF_TEXT),
                            PageFxFormat()})
            if ((only == 0 || only == format) && data.IsDataAvailable(CLIPFORMAT(format)))
                *pFailed = TRUE;
        if (bLink || (only != 0 && data.IsDataAvailable(CLIPFORMAT(only))) || COleClientItem::CanCreateFromData(&data))
            *pFailed = TRUE;
    }
    return pasted;
}

BOOL CWView::PasteFromData(COleDataObject& data, UINT only, BOOL bLink, CTextBody& caretBody)
{
    CTextBody* body = &caretBody;
    // Our own format first, then HTML: each loads into a private document and comes over with
    // its formats, tables and objects as one undo step. Native data that does not load is a
    // failed paste (nothing changes); HTML that does not load gives way to RTF and text.
    // A format asked for (paste special) is the only one taken.
    auto wanted = [only](UINT format) { return only == 0 || only == format; };
    const bool textWanted = wanted(CF_TEXT) || wanted(CF_UNICODETEXT);
    const std::string native = wanted(NativeFormat()) && data.IsDataAvailable(CLIPFORMAT(NativeFormat()))
                                   ? BytesOf(data, NativeFormat())
                                   : std::string();
    const std::string html = native.empty() && wanted(HtmlFormat()) && data.IsDataAvailable(CLIPFORMAT(HtmlFormat()))
                                 ? BytesOf(data, HtmlFormat())
                                 : std::string();
    ClipboardDocumentPtr loaded = !native.empty() ? LoadNativeData(native) : nullptr;
    if (!native.empty() && !loaded)
        return FALSE;
    // A link goes straight to the object route.
    if (bLink && !loaded)
        return PastePictureOrObject(data, only, bLink, *body);
    if (!loaded && !html.empty())
        loaded = LoadHtmlData(html);
    if (loaded) {
        CTextBody& source = *loaded->GetMainBody();
        const int pages = m_nPageCount;
        m_pDoc->LockLayout(0);
        CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, IdsPaste) : nullptr;
        if (body->selStart != body->selEnd) {
            const int s = body->selStart, e = body->selEnd;
            body->ClearSelection();
            body->DeleteRange(s, e, TRUE);
            body->SetCaret(s);
        }
        PasteBodyAtCaret(*body, source);
        if (group)
            group->Close();
        AfterEdit(pages);
        m_pDoc->LockLayout(1);
        UpdateCaret(TRUE);
        return TRUE;
    }
    // RTF first, with its character effects; RTF that does not read gives way to the text.
    std::vector<RtfRun> runs;
    if (HGLOBAL h = wanted(RtfFormat()) ? data.GetGlobalData(CLIPFORMAT(RtfFormat())) : nullptr) {
        if (const auto* p = static_cast<const char*>(::GlobalLock(h))) {
            const size_t size = ::GlobalSize(h);
            std::string_view rtf(p, size);
            rtf = rtf.substr(0, rtf.find('\0'));
            if (!RtfToRuns(rtf, runs))
                runs.clear();
            ::GlobalUnlock(h);
        }
        ::GlobalFree(h);
    }
    if (runs.empty() && textWanted) {
        const std::u16string text = NormaliseLineEnds(TextOf(data));
        if (!text.empty())
            runs.push_back(RtfRun{text, WORD(0xFFFF)});
    }
    // No control characters of other programs reach the body but its own breaks.
    for (RtfRun& run : runs)
        std::erase_if(run.text, [](char16_t c) { return c < 32 && c != 9 && c != 10 && c != 12 && c != 13; });
    std::erase_if(runs, [](const RtfRun& r) { return r.text.empty(); });
    if (runs.empty()) {
        // Last of all, a page effect's own record.
        const std::string effect = wanted(PageFxFormat()) && data.IsDataAvailable(CLIPFORMAT(PageFxFormat()))
                                       ? BytesOf(data, PageFxFormat())
                                       : std::string();
        if (!effect.empty() && PastePageEffect(effect, *body))
            return TRUE;
        return PastePictureOrObject(data, only, bLink, *body);
    }
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, IdsPaste) : nullptr;
    if (body->selStart != body->selEnd) {
        const int s = body->selStart, e = body->selEnd;
        body->ClearSelection();
        body->DeleteRange(s, e, TRUE);
        body->SetCaret(s);
    }
    int at = body->caretPos;
    for (const RtfRun& run : runs) {
        const int before = body->GetTextLength();
        body->InsertText(at, run.text, nullptr, TRUE);
        const int end = at + body->GetTextLength() - before;
        // Plain text keeps the format at the caret; RTF runs bring their effects.
        if (run.effects != 0xFFFF && end > at) {
            GFontStyle change;
            for (WORD bit : {GFontStyle::Bold, GFontStyle::Italic, GFontStyle::Underline, GFontStyle::StrikeOut,
                             GFontStyle::Superscript, GFontStyle::Subscript})
                change.SetEffect(bit, (run.effects & bit) ? 1 : 0);
            body->ApplyFontStyle(at, end, change);
        }
        at = end;
    }
    body->SetCaret(at);
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
    return TRUE;
}

BOOL CWView::PastePictureOrObject(COleDataObject& data, UINT only, BOOL bLink, CTextBody& body)
{
    const bool picture = only == 0 || only == CF_DIB || only == CF_BITMAP || only == CF_METAFILEPICT;
    if (!bLink && picture && m_bPastingClipboard && m_pStub && qvo::check_is_image_avail_in_clipboard()) {
        LONG id = 0;
        qvo::TDPoint<double> size{};
        const WORD format = only == 0 ? WORD(0) : WORD(only);
        if (qvo::paste_image(0, format, id, size) == qvo::ok && id) {
            const int pages = m_nPageCount;
            m_pDoc->LockLayout(0);
            const bool placed = m_pStub->InsertPicture(id, qvo::DPoint{size.x, size.y}, m_pStub->context());
            if (placed) {
                body.MarkAllForLayout();
                m_pDoc->SetModifiedFlag(TRUE);
            }
            AfterEdit(pages);
            m_pDoc->LockLayout(1);
            UpdateCaret(TRUE);
            if (placed)
                return TRUE;
        }
    }
    const bool usable = bLink ? COleClientItem::CanCreateLinkFromData(&data)
                              : COleClientItem::CanCreateFromData(&data) || data.IsDataAvailable(CF_ENHMETAFILE) ||
                                    data.IsDataAvailable(CF_DIB);
    if (!usable)
        return FALSE;
    CQVOleRectItem* item = m_pDoc->CreateItem(nullptr);
    if (!item)
        return FALSE;
    try {
        CreateOleItemFromData(&data, item, bLink, only);
    } catch (CException* e) {
        e->Delete();
        item->Delete();
        return FALSE;
    }
    auto* object = static_cast<GOle*>(InsertFieldAsPaste(body, [&](int pos) {
        auto* made = new GOle(pos, item, &body);
        made->Update();
        return made;
    }));
    SetCurrentOleItem(object, TRUE);
    UpdateCaret(TRUE);
    return TRUE;
}

void CWView::OnEditPaste() { DoPaste(FALSE); }

void CWView::DoPaste(BOOL bLink)
{
    // The clipboard's data was rendered at the copy: its document's text is not needed now.
    if (auto* app = dynamic_cast<CWApp*>(AfxGetApp()); app && app->GetClipboardDocument())
        app->GetClipboardDocument()->ResetContents();
    CTextBody* body = GetCaretBody();
    const int start = body ? std::min(body->selStart, body->selEnd) : 0;
    const int pages = m_nPageCount;
    BOOL failed = FALSE;
    if (!PasteFromClipboard(0, bLink, &failed) && failed)
        AfxMessageBox(IdsPasteFailed);
    AfterPaste(body, start, pages);
}

void CWView::AfterPaste(CTextBody* body, int start, int oldPageCount)
{
    // Drawings anchored to pages follow when the paste added or removed pages.
    if (m_nPageCount != oldPageCount)
        DrawingPagesChanged();
    if (!body || body != GetCaretBody())
        return;
    body->spellMarksChanged = 0;
    body->CheckPastedWords(start);
    if (body->spellMarksChanged)
        InvalidateView();
}

void CWView::OnEditPasteSpecial()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    COlePasteSpecialDialog dialog(PSF_SELECTPASTE);
    struct Offer {
        UINT format, name;
    };
    const Offer offers[] = {{RtfFormat(), 14966}, {PageFxFormat(), 14940}, {UINT(CF_TEXT), 14970},
                            {UINT(CF_UNICODETEXT), 15004}, {HtmlFormat(), 14994}};
    for (const Offer& offer : offers) {
        FORMATETC etc{CLIPFORMAT(offer.format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        CString name;
        name.LoadString(offer.name);
        dialog.AddFormat(etc, name, name, OLEUIPASTE_PASTEONLY);
    }
    dialog.AddStandardFormats(TRUE);
    if (dialog.DoModal() != IDOK)
        return;
    const OLEUIPASTEENTRYW* entry = dialog.GetEntry(dialog.GetPasteIndex());
    if (!entry)
        return;
    const BOOL link = dialog.GetSelectionType() == COlePasteSpecialDialog::pasteLink;
    const int start = std::min(body->selStart, body->selEnd);
    const int pages = m_nPageCount;
    if (!PasteFromClipboard(entry->fmtetc.cfFormat, link))
        AfxMessageBox(IdsPasteFailed);
    UpdateCaret(FALSE);
    AfterPaste(body, start, pages);
}

void CWView::OnEditUndo()
{
    if (!m_pDoc)
        return;
    const int pages = m_nPageCount;
    if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack && m_pDoc->undoStack->CanUndo()) {
        m_pDoc->UndoSteps(-1);
        AfterEdit(pages);
    }
    UpdateCaret(TRUE);
    ScrollCaretIntoView(FALSE);
}

void CWView::OnEditRedo()
{
    if (!m_pDoc)
        return;
    const int pages = m_nPageCount;
    if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack && m_pDoc->undoStack->CanRedo()) {
        m_pDoc->RedoSteps(-1);
        AfterEdit(pages);
    }
    UpdateCaret(FALSE);
}

void CWView::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pDoc && m_pDoc->recordUndo == 1 && m_pDoc->undoStack && m_pDoc->undoStack->CanUndo());
}

void CWView::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pDoc && m_pDoc->recordUndo == 1 && m_pDoc->undoStack && m_pDoc->undoStack->CanRedo());
}

void CWView::OnEditSelectAll()
{
    CTextBody* body = GetCaretBody();
    if (!body)
        return;
    const INT recording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    body->SetSelection(0, body->GetTextLength() - 3);
    body->caretPos = body->selEnd;
    m_pDoc->recordUndo = recording;
    InvalidateView();
    UpdateCaret(FALSE);
}

void CWView::OnEditFind()
{
    // The main frame's pane searches; a frame without one (in place) runs the modal sheet.
    if (ShowFindReplacePane(false))
        return;
    if (CTextBody* body = GetCaretBody()) {
        RunFindReplaceCommand(body, 38516);
        AfterEdit(m_nPageCount);
        UpdateCaret(TRUE);
    }
}

void CWView::OnEditReplace()
{
    if (ShowFindReplacePane(true))
        return;
    if (CTextBody* body = GetCaretBody()) {
        const int pages = m_nPageCount;
        RunFindReplaceCommand(body, 38524);
        AfterEdit(pages);
        UpdateCaret(TRUE);
    }
}

template <typename Edit>
void CWView::RunTextCommand(Edit edit)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
    edit(*body);
    if (group)
        group->Close();
    body->MarkAllForLayout();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}

void CWView::OnChangeCase(UINT nID)
{
    static constexpr void (*modes[])(char16_t*, int, int) = {ToSentenceCase, ToLowerCase, ToUpperCase, ToTitleCase,
                                                             ToggleCase};
    const UINT mode = nID - 38883;
    if (mode < 5)
        RunTextCommand([&](CTextBody& body) { body.ChangeCase(modes[mode]); });
}

void CWView::OnWordCount()
{
    CTextBody* main = m_pDoc ? m_pDoc->GetMainBody() : nullptr;
    if (!main)
        return;
    int characters = 0, eastAsian = 0, spaces = 0, lines = 0, paragraphs = 0, pages = 0, words = 0, separator = 1;
    main->CountWords(characters, eastAsian, spaces, lines, paragraphs, pages, words, separator);
    m_lastWordCount = {characters, eastAsian, spaces, lines, paragraphs, pages, words};
    CWWordCount dialog(m_lastWordCount, this);
    dialog.DoModal();
}

namespace {

// 0 to front, 1 to back, 2 forward, 3 backward; -1 for another command.
int FrameOrderOf(UINT id)
{
    switch (id) {
    case 39011:
    case 38779:
        return 0;
    case 39012:
    case 38781:
        return 1;
    case 39013:
    case 38801:
        return 2;
    case 39014:
    case 38880:
        return 3;
    default:
        return -1;
    }
}

// The caret body's frame and its index among the main text's frames; -1 when it is none.
int FrameIndex(CWDocument* doc, CTextBody* body)
{
    if (!doc || !body || body->kind < 7 || !body->firstFrame)
        return -1;
    CTextBody* main = doc->GetMainBody();
    for (int i = 0; i < main->anchoredFrames.GetCount(); ++i)
        if (main->anchoredFrames[i] == body->firstFrame)
            return i;
    return -1;
}

} // namespace

void CWView::OnFrameOrder(UINT nID)
{
    const int order = FrameOrderOf(nID);
    const int i = FrameIndex(m_pDoc, GetCaretBody());
    if (order < 0 || i < 0)
        return;
    CTextBody* main = m_pDoc->GetMainBody();
    auto& frames = main->anchoredFrames;
    const int n = frames.GetCount();
    const int j = order == 0 ? n - 1 : order == 1 ? 0 : order == 2 ? i + 1 : i - 1;
    if (j < 0 || j >= n || j == i)
        return;
    if (order == 0)
        main->BringFrameToFront(frames[i]);
    else if (order == 2)
        main->BringFrameForward(frames[i]);
    else
        std::swap(frames[i], frames[j]);
    // The order is stored with the document: a change must not be lost on closing.
    m_pDoc->SetModifiedFlag(TRUE);
    Invalidate(TRUE);
}

void CWView::OnUpdateFrameOrder(CCmdUI* pCmdUI)
{
    const int order = FrameOrderOf(pCmdUI->m_nID);
    const int i = FrameIndex(m_pDoc, GetCaretBody());
    const int n = m_pDoc ? m_pDoc->GetMainBody()->anchoredFrames.GetCount() : 0;
    pCmdUI->Enable(i >= 0 && (order == 0 || order == 2 ? i < n - 1 : i > 0));
}

void CWView::OnGrowFont() { RunTextCommand([](CTextBody& body) { body.GrowShrinkFont(TRUE); }); }
void CWView::OnShrinkFont() { RunTextCommand([](CTextBody& body) { body.GrowShrinkFont(FALSE); }); }

void CWView::OnSuperscript()
{
    RunTextCommand([](CTextBody& body) {
        if (body.GetSuperscriptState() == 1)
            body.ClearScriptOffset();
        else
            body.SetSuperscript();
    });
}

void CWView::OnUpdateScriptPosition(CCmdUI* pCmdUI)
{
    CTextBody* body = GetCaretBody();
    pCmdUI->Enable(TRUE);
    if (body)
        pCmdUI->SetCheck(pCmdUI->m_nID == 38719 ? body->GetSuperscriptState() : body->GetSubscriptState());
}

void CWView::OnSubscript()
{
    RunTextCommand([](CTextBody& body) {
        if (body.GetSubscriptState() == 1)
            body.ClearScriptOffset();
        else
            body.SetSubscript();
    });
}


// ---- drag and drop ----

void CWView::DragSelection(CPoint point)
{
    CTextBody* body = GetCaretBody();
    const int start = body->selStart, end = body->selEnd;
    std::u16string text = body->GetTextRange(start, end);
    g_drag = OwnDrag{this, body, start, end, false, -1};
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, IdsPaste) : nullptr;
    CWTextDataSource source(text, {{RtfFormat(), TextBodyToRtf(*body, start, end)}});
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    const bool here = g_drag.droppedHere;
    if (effect == DROPEFFECT_MOVE && !(here && g_drag.dropBody == body && g_drag.dropPos >= start && g_drag.dropPos <= end)) {
        int s = start, e = end;
        // Text dropped before the range in the same body pushed it along.
        if (here && g_drag.dropBody == body && g_drag.dropPos < start)
            s += g_drag.inserted, e += g_drag.inserted;
        const int caret = body->caretPos;
        body->DeleteRange(s, e, TRUE);
        body->SetCaret(caret > e ? caret - (e - s) : (caret > s ? s : caret));
    }
    if (group)
        group->Close();
    g_drag = OwnDrag{};
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    if (!here && effect == DROPEFFECT_NONE) {
        // A click inside the selection that was not dragged places the caret there.
        CWHitTest hit;
        HitAt(point, hit);
        MoveCaretTo(body, hit.GetPosition());
    }
    UpdateCaret(TRUE);
}

void CWView::DragObject(CTextBody* body, int pos)
{
    GField* object = body->GetFieldAt(pos);
    if (!object)
        return;
    // What cannot be copied cannot be moved either: it stays, selected.
    std::string native = SaveRangeForClipboard(*body, pos, pos + 1, nullptr);
    if (native.empty()) {
        MoveCaretTo(body, pos);
        return;
    }
    const bool ole = object->m_nKind == GField::Ole;
    g_drag = OwnDrag{this, body, pos, pos + 1, false, -1, true};
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack
                             ? CWOpBigUndo::Open(m_pDoc, ole ? IdsDragOle : IdsDragObject)
                             : nullptr;
    CWTextDataSource source(std::u16string(), {{NativeFormat(), std::move(native)}});
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    const bool here = g_drag.droppedHere;
    const bool onItself = here && g_drag.dropBody == body && g_drag.dropPos >= pos && g_drag.dropPos <= pos + 1;
    if (effect == DROPEFFECT_MOVE && !onItself) {
        // A copy dropped before it in the same text pushed it one along. The breaks after it
        // stay: they did not travel with the copy.
        const int at = here && g_drag.dropBody == body && g_drag.dropPos < pos ? pos + g_drag.inserted : pos;
        if (at < body->GetTextLength() - 3 && body->text[at] == 1) {
            const INT recording = m_pDoc->recordUndo;
            m_pDoc->recordUndo = 0;
            body->ClearSelection();
            m_pDoc->recordUndo = recording;
            body->DeleteRange(at, at + 1, TRUE);
            if (body->caretPos > at)
                body->caretPos -= 1;
            body->selStart = body->selEnd = body->caretPos;
        }
    }
    if (group)
        group->Close();
    g_drag = OwnDrag{};
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    if (!here && effect == DROPEFFECT_NONE)
        MoveCaretTo(body, pos);
    UpdateCaret(TRUE);
}

CTextBody* CWView::PasteBodyAtCaret(CTextBody& body, CTextBody& source)
{
    source.caretPos = source.selStart = 0;
    source.selEnd = std::max(source.GetTextLength() - 3, 0);
    // A table joining the cell's table is one change of that whole table: the step keeps the
    // rows it had, body among them, and the live table shows copies of them.
    GFieldTable* part = nullptr;
    FindCellOfBody(&body, nullptr, &part);
    CTable* table = part ? part->m_pTable : nullptr;
    if (table)
        table->AddRef();
    body.PasteFromBody(source, TRUE);
    CTextBody* caret = &body;
    if (table) {
        CTableCellContent* content = table->m_selection.empty() ? nullptr : table->m_selection.back()->GetCell()->GetContent();
        CTextBody* shown = content ? content->GetBody() : nullptr;
        if (shown && !FindCellOfBody(&body, nullptr, nullptr)) {
            SetActiveTextBody(shown, FALSE);
            caret = shown;
        }
        table->Release();
    }
    return caret;
}

BOOL CWView::DropNative(COleDataObject& data, CTextBody& body, int pos)
{
    const std::string bytes = BytesOf(data, NativeFormat());
    ClipboardDocumentPtr loaded = bytes.empty() ? nullptr : LoadNativeData(bytes);
    if (!loaded)
        return FALSE;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    const INT recording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    body.ClearSelection();
    body.caretPos = body.selStart = body.selEnd = pos;
    m_pDoc->recordUndo = recording;
    const int before = body.GetTextLength();
    CTextBody* into = PasteBodyAtCaret(body, *loaded->GetMainBody());
    g_drag.inserted = into == &body ? body.GetTextLength() - before : 0;
    DeselectObjects();
    m_pDoc->SetModifiedFlag(TRUE);
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
    return TRUE;
}

namespace {

// The fields of the data's "Object Descriptor": FALSE when it has none or a short one.
bool ReadObjectDescriptor(COleDataObject& data, DWORD& aspect, CSize& size, CPoint& point)
{
    const std::string d = BytesOf(data, ::RegisterClipboardFormatW(u"Object Descriptor"));
    // Its size, the class, then aspect, extent and grip offset: 40 bytes at least.
    if (d.size() < 40)
        return false;
    auto at = [&d](size_t o) {
        return LONG(DWORD(BYTE(d[o])) | DWORD(BYTE(d[o + 1])) << 8 | DWORD(BYTE(d[o + 2])) << 16 |
                    DWORD(BYTE(d[o + 3])) << 24);
    };
    aspect = DWORD(at(20));
    size = CSize(at(24), at(28));
    point = CPoint(at(32), at(36));
    return true;
}

} // namespace

BOOL CWView::GetObjectDescriptorSize(COleDataObject* pDataObject, CSize& size, CPoint& point)
{
    DWORD aspect = 0;
    if (pDataObject && ReadObjectDescriptor(*pDataObject, aspect, size, point))
        return TRUE;
    size = CSize(0, 0);
    point = CPoint(0, 0);
    return FALSE;
}

void CWView::CreateOleItemFromData(COleDataObject* pDataObject, CQVOleRectItem* pItem, BOOL bLink, UINT format)
{
    if (!pDataObject || !pItem)
        AfxThrowMemoryException();
    // A link records its source; the object otherwise comes from the data's embedding, whatever
    // format was asked for, else as a picture without a server.
    if (bLink) {
        if (!pItem->CreateLinkFromData(pDataObject))
            AfxThrowMemoryException();
    } else if (!pItem->CreateFromData(pDataObject)) {
        const CLIPFORMAT picture = format == CF_DIB || format == CF_ENHMETAFILE ? CLIPFORMAT(format) : CLIPFORMAT(0);
        if (!pItem->CreateStaticFromData(pDataObject, OLERENDER_DRAW, picture))
            AfxThrowMemoryException();
    }
    FORMATETC icon{CF_METAFILEPICT, nullptr, DVASPECT_ICON, -1, TYMED_MFPICT};
    STGMEDIUM medium{};
    if (pDataObject->GetData(CF_METAFILEPICT, &medium, &icon)) {
        pItem->SetIconicMetafile(medium.hGlobal);
        ::ReleaseStgMedium(&medium);
    }
    DWORD aspect = 0;
    CSize size;
    CPoint point;
    if (!ReadObjectDescriptor(*pDataObject, aspect, size, point)) {
        pItem->UpdateExtent();
        return;
    }
    if (aspect == DVASPECT_CONTENT || aspect == DVASPECT_ICON)
        pItem->SetDrawAspect(DVASPECT(aspect));
    // 100 x 100 is what sources write when they know no size: the server's extent then.
    if (size.cx > 0 && size.cy > 0 && size.cx != 100 && size.cy != 100) {
        pItem->SetSize(CSize(::MulDiv(size.cx, 10, 254), -::MulDiv(size.cy, 10, 254)));
        CSize cached;
        if (pItem->GetCachedExtent(&cached))
            pItem->SetBaseSize(cached);
    } else {
        pItem->UpdateExtent();
    }
}

namespace {

// HIMETRIC to pixels of the screen.
CSize HimetricToPixels(CSize v)
{
    HDC dc = ::GetDC(nullptr);
    const int dx = dc ? ::GetDeviceCaps(dc, LOGPIXELSX) : 96, dy = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc)
        ::ReleaseDC(nullptr, dc);
    return CSize(::MulDiv(v.cx, dx, 2540), ::MulDiv(v.cy, dy, 2540));
}

// Set while a drag-over runs: its repaint may come back into it.
bool g_inDragOver = false;

} // namespace

DROPEFFECT CWView::OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    CSize size;
    CPoint offset;
    GetObjectDescriptorSize(pDataObject, size, offset);
    m_dragInfo.size = HimetricToPixels(size);
    m_dragInfo.offset = HimetricToPixels(CSize(offset.x, offset.y));
    m_dragInfo.last = CPoint(-1, -1);
    return OnDragOver(pDataObject, dwKeyState, point);
}

DROPEFFECT CWView::OnDragOver(COleDataObject*, DWORD dwKeyState, CPoint point)
{
    if (g_inDragOver)
        return m_dragInfo.effect;
    g_inDragOver = true;
    // The dragged object in the scrolled area: nothing can drop outside it.
    CRect item(CPoint(point.x - m_dragInfo.offset.cx, point.y - m_dragInfo.offset.cy), m_dragInfo.size);
    if (item.IsRectEmpty())
        item.InflateRect(1, 1);
    item.OffsetRect(GetDeviceScrollPosition());
    const CSize total = GetTotalSize();
    CRect area(0, 0, total.cx, total.cy), common;
    DROPEFFECT effect = DROPEFFECT_NONE;
    if (common.IntersectRect(&item, &area)) {
        if ((dwKeyState & MK_CONTROL) && (dwKeyState & MK_SHIFT))
            effect = DROPEFFECT_LINK;
        else if (dwKeyState & MK_CONTROL)
            effect = DROPEFFECT_COPY;
        else
            effect = DROPEFFECT_MOVE;
    }
    if (point == m_dragInfo.last) {
        g_inDragOver = false;
        return effect;
    }
    // The drop goes to the boundary nearest the pointer, as a click's caret does.
    CWHitTest hit;
    hit.Init(point, this, TRUE);
    hit.FindChar(TRUE);
    DescendIntoCell(hit, FALSE);
    OnDragLeave();
    CTextBody* main = m_pDoc ? m_pDoc->GetMainBody() : nullptr;
    if (main && hit.pBody && hit.nLine >= 0) {
        // The caret goes where the drop would: into a header, footer or cell it points at.
        if (hit.pBody != GetCaretBody())
            SetActiveTextBody(hit.pBody, FALSE);
        CTextBody* body = GetCaretBody();
        const int pos = std::clamp(hit.GetPosition(), 0, body->GetTextLength() - 3);
        m_pDropBody = body;
        m_nDropPos = pos;
        const INT recording = m_pDoc->recordUndo;
        m_pDoc->recordUndo = 0;
        body->SetSelection(pos, pos);
        body->SetCaret(pos);
        m_pDoc->recordUndo = recording;
        if (hit.nPage >= 0)
            m_nCurPage = hit.nPage;
        m_nCurLine = body->FindLineAt(pos);
        UpdateCaret(FALSE);
        m_dragInfo.effect = effect;
        if (effect != DROPEFFECT_NONE) {
            int x = 0, y = 0;
            SIZE caret{};
            GetCaretRect(body, pos, x, y, &caret);
            DocToDevice(x, y);
            const int width = std::max(std::abs(ToDevice(caret.cx, TRUE)), 2);
            const int height = std::max(std::abs(ToDevice(caret.cy, FALSE)), 1);
            m_dragInfo.last = point;
            m_rcDragFocus = CRect(x, y, x + width, y + height);
            if (HDC dc = ::GetDC(m_hWnd)) {
                ::DrawFocusRect(dc, &m_rcDragFocus);
                ::ReleaseDC(m_hWnd, dc);
            }
        }
    } else {
        m_dragInfo.effect = DROPEFFECT_NONE;
        m_nDropPos = -1;
        m_pDropBody = nullptr;
    }
    g_inDragOver = false;
    return effect;
}

void CWView::OnDragLeave()
{
    if (m_dragInfo.effect == DROPEFFECT_NONE)
        return;
    // The focus rectangle is drawn inverted: drawing it again erases it.
    if (HDC dc = ::GetDC(m_hWnd)) {
        ::DrawFocusRect(dc, &m_rcDragFocus);
        ::ReleaseDC(m_hWnd, dc);
    }
    m_dragInfo.effect = DROPEFFECT_NONE;
    m_dragInfo.last = CPoint(-1, -1);
}

BOOL CWView::OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint)
{
    OnDragLeave();
    CTextBody* body = m_pDropBody;
    const int pos = m_nDropPos;
    m_pDropBody = nullptr;
    m_nDropPos = -1;
    // Files of the shell are no content of ours.
    if (!pDataObject || !m_pDoc || !body || pos < 0 || pDataObject->IsDataAvailable(CF_HDROP) ||
        body != GetCaretBody() || pos > body->GetTextLength() - 3)
        return FALSE;
    if (g_drag.view == this && (dropEffect & (DROPEFFECT_COPY | DROPEFFECT_MOVE))) {
        g_drag.droppedHere = true;
        g_drag.dropPos = pos;
        g_drag.dropBody = body;
        // Dropped on the dragged text itself: nothing changes.
        if (g_drag.body == body && pos >= g_drag.start && pos <= g_drag.end)
            return FALSE;
        // Nor into a cell of a table it carries: the move would take that table away.
        for (CTextBody* in = body; in;) {
            GFieldTable* part = nullptr;
            CTextBody* outer = FindCellOfBody(in, nullptr, &part);
            if (outer == g_drag.body && part && part->m_nPos >= g_drag.start && part->m_nPos < g_drag.end)
                return FALSE;
            in = outer;
        }
        if (g_drag.object)
            return DropNative(*pDataObject, *body, pos);
        // The dragged text comes over with its formats, tables and objects.
        ClipboardDocumentPtr copy = CopyRangeToClipboardDocument(*g_drag.body, g_drag.start, g_drag.end);
        if (!copy || copy->GetMainBody()->GetTextLength() <= 3)
            return FALSE;
        const int pages = m_nPageCount;
        m_pDoc->LockLayout(0);
        const INT recording = m_pDoc->recordUndo;
        m_pDoc->recordUndo = 0;
        body->ClearSelection();
        body->caretPos = body->selStart = body->selEnd = pos;
        m_pDoc->recordUndo = recording;
        const int before = body->GetTextLength();
        CTextBody* into = PasteBodyAtCaret(*body, *copy->GetMainBody());
        g_drag.inserted = into == body ? body->GetTextLength() - before : 0;
        if (into == body) {
            m_pDoc->recordUndo = 0;
            body->SetSelection(pos, pos + g_drag.inserted);
            body->caretPos = pos + g_drag.inserted;
            m_pDoc->recordUndo = recording;
        }
        DeselectObjects();
        m_pDoc->SetModifiedFlag(TRUE);
        AfterEdit(pages);
        m_pDoc->LockLayout(1);
        UpdateCaret(TRUE);
        return TRUE;
    }
    // Data from elsewhere is pasted at the drop point: a link first when one was asked for.
    const INT recording = m_pDoc->recordUndo;
    m_pDoc->recordUndo = 0;
    body->SetSelection(pos, pos);
    body->SetCaret(pos);
    m_pDoc->recordUndo = recording;
    if ((dropEffect & DROPEFFECT_LINK) && PasteFromData(*pDataObject, 0, TRUE, *body))
        return TRUE;
    return PasteFromData(*pDataObject, 0, FALSE, *body);
}
