// The document's own dispatch interface: what scripts and automation clients call on a
// Document object.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/automation/AObject.h"
#include "apps/qvwrite/automation/AApplication.h"
#include "apps/qvwrite/automation/AFields.h"
#include "apps/qvwrite/automation/AFrames.h"
#include "apps/qvwrite/automation/AParagraphs.h"
#include "apps/qvwrite/automation/AStyles.h"
#include "apps/qvwrite/document/FilterRoutes.h"
#include "apps/qvwrite/automation/ASelection.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/macros/FormAutomation.h"
#include "libs/qvom/item/ClientItem.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/MdiChildWnd.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

// These are the view's menu command ids; SendToFirstView and DispClose pass them in WM_COMMAND, so
// a script takes the same path as the menu.
constexpr UINT CmdCopy = 38512, CmdCut = 38513, CmdPaste = 38521, CmdFileClose = 57602;
constexpr UINT IdsScriptUndo = 14981, IdsInsertFailed = 14623;
// The spreadsheet's document class.
const CLSID ClsidSpreadsheet = qvcom::ParseGuidLiteral("DD388B21-9CF4-11D3-A49E-0020AF44316C");
// ClampToText keeps this many positions at the end of a body out of reach of insertions.
constexpr int Terminators = 3;
// The type code the file routes give a name whose extension they do not know.
constexpr INT UnknownExtensionType = 213;

// Brings a script's position into the part of the body that takes insertions. With a text length
// of 10 the range is 0 to 7, so 50 becomes 7 and -4 becomes 0. The inner max keeps the upper bound
// from going below 0 for a body shorter than its terminators, since std::clamp needs its low bound
// not to exceed its high one.
int ClampToText(CTextBody* body, LONG pos)
{
    return int(std::clamp<LONG>(pos, 0, std::max(0, body->GetTextLength() - Terminators)));
}

// Holds the document's layout lock for a scope; the release lays the document out again.
struct LayoutLock {
    // LockLayout(0) takes the lock and LockLayout(1) gives it back, so every early return in the
    // scope still releases it.
    explicit LayoutLock(CWDocument* d) : doc(d) { doc->LockLayout(0); }
    ~LayoutLock() { doc->LockLayout(1); }
    // A copy would release the same lock a second time.
    LayoutLock(const LayoutLock&) = delete;
    LayoutLock& operator=(const LayoutLock&) = delete;
    CWDocument* doc;
};

// SendMessage returns only when the view has handled the command, so a script's next call sees its
// result. A document with no view ignores the command.
void SendToFirstView(CWDocument* document, UINT command)
{
    if (CView* view = qvwauto::FirstViewOf(document))
        view->SendMessage(WM_COMMAND, command, 0);
}

// An embedded object of that class, new, in the text's line at pos; false when none was made.
bool InsertNewObject(CWDocument* document, CTextBody* body, LONG pos, const CLSID& clsid)
{
    // The destructor ends the wait cursor on every way out, the failures below included.
    struct Wait {
        CWDocument* d;
        ~Wait() { d->EndWaitCursor(); }
    } wait{document};
    document->BeginWaitCursor();
    auto* item = new qvo::zoo::ole::IMP_client_item(document);
    // Until create_ole has taken the item into an object, each failure has to destroy it here. An
    // item that was created but has no COM object behind it counts as a failure too.
    if (!item->create_stored_item_embed(clsid, nullptr) || !item->com_object()) {
        item->destroy();
        return false;
    }
    const qvo::DPoint size = item->get_extent_pt();
    // Points to 0.1 mm: 72 points make 254 units, so a 144 point side becomes 508. A server that
    // reports an empty extent still gets a side of 1 unit.
    const double w = std::max(1.0, size.x * 254.0 / 72.0), h = std::max(1.0, size.y * 254.0 / 72.0);
    qvo::TPtr<qvo::I_the_object> object = qvo::zoo::create_ole(document->context, {0, 0, w, h}, item);
    if (!object) {
        item->destroy();
        return false;
    }
    return wdraw::InsertDrawingObject(*body, ClampToText(body, pos), qvo::query<qvo::I_entity>(object),
                                      CWPlaceHolder::InLine) != nullptr;
}

} // namespace

// The VTS list of each function has to match its handler's parameters in number, order and type,
// because the framework builds the call from it. Properties paired with SetNotSupported can only
// be read.
BEGIN_DISPATCH_MAP(CWDocument, CQVDoc)
    DISP_PROPERTY_EX(CWDocument, "Forms", DispForms, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CWDocument, "Selection", DispSelection, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CWDocument, "Paragraphs", DispParagraphs, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CWDocument, "Text", DispText, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CWDocument, "Styles", DispStyles, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CWDocument, "Frames", DispFrames, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CWDocument, "Fields", DispFields, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CWDocument, "Header", DispHeader, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CWDocument, "Footer", DispFooter, SetNotSupported, VT_DISPATCH)
    DISP_FUNCTION(CWDocument, "GetTitle", DispGetTitle, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CWDocument, "ShowDialog", DispShowDialog, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CWDocument, "Copy", DispCopy, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CWDocument, "Cut", DispCut, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CWDocument, "Paste", DispPaste, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CWDocument, "MakeUndo", DispMakeUndo, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CWDocument, "MakeRedo", DispMakeRedo, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CWDocument, "StartSaveUndo", DispStartSaveUndo, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CWDocument, "EndSaveUndo", DispEndSaveUndo, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CWDocument, "InsertPageNumber", DispInsertPageNumber, VT_EMPTY, VTS_I4 VTS_I4 VTS_I4)
    DISP_FUNCTION(CWDocument, "InsertDateAndTime", DispInsertDateAndTime, VT_EMPTY,
                  VTS_I4 VTS_I4 VTS_I4 VTS_BOOL VTS_BOOL VTS_BOOL VTS_BOOL)
    DISP_FUNCTION(CWDocument, "InsertMailMerge", DispInsertMailMerge, VT_EMPTY, VTS_I4)
    DISP_FUNCTION(CWDocument, "InsertFootNote", DispInsertFootNote, VT_EMPTY, VTS_I4 VTS_I4 VTS_I4 VTS_BOOL VTS_BOOL)
    DISP_FUNCTION(CWDocument, "InsertCaption", DispInsertCaption, VT_EMPTY, VTS_I4 VTS_BSTR VTS_I4 VTS_I4 VTS_BOOL)
    DISP_FUNCTION(CWDocument, "InsertPicture", DispInsertPicture, VT_EMPTY, VTS_I4 VTS_BSTR)
    DISP_FUNCTION(CWDocument, "InsertSpreadsheet", DispInsertSpreadsheet, VT_EMPTY, VTS_I4)
    DISP_FUNCTION(CWDocument, "InsertPageFX", DispInsertPageFX, VT_EMPTY, VTS_I4 VTS_BSTR)
    DISP_FUNCTION(CWDocument, "InsertObject", DispInsertObject, VT_EMPTY, VTS_I4 VTS_BSTR)
    DISP_FUNCTION(CWDocument, "Print", DispPrint, VT_EMPTY, VTS_I4 VTS_I4 VTS_I4 VTS_BOOL)
    DISP_FUNCTION(CWDocument, "Send", DispSend, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CWDocument, "Activate", DispActivate, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CWDocument, "Save", DispSave, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CWDocument, "SaveAs", DispSaveAs, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CWDocument, "Close", DispClose, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

IUnknown* CWDocument::GetInterfaceHook(const void* iid)
{
    // The document's own interface is tried first, and any other id goes on to the base class.
    if (IUnknown* own = qvwauto::AnswerOwn(this, iid, IID_IWDocument))
        return own;
    return CQVDoc::GetInterfaceHook(iid);
}

IDispatch* CWDocument::DispForms()
{
    // The macro part may be absent or have no forms; the script then gets nothing rather than an
    // empty collection.
    CQVDocForMacros* macros = GetMacroPart();
    return macros && macros->GetForms() ? qvcore::NewFormCollectionDispatch(macros->GetForms()) : nullptr;
}

// The selection comes from the body that GetBodyByKind(-1) gives, while the text, fields and
// paragraphs below come from the main body, wherever the caret is.
IDispatch* CWDocument::DispSelection() { return CASelection::Create(GetBodyByKind(-1)); }
IDispatch* CWDocument::DispText() { return CAText::Create(GetMainBody()); }
IDispatch* CWDocument::DispFields() { return GetMainBody() ? CAFields::Create(GetMainBody()) : nullptr; }
IDispatch* CWDocument::DispParagraphs() { return CAParagraphs::Create(GetMainBody(), FALSE); }
IDispatch* CWDocument::DispStyles() { return CAStyles::Create(this); }
IDispatch* CWDocument::DispFrames() { return CAFrames::Create(this); }

// Gives the header of the section that holds the main body's caret, so moving the caret can change
// the answer. When no section is found the negative index is raised to 0, the first section. Kind
// 2 is the header here and kind 5 the footer in DispFooter.
IDispatch* CWDocument::DispHeader()
{
    CTextBody* main = GetMainBody();
    const int section = main ? std::max(0, main->FindSectionAt(main->caretPos)) : 0;
    return main ? CAGDoc::Create(GetHeaderFooterBody(section, 2)) : nullptr;
}

IDispatch* CWDocument::DispFooter()
{
    // The section is chosen by the caret, as in DispHeader.
    CTextBody* main = GetMainBody();
    const int section = main ? std::max(0, main->FindSectionAt(main->caretPos)) : 0;
    return main ? CAGDoc::Create(GetHeaderFooterBody(section, 5)) : nullptr;
}

// The string is allocated anew for each call and belongs to the caller.
BSTR CWDocument::DispGetTitle() { return GetTitle().AllocSysString(); }

// The normalised name is tried in order: the mail merge dialog, the document's own commands, then
// the application's dialogs. Without a view nothing opens, not even an application dialog.
void CWDocument::DispShowDialog(LPCTSTR name)
{
    CView* view = qvwauto::FirstViewOf(this);
    if (!view)
        return;
    const CString key = qvwauto::NormaliseDialogName(name);
    if (key == u"mail merge") {
        OnMailMerge();
        return;
    }
    // Zero means that the document has no dialog by that name, and the name falls through to the
    // application.
    if (const UINT command = qvwauto::DocumentDialogCommand(key)) {
        view->SendMessage(WM_COMMAND, command, 0);
        return;
    }
    // The names the document shares with the application.
    qvwauto::RunApplicationDialog(key);
}

void CWDocument::DispCopy() { SendToFirstView(this, CmdCopy); }
void CWDocument::DispCut() { SendToFirstView(this, CmdCut); }
void CWDocument::DispPaste() { SendToFirstView(this, CmdPaste); }

// One step a call: a script repeats the call for more.
void CWDocument::DispMakeUndo() { UndoSteps(1); }
void CWDocument::DispMakeRedo() { RedoSteps(1); }

// Opens an undo group that gathers what the script does until the matching DispEndSaveUndo. Calls
// may nest, and each opened group goes on the end of m_scriptUndoGroups. Nothing is opened while
// undo recording is off.
void CWDocument::DispStartSaveUndo()
{
    if (!recordUndo)
        return;
    if (CWOpBigUndo* group = CWOpBigUndo::Open(this, IdsScriptUndo))
        m_scriptUndoGroups.push_back(group);
}

void CWDocument::DispEndSaveUndo()
{
    // Groups opened inside an open one close innermost first, so the document always gets its
    // own stack back.
    if (m_scriptUndoGroups.empty())
        return;
    // The group leaves the list before it is closed, so the list holds open groups only. A call
    // with no open group has already returned above.
    CWOpBigUndo* group = m_scriptUndoGroups.back();
    m_scriptUndoGroups.pop_back();
    group->Close();
}

// Builds the field completely before taking the layout lock, so the text is laid out once, with
// the field's final style and start number. The style is held to 0 to 9, and a start of 0 or less
// becomes 1.
void CWDocument::DispInsertPageNumber(LONG pos, LONG style, LONG startAt)
{
    CTextBody* body = GetMainBody();
    if (!body)
        return;
    auto* field = new GPageNum(body, ClampToText(body, pos), BYTE(std::clamp<LONG>(style, 0, 9)));
    field->m_nStart = startAt > 0 ? startAt : 1;
    LayoutLock lock(this);
    body->InsertField(field, TRUE);
}

void CWDocument::DispInsertDateAndTime(LONG pos, LONG dateFormat, LONG timeFormat, BOOL dateAndTime, BOOL time,
                                       BOOL weekDay, BOOL autoUpdate)
{
    CTextBody* body = GetMainBody();
    if (!body)
        return;
    const int at = ClampToText(body, pos);
    auto* field = new GDateTime(at, body);
    // At least one part is always on. With dateAndTime both are shown; otherwise time alone
    // chooses, so false for both gives a date and time set gives only the time.
    field->m_bDate = BYTE(dateAndTime || !time);
    field->m_bTime = BYTE(dateAndTime || time);
    // A format is clamped only when its part is shown: 0 to 3 for the time, 0 to 13 for the date.
    field->m_nTimeStyle = SHORT(field->m_bTime ? std::clamp<LONG>(timeFormat, 0, 3) : timeFormat);
    field->m_nDateStyle = SHORT(field->m_bDate ? std::clamp<LONG>(dateFormat, 0, 13) : dateFormat);
    field->m_nWeekday = BYTE(weekDay ? 1 : 0);
    // The picture is built from the flags and styles set above, so it has to come after them and
    // before the update that produces the text.
    field->BuildPicture();
    field->Update();
    LayoutLock lock(this);
    if (autoUpdate) {
        body->InsertField(field, TRUE);
        return;
    }
    // Without automatic update the field serves only to format the text. The text is taken out
    // before the field is released, and goes in as ordinary characters at the same clamped
    // position.
    const std::u16string text = field->GetText(0);
    field->Release();
    body->InsertText(at, text, nullptr, TRUE);
}

void CWDocument::DispInsertMailMerge(LONG pos)
{
    CTextBody* body = GetMainBody();
    if (!body)
        return;
    // Ends the wait cursor on the early return and on the exception path as well.
    struct Wait {
        CWDocument* d;
        ~Wait() { d->EndWaitCursor(); }
    } wait{this};
    BeginWaitCursor();
    try {
        // The framework asks for the merge field (and a source when none is open).
        CQVCell* item = CreateMailMergeItem(nullptr);
        // No item means that nothing is inserted, and no message is shown for it.
        if (!item)
            return;
        item->UpdateExtent();
        auto* cell = new GCell(ClampToText(body, pos), item, body);
        body->InsertField(cell, TRUE);
        SIZE size{200, 50};
        int ascent = 0;
        cell->Measure(size, CTextBody::GetMeasureDC(FALSE), ascent, 0);
        // The measured size is raised to at least 200 by 50, so a measured 120 by 80 becomes 200
        // by 80.
        cell->m_nWidth = std::max<INT>(cell->m_nWidth, 200);
        cell->m_nHeight = std::max<INT>(cell->m_nHeight, 50);
        // The field shows its value in the text's font and colour over the mail-merge colour.
        GFontStyle format = body->GetFontStyleAt(cell->GetPos());
        item->SetCFont(format.GetDisplayFont(), TRUE);
        // The mask keeps the three colour bytes and drops the top byte before the value reaches
        // the item.
        item->SetForeColor(LONG(format.m_crColor & 0xFFFFFF));
        item->SetBackColor(LONG(CWOptions::Get().m_colours[5] & 0xFFFFFF));
        body->MarkAllForLayout();
        SetModifiedFlag(TRUE);
    } catch (CException* e) {
        // MFC exceptions are caught by pointer and freed with Delete.
        e->Delete();
        AfxMessageBox(IdsInsertFailed);
    }
}

// Inserts a footnote and then updates all the footnotes of the main body, since a new one can
// change the numbers of the others. A fixed number is stored only when startAt is above 0 and
// continuous is off; startAt 5 with continuous on leaves the field's numbering as it was
// constructed.
void CWDocument::DispInsertFootNote(LONG pos, LONG numberFormat, LONG startAt, BOOL continuous, BOOL restartEachPage)
{
    CTextBody* body = GetMainBody();
    if (!body)
        return;
    const int at = ClampToText(body, pos);
    startAt = std::max<LONG>(startAt, 0);
    {
        // The inner block ends the lock, and with it the layout, before the document is marked as
        // changed.
        LayoutLock lock(this);
        auto* field = new GFootNote(body, at, int(std::clamp<LONG>(numberFormat, 0, 3)));
        field->m_bRestartEachPage = restartEachPage ? 1 : 0;
        if (startAt != 0 && !continuous)
            field->m_nFixedNumber = startAt;
        body->InsertField(field, TRUE);
        LayoutHeadersFooters(0);
        for (int i = 0; i < body->fields.GetCount(); ++i)
            if (body->fields[i]->m_nKind == GField::FootNote)
                body->fields[i]->Update();
        // The note takes one text position, so this puts the caret right behind it.
        body->SetCaret(at + 1);
    }
    SetModifiedFlag(TRUE);
}

void CWDocument::DispInsertCaption(LONG pos, LPCTSTR label, LONG numberFormat, LONG startAt, BOOL autoCaption)
{
    CTextBody* body = GetMainBody();
    if (!body)
        return;
    // This is an application option and not a property of the new field, so the call changes it
    // for captions elsewhere too.
    CWOptions::Get().m_bAutoCaption = autoCaption ? TRUE : FALSE;
    auto* field = new GCaption(int(pos), nullptr, body, int(numberFormat));
    // Zero leaves the numbering as the constructor set it.
    if (startAt != 0)
        field->m_nFixedNumber = startAt;
    field->m_strLabel = label ? label : u"";
    field->Update();
    LayoutLock lock(this);
    body->InsertField(field, TRUE);
}

void CWDocument::DispInsertPicture(LONG pos, LPCTSTR fileName)
{
    CTextBody* body = GetMainBody();
    if (!body || !fileName || !*fileName)
        return;
    LONG picture = 0;
    qvo::TDPoint<double> size{};
    // A load that reports success but gives no picture handle is treated as a failure, and the
    // call ends without a message.
    if (qvo::load_image(fileName, 0, picture, size) != qvo::ok || !picture)
        return;
    // Pixels at 96 per inch to 0.1 mm.
    const double w = std::max(1.0, size.x * 254.0 / 96.0), h = std::max(1.0, size.y * 254.0 / 96.0);
    qvo::TPtr<qvo::I_the_object> object = qvo::zoo::create_image(context, {0, 0, w, h}, ULONG(picture));
    if (!object)
        return;
    LayoutLock lock(this);
    wdraw::InsertDrawingObject(*body, ClampToText(body, pos), qvo::query<qvo::I_entity>(object), CWPlaceHolder::InLine);
    body->MarkAllForLayout();
    SetModifiedFlag(TRUE);
}

void CWDocument::DispInsertSpreadsheet(LONG pos) { DispInsertObjectOfClass(pos, ClsidSpreadsheet); }

void CWDocument::DispInsertObject(LONG pos, LPCTSTR progId)
{
    CLSID clsid{};
    // An unknown program id gets the same message as an object that could not be made.
    if (!progId || FAILED(CLSIDFromProgID(progId, &clsid))) {
        AfxMessageBox(IdsInsertFailed);
        return;
    }
    DispInsertObjectOfClass(pos, clsid);
}

// The shared end of DispInsertSpreadsheet and DispInsertObject.
void CWDocument::DispInsertObjectOfClass(LONG pos, const CLSID& clsid)
{
    CTextBody* body = GetMainBody();
    if (!body)
        return;
    bool inserted = false;
    {
        // The lock is confined to this block, so layout is no longer held back when the message
        // box below waits for the user.
        LayoutLock lock(this);
        inserted = InsertNewObject(this, body, pos, clsid);
        if (inserted)
            body->MarkAllForLayout();
    }
    if (!inserted) {
        AfxMessageBox(IdsInsertFailed);
        return;
    }
    SetModifiedFlag(TRUE);
    // GetNextView moves the position on and gives null after the last view, which ends the loop.
    for (POSITION p = GetFirstViewPosition(); p;)
        GetNextView(p)->Invalidate(FALSE);
}

void CWDocument::DispInsertPageFX(LONG pos, LPCTSTR text)
{
    CTextBody* body = GetMainBody();
    if (!body)
        return;
    auto* effect = new GPageFX(ClampToText(body, pos), body);
    effect->m_fx.SetText(CString(text ? text : u""));
    // The drawing rectangle, the effect's last rectangle and the field's size all start at 200 by
    // 100 and have to agree.
    effect->m_rcDraw = RECT{0, 0, 200, 100};
    effect->m_fx.m_rcLast = CRect(0, 0, 200, 100);
    effect->SetSize(200, 100);
    LayoutLock lock(this);
    body->InsertField(effect, TRUE);
    SetModifiedFlag(TRUE);
}

// Leaves the script's request in automationPrint and runs the ordinary print command, during which
// ApplyAutomationPrintRequest copies the request into the dialog data. The active flag is up only
// around SendMessage, which waits for the command to finish, so a later print by the user doesn't
// pick up these values.
void CWDocument::DispPrint(LONG fromPage, LONG toPage, LONG copies, BOOL collate)
{
    CView* view = qvwauto::ActiveViewOf(this);
    if (!view)
        return;
    automationPrint.from = WORD(fromPage);
    automationPrint.to = WORD(toPage);
    automationPrint.copies = WORD(copies);
    automationPrint.collate = collate;
    automationPrint.active = TRUE;
    view->SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
    automationPrint.active = FALSE;
}

// Does nothing for a print that no script started. Copies and collation go both into the dialog
// structure and into the device mode, so that the two agree.
void CWDocument::ApplyAutomationPrintRequest(CPrintDialog& dialog)
{
    if (!automationPrint.active)
        return;
    PRINTDLGW& pd = dialog.m_pd;
    if (automationPrint.collate)
        pd.Flags |= PD_COLLATE;
    else
        pd.Flags &= ~DWORD(PD_COLLATE);
    pd.nCopies = automationPrint.copies;
    pd.nFromPage = automationPrint.from;
    pd.nToPage = automationPrint.to;
    if (DEVMODEW* mode = dialog.GetDevMode()) {
        mode->dmCopies = SHORT(automationPrint.copies);
        mode->dmCollate = SHORT(automationPrint.collate & 0xFFFF);
        // GetDevMode returns the memory locked, and this undoes that lock.
        GlobalUnlock(pd.hDevMode);
    }
}

// The document counts as changed while the mail command runs, and its earlier state is put back
// afterwards, so sending by itself leaves the flag as it was.
void CWDocument::DispSend()
{
    const BOOL modified = IsModified();
    SetModifiedFlag(TRUE);
    OnQVFileSendMail();
    SetModifiedFlag(modified);
}

void CWDocument::DispActivate()
{
    CView* view = qvwauto::ActiveViewOf(this);
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    // Only a frame that is an MDI child can be activated this way; for any other frame the call
    // does nothing.
    if (auto* child = dynamic_cast<CMDIChildWnd*>(frame))
        child->MDIActivate();
}

void CWDocument::DispSave() { DoFileSave(); }

// Chooses the format by the extension. A name without one gets ".qzw", "pdf" in any letter case is
// exported, and every other name goes through DoSave with the type set first.
void CWDocument::DispSaveAs(LPCTSTR name)
{
    std::u16string path = name ? std::u16string(name) : std::u16string();
    if (path.empty())
        return;
    // The extension is the file name's: a dot in a folder's name ("/home/j.doe/letter") is none.
    const size_t slash = path.find_last_of(u"/\\");
    const size_t leaf = slash == std::u16string::npos ? 0 : slash + 1;
    size_t dot = path.rfind(u'.');
    // For "/a.b/c" the leaf starts at 5 and the last dot is at 2, so the name becomes
    // "/a.b/c.qzw". A leading dot doesn't start an extension either: ".notes" becomes
    // ".notes.qzw".
    if (dot == std::u16string::npos || dot <= leaf) {
        path += u".qzw";
        dot = path.rfind(u'.');
    }
    // A PDF is an export: the document keeps its own name and format.
    std::u16string extension = path.substr(dot + 1);
    // Only ASCII is lowered; std::tolower is not defined for values beyond an unsigned char, so
    // other characters stay as they are.
    for (char16_t& c : extension)
        c = char16_t(c < 128 ? std::tolower(int(c)) : c);
    if (extension == u"pdf") {
        SavePdf(CString(path.c_str()));
        return;
    }
    // The name's extension says the format; an extension no route knows saves natively.
    const INT type = wroute::TypeFromExtension(path.c_str());
    // The type has to be in place before DoSave, which is given only the path.
    typeCode = type == UnknownExtensionType ? NativeType : type;
    typeKnown = 1;
    DoSave(CString(path.c_str()), TRUE);
}

// The close command is posted, not sent, so the script's call returns before the document starts
// to close.
void CWDocument::DispClose()
{
    CView* view = qvwauto::ActiveViewOf(this);
    // The frame rather than the direct parent: in a split window that is the splitter.
    if (CFrameWnd* frame = view ? view->GetParentFrame() : nullptr)
        frame->PostMessage(WM_COMMAND, CmdFileClose, 0);
}
