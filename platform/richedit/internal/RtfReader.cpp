/*
 * Turns RTF bytes into a Fragment: plain text with runs of character and paragraph formats. Parse
 * cuts the input into braces, bytes and control words; Open and Close save and restore the
 * formatting state around a group, and Word changes that state or the tables for fonts, colours
 * and lists. Text bytes gather in a buffer until Flush decodes them, and Append then routes each
 * character by the current destination. A paragraph's format is stored when its mark arrives, so
 * words anywhere before the mark still count. The tables must be read before the text that refers
 * to them, because references are resolved at the moment they are met.
 */
#include "platform/richedit/internal/Rtf.h"

#include "platform/win/CodePage.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace qvre {

namespace {

// Where the characters of the current group go. It is part of State, so a closing brace returns to
// the destination that was in force outside the group.
enum class Dest {
    Text,       // body text and field results
    Skip,       // a destination left out, with everything inside it
    FontTable,
    ColorTable,
    ListTable,
    ListOverrides,
    Pn,         // old-style bullets and numbering of a paragraph
    LevelText,  // a list level's label template
    Label,      // a paragraph's label as text ({\listtext}, {\pntext}), kept until its paragraph
};

// One font of the font table. The character set decides the code page for bytes in this font, and
// also for the font's own name.
struct FontEntry {
    std::u16string name;
    BYTE charSet = ANSI_CHARSET;
    BYTE pitchAndFamily = 0;
};

// One level of a list, with the defaults that hold where its words are absent: kind 0 (arabic)
// starting at 1. An unset text differs from an empty one only in that no template group was read;
// neither can give a number.
struct ListLevel {
    int nfc = 0;
    int start = 1;
    // \leveltext: its length, then the label with the level numbers as characters 0 to 8.
    std::optional<std::u16string> text;
};

// A bullet that is a letter or a digit ("o" in a typewriter face) is a word of the text: a
// paragraph's bullet, which has no character of its own, would lose it.
bool IsWordBullet(std::u16string_view text)
{
    // Characters below 32 are left out because they can be level numbers of a template rather than
    // something shown.
    return std::any_of(text.begin(), text.end(), [](WCHAR c) { return c >= 32 && IsCharAlphaNumericW(c); });
}

// The numbering a paragraph format holds of a list level (its kind and the form around the number);
// nullopt for a level it cannot hold: another kind, other text around the number, the numbers of
// the levels above, a bullet that is a word, or no template at all.
std::optional<std::pair<WORD, WORD>> NumberingOfLevel(const ListLevel& l, size_t level)
{
    // Kind 23 is a bullet. The template's first character is its length, so the bullet starts at
    // index 1; the size check keeps substr from being asked about a template that holds no label.
    if (l.nfc == 23) {
        if (l.text && l.text->size() > 1 && IsWordBullet(std::u16string_view(*l.text).substr(1, size_t((*l.text)[0]))))
            return std::nullopt;
        return std::pair<WORD, WORD>{PFN_BULLET, 0};
    }
    // Pairs the number kinds of RTF with those of a paragraph format. A kind that is not in this
    // table gives nullopt, and the paragraph then keeps its label as text.
    static constexpr std::pair<int, WORD> kKinds[] = {
        {0, PFN_ARABIC}, {1, PFN_UCROMAN}, {2, PFN_LCROMAN}, {3, PFN_UCLETTER}, {4, PFN_LCLETTER}};
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return k.first == l.nfc; });
    if (kind == std::end(kKinds) || !l.text || l.text->empty())
        return std::nullopt;
    // Cuts the label out by its own length, which drops the semicolon that closes a template. For
    // \'02\'00.; the stored text is the characters 2, 0, '.', ';' and the body becomes character 0
    // and '.'. A length larger than the text is harmless, since substr stops at the end.
    const std::u16string_view body = std::u16string_view(*l.text).substr(1, size_t((*l.text)[0]));
    // The length 9 is spelled out because the set begins with a null character, which would
    // otherwise end the string at once. \10 is octal, so the set is the characters 0 to 8, one for
    // each possible level.
    const size_t at = body.find_first_of(std::u16string_view(u"\0\1\2\3\4\5\6\7\10", 9));
    // Exactly one number may appear, and it must be this level's own. A template such as "1.1"
    // carries two level numbers, so the second search finds another one and the level is refused.
    if (at == std::u16string_view::npos || size_t(body[at]) != level ||
        body.find_first_of(std::u16string_view(u"\0\1\2\3\4\5\6\7\10", 9), at + 1) != std::u16string_view::npos)
        return std::nullopt;
    // What stands around the number picks the style. With the body from above (character 0, then
    // '.'), before is empty and after is ".", which gives PFNS_PERIOD; something like "No 1"
    // matches none of the forms and is refused.
    const std::u16string_view before = body.substr(0, at), after = body.substr(at + 1);
    WORD style = 0;
    if (before.empty() && after == u".")
        style = PFNS_PERIOD;
    else if (before.empty() && after == u")")
        style = PFNS_PAREN;
    else if (before == u"(" && after == u")")
        style = PFNS_PARENS;
    else if (before.empty() && after.empty())
        style = PFNS_PLAIN;
    else
        return std::nullopt;
    return std::pair<WORD, WORD>{kind->second, style};
}

// A list of the list table. Paragraphs do not name its id directly: their \ls number leads to it
// through the override table.
struct ListDef {
    LONG id = 0;
    std::vector<ListLevel> levels;
};

// What a group can change and its closing brace undoes. Open pushes a copy and Close restores it,
// so a property that must outlive its group has to live in ReaderContext instead, or be copied out
// by Close.
struct State {
    Dest dest = Dest::Text;
    CharProps cp;
    ParaProps pp;
    // Key into the font table, -1 before a font is chosen. It is kept beside the character format
    // because the code page of text bytes is looked up through it.
    int fontIndex = -1;
    int uc = 1;
    LONG ls = 0;
    int ilvl = 0;
    bool listed = false; // the numbering is the one of \ls and \ilvl
    bool inTable = false; // \intbl: the cells of a row are one paragraph here
};

// Bounds on tables an outside file controls.
constexpr size_t kMaxFonts = 16384;
// Colours past this count are not stored, and a \cf that points at one changes nothing.
constexpr size_t kMaxColors = 16384;
constexpr size_t kMaxLists = 4096;
// Level indexes run from 0 to 8; the counters in ReaderContext are arrays of this size, so an
// index has to be clamped before it is used there.
constexpr size_t kMaxLevels = 9;
constexpr int kMaxUc = 16;

// A label's character with its format.
struct LabelChar {
    WCHAR c;
    CharProps props;
};

// Destinations whose contents are not body text. Word tests its own destinations first, so
// "leveltext" in this list takes effect only outside the list table.
const std::string_view kSkipped[] = {
    "annotation", "atnauthor", "atndate", "atnicn", "atnid", "atnparent", "atnref", "atntime", "atrfend",
    "atrfstart", "author", "background", "bkmkend", "bkmkstart", "buptim", "category", "colorschememapping",
    "comment", "company", "creatim", "datafield", "datastore", "defchp", "defpap", "do", "doccomm", "docvar",
    "dptxbxtext", "falt", "fchars", "ffdeftext", "ffentrymcr", "ffexitmcr", "ffformat", "ffhelptext", "ffl",
    "ffname", "ffstattext", "file", "filetbl", "fldinst", "fontemb", "fontfile", "footer", "footerf",
    "footerl", "footerr", "footnote", "formfield", "ftncn", "ftnsep", "ftnsepc", "generator", "header",
    "headerf", "headerl", "headerr", "hlinkbase", "info", "keycode", "keywords", "latentstyles", "lchars",
    "levelnumbers", "leveltext", "linkval", "listname", "listpicture", "manager", "mmathPr",
    "nextfile", "nonshppict", "object", "objalias", "objclass", "objdata", "objname", "objsect", "oldcprops",
    "oldpprops", "oldsprops", "oldtprops", "operator", "panose", "password", "passwordhash", "pgdsctbl",
    "pict", "printim", "private", "propname", "protusertbl", "pxe", "result", "revtbl", "revtim",
    "rsidtbl", "rxe", "shp", "shpinst", "shppict", "sp", "staticval", "stylesheet", "subject", "sv",
    "template", "themedata", "title", "tc", "txe", "userprops", "wgrffmtfilter", "writereservation",
    "writereservhash", "xe", "xform", "xmlattrname", "xmlattrvalue", "xmlclose", "xmlname", "xmlnstbl",
    "xmlopen", "aftncn", "aftnsep", "aftnsepc",
};

// The comparison is exact and case-sensitive, as RTF control words are.
bool IsSkipped(std::string_view w)
{
    for (std::string_view s : kSkipped)
        if (s == w)
            return true;
    return false;
}

// The code page that the bytes of a font's character set are written in. DEFAULT_CHARSET names no
// page of its own, so the document's applies; a set that the system cannot translate, or whose
// page is not installed, falls back to 1252.
UINT CodePageOfCharset(BYTE charSet, UINT documentPage)
{
    if (charSet == DEFAULT_CHARSET)
        return documentPage;
    if (charSet == SYMBOL_CHARSET)
        return CP_SYMBOL;
    CHARSETINFO info{};
    // With TCI_SRCCHARSET the function takes the character set's value itself in the pointer
    // argument; nothing is dereferenced.
    DWORD* src = reinterpret_cast<DWORD*>(static_cast<ULONG_PTR>(charSet));
    if (TranslateCharsetInfo(src, &info, TCI_SRCCHARSET) && IsValidCodePage(info.ciACP))
        return info.ciACP;
    return 1252;
}

// The whole state of one read. `st` is the state of the innermost open group and `stack` holds
// those of the groups around it. The object refers to the input and to the caller's Fragment
// without owning them, so both must outlive it.
struct ReaderContext {
    std::span<const BYTE> in;
    size_t pos = 0;
    Fragment& out;
    CharProps baseChar;
    ParaProps basePara;
    std::vector<State> stack;
    State st;
    UINT documentPage = 1252;
    // The font number of \deff, -1 without one. It normally comes before the font table, so it is
    // only a number until the table has been read.
    LONG deff = -1;
    std::map<LONG, FontEntry> fonts;
    // The font now being declared, -1 outside a declaration. It may name a font that was not
    // stored because the table is full; lookups then fail and its name and properties are dropped.
    LONG fontTableCurrent = -1;
    // An entry without a colour stands for the automatic colour and still takes an index, so that
    // the entries after it keep their numbers.
    std::vector<std::optional<COLORREF>> colors;
    BYTE red = 0, green = 0, blue = 0;
    // Set by any of \red, \green and \blue, which tells a written black from an entry that gives
    // no colour at all.
    bool colorSet = false;
    std::vector<ListDef> lists;
    std::map<LONG, LONG> overrides; // \ls number -> list id
    // In an override \listid comes before \ls, so the id waits here until the \ls number that it
    // belongs to is known.
    LONG overrideListId = 0;
    // Undecoded text bytes. They have to be flushed before the font changes or a character is
    // appended directly; otherwise they would be decoded with the wrong code page or end up after
    // that character.
    std::string pendingBytes;
    int skipAfterUnicode = 0;
    // Set by \* and used up by the next control word: a word marked this way that is not one of
    // the destinations handled here makes its group skipped.
    bool starred = false;
    // Index in out.text where the current paragraph begins. Equal to the text's size, it means
    // that the paragraph is still empty.
    LONG paraStart = 0;
    // A \page or a \sect to a new page: the paragraph after it starts a new page, the one form
    // of a page break a paragraph format holds. A section's break kind lasts until \sectd.
    // The kind is read after the \sect (\sectd\sbknone), so it counts at the next paragraph's end.
    bool pageBefore = false, sectionBefore = false, sectionToNewPage = true;
    // These two describe the paragraph now being read, while pageBefore and sectionBefore are
    // about the one after it; Append moves the values over at the paragraph mark.
    bool startsPage = false, startsSection = false;
    // A \page before any text of its paragraph (\par\page, as writers put it): the paragraph starts
    // the page once its text comes; one that ends empty stays on the page before and passes it on.
    bool pagePending = false;
    // The text before and after the number of a \pn group. Close compares them with the forms a
    // paragraph format holds, then clears them.
    std::u16string pnBefore, pnAfter;
    bool inPnText = false;
    bool pnAfterText = false;
    bool pnOther = false; // a \pn form a paragraph format cannot hold (ordinals, words...)
    std::u16string levelText;
    // The label a paragraph shows as its other programs wrote it: dropped where the paragraph's
    // numbering shows it, its text otherwise.
    std::vector<LabelChar> label;
    // The count of each list's levels, as other programs number them: a level goes on from its
    // last paragraph, and a paragraph of a level resets the levels below it.
    std::map<LONG, std::array<std::optional<int>, kMaxLevels>> counts;
    // The numbered paragraph before, for the count a paragraph format carries (consecutive
    // paragraphs of one kind count on from the first one's start).
    WORD runKind = 0, runStyle = 0;
    // The start of the current run of numbers and how many paragraphs of it came after the first.
    // The number shown last in a listed run is runStart + runOrdinal.
    int runStart = 0, runOrdinal = 0;
    RtfResult result;
    // The formats in force at the document's closing brace. Close restores the state from before
    // the first brace, so without this copy a last paragraph that has no \par would get the
    // defaults.
    std::optional<State> final;

    ReaderContext(std::span<const BYTE> bytes, Fragment& f) : in(bytes), out(f) {}

    // Records the first fault only, since what follows it may be a consequence. The offset is
    // wherever pos stands at the call, and Parse stops at its next loop test.
    void Fail(std::string reason, bool atPos = true)
    {
        if (result.ok) {
            result.ok = false;
            result.reason = std::move(reason);
            result.offset = pos;
            result.hasOffset = atPos;
        }
    }

    // The code page for text in the current font. A font number without an entry, such as the
    // initial -1, gives the document's page.
    UINT CurrentPage() const
    {
        auto it = fonts.find(st.fontIndex);
        return it == fonts.end() ? documentPage : CodePageOfCharset(it->second.charSet, documentPage);
    }

    // The format that \plain returns to: the services' defaults with the face of the document's
    // default font, as far as that font is already in the table.
    CharProps PlainChar() const
    {
        CharProps c = baseChar;
        auto it = fonts.find(deff);
        if (it != fonts.end()) {
            SetFace(c, it->second.name);
            c.charSet = it->second.charSet;
            c.pitchAndFamily = it->second.pitchAndFamily;
        }
        return c;
    }

    // Takes one decoded character to the current destination. For body text it also settles a
    // waiting label, and at a paragraph mark it stores the paragraph's format and moves on to the
    // next paragraph.
    void Append(WCHAR c)
    {
        if (st.dest == Dest::LevelText) {
            if (levelText.size() < 256)
                levelText.push_back(c);
            return;
        }
        // The label keeps the format that each character had in its own group, because that group
        // is closed by the time the label may be written out. Marks are dropped so that a label
        // cannot split a paragraph.
        if (st.dest == Dest::Label) {
            if (c != kParaMark && label.size() < 256)
                label.push_back({c, st.cp});
            return;
        }
        // In the font table the characters spell the name of the font being declared, and the
        // semicolon that ends it is left out. Other destinations take no characters from here.
        if (st.dest != Dest::Text) {
            if (st.dest == Dest::FontTable && c != u';') {
                auto it = fonts.find(fontTableCurrent);
                if (it != fonts.end() && it->second.name.size() < 256)
                    it->second.name.push_back(c);
            }
            return;
        }
        // A label is decided on only when the next body character arrives. Its group often comes
        // before the \pard, \ls and \ilvl of its paragraph, so whether numbering will show the
        // label is not known any earlier.
        if (!label.empty()) {
            std::vector<LabelChar> shown;
            shown.swap(label);
            // A label of blanks alone adds nothing a reader sees.
            const bool blank = std::all_of(shown.begin(), shown.end(), [](const LabelChar& l) {
                return l.c == u' ' || l.c == u'\t' || l.c == u'\u00A0';
            });
            // Inside a paragraph, and in a table's cells (a row is one paragraph), no numbering
            // shows the label: it is text there, and the row is not numbered by a cell's list.
            const bool inside = LONG(out.text.size()) != paraStart || st.inTable;
            // Clearing the numbering matters as much as writing the label: with both, the
            // paragraph would show its number twice.
            if (inside) {
                st.pp.numbering = 0;
                st.listed = false;
            }
            if ((inside || !st.pp.numbering) && !blank)
                for (const LabelChar& l : shown)
                    Put(l.c, l.props);
        }
        Put(c, st.cp);
        // The format is copied before the list count and the page break are added, so st.pp stays
        // as the document set it and the next paragraph inherits neither of them.
        if (c == kParaMark) {
            ParaProps props = st.pp;
            CountList(props, st);
            if (startsPage || (startsSection && sectionToNewPage))
                props.effects |= PFE_PAGEBREAKBEFORE;
            if (!out.paras.empty() && out.paras.back().start == paraStart)
                out.paras.back().props = props;
            else
                out.paras.push_back(Run<ParaProps>{paraStart, props});
            // From here the new paragraph is current. The flags collected for it become its own
            // and the collecting ones are cleared. An unused pagePending is passed on here, which
            // is how an empty paragraph hands its page break to the next.
            paraStart = LONG(out.text.size());
            startsPage = pageBefore || pagePending;
            startsSection = sectionBefore;
            pageBefore = sectionBefore = pagePending = false;
        }
    }

    // Adds one character to the text and keeps the format runs in step: a new run starts only
    // where the format differs from that of the last run, so equal neighbours share one.
    void Put(WCHAR c, const CharProps& cp)
    {
        if (pagePending && c != kParaMark) {
            startsPage = true;
            pagePending = false;
        }
        LONG at = LONG(out.text.size());
        if (out.chars.empty() || !(out.chars.back().props == cp)) {
            if (!out.chars.empty() && out.chars.back().start == at)
                out.chars.back().props = cp;
            else
                out.chars.push_back(Run<CharProps>{at, cp});
        }
        out.text.push_back(c);
    }

    // The number a list paragraph shows, in the form a paragraph format holds it: a paragraph
    // of the kind of the one before counts on from that one's start, so one whose number does
    // not follow starts a new count (PFNS_NEWNUMBER) at its own.
    void CountList(ParaProps& props, const State& s)
    {
        // A plain or bulleted paragraph ends the run of numbers but leaves `counts` alone. A list
        // interrupted after 2 therefore goes on at 3, as a new run that starts at 3.
        if (!props.numbering || props.numbering == PFN_BULLET) {
            runKind = props.numbering;
            return;
        }
        int number = props.numberingStart;
        // For a list, the shown number is worked out from the level's own count: the start value
        // the first time, one more afterwards, and held at 0xFFFF because the format stores a
        // WORD. Old-style numbering has no such count and brings only its start.
        if (s.listed) {
            auto& levels = counts[s.ls];
            const size_t level = size_t(std::clamp(s.ilvl, 0, int(kMaxLevels) - 1));
            number = levels[level] ? std::min(*levels[level] + 1, 0xFFFF) : int(props.numberingStart);
            levels[level] = number;
            // A paragraph on level 0 makes level 1 begin again: after 1, a, b, 2 the next
            // paragraph of the lower level is a, not c.
            for (size_t d = level + 1; d < kMaxLevels; ++d)
                levels[d].reset();
        }
        // The mask leaves out the PFNS_NEWNUMBER bit, so a paragraph that starts a new count does
        // not differ in style from those that continue it.
        const WORD style = WORD(props.numberingStyle & 0x7F00);
        // Take list numbers 1, 2, 3 of one kind: the first sets runStart 1 and runOrdinal 0, the
        // second follows because 2 == 1 + 0 + 1, and the third because 3 == 1 + 1 + 1. All three
        // are stored with start 1. An old-style paragraph follows when it repeats the run's start.
        const bool follows = props.numbering == runKind && style == runStyle &&
                             (s.listed ? number == runStart + runOrdinal + 1 : number == runStart);
        if (follows) {
            ++runOrdinal;
        } else {
            // The mark is needed only between neighbours of the same kind, where the count would
            // otherwise run on; after another kind a new count begins anyway.
            if (props.numbering == runKind)
                props.numberingStyle |= PFNS_NEWNUMBER;
            runKind = props.numbering;
            runStyle = style;
            runStart = number;
            runOrdinal = 0;
        }
        props.numberingStart = WORD(runStart);
    }

    // Text bytes are kept until something changes the state, then decoded in one piece (a
    // double-byte character may come as two \'hh).
    void Flush()
    {
        // Decodes the buffered bytes with the code page of the current state, so it has to run
        // before that state is changed. For example \'82\'a0 in a font of code page 932 is one
        // character, U+3042, and would be lost if the two bytes were decoded apart.
        if (pendingBytes.empty())
            return;
        std::string bytes;
        bytes.swap(pendingBytes);
        UINT page = st.dest == Dest::FontTable ? FontTablePage() : CurrentPage();
        if (page == CP_SYMBOL) {
            // Symbol fonts have their glyphs at U+F000 to U+F0FF, so byte 0xB7 becomes U+F0B7.
            // Bytes below 0x20 stay as they are.
            for (unsigned char b : bytes)
                Append(WCHAR(b < 0x20 ? b : 0xF000 + b));
            return;
        }
        int n = MultiByteToWideChar(page, 0, bytes.data(), int(bytes.size()), nullptr, 0);
        // Where the conversion gives nothing, each byte becomes the character of the same value,
        // so that the text is kept rather than dropped.
        if (n <= 0) {
            for (unsigned char b : bytes)
                Append(WCHAR(b));
            return;
        }
        std::u16string w(size_t(n), u'\0');
        MultiByteToWideChar(page, 0, bytes.data(), int(bytes.size()), w.data(), n);
        for (WCHAR c : w)
            Append(c);
    }

    // A font's name is written in the character set of that font, not in the one chosen for the
    // body text.
    UINT FontTablePage() const
    {
        auto it = fonts.find(fontTableCurrent);
        return it == fonts.end() ? documentPage : CodePageOfCharset(it->second.charSet, documentPage);
    }

    void Byte(unsigned char b)
    {
        if (skipAfterUnicode > 0) {
            --skipAfterUnicode;
            return;
        }
        if (st.dest == Dest::LevelText) {
            // The length and the level numbers are bytes below 32; the rest is text.
            if (b < 0x80) {
                Append(WCHAR(b));
            } else {
                WCHAR w = WCHAR(b);
                char one = char(b);
                MultiByteToWideChar(documentPage, 0, &one, 1, &w, 1);
                Append(w);
            }
            return;
        }
        if (st.dest == Dest::Text || st.dest == Dest::FontTable || st.dest == Dest::Label) {
            // The semicolon ends a font's name, so the bytes so far are decoded now, while that
            // font is still the current one.
            if (st.dest == Dest::FontTable && b == ';') {
                Flush();
                return;
            }
            pendingBytes.push_back(char(b));
        } else if (st.dest == Dest::ColorTable && b == ';') {
            // A semicolon closes one colour. In {\colortbl;\red255\green0\blue0;} the first one
            // stores an entry without a colour at index 0 and the second stores red at index 1;
            // the parts are then reset so that the next entry does not inherit them.
            if (colors.size() < kMaxColors)
                colors.push_back(colorSet ? std::optional<COLORREF>(RGB(red, green, blue)) : std::nullopt);
            red = green = blue = 0;
            colorSet = false;
        } else if (st.dest == Dest::Pn && inPnText) {
            std::u16string& text = pnAfterText ? pnAfter : pnBefore;
            if (text.size() < 32)
                text.push_back(WCHAR(b));
        }
    }

    void Open()
    {
        Flush();
        skipAfterUnicode = 0;
        if (stack.size() >= size_t(kRtfMaxDepth)) {
            Fail("its groups nest deeper than " + std::to_string(kRtfMaxDepth));
            return;
        }
        stack.push_back(st);
        starred = false;
    }

    // Ends a group: restores the outer state, then hands over the results that must survive the
    // group, namely old-style numbering, a level's template and the default font.
    void Close()
    {
        Flush();
        skipAfterUnicode = 0;
        if (stack.empty())
            return;
        // The inner state is copied after the flush, because flushing may append text and change
        // the numbering on the way.
        State inner = st;
        if (stack.size() == 1)
            final = inner; // the document's group ends: its last paragraph keeps these formats
        st = stack.back();
        stack.pop_back();
        // A paragraph's old-style numbering, read in its own group, belongs to the paragraph.
        if (inner.dest == Dest::Pn && st.dest != Dest::Pn) {
            st.pp.numbering = inner.pp.numbering;
            st.pp.numberingStart = inner.pp.numberingStart;
            st.pp.numberingTab = inner.pp.numberingTab;
            st.pp.numberingStyle = inner.pp.numberingStyle;
            // This numbering did not come from a list, so it must not be dropped by ApplyList or
            // counted with a list's levels.
            st.listed = false;
            // Kinds above PFN_BULLET are the numbers. "(" before and ")" after give PFNS_PARENS; a
            // pair such as "-" and "-" matches no form, so the numbering is turned off and the
            // label is written as text.
            if (st.pp.numbering > PFN_BULLET) {
                // Only the forms a paragraph format holds; any other keeps the label as text.
                if (pnBefore == u"(" && pnAfter == u")")
                    st.pp.numberingStyle = PFNS_PARENS;
                else if (pnBefore.empty() && pnAfter == u")")
                    st.pp.numberingStyle = PFNS_PAREN;
                else if (pnBefore.empty() && pnAfter == u".")
                    st.pp.numberingStyle = PFNS_PERIOD;
                else if (pnBefore.empty() && pnAfter.empty())
                    st.pp.numberingStyle = PFNS_PLAIN;
                else
                    st.pp.numbering = 0;
            }
            if (pnOther || (st.pp.numbering == PFN_BULLET && IsWordBullet(pnBefore + pnAfter)))
                st.pp.numbering = 0;
            pnBefore.clear();
            pnAfter.clear();
            pnOther = false;
        }
        // The template is stored only when the \leveltext group itself closes: a group nested in
        // it still has LevelText outside. It goes to the level opened last.
        if (inner.dest == Dest::LevelText && st.dest == Dest::ListTable && !lists.empty() &&
            !lists.back().levels.empty())
            lists.back().levels.back().text = levelText;
        if (inner.dest == Dest::Pn)
            inPnText = false;
        if (inner.dest == Dest::FontTable && st.dest != Dest::FontTable)
            fontTableCurrent = -1;
        // The stacked states are changed as well as the current one, since the closing braces to
        // come will restore them. Only formats still equal to the defaults are replaced, so
        // anything set by the document stays.
        if (inner.dest == Dest::FontTable && st.dest != Dest::FontTable && stack.size() <= 1 && deff >= 0) {
            // The default font is known now: text so far without a font of its own takes it.
            CharProps plain = PlainChar();
            if (st.cp == baseChar)
                st.cp = plain;
            for (State& s : stack)
                if (s.cp == baseChar)
                    s.cp = plain;
        }
    }

    // The numbering of the paragraph's list level where a paragraph format holds it; none
    // otherwise (its label then comes as text).
    void ApplyList()
    {
        // Only numbering that came from a list is cleared; what a \pn group set stays. Both \ls
        // and \ilvl call this, so the result is the same whichever comes first, and the last call
        // decides.
        if (st.listed) {
            st.pp.numbering = 0;
            st.listed = false;
        }
        // \ls0 means no list. In a table a whole row is one paragraph, which the list of a single
        // cell must not number.
        if (st.ls <= 0 || st.inTable)
            return;
        // Resolves \ls to a list id through the override table and the id to a list. If either is
        // unknown, or the list does not define the level, the paragraph stays without numbering
        // and its label is written as text.
        auto o = overrides.find(st.ls);
        LONG id = o == overrides.end() ? -1 : o->second;
        for (const ListDef& l : lists) {
            if (l.id != id)
                continue;
            size_t level = size_t(std::clamp(st.ilvl, 0, int(kMaxLevels) - 1));
            if (level >= l.levels.size())
                return;
            const auto numbering = NumberingOfLevel(l.levels[level], level);
            if (!numbering)
                return;
            st.pp.numbering = numbering->first;
            st.pp.numberingStyle = numbering->second;
            st.pp.numberingStart = WORD(std::clamp(l.levels[level].start, 0, 0xFFFF));
            st.listed = true;
            return;
        }
    }

    void Word(std::string_view w, bool hasParam, LONG param);
    void Symbol(char c);
    void Unicode(LONG n);
    void Parse();
};

LONG Clamp16(LONG v) { return std::clamp<LONG>(v, -32768, 32767); }

void ReaderContext::Unicode(LONG n)
{
    // Bytes already read come before this character in the text, so they have to be decoded and
    // appended first.
    Flush();
    if (n < 0)
        n += 65536;
    if (n >= 0 && n <= 0xFFFF && n != 0) {
        if (st.dest == Dest::Pn && inPnText) {
            std::u16string& text = pnAfterText ? pnAfter : pnBefore;
            if (text.size() < 32)
                text.push_back(WCHAR(n));
        } else {
            Append(WCHAR(n));
        }
    }
    // The count is taken even when the character itself was left out, because the fallback is
    // written after it all the same.
    skipAfterUnicode = st.uc;
}

// Handles the control symbols, a backslash and one character that is not a letter. Escaped
// backslashes and braces go through Byte like other text; the special spaces and hyphens are
// characters of their own and flush first to keep the order.
void ReaderContext::Symbol(char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}':
        Byte((unsigned char)c);
        break;
    case '~':
        Flush();
        Append(u'\u00A0');
        break;
    case '_':
        Flush();
        Append(u'\u2011');
        break;
    case '-':
        Flush();
        Append(u'\u00AD');
        break;
    case '*':
        // Only remembered here; the control word that follows decides whether the destination is
        // known.
        starred = true;
        break;
    // A backslash at the end of a line is another way to write \par.
    case '\r':
    case '\n':
        Word("par", false, 0);
        break;
    default:
        break;
    }
}

// Carries out one control word. Destinations are tested first, then the words of the table being
// read, and last those for text, characters and paragraphs. A word that matches nothing changes no
// format.
void ReaderContext::Word(std::string_view w, bool hasParam, LONG param)
{
    bool wasStarred = starred;
    starred = false;
    if (st.dest == Dest::Skip)
        return;
    // A switch without a number turns its property on: \b gives 1, \b0 gives 0.
    LONG on = hasParam ? param : 1;
    auto effect = [&](DWORD bit) { st.cp.effects = on ? (st.cp.effects | bit) : (st.cp.effects & ~bit); };

    // Destinations first.
    if (w == "fonttbl") {
        st.dest = Dest::FontTable;
        return;
    }
    if (w == "colortbl") {
        st.dest = Dest::ColorTable;
        return;
    }
    if (w == "listtable") {
        st.dest = Dest::ListTable;
        return;
    }
    if (w == "listoverridetable") {
        st.dest = Dest::ListOverrides;
        return;
    }
    if (w == "pn") {
        st.dest = Dest::Pn;
        // A \pn group counts as a bullet until one of its words names another kind. The texts
        // around the number are cleared here so that those of an earlier paragraph are not taken
        // over.
        st.pp.numbering = PFN_BULLET;
        st.pp.numberingStyle = 0;
        pnBefore.clear();
        pnAfter.clear();
        pnOther = false;
        return;
    }
    if (w == "listtext" || w == "pntext") {
        Flush();
        st.dest = Dest::Label;
        label.clear();
        return;
    }
    if (w == "leveltext" && st.dest == Dest::ListTable) {
        Flush();
        st.dest = Dest::LevelText;
        levelText.clear();
        return;
    }
    // Field results are shown as body text although the field's instruction is skipped. The
    // result's group lies beside the instruction's, not inside it, so the Skip of that group does
    // not reach it.
    if (w == "fldrslt") {
        st.dest = Dest::Text;
        return;
    }
    if (st.dest == Dest::Pn && (w == "pntxtb" || w == "pntxta")) {
        inPnText = true;
        pnAfterText = w == "pntxta";
        return;
    }
    // This test has to stay after the destinations above: \* stands before known ones too, as in
    // {\*\listtable, and testing it earlier would skip them.
    if (IsSkipped(w) || wasStarred) {
        Flush();
        st.dest = Dest::Skip;
        return;
    }

    // While a table or a \pn group is read, only its own words count, and each of these cases
    // returns. The same word can mean something else in the text: \f declares a font here and
    // chooses one there.
    switch (st.dest) {
    case Dest::FontTable:
        if (w == "f") {
            Flush();
            fontTableCurrent = param;
            // A font already in a full table can still be declared again; only new numbers are
            // refused.
            if (fonts.size() < kMaxFonts || fonts.count(param))
                fonts[param];
        } else if (w == "fcharset" || w == "fprq" || w.substr(0, 1) == "f") {
            auto it = fonts.find(fontTableCurrent);
            if (it == fonts.end())
                return;
            // The character set comes before the name in a declaration, so the name's bytes are
            // decoded with it when they are flushed. Pitch is kept in the low four bits and the
            // family in the high four, and each word changes its own half only.
            if (w == "fcharset")
                it->second.charSet = BYTE(std::clamp<LONG>(param, 0, 255));
            else if (w == "fprq")
                it->second.pitchAndFamily = BYTE((it->second.pitchAndFamily & 0xF0) | std::clamp<LONG>(param, 0, 2));
            else if (w == "froman")
                it->second.pitchAndFamily = BYTE((it->second.pitchAndFamily & 0x0F) | FF_ROMAN);
            else if (w == "fswiss")
                it->second.pitchAndFamily = BYTE((it->second.pitchAndFamily & 0x0F) | FF_SWISS);
            else if (w == "fmodern")
                it->second.pitchAndFamily = BYTE((it->second.pitchAndFamily & 0x0F) | FF_MODERN);
            else if (w == "fscript")
                it->second.pitchAndFamily = BYTE((it->second.pitchAndFamily & 0x0F) | FF_SCRIPT);
            else if (w == "fdecor")
                it->second.pitchAndFamily = BYTE((it->second.pitchAndFamily & 0x0F) | FF_DECORATIVE);
        }
        return;
    case Dest::ColorTable:
        if (w == "red")
            red = BYTE(std::clamp<LONG>(param, 0, 255)), colorSet = true;
        else if (w == "green")
            green = BYTE(std::clamp<LONG>(param, 0, 255)), colorSet = true;
        else if (w == "blue")
            blue = BYTE(std::clamp<LONG>(param, 0, 255)), colorSet = true;
        return;
    case Dest::ListTable:
        if (w == "list") {
            if (lists.size() < kMaxLists)
                lists.emplace_back();
        } else if (w == "listlevel") {
            if (!lists.empty() && lists.back().levels.size() < kMaxLevels)
                lists.back().levels.emplace_back();
        } else if ((w == "levelnfc" || w == "levelnfcn") && !lists.empty() && !lists.back().levels.empty()) {
            lists.back().levels.back().nfc = int(std::clamp<LONG>(param, 0, 255));
        } else if (w == "levelstartat" && !lists.empty() && !lists.back().levels.empty()) {
            lists.back().levels.back().start = int(std::clamp<LONG>(param, 0, 0xFFFF));
        } else if (w == "listid" && !lists.empty()) {
            lists.back().id = param;
        }
        return;
    case Dest::ListOverrides:
        // Several \ls numbers may lead to the same list. They then share its levels but not its
        // count, because the counters are kept by \ls number.
        if (w == "listid")
            overrideListId = param;
        else if (w == "ls" && overrides.size() < kMaxLists)
            overrides[param] = overrideListId;
        return;
    case Dest::Pn:
        if (w == "pnlvlblt")
            st.pp.numbering = PFN_BULLET;
        else if (w == "pndec")
            st.pp.numbering = PFN_ARABIC;
        else if (w == "pnlcltr")
            st.pp.numbering = PFN_LCLETTER;
        else if (w == "pnucltr")
            st.pp.numbering = PFN_UCLETTER;
        else if (w == "pnlcrm")
            st.pp.numbering = PFN_LCROMAN;
        else if (w == "pnucrm")
            st.pp.numbering = PFN_UCROMAN;
        else if (w == "pnlvlcont")
            st.pp.numbering = 0;
        else if (w == "pnord" || w == "pnordt" || w == "pncard" || w == "pndecd" || w == "pnaiu" ||
                 w == "pniroha" || w == "pnchosung" || w == "pnganada" || w == "pncnum" || w == "pnzodiac" ||
                 w == "pnbidia" || w == "pnbidib" || w == "pnaiueo" || w == "pnaiud" || w == "pndbnum")
            pnOther = true;
        else if (w == "pnstart")
            st.pp.numberingStart = WORD(std::clamp<LONG>(param, 0, 0xFFFF));
        else if (w == "pnindent")
            st.pp.numberingTab = WORD(std::clamp<LONG>(param, 0, 0x7FFF));
        return;
    default:
        break;
    }

    // Text and paragraph properties.
    if (w == "sect" && st.dest == Dest::Text && (Flush(), paraStart > 0 && paraStart == LONG(out.text.size()))) {
        // A section's end right after a paragraph's (\par\sect, as writers put it) adds no
        // empty paragraph: the next one opens the section.
        startsSection = true;
    } else if (w == "page" && st.dest == Dest::Text && !pagePending &&
               (Flush(), paraStart > 0 && paraStart == LONG(out.text.size()))) {
        // No mark is added. The break waits for the first character of this paragraph: in
        // "A\par\page B" it is B's paragraph that starts the page. A second \page while one waits
        // takes the branch below and ends an empty paragraph.
        pagePending = true;
    } else if (w == "par" || w == "sect" || w == "row" || w == "page") {
        // These words end a paragraph. For \page and \sect the flag is set before the mark is
        // appended, since Append hands it to the next paragraph while handling that mark: in
        // "A\page B", A ends and B starts the page.
        Flush();
        if (st.dest == Dest::Text) {
            pageBefore = pageBefore || w == "page";
            sectionBefore = sectionBefore || w == "sect";
        }
        Append(kParaMark);
    } else if (w == "sectd") {
        // \sectd restores the default kind, a section that starts on a new page. \sbknone and
        // \sbkcol turn that off, the other three break words turn it on.
        sectionToNewPage = true;
    } else if (w == "sbknone" || w == "sbkcol" || w == "sbkpage" || w == "sbkeven" || w == "sbkodd") {
        sectionToNewPage = w != "sbknone" && w != "sbkcol";
    } else if (w == "line") {
        Flush();
        Append(kLineBreak);
    } else if (w == "tab" || w == "cell") {
        // A cell ends with a tab and a row with a paragraph mark, so a row of cells a and b
        // becomes the one paragraph "a", tab, "b", tab.
        Flush();
        Append(u'\t');
    } else if (w == "u") {
        Unicode(param);
        return;
    } else if (w == "uc") {
        st.uc = int(std::clamp<LONG>(param, 0, kMaxUc));
    } else if (w == "bin") {
        Flush();
        if (!hasParam || param < 0) {
            Fail("a \\bin has no length");
            return;
        }
        // param is not negative here and pos is at most in.size(), so the subtraction cannot wrap
        // and the data can be stepped over in one addition.
        if (size_t(param) > in.size() - pos) {
            Fail("it is cut short: a \\bin of " + std::to_string(param) + " bytes runs past the end");
            return;
        }
        pos += size_t(param);
    } else if (w == "emdash" || w == "endash" || w == "bullet" || w == "lquote" || w == "rquote" ||
               w == "ldblquote" || w == "rdblquote" || w == "emspace" || w == "enspace") {
        Flush();
        static const std::pair<std::string_view, WCHAR> kChars[] = {
            {"emdash", u'\u2014'},    {"endash", u'\u2013'},    {"bullet", u'\u2022'},
            {"lquote", u'\u2018'},    {"rquote", u'\u2019'},    {"ldblquote", u'\u201C'},
            {"rdblquote", u'\u201D'}, {"emspace", u'\u2003'},   {"enspace", u'\u2002'},
        };
        for (auto& [name, c] : kChars)
            if (name == w)
                Append(c);
    } else if (w == "ansi") {
        documentPage = 1252;
    } else if (w == "mac") {
        documentPage = 10000;
    } else if (w == "pc") {
        documentPage = 437;
    } else if (w == "pca") {
        documentPage = 850;
    } else if (w == "ansicpg") {
        // A page that this system does not have would make the decoding fail, so 1252 takes its
        // place.
        documentPage = hasParam && param > 0 && IsValidCodePage(UINT(param)) ? UINT(param) : 1252;
    } else if (w == "deff") {
        deff = param;
    } else if (w == "plain") {
        Flush();
        st.cp = PlainChar();
        // The font number goes back with the format, so that bytes after \plain are decoded with
        // the default font's code page.
        st.fontIndex = deff;
    } else if (w == "pard") {
        // Goes back to the defaults for paragraphs, list and table state included. Without that a
        // paragraph after a list or a table would still be treated as part of it.
        Flush();
        st.pp = basePara;
        st.ls = 0;
        st.ilvl = 0;
        st.listed = false;
        st.inTable = false;
    } else {
        Flush();
        if (w == "b")
            effect(CFE_BOLD), st.cp.weight = on ? FW_BOLD : FW_NORMAL;
        else if (w == "i")
            effect(CFE_ITALIC);
        else if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" ||
                 w == "ulwave") {
            effect(CFE_UNDERLINE);
            st.cp.underlineType = !on ? CFU_UNDERLINENONE
                                  : w == "ulw"  ? CFU_UNDERLINEWORD
                                  : w == "uldb" ? CFU_UNDERLINEDOUBLE
                                  : w == "uld"  ? CFU_UNDERLINEDOTTED
                                                : CFU_UNDERLINE;
        } else if (w == "ulnone") {
            st.cp.effects &= ~CFE_UNDERLINE;
            st.cp.underlineType = CFU_UNDERLINENONE;
        } else if (w == "strike" || w == "striked")
            effect(CFE_STRIKEOUT);
        else if (w == "sub")
            st.cp.effects = (st.cp.effects & ~CFM_SUBSCRIPT) | (on ? CFE_SUBSCRIPT : 0);
        else if (w == "super")
            st.cp.effects = (st.cp.effects & ~CFM_SUBSCRIPT) | (on ? CFE_SUPERSCRIPT : 0);
        else if (w == "nosupersub")
            st.cp.effects &= ~CFM_SUBSCRIPT;
        else if (w == "up")
            st.cp.offset = std::clamp<LONG>(hasParam ? param : 6, 0, 3276) * 10;
        else if (w == "dn")
            st.cp.offset = -std::clamp<LONG>(hasParam ? param : 6, 0, 3276) * 10;
        else if (w == "fs" && hasParam && param > 0)
            st.cp.height = std::clamp<LONG>(param, 1, yHeightCharPtsMost * 2) * 10;
        else if (w == "f") {
            auto it = fonts.find(param);
            // An unknown font number changes nothing, so face, character set and code page keep
            // matching one another.
            if (it != fonts.end()) {
                st.fontIndex = param;
                SetFace(st.cp, it->second.name);
                st.cp.charSet = it->second.charSet;
                st.cp.pitchAndFamily = it->second.pitchAndFamily;
            }
        } else if (w == "cf") {
            // An index past the table is ignored. An entry without a colour turns the automatic
            // colour back on instead of setting a value.
            if (param >= 0 && size_t(param) < colors.size()) {
                if (colors[size_t(param)])
                    st.cp.color = *colors[size_t(param)], st.cp.effects &= ~CFE_AUTOCOLOR;
                else
                    st.cp.effects |= CFE_AUTOCOLOR;
            }
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            if (param >= 0 && size_t(param) < colors.size()) {
                // Index 0 means no background here, even where the table's first entry holds a
                // colour.
                if (colors[size_t(param)] && param != 0)
                    st.cp.backColor = *colors[size_t(param)], st.cp.effects &= ~CFE_AUTOBACKCOLOR;
                else
                    st.cp.effects |= CFE_AUTOBACKCOLOR;
            }
        } else if (w == "caps")
            effect(CFE_ALLCAPS);
        else if (w == "scaps")
            effect(CFE_SMALLCAPS);
        else if (w == "v")
            effect(CFE_HIDDEN);
        else if (w == "outl")
            effect(CFE_OUTLINE);
        else if (w == "shad")
            effect(CFE_SHADOW);
        else if (w == "embo")
            effect(CFE_EMBOSS);
        else if (w == "impr")
            effect(CFE_IMPRINT);
        else if (w == "protect")
            effect(CFE_PROTECTED);
        else if (w == "lang" && hasParam)
            st.cp.lcid = LCID(param & 0xFFFF);
        else if (w == "expndtw" && hasParam)
            st.cp.spacing = SHORT(Clamp16(param));
        else if (w == "expnd" && hasParam)
            st.cp.spacing = SHORT(Clamp16(param * 5));
        else if (w == "kerning" && hasParam)
            st.cp.kerning = WORD(std::clamp<LONG>(param, 0, 3276) * 10);
        // paragraph
        else if (w == "ql")
            st.pp.alignment = PFA_LEFT;
        else if (w == "qr")
            st.pp.alignment = PFA_RIGHT;
        else if (w == "qc")
            st.pp.alignment = PFA_CENTER;
        else if (w == "qj" || w == "qd")
            st.pp.alignment = PFA_JUSTIFY;
        else if (w == "li" && hasParam) {
            LONG fi = -st.pp.offset;
            st.pp.startIndent = std::clamp<LONG>(param + fi, -0x7FFFFF, 0x7FFFFF);
        } else if (w == "fi" && hasParam) {
            // RTF gives the left indent and the first line relative to it; the format holds the
            // first line's indent and the offset of the other lines from it. \li720\fi-360 first
            // gives startIndent 720 and offset 0, then li = 720 and fi = -360 give startIndent 360
            // and offset 360. The reverse order ends with the same values.
            LONG li = st.pp.startIndent + st.pp.offset;
            LONG fi = std::clamp<LONG>(param, -0x7FFFFF, 0x7FFFFF);
            st.pp.startIndent = li + fi;
            st.pp.offset = -fi;
        } else if (w == "ri" && hasParam)
            st.pp.rightIndent = std::clamp<LONG>(param, -0x7FFFFF, 0x7FFFFF);
        else if (w == "sb" && hasParam)
            st.pp.spaceBefore = std::clamp<LONG>(param, 0, 0x7FFFFF);
        else if (w == "sa" && hasParam)
            st.pp.spaceAfter = std::clamp<LONG>(param, 0, 0x7FFFFF);
        else if (w == "sl") {
            // A positive \sl is a minimum (rule 3), a negative one an exact height (rule 4) stored
            // without its sign, and 0 returns to single spacing.
            LONG v = std::clamp<LONG>(hasParam ? param : 0, -0x7FFFFF, 0x7FFFFF);
            st.pp.lineSpacing = v;
            st.pp.lineSpacingRule = v == 0 ? 0 : v > 0 ? 3 : 4;
            if (v < 0)
                st.pp.lineSpacing = -v;
        } else if (w == "slmult") {
            // \slmult reads the height as a multiple of a 240-twip line, so it has to follow its
            // \sl. 240, 360 and 480 have rules of their own; others use rule 5, which counts in
            // twentieths of a line: 300 / 12 = 25, or 1.25 lines.
            if (on && st.pp.lineSpacingRule == 3) {
                LONG v = st.pp.lineSpacing;
                st.pp.lineSpacingRule = v == 240 ? 0 : v == 360 ? 1 : v == 480 ? 2 : 5;
                st.pp.lineSpacing = st.pp.lineSpacingRule == 5 ? v / 12 : 0;
            }
        } else if (w == "tx" || w == "tb") {
            if (st.pp.tabCount < MAX_TAB_STOPS && hasParam) {
                // The bits above the position were put in this slot by the words before \tx. With
                // \tqr\tldot the slot holds 0x12000000, and \tx5000 makes it 0x12001388: a right
                // tab with dots at 5000. Only now does tabCount grow, so a kind without a position
                // adds no tab.
                LONG type = LONG(st.pp.tabs[size_t(st.pp.tabCount)]) & 0x7F000000;
                if (w == "tb")
                    type = LONG(4) << 24;
                st.pp.tabs[size_t(st.pp.tabCount++)] = (std::clamp<LONG>(param, 0, 0xFFFFFF)) | type;
            }
        } else if (w == "tqr" || w == "tqc" || w == "tqdec" || w == "tldot" || w == "tlhyph" || w == "tlul" ||
                   w == "tlth" || w == "tleq") {
            // The kind and leader of the next \tx, kept in its slot until the position comes.
            if (st.pp.tabCount < MAX_TAB_STOPS) {
                LONG& slot = st.pp.tabs[size_t(st.pp.tabCount)];
                if (w == "tqc")
                    slot = (slot & ~0x0F000000) | (1 << 24);
                else if (w == "tqr")
                    slot = (slot & ~0x0F000000) | (2 << 24);
                else if (w == "tqdec")
                    slot = (slot & ~0x0F000000) | (3 << 24);
                else {
                    LONG leader = w == "tldot" ? 1 : w == "tlhyph" ? 2 : w == "tlul" ? 3 : w == "tlth" ? 4 : 5;
                    // Alignment takes bits 24 to 27 and the leader bits 28 to 30. Each word clears
                    // its own field only, so the two can come in any order before the position.
                    slot = (slot & ~0x70000000) | (leader << 28);
                }
            }
        } else if (w == "ls") {
            st.ls = param;
            ApplyList();
        } else if (w == "ilvl") {
            st.ilvl = int(std::clamp<LONG>(param, 0, 8));
            ApplyList();
        } else if (w == "intbl") {
            // Numbering from a list is dropped here, and ApplyList gives none while inTable is
            // set, so \intbl works before \ls as well as after it.
            st.inTable = true;
            if (st.listed) {
                st.pp.numbering = 0;
                st.listed = false;
            }
        } else if (w == "keep")
            st.pp.effects = WORD(on ? (st.pp.effects | PFE_KEEP) : (st.pp.effects & ~PFE_KEEP));
        else if (w == "keepn")
            st.pp.effects = WORD(on ? (st.pp.effects | PFE_KEEPNEXT) : (st.pp.effects & ~PFE_KEEPNEXT));
        else if (w == "pagebb")
            st.pp.effects = WORD(on ? (st.pp.effects | PFE_PAGEBREAKBEFORE) : (st.pp.effects & ~PFE_PAGEBREAKBEFORE));
        else if (w == "rtlpar")
            st.pp.effects |= PFE_RTLPARA;
        else if (w == "ltrpar")
            st.pp.effects &= WORD(~PFE_RTLPARA);
    }
}

// The main loop. Each turn uses up at least one byte, or ends the loop, so it cannot hang. It
// stops at the first fault, at the end of the data, or when the document's own group closes.
void ReaderContext::Parse()
{
    // RTF starts with "{\rtf"; anything else is refused.
    size_t start = 0;
    while (start < in.size() && (in[start] == ' ' || in[start] == '\r' || in[start] == '\n' || in[start] == '\t'))
        ++start;
    static constexpr char kMagic[] = "{\\rtf";
    // The file readers hand the data over with a closing zero.
    const auto blank = [](BYTE b) { return b == 0 || b == ' ' || b == '\r' || b == '\n' || b == '\t'; };
    // Blank data, closing zeros included, gets a message of its own without an offset, since no
    // single byte is at fault. The test precedes the one for the signature, which would call it
    // not RTF.
    if (std::all_of(in.begin() + ptrdiff_t(start), in.end(), blank)) {
        Fail("it is empty", false);
        return;
    }
    // The length is checked first, so the five bytes compared are known to be there.
    if (in.size() - start < 5 || std::string_view(reinterpret_cast<const char*>(in.data() + start), 5) != kMagic) {
        pos = start;
        Fail("it is not RTF: it does not start with {\\rtf");
        return;
    }
    pos = start;
    bool begun = false;
    while (pos < in.size() && result.ok) {
        unsigned char c = in[pos];
        if (c == '{') {
            Open(); // a fault is the brace's
            ++pos;
            begun = true;
            continue;
        }
        if (c == '}') {
            // Unlike at an opening brace, pos moves first; nothing in Close reports a fault, so
            // its value does not matter there.
            ++pos;
            Close();
            if (begun && stack.empty())
                break; // the document's group ended; what follows is not part of it
            continue;
        }
        // Line breaks in the file only wrap its lines and are no part of the text.
        if (c == '\r' || c == '\n') {
            ++pos;
            continue;
        }
        if (c != '\\') {
            ++pos;
            // A raw tab counts like \tab. It is appended directly, so the bytes before it are
            // flushed first.
            if (c == '\t') {
                Flush();
                Append(u'\t');
                continue;
            }
            Byte(c);
            continue;
        }
        // A control word or symbol.
        ++pos;
        if (pos >= in.size())
            break;
        unsigned char n = in[pos];
        if (n == '\'') {
            ++pos;
            auto hex = [](unsigned char h) -> int {
                if (h >= '0' && h <= '9')
                    return h - '0';
                if (h >= 'a' && h <= 'f')
                    return h - 'a' + 10;
                if (h >= 'A' && h <= 'F')
                    return h - 'A' + 10;
                return -1;
            };
            int hi = pos < in.size() ? hex(in[pos]) : -1;
            int lo = pos + 1 < in.size() ? hex(in[pos + 1]) : -1;
            // pos stands just after the apostrophe here, so the characters of a broken escape are
            // read again as ordinary input.
            if (hi < 0 || lo < 0)
                continue; // a broken escape is skipped
            pos += 2;
            Byte((unsigned char)(hi * 16 + lo));
            continue;
        }
        if (!((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z'))) {
            ++pos;
            if (skipAfterUnicode > 0 && n != '*' && n != '\r' && n != '\n') {
                --skipAfterUnicode;
                continue;
            }
            Symbol(char(n));
            continue;
        }
        size_t w0 = pos;
        while (pos < in.size() && pos - w0 < 32 &&
               ((in[pos] >= 'a' && in[pos] <= 'z') || (in[pos] >= 'A' && in[pos] <= 'Z')))
            ++pos;
        std::string_view word(reinterpret_cast<const char*>(in.data() + w0), pos - w0);
        // The rest of the letters is read past, not left in the input, where it would show up as
        // text.
        while (pos < in.size() && ((in[pos] >= 'a' && in[pos] <= 'z') || (in[pos] >= 'A' && in[pos] <= 'Z')))
            ++pos; // an overlong word is cut
        bool hasParam = false;
        bool negative = false;
        long long value = 0;
        // A hyphen is a sign only when a digit follows; otherwise it ends the word and is read as
        // text.
        if (pos < in.size() && in[pos] == '-' && pos + 1 < in.size() && in[pos + 1] >= '0' && in[pos + 1] <= '9') {
            negative = true;
            ++pos;
        }
        size_t d0 = pos;
        while (pos < in.size() && in[pos] >= '0' && in[pos] <= '9') {
            // Only the first 12 digits count, so the value stays below 10^12 and cannot overflow.
            // The others are still read past, and the clamp below brings the result into the range
            // of a LONG.
            if (pos - d0 < 12)
                value = value * 10 + (in[pos] - '0');
            ++pos;
        }
        hasParam = pos > d0;
        // One space after a control word belongs to the word. A second one is text.
        if (pos < in.size() && in[pos] == ' ')
            ++pos;
        value = std::clamp<long long>(negative ? -value : value, INT32_MIN, INT32_MAX);
        if (skipAfterUnicode > 0) {
            skipAfterUnicode = 0; // a control word ends the fallback
        }
        Word(word, hasParam, LONG(value));
    }
    // Data that ends without its closing brace may still have bytes in the buffer; after a normal
    // end it is already empty.
    Flush();
    if (!result.ok)
        return;
    // The last paragraph without a \par keeps the paragraph format that was current.
    const State& last = final ? *final : st;
    // The same steps as at a paragraph mark, for text that ends without one. A document without
    // any paragraph gets one as well, so a successful read gives at least one paragraph run.
    if (paraStart < LONG(out.text.size()) || out.paras.empty()) {
        ParaProps props = last.pp;
        CountList(props, last);
        if (startsPage || (startsSection && sectionToNewPage))
            props.effects |= PFE_PAGEBREAKBEFORE;
        if (!out.paras.empty() && out.paras.back().start == paraStart)
            out.paras.back().props = props;
        else
            out.paras.push_back(Run<ParaProps>{paraStart, props});
    }
    // An empty document still gets one character format, taken from the state at its end.
    if (out.chars.empty())
        out.chars.push_back(Run<CharProps>{0, last.cp});
}

} // namespace

// Leaves out the place where there is none to name, and is empty for a successful read.
std::string RtfResult::Describe() const
{
    if (ok)
        return {};
    return hasOffset ? reason + " (at byte " + std::to_string(offset) + ")" : reason;
}

// Clears `out` before reading, so nothing that the caller left in it survives. The defaults are
// set both as the starting state and as what \plain and \pard return to; setting only one would
// make text before and after those words differ.
RtfResult ReadRtf(std::span<const BYTE> rtf, const CharProps& baseChar, const ParaProps& basePara, Fragment& out)
{
    out = Fragment{};
    ReaderContext r(rtf, out);
    r.baseChar = baseChar;
    r.basePara = basePara;
    r.st.cp = baseChar;
    r.st.pp = basePara;
    r.Parse();
    return r.result;
}

} // namespace qvre
