#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/fields/SplitTails.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr UINT IdsNoEntries = 15109;
// Underline kinds of the leaders 1..4.
constexpr signed char kLeaderUnderline[4] = {0, 2, 3, 4};

int IndexInList(const CTextBody* body, const GField* field)
{
    if (!body || !field)
        return -1;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i] == field)
            return i;
    return -1;
}

// A list index from a file: -1 for none, else a field read before of the wanted kind.
GField* FieldFromFile(CArchive& ar, CTextBody* body, BYTE kind)
{
    INT index = -1;
    ar >> index;
    if (index == -1)
        return nullptr;
    if (index < 0 || !body || index >= body->fields.GetCount() || body->fields[index]->m_nKind != kind)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return body->fields[index];
}

constexpr int kMaxTails = 1000000;

} // namespace

// ---- GFieldTOC ----

GFieldTOC::GFieldTOC(int pos, CTextBody* body) : GField(body, pos) { m_nKind = TOC; }

GFieldTOC::GFieldTOC(const GFieldTOC& source, CTextBody* body)
    : GField(source), m_nSource(source.m_nSource), m_nLeader(source.m_nLeader), m_nLevels(source.m_nLevels),
      m_levelMap(source.m_levelMap)
{
    m_pBody = body;
}

GFieldTOC::~GFieldTOC()
{
    if (m_pFirstEntry)
        m_pFirstEntry->SetOwner(nullptr);
}

void GFieldTOC::Release() { delete this; }

int GFieldTOC::HeadingLevel(int paragraph) const
{
    if (!m_pBody || !m_pBody->document || paragraph < 0 || paragraph >= m_pBody->paragraphs.GetCount())
        return -1;
    const CTextBody& b = *m_pBody;
    const auto& named = b.document->namedStyles;
    auto levelOf = [&](int style) {
        if (style < 0 || size_t(style) >= named.size())
            return -1;
        const std::u16string_view name = named[size_t(style)].Name();
        if (name.size() < 4)
            return -1;
        const auto it = m_levelMap.find(CString(name.substr(4)));
        return it == m_levelMap.end() ? -1 : it->second - 1;
    };
    // The first run's named style, else the paragraph's (runs carry the body style by default).
    const CharRun& run = b.charRuns[b.FindCharRunAt(b.ParagraphStart(paragraph))];
    const int fromRun = run.named ? levelOf(run.style) : -1;
    if (fromRun >= 0)
        return fromRun;
    return b.paragraphs[paragraph].named ? levelOf(b.paragraphs[paragraph].style) : -1;
}

void GFieldTOC::CollectEntries(std::vector<Record>& out) const
{
    out.clear();
    if (!m_pBody)
        return;
    CTextBody& b = *m_pBody;
    if (m_nSource == Headings) {
        for (int p = 0; p + 1 < b.paragraphs.GetCount(); ++p) {
            const int level = HeadingLevel(p);
            if (level < 0 || level >= m_nLevels)
                continue;
            const int start = b.ParagraphStart(p);
            const int end = std::min(b.ParagraphStart(p + 1), b.GetTextLength() - 3);
            std::u16string text;
            for (int i = start; i < end; ++i) {
                const char16_t c = b.text[i];
                if (c == u'\n' || c == u'\r' || c == u'\f')
                    continue;
                if (c == u'\t')
                    text += u"    ";
                else if (c == 1) {
                    if (GField* f = b.GetFieldAt(i))
                        text += f->GetString().View();
                } else if (c >= 0x20)
                    text += c;
            }
            out.push_back(Record{level, CString(text), start});
        }
        return;
    }
    int counted = 0;
    for (int i = 0; i < b.fields.GetCount(); ++i) {
        GField* f = b.fields[i];
        auto numbered = [&](const char16_t* word) {
            CString s;
            s.Format(u"%s %d", word, ++counted);
            return s;
        };
        const BYTE k = f->m_nKind;
        if (m_nSource == IndexEntries && k == IndexEntry)
            out.push_back(Record{0, static_cast<GFieldIndexEntry*>(f)->m_strText, f->m_nPos});
        else if (m_nSource == Captions && k == Caption)
            out.push_back(Record{0, f->GetString(), f->m_nPos});
        else if (m_nSource == Tables && k == Table)
            out.push_back(Record{0, numbered(u"Table"), f->m_nPos});
        else if (m_nSource == Pictures && k == Image)
            out.push_back(Record{0, numbered(u"Picture"), f->m_nPos});
        else if (m_nSource == Objects && k == Ole)
            out.push_back(Record{0, numbered(u"Object"), f->m_nPos});
    }
}

GFieldTOCEntry* GFieldTOC::LastEntry() const
{
    GFieldTOCEntry* e = m_pFirstEntry;
    while (e && e->m_pNext)
        e = e->m_pNext;
    return e;
}

void GFieldTOC::AppendEntry(GFieldTOCEntry* entry)
{
    entry->m_pOwner = this;
    entry->m_pNext = nullptr;
    if (GFieldTOCEntry* last = LastEntry())
        last->m_pNext = entry;
    else
        m_pFirstEntry = entry;
}

void GFieldTOC::RemoveEntry(GFieldTOCEntry* entry)
{
    if (!entry)
        return;
    if (m_pFirstEntry == entry) {
        m_pFirstEntry = entry->m_pNext;
    } else {
        for (GFieldTOCEntry* e = m_pFirstEntry; e; e = e->m_pNext)
            if (e->m_pNext == entry) {
                e->m_pNext = entry->m_pNext;
                break;
            }
    }
    entry->m_pNext = nullptr;
    entry->m_pOwner = nullptr;
}

void GFieldTOC::ClearEntries()
{
    if (!m_pBody || !m_pFirstEntry)
        return;
    CTextBody& b = *m_pBody;
    const int last = b.GetTextLength() - 3;
    int end = LastEntry()->m_nPos;
    while (end < last && b.text[end] != u'\r')
        ++end;
    end = std::min(end + 1, last);
    // The paragraph the list's text joins keeps the style of the text that followed the list.
    const ParaRecord after = b.paragraphs[b.FindParagraphAt(end)];
    b.DeleteRange(m_nPos + 1, end, FALSE);
    b.ApplyNamedParaStyle(m_nPos + 1, m_nPos + 1, after.style, after.named);
    // Entries the deletion left behind (outside the list's text) keep no owner.
    if (m_pFirstEntry)
        m_pFirstEntry->SetOwner(nullptr);
    m_pFirstEntry = nullptr;
    if (b.lines.GetCount() > 1)
        b.ReformatRange(m_nPos, std::min(m_nPos + 1, last), TRUE, FALSE, TRUE);
    b.UpdateLayout(TRUE);
}

void GFieldTOC::Rebuild()
{
    if (!m_pBody)
        return;
    CTextBody& b = *m_pBody;
    CWDocument* doc = b.document;
    // The level styles the entries take ("(M) TOC 1" …) exist before the entries do.
    if (doc)
        doc->EnsureTocStyles();
    CWOpBigUndo* group =
        doc && doc->recordUndo == 1 && doc->undoStack ? CWOpBigUndo::Open(doc, CString(u"Temp undo op")) : nullptr;
    ClearEntries();
    const ParaRecord following = b.paragraphs[b.FindParagraphAt(m_nPos + 1)];
    std::vector<Record> records;
    CollectEntries(records);
    if (m_nSource == IndexEntries)
        std::stable_sort(records.begin(), records.end(),
                         [](const Record& x, const Record& y) { return x.text.CompareNoCase(y.text) < 0; });
    int p = m_nPos + 1;
    const int fieldPos = m_nPos;
    // Entries whose targets lie behind the list move with it once it is complete.
    std::vector<GFieldTOCEntry*> behind;
    auto insertText = [&](std::u16string_view t) {
        b.InsertText(p, t, nullptr, FALSE);
        p += int(t.size());
    };
    auto insertEntry = [&](const CString& text, int target, BOOL pageNumber) {
        auto* e = new GFieldTOCEntry(p, &b, nullptr, text, target, pageNumber);
        b.InsertField(e, FALSE);
        AppendEntry(e);
        if (target > fieldPos)
            behind.push_back(e);
        ++p;
        return e;
    };
    const int listStart = p;
    const bool anyText = std::any_of(records.begin(), records.end(), [](const Record& r) { return !r.text.IsEmpty(); });
    if (!anyText) {
        CString none;
        none.LoadString(IdsNoEntries);
        insertEntry(none, listStart, FALSE);
        behind.clear();
        insertText(u"\r");
    }
    for (size_t i = 0; anyText && i < records.size(); ++i) {
        const Record& r = records[i];
        if (r.text.IsEmpty())
            continue;
        const int entryStart = p;
        insertEntry(r.text, r.target, FALSE);
        const int tab = p;
        insertText(u"\t");
        insertEntry(CString(), r.target, TRUE);
        while (m_nSource == IndexEntries && i + 1 < records.size() && records[i + 1].text == r.text) {
            ++i;
            insertText(u", ");
            insertEntry(CString(), records[i].target, TRUE);
        }
        insertText(u"\r");
        CString style;
        style.Format(u"(M) TOC %d", r.level + 1);
        if (doc)
            b.ApplyParaStyleByName(std::u16string(style.View()), entryStart, entryStart);
        if (m_nLeader >= 1 && m_nLeader <= 4) {
            GFontStyle leader(b.GetFontStyleAt(tab));
            leader.m_wEffects |= GFontStyle::Underline;
            leader.m_wEffectMask |= GFontStyle::Underline;
            leader.m_nUnderlineKind = kLeaderUnderline[m_nLeader - 1];
            b.ApplyFontStyle(tab, tab + 1, leader);
        }
    }
    // The entries' level styles end with the list.
    b.ApplyNamedParaStyle(p, p, following.style, following.named);
    const int inserted = p - listStart;
    for (GFieldTOCEntry* e : behind)
        e->m_nTarget += inserted;
    if (b.lines.GetCount() > 1)
        b.ReformatRange(m_nPos, p, TRUE, FALSE, TRUE);
    if (group)
        group->Close();
    // The views show the new list (and the pages it adds or takes away) at once.
    b.UpdateLayout(TRUE);
}

void GFieldTOC::Update()
{
    if (UndoReplayDepth > 0)
        return;
    Rebuild();
}

void GFieldTOC::Load(CArchive& ar)
{
    GField::Load(ar);
    BYTE leader = 0, source = 0;
    ar >> leader >> source >> m_nLevels;
    m_nLeader = leader;
    m_nSource = source;
    m_levelMap.clear();
    INT count = 0;
    ar >> count;
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::genericException);
    for (INT i = 0; i < count; ++i) {
        CString name;
        INT level = 0;
        ar >> name >> level;
        m_levelMap[name] = level;
    }
}

void GFieldTOC::Store(CArchive& ar)
{
    GField::Store(ar);
    ar << BYTE(m_nLeader) << BYTE(m_nSource) << m_nLevels << INT(m_levelMap.size());
    for (const auto& [name, level] : m_levelMap)
        ar << name << level;
}

GField* GFieldTOC::Duplicate() const { return new GFieldTOC(*this, m_pBody); }

// ---- GFieldTOCEntry ----

GFieldTOCEntry::GFieldTOCEntry(int pos, CTextBody* body, GFieldTOC* owner, const CString& text, int target,
                               BOOL pageNumber)
    : GField(body, pos), m_bPageNumber(pageNumber ? 1 : 0), m_strText(text), m_nTarget(target), m_nEnd(pos),
      m_pOwner(owner)
{
    m_nKind = TOCEntry;
    ++s_live;
}

GFieldTOCEntry::GFieldTOCEntry(const GFieldTOCEntry& source, GFieldTOC* owner, CTextBody* body)
    : GField(source), m_bPageNumber(source.m_bPageNumber), m_strText(source.m_strText), m_nTarget(source.m_nTarget),
      m_nEnd(source.m_nPos)
{
    ++s_live;
    m_pBody = body;
    if (owner)
        owner->AppendEntry(this);
}

GFieldTOCEntry::~GFieldTOCEntry()
{
    --s_live;
    if (m_pOwner)
        m_pOwner->RemoveEntry(this);
    // Tails left without their entry are dropped when their paragraph is laid out.
    int guard = 0;
    for (GFieldTOCEntryTail* t = m_pFirstTail; t && guard < kMaxTails; ++guard) {
        GFieldTOCEntryTail* next = t->m_pNextTail;
        t->m_pNextTail = nullptr;
        t->DetachFromHead();
        t = next;
    }
}

void GFieldTOCEntry::Release() { delete this; }

void GFieldTOCEntry::RefreshEnd()
{
    m_nEnd = m_nPos;
    int guard = 0;
    for (const GFieldTOCEntryTail* t = m_pFirstTail; t && guard < kMaxTails; t = t->m_pNextTail, ++guard)
        if (t->m_pBody == m_pBody && m_pBody && m_pBody->GetFieldAt(t->m_nPos) == t)
            m_nEnd = std::max(m_nEnd, t->m_nPos);
}

void GFieldTOCEntry::SetOwner(GFieldTOC* owner)
{
    for (GFieldTOCEntry* e = this; e;) {
        GFieldTOCEntry* next = e->m_pNext;
        if (e->m_pOwner && e->m_pOwner != owner && owner)
            e->m_pOwner->RemoveEntry(e);
        e->m_pOwner = owner;
        e = next;
    }
}

const char16_t* GFieldTOCEntry::GetText(int)
{
    if (m_bPageNumber) {
        const int frame = m_pBody ? m_pBody->FindFrameIndexAt(m_nTarget) : 0;
        m_strText.Format(u"%d", frame + 1);
    }
    if (!m_pFirstTail)
        return m_strText;
    m_shown = m_strText.Left(std::clamp(m_pFirstTail->m_nFrom, 0, m_strText.GetLength()));
    return m_shown;
}

BOOL GFieldTOCEntry::Split(int width, BOOL breakInWord)
{
    if (!m_pBody || ::UndoReplayDepth >= 1)
        return FALSE;
    const int at = FindBreak(width, 0, breakInWord);
    if (at <= 0 || (m_pFirstTail && at >= m_pFirstTail->m_nFrom))
        return FALSE;
    splittails::NoRecording quiet(m_pBody);
    const int pos = m_nPos + 1;
    auto* tail = new GFieldTOCEntryTail(m_pBody, pos, this, at);
    tail->m_nTo = m_pFirstTail ? m_pFirstTail->m_nFrom : -1;
    tail->m_pNextTail = m_pFirstTail;
    m_pBody->InsertField(tail, FALSE);
    splittails::ShiftSelectionForTail(*m_pBody, pos);
    m_pFirstTail = tail;
    RefreshEnd();
    return TRUE;
}

void GFieldTOCEntry::Unsplit()
{
    CTextBody* body = m_pBody;
    if (!m_pFirstTail || !body)
        return;
    splittails::NoRecording quiet(body);
    std::vector<GFieldTOCEntryTail*> tails;
    for (GFieldTOCEntryTail* t = m_pFirstTail; t && tails.size() < size_t(kMaxTails); t = t->m_pNextTail)
        tails.push_back(t);
    // The chain goes first: the tails' destructors then unlink nothing.
    m_pFirstTail = nullptr;
    for (GFieldTOCEntryTail* t : tails) {
        t->m_pNextTail = nullptr;
        t->DetachFromHead();
    }
    splittails::DeleteTails(*body, tails);
    RefreshEnd();
}

void GFieldTOCEntry::RegenerateContent()
{
    if (m_pFirstTail)
        Unsplit();
}

void GFieldTOCEntry::Update()
{
    if (m_pOwner)
        m_pOwner->Update();
}

CString GFieldTOCEntry::GetString() { return m_strText; }

void GFieldTOCEntry::Load(CArchive& ar)
{
    GField::Load(ar);
    BYTE page = 0;
    ar >> page >> m_strText >> m_nTarget;
    m_bPageNumber = page ? 1 : 0;
    m_nEnd = m_nPos;
    if (GField* owner = FieldFromFile(ar, m_pBody, TOC))
        static_cast<GFieldTOC*>(owner)->AppendEntry(this);
}

void GFieldTOCEntry::Store(CArchive& ar)
{
    GField::Store(ar);
    ar << m_bPageNumber << m_strText << m_nTarget << INT(IndexInList(m_pBody, m_pOwner));
}

GField* GFieldTOCEntry::Duplicate() const { return new GFieldTOCEntry(*this, nullptr, m_pBody); }

// ---- GFieldTOCEntryTail ----

GFieldTOCEntryTail::GFieldTOCEntryTail(CTextBody* body, int pos, GFieldTOCEntry* head, int from)
    : GField(body, pos), m_pHead(head), m_nFrom(from)
{
    m_nKind = TOCEntryTail;
}

GFieldTOCEntryTail::GFieldTOCEntryTail(GFieldTOCEntry* head, const GFieldTOCEntryTail& source)
    : GField(source), m_pHead(head), m_nFrom(source.m_nFrom), m_nTo(source.m_nTo)
{
    if (!head)
        return;
    GFieldTOCEntryTail** link = &head->m_pFirstTail;
    for (int guard = 0; *link && (*link)->m_nFrom <= m_nFrom && guard < kMaxTails; ++guard)
        link = &(*link)->m_pNextTail;
    m_pNextTail = *link;
    *link = this;
}

GFieldTOCEntryTail::~GFieldTOCEntryTail()
{
    if (!m_pHead)
        return;
    GFieldTOCEntry* head = m_pHead;
    m_pHead = nullptr;
    if (head->m_pFirstTail == this) {
        head->m_pFirstTail = m_pNextTail;
    } else {
        GFieldTOCEntryTail* before = head->m_pFirstTail;
        for (int guard = 0; before && before->m_pNextTail != this && guard < kMaxTails; ++guard)
            before = before->m_pNextTail;
        if (before && before->m_pNextTail == this) {
            before->m_pNextTail = m_pNextTail;
            before->m_nTo = m_nTo;
        }
    }
    head->RefreshEnd();
}

void GFieldTOCEntryTail::Release() { delete this; }

const char16_t* GFieldTOCEntryTail::GetText(int)
{
    if (!m_pHead)
        return u"";
    m_pHead->GetText(0); // a page-number entry refreshes its number first
    const CString& whole = m_pHead->m_strText;
    const int from = std::clamp(int(m_nFrom), 0, whole.GetLength());
    const int to = m_nTo < 0 ? whole.GetLength() : std::clamp(int(m_nTo), from, whole.GetLength());
    m_shown = whole.Mid(from, to - from);
    return m_shown;
}

void GFieldTOCEntryTail::Update()
{
    if (m_pHead && m_pHead->m_pOwner)
        m_pHead->m_pOwner->Update();
}

BOOL GFieldTOCEntryTail::Split(int width, BOOL breakInWord)
{
    if (!m_pBody || !m_pHead || ::UndoReplayDepth >= 1)
        return FALSE;
    const int at = FindBreak(width, m_nFrom, breakInWord);
    if (at <= m_nFrom || (m_nTo >= 0 && at >= m_nTo))
        return FALSE;
    splittails::NoRecording quiet(m_pBody);
    const int pos = m_nPos + 1;
    auto* tail = new GFieldTOCEntryTail(m_pBody, pos, m_pHead, at);
    tail->m_nTo = m_nTo;
    tail->m_pNextTail = m_pNextTail;
    m_pBody->InsertField(tail, FALSE);
    splittails::ShiftSelectionForTail(*m_pBody, pos);
    m_nTo = at;
    m_pNextTail = tail;
    m_pHead->RefreshEnd();
    return TRUE;
}

GField* GFieldTOCEntryTail::GetHead() { return m_pHead; }
GField* GFieldTOCEntryTail::GetOpeningPart() { return m_pHead; }
CString GFieldTOCEntryTail::GetString() { return m_pHead ? m_pHead->m_strText : CString(); }

void GFieldTOCEntryTail::Load(CArchive& ar)
{
    GField::Load(ar);
    ar >> m_nFrom >> m_nTo;
    if (m_nFrom < 0 || m_nTo < -1)
        AfxThrowArchiveException(CArchiveException::badIndex);
    auto* head = static_cast<GFieldTOCEntry*>(FieldFromFile(ar, m_pBody, TOCEntry));
    if (!head)
        return;
    m_pHead = head;
    GFieldTOCEntryTail** link = &head->m_pFirstTail;
    for (int guard = 0; *link && guard < kMaxTails; ++guard)
        link = &(*link)->m_pNextTail;
    *link = this;
    if (head->m_pBody == m_pBody)
        head->m_nEnd = std::max(head->m_nEnd, m_nPos);
}

void GFieldTOCEntryTail::Store(CArchive& ar)
{
    GField::Store(ar);
    ar << m_nFrom << m_nTo << INT(IndexInList(m_pBody, m_pHead));
}

GField* GFieldTOCEntryTail::Duplicate() const { return new GFieldTOCEntryTail(nullptr, *this); }

// ---- GFieldIndexEntry ----

GFieldIndexEntry::GFieldIndexEntry(int pos, CTextBody* body, const CString& text, BOOL hidden)
    : GField(body, pos), m_bHidden(hidden ? 1 : 0), m_strText(text)
{
    m_nKind = IndexEntry;
}

GFieldIndexEntry::GFieldIndexEntry(const GFieldIndexEntry& source, CTextBody* body)
    : GField(source), m_bHidden(source.m_bHidden), m_strText(source.m_strText)
{
    m_pBody = body;
}

GFieldIndexEntry::~GFieldIndexEntry() = default;

const char16_t* GFieldIndexEntry::GetText(int)
{
    if (m_bHidden && !CWOptions::Get().m_bShowHiddenIndexEntries)
        return u"";
    return m_strText;
}

void GFieldIndexEntry::Load(CArchive& ar)
{
    GField::Load(ar);
    BYTE marker = 0, hidden = 0;
    ar >> marker >> m_strText >> hidden;
    m_bHidden = hidden ? 1 : 0;
}

void GFieldIndexEntry::Store(CArchive& ar)
{
    GField::Store(ar);
    ar << BYTE(1) << m_strText << m_bHidden;
}

GField* GFieldIndexEntry::Duplicate() const { return new GFieldIndexEntry(*this, m_pBody); }
