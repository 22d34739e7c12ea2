// Colour scheme lists, named shows, slide-show settings, view settings and sounds.
#include "servers/pptconv/presentation/ColorSchemeList.h"
#include "servers/pptconv/presentation/DocumentSettings.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"
#include "servers/pptconv/tests/HostDouble.h"
#include "servers/pptconv/tests/RecordBuilder.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

using namespace pptconv;
using namespace pptconv_test;

namespace {

// A record parsed over bytes it keeps alive.
struct Held {
    // Declared before the record so that it is destroyed after it: members go in reverse order,
    // and the record must not outlive its bytes.
    std::vector<BYTE> bytes;
    std::unique_ptr<CPPTBaseObj> record;
    const CPPTBaseObj& operator*() const { return *record; }
    const CPPTBaseObj* operator->() const { return record.get(); }
};

Held Parsed(std::vector<BYTE> bytes)
{
    // The bytes move into their final owner before the record is made over them. Moving a vector
    // hands on its heap buffer, so the record stays valid when the result is moved out as well.
    Held h{std::move(bytes), nullptr};
    h.record = MakeRecord(h.bytes);
    EXPECT_TRUE(h.record);
    EXPECT_TRUE(h.record->Parse(0, 0).ok());
    return h;
}

// Records the document calls the settings make.
class ShowsDocument final : public IQVPPTImpExDocument {
public:
    // Refuses every interface, so the settings have to work with the document pointer they are
    // given.
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override { *ppv = nullptr; return E_NOINTERFACE; }
    // Fixed counts that do not reach zero: the test owns the document on its stack, and references
    // taken by the settings do not affect its lifetime.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateSlide(LONG, LONG, LONG, LONG, IQVPPTImpExSlide**) override { return E_FAIL; }
    STDMETHODIMP GetSlideCount(LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP GetSlide(LONG, LONG*, LONG*, LONG*, LONG*, IQVPPTImpExSlide**) override { return E_NOTIMPL; }
    STDMETHODIMP SetPageSetup(LONG, LONG, LONG) override { return S_OK; }
    STDMETHODIMP GetPageSetup(LONG*, LONG*, LONG*) override { return E_NOTIMPL; }
    STDMETHODIMP CreateNotesSlide(LONG, LONG, IQVPPTImpExSlide**) override { return E_FAIL; }
    STDMETHODIMP GetNotesSlide(LONG, LONG*, IQVPPTImpExSlide**) override { return E_FAIL; }
    STDMETHODIMP GetFonts(IQVPPTFonts**) override { return E_NOTIMPL; }
    STDMETHODIMP GetTextStyle(IQVPPTTextStyle**) override { return E_NOTIMPL; }
    STDMETHODIMP SetDefaultCharFormat(PptCharFormat*) override { return S_OK; }
    STDMETHODIMP SetDefaultParaFormat(PptParaFormat*) override { return S_OK; }
    STDMETHODIMP GetDefaultCharFormat(PptCharFormat**) override { return E_NOTIMPL; }
    STDMETHODIMP GetDefaultParaFormat(PptParaFormat**) override { return E_NOTIMPL; }
    STDMETHODIMP GetHeadersFooters(HeadersFootersInfo*) override { return S_FALSE; }
    STDMETHODIMP SetHeadersFooters(HeadersFootersInfo*) override { return S_FALSE; }
    // Kept apart from the values given out, so a match in the received copy proves that they
    // passed through the settings.
    STDMETHODIMP SetSlideShowDocInfo(SlideShowDocInfo* p) override { received = *p; return S_OK; }
    STDMETHODIMP GetSlideShowDocInfo(SlideShowDocInfo* p) override { *p = given; return S_OK; }
    STDMETHODIMP AddNamedShow(BSTR name, LONG n, LONG* ids) override
    {
        // The length comes from the BSTR itself rather than from a search for a null, and the ids
        // are copied because the array belongs to the caller.
        shows.push_back({std::u16string(name, SysStringLen(name)), std::vector<DWORD>(ids, ids + n)});
        return S_OK;
    }
    // Name and id array are fresh allocations that pass to the caller, who frees them with
    // SysFreeString and CoTaskMemFree. Three ids take 12 bytes.
    STDMETHODIMP GetNamedShow(LONG i, BSTR* name, LONG* n, LONG** ids) override
    {
        // An index out of range throws; a negative one becomes a huge size_t and is caught the
        // same way.
        const auto& s = shows.at(static_cast<size_t>(i));
        *name = SysAllocStringLen(s.name.data(), static_cast<UINT>(s.name.size()));
        *n = static_cast<LONG>(s.slideIds.size());
        *ids = static_cast<LONG*>(CoTaskMemAlloc(s.slideIds.size() * 4));
        for (size_t k = 0; k < s.slideIds.size(); ++k)
            (*ids)[k] = static_cast<LONG>(s.slideIds[k]);
        return S_OK;
    }
    STDMETHODIMP GetNamedShowCount(LONG* n) override { *n = static_cast<LONG>(shows.size()); return S_OK; }
    // Filled by AddNamedShow and read by GetNamedShow, so shows handed over can be taken back from
    // the same document.
    std::vector<NamedShows::Entry> shows;
    SlideShowDocInfo received{};
    SlideShowDocInfo given{};
};

} // namespace

TEST(ColorSchemeList, WritesAllTheFirstOnesOrTheLast)
{
    CPPTColorScheme list;
    for (DWORD base : {0x10u, 0x20u, 0x30u}) {
        // Three schemes of eight colours, 0x10 to 0x17, 0x20 to 0x27 and 0x30 to 0x37, so every
        // value tells which scheme and slot it came from.
        auto atom = Parsed(Atom(kRecColorSchemeAtom, U32({base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7}), 6).Bytes());
        EXPECT_TRUE(list.AddFromRecord(*atom));
    }
    // Three colours are 12 bytes instead of 32. The atom is refused and leaves nothing in the
    // list, as the totals below show.
    EXPECT_FALSE(list.AddFromRecord(*Parsed(Atom(kRecColorSchemeAtom, U32({1, 2, 3})).Bytes()))) << "short atom";
    RecordOutStream last, first, all;
    // The result counts the colours only, 8 * 4 = 32 bytes; the record header also goes to the
    // stream but is not included.
    EXPECT_EQ(list.WriteLast(last), 32u);
    // The last scheme is written with instance 1, the ones before it with instance 6, although all
    // three were read with 6.
    EXPECT_EQ(std::vector<BYTE>(last.Bytes().begin(), last.Bytes().end()),
              Atom(kRecColorSchemeAtom, U32({0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37}), 1).Bytes());
    EXPECT_EQ(list.WriteAllButLast(first), 64u);
    EXPECT_EQ(std::vector<BYTE>(first.Bytes().begin(), first.Bytes().end()),
              Cat({Atom(kRecColorSchemeAtom, U32({0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}), 6).Bytes(),
                   Atom(kRecColorSchemeAtom, U32({0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27}), 6).Bytes()}));
    // All three schemes: 3 * 32 = 96, the sum of the two partial writes above.
    EXPECT_EQ(list.WriteAll(all), 96u);

    CPPTColorScheme one;
    one.schemes.push_back({1, 2, 3, 4, 5, 6, 7, 8});
    RecordOutStream none;
    // A single scheme is also the last one, so nothing is left to write, not even a header.
    EXPECT_EQ(one.WriteAllButLast(none), 0u);
    EXPECT_EQ(none.Size(), 0u);
    CPPTColorScheme empty;
    // An empty list has no last scheme; the call must return 0 instead of reaching for one.
    EXPECT_EQ(empty.WriteLast(none), 0u);
}

TEST(DocumentSettings, NamedShowsTravelBothWays)
{
    // The ids skip 258, so a show rebuilt as a range from first to last would not pass.
    auto container = Parsed(Box(kRecNamedShows, {Box(kRecNamedShow, {Atom(kRecCString, U16({'A', 'b'})),
                                                                     Atom(kRecNamedShowSlides, U32({256, 257, 259}))})})
                                .Bytes());
    NamedShows shows;
    shows.Load(*container);
    ASSERT_EQ(shows.entries.size(), 1u);
    EXPECT_EQ(shows.entries[0].name, u"Ab");
    ShowsDocument doc;
    shows.HandOver(&doc);
    ASSERT_EQ(doc.shows.size(), 1u);
    EXPECT_EQ(doc.shows[0].slideIds, (std::vector<DWORD>{256, 257, 259}));
    NamedShows back;
    // The second half of the round trip: records became entries, then calls to the host, and now
    // turn into entries and records again.
    back.TakeFromHost(&doc);
    RecordOutStream out;
    back.Write(out);
    EXPECT_EQ(DumpRecords(out.Bytes()), DumpRecords(Box(kRecNamedShows, {Box(kRecNamedShow, {Atom(kRecCString, U16({'A', 'b'})),
                                                                                             Atom(kRecNamedShowSlides, U32({256, 257, 259}))})}).Bytes()));
    RecordOutStream nothing;
    // Without shows even the empty container is left out.
    NamedShows().Write(nothing);
    EXPECT_EQ(nothing.Size(), 0u);
}

TEST(DocumentSettings, SlideShowSettingsKeepThePenColourAndNeedFlags)
{
    ShowsDocument doc;
    doc.given.penColor = 0x00123456;
    doc.given.restartTime = 5;
    // Pen colour and restart time are set, but with flags of 0 they are not enough to get the atom
    // written.
    doc.given.flags = 0;
    SlideShowSettings s;
    s.TakeFromHost(&doc);
    RecordOutStream quiet;
    s.Write(quiet);
    EXPECT_EQ(quiet.Size(), 0u) << "flags 0: not written";
    doc.given.flags = 0x11;
    // The settings hold their own copy of the host's values, so the changed flags must be fetched
    // again before writing.
    s.TakeFromHost(&doc);
    RecordOutStream out;
    s.Write(out);
    // An 8-byte record header and an 80-byte body.
    ASSERT_EQ(out.Size(), 88u);
    auto atom = Parsed(std::vector<BYTE>(out.Bytes().begin(), out.Bytes().end()));
    // The host gave a colour with a top byte of 0, and 0x00123456 is also what returns below, so
    // the 0xFE is added on writing and dropped on reading.
    EXPECT_EQ(atom->Body()[3], 0xFE);
    SlideShowSettings read;
    EXPECT_TRUE(read.Load(*atom));
    read.HandOver(&doc);
    EXPECT_EQ(doc.received.penColor, 0x00123456u);
    EXPECT_EQ(doc.received.restartTime, 5);
    EXPECT_EQ(doc.received.flags, 0x11);
    // A body of only four bytes must be refused.
    EXPECT_FALSE(read.Load(*Parsed(Atom(kRecSlideShowDocInfo, U32({1}), 0, 1).Bytes())));
}

TEST(DocumentSettings, ViewSettingsDefaultsAndGuides)
{
    CPPTSlideViewInfo info;
    info.SetDefaults();
    RecordOutStream out;
    info.Write(out);
    std::string dump = DumpRecords(out.Bytes());
    // The dump shows bytes lowest first: 70080000 is 0x870, a position of 2160 for guide type 0,
    // and 400b0000 in the next check is 0xB40, or 2880, for type 1.
    EXPECT_NE(dump.find("0x3fb inst=0x7 ver=0 len=8 0000000070080000"), std::string::npos) << dump;
    EXPECT_NE(dump.find("0x3fb inst=0x7 ver=0 len=8 01000000400b0000"), std::string::npos) << dump;
    // 0x41 is 65 and 0x64 is 100, so the body opens with the pair 65 and 100 twice. Only these 16
    // of the 52 bytes are compared.
    EXPECT_NE(dump.find("0x3fd inst=0x0 ver=0 len=52 41000000640000004100000064000000"), std::string::npos) << dump;
    auto container = Parsed(std::vector<BYTE>(out.Bytes().begin(), out.Bytes().end()));
    CPPTSlideViewInfo back;
    back.Load(*container);
    // The guide type is the index into the array, so this is the 2880 from the dump above.
    EXPECT_EQ(back.guides[1].position, 2880);
    EXPECT_EQ(back.view, info.view);
    // A later guide of the same type replaces the earlier; other types are ignored.
    auto guides = Parsed(Box(kRecSlideViewInfo, {Atom(kRecGuideAtom, U32({0, 5}), 7), Atom(kRecGuideAtom, U32({0, 9}), 7),
                                                 Atom(kRecGuideAtom, U32({4, 1}), 7), Atom(kRecGuideAtom, U32({1}), 7)})
                             .Bytes());
    // SetDefaults is not called here, so a guide that no atom sets stays at 0.
    CPPTSlideViewInfo g;
    g.Load(*guides);
    EXPECT_EQ(g.guides[0].position, 9);
    // The only atom for type 1 has a type but no position. It is skipped for being too short, and
    // neither it nor type 4 touches this slot.
    EXPECT_EQ(g.guides[1].position, 0);
}

TEST(DocumentSettings, SoundsAreKept)
{
    auto container = Parsed(Box(kRecSoundCollection,
                                {Atom(kRecSoundCollectionAtom, U32({7})),
                                 Box(kRecSound, {Atom(kRecCString, U16({'b', 'e', 'e', 'p'})), Atom(kRecCString, U16({'.', 'w'})),
                                                 Atom(kRecCString, U16({'3'})), Atom(kRecSoundData, {1, 2, 3})})})
                                .Bytes());
    SoundCollection sounds;
    sounds.Load(*container);
    // The value comes from the collection's own atom, not from the sounds: the one sound present
    // has the id string "3".
    EXPECT_EQ(sounds.nextSoundId, 7u);
    ASSERT_EQ(sounds.sounds.size(), 1u);
    // The three string atoms differ only in their text, so their order decides the slot: name
    // first, id third.
    EXPECT_EQ(sounds.sounds[0].strings[0], u"beep");
    EXPECT_EQ(sounds.sounds[0].strings[2], u"3");
    EXPECT_EQ(sounds.sounds[0].data, (std::vector<BYTE>{1, 2, 3}));
}
