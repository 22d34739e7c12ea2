// Measuring, breaking and drawing inline fields, alone and on a printed page.
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/PageNum.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"

#include <cstdlib>
#include <string>

namespace {

// A field with a fixed text and a chosen kind.
class TextField : public GField {
public:
    TextField(CTextBody* body, std::u16string text, BYTE kind = Plain) : GField(body, 0), m_text(std::move(text))
    {
        m_nKind = kind;
    }
    const char16_t* GetText(int) override { return m_text.c_str(); }
    std::u16string m_text;
};

BOOL NumberStrings(HINSTANCE instance, UINT id, std::u16string& out)
{
    if (id != 14840)
        return qvwtest::IdStrings(instance, id, out);
    out = u"%d";
    return TRUE;
}

class FieldDraw : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        qvmfc::SetStringLoader(NumberStrings);
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // A white 96-dpi bitmap the size of an A4 page.
    struct Canvas {
        Canvas()
        {
            dc = CreateCompatibleDC(nullptr);
            bitmap = CreateCompatibleBitmap(GetDC(nullptr), 794, 1123);
            old = SelectObject(dc, bitmap);
            RECT all{0, 0, 794, 1123};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
        ~Canvas()
        {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        int Count(COLORREF colour, int left, int top, int right, int bottom) const
        {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    n += GetPixel(dc, x, y) == colour;
            return n;
        }
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
    };
    // Puts a field after "ab" of the main body's text.
    GField* Place(GField* field)
    {
        body->InsertText(0, u"ab cd", nullptr, FALSE);
        field->SetPos(2);
        body->InsertField(field, FALSE);
        return field;
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace

TEST_F(FieldDraw, MeasureTakesTheFormatAtThePositionAndTheLayoutUsesIt)
{
    GField* f = Place(new TextField(body, u"wide field text"));
    SIZE size{};
    int ascent = 0;
    const SIZE r = f->Measure(size, nullptr, ascent, 0);
    EXPECT_EQ(r.cx, size.cx);
    EXPECT_GT(size.cx, 100);
    EXPECT_GT(size.cy, 0);
    EXPECT_GT(ascent, 0);
    EXPECT_LE(ascent, size.cy);
    // The text engine counts the field's width in its line.
    const SIZE span = body->MeasureSpan(f->m_nPos, f->m_nPos + 1, TRUE, nullptr, nullptr, -1);
    EXPECT_EQ(span.cx, size.cx);
    // A larger format gives a wider field; an empty text none.
    GFontStyle big;
    big.SetSize(body->GetFontStyleAt(f->m_nPos).m_nSize * 2);
    body->ApplyFontStyle(f->m_nPos, f->m_nPos + 1, big);
    SIZE bigger{};
    f->Measure(bigger, nullptr, ascent, 0);
    EXPECT_GT(bigger.cx, size.cx * 3 / 2);
    static_cast<TextField*>(f)->m_text.clear();
    f->Measure(size, nullptr, ascent, 0);
    EXPECT_EQ(size.cx, 0);
}

// A field's text stands on the line as the run's text beside it does: it takes the ascent of the
// font it is measured in, so a line holding a page number is no deeper than its text. Carlito's
// outline ascent is 0.75 em against the 0.95 em its text stands on: with that ascent, the
// field reached a fifth of an em below the text and its line grew by it.
TEST_F(FieldDraw, AFieldStandsOnTheLineAsItsTextDoes)
{
    if (std::system("fc-list | grep -q Carlito") != 0)
        GTEST_SKIP() << "the Carlito font is not installed";
    GField* f = Place(new TextField(body, u"12"));
    GFontStyle face;
    face.SetFaceName(u"Carlito");
    body->ApplyFontStyle(0, body->GetTextLength() - 3, face);
    SIZE size{};
    int ascent = 0;
    f->Measure(size, nullptr, ascent, 0);
    int textAscent = 0;
    const SIZE text = body->MeasureSpan(0, 2, FALSE, &textAscent, nullptr, -1);
    EXPECT_NEAR(ascent, textAscent, 1);
    EXPECT_NEAR(size.cy - ascent, text.cy - textAscent, 1);
    // The line with the field is as high as one of text alone.
    const SIZE withField = body->MeasureSpan(0, 4, FALSE, nullptr, nullptr, -1);
    EXPECT_NEAR(withField.cy, text.cy, 1);
}

TEST_F(FieldDraw, FindBreakFitsBlanksAndWords)
{
    TextField f(nullptr, u"");
    auto widthOf = [&](std::u16string text) {
        f.m_text = std::move(text);
        SIZE size{};
        int ascent = 0;
        return f.Measure(size, nullptr, ascent, 0).cx;
    };
    const int word = widthOf(u"aaaaaaaaaa");
    const int words = widthOf(u"aaaa aaaaa");
    struct Case {
        const char16_t* text;
        int width;
        int start;
        BOOL inWord;
        int expected;
    } cases[] = {
        {u"aaaaaaaaaa", word, 0, TRUE, 0},          // fits whole
        {u"aaaaaaaaaa", word - 1, 0, FALSE, 0},     // no break allowed
        {u"aaaaaaaaaa", word - 1, 0, TRUE, 9},      // at the first character over
        {u"aaaa aaaaa", words - 1, 0, FALSE, 5},    // behind the blank
        {u"aaaa aaaaa", words - 1, 0, TRUE, 5},     // the blank wins over the word
        {u"aaaa aaaaa", 1, 5, FALSE, 5},            // the rest from the start
        {u"aaaa aaaaa", 0, 10, TRUE, 10},           // nothing left
    };
    for (const Case& c : cases) {
        f.m_text = c.text;
        EXPECT_EQ(f.FindBreak(c.width, c.start, c.inWord), c.expected)
            << std::string(f.m_text.begin(), f.m_text.end()) << " " << c.width << " " << c.start;
    }
}

TEST_F(FieldDraw, ShadingColoursByKind)
{
    auto& colours = CWOptions::Get().m_colours;
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = RGB(i, 0, 0);
    EXPECT_EQ(GField::ShadingColour(GField::DateTime), RGB(2, 0, 0));
    EXPECT_EQ(GField::ShadingColour(GField::Image), RGB(9, 0, 0));
    EXPECT_EQ(GField::ShadingColour(GField::FootNote), RGB(8, 0, 0));
    EXPECT_EQ(GField::ShadingColour(GField::Caption), RGB(8, 0, 0));
    EXPECT_EQ(GField::ShadingColour(GField::Cell), RGB(5, 0, 0));
    EXPECT_EQ(GField::ShadingColour(GField::CellTail), RGB(5, 0, 0));
    EXPECT_EQ(GField::ShadingColour(GField::TOC), RGB(4, 0, 0));
    EXPECT_EQ(GField::ShadingColour(GField::Anchor), RGB(4, 0, 0));
}

TEST_F(FieldDraw, DrawShadesAndRaisesANoteWithoutChangingItsFormat)
{
    CWOptions::Get().m_colours[8] = RGB(0, 200, 0);
    GField* note = Place(new TextField(body, u"12", GField::FootNote));
    const GFontStyle& format = body->GetFontStyleAt(note->m_nPos);
    const WORD effects = format.m_wEffects, mask = format.m_wEffectMask;
    Canvas c;
    SetTextAlign(c.dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 100, 100, nullptr);
    note->Draw(c.dc, TRUE, 1, nullptr);
    EXPECT_GT(c.Count(RGB(0, 200, 0), 95, 40, 200, 110), 20);
    EXPECT_GT(c.Count(RGB(0, 0, 0), 95, 40, 200, 110), 5);
    EXPECT_EQ(format.m_wEffects, effects);
    EXPECT_EQ(format.m_wEffectMask, mask);
    // Without shading only the text is drawn.
    Canvas plain;
    SetTextAlign(plain.dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
    SetBkMode(plain.dc, TRANSPARENT);
    MoveToEx(plain.dc, 100, 100, nullptr);
    note->Draw(plain.dc, FALSE, 1, nullptr);
    EXPECT_EQ(plain.Count(RGB(0, 200, 0), 0, 0, 794, 300), 0);
    EXPECT_GT(plain.Count(RGB(0, 0, 0), 95, 40, 200, 110), 5);
}

TEST_F(FieldDraw, PageNumbersShowOnThePrintedPage)
{
    GField* number = Place(new GPageNum(body, 0, 0));
    static_cast<GPageNum*>(number)->m_nStart = 88;
    GFontStyle red;
    red.SetColor(RGB(255, 0, 0));
    body->ApplyFontStyle(number->m_nPos, number->m_nPos + 1, red);
    Canvas c;
    doc->LayoutAllBodies();
    doc->DrawPage(c.dc, 0);
    SetMapMode(c.dc, MM_TEXT);
    SetWindowOrgEx(c.dc, 0, 0, nullptr);
    EXPECT_GT(c.Count(RGB(255, 0, 0), 96, 90, 400, 130), 10);
    // Drawing asked the field for the first page's number.
    EXPECT_EQ(static_cast<GPageNum*>(number)->m_strText.Str(), u"88");
}
