#include "apps/qvwrite/fields/FieldCell.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <vector>

namespace {

// Splitting and unsplitting are layout's doing: no undo step of their own.
class NoRecording {
public:
    explicit NoRecording(CTextBody* body) : m_doc(body ? body->document : nullptr)
    {
        if (m_doc) {
            m_saved = m_doc->recordUndo;
            m_doc->recordUndo = 0;
        }
    }
    ~NoRecording()
    {
        if (m_doc)
            m_doc->recordUndo = m_saved;
    }
    NoRecording(const NoRecording&) = delete;
    NoRecording& operator=(const NoRecording&) = delete;

private:
    CWDocument* m_doc;
    INT m_saved = 0;
};

constexpr int kTailRecordLength = 8;

} // namespace

GCell::GCell(int pos, CQVOleRectItem* item, CTextBody* body) : GOle(pos, item, body) { m_nKind = Cell; }

GCell::GCell(const GCell& source, CTextBody* body) : GOle(source, body)
{
    m_nKind = source.m_nKind;
    m_nFrom = 0;
    m_nTo = -1;
    m_pNextTail = nullptr;
}

GCell::~GCell()
{
    for (GCellTail* t = m_pNextTail; t; t = t->m_pNextTail)
        if (t->m_pHead == this)
            t->DetachFromHead();
}

void GCell::Release()
{
    // A head takes its chain's tails off itself; a tail's destructor unlinks just that tail
    // (detaching the chain there would leave the head's later tails unreachable).
    if (!IsTail()) {
        for (GCellTail* t = m_pNextTail; t; t = t->m_pNextTail)
            t->DetachFromHead();
        m_pNextTail = nullptr;
    }
    GField::Release();
}

CString GCell::GetString()
{
    auto* field = dynamic_cast<CQVFieldItem*>(m_pItem);
    CString value = field ? field->GetCellValue() : CString();
    return value.IsEmpty() ? CString(u"  ") : value;
}

const char16_t* GCell::GetText(int)
{
    m_strShown = GetString();
    const std::u16string_view all(m_strShown.GetString(), size_t(m_strShown.GetLength()));
    const size_t from = std::min(size_t(std::max<INT>(m_nFrom, 0)), all.size());
    const size_t to = m_nTo < 0 ? all.size() : std::clamp(size_t(m_nTo), from, all.size());
    m_text.assign(all.substr(from, to - from));
    return m_text.c_str();
}

SIZE GCell::Measure(SIZE& size, HDC dc, int& ascent, int page) { return GField::Measure(size, dc, ascent, page); }

void GCell::Draw(HDC dc, BOOL shading, int page, CWView* view) { GField::Draw(dc, shading, page, view); }

BOOL GCell::Split(int width, BOOL breakInWord)
{
    NoRecording quiet(m_pBody);
    const int at = FindBreak(width, m_nFrom, breakInWord);
    if (at <= m_nFrom || !m_pBody)
        return FALSE;
    auto* head = static_cast<GCell*>(GetHead());
    if (!head)
        return FALSE;
    GCell* last = head;
    for (int guard = 0; last->m_pNextTail && guard < 1000000; ++guard)
        last = last->m_pNextTail;
    const int pos = last->m_nPos + 1;
    auto* tail = new GCellTail(pos, head, m_pBody);
    tail->m_nFrom = at;
    tail->m_nTo = -1;
    m_pBody->InsertField(tail, FALSE);
    for (INT* p : {&m_pBody->caretPos, &m_pBody->selStart, &m_pBody->selEnd})
        if (*p >= pos)
            ++*p;
    last->m_pNextTail = tail;
    m_nTo = at;
    return TRUE;
}

void GCell::Unsplit()
{
    auto* head = static_cast<GCell*>(GetHead());
    // Unsplitting from a tail deletes this object: only locals are used once tails go.
    CTextBody* body = m_pBody;
    if (!head || !body)
        return;
    NoRecording quiet(body);
    std::vector<GCellTail*> tails;
    for (GCellTail* t = head->m_pNextTail; t && tails.size() < 1000000; t = t->m_pNextTail)
        tails.push_back(t);
    if (tails.empty())
        return;
    // Cut the chain first: the tails' destructors then unlink nothing.
    head->m_pNextTail = nullptr;
    for (GCellTail* t : tails) {
        t->m_pNextTail = nullptr;
        t->DetachFromHead();
    }
    CWDocument* doc = body->document;
    if (doc)
        ++doc->loadDepth;
    // Deleting puts the caret at the deleted place: the caret and selection come back one
    // place further left for each tail before them.
    INT caret = body->caretPos, selStart = body->selStart, selEnd = body->selEnd;
    // Last first, so that the earlier tails keep their positions.
    for (auto it = tails.rbegin(); it != tails.rend(); ++it) {
        const int pos = (*it)->m_nPos;
        if (body->GetFieldAt(pos) != *it)
            continue;
        body->DeleteRange(pos, pos + 1, FALSE);
        for (INT* p : {&caret, &selStart, &selEnd})
            if (*p > pos)
                --*p;
    }
    body->caretPos = caret;
    body->selStart = selStart;
    body->selEnd = selEnd;
    if (doc)
        --doc->loadDepth;
    head->m_nTo = -1;
}

BOOL GCell::IsHyperlink() { return FALSE; }
CString GCell::GetHyperlink() { return CString(); }

CString GCell::GetDisplayValue()
{
    auto* field = dynamic_cast<CQVFieldItem*>(m_pItem);
    CString value = field ? field->GetCellValue() : CString();
    return value.IsEmpty() ? GetHyperlink() : value;
}

GField* GCell::Clone() { return new GCell(*this, m_pBody); }
GField* GCell::Duplicate() const { return new GCell(*this, m_pBody); }

GCellTail::GCellTail(int pos, GCell* head, CTextBody* body) : GCell(pos, nullptr, body), m_pHead(head) { m_nKind = CellTail; }

GCellTail::~GCellTail()
{
    if (!m_pHead)
        return;
    // The object before this one in the chain takes over its next tail and its end.
    GCell* before = m_pHead;
    for (int guard = 0; before && before->m_pNextTail != this && guard < 1000000; ++guard)
        before = before->m_pNextTail;
    if (before && before->m_pNextTail == this) {
        before->m_pNextTail = m_pNextTail;
        before->m_nTo = m_nTo;
    }
}

void GCellTail::Load(CArchive& ar)
{
    GOle::Load(ar);
    // The head holds the item; a tail never owns one.
    m_pItem = nullptr;
    INT length = 0;
    ar >> length >> m_nFrom >> m_nTo;
    if (length < kTailRecordLength)
        AfxThrowArchiveException(CArchiveException::badIndex);
    for (INT skip = length - kTailRecordLength; skip > 0; --skip) {
        BYTE b = 0;
        ar >> b;
    }
    // The tail follows the cell or tail read just before it.
    GField* previous = m_pBody && m_pBody->fields.GetCount() > 0 ? m_pBody->fields[m_pBody->fields.GetCount() - 1] : nullptr;
    if (!previous || (previous->m_nKind != Cell && previous->m_nKind != CellTail))
        return;
    auto* before = static_cast<GCell*>(previous);
    m_pHead = static_cast<GCell*>(before->GetHead());
    before->m_pNextTail = this;
    before->m_nTo = m_nFrom;
    GetText(0);
}

void GCellTail::Store(CArchive& ar)
{
    // The tail's record names no item: the head's holds the value.
    CQVOleRectItem* item = m_pItem;
    m_pItem = nullptr;
    GOle::Store(ar);
    m_pItem = item;
    ar << INT(kTailRecordLength) << m_nFrom << m_nTo;
}

BOOL GCellTail::CanSplit() { return m_pHead ? m_pHead->CanSplit() : FALSE; }
GField* GCellTail::GetHead() { return m_pHead; }
CString GCellTail::GetString() { return m_pHead ? m_pHead->GetString() : CString(u"  "); }
BOOL GCellTail::IsHyperlink() { return m_pHead ? m_pHead->IsHyperlink() : FALSE; }
CString GCellTail::GetHyperlink() { return m_pHead ? m_pHead->GetHyperlink() : CString(); }

GField* GCellTail::Duplicate() const
{
    // A copy of a tail stands alone: its head belongs to the original chain.
    auto* copy = new GCellTail(m_nPos, nullptr, m_pBody);
    copy->m_nFrom = m_nFrom;
    copy->m_nTo = m_nTo;
    copy->m_rcDraw = m_rcDraw;
    return copy;
}
