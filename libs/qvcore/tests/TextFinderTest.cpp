#include "libs/qvcore/textfind/LiteralFinder.h"
#include "libs/qvcore/textfind/SpecialCharDictionary.h"
#include "libs/qvcore/textfind/TextFinder.h"

#include "platform/mfc/AfxResource.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace textFRG;

namespace {

// A document from a readable description: "\x01p" is a paragraph mark (special code 0), "\x01t"
// a tab, "\x01l" a line break; other units are plain characters. Position n has the style in
// styles[n] (0 when absent) and is bold when bold[n] is set.
class TestDoc : public IDocText {
public:
    explicit TestDoc(std::u16string_view text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\x01' && i + 1 < text.size()) {
                char16_t kind = text[++i];
                cells.push_back({char16_t(kind == u'p' ? 0 : kind == u't' ? 1 : 11), true});
            } else {
                cells.push_back({text[i], false});
            }
        }
    }
    int IsSpecialChar(LONG i) const override { return In(i) && cells[size_t(i)].special ? 1 : 0; }
    WCHAR GetChar(LONG i) const override
    {
        if (!In(i))
            return 0;
        const Cell& c = cells[size_t(i)];
        if (!c.special)
            return c.value;
        return c.value == 0 ? u'\r' : c.value == 1 ? u'\t' : u'\v';
    }
    CharacterSpecial GetSpecialChar(LONG i) const override
    {
        return In(i) && cells[size_t(i)].special ? CharacterSpecial(cells[size_t(i)].value) : csParagraph;
    }
    Style GetStyle(LONG i) const override { return size_t(i) < styles.size() ? styles[size_t(i)] : 0; }
    void GetFont(Font& f, LONG i) const override
    {
        f = Font{};
        const char16_t face[] = u"Arial";
        for (int k = 0; face[k]; ++k)
            f.faceName[k] = face[k];
        f.size = 20;
        if (size_t(i) < bold.size() && bold[size_t(i)])
            f.styleFlags = kFontBold;
    }
    BYTE GetFontAttributes(LONG i) const override
    {
        Font f;
        GetFont(f, i);
        return f.styleFlags;
    }
    LONG GetLength() const override { return LONG(cells.size()); }
    LONG Length() const { return LONG(cells.size()); }

    struct Cell {
        char16_t value;
        bool special;
    };
    std::vector<Cell> cells;
    std::vector<Style> styles;
    std::vector<bool> bold;

private:
    bool In(LONG i) const { return i >= 0 && size_t(i) < cells.size(); }
};

// An expression written as the programs write it: "^" and a dictionary letter is a special code,
// "^^" a plain caret.
CLiteral Expr(std::u16string_view text)
{
    auto* dict = CSpecialCharDictionarySingleton::getInstance();
    std::vector<CLiteral::Element> elements;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'^' && i + 1 < text.size()) {
            if (text[i + 1] == u'^') {
                elements.push_back({u'^', 0});
                ++i;
                continue;
            }
            if (dict->IsCharSpecialCharacter(text[i + 1])) {
                elements.push_back({WORD(dict->GetCharSpecial(text[i + 1])), 1});
                ++i;
                continue;
            }
        }
        elements.push_back({text[i], 0});
    }
    return CLiteral(std::move(elements));
}

struct Found {
    LONG position;
    LONG length;
};

Found Find(const TestDoc& doc, std::u16string_view expr, int matchCase = 0, int wholeWord = 0, int direction = 2)
{
    CTextFinder::TextFinderContext context;
    context.end = doc.Length() - 1;
    context.matchCase = matchCase;
    context.wholeWord = wholeWord;
    context.direction = direction;
    auto info = CTextFinder::FindTextW(doc, Expr(expr), context);
    return {info.position, info.length};
}

class TextFinder : public ::testing::Test {
protected:
    void SetUp() override { CSpecialCharDictionarySingleton::ResetForTesting(u"pt?#$^+=dfglwxai"); }
    void TearDown() override { CSpecialCharDictionarySingleton::ResetForTesting(CString()); }
};

} // namespace

TEST_F(TextFinder, MatchesElementsAndSpecialCodes)
{
    struct Case {
        const char16_t* doc;
        const char16_t* expr;
        int matchCase;
        LONG position;
        LONG length;
    };
    const Case cases[] = {
        {u"a cat", u"Cat", 0, 2, 3},
        {u"a CAT", u"Cat", 0, 2, 3},
        {u"a cAt", u"Cat", 0, 2, 3},
        {u"a cat Cat", u"Cat", 1, 6, 3},
        {u"a cAt", u"Cat", 1, -1, 0},
        {u"x \x01t  y", u"x^wy", 0, 0, 6},      // spaces and tabs, any length
        {u"x\x01ly", u"x^wy", 0, -1, 0},        // never a line break
        {u"n 1234.", u"^i", 0, 2, 4},           // the whole run of digits
        {u"007", u"^i", 0, 2, 1},               // not at a 0: the first match is the 7
        {u"ab\x01pc", u"b^?c", 0, 1, 3},        // ^? takes a paragraph mark
        {u"ab\x01pc", u"b^#", 0, -1, 0},        // ^# never a special position
        {u"a\x01p", u"^$^$", 0, -1, 0},         // ^$ neither
        {u"x9", u"^$^#", 0, 0, 2},
        {u"a^b", u"a^^b", 0, 0, 3},             // a doubled caret is a plain caret
        {u"a^b", u"^^", 0, 1, 1},
        {u"one\u2014two", u"^+", 0, 3, 1},      // em dash
        {u"one\u2013two", u"^=", 0, 3, 1},      // en dash
        {u"end\x01p", u"d^p", 0, 2, 2},
        {u"a\x01tb", u"^t", 0, 1, 1},
        {u"\u00c9t\u00e9", u"\u00e9T\u00c9", 0, 0, 3}, // case folding beyond ASCII
    };
    for (const Case& c : cases) {
        TestDoc doc(c.doc);
        Found f = Find(doc, c.expr, c.matchCase);
        EXPECT_EQ(f.position, c.position) << "expression " << std::u16string(c.expr).size();
        EXPECT_EQ(f.length, c.length);
    }
}

TEST_F(TextFinder, RangesDirectionsAndStopCharacters)
{
    TestDoc doc(u"cat cat\x01pcat");
    CLiteral cat = Expr(u"cat");

    CTextFinder::TextFinderContext context; // 0 to -1: nothing
    EXPECT_FALSE(CTextFinder::FindTextW(doc, cat, context).IsTextFounded());

    context.end = doc.Length() - 1;
    EXPECT_EQ(CTextFinder::FindTextW(doc, cat, context).position, 0);
    context.direction = 0; // backward: the greatest start
    EXPECT_EQ(CTextFinder::FindTextW(doc, cat, context).position, 8);
    context.direction = 7;
    EXPECT_FALSE(CTextFinder::FindTextW(doc, cat, context).IsTextFounded());

    // A match may not run past the range's end.
    context.direction = 1;
    context.start = 1;
    context.end = 5;
    EXPECT_FALSE(CTextFinder::FindTextW(doc, cat, context).IsTextFounded());
    context.end = 6;
    EXPECT_EQ(CTextFinder::FindTextW(doc, cat, context).position, 4);

    // A stop character ends the search where a match would also have started.
    TestDoc stop(u"ab\rcd\rab");
    CTextFinder::TextFinderContext all;
    all.end = stop.Length() - 1;
    auto info = CTextFinder::FindTextW(stop, Expr(u"\rcd"), all, {u'\r'});
    EXPECT_EQ(info.position, 2);
    EXPECT_EQ(info.length, 0);
    EXPECT_EQ(info.stopped, 1);
    info = CTextFinder::FindTextW(stop, Expr(u"b"), all, {u'\r'});
    EXPECT_EQ(info.position, 1);
    EXPECT_EQ(info.stopped, 0);
}

TEST_F(TextFinder, WholeWordsLookAtBothNeighboursWithinTheText)
{
    struct Case {
        const char16_t* doc;
        LONG position;
    };
    const Case cases[] = {
        {u"cat dog", 0},       // at 0, a space after
        {u"cats dog", -1},     // a letter after
        {u"bobcat", -1},       // a letter before
        {u"a\u00a0cat", 2},    // a no-break space is white space
        {u"a\u3000cat", 2},    // so is an ideographic space
        {u"cat", 0},           // the match ends the text: nothing is read after it
        {u"x\tcat\r", 2},
    };
    for (const Case& c : cases) {
        TestDoc doc(c.doc);
        EXPECT_EQ(Find(doc, u"cat", 0, 1).position, c.position);
    }
}

TEST_F(TextFinder, FormatConditionsHoldForEachMatchedCharacter)
{
    TestDoc doc(u"ab ab");
    doc.styles = {0, 0, 0, 3, 3, 0};
    CStyleFormat style(3);
    VectCheckerArray checkers;
    checkers.Add(&style);
    CTextFinder::TextFinderContext context;
    context.end = doc.Length() - 1;
    context.checkers = &checkers;
    // The condition is tested on each matched character, not on the one after the match.
    EXPECT_EQ(CTextFinder::FindTextW(doc, Expr(u"ab"), context).position, 3);

    Font bold;
    bold.styleFlags = kFontBold;
    bold.size = -1;
    CFontFormat font(bold);
    checkers.RemoveAt(0);
    checkers.Add(&font);
    doc.bold = {false, false, false, true, true, false};
    EXPECT_EQ(CTextFinder::FindTextW(doc, Expr(u"ab"), context).position, 3);
    doc.bold = {false, false, false, false, true, true};
    EXPECT_EQ(CTextFinder::FindTextW(doc, Expr(u"ab"), context).length, 0) << "its first character is plain";

    // Face names compare exactly; sizes only when set; colours only when set.
    FormatContext at{&doc, 0};
    Font arial;
    const char16_t face[] = u"Arial";
    for (int k = 0; face[k]; ++k)
        arial.faceName[k] = face[k];
    arial.size = -1;
    CFontFormat f(arial);
    EXPECT_EQ(f.CheckDoc(at), 1);
    f.SetFontName(u"arial");
    EXPECT_EQ(f.CheckDoc(at), 0);
    f.SetFontName(u"");
    f.SetSize(1, 20);
    EXPECT_EQ(f.CheckDoc(at), 1);
    f.SetSize(1, 22);
    EXPECT_EQ(f.CheckDoc(at), 0);
    f.SetSize(0, 0);
    f.SetColor(1, RGB(1, 2, 3));
    EXPECT_EQ(f.CheckDoc(at), 0); // the text has the automatic colour
    f.SetFontName(u"A very long font name of more than thirty units");
    EXPECT_EQ(std::u16string(f.GetFontName()).size(), 30u);

    // The array's index rules.
    VectCheckerArray array;
    array.Add(nullptr);
    array.InsertAt(1, &style);
    EXPECT_EQ(array.GetCount(), 0);
    array.InsertAt(0, &style);
    array.RemoveAt(5);
    EXPECT_EQ(array.GetCount(), 1);
    EXPECT_EQ(array.GetAt(1), nullptr);
    std::unique_ptr<IFormatCheckerArray> made(FormatCheckerArraySimpleFactory::BuildFormatCheckerArray(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->IsEmpty(), 1);
    EXPECT_EQ(FormatCheckerArraySimpleFactory::BuildFormatCheckerArray(1), nullptr);
}

TEST_F(TextFinder, TranslatedLettersReachTheSameCodes)
{
    CSpecialCharDictionarySingleton::ResetForTesting(u"AT?#$^+=dfglWxai"); // p→A, t→T, w→W
    auto* dict = CSpecialCharDictionarySingleton::getInstance();
    EXPECT_EQ(dict->GetCharSpecial(u'W'), csWhiteSpace);
    EXPECT_EQ(dict->IsCharSpecialCharacter(u'w'), 0);
    EXPECT_EQ(dict->GetSpecialCharSymbol(0), u'A');
    EXPECT_EQ(dict->GetSpecialCharSymbol(99), u'A');
    TestDoc doc(u"x  w\x01p");
    EXPECT_EQ(Find(doc, u"x^Ww^A").length, 5);
    TestDoc caret(u"a^p");
    Found plain = Find(caret, u"^p"); // the English letter is no code now: a plain caret and "p"
    EXPECT_EQ(plain.position, 1);
    EXPECT_EQ(plain.length, 2);
}

TEST_F(TextFinder, DictionaryComesFromTheLanguageResource)
{
    // Without a language library the built-in letters stand.
    CSpecialCharDictionarySingleton::ResetForTesting(CString());
    EXPECT_EQ(CSpecialCharDictionarySingleton::getInstance()->GetDictionary(), u"pt?#$^+=dfglwxai");

    HMODULE language = ::LoadLibraryW(u"QVEnu.dll");
    if (language == nullptr)
        GTEST_SKIP() << "QVEnu.dll is not built (support/langres is not among the components)";
    AfxSetResourceHandle(language);
    CSpecialCharDictionarySingleton::ResetForTesting(CString());
    CString expected;
    EXPECT_TRUE(expected.LoadString(23586));
    EXPECT_EQ(CSpecialCharDictionarySingleton::getInstance()->GetDictionary(), expected);
    AfxSetResourceHandle(nullptr);
    ::FreeLibrary(language);
}

TEST_F(TextFinder, LiteralsOfSpecialElements)
{
    auto* finder = CLiteralFinderSingleton::GetInstance();
    TestDoc doc(u"ab   12x");
    CLiteral expr = Expr(u"b^w^#");
    // ^w (element 0 of the specials) over three spaces, bounded by the expression's length - 1.
    std::unique_ptr<CLiteral> lit(finder->GetLiteral(0, doc, expr, 1));
    ASSERT_EQ(lit->GetLength(), 3);
    EXPECT_EQ(lit->GetChar(0), u' ');
    lit.reset(finder->GetLiteral(1, doc, expr, 1));
    ASSERT_EQ(lit->GetLength(), 1);
    EXPECT_EQ(lit->GetChar(0), u'1');
    lit.reset(finder->GetLiteral(2, doc, expr, 1));
    EXPECT_EQ(lit->GetLength(), 0);
    // Outside its elements a literal answers the defaults.
    EXPECT_EQ(lit->IsSpecialChar(0), 0);
    EXPECT_EQ(lit->GetChar(0), u'?');
    EXPECT_EQ(lit->GetSpecialChar(0), csTab);

    // Two elements: the white-space run is counted no further than one position on.
    CLiteral two = Expr(u"^wa");
    TestDoc spaces(u"   a");
    lit.reset(finder->GetLiteral(0, spaces, two, 0));
    EXPECT_EQ(lit->GetLength(), 2);

    // Special positions are copied as codes.
    TestDoc tab(u"a\x01tb");
    CLiteral t = Expr(u"a^wb");
    lit.reset(finder->GetLiteral(0, tab, t, 0));
    ASSERT_EQ(lit->GetLength(), 1);
    EXPECT_EQ(lit->IsSpecialChar(0), 1);
    EXPECT_EQ(lit->GetSpecialChar(0), csTab);
}
