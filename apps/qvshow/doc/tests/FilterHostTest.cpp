// The document's, slides' and texts' side of the PowerPoint 97-2003 filter: the callback tables
// called directly, then whole presentations through the filter module, and against LibreOffice.
#include "apps/qvshow/doc/DocFilterHost.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "servers/pptconv/public/Pptconv.h"

#include "ServerClasses.h"
#include "ShowTestEnv.h"

#include "apps/qvshow/doc/ClipboardIO.h"
#include "platform/mfcui/OlePasteSpecialDialog.h"
#include "platform/user/TestInput.h"
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideFilterHost.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "apps/qvshow/pptx/tests/SlideDump.h"
#include "apps/qvshow/text/FormatAlgebra.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextDraw.h"
#include "apps/qvshow/text/TextExchange.h"
#include "apps/qvshow/text/TextFilterHost.h"
#include "apps/qvshow/text/TextRtf.h"
#include "apps/qvshow/text/TextStyle.h"
#include "platform/com/OleAuto.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/qvshare/summary/SummInfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qvshowtest::ShowTest;

std::vector<std::u16string> g_messages;

int RecordMessage(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

std::string Narrow(std::u16string_view s) { return qvwin::ToUtf8(std::u16string(s)); }

bool Have(const char* program) { return std::filesystem::exists(program); }

std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    pclose(p);
    return out;
}

// Two slides as LibreOffice's flat format: a title with a bold run, a bulleted body, a filled
// rectangle with text, a group of a rectangle and an ellipse, a picture, notes; the second slide
// hidden.
constexpr const char* kPeerDeck = R"XML(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles>
<style:style style:name="gr1" style:family="graphic"><style:graphic-properties draw:fill="solid" draw:fill-color="#3366ff"/></style:style>
<style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style>
<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
</office:automatic-styles>
<office:body><office:presentation>
<draw:page draw:name="one">
<draw:frame presentation:class="title" svg:x="2cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Alpha <text:span text:style-name="T1">title</text:span></text:p></draw:text-box></draw:frame>
<draw:frame presentation:class="outline" svg:x="2cm" svg:y="5cm" svg:width="20cm" svg:height="6cm"><draw:text-box><text:list><text:list-item><text:p>First point</text:p></text:list-item><text:list-item><text:p>Second point</text:p></text:list-item></text:list></draw:text-box></draw:frame>
<draw:rect draw:style-name="gr1" svg:x="1cm" svg:y="13cm" svg:width="4cm" svg:height="2cm"><text:p>Boxed</text:p></draw:rect>
<draw:g><draw:rect draw:style-name="gr1" svg:x="8cm" svg:y="13cm" svg:width="2cm" svg:height="2cm"/><draw:ellipse draw:style-name="gr1" svg:x="11cm" svg:y="13cm" svg:width="2cm" svg:height="2cm"/></draw:g>
<draw:frame svg:x="16cm" svg:y="13cm" svg:width="3cm" svg:height="2cm"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAEElEQVR4nGP4z8AAQQxwFgBB0gX7h/C5SAAAAABJRU5ErkJggg==</office:binary-data></draw:image></draw:frame>
<presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box><text:p>Remember the group</text:p></draw:text-box></draw:frame></presentation:notes>
</draw:page>
<draw:page draw:name="two" draw:style-name="dp2">
<draw:frame presentation:class="title" svg:x="2cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Beta hidden</text:p></draw:text-box></draw:frame>
</draw:page>
</office:presentation></office:body></office:document>
)XML";

// Owns one COM reference.
template <class T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    explicit Ref(T* q) : p(q) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        if (p)
            p->Release();
    }
    T* operator->() const { return p; }
    T** Out()
    {
        if (p)
            p->Release();
        p = nullptr;
        return &p;
    }
};

void DumpDrawings(const CPSlide* slide, IDrawingGroup* group, int depth, std::ostringstream& out)
{
    INT count = 0;
    if (!group || FAILED(group->Count(&count)))
        return;
    for (INT i = 0; i < count; ++i) {
        IDrawing* d = nullptr;
        if (FAILED(group->Get(i, &d)) || !d)
            continue;
        LONG_PTR id = 0;
        d->GetId(&id);
        CPSlideObject* o = slide->LookupObject(int(id));
        if (o) {
            // A text box reads back as the rectangle holding text that the import makes of it.
            const LONG type = o->GetShapeType();
            out << std::string(size_t(2 * depth), ' ') << "type=" << (type == 202 ? 1 : type);
            if (o->IsPlaceholder())
                out << " placeholder=" << o->GetPlaceholderKind();
            if (o->GetText() && !o->GetText()->GetString().empty()) {
                std::u16string t = o->GetText()->GetString();
                for (char16_t& c : t)
                    if (c == u'\r' || c == u'\v')
                        c = u'|';
                out << " text=\"" << Narrow(t) << "\"";
            }
            out << "\n";
            IDrawingGroup* inner = nullptr;
            if (SUCCEEDED(d->QueryInterface(qvcom::uuid_of<IDrawingGroup>(), reinterpret_cast<void**>(&inner))) && inner) {
                DumpDrawings(slide, inner, depth + 1, out);
                inner->Release();
            }
        }
        d->Release();
    }
}

// The presentation as indented text: page, per slide its hidden flag, transition and drawings
// (shape type, placeholder kind, text with '|' for paragraph ends, group members indented),
// and its notes text.
std::string Dump(CPDoc* doc)
{
    std::ostringstream out;
    const CPPageSetupSettings& ps = doc->Settings().pageSetup;
    out << "page " << ps.sizeKind << " " << ps.width << "x" << ps.height << "\n";
    for (const auto& slide : doc->Slides()->Elements()) {
        const CPAnimationSettings& a = slide->Animation();
        out << "slide hidden=" << ((a.flags & 0x0004) ? 1 : 0) << " effect=" << a.effect << " speed=" << a.speed
            << "\n";
        DumpDrawings(slide.get(), slide->DrawingGroup(), 1, out);
        if (CPNotesSlide* notes = slide->GetNotesSlide()) {
            if (!notes->GetNotesText().empty())
                out << "  notes=\"" << Narrow(notes->GetNotesText()) << "\"\n";
            else {
                out << "  notes page:\n";
                DumpDrawings(notes, notes->DrawingGroup(), 2, out);
            }
        }
    }
    return out.str();
}

class FilterHost : public ShowTest {
protected:
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        // The filter, and the graphics component that draws the preview picture and keeps the
        // picture pool.
        s_servers.Register({
            {u"pptconv", {CLSID_QVPPTImport, CLSID_QVPPTExport, CLSID_DrawingsImpEx}},
            {u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource}},
        });
    }
    static void TearDownTestSuite()
    {
        s_servers.Revoke();
        ShowTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        g_messages.clear();
        qvmfc::SetMessageBoxHook(RecordMessage);
        dir = qvshowtest::TestFolder("qvshowppt-");
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        std::filesystem::remove_all(dir);
        ShowTest::TearDown();
    }
    static bool HaveFilter() { return s_servers.Count(u"pptconv") == 3; }
    std::u16string Path(const std::string& name) const { return qvwin::FromUtf8((dir / name).string()); }
    // LibreOffice converting a file of the folder; the new file's path (empty when none came).
    std::filesystem::path Convert(const std::string& name, const std::string& format) const
    {
        const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
        Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to " + format +
              " --outdir '" + dir.string() + "' '" + (dir / name).string() + "'");
        std::filesystem::path out = dir / std::filesystem::path(name).replace_extension(format);
        return std::filesystem::exists(out) ? out : std::filesystem::path();
    }

    // A deck of three slides: a title and a two-paragraph body with a bold run, a rectangle
    // and an ellipse, notes on the first, the second hidden, a wipe on the third.
    static Doc MakeDeck()
    {
        Doc doc = NewDoc();
        CPSlide* first = doc->Slides()->GetFirst().get();
        for (CPSlideObject* o : first->ObjectsInZOrder())
            o->RemoveWithUndo();
        doc->InsertNewSlide(12, false, false);
        doc->InsertNewSlide(12, false, false);
        const char16_t* titles[] = {u"Annual review", u"Hidden words", u"Closing"};
        for (int i = 0; i < 3; ++i) {
            CPSlide* slide = doc->Slides()->GetAt(i).get();
            for (CPSlideObject* o : slide->ObjectsInZOrder())
                o->RemoveWithUndo();
            CPRectF title{40, 30, 680, 110};
            slide->NewObject(202, &title)->GetText()->StoreText(titles[i]);
        }
        CPRectF body{40, 130, 680, 300};
        CPText* text = first->NewObject(202, &body)->GetText();
        text->StoreText(u"Revenue grew\rCosts fell");
        CharRun bold;
        bold.start = 0;
        bold.end = 7;
        bold.format.mask = kCharStyleSet | 0x1;
        bold.format.style = kStyleBold;
        bold.format.styleMask = kStyleBold;
        CharRun rest;
        rest.start = 7;
        rest.end = 24;
        ParaRun para;
        para.start = 0;
        para.end = 24;
        text->ReplaceRunsForImport({bold, rest}, {para});
        CPRectF rect{60, 340, 260, 480}, ellipse{320, 340, 460, 480};
        first->NewObject(1, &rect);
        first->NewObject(3, &ellipse);
        first->GetOrCreateNotesSlide(0, false)->SetNotesText(u"Speaker words");
        doc->Slides()->GetAt(1)->Animation().flags |= 0x0004;
        CPAnimationSettings& wipe = doc->Slides()->GetAt(2)->Animation();
        wipe.effect = 26;
        wipe.speed = 1;
        return doc;
    }

    std::filesystem::path dir;
    static inline qvshowtest::ServerClasses s_servers;
};

TEST_F(FilterHost, DocumentSlotsAnswerAsTheirTable)
{
    Doc doc = NewDoc();
    doc->AddNewMaster();
    doc->NewSlideCommand();
    doc->NewSlideCommand();
    Ref<IQVPPTImpExDocument> host(qvshow::filterhost::DocumentInterface(doc.get()));
    ASSERT_TRUE(host.p);
    Ref<IQVImpExDrawingGroupContainer> pictures;
    EXPECT_EQ(host->QueryInterface(IID_IQVImpExDrawingGroupContainer, reinterpret_cast<void**>(pictures.Out())), S_OK);

    LONG count = 0;
    ASSERT_EQ(host->GetSlideCount(&count), S_OK);
    EXPECT_EQ(count, 5); // two masters, three slides
    LONG kind = -1, master = -1, reserved = -1, flags = -1;
    Ref<IQVPPTImpExSlide> slide;
    ASSERT_EQ(host->GetSlide(0, &kind, &master, &reserved, &flags, slide.Out()), S_OK);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(master, 0);
    EXPECT_EQ(flags, 0);
    ASSERT_EQ(host->GetSlide(2, &kind, &master, &reserved, &flags, slide.Out()), S_OK);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(master, doc->Masters()->GetFirst()->GetId());
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(host->GetSlide(5, nullptr, nullptr, nullptr, nullptr, slide.Out()), E_INVALIDARG);
    EXPECT_EQ(host->GetSlide(0, nullptr, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(host->CreateSlide(7, 0, 0, 0, slide.Out()), E_FAIL);
    // A handout master goes to the spare slide, which no list shows.
    ASSERT_EQ(host->CreateSlide(3, -1, 0, 0, slide.Out()), S_OK);
    EXPECT_EQ(host->GetSlideCount(&count), S_OK);
    EXPECT_EQ(count, 5);

    // A letter page comes back as it went.
    ASSERT_EQ(host->SetPageSetup(1, 4896, 6336), S_OK);
    EXPECT_EQ(doc->Settings().pageSetup.sizeKind, 11);
    EXPECT_EQ(doc->Settings().pageSetup.width, 612);
    LONG code = -1, cx = 0, cy = 0;
    ASSERT_EQ(host->GetPageSetup(&code, &cx, &cy), S_OK);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(cx, 4896);
    EXPECT_EQ(cy, 6336);

    // Notes records answer as the slides' do; the strings pass to the document.
    HeadersFootersInfo set{4, 2, 0x21, SysAllocString(u"Page footer"), nullptr, nullptr};
    EXPECT_EQ(host->SetHeadersFooters(&set), S_OK);
    HeadersFootersInfo other{9, 0, 0, SysAllocString(u"lost"), nullptr, nullptr};
    EXPECT_EQ(host->SetHeadersFooters(&other), S_FALSE);
    HeadersFootersInfo got{};
    got.instance = 4;
    EXPECT_EQ(host->GetHeadersFooters(&got), S_FALSE);
    ASSERT_TRUE(got.footer);
    EXPECT_EQ(std::u16string(got.footer), u"Page footer");
    EXPECT_EQ(got.flags, 0x21);
    SysFreeString(got.footer);

    // Custom shows: a bad index is refused, numbers come back in task memory.
    LONG ids[2] = {256, 257};
    BSTR name = SysAllocString(u"Short");
    EXPECT_EQ(host->AddNamedShow(name, 2, ids), S_OK);
    EXPECT_EQ(host->AddNamedShow(name, 1, nullptr), E_INVALIDARG);
    SysFreeString(name);
    EXPECT_EQ(host->GetNamedShowCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    BSTR gotName = nullptr;
    LONG* gotIds = nullptr;
    EXPECT_EQ(host->GetNamedShow(3, &gotName, &count, &gotIds), E_INVALIDARG);
    EXPECT_EQ(host->GetNamedShow(0, &gotName, nullptr, &gotIds), E_INVALIDARG);
    ASSERT_EQ(host->GetNamedShow(0, &gotName, &count, &gotIds), S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(gotIds[1], 257);
    EXPECT_EQ(std::u16string(gotName), u"Short");
    CoTaskMemFree(gotIds);
    SysFreeString(gotName);

    // Default formats: stored and handed back in task memory, tab stops behind the record.
    std::vector<BYTE> pf(48 + 8, 0);
    pf[1] = 0x20; // 0x2000: tabs
    pf[34] = 2;
    pf[44] = 100;
    pf[48] = 200;
    EXPECT_EQ(host->SetDefaultParaFormat(reinterpret_cast<PptParaFormat*>(pf.data())), S_OK);
    PptParaFormat* back = nullptr;
    ASSERT_EQ(host->GetDefaultParaFormat(&back), S_OK);
    EXPECT_EQ(reinterpret_cast<BYTE*>(back)[34], 2);
    EXPECT_EQ(reinterpret_cast<BYTE*>(back)[48], 200);
    CoTaskMemFree(back);
}

TEST_F(FilterHost, SlideSlotsAnswerAsTheirTable)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    Ref<IQVPPTImpExSlide> host(qvshow::filterhost::SlideInterface(slide));
    LONG id = 0;
    ASSERT_EQ(host->GetSlideId(&id), S_OK);
    EXPECT_EQ(id, slide->GetId());
    EXPECT_EQ(host->GetSlideId(nullptr), E_INVALIDARG);

    // A transition of type 10 direction 6 is code 26 and goes back as (10, 3); 2999 ms is 2 s.
    SlideTransitionInfo t{20, {}};
    t.info[0] = 0xB7; // 2999
    t.info[1] = 0x0B;
    t.info[8] = 6;
    t.info[9] = 10;
    t.info[11] = 0x04; // advance automatically
    t.info[12] = 5;    // speed above 2
    ASSERT_EQ(host->SetTransition(&t), S_OK);
    EXPECT_EQ(slide->Animation().effect, 26);
    EXPECT_EQ(slide->Animation().advanceTime, 2);
    EXPECT_EQ(slide->Animation().speed, 2);
    SlideTransitionInfo out{20, {}};
    ASSERT_EQ(host->GetTransition(&out), S_OK);
    EXPECT_EQ(out.info[9], 10);
    EXPECT_EQ(out.info[8], 3);
    EXPECT_EQ(out.info[0] | out.info[1] << 8, 2000);
    EXPECT_EQ(host->SetTransition(nullptr), E_INVALIDARG);

    // The slide's own headers and footers; none until set.
    HeadersFootersInfo hf{3, 0, 0, nullptr, nullptr, nullptr};
    EXPECT_EQ(host->GetHeadersFooters(&hf), S_FALSE);
    HeadersFootersInfo own{3, 1, 0x08, nullptr, SysAllocString(u"Top"), nullptr};
    ASSERT_EQ(host->SetHeadersFooters(&own), S_OK);
    EXPECT_EQ(own.header, nullptr); // taken
    ASSERT_EQ(host->GetHeadersFooters(&hf), S_OK);
    EXPECT_EQ(std::u16string(hf.header), u"Top");
    EXPECT_EQ(hf.footer, nullptr);
    SysFreeString(hf.header);

    // A normal slide asks its master without making a style; the master makes one on demand.
    Ref<IQVPPTTextStyle> style;
    EXPECT_EQ(host->GetTextStyle(3, 1, style.Out()), S_FALSE);
    EXPECT_EQ(style.p, nullptr);
    Ref<IQVPPTImpExSlide> master(qvshow::filterhost::SlideInterface(doc->Masters()->GetFirst().get()));
    EXPECT_EQ(master->GetTextStyle(3, 0, style.Out()), S_OK);
    EXPECT_EQ(master->GetTextStyle(3, 1, style.Out()), S_OK);
    // A master keeps the file's layout record as it came.
    unsigned char kinds[8] = {1, 2, 7, 9, 8, 0, 0, 0};
    EXPECT_EQ(master->SetLayout(0, kinds), S_OK);
    LONG geom = -1;
    unsigned char back[8] = {};
    EXPECT_EQ(master->GetLayout(&geom, back), S_OK);
    EXPECT_EQ(geom, 0);
    EXPECT_EQ(std::memcmp(back, kinds, 8), 0);
    LONG n = 0;
    ColorScheme* schemes = nullptr;
    ASSERT_EQ(master->GetColorSchemes(&n, &schemes), S_OK);
    EXPECT_EQ(n, 12);
    CoTaskMemFree(schemes);
    EXPECT_EQ(host->GetColorSchemes(&n, &schemes), S_FALSE);
}

// Body placeholders that the file gives half and quarter size keep their size under the slide's
// own layout, which the file's slides have: their texts stay half bodies and take the half body
// style's sizes (the layout's rebuild before drawing made them full bodies).
TEST_F(FilterHost, PlaceholdersKeepTheirFilesSizeUnderTheSlidesOwnLayout)
{
    Doc doc = NewDoc();
    auto* slide = dynamic_cast<CPNormalSlide*>(doc->Slides()->GetFirst().get());
    ASSERT_TRUE(slide);
    Ref<IQVPPTImpExSlide> host(qvshow::filterhost::SlideInterface(slide));
    Ref<IQVImpExDrawingGroup> group(qvshow::filterhost::DrawingGroupInterface(slide));
    unsigned char kinds[8] = {13, 14, 14, 14, 0, 0, 0, 0};
    ASSERT_EQ(host->SetLayout(8, kinds), S_OK);
    // (placement, the file's size, the text type it shows): full, half and quarter.
    const struct {
        LONG placement, size;
        int type;
    } cases[] = {{1, 0, 1}, {2, 1, 7}, {3, 2, 7}};
    std::vector<CPText*> texts;
    for (const auto& c : cases) {
        Ref<IDrawing> shape;
        ASSERT_EQ(group->CreateShape(1, 0, shape.Out()), S_OK);
        ASSERT_EQ(group->SetPlaceholderInfo(shape.p, c.placement, 14, c.size), S_OK);
        Ref<IQVPPTText> text;
        ASSERT_EQ(group->AddClientTextBox(shape.p, text.Out()), S_OK);
        BSTR words = SysAllocString(u"Words");
        EXPECT_EQ(text->SetText(0, words), S_OK);
        SysFreeString(words);
        LONG_PTR id = 0;
        shape->GetId(&id);
        CPSlideObject* holder = slide->LookupObject(int(id));
        ASSERT_TRUE(holder && holder->GetText());
        texts.push_back(holder->GetText());
    }
    slide->RefreshLayout();
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(texts[i]->GetTextType(), cases[i].type) << "size " << cases[i].size;
}

TEST_F(FilterHost, DrawingGroupSlotsFindHoldersByDrawing)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    Ref<IQVImpExDrawingGroup> group(qvshow::filterhost::DrawingGroupInterface(slide));
    Ref<IDrawing> shape;
    ASSERT_EQ(group->CreateShape(1, 0, shape.Out()), S_OK);
    LONG_PTR id = 0;
    shape->GetId(&id);
    ASSERT_TRUE(slide->LookupObject(int(id)));
    // A placeholder with layout part 5 has size class 1; a shape that is none answers S_FALSE.
    LONG placement = -1, kind = -1, size = -1;
    EXPECT_EQ(group->GetPlaceholderInfo(shape.p, &placement, &kind, &size), S_FALSE);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(group->SetPlaceholderInfo(shape.p, 1, 2, 5), S_OK);
    EXPECT_EQ(group->GetPlaceholderInfo(shape.p, &placement, &kind, &size), S_OK);
    EXPECT_EQ(placement, 1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(size, 1);

    Ref<IQVPPTText> text;
    EXPECT_EQ(group->AddClientTextBox(nullptr, text.Out()), E_INVALIDARG);
    ASSERT_EQ(group->AddClientTextBox(shape.p, text.Out()), S_OK);
    BSTR s = SysAllocString(u"Hello");
    EXPECT_EQ(text->SetText(0, s), S_OK);
    SysFreeString(s); // the caller's string stays the caller's
    Ref<IQVPPTText> again;
    ASSERT_EQ(group->GetClientTextBox(shape.p, again.Out()), S_OK);
    BSTR back = nullptr;
    ASSERT_EQ(again->GetText(0, &back), S_OK);
    EXPECT_EQ(std::u16string(back), u"Hello");
    SysFreeString(back);

    // A recolouring block becomes the holder's; bad arguments are refused and not taken.
    auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(12));
    std::memset(block, 0, 12);
    EXPECT_EQ(group->SetRecolorInfo(shape.p, 12, block), S_OK);
    EXPECT_EQ(slide->LookupObject(int(id))->RecolorData().size(), 12u);
    unsigned char keep[4] = {};
    EXPECT_EQ(group->SetRecolorInfo(shape.p, 0, keep), E_INVALIDARG);

    // Objects from files are not run.
    GUID clsid{};
    EXPECT_EQ(group->AddOleObject(shape.p, &clsid, 0x10, nullptr), S_FALSE);
    ULONG flags = 0;
    Ref<IOleObject> object;
    EXPECT_EQ(group->GetOleObject(shape.p, &clsid, &flags, object.Out()), S_FALSE);
    EXPECT_EQ(group->ApplySolverRule(3, 8, keep), S_FALSE);
    LONG rules = -1;
    EXPECT_EQ(group->HasSolverRule(LONG(id), &rules), S_FALSE);
    EXPECT_EQ(rules, 0);
}

TEST_F(FilterHost, ConnectorRulesJoinAndReadBack)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    Ref<IQVImpExDrawingGroup> group(qvshow::filterhost::DrawingGroupInterface(slide));
    CPRectF a{10, 10, 100, 100}, b{300, 10, 400, 100}, line{100, 50, 300, 50};
    CPSlideObject* from = slide->NewObject(1, &a);
    CPSlideObject* to = slide->NewObject(1, &b);
    CPSlideObject* connector = slide->NewObject(32, &line);
    ASSERT_TRUE(from && to && connector);
    // Only the end is connected: the start's fields stay 0.
    unsigned char rule[24] = {};
    auto put = [&](int at, LONG v) {
        for (int k = 0; k < 4; ++k)
            rule[at + k] = static_cast<unsigned char>(uint32_t(v) >> (8 * k));
    };
    put(4, -1);
    put(8, to->GetId());
    put(12, connector->GetId());
    put(20, 1);
    ASSERT_EQ(group->ApplySolverRule(1, 24, rule), S_OK);
    LONG type = 0, cb = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(group->GetSolverRule(connector->GetId(), 0, &type, &cb, &data), S_OK);
    ASSERT_EQ(cb, 24);
    auto get = [&](int at) { return LONG(uint32_t(data[at] | data[at + 1] << 8 | data[at + 2] << 16) | uint32_t(data[at + 3]) << 24); };
    EXPECT_EQ(type, 1);
    EXPECT_EQ(get(4), 0);
    EXPECT_EQ(get(8), to->GetId());
    EXPECT_EQ(get(12), connector->GetId());
    EXPECT_EQ(get(16), 0);
    EXPECT_EQ(get(20), 1);
    CoTaskMemFree(data);
    EXPECT_EQ(group->GetSolverRule(from->GetId(), 0, &type, &cb, &data), E_INVALIDARG);
}

// The filter's field kinds become the text's: slide numbers, dates with their format index, and
// generic dates that take the header and footer settings' format.
TEST_F(FilterHost, TextFieldsKeepTheirKind)
{
    Doc doc = NewDoc();
    CPSlideObject* box = doc->Slides()->GetFirst()->NewObject(202, nullptr);
    CPText* text = box->GetText();
    Ref<IQVPPTText> host(qvshow::filterhost::TextInterface(text));
    IQVPPTTextField* field = nullptr;
    ASSERT_EQ(host->QueryInterface(qvcom::uuid_of<IQVPPTTextField>(), reinterpret_cast<void**>(&field)), S_OK);
    const struct {
        LONG type, format;
        CPText::FieldKind kind;
        int kept;
    } cases[] = {
        {4056, 0, CPText::FieldKind::SlideNumber, 0},
        {4087, 12, CPText::FieldKind::Date, 112},
        {4088, 0, CPText::FieldKind::Date, -1},
    };
    for (const auto& c : cases) {
        text->SetFieldKind(CPText::FieldKind::Unknown);
        text->SetFieldFormat(0);
        EXPECT_EQ(field->SetFieldKind(c.type, c.format), S_OK);
        EXPECT_EQ(text->GetFieldKind(), c.kind) << c.type;
        EXPECT_EQ(text->FieldFormat(), c.kept) << c.type;
    }
    field->Release();
}

// The filter's link ranges reach the text; a pair turned about or starting past the text is left
// out, one past its closing mark ends there.
TEST_F(FilterHost, TextTakesTheLinkRanges)
{
    Doc doc = NewDoc();
    CPSlideObject* box = doc->Slides()->GetFirst()->NewObject(202, nullptr);
    CPText* text = box->GetText();
    text->StoreText(u"abcdef");
    Ref<IQVPPTText> host(qvshow::filterhost::TextInterface(text));
    IQVPPTTextLinks* links = nullptr;
    ASSERT_EQ(host->QueryInterface(qvcom::uuid_of<IQVPPTTextLinks>(), reinterpret_cast<void**>(&links)), S_OK);
    const LONG ranges[] = {0, 2, 4, 3, 3, 40, 9, 12};
    EXPECT_EQ(links->SetLinkRanges(4, ranges), S_OK);
    EXPECT_EQ(text->LinkRanges(), (std::vector<std::pair<int, int>>{{0, 2}, {3, 7}}));
    EXPECT_EQ(links->SetLinkRanges(1, nullptr), E_INVALIDARG);
    links->Release();
}

TEST_F(FilterHost, TextSlotsOwnWhatTheyAreHanded)
{
    Doc doc = NewDoc();
    CPSlideObject* box = doc->Slides()->GetFirst()->NewObject(202, nullptr);
    CPText* text = box->GetText();
    text->StoreText(u"A\xF041" u"B");
    Ref<IQVPPTText> host(qvshow::filterhost::TextInterface(text));

    // Two paragraph records, the first with three tabs: the second is read at byte 68.
    auto* pf = static_cast<BYTE*>(CoTaskMemAlloc(68 + 56));
    std::memset(pf, 0, 68 + 56);
    pf[4] = 1;  // end 1
    pf[42] = 3; // three tab stops
    pf[68] = 1; // second record: start 1
    pf[72] = 3; // end 3
    EXPECT_EQ(host->SetParaformats(2, reinterpret_cast<ParaFormatChunk*>(pf)), S_OK);
    ASSERT_EQ(text->ParaRuns().size(), 2u);
    EXPECT_EQ(text->ParaRuns()[0].format.tabCount, 3);
    EXPECT_EQ(text->ParaRuns()[1].start, 1);
    EXPECT_EQ(text->ParaRuns()[1].end, 3);
    BYTE unused[56] = {};
    EXPECT_EQ(host->SetParaformats(0, reinterpret_cast<ParaFormatChunk*>(unused)), S_FALSE);
    auto* wild = static_cast<BYTE*>(CoTaskMemAlloc(56));
    std::memset(wild, 0, 56);
    wild[42] = 40; // more tab stops than a record holds
    EXPECT_EQ(host->SetParaformats(1, reinterpret_cast<ParaFormatChunk*>(wild)), E_INVALIDARG);

    // One symbol-font run over "A", U+F041, "B" becomes three runs; the symbol is its low byte.
    auto* cf = static_cast<BYTE*>(CoTaskMemAlloc(32));
    std::memset(cf, 0, 32);
    cf[4] = 3;
    cf[8 + 1] = 0x40; // mask 0x4000: symbol font
    cf[8 + 12] = 2;   // symbol font 2
    EXPECT_EQ(host->SetCharformats(1, reinterpret_cast<CharFormatChunk*>(cf)), S_OK);
    ASSERT_EQ(text->CharRuns().size(), 3u);
    EXPECT_EQ(text->CharRuns()[0].format.symbolFont, -1);
    EXPECT_EQ(text->CharRuns()[1].format.symbolFont, 2);
    EXPECT_EQ(text->GetString(), u"AAB");

    LONG count = -1;
    CharFormatChunk* chunks = nullptr;
    ASSERT_EQ(host->GetCharformats(&count, &chunks), S_OK);
    EXPECT_EQ(count, 3);
    CoTaskMemFree(chunks);
    RulerInfo* ruler = reinterpret_cast<RulerInfo*>(&count);
    EXPECT_EQ(host->GetRulerInfo(&ruler), S_FALSE);
    EXPECT_EQ(ruler, reinterpret_cast<RulerInfo*>(&count)); // untouched
    EXPECT_EQ(host->ClearFormat(0), S_OK);
    EXPECT_EQ(host->GetCharformats(&count, &chunks), S_FALSE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(chunks, nullptr);
    EXPECT_EQ(host->GetType(nullptr), E_INVALIDARG);
}

// The filter refuses a PowerPoint 95 file (it has a "Header" and a "Text_Content" stream); the
// message says so, not only that the format is not known.
TEST_F(FilterHost, APowerPoint95FileIsRefusedByName)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    const std::u16string path = Path("talk95.ppt");
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
    for (const char16_t* name : {u"Header", u"Text_Content"}) {
        IStream* stream = nullptr;
        ASSERT_EQ(stg->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
        ULONG written = 0;
        stream->Write("\0\0\0\0", 4, &written);
        stream->Release();
    }
    stg->Commit(0);
    stg->Release();
    Doc doc(new CPDoc);
    EXPECT_FALSE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0],
              u"The file talk95.ppt is a PowerPoint 95 presentation; this program reads PowerPoint 97 and later files.");
}

// A presentation encrypted under a password (its current user atom has the encrypted header
// token) is refused saying so: its records are ciphertext, which said only that the format
// was not known.
TEST_F(FilterHost, AnEncryptedPresentationIsRefusedSayingSo)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    const std::u16string path = Path("locked deck.ppt");
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
    // A current user atom (type 0x0FF6) of 20 bytes: size, header token, the edit's offset, ...
    const BYTE user[] = {0x00, 0x00, 0xF6, 0x0F, 0x14, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0xDF, 0xC4,
                         0xD1, 0xF3, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0x03, 0x03, 0x00, 0x08, 0x00};
    const BYTE cipher[64] = {0x5A, 0x13, 0xC7, 0x88};
    const std::pair<const char16_t*, std::pair<const BYTE*, ULONG>> streams[] = {
        {u"Current User", {user, ULONG(sizeof user)}}, {u"PowerPoint Document", {cipher, ULONG(sizeof cipher)}}};
    for (const auto& [name, bytes] : streams) {
        IStream* stream = nullptr;
        ASSERT_EQ(stg->CreateStream(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
        ULONG written = 0;
        stream->Write(bytes.first, bytes.second, &written);
        stream->Release();
    }
    stg->Commit(0);
    stg->Release();
    Doc doc(new CPDoc);
    EXPECT_FALSE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], u"The file locked deck.ppt cannot be opened: it is protected by a password.");
}

TEST_F(FilterHost, SaveThenOpenKeepsThePresentation)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    Doc deck = MakeDeck();
    const std::u16string path = Path("deck.ppt");
    ASSERT_TRUE(deck->OnSaveDocument(path.c_str()));
    const std::string before = Dump(deck.get());
    Doc opened(new CPDoc);
    ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(Dump(opened.get()), before);
    EXPECT_FALSE(opened->IsModified());
    // The body's bold first word keeps its style.
    bool bold = false;
    for (CPSlideObject* o : opened->Slides()->GetFirst()->ObjectsInZOrder())
        if (CPText* t = o->GetText(); t && t->GetString().starts_with(u"Revenue"))
            for (const CharRun& run : t->CharRuns())
                bold = bold || (run.start == 0 && run.end == 7 && (run.format.style & kStyleBold));
    EXPECT_TRUE(bold);
    // Saving in place goes through a file beside the target.
    ASSERT_TRUE(opened->OnSaveDocument(path.c_str()));
    Doc again(new CPDoc);
    ASSERT_TRUE(again->OnOpenDocument(path.c_str()));
    EXPECT_EQ(Dump(again.get()), before);
}

// A text's field (a slide number, a date of a format, a generic date, a footer's) goes out with
// the text of a .ppt save and comes back where it stood, of its kind: it was left out, and the
// reopened slide printed the placeholder "*" for its number. A text without one writes none.
TEST_F(FilterHost, TextFieldsGoBackThroughASave)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    Doc deck = MakeDeck();
    CPSlide* first = deck->Slides()->GetFirst().get();
    const struct {
        std::u16string text;
        int position;
        CPText::FieldKind kind;
        int format, record;
    } cases[] = {
        {u"Page *", 5, CPText::FieldKind::SlideNumber, 0, 0},
        {u"Dated *", 6, CPText::FieldKind::Date, 112, 0},
        {u"Today *", 6, CPText::FieldKind::Date, -1, 0},
        {u"Footer *", 7, CPText::FieldKind::Unknown, 0, 4090},
        {u"No field here", -1, CPText::FieldKind::Unknown, 0, 0},
    };
    float top = 300;
    for (const auto& c : cases) {
        CPRectF box{40, top, 400, top + 30};
        top += 35;
        CPText* text = first->NewObject(202, &box)->GetText();
        text->StoreText(c.text);
        text->SetFieldPosition(c.position);
        text->SetFieldKind(c.kind);
        text->SetFieldFormat(c.format);
        text->SetFieldRecord(c.record);
    }
    const std::u16string path = Path("fields.ppt");
    ASSERT_TRUE(deck->OnSaveDocument(path.c_str()));
    Doc opened(new CPDoc);
    ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
    for (const auto& c : cases) {
        const CPText* found = nullptr;
        for (CPSlideObject* o : opened->Slides()->GetFirst()->ObjectsInZOrder())
            if (CPText* t = o->GetText(); t && t->GetStoredText() == c.text)
                found = t;
        ASSERT_TRUE(found) << qvwin::ToUtf8(c.text);
        EXPECT_EQ(found->FieldPosition(), c.position) << qvwin::ToUtf8(c.text);
        EXPECT_EQ(found->GetFieldKind(), c.kind) << qvwin::ToUtf8(c.text);
        EXPECT_EQ(found->FieldFormat(), c.format) << qvwin::ToUtf8(c.text);
        EXPECT_EQ(found->FieldRecord(), c.record) << qvwin::ToUtf8(c.text);
    }
}

// Numbered paragraphs of a text box stay numbered through a .ppt save, each with its scheme and
// first number, and an unnumbered one between them stays so: the numbers were left out and the
// reopened slide showed bullets.
TEST_F(FilterHost, NumberedParagraphsStayNumberedThroughASave)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    Doc deck = MakeDeck();
    CPRectF box{40, 320, 400, 460};
    CPText* text = deck->Slides()->GetFirst()->NewObject(202, &box)->GetText();
    text->StoreText(u"first\rsecond\rplain\rthird");
    auto para = [](int start, int end, BYTE scheme, SHORT from) {
        ParaRun run;
        run.start = start;
        run.end = end;
        run.format.autoNumber = scheme;
        run.format.autoNumberStart = from;
        return run;
    };
    CharRun chars;
    chars.start = 0;
    chars.end = 25;
    // 9 "1." from 4, 6 "a)" from 1 (DrawingML's positions).
    text->ReplaceRunsForImport({chars}, {para(0, 13, 9, 4), para(13, 19, 0, 1), para(19, 25, 6, 1)});
    auto numbers = [](const CPText& t) {
        std::vector<std::pair<int, int>> out;
        for (int start : {0, 6, 13, 19})
            for (const ParaRun& r : t.ParaRuns())
                if (r.start <= start && start < r.end)
                    out.emplace_back(r.format.autoNumber, r.format.autoNumber ? r.format.autoNumberStart : 0);
        return out;
    };
    const auto before = numbers(*text);
    ASSERT_EQ(before, (std::vector<std::pair<int, int>>{{9, 4}, {9, 4}, {0, 0}, {6, 1}}));
    const std::u16string path = Path("numbered.ppt");
    ASSERT_TRUE(deck->OnSaveDocument(path.c_str()));
    Doc opened(new CPDoc);
    ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
    const CPText* found = nullptr;
    for (CPSlideObject* o : opened->Slides()->GetFirst()->ObjectsInZOrder())
        if (CPText* t = o->GetText(); t && t->GetStoredText() == text->GetStoredText())
            found = t;
    ASSERT_TRUE(found);
    EXPECT_EQ(numbers(*found), before);
}

// A file's default shape properties become the document's defaults, the parent of every shape's
// attributes, and a save writes them back: a shape that sets no line colour shows the file's
// colour after a save and an open as before. They were dropped, and the scheme's colour showed.
TEST_F(FilterHost, AFilesDefaultShapePropertiesStayTheDocumentsDefaults)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    Doc deck = MakeDeck();
    Ref<IQVPPTImpExDocument> host(qvshow::filterhost::DocumentInterface(deck.get()));
    ASSERT_TRUE(host.p);
    Ref<IQVImpExDrawingGroupContainer2> container;
    ASSERT_EQ(host->QueryInterface(IID_IQVImpExDrawingGroupContainer2, reinterpret_cast<void**>(container.Out())), S_OK);
    Ref<IAttributeSet> given;
    ASSERT_EQ(deck->Settings().defaultAttributes->Clone(given.Out()), S_OK);
    given->SetAttribute(448, 0x0000FF); // red, 0x00BBGGRR
    ASSERT_EQ(container->SetDefaultAttributes(given.p, 0), S_OK);
    auto lineColour = [](CPDoc* doc) {
        LONG_PTR v = -1;
        doc->Settings().defaultAttributes->GetAttribute1(448, &v);
        return v;
    };
    ASSERT_EQ(lineColour(deck.get()), 0x0000FF);
    // A box outlined in the colour it does not set.
    CPRectF box{100, 320, 300, 420};
    CPSlideObject* plain = deck->Slides()->GetFirst()->NewObject(1, &box);
    ASSERT_TRUE(plain);
    IAttributeSet* own = plain->GetAttributeSet();
    own->RemoveAttribute(448);
    own->SetAttribute(508, 1);
    own->Release();
    auto outline = [](CPDoc* doc) {
        const std::string dump = pptxtest::DumpSlideDrawing(doc->Slides()->GetFirst().get());
        const size_t at = dump.find("line ");
        return at == std::string::npos ? dump : dump.substr(at, dump.find('\n', at) - at);
    };
    const std::u16string path = Path("defaults.ppt");
    ASSERT_TRUE(deck->OnSaveDocument(path.c_str()));
    Doc opened(new CPDoc);
    ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
    EXPECT_EQ(lineColour(opened.get()), 0x0000FF);
    pptxtest::DrawingClasses classes;
    if (classes.ready()) {
        EXPECT_EQ(outline(deck.get()), "line #FF0000 0.75 60,340,260,480");
        EXPECT_EQ(outline(opened.get()), "line #FF0000 0.75 60,340,260,480");
    }
    // A new document keeps the scheme's text-and-lines colour through a save and an open.
    Doc fresh = MakeDeck();
    ASSERT_TRUE(fresh->OnSaveDocument(Path("fresh.ppt").c_str()));
    Doc freshOpened(new CPDoc);
    ASSERT_TRUE(freshOpened->OnOpenDocument(Path("fresh.ppt").c_str()));
    EXPECT_EQ(lineColour(freshOpened.get()), 0x08000001);
}

// A slide's title placeholder sets no text anchor of its own: it follows its master's title,
// centred on its height. In a file its shape carries only what it sets itself (as PowerPoint
// writes it, and as we do), so read back it must follow the master's title again: it was drawn
// at the top.
TEST_F(FilterHost, APptsPlaceholdersFollowTheirMastersPlaceholders)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component support_graphics is not built";
    Doc deck = NewDoc();
    CPSlide* slide = deck->Slides()->GetFirst().get();
    slide->RefreshLayout();
    CPSlideObject* title = slide->FindPlaceholder(15);
    ASSERT_TRUE(title && title->EnsureText());
    title->GetText()->StoreText(u"Centred title");
    const auto titleLine = [](const std::string& dump) {
        const size_t at = dump.find("text \"Centred title\"");
        return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
    };
    const std::string before = titleLine(pptxtest::DumpSlideDrawing(slide));
    ASSERT_FALSE(before.empty()) << pptxtest::DumpSlideDrawing(slide);
    const std::u16string path = Path("title.ppt");
    ASSERT_TRUE(deck->OnSaveDocument(path.c_str()));
    Doc opened(new CPDoc);
    ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
    EXPECT_EQ(titleLine(pptxtest::DumpSlideDrawing(opened->Slides()->GetFirst().get())), before)
        << pptxtest::DumpSlideDrawing(opened->Slides()->GetFirst().get());
}

// A .ppt's body text (the filter's text types 1, 7 and 8) fits its placeholder, shrinking where
// it would overflow, as its writer's AutoFit does and LibreOffice prints it (the file keeps no
// scale): at full size a long list ran past the slide's foot and its last points were lost.
// Other texts keep their size.
TEST_F(FilterHost, APptsBodyTextShrinksToFitItsPlaceholder)
{
    pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component support_graphics is not built";
    Doc deck = NewDoc();
    CPSlide* slide = deck->InsertNewSlide(3, false, false); // a title and a body
    ASSERT_TRUE(slide);
    slide->RefreshLayout();
    CPSlideObject* body = slide->FindPlaceholder(14);
    ASSERT_TRUE(body && body->EnsureText());
    CPText* text = body->GetText();
    std::u16string points;
    for (int i = 1; i <= 8; ++i)
        points += (i > 1 ? u"\r" : u"") + std::u16string(u"Point ") + char16_t(u'a' + i) + u" of the list";
    text->StoreText(points);
    // At the list's first level, in 32-point letters whatever the text's type.
    ParaRun level;
    level.start = 0;
    level.end = text->Length() + 1;
    level.format.mask = kParaDepth;
    CharRun size{0, text->Length() + 1, {}};
    size.format.mask = kCharSize;
    size.format.size = 32;
    text->ReplaceRunsForImport({size}, {level});
    CPRectF box{};
    ASSERT_TRUE(body->GetTextRect(box));
    const RECT rect{0, 0, LONG(box.right - box.left), LONG(box.bottom - box.top)};
    CPTextDraw draw;
    ASSERT_TRUE(draw.IsReady());
    auto drawnHeight = [&] {
        HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        const LONG h = dc ? draw.DrawObjectText(body, dc, rect, 1.0f) : 0;
        if (dc)
            DeleteEnhMetaFile(CloseEnhMetaFile(dc));
        return h;
    };
    struct Case {
        LONG type;
        bool fits;
    };
    for (const Case& c : {Case{4, false}, Case{0, false}, Case{1, true}, Case{7, true}, Case{8, true}}) {
        text->ClearAutofit();
        Ref<IQVPPTText> host(qvshow::filterhost::TextInterface(text));
        ASSERT_EQ(host->SetType(c.type), S_OK);
        const LONG height = drawnHeight();
        EXPECT_GT(height, rect.bottom / 2) << c.type;
        EXPECT_EQ(height <= rect.bottom, c.fits) << "type " << c.type << ": " << height << " in " << rect.bottom;
    }
}

// A .ppt addresses a symbol font's glyphs by the private-use codes U+F020-U+F0FF; the import
// keeps their bytes in runs of their own that carry the symbol font ("\u00B3" is the Symbol
// font's "greater or equal"). Those are drawn in the symbol font, the rest in the Latin font: the
// styles' Latin font was drawn for both, and the byte showed as a raised "3".
TEST_F(FilterHost, ARunsSymbolFontDrawsItsCharacters)
{
    pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component support_graphics is not built";
    Doc deck = NewDoc();
    CPSlide* slide = deck->Slides()->GetFirst().get();
    slide->RefreshLayout();
    CPSlideObject* title = slide->FindPlaceholder(15);
    ASSERT_TRUE(title && title->EnsureText());
    CPText* text = title->GetText();
    text->StoreText(u"\u00B375 years");
    CharRun symbol{0, 1, {}}, words{1, 9, {}};
    symbol.format.mask = kCharFont | kCharSymbolFont;
    symbol.format.font = words.format.font = deck->FontTable()->FindOrAddFont(u"Arial");
    symbol.format.symbolFont = deck->FontTable()->FindOrAddFont(u"Symbol", SYMBOL_CHARSET);
    words.format.mask = kCharFont;
    text->ReplaceRunsForImport({symbol, words}, text->ParaRuns());
    const std::string dump = pptxtest::DumpSlideDrawing(slide);
    std::string lines;
    for (size_t at = dump.find("text \""); at != std::string::npos; at = dump.find("text \"", at + 1)) {
        const std::string line = dump.substr(at, dump.find('\n', at) - at);
        lines += line.substr(0, line.find(' ', line.find("\" ") + 2)) + "\n";
    }
    EXPECT_EQ(lines, "text \"\\u00B3\" Symbol\ntext \"75 years\" Arial\n") << dump;
}

// A paragraph chunk whose padding numbers it (a .ppt shape's additional formats, handed over by
// the filter) shows its numbers in the scheme from the first number, over the bullet's character.
// The bullet showed instead.
TEST_F(FilterHost, AChunksNumberShowsInPlaceOfItsBullet)
{
    pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component support_graphics is not built";
    Doc deck = NewDoc();
    CPSlide* slide = deck->Slides()->GetFirst().get();
    slide->RefreshLayout();
    CPSlideObject* title = slide->FindPlaceholder(15);
    ASSERT_TRUE(title && title->EnsureText());
    CPText* text = title->GetText();
    text->StoreText(u"One\rTwo\rThree");
    std::vector<BYTE> chunk(qvshow::packed::kParaChunk, 0);
    chunk[4] = 14;                      // 0-14
    chunk[8] = 0x06;                    // the bullet and its character
    chunk[14] = 1;                      // on
    chunk[16] = 0x22, chunk[17] = 0x20; // U+2022
    chunk[22] = 2;                      // from 2
    chunk[49] = 3;                      // alphaLcParenR
    ASSERT_EQ(qvshow::exchange::SetParaformats(*text, 1, chunk), S_OK);
    const std::string dump = pptxtest::DumpSlideDrawing(slide);
    std::string words;
    for (size_t at = dump.find("text \""); at != std::string::npos; at = dump.find("text \"", at + 1))
        words += dump.substr(at + 6, dump.find('"', at + 6) - at - 6) + " ";
    // The title has no indent: each number runs on into its text, as a bullet does.
    EXPECT_EQ(words, "b)One c)Two d)Three ") << dump;
}

// A .ppt text whose characters are all shadowed shows its shadow: before the text, its letters'
// outlines (text in a path) filled in the scheme's shadow colour, a 24th of its size down and
// to the right. A text with one run unshadowed shows the shadow of its shadowed run alone (it
// showed none). The shadow bit was drawn as nothing.
TEST_F(FilterHost, ShadowedTextShowsItsShadowBeneathIt)
{
    pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component support_graphics is not built";
    for (const bool all : {true, false}) {
        Doc deck = NewDoc();
        CPSlide* slide = deck->Slides()->GetFirst().get();
        slide->RefreshLayout();
        CPSlideObject* title = slide->FindPlaceholder(15);
        ASSERT_TRUE(title && title->EnsureText());
        CPText* text = title->GetText();
        text->StoreText(u"Shade plain");
        CharRun shade{0, 6, {}}, plain{6, 12, {}};
        for (CharRun* r : {&shade, &plain}) {
            r->format.mask = kCharSize | kCharColor;
            r->format.size = 48;
            r->format.color = 0xFE0000FF;
            r->format.styleMask = kStyleShadow;
            r->format.style = (all || r == &shade) ? WORD(kStyleShadow) : WORD(0);
        }
        text->ReplaceRunsForImport({shade, plain}, text->ParaRuns());
        DWORD rgb = 0;
        ASSERT_TRUE(slide->GetSchemeColor(2, &rgb));
        char shadow[16];
        std::snprintf(shadow, sizeof shadow, "#%02X%02X%02X", unsigned(rgb & 0xFF), unsigned((rgb >> 8) & 0xFF),
                      unsigned((rgb >> 16) & 0xFF));
        const std::string dump = pptxtest::DumpSlideDrawing(slide);
        // The shadow's letters, in a path, then its fill, then the text itself 2 points up and left
        // (Rich Edit's lengths show at 96 to the inch in this dump: 3).
        const size_t first = dump.find("text \"Shade plain\""), second = dump.find("text \"Shade plain\"", first + 1);
        const size_t fill = dump.find(std::string("fill ") + shadow, first == std::string::npos ? 0 : first);
        if (all) {
            ASSERT_NE(second, std::string::npos) << dump;
            EXPECT_LT(fill, second) << dump;
            auto at = [&](size_t line) {
                const size_t end = dump.find('\n', line), space = dump.rfind(' ', end), comma = dump.find(',', space);
                return std::make_pair(std::stol(dump.substr(space + 1, comma - space - 1)),
                                      std::stol(dump.substr(comma + 1, end - comma - 1)));
            };
            EXPECT_EQ(at(first).first - at(second).first, 3) << dump;
            EXPECT_EQ(at(first).second - at(second).second, 3) << dump;
        } else {
            // The shadow's letters are clipped to the shadowed run: the clip ends where the
            // shadow's unshadowed run starts, and the text itself is drawn after it unclipped.
            EXPECT_EQ(second, std::string::npos) << dump;
            const size_t clip = dump.find("clip "), shadowPlain = dump.find("text \"plain\"");
            const size_t shadowFill = dump.find(std::string("fill ") + shadow);
            ASSERT_NE(clip, std::string::npos) << dump;
            ASSERT_NE(shadowFill, std::string::npos) << dump;
            EXPECT_LT(clip, shadowPlain) << dump;
            EXPECT_LT(shadowPlain, shadowFill) << dump;
            EXPECT_NE(dump.find("text \"Shade \"", shadowFill), std::string::npos) << dump;
            const size_t clipEnd = dump.find('\n', clip), clipRight = dump.rfind(',', dump.rfind(',', clipEnd) - 1);
            const size_t plainEnd = dump.find('\n', shadowPlain), plainX = dump.rfind(' ', plainEnd);
            EXPECT_EQ(dump.substr(clipRight + 1, dump.rfind(',', clipEnd) - clipRight - 1),
                      dump.substr(plainX + 1, dump.find(',', plainX) - plainX - 1))
                << dump;
        }
    }
}

// A .ppt text that ends with a paragraph mark has an empty paragraph after it, to which its last
// runs reach (one character past the text). The text's last line keeps its own spacing: the empty
// paragraph's small size went to it, and the line stood closer to the one before than the
// others do.
TEST_F(FilterHost, AnEmptyParagraphAfterTheLastMarkLeavesTheLastLinesSpacing)
{
    pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component support_graphics is not built";
    Doc deck = NewDoc();
    CPSlide* slide = deck->Slides()->GetFirst().get();
    slide->RefreshLayout();
    CPSlideObject* title = slide->FindPlaceholder(15);
    ASSERT_TRUE(title && title->EnsureText());
    CPText* text = title->GetText();
    const std::u16string words = u"One\r\rTwo\r\rThree\r";
    text->StoreText(words);
    std::vector<CharRun> runs;
    LONG at = 0;
    for (const int length : {4, 1, 4, 1, 6, 1}) {
        CharRun r{at, at + length, {}};
        r.format.mask = kCharSize;
        r.format.size = WORD(length == 1 ? 8 : 18);
        runs.push_back(r);
        at += length;
    }
    ParaRun paragraphs{0, LONG(words.size()) + 1, {}};
    paragraphs.format.mask = kParaLineSpacing;
    paragraphs.format.lineSpacing = 100;
    text->ReplaceRunsForImport(runs, {paragraphs});
    const std::string dump = pptxtest::DumpSlideDrawing(slide);
    auto top = [&](const char* word) {
        const size_t line = dump.find(std::string("text \"") + word + "\"");
        if (line == std::string::npos)
            return -1L;
        const size_t end = dump.find('\n', line);
        return std::stol(dump.substr(dump.rfind(',', end) + 1, end - dump.rfind(',', end) - 1));
    };
    ASSERT_GT(top("Two"), top("One")) << dump;
    EXPECT_EQ(top("Three") - top("Two"), top("Two") - top("One")) << dump;
}

// A paragraph's hanging indent is its first line's tab stop (a .ppt paragraph whose second line
// begins with a tab, after a line break): the words after the tab line up with its other lines.
// The tab went on to the next default stop, an inch past the indent, and the line wrapped early.
TEST_F(FilterHost, ATabBeforeTheHangingIndentGoesToTheIndent)
{
    pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component support_graphics is not built";
    Doc deck = NewDoc();
    CPSlide* slide = deck->Slides()->GetFirst().get();
    slide->RefreshLayout();
    CPSlideObject* title = slide->FindPlaceholder(15);
    ASSERT_TRUE(title && title->EnsureText());
    CPText* text = title->GetText();
    const std::u16string words = u"One\tTwo\vThree";
    text->StoreText(words);
    CharRun small{0, LONG(words.size()) + 1, {}};
    small.format.mask = kCharSize;
    small.format.size = 12;
    ParaRun paragraph{0, LONG(words.size()) + 1, {}};
    paragraph.format.mask = kParaAlignment | kParaLeftMargin | kParaIndent;
    paragraph.format.alignment = 0;
    paragraph.format.leftMargin = 432; // short of the first default stop
    paragraph.format.indent = 0;
    text->ReplaceRunsForImport({small}, {paragraph});
    const std::string dump = pptxtest::DumpSlideDrawing(slide);
    auto left = [&](const char* word) {
        const size_t line = dump.find(std::string("text \"") + word + "\"");
        if (line == std::string::npos)
            return -1L;
        const size_t end = dump.find('\n', line);
        const size_t comma = dump.rfind(',', end);
        const size_t space = dump.rfind(' ', comma);
        return std::stol(dump.substr(space + 1, comma - space - 1));
    };
    ASSERT_GT(left("Three"), left("One")) << dump;
    EXPECT_EQ(left("Two"), left("Three")) << dump;
}

// A line is spaced by the size of its characters: the size of the text's end (a .ppt's last run,
// a character past the text, sized as the paragraph mark) moves no line that has characters, so
// the last line stands where it stands when the end takes the text's size (a larger end put it
// lower, spaced as that size).
TEST_F(FilterHost, TheTextsEndSpacesNoLineThatHasCharacters)
{
    pptxtest::DrawingClasses classes;
    if (!classes.ready())
        GTEST_SKIP() << "the graphics component support_graphics is not built";
    auto drawnWithEnd = [&](int endSize) {
        Doc deck = NewDoc();
        CPSlide* slide = deck->Slides()->GetFirst().get();
        slide->RefreshLayout();
        CPSlideObject* title = slide->FindPlaceholder(15);
        if (!title || !title->EnsureText())
            return std::string("(no title)");
        CPText* text = title->GetText();
        const std::u16string words = u"One\rTwo";
        text->StoreText(words);
        std::vector<CharRun> runs{{0, LONG(words.size()), {}}, {LONG(words.size()), LONG(words.size()) + 1, {}}};
        runs[0].format.mask = runs[1].format.mask = kCharSize;
        runs[0].format.size = 24;
        runs[1].format.size = WORD(endSize);
        ParaRun paragraphs{0, LONG(words.size()) + 1, {}};
        paragraphs.format.mask = kParaLineSpacing;
        paragraphs.format.lineSpacing = 100;
        text->ReplaceRunsForImport(runs, {paragraphs});
        const std::string dump = pptxtest::DumpSlideDrawing(slide);
        const size_t line = dump.find("text \"Two\"");
        return line == std::string::npos ? "(none)\n" + dump : dump.substr(line, dump.find('\n', line) - line);
    };
    const std::string same = drawnWithEnd(24);
    EXPECT_EQ(drawnWithEnd(40), same);
    EXPECT_EQ(drawnWithEnd(8), same);
}

TEST_F(FilterHost, TheSummaryInformationCountsThePresentation)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    if (std::system("/usr/bin/python3 -c 'import olefile' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-olefile is missing";
    Doc deck = MakeDeck();
    deck->GetSummInfo()->SetThumbnailRequested(TRUE);
    ASSERT_TRUE(deck->OnSaveDocument(Path("summary.ppt").c_str()));
    const CPDoc::SummaryCounts c = deck->CountSummary();
    // The preview picture is an enhanced metafile of the first slide at a third of its size.
    std::ofstream(dir / "read.py") << R"py(import sys, olefile, struct
m = olefile.OleFileIO(sys.argv[1]).get_metadata()
t = m.thumbnail or b""
at = t.find(b"\x01\x00\x00\x00")
box = struct.unpack_from("<4i", t, at + 8) if at >= 0 and t[at + 40:at + 44] == b" EMF" else None
print(m.slides, m.notes, m.hidden_slides, m.paragraphs, m.num_words, m.presentation_target.decode("latin-1"), box)
)py";
    const std::string got = Shell("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + (dir / "summary.ppt").string() + "'");
    std::ostringstream want;
    want << "3 1 1 " << c.paragraphs << " " << c.words << " On-screen Show (0, 0, 240, 180)\n";
    EXPECT_EQ(got, want.str());
    EXPECT_EQ(c.paragraphs, 6u);
    EXPECT_EQ(c.words, 11u);
}

TEST_F(FilterHost, AnOpenedPptSavesInPlace)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    const std::u16string path = Path("inplace.ppt");
    {
        Doc deck = MakeDeck();
        ASSERT_TRUE(deck->OnSaveDocument(path.c_str()));
    }
    Doc doc(new CPDoc);
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    doc->SetPathName(path.c_str(), FALSE);
    CPRectF box{100, 100, 300, 200};
    doc->Slides()->GetFirst()->NewObject(202, &box)->GetText()->StoreText(u"Added later");
    g_messages.clear();
    // The open file is read through its storage; the save goes beside it and is renamed over it.
    const BOOL saved = doc->DoFileSave();
    for (const auto& m : g_messages)
        ADD_FAILURE() << Narrow(m);
    ASSERT_TRUE(saved);
    Doc again(new CPDoc);
    ASSERT_TRUE(again->OnOpenDocument(path.c_str()));
    EXPECT_NE(Dump(again.get()).find("Added later"), std::string::npos);
}

TEST_F(FilterHost, AnEmptyPptOpensAsANewPresentationAndStaysEmptyUntilSaved)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    const std::u16string path = Path("new.ppt");
    const std::filesystem::path file(Narrow(path));
    std::ofstream(file, std::ios::binary).flush();
    {
        Doc doc(new CPDoc);
        ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
        EXPECT_EQ(doc->Slides()->GetCount(), 1);
    }
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    Doc doc(new CPDoc);
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    doc->SetPathName(path.c_str(), FALSE);
    ASSERT_TRUE(doc->DoFileSave());
    Doc again(new CPDoc);
    ASSERT_TRUE(again->OnOpenDocument(path.c_str()));
    EXPECT_EQ(again->Slides()->GetCount(), 1);
    EXPECT_GT(std::filesystem::file_size(file), 0u);
}

TEST_F(FilterHost, ADamagedPptFailsNamingTheFile)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    // A compound file without the presentation's streams.
    const std::u16string path = Path("hollow.ppt");
    IStorage* stg = nullptr;
    ASSERT_EQ(StgCreateDocfile(path.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg), S_OK);
    stg->Commit(0);
    stg->Release();
    Doc doc(new CPDoc);
    EXPECT_FALSE(doc->OnOpenDocument(path.c_str()));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find(u"hollow.ppt"), std::u16string::npos);
}

TEST_F(FilterHost, APresentationLibreOfficeWritesOpensWithItsSlides)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    if (!Have("/usr/bin/soffice"))
        GTEST_SKIP() << "/usr/bin/soffice is missing";
    std::ofstream(dir / "peer.fodp", std::ios::binary) << kPeerDeck;
    const std::filesystem::path ppt = Convert("peer.fodp", "ppt");
    ASSERT_FALSE(ppt.empty()) << "LibreOffice wrote no .ppt";
    Doc doc(new CPDoc);
    ASSERT_TRUE(doc->OnOpenDocument(qvwin::FromUtf8(ppt.string()).c_str()));
    EXPECT_TRUE(g_messages.empty());
    ASSERT_EQ(doc->Slides()->GetCount(), 2);
    const std::string dump = Dump(doc.get());
    for (const char* want : {"text=\"Alpha title\"", "text=\"First point|Second point\"", "text=\"Boxed\"",
                             "text=\"Remember the group\"", "  type=203\n    type=2\n    type=3\n",
                             "slide hidden=1"})
        EXPECT_NE(dump.find(want), std::string::npos) << want << " in:\n" << dump;
    // The picture is in the document's pool at its size.
    bool picture = false;
    for (CPSlideObject* o : doc->Slides()->GetFirst()->ObjectsInZOrder())
        if (IAttributeSet* set = o->GetShapeType() == 75 ? o->GetAttributeSet() : nullptr) {
            LONG_PTR id = 0;
            IMGINFO info{};
            info.cb = sizeof info;
            picture = picture || (set->GetAttribute1(260, &id) == S_OK && id > 0 && doc->ImagePool() &&
                                  SUCCEEDED(doc->ImagePool()->GetImageInfo(LONG(id), &info)) && info.nWidth == 3 &&
                                  info.nHeight == 2);
            set->Release();
        }
    EXPECT_TRUE(picture) << dump;
    // The bold run of the title keeps its style.
    bool bold = false;
    for (CPSlideObject* o : doc->Slides()->GetFirst()->ObjectsInZOrder())
        if (CPText* t = o->GetText(); t && t->GetString().starts_with(u"Alpha"))
            for (const CharRun& run : t->CharRuns())
                bold = bold || (run.start == 6 && (run.format.style & kStyleBold));
    EXPECT_TRUE(bold) << dump;
    // Fonts are referred to by their place in the file's list (LibreOffice's starts with Times
    // New Roman, its text style takes Arial at place 1): they keep their places in ours.
    CPCharFormat shown;
    ASSERT_TRUE(doc->DefaultTextStyle()->GetLevelCharFormat(0, shown));
    CHARFORMAT2W face{};
    ASSERT_TRUE(doc->FontTable()->GetFontFace(shown.font, face));
    EXPECT_EQ(std::u16string(face.szFaceName), u"Arial");
}

TEST_F(FilterHost, APresentationWeSaveOpensInLibreOffice)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/pdftotext") || !Have("/usr/bin/unzip"))
        GTEST_SKIP() << "/usr/bin/soffice, /usr/bin/pdftotext or /usr/bin/unzip is missing";
    Doc deck = MakeDeck();
    ASSERT_TRUE(deck->OnSaveDocument(Path("ours.ppt").c_str()));
    const std::filesystem::path pdf = Convert("ours.ppt", "pdf");
    ASSERT_FALSE(pdf.empty()) << "LibreOffice did not open our .ppt";
    const std::string text = Shell("/usr/bin/pdftotext -raw '" + pdf.string() + "' -");
    size_t at = 0;
    for (const char* want : {"Annual review", "Revenue grew", "Costs fell", "Closing"}) {
        const size_t found = text.find(want, at);
        EXPECT_NE(found, std::string::npos) << want << " in order in:\n" << text;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(text.find("Hidden words"), std::string::npos) << text; // the hidden slide is not shown
    // The notes and the hidden flag reach LibreOffice's own format.
    const std::filesystem::path odp = Convert("ours.ppt", "odp");
    ASSERT_FALSE(odp.empty());
    const std::string content = Shell("/usr/bin/unzip -p '" + odp.string() + "' content.xml");
    EXPECT_NE(content.find("Speaker words"), std::string::npos);
    EXPECT_NE(content.find("Hidden words"), std::string::npos);
    EXPECT_NE(content.find("presentation:visibility=\"hidden\""), std::string::npos);
}

// ---- the clipboard ----

class Clipboard : public FilterHost {
protected:
    void SetUp() override
    {
        FilterHost::SetUp();
        if (!HaveFilter())
            GTEST_SKIP() << "the filter module pptconv is not built";
        Empty();
    }
    void TearDown() override
    {
        Empty();
        FilterHost::TearDown();
    }
    static void Empty()
    {
        OleSetClipboard(nullptr);
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    static void PutBytes(UINT format, const void* bytes, size_t size)
    {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(h), bytes, size);
        GlobalUnlock(h);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(format, h);
        CloseClipboard();
    }
    static std::vector<int> SelectedIds(CPDoc* doc)
    {
        std::vector<int> ids;
        for (CPSlideObject* o : doc->GetSelection()->Objects())
            ids.push_back(o->GetId());
        return ids;
    }
    static HRESULT Run(CPDoc* doc, HRESULT (CPClipboardIO::*op)())
    {
        auto io = CPClipboardIO::Create(doc, doc->GetSelection()->GetCurrentSlide());
        return io ? (io.get()->*op)() : E_FAIL;
    }
};

TEST_F(Clipboard, CopiedObjectsPasteIntoAnotherPresentationWithNewIdsSelected)
{
    Doc from = NewDoc();
    CPSlide* slide = from->Slides()->GetFirst().get();
    from->GetSelection()->SelectSlide(slide, CPSelection::kReplace);
    EXPECT_EQ(Run(from.get(), &CPClipboardIO::Copy), E_FAIL); // nothing selected
    EXPECT_FALSE(IsClipboardFormatAvailable(CPClipboardIO::DrawingFormat()));
    CPRectF a{10, 10, 110, 60}, b{200, 10, 300, 110}, c{10, 200, 200, 260};
    CPSlideObject* box = slide->NewObject(202, &a);
    box->GetText()->StoreText(u"Copied words");
    for (CPSlideObject* o : {box, slide->NewObject(3, &b), slide->NewObject(1, &c)})
        from->GetSelection()->SelectObject(o, CPSelection::kExtend);
    ASSERT_EQ(Run(from.get(), &CPClipboardIO::Copy), S_OK);
    // Only the drawing format is offered.
    EXPECT_TRUE(IsClipboardFormatAvailable(CPClipboardIO::DrawingFormat()));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));

    Doc to = NewDoc();
    CPSlide* target = to->Slides()->GetFirst().get();
    to->GetSelection()->SelectSlide(target, CPSelection::kReplace);
    int highest = 0;
    for (CPSlideObject* o : target->ObjectsInZOrder())
        highest = std::max(highest, o->GetId() & 0xFFFF);
    const int before = target->ObjectCount();
    ASSERT_EQ(Run(to.get(), &CPClipboardIO::Paste), S_OK);
    EXPECT_EQ(target->ObjectCount(), before + 3);
    const std::vector<int> selected = SelectedIds(to.get());
    ASSERT_EQ(selected.size(), 3u);
    for (int id : selected)
        EXPECT_GT(id & 0xFFFF, highest);
    const std::string dump = Dump(to.get());
    EXPECT_NE(dump.find("text=\"Copied words\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("type=3"), std::string::npos) << dump;
    // The paste is undone object by object.
    for (int i = 0; i < 3; ++i)
        to->Undo();
    EXPECT_EQ(target->ObjectsInZOrder().size(), size_t(before));
}

TEST_F(Clipboard, APastedGroupSelectsOnlyItself)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    doc->GetSelection()->SelectSlide(slide, CPSelection::kReplace);
    CPRectF a{10, 10, 110, 60}, b{200, 10, 300, 110};
    CPSlideObject* group = slide->Group({slide->NewObject(1, &a), slide->NewObject(3, &b)});
    ASSERT_TRUE(group);
    doc->GetSelection()->SelectObject(group, CPSelection::kReplace);
    ASSERT_EQ(Run(doc.get(), &CPClipboardIO::Copy), S_OK);
    ASSERT_EQ(Run(doc.get(), &CPClipboardIO::Paste), S_OK);
    const std::vector<int> selected = SelectedIds(doc.get());
    ASSERT_EQ(selected.size(), 1u);
    CPSlideObject* pasted = slide->LookupObject(selected[0]);
    ASSERT_TRUE(pasted);
    EXPECT_NE(pasted, group);
    EXPECT_EQ(pasted->GetShapeType(), 203);
    // Its members are the slide's, with ids of their own.
    const std::string dump = Dump(doc.get());
    EXPECT_NE(dump.find("  type=203\n    type=1\n    type=3\n  type=203\n    type=1\n    type=3\n"), std::string::npos)
        << dump;
    EXPECT_EQ(slide->ObjectCount(), 6 + int(doc->Slides()->GetFirst()->ObjectsInZOrder().size()) - 2);
}

TEST_F(Clipboard, TextPastesAsACentredBoxWithOneLineFeedPerLineEnd)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    doc->GetSelection()->SelectSlide(slide, CPSelection::kReplace);
    struct Case {
        UINT format;
        std::string bytes;
        std::u16string text;
    };
    static const char kUnicode[] = "o\0n\0e\0\r\0\n\0t\0w\0o\0\r\0t\0h\0r\0e\0e\0\0";
    const std::string unicode(kUnicode, sizeof kUnicode); // the literal's own zero ends the last unit
    for (const Case& c : {Case{CF_UNICODETEXT, unicode, u"one\ntwo\rthree"},
                          Case{CF_TEXT, std::string("plain\r\nwords\0", 14), u"plain\nwords"}}) {
        PutBytes(c.format, c.bytes.data(), c.bytes.size());
        ASSERT_EQ(Run(doc.get(), &CPClipboardIO::Paste), S_OK);
        const std::vector<int> selected = SelectedIds(doc.get());
        ASSERT_EQ(selected.size(), 1u);
        CPSlideObject* box = slide->LookupObject(selected[0]);
        ASSERT_TRUE(box && box->GetText());
        EXPECT_EQ(box->GetText()->GetString(), c.text);
        RectF r{};
        ASSERT_TRUE(box->GetBoundingRect(r));
        EXPECT_FLOAT_EQ(r.left, 210);
        EXPECT_FLOAT_EQ(r.top, 120);
        EXPECT_FLOAT_EQ(r.right, 510);
        EXPECT_FLOAT_EQ(r.bottom, 420);
    }
    // Text that reads as nothing leaves no box behind.
    const int before = slide->ObjectCount();
    PutBytes(CF_UNICODETEXT, "\0\0", 2);
    EXPECT_NE(Run(doc.get(), &CPClipboardIO::Paste), S_OK);
    EXPECT_EQ(slide->ObjectCount(), before);
}

TEST_F(Clipboard, EditCommandsRouteToTheSlideAndAPasteUndoesInOneStep)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    doc->GetSelection()->SelectSlide(slide, CPSelection::kReplace);
    struct Probe final : CCmdUI {
        int enabled = -1;
        void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    };
    auto update = [&](UINT id) {
        Probe ui;
        ui.m_nID = id;
        doc->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled;
    };
    EXPECT_EQ(update(57634), 0); // nothing to copy
    EXPECT_EQ(update(57637), 0); // nothing to paste
    CPRectF a{10, 10, 110, 60}, b{200, 10, 300, 110};
    for (CPSlideObject* o : {slide->NewObject(1, &a), slide->NewObject(3, &b)})
        doc->GetSelection()->SelectObject(o, CPSelection::kExtend);
    EXPECT_EQ(update(57634), 1);
    const int before = int(slide->ObjectsInZOrder().size());
    EXPECT_TRUE(doc->OnCmdMsg(57635, CN_COMMAND, nullptr, nullptr)); // cut
    EXPECT_EQ(int(slide->ObjectsInZOrder().size()), before - 2);
    EXPECT_EQ(update(57637), 1);
    EXPECT_TRUE(doc->OnCmdMsg(57637, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(int(slide->ObjectsInZOrder().size()), before);
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(int(slide->ObjectsInZOrder().size()), before - 2);
}

TEST_F(Clipboard, RichTextPastesWithItsRuns)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    doc->GetSelection()->SelectSlide(slide, CPSelection::kReplace);
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain \\b bold\\b0  end\\par}";
    PutBytes(RegisterClipboardFormatW(u"Rich Text Format"), rtf.c_str(), rtf.size() + 1);
    ASSERT_EQ(Run(doc.get(), &CPClipboardIO::Paste), S_OK);
    const std::vector<int> selected = SelectedIds(doc.get());
    ASSERT_EQ(selected.size(), 1u);
    CPText* text = slide->LookupObject(selected[0])->GetText();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetString().substr(0, 15), u"plain bold end");
    bool bold = false;
    for (const CharRun& run : text->CharRuns())
        bold = bold || (run.start == 6 && run.end == 10 && (run.format.style & kStyleBold));
    EXPECT_TRUE(bold);
}

TEST_F(Clipboard, DamagedDrawingBytesPasteNothingAndDoNotCrash)
{
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    doc->GetSelection()->SelectSlide(slide, CPSelection::kReplace);
    const int before = slide->ObjectCount();
    // A drawing group record claiming more than it holds, a stray atom, random bytes.
    const std::vector<std::string> inputs = {
        std::string("\x0f\x00\x00\xf0\xff\xff\x00\x00", 8),
        std::string("\x00\x00\x0b\xf0\x02\x00\x00\x00\x01", 9),
        std::string("garbage that is no record at all"),
    };
    for (const std::string& bytes : inputs) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CPClipboardIO::DrawingFormat(), h);
        CloseClipboard();
        Run(doc.get(), &CPClipboardIO::Paste);
        EXPECT_EQ(slide->ObjectCount(), before);
    }
}

// A slide text's RTF, as the clipboard carries it, opens in LibreOffice with the same runs.
TEST_F(FilterHost, ASlideTextsRtfOpensInLibreOfficeWithItsRuns)
{
    if (!Have("/usr/bin/soffice") || std::system("/usr/bin/python3 -c 'import docx' 2>/dev/null") != 0)
        GTEST_SKIP() << "/usr/bin/soffice or python3-docx is missing";
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    CPText* text = slide->NewObject(202, nullptr)->GetText();
    text->StoreText(u"Plain bold italic end");
    auto run = [](LONG start, LONG end, WORD style) {
        CharRun r;
        r.start = start;
        r.end = end;
        r.format.mask = kCharStyleSet | style;
        r.format.style = style;
        r.format.styleMask = style;
        return r;
    };
    text->ReplaceRunsForImport({run(6, 10, kStyleBold), run(11, 17, kStyleItalic)}, {});
    const std::vector<BYTE> rtf = qvshow::rtf::FromText(*text, doc->FontTable(), slide);
    ASSERT_FALSE(rtf.empty());
    std::ofstream(dir / "text.rtf", std::ios::binary).write(reinterpret_cast<const char*>(rtf.data()), std::streamsize(rtf.size()));
    const std::filesystem::path docx = Convert("text.rtf", "docx");
    ASSERT_FALSE(docx.empty()) << "LibreOffice did not read the RTF";
    std::ofstream(dir / "runs.py") << R"py(import sys, docx
for p in docx.Document(sys.argv[1]).paragraphs:
    for r in p.runs:
        if r.text:
            print(repr(r.text), bool(r.bold), bool(r.italic))
)py";
    const std::string runs = Shell("/usr/bin/python3 '" + (dir / "runs.py").string() + "' '" + docx.string() + "'");
    EXPECT_NE(runs.find("'bold' True False"), std::string::npos) << runs;
    EXPECT_NE(runs.find("'italic' False True"), std::string::npos) << runs;
    EXPECT_NE(runs.find("'Plain ' False False"), std::string::npos) << runs;
    // And back: the RTF pastes as the same characters and runs.
    CPText* again = slide->NewObject(202, nullptr)->GetText();
    ASSERT_TRUE(qvshow::rtf::IntoText(*again, rtf, doc->FontTable(), slide));
    EXPECT_EQ(again->GetString().substr(0, 21), u"Plain bold italic end");
}

} // namespace

TEST_F(Clipboard, PasteSpecialOffersTheFormatsAndPastesThePick)
{
    COlePasteSpecialDialog offered;
    CPClipboardIO::AddPasteSpecialFormats(offered);
    std::vector<std::u16string> names;
    for (int i = 0; i < offered.GetEntryCount(); ++i)
        names.emplace_back(offered.GetEntry(i)->lpstrFormatName);
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names[0], u"MS Office Drawing Object");
    EXPECT_EQ(names[1], u"Picture(Enhanced Metafile)");
    EXPECT_EQ(names[4], u"Picture(JPEG)");
    EXPECT_EQ(names[5], u"Embedded Object");
    EXPECT_EQ(offered.GetEntry(0)->fmtetc.cfFormat, CPClipboardIO::DrawingFormat());
    EXPECT_EQ(offered.GetEntry(0)->dwFlags, 512u);
    EXPECT_EQ(offered.GetEntry(8)->fmtetc.cfFormat, CF_UNICODETEXT);

    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    doc->GetSelection()->SelectSlide(slide, CPSelection::kReplace);
    // RTF and Unicode text both on the clipboard: the pick decides which is pasted.
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 from rtf\\par}";
    const std::u16string unicode = u"from unicode";
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 1);
    std::memcpy(GlobalLock(a), rtf.c_str(), rtf.size() + 1);
    GlobalUnlock(a);
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, (unicode.size() + 1) * 2);
    std::memcpy(GlobalLock(b), unicode.c_str(), (unicode.size() + 1) * 2);
    GlobalUnlock(b);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(RegisterClipboardFormatW(u"Rich Text Format"), a);
    SetClipboardData(CF_UNICODETEXT, b);
    CloseClipboard();
    const struct {
        const char16_t* pick; // the dialog's answer: the entry's index; null cancels
        const char16_t* text; // the new box's text; null: nothing pasted
    } cases[] = {
        {u"8", u"from unicode"},
        {u"6", u"from rtf"},
        {u"5", nullptr}, // the embedded-object entry: nothing takes it
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const int before = int(slide->ObjectsInZOrder().size());
        if (c.pick)
            HeadlessScriptSetForTesting({{u"Paste Special", IDOK, {{1, c.pick}}}});
        else
            HeadlessScriptSetForTesting({{u"Paste Special", IDCANCEL, {}}});
        EXPECT_TRUE(doc->OnCmdMsg(57639, CN_COMMAND, nullptr, nullptr));
        const auto objects = slide->ObjectsInZOrder();
        if (!c.text) {
            EXPECT_EQ(int(objects.size()), before) << (c.pick ? "5" : "cancel");
            continue;
        }
        ASSERT_EQ(int(objects.size()), before + 1);
        ASSERT_TRUE(objects.back()->GetText());
        EXPECT_EQ(objects.back()->GetText()->GetString().substr(0, std::u16string(c.text).size()), c.text);
        // The paste is one undo step.
        EXPECT_TRUE(doc->Undo());
        EXPECT_EQ(int(slide->ObjectsInZOrder().size()), before);
    }
    HeadlessScriptSetForTesting({});
}
// A package saved as .ppt looks as it did: its free text stays unbulleted (the filter's own
// default style is bulleted) and a slide under a layout that follows its slide master keeps the
// master's background (the file's masters follow none).
TEST_F(FilterHost, APackageSavedAsPptKeepsPlainTextAndInheritedBackgrounds)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    auto fill = [](const char* rgb) {
        return std::string("<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"") + rgb +
               "\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
    };
    pptxtest::DeckSpec deck;
    deck.masterBackground = fill("FFF2CC");
    deck.layoutBackground = fill("E2F0D9"); // the first layout's own
    deck.moreLayouts = {""};                // the second follows the master
    for (size_t layout : {0u, 1u}) {
        deck.slides.push_back({pptxtest::Shape(2, "", 500000, 500000, 4000000, 800000,
                                               "<a:p><a:r><a:t>Plain words</a:t></a:r></a:p>")});
        deck.slides.back().layout = layout;
    }
    const std::u16string in = Path("in.pptx");
    ASSERT_TRUE(pptxtest::WriteDeck(in, deck));
    Doc doc(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(doc.get(), in).ok);
    const std::u16string out = Path("out.ppt");
    ASSERT_TRUE(doc->OnSaveDocument(out.c_str()));
    Doc back(new CPDoc);
    ASSERT_TRUE(back->OnOpenDocument(out.c_str()));
    ASSERT_EQ(back->Slides()->GetCount(), 2);
    CPSaveToImageManager manager(240, 180);
    ASSERT_TRUE(manager.IsReady());
    const DWORD backgrounds[2] = {0xE2F0D9, 0xFFF2CC};
    for (size_t i = 0; i < 2; ++i) {
        CPSlide* slide = back->Slides()->Elements()[i].get();
        ASSERT_TRUE(manager.RenderSlide(slide));
        EXPECT_EQ(manager.PixelAt(120, 170) & 0xFFFFFFu, backgrounds[i]) << "slide " << i + 1;
        for (CPSlideObject* o : slide->ObjectsInZOrder()) {
            CPText* text = o->GetText();
            ASSERT_TRUE(text);
            const qvshow::formats::StylePair styles = qvshow::formats::SelectTextStyles(slide, back.get(), text->GetTextType());
            CPParaFormat shown;
            if (styles.primary && styles.primary->GetLevelParaFormat(0, shown)) {
                EXPECT_FALSE(shown.bulletFlags & 1) << "slide " << i + 1;
            }
            for (const ParaRun& run : text->ParaRuns())
                EXPECT_FALSE((run.format.mask & kParaBullet) && (run.format.bulletFlags & 1));
        }
    }
}

// A package saved as .ppt keeps the drawings its layouts show from the slide master (a band and a
// text box; not the master's title, the layout has its own), and a layout that hides them still
// hides them: the file's masters follow none.
TEST_F(FilterHost, APackageSavedAsPptKeepsTheDrawingsLayoutsShowFromTheirMaster)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    pptxtest::DeckSpec deck;
    deck.masterTree = "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"band\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                      "<a:xfrm><a:off x=\"0\" y=\"6096000\"/><a:ext cx=\"9144000\" cy=\"762000\"/></a:xfrm>"
                      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"2F5597\"/>"
                      "</a:solidFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>" +
                      pptxtest::Shape(6, "", 127000, 127000, 2540000, 508000, "<a:p><a:r><a:t>Master mark</a:t></a:r></a:p>") +
                      pptxtest::Shape(7, "<p:ph type=\"title\"/>", 457200, 1270000, 8229600, 1143000,
                                      "<a:p><a:r><a:t>Master title</a:t></a:r></a:p>");
    deck.moreLayouts = {"showMasterSp=\"0\""};
    for (size_t layout : {0u, 1u}) {
        deck.slides.push_back({});
        deck.slides.back().layout = layout;
    }
    const std::u16string in = Path("in.pptx");
    ASSERT_TRUE(pptxtest::WriteDeck(in, deck));
    Doc doc(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(doc.get(), in).ok);
    const std::u16string out = Path("out.ppt");
    ASSERT_TRUE(doc->OnSaveDocument(out.c_str()));
    // The document's own layouts are untouched by the save.
    for (const auto& slide : doc->Slides()->Elements()) {
        ASSERT_TRUE(slide->GetMaster());
        EXPECT_EQ(slide->GetMaster()->ObjectsInZOrder().size(), 0u);
    }
    Doc back(new CPDoc);
    ASSERT_TRUE(back->OnOpenDocument(out.c_str()));
    ASSERT_EQ(back->Slides()->GetCount(), 2);
    CPSaveToImageManager manager(240, 180);
    ASSERT_TRUE(manager.IsReady());
    const bool shown[2] = {true, false};
    for (size_t i = 0; i < 2; ++i) {
        CPSlide* slide = back->Slides()->Elements()[i].get();
        ASSERT_TRUE(manager.RenderSlide(slide));
        EXPECT_EQ((manager.PixelAt(120, 170) & 0xFFFFFFu) == 0x2F5597u, shown[i]) << "slide " << i + 1;
        CPSlide* layout = slide->GetMaster();
        ASSERT_TRUE(layout);
        int marks = 0, titles = 0;
        for (CPSlideObject* o : layout->ObjectsInZOrder())
            if (o->GetText()) {
                marks += o->GetText()->GetString().starts_with(u"Master mark");
                titles += o->GetText()->GetString().starts_with(u"Master title");
            }
        EXPECT_EQ(marks, shown[i] ? 1 : 0) << "slide " << i + 1;
        EXPECT_EQ(titles, 0) << "slide " << i + 1;
    }
    // LibreOffice shows the master's text on the first slide only.
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/pdftotext"))
        return;
    const std::filesystem::path pdf = Convert("out.ppt", "pdf");
    ASSERT_FALSE(pdf.empty()) << "LibreOffice did not open our .ppt";
    for (int page = 1; page <= 2; ++page) {
        const std::string text = Shell("/usr/bin/pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                       " '" + pdf.string() + "' -");
        EXPECT_EQ(text.find("Master mark") != std::string::npos, page == 1) << "page " << page << ":\n" << text;
        EXPECT_EQ(text.find("Master title"), std::string::npos) << "page " << page << ":\n" << text;
    }
}

namespace {
struct PromptSeen {
    UINT title = 0;
    DWORD flags = 0;
    BOOL open = TRUE;
    std::u16string proposed;
};
PromptSeen g_prompt;
std::u16string g_answer;
BOOL AnswerPrompt(CString& path, UINT titleId, DWORD flags, BOOL open, int*)
{
    g_prompt = {titleId, flags, open, std::u16string(path.GetString())};
    if (g_answer.empty())
        return FALSE;
    path = g_answer.c_str();
    return TRUE;
}
} // namespace

TEST_F(FilterHost, SaveAsAsksTheProgramsPromptAndSavesWhereItAnswers)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    const struct {
        BOOL replace;
        bool answered;
        UINT title;
        bool renamed;
    } cases[] = {
        {TRUE, true, 61441, true},   // Save As: the presentation takes the new name
        {FALSE, true, 61444, false}, // Save Copy As: the copy is written, the name stays
        {TRUE, false, 61441, false}, // cancelled: nothing is written
    };
    CPDoc::SetPromptFileName(AnswerPrompt);
    const std::u16string named = Path("named.ppt");
    {
        Doc deck = MakeDeck();
        ASSERT_TRUE(deck->OnSaveDocument(named.c_str()));
    }
    const auto namedSize = std::filesystem::file_size(Narrow(named));
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const std::u16string target = Path("saved" + std::to_string(n++) + ".ppt");
        g_answer = c.answered ? target : std::u16string();
        Doc doc(new CPDoc);
        ASSERT_TRUE(doc->OnOpenDocument(named.c_str()));
        doc->SetPathName(named.c_str(), FALSE);
        EXPECT_EQ(doc->DoSave(nullptr, c.replace), c.answered ? TRUE : FALSE);
        EXPECT_EQ(g_prompt.title, c.title);
        EXPECT_EQ(g_prompt.flags, 0x8806u);
        EXPECT_FALSE(g_prompt.open);
        // Path names are kept in the system's form: compared by their last part.
        auto last = [](std::u16string_view path) { return path.substr(path.find_last_of(u"\\/") + 1); };
        EXPECT_EQ(last(g_prompt.proposed), last(named)) << "the prompt proposes the presentation's path";
        EXPECT_EQ(std::filesystem::exists(Narrow(target)), c.answered);
        EXPECT_EQ(last(doc->GetPathName().GetString()), last(c.renamed ? target : named));
        EXPECT_EQ(std::filesystem::file_size(Narrow(named)), namedSize) << "the opened file is left alone";
    }
    CPDoc::SetPromptFileName(nullptr);
}

// The hyperlinks and actions of shapes and texts go into a .ppt as its hyperlink list and
// interactive records, and come back from it: a package's shape and run hyperlinks and a jump to
// the next slide and a jump to the second slide, saved as .ppt, opened, saved again and saved as
// a package. (A .ppt save left them all out without a word.)
TEST_F(FilterHost, HyperlinksAndActionsGoIntoAPptAndComeBack)
{
    if (!HaveFilter())
        GTEST_SKIP() << "the filter module pptconv is not built";
    const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
    const std::u16string web = u"http://host/page.html", share = u"\\\\host\\share\\deck.pptx";
    auto shape = [](int id, const std::string& link, const std::string& runLink, long y) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"s\">" + link +
               "</p:cNvPr><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"254000\" y=\"" + std::to_string(y) +
               "\"/><a:ext cx=\"2540000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
               "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\"/><a:t>see </a:t></a:r><a:r>"
               "<a:rPr lang=\"en-US\">" + runLink + "</a:rPr><a:t>the site</a:t></a:r><a:r><a:rPr lang=\"en-US\"/>"
               "<a:t> now</a:t></a:r></a:p></p:txBody></p:sp>";
    };
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shape(4, "<a:hlinkClick r:id=\"rId2\"/>", "<a:hlinkClick r:id=\"rId3\"/>", 254000) +
                           shape(5, "<a:hlinkClick r:id=\"\" action=\"ppaction://hlinkshowjump?jump=nextslide\"/>", "",
                                 1270000) +
                           shape(6, "<a:hlinkClick r:id=\"rId4\" action=\"ppaction://hlinksldjump\"/>", "", 2286000)});
    deck.slides.push_back({""});
    deck.extras.push_back({web, u"", rel, "", 0});
    deck.extras.push_back({share, u"", rel, "", 0});
    deck.extras.push_back({u"/ppt/slides/slide2.xml", u"application/xml",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide", "", 0});
    const std::u16string in = Path("in.pptx");
    ASSERT_TRUE(pptxtest::WriteDeck(in, deck));
    Doc doc(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(doc.get(), in).ok);

    // What a deck holds: per object, its own links and its text's, as (start, end, target, action,
    // the place of the slide it jumps to from 1, 0 for none).
    using Seen = std::vector<std::tuple<int, int, std::u16string, std::u16string, int>>;
    auto seen = [](CPDoc* d) {
        Seen out;
        auto place = [&](const CPClickLink& l) { return l.slideId ? d->Slides()->IndexOfId(int(l.slideId)) + 1 : 0; };
        for (CPSlideObject* o : d->Slides()->GetFirst()->ObjectsInZOrder()) {
            for (const CPClickLink& l : o->ClickLinks())
                out.emplace_back(-1, -1, l.target, l.action, place(l));
            if (const CPText* t = o->GetText())
                for (const CPTextClickLink& l : t->ClickLinks())
                    out.emplace_back(l.start, l.end, l.link.target, l.link.action, place(l.link));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const Seen expected{{-1, -1, u"", u"ppaction://hlinkshowjump?jump=nextslide", 0},
                        {-1, -1, u"", u"ppaction://hlinksldjump", 2},
                        {-1, -1, web, u"", 0},
                        {4, 12, share, u"", 0}};
    ASSERT_EQ(seen(doc.get()), expected);

    // The document stream names both targets.
    auto stream = [](const std::u16string& file) {
        std::string bytes;
        IStorage* stg = nullptr;
        IStream* s = nullptr;
        if (SUCCEEDED(StgOpenStorage(file.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)) &&
            SUCCEEDED(stg->OpenStream(u"PowerPoint Document", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s))) {
            char buf[4096];
            ULONG got = 0;
            while (SUCCEEDED(s->Read(buf, sizeof buf, &got)) && got)
                bytes.append(buf, got);
        }
        if (s)
            s->Release();
        if (stg)
            stg->Release();
        return bytes;
    };
    auto utf16 = [](const std::u16string& s) {
        std::string out;
        for (char16_t c : s)
            out += char(c & 0xFF), out += char(c >> 8);
        return out;
    };
    const std::u16string first = Path("first.ppt"), second = Path("second.ppt"), package = Path("back.pptx");
    ASSERT_TRUE(doc->OnSaveDocument(first.c_str()));
    EXPECT_TRUE(g_messages.empty());
    const std::string records = stream(first);
    EXPECT_NE(records.find(utf16(web)), std::string::npos);
    EXPECT_NE(records.find(utf16(share)), std::string::npos);
    // The jump names the second slide by its id and place.
    EXPECT_NE(records.find(utf16(u"257,2,")), std::string::npos);

    Doc opened(new CPDoc);
    ASSERT_TRUE(opened->OnOpenDocument(first.c_str()));
    EXPECT_EQ(seen(opened.get()), expected);
    ASSERT_TRUE(opened->OnSaveDocument(second.c_str()));
    Doc again(new CPDoc);
    ASSERT_TRUE(again->OnOpenDocument(second.c_str()));
    EXPECT_EQ(seen(again.get()), expected);

    // And as a package again: the targets as they were.
    ASSERT_TRUE(msoxie::save_presentation(again.get(), package).ok);
    Doc last(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(last.get(), package).ok);
    EXPECT_EQ(seen(last.get()), expected);
}
