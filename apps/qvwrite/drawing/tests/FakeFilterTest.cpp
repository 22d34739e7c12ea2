// A stand-in for the outside Word filter: it reads a small document description of its own,
// builds the word processor's document through the filter site as a filter does (styles,
// paragraphs, a nested table, a frame, a link, the contents and a drawing), then walks the
// document back out through the site's read operations into the same description. What goes
// in must come out.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DrItem.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/fields/Field.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "libs/qvow/sty/StyleManager.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/CString.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---- the filter's own document description ----
struct FakeRun {
    std::u16string text;
    bool bold = false;
};

struct FakeLink {
    // Offsets into the paragraph's joined run text, with end one past the last linked character.
    LONG start = 0, end = 0;
    std::u16string url;
};

// Declared ahead because cells and tables refer to each other: a cell can hold a shared_ptr to the
// incomplete type, while a table holds its cells by value.
struct FakeTable;

// A cell has either text or a nested table. The import takes the nested table when there is one
// and ignores the text, so a cell with both would not come back the same.
struct FakeCell {
    INT width = 0; // twips
    std::u16string text;
    std::shared_ptr<FakeTable> nested;
};

struct FakeTable {
    std::vector<std::vector<FakeCell>> rows;
};

// A paragraph with a table stands for the table alone: the import and the dump pass over its runs,
// style and links.
struct FakeParagraph {
    std::vector<FakeRun> runs;
    std::u16string style; // a heading style, or empty
    std::vector<FakeLink> links;
    std::shared_ptr<FakeTable> table;
    bool contents = false; // the table of contents stands here
};

struct FakeFrame {
    LONG x = 0, y = 0, width = 0, height = 0; // twips against the text area
    std::u16string text;
};

struct FakeDrawing {
    INT type = 0;
    INT wrap = 0;
    INT left = 0, top = 0, width = 0, height = 0; // millimetres
};

// The styles are input for the import only; the dump leaves them out, and the export does not fill
// them.
struct FakeDocument {
    std::vector<std::u16string> styles;
    std::vector<FakeFrame> frames;
    std::vector<FakeParagraph> body;
    std::vector<FakeDrawing> drawings;
};

// Keeps ASCII and turns any other UTF-16 unit into '?', so two texts that differ only in such
// characters would dump alike. The sample therefore keeps to ASCII.
std::string Utf8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Writes a row on one line and then the tables nested in it, two blanks further in. The sample's
// first row gives "row [1440 'a1'] [2880 '' nested]", followed by the inner table's row.
void DumpTable(std::ostringstream& o, const FakeTable& t, const std::string& indent)
{
    for (const auto& row : t.rows) {
        o << indent << "row";
        for (const FakeCell& c : row)
            o << " [" << c.width << " '" << Utf8(c.text) << "'" << (c.nested ? " nested" : "") << "]";
        o << "\n";
        for (const FakeCell& c : row)
            if (c.nested)
                DumpTable(o, *c.nested, indent + "  ");
    }
}

// The description as text, bold ranges merged, so that two descriptions compare readably.
std::string Dump(const FakeDocument& d)
{
    std::ostringstream o;
    for (const auto& f : d.frames)
        o << "frame " << f.x << "," << f.y << " " << f.width << "x" << f.height << " '" << Utf8(f.text) << "'\n";
    for (const auto& p : d.body) {
        if (p.contents)
            o << "contents\n";
        if (p.table) {
            o << "table\n";
            DumpTable(o, *p.table, "  ");
            continue;
        }
        std::u16string text;
        std::vector<std::pair<size_t, size_t>> bold;
        for (const FakeRun& r : p.runs) {
            // Run boundaries need not survive the round trip, so touching bold runs are joined:
            // 0-3 and 3-5 become 0-5. Empty bold runs are passed over, as they would add a range
            // of no length. In the sample "bold words" follows 12 plain characters and gives
            // 12-22.
            if (r.bold && !r.text.empty()) {
                if (!bold.empty() && bold.back().second == text.size())
                    bold.back().second += r.text.size();
                else
                    bold.emplace_back(text.size(), text.size() + r.text.size());
            }
            text += r.text;
        }
        o << "para '" << Utf8(text) << "'";
        if (!p.style.empty())
            o << " style " << Utf8(p.style);
        for (const auto& b : bold)
            o << " bold " << b.first << "-" << b.second;
        for (const auto& l : p.links)
            o << " link " << l.start << "-" << l.end << " " << Utf8(l.url);
        o << "\n";
    }
    for (const auto& g : d.drawings)
        o << "drawing " << g.type << " wrap " << g.wrap << " at " << g.left << "," << g.top << " " << g.width << "x"
          << g.height << "\n";
    return o.str();
}

// Lets a unique_ptr hold one COM reference. unique_ptr does not call its deleter for null, so no
// check is needed here.
struct Releaser {
    void operator()(IUnknown* p) const { p->Release(); }
};
template <class I>
using Ptr = std::unique_ptr<I, Releaser>;

// Owns a BSTR for the length of a call. Used as a temporary argument, it lives until the full
// expression ends, so the string is valid throughout the call and freed right after. Copying is
// disabled because two owners would free the same string twice.
class Bstr {
public:
    explicit Bstr(const std::u16string& s) : m_b(SysAllocStringLen(s.data(), UINT(s.size()))) {}
    ~Bstr() { SysFreeString(m_b); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return m_b; }

private:
    BSTR m_b;
};

// Takes over a string handed out by the site: copies it by its stored length, then frees it. Null
// gives an empty text. The caller must not use the BSTR afterwards.
std::u16string Take(BSTR b)
{
    std::u16string s(b ? b : u"", b ? SysStringLen(b) : 0);
    SysFreeString(b);
    return s;
}

// Makes an object through one of the site's class factories, chosen by a pointer to the getter.
// The factory reference is released at once; the object's own reference passes to the returned
// Ptr, which is empty when the getter gives no factory.
template <class I>
Ptr<I> Create(CQVWordImpExSite& site, HRESULT (CQVWordImpExSite::*getFactory)(IClassFactory**))
{
    IClassFactory* f = nullptr;
    (site.*getFactory)(&f);
    I* object = nullptr;
    if (f) {
        f->CreateInstance(nullptr, qvcom::uuid_of<I>(), reinterpret_cast<void**>(&object));
        f->Release();
    }
    return Ptr<I>(object);
}

// ---- the filter ----
class FakeWordFilter {
public:
    explicit FakeWordFilter(CQVWordImpExSite& site) : m_site(site) {}

    // The order matters, because added text goes to whichever part of the document is active:
    // styles first so that paragraphs can name them, then the frames, then the body, then the
    // drawings. An ASSERT leaves only the function it stands in, which must return void, so the
    // caller has to ask for a fatal failure itself.
    void Import(const FakeDocument& d)
    {
        ASSERT_EQ(m_site.StartImport(), S_OK);
        for (const auto& name : d.styles) {
            auto font = Create<IQVTextFontStyle>(m_site, &CQVWordImpExSite::GetTextFontStyleFactory);
            auto para = Create<IQVParagraphStyle>(m_site, &CQVWordImpExSite::GetParagraphStyleFactory);
            ASSERT_EQ(m_site.ImportStyle(Bstr(name), font.get(), para.get()), S_OK);
        }
        for (const auto& f : d.frames) {
            auto frame = Create<IQVFlyFrame>(m_site, &CQVWordImpExSite::GetFlyFrameFactory);
            frame->SetSize(f.width, f.height, WIE_ATT_FIX_SIZE);
            // No alignment is asked for, so the x and y given here are the position, counted from
            // the text area.
            frame->SetHoriOrient(f.x, WIE_HORI_NONE, WIE_PRTAREA);
            frame->SetVertOrient(f.y, WIE_VERT_NONE, WIE_PRTAREA);
            frame->SetTextWrapping(WIE_SURROUND_PARALLEL);
            ASSERT_EQ(m_site.AddFlyFrame(frame.get()), S_OK);
            // After AddFlyFrame the text goes into the frame; the part is ended and its parent
            // made active before the next frame or the body.
            m_site.AddText(Bstr(f.text));
            m_site.EndDocumentPart();
            ASSERT_EQ(m_site.ActivateParentDocPart(), S_OK);
        }
        m_site.BeginBody();
        for (const auto& p : d.body) {
            // Marked before any of the paragraph's text is added, so the contents stand in front
            // of it.
            if (p.contents)
                m_site.AddTOCBeginningPos();
            if (p.table) {
                ImportTable(*p.table);
                continue;
            }
            m_site.SetStyleToText(Bstr(p.style.empty() ? std::u16string(u"Normal") : p.style));
            for (const FakeRun& r : p.runs) {
                auto font = Create<IQVTextFontStyle>(m_site, &CQVWordImpExSite::GetTextFontStyleFactory);
                // The site is given the font before the text it applies to. 700 and 400 are the
                // usual weights for bold and normal; the export reads 700 and above as bold.
                font->SetBold(r.bold ? 700 : 400);
                m_site.SetFontStyle(font.get());
                m_site.AddText(Bstr(r.text));
            }
            std::u16string text;
            for (const FakeRun& r : p.runs)
                text += r.text;
            // Links can be set only now: the call works on the last paragraph, so its text must be
            // in place and the paragraph mark, which starts a new one, must not yet be added.
            for (const FakeLink& l : p.links)
                ASSERT_EQ(m_site.MakeHyperlinkInLastPara(
                              Bstr(l.url), Bstr(text.substr(size_t(l.start), size_t(l.end - l.start))), l.start, l.end),
                          S_OK);
            m_site.AddText(Bstr(u"\r"));
        }
        for (const auto& g : d.drawings) {
            CQVDrItem item;
            item.SetType(g.type);
            // The item counts twips × 32 / 181 as 0.1 mm.
            auto twips = [](INT mm) { return mm * 10 * 181 / 32; };
            // The rectangle carries the size alone, from the origin; the place on the page goes
            // into the anchor below. 25 mm gives 250 × 181 / 32 = 1414 after cutting the fraction.
            item.SetBoundRect(0, 0, twips(g.width), twips(g.height));
            WIE_AnchorInfo a;
            a.nSurrtype = g.wrap;
            a.sHOrient.nRelation = WIE_REL_PAGE;
            a.sHOrient.nPos = twips(g.left);
            a.sVOrient.nRelation = WIE_REL_PAGE;
            a.sVOrient.nPos = twips(g.top);
            item.SetAnchorInfo(a);
            ASSERT_EQ(m_site.AddDrItem(&item), S_OK);
        }
        ASSERT_EQ(m_site.EndImport(), S_OK);
    }

    // Reads the document back in the shape the import was given. It returns a value, so it checks
    // with EXPECT, as an ASSERT could not return from it.
    FakeDocument Export()
    {
        FakeDocument d;
        INT frames = 0;
        m_site.GetFrameCount(&frames);
        for (int i = 0; i < frames; ++i) {
            IQVFlyFrame* raw = nullptr;
            EXPECT_EQ(m_site.GetFrame(i, &raw), S_OK);
            // The frame arrives with a reference to give back, and the Ptr does so at the end of
            // the pass.
            Ptr<IQVFlyFrame> frame(raw);
            FakeFrame f;
            frame->GetSize(&f.width, &f.height, nullptr);
            frame->GetHoriOrient(&f.x, nullptr, nullptr);
            frame->GetVertOrient(&f.y, nullptr, nullptr);
            // Makes the frame the active part, so that paragraph 0 below is the frame's text and
            // not the body's.
            EXPECT_EQ(m_site.BeginFrame(i), S_OK);
            f.text = ParagraphText(0);
            d.frames.push_back(f);
        }
        // Back to the body, since the paragraph count and the paragraph calls that follow refer to
        // the active part.
        m_site.BeginBody();
        INT count = 0;
        m_site.GetNumParagraphs(&count);
        // Remembers that generated contents were passed. It stays set until a paragraph that is
        // kept takes the contents mark, which is how the mark returns to the paragraph following
        // the contents.
        bool contentsSeen = false;
        for (int i = 0; i < count; ++i) {
            FakeParagraph p;
            INT fields = 0;
            BSTR text = nullptr;
            m_site.GetParagraphText(i, &text, &fields);
            const std::u16string all = Take(text);
            bool entry = false;
            // Links show their text where the exchange counts no position.
            std::vector<std::pair<LONG, LONG>> shown;
            for (LONG n = 0; n < fields; ++n) {
                LONG pos = 0, kind = 0;
                void* data = nullptr;
                EXPECT_EQ(m_site.GetParagraphField(i, n, &pos, &kind, &data), S_OK);
                if (kind == GField::Table) {
                    // The field's data depends on its kind: here an interface to release, below a
                    // block holding a string, where string and block are freed separately.
                    Ptr<IQVTable> table(static_cast<IQVTable*>(data));
                    if (table)
                        p.table = ExportTable(table.get());
                } else if (kind == GField::Cell || kind == GField::TOCEntry) {
                    auto* link = static_cast<WIE_LinkFieldData*>(data);
                    if (kind == GField::Cell) {
                        p.links.push_back(FakeLink{pos, pos + link->nLength, Take(link->bstrText)});
                        shown.emplace_back(pos, link->nLength);
                    }
                    else
                        SysFreeString(link->bstrText);
                    CoTaskMemFree(link);
                    entry = entry || kind == GField::TOCEntry;
                }
            }
            // The generated contents stand for the place the filter marked.
            if (entry) {
                contentsSeen = true;
                continue;
            }
            if (contentsSeen && !d.body.empty() && all.empty() && !p.table)
                continue; // the contents object's own paragraph
            if (contentsSeen) {
                p.contents = true;
                contentsSeen = false;
            }
            // Kept without runs or style, as the description has it for a table; a pending
            // contents mark has already been set on it.
            if (p.table) {
                d.body.push_back(p);
                continue;
            }
            // The contents field ends the body; the filter's last paragraph mark leaves one more.
            if (i == count - 1 && all.empty() && fields == 0)
                break;
            // Turns a position of the exchange into one in the text by adding the length of the
            // links that start before it. With the sample's link at 4, 12 characters long,
            // position 4 stays 4 and position 5 becomes 17.
            auto inText = [&](LONG x) {
                LONG at = x;
                for (const auto& [pos, length] : shown)
                    if (pos < x)
                        at += length;
                return size_t(std::max<LONG>(0, at));
            };
            LONG runs = 0;
            m_site.GetParagraphNumDifferentFontStyles(i, &runs);
            for (LONG r = 0; r < runs; ++r) {
                LONG from = 0, to = 0;
                IQVTextFontStyle* fs = nullptr;
                if (m_site.GetParagraphFontStyle(i, r, &from, &to, &fs) != S_OK || !fs)
                    continue;
                LONG weight = 0;
                fs->GetWeight(&weight);
                fs->Release();
                // Ranges are cut to the text's length, and one that is empty after this is
                // dropped, so substr stays within the text.
                const size_t a = std::min(inText(from), all.size()), b = std::min(inText(to), all.size());
                if (a < b)
                    p.runs.push_back(FakeRun{all.substr(a, b - a), weight >= 700});
            }
            // Text for which no usable font range was reported is kept as one plain run, so it
            // still takes part in the comparison.
            if (p.runs.empty() && !all.empty())
                p.runs.push_back(FakeRun{all, false});
            BSTR bookmark = nullptr;
            if (m_site.GetParaBookmarkName(i, &bookmark) == S_OK) {
                const std::u16string name = Take(bookmark);
                // The last character of the bookmark name is taken as the level, so this works for
                // levels of one digit. A paragraph without such a name keeps an empty style, which
                // is also how the description writes "Normal".
                p.style = u"Heading " + name.substr(name.size() - 1);
            }
            d.body.push_back(p);
        }
        INT drawings = 0;
        m_site.GetDrawingCount(&drawings);
        for (int i = 0; i < drawings; ++i) {
            std::unique_ptr<CQVDrItem> item;
            EXPECT_EQ(m_site.GetDrawing(i, &item), S_OK);
            FakeDrawing g;
            item->GetType(&g.type);
            item->GetWrapMode(&g.wrap);
            INT b[4] = {};
            item->GetBoundRect(&b[0], &b[1], &b[2], &b[3]);
            // Rounds tenths to whole millimetres, which makes up for the fraction lost on the way
            // in: 25 mm went in as 1414 twips, 1414 × 32 / 181 is 249.98, and even cut to 249 it
            // gives (249 + 5) / 10 = 25.
            auto mm = [](INT tenths) { return (tenths + 5) / 10; };
            g.left = mm(b[0]);
            g.top = mm(b[1]);
            // The rectangle is read as left, top, right, bottom, so the size is a difference of
            // edges.
            g.width = mm(b[2] - b[0]);
            g.height = mm(b[3] - b[1]);
            d.drawings.push_back(g);
        }
        return d;
    }

private:
    // Works in two passes: the rows with their cell widths describe the table, then the cells are
    // filled. A nested table is imported by the same function while its outer cell is active, and
    // it makes that cell's part active again before returning.
    void ImportTable(const FakeTable& t)
    {
        auto table = Create<IQVTable>(m_site, &CQVWordImpExSite::GetTableFactory);
        for (const auto& row : t.rows) {
            std::vector<WIE_TableCellData_Import> cells;
            for (const FakeCell& c : row) {
                WIE_TableCellData_Import cell;
                cell.nWidth = c.width;
                cells.push_back(cell);
            }
            WIE_TableRowData_Import r;
            r.nCells = INT(cells.size());
            r.nHeight = 0;
            // Points into the local vector, which must therefore stay unchanged until AddRow has
            // returned.
            r.pCells = cells.data();
            ASSERT_EQ(table->AddRow(&r), S_OK);
        }
        ASSERT_EQ(m_site.AddTable(table.get()), S_OK);
        for (const auto& row : t.rows)
            for (const FakeCell& c : row) {
                // No cell number is passed; successive calls step through the table, so the cells
                // must be visited in the order in which the rows were added.
                ASSERT_EQ(m_site.BeginTableCell(table.get(), 1), S_OK);
                if (c.nested)
                    ImportTable(*c.nested);
                else
                    m_site.AddText(Bstr(c.text));
            }
        ASSERT_EQ(m_site.ActivateParentDocPart(), S_OK);
        ASSERT_EQ(m_site.EndTable(table.get()), S_OK);
    }

    // Mirrors the import: first the grid of widths, then the contents, cell by cell. It changes
    // the active part, and goes back to the parent before it returns.
    std::shared_ptr<FakeTable> ExportTable(IQVTable* table)
    {
        auto t = std::make_shared<FakeTable>();
        WIE_TableData_Export data;
        EXPECT_EQ(table->GetTableData(&data), S_OK);
        for (int r = 0; r < data.nRows; ++r) {
            t->rows.emplace_back();
            for (int c = 0; c < data.pRows[r].nCells; ++c)
                t->rows.back().push_back(FakeCell{data.pRows[r].pCells[c].nWidth, {}, nullptr});
            // The cell array of a row is freed before the row array, because the pointer to it is
            // stored there.
            CoTaskMemFree(data.pRows[r].pCells);
        }
        CoTaskMemFree(data.pRows);
        // Each cell's text, through the cell's body.
        for (auto& row : t->rows)
            for (FakeCell& c : row) {
                EXPECT_EQ(m_site.BeginTableCell(table, 1), S_OK);
                LONG kind = 0;
                void* nested = nullptr;
                // A cell counts as nested when the first field of its first paragraph is a table.
                // The position is of no interest, hence the null. Otherwise the first paragraph
                // alone is taken as the cell's text.
                if (m_site.GetParagraphField(0, 0, nullptr, &kind, &nested) == S_OK && kind == GField::Table) {
                    Ptr<IQVTable> inner(static_cast<IQVTable*>(nested));
                    c.nested = ExportTable(inner.get());
                } else {
                    c.text = ParagraphText(0);
                }
            }
        table->Deselect();
        m_site.ActivateParentDocPart();
        return t;
    }

    // Reads from the active part, so a frame or cell must have been begun before. A call that sets
    // no string gives an empty text.
    std::u16string ParagraphText(int n)
    {
        BSTR b = nullptr;
        m_site.GetParagraphText(n, &b, nullptr);
        return Take(b);
    }

    CQVWordImpExSite& m_site;
};

// The heading styles carry their language names, as the bookmark names look them up.
BOOL HeadingStrings(HINSTANCE, UINT id, std::u16string& out)
{
    if (id == 23418) { // field items take their names from it
        out = u"Field";
        return TRUE;
    }
    // Three consecutive ids give the three heading names: 14785 is one past the first, so it gives
    // '1' + 1 and the name "(M) Heading 2".
    if (id >= 14784 && id <= 14786) {
        out = u"(M) Heading " + std::u16string(1, char16_t(u'1' + (id - 14784)));
        return TRUE;
    }
    // Other ids get "#" and their number, so that a lookup succeeds and different ids give
    // different names.
    const std::string digits = std::to_string(id);
    out = u"#" + std::u16string(digits.begin(), digits.end());
    return TRUE;
}

class FakeFilter : public qvwtest::DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        if (IsSkipped())
            return;
        // Installed before the document is created, so that strings loaded while the document and
        // its styles are set up come from this function.
        qvmfc::SetStringLoader(HeadingStrings);
        // Link cells are items of the field control server, registered here from its module.
        if (!qvcoretest::RegisterFieldControl(cookie))
            GTEST_SKIP() << "the field control server is missing";
        doc = new CWDocument;
        ASSERT_EQ(qvo::sty::setup(doc->context), qvo::ok);
        site = std::make_unique<CQVWordImpExSite>();
        ASSERT_EQ(site->SetWDocument(doc), S_OK);
    }
    void TearDown() override
    {
        // The site was given the document, so it goes first, then the document, and the class
        // registration last. The checks cover a setup that stopped early.
        site.reset();
        if (doc)
            doc->OnCloseDocument();
        if (cookie)
            CoRevokeClassObject(cookie);
        DrawingTest::TearDown();
    }
    DWORD cookie = 0;
    CWDocument* doc = nullptr;
    std::unique_ptr<CQVWordImpExSite> site;
};

// Builds the smallest document that has one of each thing the filter handles, including bold in
// mid-paragraph, a table within a table, and contents placed before the last paragraph.
FakeDocument Sample()
{
    FakeDocument d;
    d.styles = {u"Normal", u"Heading 1", u"Heading 2"};
    d.frames.push_back(FakeFrame{1440, 720, 2880, 1440, u"Text of the frame"});

    FakeParagraph first;
    first.runs = {{u"A report", false}};
    d.body.push_back(first);

    FakeParagraph title;
    title.style = u"Heading 1";
    title.runs = {{u"Introduction", false}};
    d.body.push_back(title);

    FakeParagraph plain;
    plain.runs = {{u"Plain text, ", false}, {u"bold words", true}, {u" and more.", false}};
    d.body.push_back(plain);

    FakeParagraph link;
    link.runs = {{u"See example site now.", false}};
    // "See " takes 4 characters and "example site" 12, hence 4 to 16.
    link.links.push_back(FakeLink{4, 16, u"https://example.org/"});
    d.body.push_back(link);

    auto inner = std::make_shared<FakeTable>();
    inner->rows = {{{720, u"i1", nullptr}, {720, u"i2", nullptr}}};
    auto table = std::make_shared<FakeTable>();
    // The cell holding the inner table has an empty text, as a cell gives back one or the other.
    // The inner widths, 720 + 720, fit in its 2880.
    table->rows = {{{1440, u"a1", nullptr}, {2880, u"", inner}}, {{1440, u"b1", nullptr}, {2880, u"b2", nullptr}}};
    FakeParagraph tableParagraph;
    tableParagraph.table = table;
    d.body.push_back(tableParagraph);

    FakeParagraph second;
    second.style = u"Heading 2";
    second.contents = false;
    second.runs = {{u"Details", false}};
    d.body.push_back(second);

    FakeParagraph last;
    last.contents = true;
    last.runs = {{u"The end.", false}};
    d.body.push_back(last);

    d.drawings.push_back(FakeDrawing{3, 1, 50, 25, 25, 25});
    return d;
}

TEST_F(FakeFilter, ExportEqualsImport)
{
    const FakeDocument in = Sample();
    FakeWordFilter filter(*site);
    filter.Import(in);
    // A failed ASSERT ends only the function it is in, so without this check the export would run
    // on a half-built document.
    if (HasFatalFailure())
        return;
    const FakeDocument out = filter.Export();
    // Comparing the dumps as text makes a mismatch show up as readable lines and ignores how plain
    // text was split into runs.
    EXPECT_EQ(Dump(out), Dump(in));
}

} // namespace
