// A presentation document under the filter's callback interfaces: masters, slides, notes pages
// and a notes master with their layers, fonts, styles and settings, all in memory. Every call
// the filter makes is logged with its values; Dump gives the model as indented text.
#pragma once

#include "servers/pptconv/tests/HostDouble.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pptconv_test {

// Keeps in memory what the filter writes and answers its reads from the same objects, so a test
// can check either direction. TestPresentation owns the slides and masters and numbers them from
// one counter; a TestSlide refers back to it and has its own layer. The filter first creates a
// slide through the document, then sets layout, colours, transition and footers on the interface
// it got. Slide calls go into the document's log too, prefixed with the slide's id, so one list
// shows the order across objects.
class TestTextStyle final : public Counted, public IQVPPTTextStyle {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    STDMETHODIMP GetLevelCount(LONG* n) override;
    // The block's length varies with its tab stops: three stops make 48 + 3 * 4 = 60 bytes, so
    // sizeof alone would lose them.
    STDMETHODIMP SetLevelParaformat(LONG level, PptParaFormat* pf) override;
    STDMETHODIMP SetLevelCharformat(LONG level, PptCharFormat* cf) override;
    STDMETHODIMP GetLevelParaformat(LONG level, PptParaFormat** pf) override;
    STDMETHODIMP GetLevelCharformat(LONG level, PptCharFormat** cf) override;
    // Per level: the 48-byte paragraph block (tab stops behind) and the 24-byte character block.
    std::map<LONG, std::pair<std::vector<BYTE>, std::vector<BYTE>>> levels;
};

class TestFonts final : public Counted, public IQVPPTFonts {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    STDMETHODIMP GetCount(LONG* n) override { *n = static_cast<LONG>(entries.size()); return S_OK; }
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }
    STDMETHODIMP GetFonts(LONG, LONG* n, unsigned char** block) override;
    STDMETHODIMP AddFont(FontEntityInfo* entry) override;
    std::vector<std::vector<BYTE>> entries; // 74 bytes each
    std::vector<std::u16string> Names() const;
};

struct TestHeadersFooters {
    SHORT formatId = 0;
    LONG flags = 0;
    // An absent string differs from an empty one: absent ones appear in the log as null, as in
    // footer=null header="head".
    std::optional<std::u16string> footer, header, date;
    std::string Dump() const;
};

// Declared ahead because slide and presentation refer to each other.
class TestPresentation;

class TestSlide final : public Counted, public IQVPPTImpExSlide {
public:
    TestSlide(TestPresentation& doc, LONG kind, LONG id);
    ~TestSlide() override;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    STDMETHODIMP GetImpExDrawingGroup(IQVImpExDrawingGroup** pp) override;
    STDMETHODIMP GetSlideId(LONG* id) override;
    // The second argument points to 8 bytes, one per placeholder, with no length passed.
    STDMETHODIMP SetLayout(LONG geom, unsigned char* ph) override;
    STDMETHODIMP GetLayout(LONG* geom, unsigned char* ph) override;
    STDMETHODIMP SetColorScheme(LONG* colors) override;
    STDMETHODIMP GetColorScheme(LONG* colors) override;
    STDMETHODIMP SetColorSchemes(LONG n, ColorScheme* schemes) override;
    STDMETHODIMP GetColorSchemes(LONG* n, ColorScheme** schemes) override;
    STDMETHODIMP SaveSlideImage(BSTR, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP GetTextStyle(LONG type, LONG mode, IQVPPTTextStyle** pp) override;
    STDMETHODIMP SetTransition(SlideTransitionInfo* info) override;
    STDMETHODIMP GetTransition(SlideTransitionInfo* info) override;
    STDMETHODIMP GetHeadersFooters(HeadersFootersInfo* info) override;
    STDMETHODIMP SetHeadersFooters(HeadersFootersInfo* info) override;

    std::string Dump() const;

    // A C++ reference takes no count by itself, so the presentation must outlive its slides.
    TestPresentation& doc;
    LONG kind; // 0 slide, 1 master, 2 notes
    LONG id;
    // A host id, not an index. 0 names no slide, since ids start at 1; the filter itself passes -1
    // to CreateSlide for no master.
    LONG master = 0;
    LONG flags = 0;
    // Has no initializer, so the constructor must set it; tests read layer->root even for slides
    // without shapes.
    TestLayer* layer;
    std::optional<LONG> layout;
    std::array<BYTE, 8> placeholders{};
    // The scheme in use. A slide with two of its own, 0x21 then 0x22, is given only the last,
    // 0x22.
    std::optional<std::array<LONG, 8>> scheme;
    // The alternatives, kept apart from the one in use: a master with 0xA, 0xB and 0xC gets a
    // single SetColorSchemes call with count 3.
    std::vector<std::array<LONG, 8>> schemes;
    std::optional<std::array<BYTE, 16>> transition;
    std::optional<TestHeadersFooters> headersFooters;
    SHORT headersFootersInstance = 3; // as the record came, given back with it
    std::map<LONG, TestTextStyle*> styles;
    TestSlide* notes = nullptr; // owned reference
};

// Both interfaces derive from IUnknown, so a plain conversion to IUnknown* is ambiguous and
// callers cast to one interface first. The single AddRef and Release serve both, which keeps one
// count for the object.
class TestPresentation final : public Counted, public IQVPPTImpExDocument, public IQVImpExDrawingGroupContainer {
public:
    // Must log nothing: a test of a corrupt document expects an empty log. Tests also create the
    // object on the stack, so the filter's references have to be returned before the scope ends.
    TestPresentation();
    ~TestPresentation() override;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    // The new slide's id is what later calls name: after a first master gets id 1, its slide
    // arrives as "CreateSlide 0 1 -1 0x5", meaning kind 0, master 1, no notes, flags 5.
    STDMETHODIMP CreateSlide(LONG kind, LONG master, LONG notes, LONG flags, IQVPPTImpExSlide** pp) override;
    STDMETHODIMP GetSlideCount(LONG* n) override;
    STDMETHODIMP GetSlide(LONG index, LONG* kind, LONG* master, LONG* reserved, LONG* flags, IQVPPTImpExSlide** pp) override;
    STDMETHODIMP SetPageSetup(LONG type, LONG cx, LONG cy) override;
    STDMETHODIMP GetPageSetup(LONG* type, LONG* cx, LONG* cy) override;
    // Here slide -1 asks for the notes master, while 0 is a notes page whose slide the file
    // doesn't have.
    STDMETHODIMP CreateNotesSlide(LONG slide, LONG flags, IQVPPTImpExSlide** pp) override;
    STDMETHODIMP GetNotesSlide(LONG slide, LONG* flags, IQVPPTImpExSlide** pp) override;
    STDMETHODIMP GetFonts(IQVPPTFonts** pp) override;
    STDMETHODIMP GetTextStyle(IQVPPTTextStyle** pp) override;
    STDMETHODIMP SetDefaultCharFormat(PptCharFormat* cf) override;
    STDMETHODIMP SetDefaultParaFormat(PptParaFormat* pf) override;
    STDMETHODIMP GetDefaultCharFormat(PptCharFormat**) override { return E_NOTIMPL; }
    STDMETHODIMP GetDefaultParaFormat(PptParaFormat**) override { return E_NOTIMPL; }
    STDMETHODIMP GetHeadersFooters(HeadersFootersInfo* info) override;
    STDMETHODIMP SetHeadersFooters(HeadersFootersInfo* info) override;
    STDMETHODIMP SetSlideShowDocInfo(SlideShowDocInfo* info) override;
    STDMETHODIMP GetSlideShowDocInfo(SlideShowDocInfo* info) override;
    STDMETHODIMP AddNamedShow(BSTR name, LONG n, LONG* ids) override;
    STDMETHODIMP GetNamedShow(LONG index, BSTR* name, LONG* n, LONG** ids) override;
    STDMETHODIMP GetNamedShowCount(LONG* n) override;
    // Pictures live in the drawing container, so ids given here are resolved by the same object in
    // GetImageData.
    STDMETHODIMP AddImage(BSTR path, LONG type, LONG* id) override { return images->AddImage(path, type, id); }
    STDMETHODIMP GetImageData(LONG id, LONG type, LONG* outType, LONG* size, unsigned char** bits) override
    {
        return images->GetImageData(id, type, outType, size, bits);
    }

    // A new slide of that kind appended (masters before slides), with the next host id.
    TestSlide* Add(LONG kind, LONG master = 0);
    TestSlide* AddNotes(TestSlide* slide);
    TestSlide* Find(LONG id) const;
    std::string Dump() const;

    // Tests compare these lines by prefix or whole, so their wording, number bases and field order
    // are part of the contract.
    std::vector<std::string> log;
    // Dereferenced unchecked by the image calls, so the constructor must set it. It also holds the
    // default shape attributes that tests read.
    TestContainer* images;
    std::vector<TestSlide*> masters, slides; // owned references
    TestSlide* notesMaster = nullptr;
    // One counter for masters and slides, so an id is unique across both lists.
    LONG nextId = 1;
    // A 4:3 page until SetPageSetup is called: 5760 / 4 = 4320 / 3 = 1440.
    LONG sizeType = 0, cx = 5760, cy = 4320;
    TestFonts* fonts = nullptr;      // null: GetFonts fails
    TestTextStyle* style = nullptr;  // null: GetTextStyle fails
    std::vector<BYTE> defaultChar, defaultPara;
    // Keyed by record instance, so the blocks that arrive as 3 and 4 don't overwrite each other.
    std::map<SHORT, TestHeadersFooters> headersFooters;
    SlideShowDocInfo showInfo{};
};

// The text of a slide's layer as "shape type box: text" lines, depth-first.
std::string DumpLayer(const TestLayer& layer, int indent);

} // namespace pptconv_test
