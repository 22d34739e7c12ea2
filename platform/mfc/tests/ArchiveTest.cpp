/*
 * Pins the archive's byte format in both directions. Store runs a writer over a memory file and
 * returns the bytes; Load feeds bytes to a reader and turns a thrown exception into a number, so
 * tests can compare output with hand-written bytes and then pass those bytes, or damaged ones,
 * back in. Three small classes supply the objects. CTestNode also records its live instances in
 * static members, which lets tests detect leaks and free what a read created; those tests compare
 * against a count taken beforehand, because the nodes they store are alive too.
 */
#include "platform/mfc/Archive.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/List.h"
#include "platform/mfc/Map.h"
#include "platform/mfc/MemFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        // Closing moves buffered bytes into the file; the length taken below would otherwise miss
        // them.
        ar.Close();
    }
    Bytes out(size_t(file.GetLength()));
    // Writing left the position at the end, so reading without this rewind would return nothing.
    file.SeekToBegin();
    file.Read(out.data(), UINT(out.size()));
    return out;
}

// Reads bytes through a loading archive; the exception cause (or -1) is returned.
int Load(const Bytes& bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file;
    file.Write(bytes.data(), UINT(bytes.size()));
    file.SeekToBegin();
    // Declared after the file, so on every return path the archive is destroyed while its file
    // still exists.
    CArchive ar(&file, CArchive::load);
    try {
        read(ar);
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (CFileException* e) {
        e->Delete();
        // A number of its own for file errors, so they are not mistaken for success, which is -1.
        return 100;
    }
    return -1;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Leaves out the terminating zero, because the stream gives lengths instead.
Bytes Ascii(const char* s) { return Bytes(s, s + std::strlen(s)); }

Bytes Utf16(const char16_t* s)
{
    Bytes out;
    for (; *s; ++s) {
        // Low byte first: 0x20AC becomes AC 20.
        out.push_back(BYTE(*s));
        out.push_back(BYTE(*s >> 8));
    }
    return out;
}

// A serialisable node with a value and a reference to another node (not owned).
class CTestNode : public CObject {
    DECLARE_SERIAL(CTestNode)
public:
    CTestNode()
    {
        ++s_live;
        // Constructor and destructor keep the count and the set in step, so a node that a failed
        // read left behind can still be found and deleted.
        s_all.insert(this);
    }
    ~CTestNode() override
    {
        --s_live;
        s_all.erase(this);
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_value;
            // Writing a pointer stores the whole object the first time and an index afterwards.
            // This is what lets nodes point at themselves or at each other without endless
            // recursion. Both branches must handle the fields in the same order, since the stream
            // holds no field names.
            ar << m_other;
        } else {
            ar >> m_value;
            ar >> m_other;
        }
    }
    int m_value = 0;
    CTestNode* m_other = nullptr;
    static int s_live;
    static std::set<CTestNode*> s_all; // every node alive, to free what a test read
};
int CTestNode::s_live = 0;
std::set<CTestNode*> CTestNode::s_all;
IMPLEMENT_SERIAL(CTestNode, CObject, 1)

// Reads every stored schema version itself.
class CTestVersioned : public CObject {
    DECLARE_SERIAL(CTestVersioned)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_text;
        } else {
            // The number comes from the class tag in the stream, so it can differ from the 3
            // declared below.
            m_schema = ar.GetObjectSchema();
            ar >> m_text;
        }
    }
    CString m_text;
    UINT m_schema = 0;
};
// The flag lets the loader accept schemas other than 3. It is not part of the number written to
// the stream.
IMPLEMENT_SERIAL(CTestVersioned, CObject, VERSIONABLE_SCHEMA | 3)

class CTestOther : public CObject {
    // Has no data; it serves as the wrong class to ask for.
    DECLARE_SERIAL(CTestOther)
};
IMPLEMENT_SERIAL(CTestOther, CObject, 1)

} // namespace

TEST(ArchiveStrings, WritesMfcBinaryForms)
{
    struct Case {
        const char* name;
        std::function<void(CArchive&)> write;
        Bytes expected;
    };
    // The lambdas below capture these by reference, so they must outlive the loop that calls them.
    std::u16string w300(300, u'x');
    std::string a300(300, 'y');
    std::string a65534(0xFFFE, 'z');
    std::u16string w70000(70000, u'q');
    // A length below 0xFF takes one byte, so 254 is the last short one. Beyond that an FF byte
    // leads to a word (300 is 2C 01), and an FFFF word leads to a dword (70000 is 70 11 01 00).
    // Wide text is marked by FF FE FF in front. A narrow length of 0xFFFE would look the same as
    // that mark, so it moves on to the dword form although it fits in a word.
    const Case cases[] = {
        {"empty wide", [](CArchive& ar) { ar << CString(); }, {0xFF, 0xFE, 0xFF, 0x00}},
        {"wide", [](CArchive& ar) { ar << CString(u"A\u00e9"); }, {0xFF, 0xFE, 0xFF, 0x02, 0x41, 0x00, 0xE9, 0x00}},
        {"empty narrow", [](CArchive& ar) { ar << CStringA(); }, {0x00}},
        {"narrow", [](CArchive& ar) { ar << CStringA("AB"); }, {0x02, 0x41, 0x42}},
        {"wide 254 (byte length)",
         [](CArchive& ar) { ar << CString(u'w', 254); },
         Concat({{0xFF, 0xFE, 0xFF, 0xFE}, Utf16(std::u16string(254, u'w').c_str())})},
        {"wide 300 (word length)",
         [&](CArchive& ar) { ar << CString(std::u16string_view(w300)); },
         Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}, Utf16(w300.c_str())})},
        {"narrow 300",
         [&](CArchive& ar) { ar << CStringA(std::string_view(a300)); },
         Concat({{0xFF, 0x2C, 0x01}, Ascii(a300.c_str())})},
        {"narrow 0xFFFE needs the dword escape",
         [&](CArchive& ar) { ar << CStringA(std::string_view(a65534)); },
         Concat({{0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}, Ascii(a65534.c_str())})},
        {"wide 70000 (dword length)",
         [&](CArchive& ar) { ar << CString(std::u16string_view(w70000)); },
         Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}, Utf16(w70000.c_str())})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Store(c.write), c.expected) << c.name;
    }
}

TEST(ArchiveStrings, ReadsBothFormsIntoEitherType)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::u16string wide;
        std::string narrow;
    };
    // Narrow bytes are converted through the Windows code page, where 0x80 is the euro sign. The
    // qword row passes the byte, word and dword escapes before its eight-byte length of 2. The
    // literal "\x80" "A" is split because the hex escape would otherwise swallow the A.
    const Case cases[] = {
        {"ansi", {0x03, 'a', 0xE9, 0x80}, u"a\u00e9\u20ac", "a\xE9\x80"},
        {"utf16", {0xFF, 0xFE, 0xFF, 0x02, 0xAC, 0x20, 0x41, 0x00}, u"\u20acA", "\x80" "A"},
        {"empty ansi", {0x00}, u"", ""},
        {"empty utf16", {0xFF, 0xFE, 0xFF, 0x00}, u"", ""},
        {"ansi word length", Concat({{0xFF, 0x03, 0x00}, Ascii("xyz")}), u"xyz", "xyz"},
        {"utf16 dword length", Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00}, Utf16(u"k")}), u"k", "k"},
        {"ansi qword length",
         Concat({{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0, 0, 0, 0}, Ascii("hi")}),
         u"hi",
         "hi"},
    };
    for (const Case& c : cases) {
        CString w;
        CStringA a;
        // The same bytes are read once as wide and once as narrow, since the form is decided by
        // the stream and not by the receiving type.
        EXPECT_EQ(Load(c.bytes, [&](CArchive& ar) { ar >> w; }), -1) << c.name;
        EXPECT_EQ(Load(c.bytes, [&](CArchive& ar) { ar >> a; }), -1) << c.name;
        EXPECT_EQ(w.Str(), c.wide) << c.name;
        EXPECT_EQ(a.Str(), c.narrow) << c.name;
    }
}

TEST(ArchiveStrings, ShortOrHugeLengthsAreEndOfFile)
{
    // These stop in each stage: before the length, inside the text, after an escape, or halfway
    // through the wide mark. The fifth announces three wide characters, six bytes, and has two.
    // The last must report the missing data and not fail on an attempt to allocate it.
    const Bytes cases[] = {
        {},
        {0x05, 'a', 'b'},
        {0xFF},
        {0xFF, 0xFE},
        {0xFF, 0xFE, 0xFF, 0x03, 'a', 0},
        {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F}, // two billion announced, none there
    };
    for (const Bytes& b : cases) {
        CString s;
        EXPECT_EQ(Load(b, [&](CArchive& ar) { ar >> s; }), CArchiveException::endOfFile);
    }
    CString s;
    // The eight length bytes give 0x100000000, one more than 32 bits can hold. That is refused as
    // a length, hence a different cause from data that merely runs out.
    Bytes tooLong = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(Load(tooLong, [&](CArchive& ar) { ar >> s; }), CArchiveException::genericException);
}

TEST(ArchiveNumbers, LittleEndianWithWindowsWidths)
{
    Bytes got = Store([](CArchive& ar) {
        // The widths are 1, 2, 4, 4, 8, 4, 8, 1, 2 and 2 bytes, 36 in all, whatever the host's own
        // sizes are. For example 1.0f is 0x3F800000 and appears as 00 00 80 3F, and -2 as FE FF FF
        // FF.
        ar << BYTE(1) << WORD(0x0203) << int(-2) << DWORD(0x04050607) << LONGLONG(-1) << 1.0f << 2.0 << true
           << char16_t(0x20AC) << short(-3);
    });
    Bytes expected = {0x01, 0x03, 0x02, 0xFE, 0xFF, 0xFF, 0xFF, 0x07, 0x06, 0x05, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                      0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0,    0,    0,    0,    0,    0,    0,    0x40, 0x01,
                      0xAC, 0x20, 0xFD, 0xFF};
    EXPECT_EQ(got, expected);
    BYTE b;
    WORD w;
    int i;
    DWORD d;
    LONGLONG ll;
    float f;
    double dd;
    bool flag;
    char16_t ch;
    short sh;
    EXPECT_EQ(Load(got, [&](CArchive& ar) { ar >> b >> w >> i >> d >> ll >> f >> dd >> flag >> ch >> sh; }), -1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(w, 0x0203);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(d, 0x04050607u);
    EXPECT_EQ(ll, -1);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(dd, 2.0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(ch, 0x20AC);
    EXPECT_EQ(sh, -3);
    // Three bytes cannot fill a four-byte int, so a partial number is an error and not a short
    // value.
    EXPECT_EQ(Load({1, 2, 3}, [&](CArchive& ar) { ar >> i; }), CArchiveException::endOfFile);
}

TEST(ArchiveNumbers, CountsEscapeToWiderForms)
{
    // 0xFFFF is the escape word, so 0xFFFE is the largest count that fits in two bytes. The count
    // 0xFFFF itself has to be written as the escape followed by a dword.
    EXPECT_EQ(Store([](CArchive& ar) { ar.WriteCount(0xFFFE); }), (Bytes{0xFE, 0xFF}));
    EXPECT_EQ(Store([](CArchive& ar) { ar.WriteCount(0xFFFF); }), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
    DWORD_PTR n = 0;
    EXPECT_EQ(Load({0xFF, 0xFF, 0x01, 0x00, 0x01, 0x00}, [&](CArchive& ar) { n = ar.ReadCount(); }), -1);
    EXPECT_EQ(n, 0x10001u);
}

TEST(ArchiveNumbers, GeometryAsFields)
{
    Bytes got = Store([](CArchive& ar) { ar << CRect(1, -1, 2, 3) << CPoint(4, 5) << CSize(6, 7); });
    // Eight fields of four bytes each. A host whose long has eight bytes would give 64 if the
    // fields were written in that type.
    EXPECT_EQ(got.size(), 32u);
    CRect r;
    CPoint p;
    CSize s;
    EXPECT_EQ(Load(got, [&](CArchive& ar) { ar >> r >> p >> s; }), -1);
    EXPECT_EQ(r, CRect(1, -1, 2, 3));
    EXPECT_EQ(p, CPoint(4, 5));
    EXPECT_EQ(s, CSize(6, 7));
}

TEST(ArchiveObjects, NewClassTagThenIndexes)
{
    CTestNode a, b;
    a.m_value = 7;
    b.m_value = 8;
    a.m_other = &a; // refers to itself
    Bytes got = Store([&](CArchive& ar) {
        ar << &a;
        ar << &a;
        ar << &b;
        ar << static_cast<CObject*>(nullptr);
    });
    // Classes and objects draw their indexes from one counter that starts at 1, and 0 means null.
    // The high bit of a word marks a class, so 0x8001 reads as a new object of class 1. An object
    // must get its index before its fields are written, because a.m_other already refers to index
    // 2.
    Bytes expected = Concat({
        {0xFF, 0xFF, 0x01, 0x00, 0x09, 0x00}, Ascii("CTestNode"), // new class, schema 1 (index 1)
        {0x07, 0, 0, 0},                                          // a.m_value (a is index 2)
        {0x02, 0x00},                                             // a.m_other = a
        {0x02, 0x00},                                             // a again
        {0x01, 0x80},                                             // class 1, new object b (index 3)
        {0x08, 0, 0, 0, 0x00, 0x00},                              // b.m_value, null
        {0x00, 0x00},                                             // null
    });
    EXPECT_EQ(got, expected);

    CTestNode* p1 = nullptr;
    CTestNode* p2 = nullptr;
    CTestNode* p3 = nullptr;
    // Starts as a non-null pointer, so the later null check proves that the load overwrote it.
    CObject* p4 = reinterpret_cast<CObject*>(&a);
    EXPECT_EQ(Load(got, [&](CArchive& ar) { ar >> p1 >> p2 >> p3 >> p4; }), -1);
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(p1->m_other, p1);
    EXPECT_EQ(p1->m_value, 7);
    ASSERT_NE(p3, nullptr);
    EXPECT_NE(p3, p1);
    EXPECT_EQ(p3->m_value, 8);
    EXPECT_EQ(p4, nullptr);
    // p2 is the same object as p1, so two deletes free everything that was read.
    delete p1;
    delete p3;
}

TEST(ArchiveObjects, BigIndexesUseTheEscape)
{
    // Enough objects that later indexes pass 0x7FFF.
    std::vector<CTestNode> many(0x8000);
    CTestVersioned late;
    Bytes got = Store([&](CArchive& ar) {
        // The class takes index 1 and many[i] takes i + 2, so the last node has index 0x8001.
        for (CTestNode& n : many)
            ar << &n;
        ar << &late; // its class gets index 0x8002, written with the big class tag
        ar << &late; // object index 0x8003
        ar << &many[0x7FFE];
    });
    // The tail: the second reference to `late` and the reference to many[0x7FFE] (index 0x8000).
    Bytes tail(got.end() - 12, got.end());
    // Each reference is the word 0x7FFF followed by a dword index, six bytes instead of two.
    EXPECT_EQ(tail, (Bytes{0xFF, 0x7F, 0x03, 0x80, 0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00}));

    int live = CTestNode::s_live;
    std::vector<CObject*> read;
    EXPECT_EQ(Load(got, [&](CArchive& ar) {
                  // The three extra reads are the two references to late and the one to
                  // many[0x7FFE]. Passing null as the class accepts an object of any class.
                  for (size_t i = 0; i < many.size() + 3; ++i)
                      read.push_back(ar.ReadObject(nullptr));
              }),
              -1);
    ASSERT_EQ(read.size(), many.size() + 3);
    EXPECT_TRUE(read[many.size()]->IsKindOf(RUNTIME_CLASS(CTestVersioned)));
    EXPECT_EQ(read[many.size()], read[many.size() + 1]);
    EXPECT_EQ(read[many.size() + 2], read[0x7FFE]);
    // The last two entries repeat earlier pointers, so deleting them as well would free those
    // objects twice.
    for (size_t i = 0; i < many.size() + 1; ++i)
        delete read[i];
    EXPECT_EQ(CTestNode::s_live, live);
}

TEST(ArchiveObjects, SchemaChecks)
{
    // Builds one object by hand: new-class tag, schema, name length, name, then m_value 1 and a
    // null m_other. The high byte of the name length is fixed at zero, so names must stay under
    // 256 characters.
    auto stored = [](WORD schema, const char* name) {
        return Concat({{0xFF, 0xFF, BYTE(schema), BYTE(schema >> 8), BYTE(std::strlen(name)), 0x00}, Ascii(name),
                       {0x01, 0, 0, 0, 0, 0}});
    };
    CTestNode* node = nullptr;
    EXPECT_EQ(Load(stored(1, "CTestNode"), [&](CArchive& ar) { ar >> node; }), -1);
    delete node;
    // CTestNode is declared with schema 1 and is not versionable, so any other number is refused.
    EXPECT_EQ(Load(stored(2, "CTestNode"), [&](CArchive& ar) { ar >> node; }), CArchiveException::badSchema);
    EXPECT_EQ(Load(stored(1, "CNoSuchClass"), [&](CArchive& ar) { ar >> node; }), CArchiveException::badClass);
    // The right class name but a request for another class.
    CTestOther* other = nullptr;
    EXPECT_EQ(Load(stored(1, "CTestNode"), [&](CArchive& ar) { ar >> other; }), CArchiveException::badClass);

    // A versionable class reads any schema and learns which one.
    CTestVersioned v;
    v.m_text = u"t";
    Bytes bytes = Store([&](CArchive& ar) { ar << &v; });
    EXPECT_EQ(bytes[2], 3); // schema without the flag
    // Bytes 0 and 1 are the new-class tag and byte 2 is the low half of the schema, so this turns
    // the object into one stored by schema 1.
    bytes[2] = 1;
    CTestVersioned* back = nullptr;
    EXPECT_EQ(Load(bytes, [&](CArchive& ar) { ar >> back; }), -1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_schema, 1u);
    EXPECT_EQ(back->m_text, u"t");
    delete back;
}

TEST(ArchiveObjects, DamagedReferencesAreClearErrors)
{
    CTestNode* node = nullptr;
    struct Case {
        const char* name;
        Bytes bytes;
        int cause;
    };
    // A reference must name an entry that was already read, and one of the right kind: index 1 in
    // the fifth row exists but belongs to the class, so it cannot serve as m_other. The last row
    // names a known class, yet its schema 0xFFFF is still refused.
    const Case cases[] = {
        {"object index never read", {0x05, 0x00}, CArchiveException::badIndex},
        {"class index never read", {0x03, 0x80}, CArchiveException::badIndex},
        {"class index 0", {0x00, 0x80}, CArchiveException::badIndex},
        {"big object index", {0xFF, 0x7F, 0x10, 0, 0, 0}, CArchiveException::badIndex},
        {"object index naming a class",
         Concat({{0xFF, 0xFF, 1, 0, 9, 0}, Ascii("CTestNode"), {1, 0, 0, 0}, {0x01, 0x00}}),
         CArchiveException::badIndex},
        {"class name too long", Concat({{0xFF, 0xFF, 1, 0, 70, 0}, Bytes(70, 'A')}), CArchiveException::badClass},
        {"class name cut short", Concat({{0xFF, 0xFF, 1, 0, 9, 0}, Ascii("CTest")}), CArchiveException::endOfFile},
        {"object cut short", Concat({{0xFF, 0xFF, 1, 0, 9, 0}, Ascii("CTestNode"), {1, 0}}), CArchiveException::endOfFile},
        {"schema of a class that is not serialisable",
         Concat({{0xFF, 0xFF, 0xFF, 0xFF, 8, 0}, Ascii("CObArray")}),
         CArchiveException::badSchema},
    };
    int live = CTestNode::s_live;
    for (const Case& c : cases) {
        node = nullptr;
        EXPECT_EQ(Load(c.bytes, [&](CArchive& ar) { ar >> node; }), c.cause) << c.name;
        EXPECT_EQ(CTestNode::s_live, live) << c.name; // a half-read object is freed
    }
}

TEST(ArchiveObjects, TruncatedAtEveryByteThrowsWithoutLeaks)
{
    CTestNode a, b;
    a.m_value = 1;
    // The two nodes refer to each other, so reading a also reads all of b, and the second item is
    // only an index.
    a.m_other = &b;
    b.m_other = &a;
    Bytes full = Store([&](CArchive& ar) { ar << &a << &b << CString(u"tail"); });
    int live = CTestNode::s_live;
    std::set<CTestNode*> before = CTestNode::s_all;
    // The stream has 41 bytes. The first object, with b inside it, ends at byte 27, so shorter
    // cuts must leave no node at all. From 27 on both nodes exist, even at 28 where the second
    // reference is cut. This is why the expected count is 0 or 2 and never 1.
    for (size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + ptrdiff_t(n));
        std::vector<CObject*> got;
        CString tail;
        int cause = Load(cut, [&](CArchive& ar) {
            got.push_back(ar.ReadObject(nullptr));
            got.push_back(ar.ReadObject(nullptr));
            ar >> tail;
        });
        EXPECT_EQ(cause, CArchiveException::endOfFile) << n;
        // What was read completely stays (the caller's to free); nothing else does.
        EXPECT_EQ(CTestNode::s_all.size() - before.size(), got.empty() ? 0u : 2u) << n;
        // Deleting a node erases it from s_all, so the loop has to walk a copy.
        std::set<CTestNode*> now = CTestNode::s_all;
        for (CTestNode* node : now)
            if (!before.count(node))
                delete node;
        EXPECT_EQ(CTestNode::s_live, live) << n;
    }
}

TEST(ArchiveModes, WrongDirectionThrows)
{
    CMemFile file;
    CArchive store(&file, CArchive::store);
    int v = 0;
    try {
        store >> v;
        FAIL();
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::writeOnly);
        e->Delete();
    }
    store.Close();
    // Four bytes are present, enough for an int, so the error can come only from the direction.
    EXPECT_EQ(Load({1, 2, 3, 4}, [](CArchive& ar) { ar << 5; }), CArchiveException::readOnly);
}

TEST(ArchiveText, LinesWithoutLengths)
{
    Bytes got = Store([](CArchive& ar) {
        ar.WriteString(u"one\r\n");
        ar.WriteString(u"two\n");
        ar.WriteString(u"three");
    });
    // WriteString puts down bare UTF-16 units, with neither a length nor a mark in front. The line
    // ends are therefore the only separators.
    EXPECT_EQ(got, Utf16(u"one\r\ntwo\nthree"));
    std::vector<std::u16string> lines;
    EXPECT_EQ(Load(got, [&](CArchive& ar) {
                  CString line;
                  // Returns false once nothing is left. The last line has no line end and still
                  // counts as a line; "\r\n" and "\n" are both removed.
                  while (ar.ReadString(line))
                      lines.push_back(line.Str());
              }),
              -1);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"one", u"two", u"three"}));
}

TEST(ArchiveBuffer, FlushOnLoadGivesUnreadBytesBack)
{
    CMemFile file;
    Bytes data(100, 0x11);
    file.Write(data.data(), 100);
    file.SeekToBegin();
    {
        CArchive ar(&file, CArchive::load, 4096);
        BYTE b;
        ar >> b;
        // The buffer is larger than the file, so reading one byte may take in all 100. Flush must
        // move the file position back to just after the byte that was used, or the next user of
        // the file would skip data.
        ar.Flush();
        EXPECT_EQ(file.GetPosition(), 1u);
        ar.Close();
    }
    // A large write bypasses the buffer and keeps the order.
    Bytes got = Store([](CArchive& ar) {
        ar << BYTE(1);
        Bytes big(10000, 2);
        // The byte written before is still in the buffer, so it has to reach the file ahead of
        // this block.
        ar.Write(big.data(), UINT(big.size()));
        ar << BYTE(3);
    });
    ASSERT_EQ(got.size(), 10002u);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[1], 2);
    EXPECT_EQ(got[10001], 3);
}

TEST(ArchiveCollections, SerialiseAsMfcDoes)
{
    CStringArray names;
    names.Add(u"a");
    names.Add(u"bc");
    CDWordArray dw;
    dw.Add(1);
    dw.Add(0x01020304);
    CStringList list;
    list.AddTail(u"x");
    CMapStringToString map;
    map[u"k"] = u"v";
    CObArray obs;
    CTestNode n;
    obs.Add(&n);
    // The same pointer twice and a null check that an array stores references, not copies: after
    // loading, the first two slots are one object.
    obs.Add(&n);
    obs.Add(nullptr);
    Bytes got = Store([&](CArchive& ar) {
        names.Serialize(ar);
        dw.Serialize(ar);
        list.Serialize(ar);
        map.Serialize(ar);
        obs.Serialize(ar);
    });
    Bytes head = Concat({{0x02, 0x00, 0xFF, 0xFE, 0xFF, 0x01}, Utf16(u"a"), {0xFF, 0xFE, 0xFF, 0x02}, Utf16(u"bc"),
                         {0x02, 0x00, 1, 0, 0, 0, 4, 3, 2, 1}});
    ASSERT_GE(got.size(), head.size());
    EXPECT_EQ(Bytes(got.begin(), got.begin() + ptrdiff_t(head.size())), head);

    CStringArray names2;
    CDWordArray dw2;
    CStringList list2;
    CMapStringToString map2;
    CObArray obs2;
    EXPECT_EQ(Load(got, [&](CArchive& ar) {
                  // The collections carry no tags, so they must be read in the order in which they
                  // were written.
                  names2.Serialize(ar);
                  dw2.Serialize(ar);
                  list2.Serialize(ar);
                  map2.Serialize(ar);
                  obs2.Serialize(ar);
              }),
              -1);
    ASSERT_EQ(names2.GetSize(), 2);
    EXPECT_EQ(names2[1], u"bc");
    ASSERT_EQ(dw2.GetSize(), 2);
    EXPECT_EQ(dw2[1], 0x01020304u);
    EXPECT_EQ(list2.GetHead(), u"x");
    CString v;
    EXPECT_TRUE(map2.Lookup(u"k", v));
    EXPECT_EQ(v, u"v");
    ASSERT_EQ(obs2.GetSize(), 3);
    EXPECT_EQ(obs2[0], obs2[1]);
    EXPECT_EQ(obs2[2], nullptr);
    // Slots 0 and 1 hold the same node, so it is freed once.
    delete obs2[0];

    // A count far beyond the data fails at the end of the data, without a huge allocation.
    CDWordArray huge;
    // The escape word is followed by 0x7FFFFFFF as the count, while only one element's four bytes
    // exist.
    EXPECT_EQ(Load({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}, [&](CArchive& ar) { huge.Serialize(ar); }),
              CArchiveException::endOfFile);
}

TEST(ArchiveStrings, LiteralsAreStrings)
{
    // Each literal keeps its own width: the first is stored as UTF-16, the second as a length byte
    // and one character. A plain pointer would otherwise prefer the built-in conversion to bool
    // over one to a string class.
    EXPECT_EQ(Store([](CArchive& ar) { ar << u"ab" << "c"; }), (Bytes{0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0, 0x01, 'c'}));
}

TEST(ArchiveObjects, ClassesWithoutSchemaCannotBeWritten)
{
    CPtrArray notSerial; // dynamic only
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    try {
        // Fails while writing, so a class that could not be read back never gets into a stream.
        ar << &notSerial;
        FAIL();
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::badClass);
        e->Delete();
    }
    ar.Abort();
}
