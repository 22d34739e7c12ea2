// The record layer: walking record trees, the memory record streams, persist directories and
// the user-edit chain, with damaged inputs refused without reading past the data.
#include "servers/pptconv/record/PersistDirectory.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordInStream.h"
#include "servers/pptconv/record/RecordOutStream.h"
#include "servers/pptconv/tests/RecordBuilder.h"

#include <gtest/gtest.h>

using namespace pptconv;
using namespace pptconv_test;

namespace {

// One input and its expected outcome. Damage and kept records are separate expectations, because a
// damaged stream may still deliver what stood before or around the damage.
struct WalkCase {
    const char* name;
    std::vector<BYTE> bytes;
    // Counts calls of the callback, so children inside a container do not add to it.
    size_t topLevel;       // records kept
    bool damaged;
};

// Counts the record itself and its descendants. The cast is valid because IsContainer() is asked
// first.
size_t CountAll(const CPPTBaseObj& r)
{
    size_t n = 1;
    if (r.IsContainer())
        for (const auto& c : static_cast<const CPPTContainer&>(r).Children())
            n += CountAll(*c);
    return n;
}

// Wraps one atom in depth boxes, so the innermost record has depth containers above it.
Rec Nest(int depth)
{
    Rec r = Atom(1, {1, 2, 3});
    for (int i = 0; i < depth; ++i)
        r = Box(1000, {r});
    return r;
}

} // namespace

TEST(RecordWalk, TableOfCases)
{
    std::vector<BYTE> zeros(16, 0);
    auto doc = Box(1000, {Atom(1001, U32({1, 2})), Box(1010, {}), Atom(1002, {})}).Bytes();
    auto two = Cat({Atom(4085, U32({7})).Bytes(), Atom(6002, U32({8})).Bytes()});
    // Three leftover bytes cannot hold an eight-byte header. The walk ends there without reporting
    // damage.
    auto trailing = Cat({Atom(4085, U32({7})).Bytes(), {1, 2, 3}});
    auto overrun = WithLength(Atom(4085, U32({7})), 5000).Bytes();
    // The box states its real twelve bytes, while the child inside claims 100. The box is expected
    // to be delivered all the same, together with an error.
    auto childOverrun = Box(1000, {WithLength(Atom(1001, U32({1})), 100)}).Bytes();
    auto secondBad = Cat({Atom(4085, U32({7})).Bytes(), WithLength(Atom(6002, {}), 9).Bytes()});
    // Derived from the limit, so the case stays too deep if kMaxRecordDepth changes.
    auto deep = Nest(kMaxRecordDepth + 2).Bytes();
    // The header of type 0 is well formed, with length zero, yet the atom 6002 behind it must not
    // be delivered. The sixteen zero bytes end the walk by the same rule.
    auto typeZeroStops = Cat({Atom(4085, U32({7})).Bytes(), Atom(0, {}).Bytes(), Atom(6002, {}).Bytes()});
    // A round-trip record (table styles as package bytes) written with version 0xF: its bytes
    // are no records.
    auto roundTrip = Box(1000, {Atom(1001, U32({1})), Atom(0x0428, {3, 4, 0xB5, 4, 0x14, 0, 6, 0}, 0, 0xF)}).Bytes();

    const WalkCase cases[] = {
        {"first 8 bytes zero", zeros, 0, false},
        {"empty stream", {}, 0, false},
        {"document container", doc, 1, false},
        {"two atoms", two, 2, false},
        {"trailing bytes shorter than a header", trailing, 1, false},
        {"length past the stream", overrun, 0, true},
        {"child past its container", childOverrun, 1, true},
        {"second record damaged keeps the first", secondBad, 1, true},
        {"nesting too deep", deep, 1, true},
        {"type 0 ends the walk", typeZeroStops, 1, false},
        {"round-trip record of version 0xF is an atom", roundTrip, 1, false},
    };
    for (const WalkCase& c : cases) {
        std::vector<std::unique_ptr<CPPTBaseObj>> records;
        ReadResult r = WalkRecords(c.bytes, "PowerPoint Document",
                                   [&](size_t, std::unique_ptr<CPPTBaseObj> rec) { records.push_back(std::move(rec)); });
        EXPECT_EQ(records.size(), c.topLevel) << c.name;
        // The result must agree with the damaged flag in both directions, so an error on a good
        // stream fails as well.
        EXPECT_EQ(!r.ok(), c.damaged) << c.name << ": " << r.Describe();
        if (c.damaged) {
            // The error carries the name handed to WalkRecords, which tells a caller which stream
            // was damaged.
            EXPECT_EQ(r.hr, STG_E_DOCFILECORRUPT) << c.name;
            EXPECT_EQ(r.stream, "PowerPoint Document") << c.name;
        }
    }
}

TEST(RecordWalk, ContainerOfLengthZeroHasNoChildrenAndViewsPointIntoTheBuffer)
{
    // The empty box is a bare header of eight bytes, which puts the second record at offset 8.
    auto bytes = Cat({Box(1010, {}).Bytes(), Box(1000, {Atom(1001, {9, 8}), Atom(1002, {})}).Bytes()});
    std::vector<std::pair<size_t, std::unique_ptr<CPPTBaseObj>>> records;
    ASSERT_TRUE(WalkRecords(bytes, "s", [&](size_t at, std::unique_ptr<CPPTBaseObj> r) {
                    records.emplace_back(at, std::move(r));
                }).ok());
    ASSERT_EQ(records.size(), 2u);
    auto* empty = static_cast<CPPTContainer*>(records[0].second.get());
    EXPECT_TRUE(empty->IsContainer());
    EXPECT_TRUE(empty->Children().empty());
    EXPECT_EQ(records[1].first, 8u);
    auto* doc = static_cast<CPPTContainer*>(records[1].second.get());
    ASSERT_EQ(doc->Children().size(), 2u);
    // The three eights are the empty box, the header of the second box and the header of its first
    // child. Body() must point at byte 24 of the original buffer and not at a copy, so the buffer
    // has to outlive the records.
    EXPECT_EQ(doc->Children()[0]->Body().data(), bytes.data() + 8 + 8 + 8);
    EXPECT_EQ(doc->Children()[0]->Body()[0], 9);
    EXPECT_EQ(CountAll(*doc), 3u);
}

TEST(RecordOutStream, PatchesLengthsOfRecordsBegunWithoutOne)
{
    RecordOutStream out(1024);
    // A length of 0 means not yet known; EndRecord fills it in. Records nest, and EndRecord closes
    // the innermost open one.
    out.BeginRecord(1000, 0, 0xF, 0);
    out.BeginRecord(1001, 3, 1, 0);
    for (int i = 0; i < 5; ++i)
        out.WriteU32(static_cast<DWORD>(i));
    // Five 32-bit words give the patched length, 20, which is also the return value.
    EXPECT_EQ(out.EndRecord(), 20u);
    // The length is stated up front here, so EndRecord has nothing to patch and returns 0.
    out.BeginRecord(1002, 0, 0, 4);
    out.WriteU32(7);
    EXPECT_EQ(out.EndRecord(), 0u);
    // The outer length includes the headers of both inner records: 28 bytes for the first and 12
    // for the second, 40 in all.
    EXPECT_EQ(out.EndRecord(), 8u + 20 + 8 + 4);
    EXPECT_EQ(out.EndRecord(), 0u); // nothing open
    auto bytes = out.Bytes();
    // Skipping the outer header lands on record 1001, whose length field was patched after its
    // body had been written.
    auto head = ParseRecordHeader(bytes.subspan(8));
    EXPECT_EQ(head->type, 1001);
    EXPECT_EQ(head->Instance(), 3);
    EXPECT_EQ(head->Version(), 1);
    EXPECT_EQ(head->length, 20u);
}

TEST(RecordOutStream, GrowsInStepsAndSkipsAFailedGrowth)
{
    struct Case {
        size_t step, first, expectedCapacity;
    };
    // Capacity is rounded up to a multiple of the step: 40 bytes at step 16 need 48, while exactly
    // 32 stay at 32.
    const Case cases[] = {{1024, 10, 1024}, {1024, 1024, 1024}, {1024, 1025, 2048}, {16, 40, 48}, {16, 32, 32}};
    for (const Case& c : cases) {
        RecordOutStream out(c.step);
        out.Write(std::vector<BYTE>(c.first, 1));
        EXPECT_EQ(out.Capacity(), c.expectedCapacity) << c.step << "/" << c.first;
    }
    // Two words fill the first step of 8, so the third has to grow the buffer and meets the forced
    // failure. The fourth asks again and succeeds. The failure flag must still be set afterwards,
    // since the output has a gap.
    RecordOutStream out(8);
    out.WriteU32(1);
    out.WriteU32(2);
    out.FailGrowthForTesting(1);
    out.WriteU32(3); // skipped
    out.WriteU32(4);
    EXPECT_TRUE(out.WriteFailed());
    auto taken = out.TakeBuffer();
    EXPECT_EQ(taken, U32({1, 2, 4}));
    // Taking the buffer leaves the stream empty.
    EXPECT_EQ(out.Size(), 0u);
}

TEST(RecordInStream, ShortReadFailsWithoutMovingAndPeekRestores)
{
    auto bytes = Cat({Atom(4085, U32({1})).Bytes(), Atom(6002, {}).Bytes()});
    RecordInStream in(bytes);
    auto peek = in.PeekHeader();
    ASSERT_TRUE(peek);
    EXPECT_EQ(in.Position(), 0u);
    // A type that does not match must leave the position alone, or the next call would not find
    // record 4085 at 0.
    EXPECT_FALSE(in.SkipIfType(6002));
    EXPECT_TRUE(in.SkipIfType(4085));
    // A skip passes header and body together, 8 + 4 bytes.
    EXPECT_EQ(in.Position(), 12u);
    BYTE buf[16];
    // Eight bytes are left, one fewer than asked for. Because the failed read moves nothing, the
    // whole header can still be read afterwards.
    EXPECT_FALSE(in.Read(buf, 9));
    EXPECT_EQ(in.Position(), 12u);
    EXPECT_TRUE(in.ReadHeader());
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_FALSE(in.ReadHeader());
}

TEST(PersistDirectory, NewestBlockWinsAndUnknownIdsAreMinusOne)
{
    PersistDirectory dir;
    // Each run starts with a word holding the count in its upper twelve bits and the first id in
    // the lower twenty, followed by one offset per id. Here a single offset, 500, belongs to id 3.
    const DWORD newer[] = {1u << 20 | 3, 500};
    // Two runs in one block: ids 2 and 3 at 100 and 200, then id 10 at 300.
    const DWORD older[] = {2u << 20 | 2, 100, 200, 1u << 20 | 10, 300};
    // Blocks are added newest first and the first entry for an id stays, so id 3 keeps 500
    // although the older block says 200.
    dir.AddBlock(newer);
    dir.AddBlock(older);
    EXPECT_EQ(dir.Lookup(3), 500u);
    EXPECT_EQ(dir.Lookup(2), 100u);
    EXPECT_EQ(dir.Lookup(10), 300u);
    EXPECT_EQ(dir.Lookup(4), 0xFFFFFFFFu);
    // The run announces five offsets and holds two. It is dropped whole: even id 1, whose offset
    // is present, stays unknown.
    const DWORD runsPast[] = {5u << 20 | 1, 11, 12};
    PersistDirectory bad;
    bad.AddBlock(runsPast);
    EXPECT_EQ(bad.Lookup(1), 0xFFFFFFFFu);
    EXPECT_EQ(bad.Lookup(3), 0xFFFFFFFFu);
}

namespace {

// Builds a 28-byte body with prev at offset 8 and persistAt at offset 12. The damage cases below
// patch these places, so the field order must not change without them.
std::vector<BYTE> UserEdit(DWORD prev, DWORD persistAt, DWORD docId)
{
    return Atom(kRecUserEditAtom, Cat({U32({0x100}), U16({0}), {0, 3}, U32({prev, persistAt, docId, 1}), U16({1, 0})}))
        .Bytes();
}

} // namespace

TEST(UserEdits, WalkNewestFirstAndRefuseLoopsAndOffsetsOutside)
{
    // doc at 0, older persist dir + edit, newer persist dir + edit.
    auto doc = Box(1000, {Atom(1001, U32({0}))}).Bytes();
    // The stream grows record by record, and each offset is taken just before its record is
    // appended. Document 20 bytes, directory 16 and edit 36 give pd1 = 20, ue1 = 36, pd2 = 72 and
    // ue2 = 88.
    std::vector<BYTE> s = doc;
    DWORD pd1 = static_cast<DWORD>(s.size());
    auto a = Atom(kRecPersistDirectoryAtom, U32({1u << 20 | 1, 0})).Bytes();
    s.insert(s.end(), a.begin(), a.end());
    DWORD ue1 = static_cast<DWORD>(s.size());
    auto b = UserEdit(0, pd1, 1);
    s.insert(s.end(), b.begin(), b.end());
    DWORD pd2 = static_cast<DWORD>(s.size());
    auto c = Atom(kRecPersistDirectoryAtom, U32({1u << 20 | 1, 999})).Bytes();
    s.insert(s.end(), c.begin(), c.end());
    DWORD ue2 = static_cast<DWORD>(s.size());
    auto d = UserEdit(ue1, pd2, 1);
    s.insert(s.end(), d.begin(), d.end());

    PersistDirectory dir;
    std::optional<UserEditAtom> newest;
    // The walk starts at the newer edit and follows its link to ue1, where a previous offset of 0
    // ends the chain.
    ASSERT_TRUE(WalkUserEdits(s, ue2, dir, newest).ok());
    EXPECT_EQ(dir.BlockCount(), 2u);
    EXPECT_EQ(newest->offsetLastEdit, ue1);
    // Both directories name id 1; the newer one's 999 must win over 0.
    EXPECT_EQ(dir.Lookup(1), 999u);

    struct Case {
        const char* name;
        DWORD start;
        std::vector<BYTE> stream;
        size_t blocks;
    };
    auto looped = s;
    // The older edit points back at the newer one.
    looped[ue1 + 8 + 8] = static_cast<BYTE>(ue2);
    // Two bytes are enough: the link was 0 before and ue2 is 88, so the upper half stays zero.
    looped[ue1 + 8 + 9] = static_cast<BYTE>(ue2 >> 8);
    auto badPersist = s;
    // Turns the directory offset 72 into 65535, far past the 124 bytes of the stream.
    badPersist[ue2 + 8 + 12] = 0xFF;
    badPersist[ue2 + 8 + 13] = 0xFF;
    // The last column is the number of blocks gathered before the refusal. The loop is noticed
    // after both edits were read, so two remain; the other cases fail at the first edit.
    const Case cases[] = {
        {"offset past the stream", 100000, s, 0},
        {"no edit at the offset", 0, s, 0},
        {"edit cut by the stream end", ue2, std::vector<BYTE>(s.begin(), s.end() - 3), 0},
        {"loop", ue2, looped, 2},
        {"persist directory outside", ue2, badPersist, 0},
    };
    for (const Case& k : cases) {
        PersistDirectory d2;
        std::optional<UserEditAtom> n2;
        ReadResult r = WalkUserEdits(k.stream, k.start, d2, n2);
        EXPECT_FALSE(r.ok()) << k.name;
        EXPECT_EQ(d2.BlockCount(), k.blocks) << k.name;
    }
}

// A chain of edits broken behind the newest one (a loop, an offset into nothing) leaves the
// objects only older edits named: the stream's own directories place them, the walked ones
// still winning. Such a deck printed on a black master before.
TEST(UserEdits, RecoverTheDirectoriesABrokenChainLost)
{
    auto doc = Box(1000, {Atom(1001, U32({0}))}).Bytes();
    std::vector<BYTE> s = doc;
    // Returns where the record begins, so that later records can refer to it.
    auto append = [&s](const std::vector<BYTE>& bytes) {
        const DWORD at = static_cast<DWORD>(s.size());
        s.insert(s.end(), bytes.begin(), bytes.end());
        return at;
    };
    // The oldest edit places the document (id 1) and the master (id 2).
    const DWORD pd1 = append(Atom(kRecPersistDirectoryAtom, U32({2u << 20 | 1, 0, 111})).Bytes());
    const DWORD ue1 = append(UserEdit(0, pd1, 1));
    // The middle edit moves the master; the newest moves the document and points at itself.
    const DWORD pd2 = append(Atom(kRecPersistDirectoryAtom, U32({1u << 20 | 2, 222})).Bytes());
    append(UserEdit(ue1, pd2, 1));
    const DWORD pd3 = append(Atom(kRecPersistDirectoryAtom, U32({1u << 20 | 1, 333})).Bytes());
    // Taken before the append because this edit has to name its own position as the previous one.
    const DWORD ue3 = static_cast<DWORD>(s.size());
    append(UserEdit(ue3, pd3, 1));

    // The middle edit is never reached: the newest points back at itself.
    PersistDirectory dir;
    std::optional<UserEditAtom> newest;
    EXPECT_FALSE(WalkUserEdits(s, ue3, dir, newest).ok());
    // Id 2 stands in the two older directories, which the walk did not reach.
    EXPECT_EQ(dir.Lookup(2), 0xFFFFFFFFu);
    // The stream holds three directory records, and the expected count includes the one already
    // walked.
    EXPECT_EQ(RecoverPersistDirectories(s, dir), 3u);
    EXPECT_EQ(dir.Lookup(1), 333u);
    // Between the two recovered places for id 2, the directory later in the stream wins: 222 over
    // 111.
    EXPECT_EQ(dir.Lookup(2), 222u);
    // Records cut by the stream's end are left alone.
    PersistDirectory cut;
    // The cut leaves the directory's header and two of its twelve body bytes.
    EXPECT_EQ(RecoverPersistDirectories(std::span<const BYTE>(s).first(pd1 + 10), cut), 0u);
    EXPECT_EQ(cut.Lookup(1), 0xFFFFFFFFu);
}

TEST(CurrentUser, FiveWordsBehindTheHeader)
{
    auto bytes = Atom(kRecCurrentUserAtom, U32({0x14, 0xE391C05F, 1234, 0x03F40000, 3, 8})).Bytes();
    auto words = ParseCurrentUser(bytes);
    ASSERT_TRUE(words);
    EXPECT_EQ((*words)[2], 1234u);
    // Twenty bytes are a header and three words, too few.
    EXPECT_FALSE(ParseCurrentUser(std::span<const BYTE>(bytes).first(20)));
    // Five words are present here, but the record type is wrong.
    EXPECT_FALSE(ParseCurrentUser(Atom(4085, U32({1, 2, 3, 4, 5})).Bytes()));
}
