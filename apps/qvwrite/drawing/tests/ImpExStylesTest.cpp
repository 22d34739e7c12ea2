// The exchange's character and paragraph style objects, the style-table routines, and the filter
// site's text and style exchange in and out of a document.
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "apps/qvwrite/drawing/QVNumberLevelFormat.h"
#include "apps/qvwrite/drawing/QVNumberingStyle.h"
#include "apps/qvwrite/drawing/QVParagraphStyle.h"
#include "apps/qvwrite/drawing/QVSection.h"
#include "apps/qvwrite/drawing/QVTextFontStyle.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "libs/qvcore/items/QVOleRectItem.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

// The object comes back with a reference that the caller must release. The "template" keyword is
// needed because CreateInstance is a member template of a dependent type.
template <class I, class T>
I* Make()
{
    I* p = nullptr;
    EXPECT_EQ(T::template CreateInstance<I>(&p), S_OK);
    return p;
}

// Gets another interface of the same object, the one the program itself uses. QueryInterface adds
// a reference, so the result is released separately from the object passed in.
template <class W, class I>
W* Side(I* object)
{
    W* w = nullptr;
    EXPECT_EQ(object->QueryInterface(qvcom::uuid_of<W>(), reinterpret_cast<void**>(&w)), S_OK);
    return w;
}

// Calls with a BSTR that is freed afterwards.
template <class F>
void WithBstr(const char16_t* text, F f)
{
    BSTR b = SysAllocString(text);
    f(b);
    SysFreeString(b);
}

// Turns a returned BSTR into an ordinary string and frees it, which lets a test reuse one variable
// for several calls. Null becomes an empty string.
std::u16string Take(BSTR b)
{
    std::u16string s(b ? b : u"", b ? SysStringLen(b) : 0);
    SysFreeString(b);
    return s;
}

TEST(QVTextFontStyle, EffectsCountOnlyWhereTheMaskSetsThem)
{
    IQVTextFontStyle* fs = Make<IQVTextFontStyle, CQVTextFontStyle>();
    ASSERT_TRUE(fs);
    // A new style has nothing in its effect mask, and a getter for an effect that is not in the
    // mask answers -1.
    LONG v = 0;
    fs->GetItalic(&v);
    EXPECT_EQ(v, -1);
    fs->GetWeight(&v);
    EXPECT_EQ(v, -1);
    fs->GetBold(&v); // the mask is not looked at
    EXPECT_EQ(v, 400);

    // Weights above 500 count as bold and are stored as 700, the rest as 400: 500 stays normal
    // while 501 is bold. Setting 0 also puts bold in the mask, so GetWeight now answers 400 and no
    // longer -1.
    const struct {
        LONG set;
        LONG bold, weight;
    } bolds[] = {{500, 400, 400}, {501, 700, 700}, {0, 400, 400}, {900, 700, 700}};
    for (const auto& c : bolds) {
        fs->SetBold(c.set);
        fs->GetBold(&v);
        EXPECT_EQ(v, c.bold) << c.set;
        fs->GetWeight(&v);
        EXPECT_EQ(v, c.weight) << c.set;
    }

    // The two exclude each other and the later call wins. Superscript keeps its mask bit, so it
    // reads as 0, a definite "off", and not as -1.
    fs->SetSuperscript(1);
    fs->SetSubscript(1);
    LONG sub = 0, super = 0;
    fs->GetSubscript(&sub);
    fs->GetSuperscript(&super);
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(super, 0); // both in the mask, only subscript set

    fs->SetUnderline(1);
    IWTextFontStyle* w = Side<IWTextFontStyle>(fs);
    void* record = nullptr;
    w->GetGFontStyle(&record);
    // This refers to the record inside the style, not to a copy, so the setters called further
    // down show in it at once.
    const auto& format = *static_cast<const GFontStyle*>(record);
    EXPECT_EQ(format.m_nUnderlineKind, 0);
    // The mask collects what has been set so far. Italic was read but never set, so its bit is
    // missing.
    EXPECT_EQ(format.m_wEffectMask, GFontStyle::Bold | GFontStyle::Subscript | GFontStyle::Superscript |
                                        GFontStyle::Underline);

    // A colour of -1 reads back as 0, whereas a size of 0 reads back as -1, the value for a size
    // not set.
    fs->SetForeColor(-1);
    fs->GetForeColor(&v);
    EXPECT_EQ(v, 0);
    fs->SetSize(0);
    fs->GetSize(&v);
    EXPECT_EQ(v, -1);
    // Sizes come in twips and are kept in whole tenths of a millimetre: 240 * 254 / 1440 is 42.3,
    // stored as 42. Going back, 42 * 1440 / 254 gives 238, so a round trip may lose a little.
    fs->SetSize(240); // 12 pt: 42 tenths of a millimetre
    EXPECT_EQ(format.m_nSize, 42);
    fs->GetSize(&v);
    EXPECT_EQ(v, 238);

    // The face name is cut to 31 characters; the style name set below is short enough to come back
    // whole.
    WithBstr(u"A face name of forty characters, or more", [&](BSTR b) { fs->SetName(b); });
    BSTR name = nullptr;
    fs->GetName(&name);
    EXPECT_EQ(Take(name), u"A face name of forty characters");
    WithBstr(u"Heading", [&](BSTR b) { fs->SetStyleName(b); });
    fs->GetStyleName(&name);
    EXPECT_EQ(Take(name), u"Heading");

    // The program's side copies a record without its fonts.
    GFontStyle other;
    other.Reset();
    other.SetFaceName(u"Serif");
    // Both the effect and its mask bit are set, since the getter would answer -1 for an effect
    // outside the mask.
    other.m_wEffects = other.m_wEffectMask = GFontStyle::Italic;
    w->SetGFontStyle(&other);
    // A null record changes nothing: the italic and the face copied just before are still there.
    w->SetGFontStyle(nullptr);
    fs->GetItalic(&v);
    EXPECT_EQ(v, 1);
    fs->GetName(&name);
    EXPECT_EQ(Take(name), u"Serif");
    w->Release();
    fs->Release();
}

TEST(QVParagraphStyle, TabsAlignmentSpacingAndIndentsInTwips)
{
    IQVParagraphStyle* ps = Make<IQVParagraphStyle, CQVParagraphStyle>();
    ASSERT_TRUE(ps);
    IWParagraphStyle* w = Side<IWParagraphStyle>(ps);

    LONG def = 0;
    w->GetDefaultTabSpace(&def);
    EXPECT_EQ(def, -1);
    // Alignment 4 is not a kind of stop. It sets the default tab distance, here 1440 twips or 254
    // tenths of a millimetre.
    ps->AddTab(1440, 4, 0); // default tab space, no stop
    w->GetDefaultTabSpace(&def);
    EXPECT_EQ(def, 254);
    LONG pos = 7, align = 7, leader = 7;
    EXPECT_EQ(ps->GetTab(0, &pos, &align, &leader), S_OK); // a new format has the default stops
    ps->ClearAllTabs();
    // An empty slot and an index out of range both give S_FALSE but treat the outputs differently:
    // index 0 writes zeros, while index 16 leaves the 7s in place.
    EXPECT_EQ(ps->GetTab(0, &pos, &align, &leader), S_FALSE);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(align, 0);
    pos = align = leader = 7;
    EXPECT_EQ(ps->GetTab(16, &pos, &align, &leader), S_FALSE);
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(align, 7);

    // Filter alignments 0..3 are left, centre, right, decimal; they come back as such.
    const LONG aligns[] = {0, 1, 2, 3};
    for (LONG a : aligns)
        ps->AddTab(1440 * (a + 1), a, 0);
    for (LONG a : aligns) {
        EXPECT_EQ(ps->GetTab(a, &pos, &align, &leader), S_OK);
        EXPECT_EQ(pos, 1440 * (a + 1));
        EXPECT_EQ(align, a);
        EXPECT_EQ(leader, 0);
    }
    ps->ClearAllTabs();
    EXPECT_EQ(ps->GetTab(0, &pos, &align, &leader), S_FALSE);

    // The filter's alignment numbers are mapped to the program's and back: 1 is stored as 3, 2 as
    // 4 and 3 as 2. Values outside 0 to 3, such as 4 and -1, are stored as 1 and read back as 0.
    const struct {
        LONG set, stored, read;
    } alignments[] = {{0, 1, 0}, {1, 3, 1}, {2, 4, 2}, {3, 2, 3}, {4, 1, 0}, {-1, 1, 0}};
    void* record = nullptr;
    w->GetGParaStyle(&record);
    auto& format = *static_cast<GParaStyle*>(record);
    for (const auto& c : alignments) {
        ps->SetAlignment(c.set);
        EXPECT_EQ(format.m_nAlign, c.stored) << c.set;
        LONG read = -5;
        ps->GetAlignment(&read);
        EXPECT_EQ(read, c.read) << c.set;
    }

    // The filter gives the first line relative to the left indent, but it is stored as a position
    // of its own. 1440 twips are 254 and -360 are -63, so 191 is stored. Reading subtracts the
    // left indent again.
    ps->SetIndents(-360, 1440, 720); // a hanging first line
    LONG first = 0, left = 0, right = 0;
    ps->GetFirstLineIndent(&first);
    ps->GetLeftIndent(&left);
    ps->GetRightIndent(&right);
    EXPECT_EQ(format.m_nLeftIndent.value, 254);
    EXPECT_EQ(format.m_nFirstIndent.value, 191);
    EXPECT_EQ(left, 1440);
    EXPECT_EQ(right, 720);
    EXPECT_EQ(first, -356); // -63 tenths: -356.7 rounded by adding 0.5 and truncating

    LONG ils = -1, nils = -1, ls = -1, nls = -1;
    // Proportional spacing is a percentage and passes through unconverted: 150 stays 150. Fixed
    // spacing below is a length and goes through tenths of a millimetre.
    ps->SetLineSpacing(1, 150, 0, 0);
    ps->GetLineSpacing(&ils, &nils, &ls, &nls);
    EXPECT_EQ(ils, WIE_INTERLINE_SPACE_PROP);
    EXPECT_EQ(nils, 150);
    EXPECT_EQ(ls, 0);
    EXPECT_EQ(nls, 0);
    ps->SetLineSpacing(2, 288, 0, 0);
    // The last two outputs may be null when the caller does not need them.
    ps->GetLineSpacing(&ils, &nils, nullptr, nullptr);
    EXPECT_EQ(ils, WIE_INTERLINE_SPACE_FIX);
    EXPECT_EQ(nils, 289); // 288 twips are 51 tenths of a millimetre

    // The value and its defined flag are separate. With the flag off the getter gives 0 even after
    // a set; once the flag is on, the stored 42 tenths of a millimetre appear as 238 twips.
    format.m_nSpaceAfter.defined = 0;
    ps->SetSpaceAfter(240);
    LONG after = -1;
    ps->GetSpaceAfter(&after);
    EXPECT_EQ(after, 0); // the set flag is left as it is
    format.m_nSpaceAfter.defined = 1;
    ps->GetSpaceAfter(&after);
    EXPECT_EQ(after, 238);
    w->Release();
    ps->Release();
}

TEST(QVParagraphStyle, BordersShadingAndNumbering)
{
    IQVParagraphStyle* ps = Make<IQVParagraphStyle, CQVParagraphStyle>();
    ASSERT_TRUE(ps);
    IWParagraphStyle* w = Side<IWParagraphStyle>(ps);

    ps->SetBorders(WIE_TableBorder{0x0000FF, 20, 0, 144}, WIE_TableBorder{0x00FF00, 40, 0, 0},
                   WIE_TableBorder{0xFF0000, 100, 20, 0}, WIE_TableBorder{0x123456, 300, 0, 0});
    impex::BorderSpec spec{};
    // The paragraph range 3 to 9 is supplied by the caller and copied into the result; the style
    // itself knows nothing of positions.
    w->GetGBorder(3, 9, &spec);
    EXPECT_EQ(spec.start, 3);
    EXPECT_EQ(spec.end, 9);
    // Each side has one bit: left 1, right 2, top 4 and bottom 8. All four are present here.
    EXPECT_EQ(spec.sides, 15);
    EXPECT_EQ(spec.distance, 6); // 144 twips on one side of four: 25 / 4
    // The third number of a side is a small line code picked from the width, not the width itself:
    // 20 twips give 0 and 40 give 1. The first number is the colour.
    EXPECT_EQ(spec.left[2], 0);
    EXPECT_EQ(spec.top[2], 1);
    EXPECT_EQ(spec.right[2], 5);
    EXPECT_EQ(spec.bottom[2], 8);
    EXPECT_EQ(spec.bottom[0], 0x123456);

    WIE_TableBorder l, t, r, b;
    ps->SetBorders(WIE_TableBorder{}, WIE_TableBorder{0, 60, 0, 0}, WIE_TableBorder{}, WIE_TableBorder{});
    ps->GetBorders(&l, &t, &r, nullptr);
    // A side without a border reports the colour -1. Black is 0 and is a real colour, so 0 can't
    // be used to mean that a side is missing.
    EXPECT_EQ(l.nColor, -1);
    EXPECT_EQ(r.nColor, -1);
    EXPECT_EQ(t.nColor, 0);
    EXPECT_EQ(t.nOutWidth, 60);
    (void)b;

    LONG colour = 0;
    // -1 means no shading and has to come back as such, not as a colour.
    ps->SetShadingColor(-1);
    ps->GetShadingColor(&colour);
    EXPECT_EQ(colour, -1);
    ps->SetShadingColor(0x00336699);
    ps->GetShadingColor(&colour);
    EXPECT_EQ(colour, 0x00336699);
    // A blend of two colours is handed out as one, channel by channel: 25 percent red over white
    // keeps red at 0xFF and brings green and blue to 255 * 0.75 = 191, or 0xBF.
    impex::ShadeRecord blend{0x00FFFFFF, 0x000000FF, 25, 1};
    w->SetCShade(&blend);
    ps->GetShadingColor(&colour);
    EXPECT_EQ(colour, 0x00BFBFFF); // a quarter red over white

    // A numbering style is held with a reference of its own.
    IQVNumberingStyle* none = nullptr;
    // Without a numbering style the output is null, yet the level and start value can already be
    // set and read on their own.
    ps->GetNumbering(&none);
    EXPECT_EQ(none, nullptr);
    ps->SetNumberingLevel(2, 1);
    LONG level = 0, start = 0;
    ps->GetNumberingLevel(&level, &start);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(start, 1);
    w->Release();
    ps->Release();
}

TEST(ImpExStyles, RoutinesOverTheStyleTables)
{
    std::vector<NamedStyleEntry> styles(3);
    styles[0].SetName(u"(M) Body");
    styles[1].SetName(u"(M) Heading 1");
    styles[2].SetName(u"(m) heading 1");
    // The search ignores case and returns the first match, so index 1 wins over the equal name at
    // 2. Part of a name is not enough, and null finds nothing.
    EXPECT_EQ(FindNamedStyleIndex(styles, u"(M) HEADING 1"), 1);
    EXPECT_EQ(FindNamedStyleIndex(styles, u"(M) Heading"), -1);
    EXPECT_EQ(FindNamedStyleIndex(styles, nullptr), -1);

    // Sides 1 and 4 are left and top, so changes to right and bottom make no difference, and
    // neither does the paragraph range. A change to the top line or to the distance does.
    impex::BorderSpec a{0, 5, 10, 1 | 4, {1, 0, 2}, {7, 0, 7}, {3, 0, 4}, {9, 9, 9}};
    impex::BorderSpec b = a;
    b.bottom[0] = 8; // sides outside the mask do not count
    b.right[1] = 1;
    b.start = 3;
    EXPECT_TRUE(BorderSpecsEqual(a, b));
    b.top[2] = 3;
    EXPECT_FALSE(BorderSpecsEqual(a, b));
    b = a;
    b.distance = 11;
    EXPECT_FALSE(BorderSpecsEqual(a, b));

    EXPECT_EQ(impex::TwipsToTenthMm(1440), 254);
    EXPECT_EQ(impex::TenthMmToTwips(254), 1440);
    // Conversion goes to a whole number: 8 twips are 1.41 tenths of a millimetre and become 1.
    EXPECT_EQ(impex::TwipsToTenthMm(8), 1);
}

TEST(QVNumberLevelFormat, KindsAlignmentTextsAndSymbols)
{
    IQVNumberLevelFormat* lf = Make<IQVNumberLevelFormat, CQVNumberLevelFormat>();
    ASSERT_TRUE(lf);
    IWNumberLevelFormat* w = Side<IWNumberLevelFormat>(lf);
    void* record = nullptr;
    w->GetGLevelStyle(&record);
    auto& level = *static_cast<GListLevel*>(record);
    // A new level starts as a bullet. The font size of -1 means that no size has been set.
    EXPECT_EQ(level.m_nKind, GListLevel::BulletKind);
    EXPECT_EQ(level.m_chBullet, 0x00B7);
    EXPECT_EQ(level.m_nNumberGap, 64);
    EXPECT_EQ(level.m_font.m_nSize, -1);

    // Several filter types share one stored kind, so what is read can differ from what was set:
    // WIE_CHARS_LOWER_LETTER_N comes back as WIE_CHARS_LOWER_LETTER. Bitmaps, transliteration and
    // unknown values such as -3 all become the bullet kind 101.
    const struct {
        LONG type;
        BYTE kind;
        LONG read;
    } kinds[] = {
        {WIE_CHARS_UPPER_LETTER, 3, WIE_CHARS_UPPER_LETTER}, {WIE_CHARS_LOWER_LETTER, 2, WIE_CHARS_LOWER_LETTER},
        {WIE_ROMAN_UPPER, 5, WIE_ROMAN_UPPER},               {WIE_ROMAN_LOWER, 4, WIE_ROMAN_LOWER},
        {WIE_ARABIC, 1, WIE_ARABIC},                         {WIE_NUMBER_NONE, 0, WIE_NUMBER_NONE},
        {WIE_BITMAP, 101, WIE_CHAR_SPECIAL},                 {WIE_CHARS_LOWER_LETTER_N, 2, WIE_CHARS_LOWER_LETTER},
        {WIE_TRANSLITERATION, 101, WIE_CHAR_SPECIAL},        {-3, 101, WIE_CHAR_SPECIAL},
    };
    for (const auto& c : kinds) {
        // The prefix is set anew before each type, because choosing a bullet kind clears it. A
        // caller that wants a prefix on a bullet has to set it after the numbering style.
        WithBstr(u"(", [&](BSTR b) { lf->SetPrefix(b); });
        lf->SetNumberingStyle(c.type);
        EXPECT_EQ(level.m_nKind, c.kind) << c.type;
        LONG read = -1;
        lf->GetNumberingStyle(&read);
        EXPECT_EQ(read, c.read) << c.type;
        BSTR prefix = nullptr;
        lf->GetPrefix(&prefix);
        EXPECT_EQ(Take(prefix), c.kind == 101 ? u"" : u"(") << c.type;
    }

    WithBstr(u"twenty characters...", [&](BSTR b) { lf->SetSuffix(b); });
    BSTR suffix = nullptr;
    lf->GetSuffix(&suffix);
    // Twenty characters go in and 15 come back; the rest is cut off without an error.
    EXPECT_EQ(Take(suffix), u"twenty characte");

    LONG v = -1;
    // Any value other than 0 is read back as 1, including 2 and -1.
    for (LONG set : {1L, 2L, -1L, 0L}) {
        lf->SetIncludeUpperLevels(set);
        lf->GetIncludeUpperLevels(&v);
        EXPECT_EQ(v, set != 0 ? 1 : 0) << set;
    }
    for (LONG a : {0L, 1L, 2L, 3L}) {
        lf->SetAlign(a);
        lf->GetAlign(&v);
        EXPECT_EQ(v, a);
    }
    // An alignment outside 0 to 3 is stored as 0. The loop before it left 3 in the record, so the
    // 0 is a real change.
    lf->SetAlign(4);
    EXPECT_EQ(level.m_nNumberAlign, 0);

    // 0x95, the bullet of the Windows-1252 code page, is translated to U+2022. The other symbols
    // listed are stored as they come.
    const struct {
        USHORT in;
        char16_t stored;
    } symbols[] = {{0xB7, 0x00B7}, {0x95, 0x2022}, {0x2022, 0x2022}, {u'o', u'o'}, {0x3F, 0x3F}};
    for (const auto& c : symbols) {
        lf->SetBulletSymbol(c.in);
        USHORT read = 0;
        lf->GetBulletSymbol(&read);
        EXPECT_EQ(read, c.stored) << c.in;
    }

    v = 77;
    lf->GetLeftIndent(&v); // unset: untouched
    EXPECT_EQ(v, 77);
    lf->SetLeftIndent(1440);
    lf->GetLeftIndent(&v);
    EXPECT_EQ(v, 1440);
    // 288 twips are 50.8 tenths of a millimetre, which round to 51.
    lf->SetDistanceFromBullet(288);
    EXPECT_EQ(level.m_nNumberGap, 51);

    auto* fs = Make<IQVTextFontStyle, CQVTextFontStyle>();
    fs->SetBold(700);
    EXPECT_EQ(lf->SetFontStyle(fs), S_OK);
    // A null font gives S_FALSE and does not clear the one set before: the weight of 700 is still
    // there when the font is read back.
    EXPECT_EQ(lf->SetFontStyle(nullptr), S_FALSE);
    fs->Release();
    IQVTextFontStyle* out = nullptr;
    // The style that went in has already been released by now, so the level cannot depend on the
    // caller keeping it alive. The one handed out is a reference to release in turn.
    EXPECT_EQ(lf->GetFontStyle(&out), S_OK);
    ASSERT_TRUE(out);
    out->GetWeight(&v);
    EXPECT_EQ(v, 700);
    out->Release();
    w->Release();
    lf->Release();
}

TEST(QVNumberingStyle, LevelsAreCopiedInAndOut)
{
    IQVNumberingStyle* ns = Make<IQVNumberingStyle, CQVNumberingStyle>();
    ASSERT_TRUE(ns);
    LONG count = 0;
    ns->GetNumLevels(&count);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(ns->Clone(nullptr), E_NOTIMPL);

    // Any pointer that is not null will do as a marker here; it is compared and never followed.
    IQVNumberLevelFormat* untouched = reinterpret_cast<IQVNumberLevelFormat*>(&count);
    // Levels run from 0 to 8. Outside that range the call still returns S_OK and leaves the output
    // alone, so a caller must preset its pointer and test that, not the result.
    for (LONG bad : {9L, -1L}) {
        IQVNumberLevelFormat* p = untouched;
        EXPECT_EQ(ns->GetLevelFormat(bad, &p), S_OK);
        EXPECT_EQ(p, untouched) << bad;
    }

    IQVNumberLevelFormat* lf = Make<IQVNumberLevelFormat, CQVNumberLevelFormat>();
    lf->SetNumberingStyle(WIE_ROMAN_UPPER);
    lf->SetBulletSymbol(0x25A0);
    lf->SetLeftIndent(567);       // 10 mm
    // The first line at 15 mm lies past the left indent of 10 mm, which gives a number indent of
    // 0. With the first line at 5 mm further down, the number indent becomes 50 tenths of a
    // millimetre.
    lf->SetFirstLineIndent(850);  // 15 mm
    ns->SetLevelFormat(2, lf);
    ns->SetLevelFormat(9, lf);    // ignored
    IWNumberingStyle* w = Side<IWNumberingStyle>(ns);
    void* record = nullptr;
    w->GetGListStyle(&record);
    // A view into the style's own list, so the second SetLevelFormat below is visible without
    // asking for the record again.
    const auto& list = *static_cast<const GListFormat*>(record);
    EXPECT_EQ(list.m_levels[2].m_nKind, 5);
    EXPECT_EQ(list.m_levels[2].m_chBullet, 0x25A0);
    EXPECT_EQ(list.m_levels[2].m_nNumberIndent, 0);
    lf->SetFirstLineIndent(283);  // 5 mm
    // Setting a level copies the format, so the change just made to it reaches the style only
    // through another call.
    ns->SetLevelFormat(2, lf);
    EXPECT_EQ(list.m_levels[2].m_nNumberIndent, 50);
    lf->Release();

    IQVNumberLevelFormat* copy = nullptr;
    ASSERT_EQ(ns->GetLevelFormat(2, &copy), S_OK);
    ASSERT_TRUE(copy);
    copy->SetNumberingStyle(WIE_ARABIC); // a copy: the style keeps its level
    EXPECT_EQ(list.m_levels[2].m_nKind, 5);
    copy->Release();

    WithBstr(u"Outline", [&](BSTR b) { ns->SetName(b); });
    BSTR name = nullptr;
    ns->GetName(&name);
    EXPECT_EQ(Take(name), u"Outline");
    w->Release();
    ns->Release();
}

TEST(QVSection, ColumnsFromTheFilterAndForTheDocument)
{
    IQVSection* section = Make<IQVSection, CQVSection>();
    ASSERT_TRUE(section);
    IWSection* w = Side<IWSection>(section);

    // Eight columns are offered, but the section keeps at most 6.
    WIE_ColData cols[8];
    for (auto& c : cols)
        c = WIE_ColData{1000, 0, 0, 100, 100};
    WIE_ColumnsData data{8000, 5, 0xFF, 8, cols};
    section->SetColumns(&data);
    INT count = 0;
    w->GetNumColumns(&count);
    EXPECT_EQ(count, 6);

    // Columns count as equal when their widths agree: a middle column of 1200 between two of 1000
    // turns the flag off.
    const struct {
        USHORT middleWidth;
        INT equal;
    } cases[] = {{1000, 1}, {1200, 0}};
    for (const auto& c : cases) {
        // The data block points at this array, so the new width is picked up by the next
        // SetColumns.
        cols[1].nWidth = c.middleWidth;
        data.nCols = 3;
        data.nWidth = 2000 + c.middleWidth + 400;
        section->SetColumns(&data);
        auto* object = static_cast<CQVSection*>(w);
        EXPECT_EQ(object->m_bEqual, c.equal) << c.middleWidth;
        ASSERT_EQ(object->m_columns.size(), 3u);
        // The gap after a column is its right margin plus the left margin of the next, 100 + 100.
        // The last column has no neighbour and keeps just its own 100.
        EXPECT_EQ(object->m_columns[0].gap, 200);
        EXPECT_EQ(object->m_columns[2].gap, 100);
    }

    // The document's side scales to the wished width.
    cols[1].nWidth = 1000;
    data.nWidth = 3400;
    section->SetColumns(&data);
    // The flag starts at 7 so that the 0 expected below is known to have been written by the call.
    INT line = 0, equal = 7, pairs[6] = {};
    // The stored width is 3400 and the wished one 6800, so everything doubles: widths 1000 to
    // 2000, gaps 200 to 400, and the last gap 100 to 200.
    w->GetWColumns(6800, &line, &equal, pairs, 3);
    EXPECT_EQ(line, 5);
    EXPECT_EQ(equal, 0);
    const INT doubled[6] = {2000, 400, 2000, 400, 2000, 200};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pairs[i], doubled[i]) << i;

    // Pairs from a column block, and the filter's form of them.
    const INT block[4] = {900, 100, 900, 0};
    // The pairs are width and gap after the column. Here the line is 2, the equal flag is 1, and
    // two columns are 100 apart.
    w->SetWColumns(2, 1, const_cast<INT*>(block), 2);
    WIE_ColumnsData out{};
    section->GetColumns(&out);
    ASSERT_EQ(out.nCols, 2);
    ASSERT_TRUE(out.pCols);
    EXPECT_EQ(out.nWidth, 2 * 1900);
    EXPECT_EQ(out.nLineWidth, 2);
    EXPECT_EQ(out.pCols[0].nWidth, 1900);
    // A gap of 100 appears twice in the filter's form, as the right margin of the first column and
    // as the left margin of the second.
    EXPECT_EQ(out.pCols[0].nRightMargin, 100);
    EXPECT_EQ(out.pCols[1].nLeftMargin, 100);
    EXPECT_EQ(out.pCols[1].nRightMargin, 0);
    // The column array is allocated for the caller, who must free it with CoTaskMemFree.
    CoTaskMemFree(out.pCols);
    w->Release();
    section->Release();
}

class ImpExText : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        site = std::make_unique<CQVWordImpExSite>();
        ASSERT_EQ(site->SetWDocument(doc), S_OK);
        // One raw pointer serves both calls. Each result is passed to a smart pointer straight
        // away, which takes over the reference without adding another.
        IClassFactory* f = nullptr;
        ASSERT_EQ(site->GetTextFontStyleFactory(&f), S_OK);
        ASSERT_TRUE(f);
        fontFactory.reset(f);
        ASSERT_EQ(site->GetParagraphStyleFactory(&f), S_OK);
        ASSERT_TRUE(f);
        paraFactory.reset(f);
    }
    void TearDown() override
    {
        // What came from the site goes before the site, and the site goes before its document is
        // closed.
        fontFactory.reset();
        paraFactory.reset();
        site.reset();
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Lets unique_ptr hold COM objects by calling Release where it would otherwise delete. It does
    // not run on null, so an empty pointer does no harm.
    struct Releaser {
        void operator()(IUnknown* p) const { p->Release(); }
    };
    template <class I>
    using Ptr = std::unique_ptr<I, Releaser>;

    Ptr<IQVTextFontStyle> Font()
    {
        IQVTextFontStyle* p = nullptr;
        EXPECT_EQ(fontFactory->CreateInstance(nullptr, IID_IQVTextFontStyle, reinterpret_cast<void**>(&p)), S_OK);
        return Ptr<IQVTextFontStyle>(p);
    }
    Ptr<IQVParagraphStyle> Para()
    {
        IQVParagraphStyle* p = nullptr;
        EXPECT_EQ(paraFactory->CreateInstance(nullptr, IID_IQVParagraphStyle, reinterpret_cast<void**>(&p)), S_OK);
        return Ptr<IQVParagraphStyle>(p);
    }
    // Text goes to whatever body the site is currently filling, which is the main text until a
    // header, footer or frame is begun.
    void Add(const char16_t* text)
    {
        WithBstr(text, [&](BSTR b) { EXPECT_EQ(site->AddText(b), S_OK); });
    }
    // Reads one paragraph through the site and frees the string. The count of fields is asked for
    // because the call takes it, and then dropped.
    std::u16string ParagraphText(int n)
    {
        BSTR b = nullptr;
        INT fields = -1;
        EXPECT_EQ(site->GetParagraphText(n, &b, &fields), S_OK);
        return Take(b);
    }
    CTextBody& Body() { return *doc->GetMainBody(); }

    CWDocument* doc = nullptr;
    std::unique_ptr<CQVWordImpExSite> site;
    Ptr<IClassFactory> fontFactory, paraFactory;
};

TEST_F(ImpExText, TextAndRunsGoInAndComeBackOut)
{
    // Without a main frame the progress calls show nothing and fail nothing.
    EXPECT_EQ(site->StartImport(), S_OK);
    // Not-a-number is the hardest progress value to deal with, because every ordered comparison
    // with it is false.
    EXPECT_EQ(site->SetOperationProgress(std::numeric_limits<float>::quiet_NaN()), S_OK);
    EXPECT_EQ(site->EndImport(), S_OK);
    // Adding an empty string changes nothing: the document still has its one empty paragraph.
    Add(u"");
    INT count = -1;
    site->GetNumParagraphs(&count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(ParagraphText(0), u"");

    auto bold = Font();
    bold->SetBold(700);
    Add(u"Plain ");
    // The font style applies to the text added after the call, which splits the first paragraph
    // into two runs.
    site->SetFontStyle(bold.get());
    Add(u"bold");
    // Both the carriage return and the form feed end a paragraph, which makes three paragraphs in
    // all.
    Add(u"\rSecond paragraph\fThird");
    site->GetNumParagraphs(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(ParagraphText(0), u"Plain bold");
    EXPECT_EQ(ParagraphText(1), u"Second paragraph"); // the page break and mark are left out
    EXPECT_EQ(ParagraphText(2), u"Third");
    BSTR none = nullptr;
    INT fields = -1;
    // A paragraph past the end is not an error here. The string stays null and the field count is
    // set to 0.
    EXPECT_EQ(site->GetParagraphText(3, &none, &fields), S_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(fields, 0);

    LONG runs = 0;
    site->GetParagraphNumDifferentFontStyles(0, &runs);
    ASSERT_EQ(runs, 2);
    LONG from = -1, to = -1;
    IQVTextFontStyle* run = nullptr;
    // Positions are relative to the paragraph and the end is exclusive: "Plain " fills 0 to 6 and
    // "bold" 6 to 10.
    ASSERT_EQ(site->GetParagraphFontStyle(0, 1, &from, &to, &run), S_OK);
    EXPECT_EQ(from, 6);
    EXPECT_EQ(to, 10);
    LONG weight = 0;
    run->GetWeight(&weight);
    EXPECT_EQ(weight, 700);
    run->Release();
    // A run that does not exist gives S_FALSE, and a paragraph that does not exist reports no
    // runs.
    EXPECT_EQ(site->GetParagraphFontStyle(0, 99, &from, &to, nullptr), S_FALSE);
    site->GetParagraphNumDifferentFontStyles(7, &runs);
    EXPECT_EQ(runs, 0);
}

TEST_F(ImpExText, FormatsARangeOfTheLastParagraph)
{
    Add(u"First\rabcdef");
    auto italic = Font();
    italic->SetItalic(1);
    // The indices count from the start of the last paragraph and the end is left out, so 1 to 3
    // covers "b" and "c".
    site->SetFontStyleInLastPara(italic.get(), 1, 3);
    const int s = Body().ParagraphStart(1);
    EXPECT_FALSE(Body().GetFontStyleAt(s).m_wEffects & GFontStyle::Italic);
    EXPECT_TRUE(Body().GetFontStyleAt(s + 1).m_wEffects & GFontStyle::Italic);
    EXPECT_TRUE(Body().GetFontStyleAt(s + 2).m_wEffects & GFontStyle::Italic);
    EXPECT_FALSE(Body().GetFontStyleAt(s + 3).m_wEffects & GFontStyle::Italic);

    // Equal indices: from the start index to the end of the text.
    auto strike = Font();
    strike->SetStrikeThrough(1);
    site->SetFontStyleInLastPara(strike.get(), 4, 4);
    EXPECT_FALSE(Body().GetFontStyleAt(s + 3).m_wEffects & GFontStyle::StrikeOut);
    EXPECT_TRUE(Body().GetFontStyleAt(s + 4).m_wEffects & GFontStyle::StrikeOut);
    EXPECT_TRUE(Body().GetFontStyleAt(s + 5).m_wEffects & GFontStyle::StrikeOut);
    // The open-ended range begins inside the last paragraph and must not reach back into the one
    // before it.
    EXPECT_FALSE(Body().GetFontStyleAt(0).m_wEffects & GFontStyle::StrikeOut);
}

TEST_F(ImpExText, ParagraphFormatsGoInAndComeBackOut)
{
    Add(u"Indented");
    auto ps = Para();
    // The arguments are first line, left and right. 720 twips are 127 and 360 are 64, so the first
    // line is stored at 127 + 64 = 191. The 64 comes back as 363 twips, not 360.
    ps->SetIndents(360, 720, 288);
    ps->SetAlignment(3); // centre
    ps->ClearAllTabs();
    // The filter measures tabs from the left indent and the document from the margin: 254 + 127
    // gives the 381 checked below. On the way out the indent is taken off again.
    ps->AddTab(1440, 2, 0); // right tab 1 in after the left indent
    ps->SetShadingColor(0x0000FF);
    ps->SetBorders(WIE_TableBorder{0, 40, 0, 0}, WIE_TableBorder{}, WIE_TableBorder{}, WIE_TableBorder{0, 40, 0, 0});
    ASSERT_EQ(site->SetParagraphStyle(ps.get()), S_OK);

    const GParaStyle& f = Body().GetParaStyle(0);
    EXPECT_EQ(f.m_nLeftIndent.value, 127);
    EXPECT_EQ(f.m_nFirstIndent.value, 191);
    EXPECT_EQ(f.m_nAlign, 2);
    EXPECT_EQ(f.m_tabs[0].pos, 381); // 254 past the left indent
    // Shading and borders are not part of the paragraph record. They are kept as groups over
    // ranges of text, and GetParagraphStyle has to gather them from there.
    ASSERT_EQ(Body().shadeGroups.GetCount(), 1);
    EXPECT_EQ(Body().shadeGroups[0].colour1, 0x0000FFu);
    ASSERT_EQ(Body().borderGroups.GetCount(), 1);
    EXPECT_EQ(Body().borderGroups[0].sides, 1 | 8);
    EXPECT_EQ(Body().borderGroups[0].left[2], 1);

    IQVParagraphStyle* out = nullptr;
    ASSERT_EQ(site->GetParagraphStyle(0, &out), S_OK);
    ASSERT_TRUE(out);
    LONG first = 0, left = 0, align = 0, pos = 0, kind = 0, colour = 0;
    out->GetFirstLineIndent(&first);
    out->GetLeftIndent(&left);
    out->GetAlignment(&align);
    out->GetTab(0, &pos, &kind, nullptr);
    out->GetShadingColor(&colour);
    EXPECT_EQ(left, 720);
    EXPECT_EQ(first, 363);
    EXPECT_EQ(align, 3);
    EXPECT_EQ(pos, 1440);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(colour, 0x0000FF);
    WIE_TableBorder l, t, r, b;
    out->GetBorders(&l, &t, &r, &b);
    EXPECT_EQ(l.nColor, 0);
    EXPECT_EQ(l.nOutWidth, 40);
    // No top border was given, so its colour comes back as -1, while the black left border reports
    // 0.
    EXPECT_EQ(t.nColor, -1);
    EXPECT_EQ(b.nOutWidth, 40);
    out->Release();
    IQVParagraphStyle* untouched = nullptr;
    // A paragraph that does not exist still yields S_OK. The null pointer is what tells the caller
    // that there is no style.
    EXPECT_EQ(site->GetParagraphStyle(5, &untouched), S_OK);
    EXPECT_EQ(untouched, nullptr);
}

TEST_F(ImpExText, ParagraphsBoxedAlikeShareOneBox)
{
    auto ps = Para();
    ps->SetBorders(WIE_TableBorder{0, 40, 0, 0}, WIE_TableBorder{0, 40, 0, 0}, WIE_TableBorder{0, 40, 0, 0},
                   WIE_TableBorder{0, 40, 0, 0});
    Add(u"One");
    ASSERT_EQ(site->SetParagraphStyle(ps.get()), S_OK);
    Add(u"\rTwo");
    // The second paragraph gets the same borders right after the first, so the existing box is
    // extended over it. Two separate boxes would draw a line between the paragraphs.
    ASSERT_EQ(site->SetParagraphStyle(ps.get()), S_OK);
    ASSERT_EQ(Body().borderGroups.GetCount(), 1);
    EXPECT_EQ(Body().borderGroups[0].sides, 15);
    EXPECT_EQ(Body().borderGroups[0].start, 0);
    // The end of the box is the start of the paragraph after "Two", so the range covers both
    // paragraphs with their marks.
    EXPECT_EQ(Body().borderGroups[0].end, Body().ParagraphStart(2));
}

TEST_F(ImpExText, PageBreaksBeforeAndAfterAParagraph)
{
    Add(u"Opening");
    auto before = Para();
    before->SetPageBreak(1);
    site->SetParagraphStyle(before.get()); // the paragraph starts the page already
    // The closing "\r\f" belongs to every body text. No break is added in front of the first
    // paragraph, since that would leave an empty page.
    EXPECT_EQ(Body().GetText(), std::u16string(u"Opening\r\f"));

    Add(u"\rNext");
    // The break goes in before the paragraph, as a form feed after the mark of "Opening".
    site->SetParagraphStyle(before.get());
    EXPECT_EQ(Body().GetText(), std::u16string(u"Opening\r\fNext\r\f"));
    INT count = 0;
    site->GetNumParagraphs(&count);
    IQVParagraphStyle* out = nullptr;
    // The flag is worked out from the break in the text: it reads 1 for the last paragraph because
    // a form feed stands before it.
    site->GetParagraphStyle(count - 1, &out);
    ASSERT_TRUE(out);
    LONG pageBreak = 0;
    out->GetPageBreak(&pageBreak);
    EXPECT_EQ(pageBreak, 1);
    out->Release();
}

TEST_F(ImpExText, ImportedStylesAreReplacedByNameAndApplyToTheTextThatFollows)
{
    auto fs = Font();
    auto ps = Para();
    fs->SetSize(480);
    ps->SetAlignment(3);
    const size_t before = doc->namedStyles.size();
    WithBstr(u"Imported Title", [&](BSTR b) { EXPECT_EQ(site->ImportStyle(b, fs.get(), ps.get()), S_OK); });
    ASSERT_EQ(doc->namedStyles.size(), before + 1);
    // The stored name carries a prefix that the filter's name lacks, so the search includes it.
    // Case does not matter.
    const int index = FindNamedStyleIndex(doc->namedStyles, u"(m) imported title");
    ASSERT_GE(index, 0);
    EXPECT_EQ(doc->ParaStyleAt(doc->namedStyles[size_t(index)].para).m_nAlign, 2);

    ps->SetAlignment(1);
    // The name differs only in case, so the style is replaced in place: the table does not grow,
    // the index stays good, and the alignment changes from 2 to 3.
    WithBstr(u"imported title", [&](BSTR b) { EXPECT_EQ(site->ImportStyle(b, fs.get(), ps.get()), S_OK); });
    EXPECT_EQ(doc->namedStyles.size(), before + 1);
    EXPECT_EQ(doc->ParaStyleAt(doc->namedStyles[size_t(index)].para).m_nAlign, 3);
    // A style without a name can't be stored or found again and is refused.
    EXPECT_EQ(site->ImportStyle(nullptr, nullptr, ps.get()), E_INVALIDARG);

    Add(u"Heading text");
    WithBstr(u"Imported Title", [&](BSTR b) { EXPECT_EQ(site->SetStyleToText(b), S_OK); });
    Add(u" more");
    // The text ends in "more" and the two closing marks, so four back from the end is the "r" of
    // the text added after the style was set.
    const CharRun& last = Body().charRuns[Body().FindCharRunAt(Body().GetTextLength() - 4)];
    EXPECT_EQ(last.named, 1);
    EXPECT_EQ(last.style, index);
    // A name that is not in the table is accepted with S_OK, so the result does not tell the
    // caller whether a style was applied.
    WithBstr(u"No such style", [&](BSTR b) { EXPECT_EQ(site->SetStyleToText(b), S_OK); });
}

TEST_F(ImpExText, NumberingBecomesAListStyleAndComesBackOut)
{
    Add(u"Item one");
    IQVNumberingStyle* ns = Make<IQVNumberingStyle, CQVNumberingStyle>();
    IQVNumberLevelFormat* lf = Make<IQVNumberLevelFormat, CQVNumberLevelFormat>();
    lf->SetNumberingStyle(WIE_ARABIC);
    // The filter counts levels from 0, so this is the second level.
    ns->SetLevelFormat(1, lf);
    lf->Release();
    WithBstr(u"Filter list", [&](BSTR b) { ns->SetName(b); });
    auto ps = Para();
    ps->SetNumbering(ns);
    ps->SetNumberingLevel(1, 1);
    // The paragraph style holds its own reference to the numbering, so this one can go before the
    // style is used.
    ns->Release();
    const size_t lists = doc->listStyles.size();
    ASSERT_EQ(site->SetParagraphStyle(ps.get()), S_OK);
    ASSERT_EQ(doc->listStyles.size(), lists + 1);
    EXPECT_EQ(std::u16string(doc->listStyles.back().name), u"Filter list");
    // The numbering shows in the text as a label field at the start of the paragraph, which refers
    // to the new list style by index.
    auto* label = dynamic_cast<GList*>(Body().GetListFieldAt(0));
    ASSERT_TRUE(label);
    // The label counts levels from 1, so the filter's level 1 is stored as 2. It comes back out as
    // 1 below.
    EXPECT_EQ(label->m_nLevel, 2);
    EXPECT_EQ(label->m_nListStyle, int(lists));

    IQVParagraphStyle* out = nullptr;
    ASSERT_EQ(site->GetParagraphStyle(0, &out), S_OK);
    IQVNumberingStyle* back = nullptr;
    out->GetNumbering(&back);
    ASSERT_TRUE(back);
    LONG level = -1, start = -1;
    out->GetNumberingLevel(&level, &start);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(start, 1);
    BSTR name = nullptr;
    back->GetName(&name);
    EXPECT_EQ(Take(name), u"Filter list");
    IQVNumberLevelFormat* second = nullptr;
    back->GetLevelFormat(1, &second);
    ASSERT_TRUE(second);
    LONG type = -1;
    second->GetNumberingStyle(&type);
    EXPECT_EQ(type, WIE_ARABIC);
    second->Release();
    back->Release();
    out->Release();
}

TEST_F(ImpExText, SectionsStartNewColumnLayouts)
{
    Add(u"One column\rStill one");
    IQVSection* section = Make<IQVSection, CQVSection>();
    IWSection* w = Side<IWSection>(section);
    const INT two[4] = {1000, 100, 1000, 0};
    w->SetWColumns(0, 1, const_cast<INT*>(two), 2);
    EXPECT_EQ(site->BeginSection(nullptr), E_INVALIDARG);
    // Beginning a section starts a new paragraph by itself, so the text added next needs no
    // carriage return and becomes paragraph 2.
    ASSERT_EQ(site->BeginSection(section), S_OK);
    Add(u"Two columns");
    w->Release();
    section->Release();

    INT count = 0;
    site->GetNumParagraphs(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(ParagraphText(2), u"Two columns");
    LONG starts[3] = {-1, -1, -1};
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(site->IsParagraphBeginningOfSection(p, &starts[p]), S_OK);
    // The first paragraph of the document counts as the beginning of a section although no
    // BeginSection was called for it.
    EXPECT_EQ(starts[0], 1);
    EXPECT_EQ(starts[1], 0);
    EXPECT_EQ(starts[2], 1);

    IQVSection* out = nullptr;
    ASSERT_EQ(site->GetParagraphSection(2, &out), S_OK);
    ASSERT_TRUE(out);
    IWSection* ow = Side<IWSection>(out);
    ow->GetNumColumns(&count);
    EXPECT_EQ(count, 2);
    out->Release();
    ow->Release();
}

TEST_F(ImpExText, HeadersFootersFramesPagesAndBookmarks)
{
    ASSERT_GT(doc->GetSectionCount(), 0);
    PageFormat& first = doc->GetSection(0).Effective();
    // Both flags are cleared first, so that what the header and footer calls switch on can be
    // seen.
    first.OddEvenDiffers() = 0;
    first.FirstPageDiffers() = 0;
    // Kind 1 is the even header. Beginning it also makes odd and even pages differ, since it would
    // not be shown otherwise; kind 2 does the same for the first page.
    ASSERT_EQ(site->BeginHeader(1), S_OK);
    EXPECT_EQ(first.OddEvenDiffers(), 1);
    EXPECT_EQ(first.FirstPageDiffers(), 0);
    CTextBody* even = doc->GetHeaderFooterBody(-1, CTextBody::EvenHeader);
    if (even) {
        Add(u"Even header");
        EXPECT_EQ(even->GetText(), std::u16string(u"Even header\r\f"));
    }
    ASSERT_EQ(site->BeginFooter(2), S_OK);
    EXPECT_EQ(first.FirstPageDiffers(), 1);
    ASSERT_EQ(site->BeginFooter(7), S_OK); // the default footer, flags as they are
    EXPECT_EQ(first.OddEvenDiffers(), 1);
    // Returns the site to the main text. Without this call the next text would land in the footer.
    ASSERT_EQ(site->BeginBody(), S_OK);
    Add(u"Body text\rSecond");
    EXPECT_EQ(Body().GetText(), std::u16string(u"Body text\rSecond\r\f"));

    ASSERT_EQ(site->AddTOCBeginningPos(), S_OK);
    const int toc = site->TocPosition();
    Add(u" more");
    // The first position is kept: text was added in between, but the second call does not move it.
    // 16 is the length of "Body text", one mark and "Second".
    site->AddTOCBeginningPos();
    EXPECT_EQ(site->TocPosition(), toc);
    EXPECT_EQ(toc, 16);

    INT frames = -1;
    site->GetFrameCount(&frames);
    EXPECT_EQ(frames, 0);
    // There are no frames, so even index 0 is out of range.
    EXPECT_EQ(site->BeginFrame(0), E_INVALIDARG);
    ASSERT_EQ(site->ActivateParentDocPart(), S_OK); // the main text stays
    EXPECT_EQ(site->CurrentBody(), &Body());
    // Pages exist only once the text has been laid out, so this comes before the page count.
    doc->LayoutAllBodies();
    INT pages = 0;
    EXPECT_EQ(site->GetNumberOfPages(nullptr), S_FALSE);
    site->GetNumberOfPages(&pages);
    EXPECT_EQ(pages, 1);

    LONG colour = 0;
    INT underline = 0;
    site->GetHyperLinkStyle(&colour, &underline);
    EXPECT_EQ(underline, 1);

    // Heading paragraphs name their bookmarks by index and level (strings read as "#id" here).
    NamedStyleEntry heading;
    heading.SetName(u"#14785");
    heading.font = 0;
    heading.para = 0;
    const int index = doc->AddNamedStyle(heading, FALSE);
    // An empty range at the start of the paragraph is enough to give the whole paragraph the
    // heading style.
    Body().ApplyStyle(Body().ParagraphStart(1), Body().ParagraphStart(1), index);
    BSTR name = nullptr;
    ASSERT_EQ(site->GetParaBookmarkName(1, &name), S_OK);
    // The name is built from the paragraph index, 1, and the heading level, 2. A paragraph without
    // a heading style and one that does not exist both give S_FALSE and no name.
    EXPECT_EQ(Take(name), u"_toc1h2");
    EXPECT_EQ(site->GetParaBookmarkName(0, &name), S_FALSE);
    EXPECT_EQ(site->GetParaBookmarkName(9, &name), S_FALSE);
}

TEST_F(ImpExText, PageSetUpInTwips)
{
    // The sizes used here are whole tenths of a millimetre, such as 15840 twips for 2794 and 2160
    // for 381, so they come back exactly.
    ASSERT_EQ(site->SetPageInfo(15840, 12240, 1, 1440, 720, 2160, 1440, 700, -1), S_OK);
    LONG w = 0, h = 0, landscape = 0, l = 0, r = 0, t = 0, b = 0, first = -1, oddEven = -1;
    ASSERT_EQ(site->GetPageInfo(&w, &h, &landscape, &l, &r, &t, &b, nullptr, nullptr, &first, &oddEven), S_OK);
    EXPECT_EQ(w, 15840);
    EXPECT_EQ(h, 12240);
    EXPECT_EQ(landscape, 1);
    EXPECT_EQ(l, 1440);
    EXPECT_EQ(r, 720);
    EXPECT_EQ(t, 2160);
    EXPECT_EQ(b, 1440);
    PageFormat& f = doc->GetSection(0).Effective();
    EXPECT_EQ(f.Switches() & 6, 2); // a header, no footer

    // A width not given changes only the orientation and the switches.
    ASSERT_EQ(site->SetPageInfo(0x7FFFFFFF, 100, 0, 0, 0, 0, 0, -1, 0), S_OK);
    site->GetPageInfo(&w, &h, &landscape, &l, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(w, 15840);
    EXPECT_EQ(l, 1440);
    EXPECT_EQ(landscape, 0);
    EXPECT_EQ(f.Switches() & 6, 4);

    // Margins wider than the page leave 10 mm of text.
    ASSERT_EQ(site->SetPageInfo(2880, 2880, 0, 5000, 5000, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(f.PrintableWidth(), 100);
}

TEST_F(ImpExText, AHyperlinkReplacesTheTextItCovers)
{
    // Link cells are items of the field control server, registered here from its module.
    DWORD cookie = 0;
    if (!qvcoretest::RegisterFieldControl(cookie))
        GTEST_SKIP() << "the field control server is missing";
    // Revokes the class when the test ends, including when a failed ASSERT returns early.
    struct Revoke {
        DWORD cookie;
        ~Revoke() { CoRevokeClassObject(cookie); }
    } revoke{cookie};
    // Field items take their names from string 23418; "#23418" is no valid name.
    qvmfc::SetStringLoader([](HINSTANCE, UINT id, std::u16string& out) -> BOOL {
        out = id == 23418 ? u"Field" : u"#" + qvwin::FromUtf8(std::to_string(id));
        return TRUE;
    });
    Add(u"See abc here");
    BSTR url = SysAllocString(u"http://example.org/?q=\"x\"");
    BSTR text = SysAllocString(u"abc");
    // The range counts from the start of the last paragraph with the end left out: 4 to 7 is
    // "abc".
    const HRESULT hr = site->MakeHyperlinkInLastPara(url, text, 4, 7);
    SysFreeString(url);
    SysFreeString(text);
    ASSERT_EQ(hr, S_OK);
    // The three letters are gone from the text, and one field character stands in their place. The
    // letters now belong to the link cell.
    EXPECT_EQ(Body().GetText(), std::u16string(u"See \u0001 here\r\f"));
    auto* cell = dynamic_cast<GCell*>(Body().GetFieldAt(4));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->IsHyperlink());
    // The quotation marks in the address must come through the link unchanged.
    EXPECT_EQ(std::u16string(cell->GetHyperlink().GetString()), u"http://example.org/?q=\"x\"");
    BSTR out = nullptr;
    INT fields = 0;
    ASSERT_EQ(site->GetParagraphText(0, &out, &fields), S_OK);
    // On the way out the field character is replaced by the text of the link, so the filter sees
    // the words it put in. The field count tells it that a link is there.
    EXPECT_EQ(Take(out), u"See abc here");
    EXPECT_EQ(fields, 1);
}

TEST_F(ImpExText, FieldsGoInTheLastParagraph)
{
    Add(u"First\rabcd");
    const int s = Body().ParagraphStart(1);
    const BYTE pageData[12] = {4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    // The positions rise from row to row, so a later insertion never shifts a field that has
    // already been checked.
    const struct {
        LONG at, type;
        const void* data;
        int kind; // -1: nothing inserted
    } cases[] = {
        {-1, 2, u"DATE \\@ \"d.M.yyyy\"", GField::DateTime},
        {1, 3, pageData, GField::PageNum},
        {2, 8, nullptr, GField::DocTitle},
        {3, 10, nullptr, GField::FootNote},
        {0, 99, nullptr, -1},
    };
    int inserted = 0;
    for (const auto& c : cases) {
        const int before = Body().fields.GetCount();
        // An unknown type such as 99 also returns S_OK; the unchanged field count is the sign that
        // nothing went in.
        EXPECT_EQ(site->InsertFieldInLastPara(c.at, c.type, c.data), S_OK);
        if (c.kind < 0) {
            EXPECT_EQ(Body().fields.GetCount(), before) << c.type;
            continue;
        }
        ++inserted;
        // A position of -1 is expected at the start of the paragraph, the same place as 0.
        GField* field = Body().GetFieldAt(s + int(std::max<LONG>(c.at, 0)));
        ASSERT_TRUE(field) << c.type;
        EXPECT_EQ(field->m_nKind, c.kind) << c.type;
    }
    BSTR text = nullptr;
    INT fields = 0;
    site->GetParagraphText(1, &text, &fields);
    SysFreeString(text);
    EXPECT_EQ(fields, inserted); // all four kinds are handed out as fields in the main text
}

} // namespace
