/*
 * Implements the kinds of reference a formula can hold: how each compares, prints, gives its
 * rectangle and moves in a paste, and how it is archived. Columns and rows are 0-based inside and
 * become letters and 1-based numbers only in print. WriteRef and ReadRef form a pair whose field
 * order must match, and ReadRef turns a 3D reference into a remote link by sheet name instead of
 * restoring its id. List nodes come from two locked block pools shared by the whole process.
 * RefListFree deletes the references along with the nodes, so a list owns what is put in it.
 */
#include "support/qvcells/Ref.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Sheet.h"
#include "support/qvcells/internal/Registry.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace {

char16_t Upper(char16_t c)
{
    // Folds only a to z; other letters, such as accented ones, stay distinct in SameNoCase.
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool SameNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

void PrintCell(cells::CCWStream& out, int col, int row, bool absCol, bool absRow)
{
    // Column 1, row 2 with absCol alone prints as $B3.
    if (absCol)
        out << u'$';
    out << ColumnLetters(col);
    if (absRow)
        out << u'$';
    std::string r = std::to_string(row + 1);
    for (char c : r)
        out << char16_t(c);
}

// Text that may need quotes in the remote form: quoted with "'" doubled.
void PrintQuoted(cells::CCWStream& out, std::u16string_view s)
{
    out << u'\'';
    for (char16_t c : s) {
        if (c == u'\'')
            out << u'\'';
        out << c;
    }
    out << u'\'';
}

// A fixed-size block pool: chunks of 1000 blocks and one link word; never released.
template <size_t BlockSize>
class BlockPool {
public:
    void* Allocate()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Free blocks form a list threaded through their own first word, so BlockSize must be at
        // least the size of a pointer and keep blocks aligned for one. A new chunk is made only
        // when that list is empty.
        if (!m_free) {
            const size_t blocks = 1000;
            char* chunk = static_cast<char*>(std::malloc(blocks * BlockSize + sizeof(void*)));
            // Nothing in the pool has changed yet, so a failed allocation leaves it usable, and
            // the guard releases the lock.
            if (!chunk)
                throw std::bad_alloc();
            // The link to the previous chunk sits after the blocks.
            *reinterpret_cast<void**>(chunk + blocks * BlockSize) = m_chunks;
            m_chunks = chunk;
            ++m_chunkCount;
            // Runs from the last block to the first so that the list ends up headed by block 0 and
            // a fresh chunk is handed out in rising address order.
            for (size_t i = blocks; i-- > 0;) {
                void** block = reinterpret_cast<void**>(chunk + i * BlockSize);
                *block = m_free;
                m_free = block;
            }
        }
        void** block = static_cast<void**>(m_free);
        m_free = *block;
        return block;
    }
    void Free(void* p)
    {
        // The block goes to the front and is the next one handed out. Its first word is
        // overwritten at once, so the node must not be read after this, and freeing it twice would
        // corrupt the list.
        if (!p)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        *static_cast<void**>(p) = m_free;
        m_free = p;
    }
    int Chunks()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_chunkCount;
    }

private:
    std::mutex m_lock;
    void* m_free = nullptr;
    void* m_chunks = nullptr;
    int m_chunkCount = 0;
};

BlockPool<sizeof(CCRefList)>& RefListPool()
{
    // Allocated once and never deleted, so nodes freed by static destructors at program exit still
    // find a live pool.
    static auto* pool = new BlockPool<sizeof(CCRefList)>();
    return *pool;
}

BlockPool<sizeof(SCItemList)>& ItemListPool()
{
    static auto* pool = new BlockPool<sizeof(SCItemList)>();
    return *pool;
}

} // namespace

std::u16string ColumnLetters(int col)
{
    // The mask keeps the column in 0..255, for which two letters are enough.
    col &= 0xFF;
    std::u16string s;
    if (col >= 26)
        s.push_back(char16_t(u'A' + col / 26 - 1));
    s.push_back(char16_t(u'A' + col % 26));
    return s;
}

int PrintCol(LPWSTR buffer, int col)
{
    std::u16string s = ColumnLetters(col);
    // The buffer needs room for three characters, two letters and the terminator; the returned
    // length leaves the terminator out.
    for (size_t i = 0; i < s.size(); ++i)
        buffer[i] = s[i];
    buffer[s.size()] = 0;
    return int(s.size());
}

// ---- CCRef ----

CCRef::~CCRef() = default;

std::u16string CCRef::PrintText(cells::CTX* ctx, int flags) const
{
    cells::CCWStream out;
    Print(ctx, out, flags);
    return out.str();
}

bool CCRef::GetRect(int&, int&, int&, int&) const
{
    // The default for kinds without a rectangle. The arguments stay unset, so callers must test
    // the result before using them.
    return false;
}

bool CCRef::IsInside(const CCRef* other) const
{
    int a1, b1, a2, b2, c1, d1, c2, d2;
    // Without two rectangles, being inside can only mean being equal; this also covers a null
    // other.
    if (!other || !GetRect(a1, b1, a2, b2) || !other->GetRect(c1, d1, c2, d2))
        return IsEqual(other);
    if (GetType() == RK_3D || other->GetType() == RK_3D) {
        // A reference that is not 3D counts as sheet id 0 here, so it matches a 3D one only if
        // that one's id is 0 as well.
        DWORD s1 = GetType() == RK_3D ? static_cast<const CCRef3D*>(this)->GetSheetId() : 0;
        DWORD s2 = other->GetType() == RK_3D ? static_cast<const CCRef3D*>(other)->GetSheetId() : 0;
        if (s1 != s2)
            return false;
    }
    // Edges count as inside: B2 lies in A1..B2, and a region lies inside itself.
    return a1 >= c1 && a2 <= c2 && b1 >= d1 && b2 <= d2;
}

bool CCRef::UpdateInPaste(int, int, int)
{
    // There are no coordinates to move at this level, so the update succeeds and changes nothing.
    return true;
}

// ---- CCRCRef ----

bool CCRCRef::IsEqual(const CCRef* o) const
{
    if (!o || o->GetType() != RK_CELL)
        return false;
    auto r = static_cast<const CCRCRef*>(o);
    return r->m_col == m_col && r->m_row == m_row;
}

void CCRCRef::Print(cells::CTX*, cells::CCWStream& out, int flags) const
{
    // Bit 1 marks the column as absolute and bit 2 the row: flags of 3 print $B$3.
    PrintCell(out, m_col, m_row, flags & 1, flags & 2);
}

bool CCRCRef::GetRect(int& c1, int& r1, int& c2, int& r2) const
{
    c1 = c2 = m_col;
    r1 = r2 = m_row;
    return true;
}

bool CCRCRef::UpdateInPaste(int dCol, int dRow, int absFlags)
{
    // Worked out in int and checked before narrowing, so a move off the sheet returns false and
    // leaves the reference alone. B3 moved by -2 columns gives -1 and fails; with bit 1 set the
    // column stays B and the move succeeds.
    int c = m_col + ((absFlags & 1) ? 0 : dCol);
    int r = m_row + ((absFlags & 2) ? 0 : dRow);
    if (c < 0 || c > CC_MAXCOL || r < 0 || r > CC_MAXROW)
        return false;
    m_col = BYTE(c);
    m_row = WORD(r);
    return true;
}

// ---- CCRegionRef ----

CCRegionRef::CCRegionRef(BYTE c1, WORD r1, BYTE c2, WORD r2)
    : m_c1(std::min(c1, c2)), m_c2(std::max(c1, c2)), m_r1(std::min(r1, r2)), m_r2(std::max(r1, r2))
{
}

bool CCRegionRef::IsEqual(const CCRef* o) const
{
    if (!o || o->GetType() != RK_REGION)
        return false;
    auto r = static_cast<const CCRegionRef*>(o);
    return r->m_c1 == m_c1 && r->m_r1 == m_r1 && r->m_c2 == m_c2 && r->m_r2 == m_r2;
}

void CCRegionRef::Print(cells::CTX*, cells::CCWStream& out, int flags) const
{
    // Tested before whole rows, so a region that passes both tests prints as columns. Bits 1 and 2
    // mark the first corner, bits 4 and 8 the last; the short forms use only the two bits that
    // concern them.
    if (IsWholeColumns()) {
        if (flags & 1)
            out << u'$';
        out << ColumnLetters(m_c1) << u"..";
        if (flags & 4)
            out << u'$';
        out << ColumnLetters(m_c2);
        return;
    }
    if (IsWholeRows()) {
        auto num = [&](int row, bool abs) {
            if (abs)
                out << u'$';
            for (char c : std::to_string(row + 1))
                out << char16_t(c);
        };
        num(m_r1, flags & 2);
        out << u"..";
        num(m_r2, flags & 8);
        return;
    }
    // B3..D5 with flags of 9 prints as $B3..D$5.
    PrintCell(out, m_c1, m_r1, flags & 1, flags & 2);
    out << u"..";
    PrintCell(out, m_c2, m_r2, flags & 4, flags & 8);
}

bool CCRegionRef::GetRect(int& c1, int& r1, int& c2, int& r2) const
{
    c1 = m_c1, r1 = m_r1, c2 = m_c2, r2 = m_r2;
    return true;
}

bool CCRegionRef::UpdateInPaste(int dCol, int dRow, int absFlags)
{
    // Whole columns ignore a row shift and whole rows a column shift, or the full span would run
    // off the sheet. Columns B..C moved by one column and five rows become C..D.
    bool wholeCols = IsWholeColumns(), wholeRows = IsWholeRows();
    int c1 = m_c1 + ((absFlags & 1) || wholeRows ? 0 : dCol);
    int r1 = m_r1 + ((absFlags & 2) || wholeCols ? 0 : dRow);
    int c2 = m_c2 + ((absFlags & 4) || wholeRows ? 0 : dCol);
    int r2 = m_r2 + ((absFlags & 8) || wholeCols ? 0 : dRow);
    // Each corner moves by its own flags, so the two can cross and both need testing against both
    // limits. With c1 = 1 absolute and c2 = 2 moved by -2, the corners are 1 and 0, and the
    // constructor below puts them back in order.
    if (c1 < 0 || c2 > CC_MAXCOL || r1 < 0 || r2 > CC_MAXROW || c1 > CC_MAXCOL || r1 > CC_MAXROW || c2 < 0 || r2 < 0)
        return false;
    *this = CCRegionRef(BYTE(c1), WORD(r1), BYTE(c2), WORD(r2));
    return true;
}

// ---- CCNameRef ----

bool CCNameRef::IsEqual(const CCRef* o) const
{
    return o && o->GetType() == RK_NAME && SameNoCase(static_cast<const CCNameRef*>(o)->m_name.view(), m_name.view());
}

void CCNameRef::Print(cells::CTX*, cells::CCWStream& out, int) const
{
    out << m_name.view();
}

// ---- CCRemoteRef ----

bool CCRemoteRef::IsEqual(const CCRef* o) const
{
    if (!o || o->GetType() != RK_REMOTE)
        return false;
    auto r = static_cast<const CCRemoteRef*>(o);
    // The name ignores ASCII case, while the item goes through its own type's comparison.
    return SameNoCase(r->m_name.view(), m_name.view()) && r->m_item == m_item;
}

void CCRemoteRef::Print(cells::CTX*, cells::CCWStream& out, int) const
{
    if (IsSheetLink()) {
        // Plain names as they are, others quoted ('Q1 2024'!A1).
        if (_IsPlainSheetName(GetSheetName()))
            out << GetSheetName();
        else
            PrintQuoted(out, GetSheetName());
        out << u'!' << m_item.view();
        return;
    }
    // Anything that is not a sheet link prints as two quoted texts, so name a and item b give
    // 'a'|'b'. A sheet link puts no quotes around its item.
    PrintQuoted(out, m_name.view());
    out << u'|';
    PrintQuoted(out, m_item.view());
}

bool CCRemoteRef::UpdateInPaste(int, int, int)
{
    // The item of another sheet is printed with its own absolute marks and moved by the
    // formula that holds it.
    return true;
}

// ---- CCRef3D ----

CCRef3D::CCRef3D(cells::CTX& ctx, const CCRef& ref) : m_sheet(ctx.GetSheetId()), m_ref(ref.Copy()) {}

CCRef3D::CCRef3D(DWORD sheetId, const CCRef& ref) : m_sheet(sheetId), m_ref(ref.Copy()) {}

CCRef3D::CCRef3D(const CCRef3D& o) : CCRef(o), m_sheet(o.m_sheet), m_ref(o.m_ref ? o.m_ref->Copy() : nullptr) {}

CCRef3D& CCRef3D::operator=(const CCRef3D& o)
{
    if (this != &o) {
        m_sheet = o.m_sheet;
        // The inner reference is copied, never shared. The copy is made before reset drops the old
        // one.
        m_ref.reset(o.m_ref ? o.m_ref->Copy() : nullptr);
    }
    return *this;
}

bool CCRef3D::IsEqual(const CCRef* o) const
{
    if (!o || o->GetType() != RK_3D)
        return false;
    auto r = static_cast<const CCRef3D*>(o);
    if (r->m_sheet != m_sheet)
        return false;
    // If either side lacks an inner reference, the pointers are compared; as each is the sole
    // owner of its object, that is true only when both are null.
    return m_ref && r->m_ref ? m_ref->IsEqual(r->m_ref.get()) : m_ref == r->m_ref;
}

void CCRef3D::Print(cells::CTX* ctx, cells::CCWStream& out, int flags) const
{
    std::u16string name = cells::registry::SheetName(m_sheet);
    // The sheet name is left out when the registry gives none or when the context is that very
    // sheet. With a null context it is printed.
    if (!name.empty() && !(ctx && ctx->GetSheetId() == m_sheet))
        out << name << u'!';
    if (m_ref)
        m_ref->Print(ctx, out, flags);
}

bool CCRef3D::GetRect(int& c1, int& r1, int& c2, int& r2) const
{
    return m_ref && m_ref->GetRect(c1, r1, c2, r2);
}

// ---- CCObjectRef ----

bool CCObjectRef::IsEqual(const CCRef* o) const
{
    return o && o->GetType() == RK_OBJECT && static_cast<const CCObjectRef*>(o)->m_id == m_id;
}

void CCObjectRef::Print(cells::CTX*, cells::CCWStream& out, int) const
{
    out << u'#';
    for (char c : std::to_string(m_id))
        out << char16_t(c);
}

// ---- lists ----

void* CCRefList::operator new(std::size_t)
{
    // The requested size is ignored because every block has sizeof(CCRefList) bytes. A larger
    // derived class must not inherit this operator.
    return RefListPool().Allocate();
}
// Takes the same blocks and ignores the extra arguments, so nodes made by either form are released
// by the ordinary delete.
void* CCRefList::operator new(std::size_t, const char*, int)
{
    return RefListPool().Allocate();
}
void CCRefList::operator delete(void* p)
{
    RefListPool().Free(p);
}
// The language calls this form only when a constructor throws after the matching three-argument
// new.
void CCRefList::operator delete(void* p, const char*, int)
{
    RefListPool().Free(p);
}
int CCRefList::ChunkCountForTesting()
{
    return RefListPool().Chunks();
}

void* SCItemList::operator new(std::size_t)
{
    return ItemListPool().Allocate();
}
void* SCItemList::operator new(std::size_t, const char*, int)
{
    return ItemListPool().Allocate();
}
void SCItemList::operator delete(void* p)
{
    ItemListPool().Free(p);
}
void SCItemList::operator delete(void* p, const char*, int)
{
    ItemListPool().Free(p);
}
int SCItemList::ChunkCountForTesting()
{
    return ItemListPool().Chunks();
}

void RefListFree(CCRefList* list)
{
    while (list) {
        // Read before the delete, since the pool overwrites the first word of a freed block.
        CCRefList* next = list->next;
        delete list->ref;
        delete list;
        list = next;
    }
}

CCRefList* RefListAddLastItem(CCRefList* list, CCRef* ref)
{
    CCRefList* node = new CCRefList;
    node->ref = ref;
    // Callers must keep the returned head, which is the new node when the list was empty. Each
    // call walks the whole list, so building a long one this way takes quadratic time.
    if (!list)
        return node;
    CCRefList* last = list;
    while (last->next)
        last = last->next;
    last->next = node;
    return list;
}

int RefListCount(const CCRefList* list)
{
    int n = 0;
    for (; list; list = list->next)
        ++n;
    return n;
}

// ---- archive form ----

void WriteRef(CArchive& ar, const CCRef* ref)
{
    // Kind 0 stands for no reference, and ReadRef turns it back into null. The other kind bytes
    // are the RK_ values themselves, so renumbering those would break existing archives.
    if (!ref) {
        ar << BYTE(0);
        return;
    }
    BYTE kind = BYTE(ref->GetType());
    ar << kind;
    switch (kind) {
    case RK_CELL: {
        auto r = static_cast<const CCRCRef*>(ref);
        // The field widths must match what ReadRef extracts: a BYTE column and a WORD row, four
        // bytes with the kind.
        ar << r->GetCol() << r->GetRow();
        break;
    }
    case RK_REGION: {
        auto r = static_cast<const CCRegionRef*>(ref);
        ar << r->GetFirstCol() << r->GetFirstRow() << r->GetLastCol() << r->GetLastRow();
        break;
    }
    case RK_NAME:
        ar << CString(static_cast<const CCNameRef*>(ref)->GetName().c_str());
        break;
    case RK_REMOTE: {
        auto r = static_cast<const CCRemoteRef*>(ref);
        ar << CString(r->GetName().c_str()) << CString(r->GetItem().c_str());
        break;
    }
    case RK_OBJECT:
        ar << LONGLONG(static_cast<const CCObjectRef*>(ref)->GetId());
        break;
    case RK_3D: {
        auto r = static_cast<const CCRef3D*>(ref);
        // The sheet identity only means something inside this process; the name travels.
        ar << CString(cells::registry::SheetName(r->GetSheetId()).c_str());
        // An inner 3D reference is replaced by null, so this recursion goes only one level deep.
        WriteRef(ar, r->GetRef() && r->GetRef()->GetType() != RK_3D ? r->GetRef() : nullptr);
        break;
    }
    default:
        break;
    }
}

namespace {

// A remote reference's texts as the formula reader reads them back: a sheet link names a
// valid sheet and a cell or region; a document item pair holds no control characters.
bool IsRemoteText(std::u16string_view doc, std::u16string_view item)
{
    if (doc.empty() || item.empty())
        return false;
    // A leading ? marks a sheet link, so "?Sales" with item "B3" means cell B3 of the sheet Sales.
    if (doc[0] == u'?') {
        if (!CCSheet::IsValidSheetName(doc.substr(1)))
            return false;
        std::u16string text(item);
        LPCWSTR p = text.c_str();
        CCRef* ref = nullptr;
        int abs = 0;
        // No sheet and the invariant settings, so the verdict depends on the text alone.
        cells::CTX plain(nullptr, &cells::invariant_LCTX);
        // The reader must also reach the end of the text, so "B3" followed by anything else is
        // refused. ref starts as null, which makes the delete below valid when nothing was read.
        bool ok = _EatSpreadRef(plain, p, &ref, &abs) && *p == 0;
        delete ref;
        return ok;
    }
    for (std::u16string_view t : {doc, item})
        for (char16_t c : t)
            if (c < 0x20)
                return false;
    return true;
}

} // namespace

CCRef* ReadRef(CArchive& ar)
{
    BYTE kind = 0;
    ar >> kind;
    switch (kind) {
    case 0:
        return nullptr;
    case RK_CELL: {
        BYTE c = 0;
        WORD r = 0;
        ar >> c >> r;
        return new CCRCRef(c, r);
    }
    case RK_REGION: {
        BYTE c1 = 0, c2 = 0;
        WORD r1 = 0, r2 = 0;
        ar >> c1 >> r1 >> c2 >> r2;
        // The constructor sorts the corners, so swapped ones in the archive still give an ordered
        // region.
        return new CCRegionRef(c1, r1, c2, r2);
    }
    case RK_NAME: {
        CString s;
        ar >> s;
        std::u16string_view name(s.GetString(), size_t(s.GetLength()));
        // Only what the formula reader would read back as a name.
        if (!_IsNameText(name))
            AfxThrowArchiveException(CArchiveException::badIndex);
        return new CCNameRef(name);
    }
    case RK_REMOTE: {
        CString a, b;
        ar >> a >> b;
        std::u16string_view doc(a.GetString(), size_t(a.GetLength())), item(b.GetString(), size_t(b.GetLength()));
        if (!IsRemoteText(doc, item))
            AfxThrowArchiveException(CArchiveException::badIndex);
        return new CCRemoteRef(doc, item);
    }
    case RK_OBJECT: {
        LONGLONG id = 0;
        ar >> id;
        return new CCObjectRef(id);
    }
    case RK_3D: {
        CString name;
        ar >> name;
        // Held in a unique_ptr because the throws below would otherwise leak it.
        std::unique_ptr<CCRef> inner(ReadRef(ar));
        if (!inner || inner->GetType() == RK_3D)
            AfxThrowArchiveException(CArchiveException::badIndex);
        // Bound again by name: a link to the sheet of that name.
        std::u16string item = inner->PrintText(nullptr);
        // Builds the form IsRemoteText expects: sheet Sales and inner cell B3 become "?Sales" and
        // "B3". The caller therefore gets a CCRemoteRef, and code that tests for RK_3D will not
        // match a reference read back this way.
        std::u16string link = u"?" + std::u16string(name.GetString(), size_t(name.GetLength()));
        if (!IsRemoteText(link, item))
            AfxThrowArchiveException(CArchiveException::badIndex);
        return new CCRemoteRef(link, item);
    }
    default:
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
}
