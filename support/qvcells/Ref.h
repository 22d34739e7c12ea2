// References: a cell, a region, a defined name, a remote item (another sheet "?Name" or a
// document reached through the transport), an object, and a reference qualified by its sheet.
#pragma once

#include "support/qvcells/CTX.h"
#include "support/qvcells/Text.h"
#include "support/qvcells/Types.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class CCRef : public CCObject {
public:
    virtual ~CCRef();
    virtual int GetType() const = 0;
    virtual CCRef* Copy() const = 0;
    virtual bool IsEqual(const CCRef* other) const = 0;
    // Prints in the engine's syntax; flags are the absolute bits of a reference formula
    // (1 first column, 2 first row, 4 last column, 8 last row).
    virtual void Print(cells::CTX* ctx, cells::CCWStream& out, int flags = 0) const = 0;
    std::u16string PrintText(cells::CTX* ctx, int flags = 0) const;
    // The cells covered, for cell and region references; false for the others.
    virtual bool GetRect(int& c1, int& r1, int& c2, int& r2) const;
    // True when every cell of this reference lies in `other`.
    bool IsInside(const CCRef* other) const;
    // True when `other` lies in this reference.
    bool Contain(const CCRef* other) const { return other && other->IsInside(this); }
    // Moves the relative parts (absolute bits as in Print) by a distance; false when a part
    // would leave the sheet (the reference is then unchanged).
    virtual bool UpdateInPaste(int dCol, int dRow, int absFlags = 0);
};

class CCRCRef : public CCRef {
public:
    CCRCRef() = default;
    CCRCRef(BYTE col, WORD row) : m_col(col), m_row(row) {}
    int GetType() const override { return RK_CELL; }
    CCRef* Copy() const override { return new CCRCRef(*this); }
    bool IsEqual(const CCRef* other) const override;
    void Print(cells::CTX* ctx, cells::CCWStream& out, int flags = 0) const override;
    bool GetRect(int& c1, int& r1, int& c2, int& r2) const override;
    bool UpdateInPaste(int dCol, int dRow, int absFlags = 0) override;
    void Set(BYTE col, WORD row) { m_col = col, m_row = row; }
    void Set(const CCRCRef& o) { *this = o; }
    BYTE GetCol() const { return m_col; }
    WORD GetRow() const { return m_row; }
    DWORD Key() const { return (DWORD(m_col) << 16) | m_row; }

private:
    BYTE m_col = 0;
    WORD m_row = 0;
};

class CCRegionRef : public CCRef {
public:
    CCRegionRef() = default;
    // Corners in any order; they are normalised.
    CCRegionRef(BYTE c1, WORD r1, BYTE c2, WORD r2);
    int GetType() const override { return RK_REGION; }
    CCRef* Copy() const override { return new CCRegionRef(*this); }
    bool IsEqual(const CCRef* other) const override;
    void Print(cells::CTX* ctx, cells::CCWStream& out, int flags = 0) const override;
    bool GetRect(int& c1, int& r1, int& c2, int& r2) const override;
    bool UpdateInPaste(int dCol, int dRow, int absFlags = 0) override;
    void Set(BYTE c1, WORD r1, BYTE c2, WORD r2) { *this = CCRegionRef(c1, r1, c2, r2); }
    // Moves the whole region by columns or by rows; false (and unchanged) when it would
    // leave the sheet.
    bool MoveH(int dCol) { return UpdateInPaste(dCol, 0, 0); }
    bool MoveV(int dRow) { return UpdateInPaste(0, dRow, 0); }
    BYTE GetFirstCol() const { return m_c1; }
    WORD GetFirstRow() const { return m_r1; }
    BYTE GetLastCol() const { return m_c2; }
    WORD GetLastRow() const { return m_r2; }
    // Whole columns (all rows) print as "A..C", whole rows as "1..5".
    bool IsWholeColumns() const { return m_r1 == 0 && m_r2 == CC_MAXROW; }
    bool IsWholeRows() const { return m_c1 == 0 && m_c2 == CC_MAXCOL && !IsWholeColumns(); }

private:
    BYTE m_c1 = 0, m_c2 = 0;
    WORD m_r1 = 0, m_r2 = 0;
};

class CCNameRef : public CCRef {
public:
    CCNameRef() = default;
    explicit CCNameRef(std::u16string_view name) : m_name(name) {}
    int GetType() const override { return RK_NAME; }
    CCRef* Copy() const override { return new CCNameRef(*this); }
    bool IsEqual(const CCRef* other) const override; // names compare without case
    void Print(cells::CTX* ctx, cells::CCWStream& out, int flags = 0) const override;
    void Set(std::u16string_view name) { m_name = cells::CCText(name); }
    const cells::CCText& GetName() const { return m_name; }

private:
    cells::CCText m_name;
};

// A remote item: a document (or "?" and a sheet name) and an item text within it (a reference
// on another sheet, a data-source component text).
class CCRemoteRef : public CCRef {
public:
    CCRemoteRef() = default;
    CCRemoteRef(std::u16string_view name, std::u16string_view item) : m_name(name), m_item(item) {}
    int GetType() const override { return RK_REMOTE; }
    CCRef* Copy() const override { return new CCRemoteRef(*this); }
    bool IsEqual(const CCRef* other) const override;
    void Print(cells::CTX* ctx, cells::CCWStream& out, int flags = 0) const override;
    bool UpdateInPaste(int dCol, int dRow, int absFlags = 0) override;
    void Set(std::u16string_view name, std::u16string_view item)
    {
        m_name = cells::CCText(name), m_item = cells::CCText(item);
    }
    const cells::CCText& GetName() const { return m_name; }
    const cells::CCText& GetItem() const { return m_item; }
    // The data-source type text (the item by another name).
    const cells::CCText& GetType2() const { return m_item; }
    // A link to another sheet of the workbook: the name starts with "?".
    bool IsSheetLink() const { return !m_name.empty() && m_name.view()[0] == u'?'; }
    std::u16string_view GetSheetName() const { return IsSheetLink() ? m_name.view().substr(1) : std::u16string_view(); }

private:
    cells::CCText m_name;
    cells::CCText m_item;
};

// A two-dimensional reference with the identity of its sheet.
class CCRef3D : public CCRef {
public:
    CCRef3D() = default;
    CCRef3D(cells::CTX& ctx, const CCRef& ref);
    CCRef3D(DWORD sheetId, const CCRef& ref);
    CCRef3D(const CCRef3D& o);
    CCRef3D& operator=(const CCRef3D& o);
    int GetType() const override { return RK_3D; }
    CCRef* Copy() const override { return new CCRef3D(*this); }
    bool IsEqual(const CCRef* other) const override;
    void Print(cells::CTX* ctx, cells::CCWStream& out, int flags = 0) const override;
    bool GetRect(int& c1, int& r1, int& c2, int& r2) const override;
    DWORD GetSheetId() const { return m_sheet; }
    const CCRef* GetRef() const { return m_ref.get(); }

private:
    DWORD m_sheet = 0;
    std::unique_ptr<CCRef> m_ref;
};

class CCObjectRef : public CCRef {
public:
    CCObjectRef() = default;
    explicit CCObjectRef(long long id) : m_id(id) {}
    int GetType() const override { return RK_OBJECT; }
    CCRef* Copy() const override { return new CCObjectRef(*this); }
    bool IsEqual(const CCRef* other) const override;
    void Print(cells::CTX* ctx, cells::CCWStream& out, int flags = 0) const override;
    long long GetId() const { return m_id; }

private:
    long long m_id = -1;
};

// A list of references. Nodes come from a pool of blocks of the node's size (1000 a chunk;
// chunks are kept for the process); the list owns its references.
struct CCRefList {
    CCRef* ref = nullptr;
    CCRefList* next = nullptr;
    DWORD flags = 0;

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const char* file, int line);
    static void operator delete(void* p);
    static void operator delete(void* p, const char* file, int line);
    // Chunks allocated so far (for tests).
    static int ChunkCountForTesting();
};

// A list of items (not owned), from its own pool.
struct SCItemList {
    CCItem* item = nullptr;
    SCItemList* next = nullptr;

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const char* file, int line);
    static void operator delete(void* p);
    static void operator delete(void* p, const char* file, int line);
    static int ChunkCountForTesting();
};

// Frees a list's nodes and references.
void RefListFree(CCRefList* list);
// Appends a reference (owned from then on); answers the list's head.
CCRefList* RefListAddLastItem(CCRefList* list, CCRef* ref);
int RefListCount(const CCRefList* list);

// The archive form of a reference: a kind byte and the kind's fields; null for kind 0.
void WriteRef(CArchive& ar, const CCRef* ref);
CCRef* ReadRef(CArchive& ar);

// Column letters: 0 -> "A", 25 -> "Z", 26 -> "AA", 255 -> "IV". Writes a terminated string
// into buffer (at least 3 units) and answers its length.
int PrintCol(LPWSTR buffer, int col);
std::u16string ColumnLetters(int col);
