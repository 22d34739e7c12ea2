/*
 * Undoes and redoes the insertion, deletion and resizing of inline objects, and the header and
 * footer side of section breaks. Field operations keep a private copy and put fresh objects made
 * from it into the text, since the body deletes an object along with its character. Items of
 * embedded objects and cells are moved between the live object and the copy, so one item exists at
 * a time. Section operations pass ownership of header and footer bodies between the document and
 * themselves, and a resize swaps sizes with its object. A body that gets replaced must be reported
 * through ReplaceTextBody, because operations hold plain pointers.
 */
#include "apps/qvwrite/undo/FieldOps.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/GraphicField.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/fields/PageFX.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvcore/items/QVOleRectItem.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWOpInsertField, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpDeleteField, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpResize, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpInsertSection, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpDeleteSection, CWOperationItem)

namespace {

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

// Gives the string id for an object's kind, or 0 when the kind has no text, which callers test
// before loading. DeleteDescription lists the same kinds, so a new kind belongs in both.
UINT InsertDescription(int kind)
{
    switch (kind) {
    case 1: return 14753;
    case 2: return 14748;
    case 3: return 14755;
    case 8: return 14749;
    case 9: return 14756;
    case 10: return 14751;
    case 11: return 14746;
    case 12: return 14750;
    case 13: return 14758;
    case 14: return 14987;
    case 15: return 14942;
    case 17: return 15015;
    case 20: return 15017;
    default: return 0;
    }
}

UINT DeleteDescription(int kind)
{
    switch (kind) {
    case 1: return 14710;
    case 2: return 14705;
    case 3: return 14711;
    case 8: return 14706;
    case 9: return 14712;
    case 10: return 14708;
    case 11: return 14704;
    case 12: return 14707;
    case 13: return 14714;
    case 14: return 14988;
    case 15: return 14989;
    case 17: return 15016;
    case 20: return 15018;
    default: return 0;
    }
}

// Kinds 4 to 7 and 16 are never copied.
bool Copied(int kind) { return !(kind >= 4 && kind <= 7) && kind != 16; }

void Activate(CTextBody* body)
{
    if (body && body->document)
        body->document->activeBody = body;
}

// For bodies the document no longer lists, as its own lists are not touched here. The frame goes
// first because it is reached through the body, and cleared entries make a second call harmless.
void DeleteSectionBodies(SectionRecord& record)
{
    for (CTextBody*& b : record.headerFooter) {
        if (!b)
            continue;
        delete b->firstFrame;
        b->firstFrame = nullptr;
        delete b;
        b = nullptr;
    }
}

// Puts a section's bodies and their first frames back into the document's lists. Bodies already
// listed are skipped together with their frame, so repeating the call adds no duplicates.
void AdoptSectionBodies(CWDocument* doc, const SectionRecord& record)
{
    for (CTextBody* b : record.headerFooter) {
        if (!b || std::find(doc->bodies.begin(), doc->bodies.end(), b) != doc->bodies.end())
            continue;
        doc->bodies.push_back(b);
        if (b->firstFrame)
            doc->frames.push_back(b->firstFrame);
    }
}

// Kinds whose item moves with the object rather than being copied: a copy of a cell's item is
// a new cell under a new name, and an embedded object's copy is another object.
GOle* ItemHolder(GField* f)
{
    return f && (f->m_nKind == GField::Ole || f->m_nKind == GField::Cell) ? dynamic_cast<GOle*>(f) : nullptr;
}

// to takes from's item (its own, if any, is deleted); from is left without one.
void TakeOverItem(GOle& to, GOle& from)
{
    // The second test matters: if both held the same item, it would be deleted below just before
    // being taken.
    if (!from.m_pItem || to.m_pItem == from.m_pItem)
        return;
    if (to.m_pItem)
        to.m_pItem->Delete();
    to.m_pItem = from.m_pItem;
    // Leaves a single holder, so deleting from cannot affect the item.
    from.m_pItem = nullptr;
    to.GetOleItem(); // the item's companion names its new owner
}

// A copy of object by its kind; an item holder's copy takes the object's item over.
GField* CopyTakingItem(GField* object)
{
    // Afterwards the object has lost its item whenever the copy could take it, so this is for
    // objects about to be deleted or kept only as a source.
    GOle* holder = ItemHolder(object);
    if (!holder || !holder->m_pItem)
        return object->Duplicate();
    CQVOleRectItem* item = holder->m_pItem;
    holder->m_pItem = nullptr; // copied without an item of its own
    GField* copy = object->Duplicate();
    // Has to be restored before the takeover, which does nothing when the source has no item. If
    // the copy is no item holder, the object simply keeps its item.
    holder->m_pItem = item;
    if (GOle* to = ItemHolder(copy))
        TakeOverItem(*to, *holder);
    return copy;
}

// Null unless the object is a cell and its item really is a cell item, so callers need no kind
// test of their own.
CQVCell* CellItem(GField* f)
{
    GOle* holder = ItemHolder(f);
    return holder && f->m_nKind == GField::Cell ? dynamic_cast<CQVCell*>(holder->m_pItem) : nullptr;
}

// A table of contents, an entry or a tail put back joins the chains around its position.
void Relink(CTextBody& body, GField* fresh, int position)
{
    // Runs before the fresh object is inserted, so the searches find only its neighbours.
    switch (fresh->m_nKind) {
    case GField::TOC: {
        // The entries that followed it, up to the next contents, are its entries again.
        auto* toc = static_cast<GFieldTOC*>(fresh);
        // Starting at position - 1 includes an entry that now stands at the position itself, where
        // the missing object's follower has moved.
        if (auto* first = static_cast<GFieldTOCEntry*>(body.FindTocEntryAfter(position - 1))) {
            first->SetOwner(toc);
            toc->m_pFirstEntry = first;
        }
        break;
    }
    case GField::TOCEntry: {
        auto* entry = static_cast<GFieldTOCEntry*>(fresh);
        auto* toc = static_cast<GFieldTOC*>(body.FindTocBefore(position));
        // Links the entry in after its predecessor: with A followed by C, a restored B takes C as
        // its next before A is pointed at B. With no predecessor it becomes the first entry of the
        // contents before it, and with neither it stays unlinked.
        if (auto* before = static_cast<GFieldTOCEntry*>(body.FindTocEntryBefore(position))) {
            entry->m_pOwner = before->m_pOwner ? before->m_pOwner : toc;
            entry->m_pNext = before->m_pNext;
            before->m_pNext = entry;
        } else if (toc) {
            entry->m_pOwner = toc;
            entry->m_pNext = toc->m_pFirstEntry;
            toc->m_pFirstEntry = entry;
        }
        break;
    }
    default:
        break;
    }
}

// A fresh object from an operation's copy: item holders take the copy's item over, tails are
// built for the nearest entry before the position.
GField* FreshFrom(CTextBody& body, GField* copy, int position)
{
    // A tail is bound to an entry by its constructor, so a plain duplicate would not be tied to
    // the entry now before it.
    if (copy->m_nKind == GField::TOCEntryTail)
        return new GFieldTOCEntryTail(static_cast<GFieldTOCEntry*>(body.FindTocEntryBefore(position)),
                                      *static_cast<const GFieldTOCEntryTail*>(copy));
    return CopyTakingItem(copy);
}

} // namespace

// No copy is made yet; the first undo takes it, so it includes changes made to the object since
// its insertion. A null object counts as kind 0 and gets no description.
CWOpInsertField::CWOpInsertField(GField* object, CTextBody* b, int pos) : body(b), position(pos), liveObject(object)
{
    const int kind = object ? object->m_nKind : 0;
    if (const UINT id = InsertDescription(kind))
        description = Load(id);
    // These two kinds add the object's own text in quotes, read now, so later edits do not alter
    // the description.
    if ((kind == 10 || kind == 11) && object) {
        description += u" - '";
        description += object->GetText(0);
        description += u"'";
    }
}

// Deletes only the private copy; liveObject belongs to the text.
CWOpInsertField::~CWOpInsertField() { delete copy; }

int CWOpInsertField::Undo()
{
    // Without the object at its position there is nothing to take back (and no character
    // there may be deleted in its place).
    GField* at = body ? body->GetFieldAt(position) : nullptr;
    if (!at)
        return 0;
    // Must precede DeleteRange, which destroys the object. Later undos reuse this first copy.
    if (!copy)
        copy = at->Duplicate();
    Activate(body);
    body->SetCaret(position);
    body->DeleteRange(position, position + 1, TRUE);
    return 1;
}

int CWOpInsertField::Redo()
{
    if (!copy)
        return 0;
    // A duplicate goes into the text because the body will own and delete it, while the copy stays
    // for the next redo.
    GField* fresh = copy->Duplicate();
    // InsertField takes no position argument, so the object has to carry it.
    fresh->m_nPos = position;
    Activate(body);
    body->InsertField(fresh, TRUE);
    body->SetCaret(position);
    liveObject = fresh;
    return 1;
}

void CWOpInsertField::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// Must run while the object is still in the text. It moves an embedded object's or cell's item
// into the copy, so the object left behind is fit only for deletion. For kinds that are never
// copied, copy stays null.
CWOpDeleteField::CWOpDeleteField(GField* object, CTextBody* b, int pos) : body(b), position(pos)
{
    if (!object || !Copied(object->m_nKind))
        return;
    // Read before the copy is made, since afterwards the object no longer has a cell item to ask.
    if (CQVCell* cell = CellItem(object))
        cellName = cell->GetName();
    copy = CopyTakingItem(object);
}

CWOpDeleteField::~CWOpDeleteField() { delete copy; }

int CWOpDeleteField::Undo()
{
    // Counts as done even with nothing to restore, as for a kind that is never copied.
    if (!copy || !body)
        return 1;
    // The item moves from the copy into the fresh object, so until a redo the copy is without it.
    GField* fresh = FreshFrom(*body, copy, position);
    fresh->m_nPos = position;
    // The name is set only if it changed while the cell was out of the text.
    if (CQVCell* cell = CellItem(fresh); cell && !cellName.IsEmpty() && cell->GetName() != cellName)
        cell->SetName(cellName);
    Relink(*body, fresh, position);
    Activate(body);
    body->InsertField(fresh, TRUE);
    // The caret lands after the restored object, whereas undoing or redoing an insertion leaves it
    // at the position.
    body->SetCaret(position + 1);
    fresh->Update();
    body->pendingActive = 1;
    return 1;
}

int CWOpDeleteField::Redo()
{
    // The item goes back to the kept copy before its object is deleted.
    if (GOle* live = body ? ItemHolder(body->GetFieldAt(position)) : nullptr)
        if (GOle* kept = ItemHolder(copy); kept && live->m_nKind == kept->m_nKind)
            TakeOverItem(*kept, *live);
    Activate(body);
    body->SetCaret(position);
    body->DeleteRange(position, position + 1, TRUE);
    return 1;
}

// Built on request from the copy's kind and text; empty when nothing was copied.
CString CWOpDeleteField::GetDescription()
{
    const UINT id = copy ? DeleteDescription(copy->m_nKind) : 0;
    CString out = id ? Load(id) : CString();
    if (copy && (copy->m_nKind == 10 || copy->m_nKind == 11)) {
        out += u" - '";
        out += copy->GetText(0);
        out += u"'";
    }
    return out;
}

void CWOpDeleteField::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// Takes a snapshot of the section's record. With an index out of range the record keeps its
// defaults.
CWOpInsertSection::CWOpInsertSection(CTextBody* b, int i) : index(i), body(b)
{
    if (b && b->document && i >= 0 && i < b->document->GetSectionCount())
        record = b->document->GetSection(i);
}

// The bodies are deleted only while the section is undone; otherwise the document has them.
CWOpInsertSection::~CWOpInsertSection()
{
    if (ownsBodies)
        DeleteSectionBodies(record);
}

// Changes nothing in the document itself; it only records who must delete the header and footer
// bodies from now on.
int CWOpInsertSection::Undo()
{
    // A section that shared the previous section's headers and footers owns none of its own.
    ownsBodies = record.sharesHeaders ? 0 : 1;
    return 1;
}

int CWOpInsertSection::Redo()
{
    CWDocument* doc = body ? body->document : nullptr;
    // Section 0 is refused because it has no previous section. The section must already exist
    // again at the index, as only its contents are restored here.
    if (!doc || index <= 0 || index >= doc->GetSectionCount())
        return 1;
    doc->ShareHeaderFootersWithPrevious(index, FALSE);
    AdoptSectionBodies(doc, record);
    // Assigned after the sharing call, so the kept record overrides what that call left in the
    // section.
    doc->GetSection(index) = record;
    ownsBodies = 0;
    return 1;
}

void CWOpInsertSection::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// The operation owns the bodies from the start, as ownsBodies begins at 1. bodiesPrivate is asked
// now, while the section is still in the document.
CWOpDeleteSection::CWOpDeleteSection(CTextBody* b, int i) : body(b), index(i)
{
    if (b && b->document && i >= 0 && i < b->document->GetSectionCount()) {
        record = b->document->GetSection(i);
        bodiesPrivate = BYTE(b->document->OwnsHeaderFooters(i));
    }
}

CWOpDeleteSection::~CWOpDeleteSection()
{
    // Both flags are needed: bodies shared with another section must survive even when this
    // operation holds the record.
    if (ownsBodies && bodiesPrivate)
        DeleteSectionBodies(record);
}

int CWOpDeleteSection::Undo()
{
    CWDocument* doc = body ? body->document : nullptr;
    // Leaving here keeps ownsBodies set, so bodies that were not handed back are still deleted
    // with the operation.
    if (!doc || index <= 0 || index >= doc->GetSectionCount())
        return 1;
    doc->GetSection(index) = record;
    if (bodiesPrivate)
        AdoptSectionBodies(doc, record);
    ownsBodies = 0;
    return 1;
}

int CWOpDeleteSection::Redo()
{
    // The restored bodies return to this operation, which deletes them if it is dropped in this
    // state.
    ownsBodies = 1;
    return 1;
}

void CWOpDeleteSection::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}

// ---- resizing ----

namespace {

// The index counts entries in the body's fields and is not a text position. Null covers a missing
// body and an index out of range alike.
GField* ObjectAt(CTextBody* body, int index)
{
    if (!body || index < 0 || index >= body->fields.GetCount())
        return nullptr;
    return body->fields[index];
}

// Reads the size from wherever each kind keeps it; an object with none gives 0 by 0. The object
// must not be null.
SIZE SizeOf(GField* object)
{
    switch (object->m_nKind) {
    case GField::Image: {
        auto* image = static_cast<GImage*>(object);
        return {image->m_nWidth, image->m_nHeight};
    }
    case GField::FieldMSG: {
        const RECT& r = static_cast<GFieldMSG*>(object)->m_rcDraw;
        return {r.right - r.left, r.bottom - r.top};
    }
    case GField::PageFX: {
        auto* effect = static_cast<GPageFX*>(object);
        return {effect->m_nWidth, effect->m_nHeight};
    }
    default:
        if (auto* ole = dynamic_cast<GOle*>(object))
            return {ole->m_nWidth, ole->m_nHeight};
        return {0, 0};
    }
}

} // namespace

// Has to be made before the object is resized, so that the old size is what it keeps.
CWOpResize::CWOpResize(int index, CTextBody* b, int reformat) : body(b), objectIndex(index), reformatPosition(reformat)
{
    if (GField* object = ObjectAt(body, objectIndex)) {
        const SIZE size = SizeOf(object);
        width = size.cx;
        height = size.cy;
    }
}

CString CWOpResize::GetDescription()
{
    const GField* object = ObjectAt(body, objectIndex);
    return Load(object && object->m_nKind == GField::Ole ? 14857 : 14858);
}

// With 100 by 50 kept and an object of 300 by 200, one call leaves the object at 100 by 50 and
// keeps 300 by 200; a second call reverses that.
int CWOpResize::Exchange()
{
    GField* object = ObjectAt(body, objectIndex);
    if (!object)
        return 0;
    // Read before anything is written, since it becomes the kept size at the end.
    const SIZE now = SizeOf(object);
    switch (object->m_nKind) {
    case GField::Image: {
        auto* image = static_cast<GImage*>(object);
        image->m_nWidth = width;
        image->m_nHeight = height;
        break;
    }
    case GField::FieldMSG:
        // Goes through SetSize because this kind stores a rectangle, from which its size is worked
        // out.
        static_cast<GFieldMSG*>(object)->SetSize(width, height);
        break;
    case GField::PageFX: {
        // The stored size comes back as it was; the effect's image is made again at it.
        auto* effect = static_cast<GPageFX*>(object);
        effect->m_nWidth = width;
        effect->m_nHeight = height;
        effect->m_fx.m_bRegenerate = 1;
        break;
    }
    default:
        if (auto* ole = dynamic_cast<GOle*>(object)) {
            // The extent drives the line; the item follows it so that the object draws at that size.
            ole->m_nWidth = width;
            ole->m_nHeight = height;
            if (CQVOleRectItem* item = ole->GetItem())
                item->Move(CRect(0, 0, width, height));
        }
        break;
    }
    width = now.cx;
    height = now.cy;
    // Needed because the line depends on the object's size. The body cannot be null here, since an
    // object was found in it.
    body->ReformatParagraphAt(reformatPosition);
    return 1;
}

int CWOpResize::Undo()
{
    CWDocument* doc = body ? body->document : nullptr;
    if (doc)
        doc->LockLayout(0);
    // A missing object does not return early, so the second lock call always follows the first.
    const int done = Exchange();
    if (doc)
        doc->LockLayout(1);
    return done;
}

// The swap is its own inverse, so redo needs no separate code.
int CWOpResize::Redo() { return Exchange(); }

void CWOpResize::ReplaceTextBody(CTextBody* o, CTextBody* n)
{
    if (body == o)
        body = n;
}
