#include "platform/richedit/internal/Rtf.h"

#include "platform/richedit/internal/ListMarker.h"

#include <cstdio>

namespace qvre {

namespace {

struct FontKey {
    std::u16string face;
    BYTE charSet;
    BYTE pitchAndFamily;
    bool operator==(const FontKey&) const = default;
};

struct WriterContext {
    const TextStore& store;
    std::string out;
    std::vector<FontKey> fonts;
    std::vector<COLORREF> colors; // index + 1 is the \cf number; 0 is the automatic colour
    // The lists of the list table, \ls and \listid 1 on: one for the bullets, and one for each
    // count of numbered paragraphs (each starts where its first paragraph does).
    struct ListEntry {
        WORD numbering, style, start;
    };
    std::vector<ListEntry> lists;
    int bulletList = 0, numberList = 0;

    explicit WriterContext(const TextStore& s) : store(s) {}

    int FontIndex(const CharProps& p)
    {
        FontKey k{std::u16string(FaceOf(p)), p.charSet, p.pitchAndFamily};
        for (size_t i = 0; i < fonts.size(); ++i)
            if (fonts[i] == k)
                return int(i);
        fonts.push_back(std::move(k));
        return int(fonts.size()) - 1;
    }
    int ColorIndex(COLORREF c)
    {
        for (size_t i = 0; i < colors.size(); ++i)
            if (colors[i] == c)
                return int(i) + 1;
        colors.push_back(c);
        return int(colors.size());
    }

    void Word(const char* w) { out += w; }
    void Word(const char* w, long long n)
    {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%s%lld", w, n);
        out += buf;
    }

    // Text as 7-bit RTF: escapes for the three specials, \uN with a '?' fallback above.
    void Text(std::u16string_view s, bool symbol)
    {
        for (WCHAR c : s) {
            if (c == u'\\' || c == u'{' || c == u'}') {
                out += '\\';
                out += char(c);
            } else if (c == u'\t') {
                out += "\\tab ";
            } else if (c == kLineBreak) {
                out += "\\line ";
            } else if (c == u'\u00A0') {
                out += "\\~";
            } else if (symbol && c >= 0xF020 && c <= 0xF0FF) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\'%02x", unsigned(c & 0xFF));
                out += buf;
            } else if (c >= 0x20 && c < 0x7F) {
                out += char(c);
            } else if (c >= 0x80) {
                Word("\\u", c > 0x7FFF ? LONG(c) - 0x10000 : LONG(c));
                out += '?';
            }
        }
    }

    void CharFormat(const CharProps& p)
    {
        Word("\\plain");
        Word("\\f", FontIndex(p));
        Word("\\fs", (p.height + 5) / 10);
        if (p.Bold())
            Word("\\b");
        if (p.effects & CFE_ITALIC)
            Word("\\i");
        if (p.effects & CFE_UNDERLINE) {
            switch (p.underlineType) {
            case CFU_UNDERLINEDOUBLE: Word("\\uldb"); break;
            case CFU_UNDERLINEWORD: Word("\\ulw"); break;
            case CFU_UNDERLINEDOTTED: Word("\\uld"); break;
            default: Word("\\ul"); break;
            }
        }
        if (p.effects & CFE_STRIKEOUT)
            Word("\\strike");
        if (p.effects & CFE_SUPERSCRIPT)
            Word("\\super");
        else if (p.effects & CFE_SUBSCRIPT)
            Word("\\sub");
        else
            Word("\\nosupersub");
        if (p.offset > 0)
            Word("\\up", (p.offset + 5) / 10);
        else if (p.offset < 0)
            Word("\\dn", (-p.offset + 5) / 10);
        if (!(p.effects & CFE_AUTOCOLOR))
            Word("\\cf", ColorIndex(p.color));
        if (!(p.effects & CFE_AUTOBACKCOLOR))
            Word("\\highlight", ColorIndex(p.backColor));
        if (p.effects & CFE_ALLCAPS)
            Word("\\caps");
        if (p.effects & CFE_SMALLCAPS)
            Word("\\scaps");
        if (p.effects & CFE_HIDDEN)
            Word("\\v");
        if (p.effects & CFE_OUTLINE)
            Word("\\outl");
        if (p.effects & CFE_SHADOW)
            Word("\\shad");
        if (p.effects & CFE_EMBOSS)
            Word("\\embo");
        if (p.effects & CFE_IMPRINT)
            Word("\\impr");
        if (p.effects & CFE_PROTECTED)
            Word("\\protect");
        if (p.spacing)
            Word("\\expndtw", p.spacing);
        Word("\\lang", p.lcid & 0xFFFF);
        out += ' ';
    }

    // The list of a paragraph that counts `ordinal` paragraphs after its count's first.
    int ListOf(const ParaProps& p, int ordinal)
    {
        if (p.numbering == PFN_BULLET) {
            if (!bulletList) {
                lists.push_back({PFN_BULLET, 0, 1});
                bulletList = int(lists.size());
            }
            return bulletList;
        }
        if (ordinal == 0 || !numberList) {
            lists.push_back({p.numbering, WORD(p.numberingStyle & 0x7F00), p.numberingStart});
            numberList = int(lists.size());
        }
        return numberList;
    }

    // The list table and its overrides: each list of one level, its label the number in its
    // form (or the bullet), as other programs read lists.
    std::string ListTable() const
    {
        if (lists.empty())
            return {};
        std::string t = "{\\*\\listtable";
        char buf[160];
        for (size_t i = 0; i < lists.size(); ++i) {
            const ListEntry& l = lists[i];
            int nfc = 0;
            switch (l.numbering) {
            case PFN_BULLET: nfc = 23; break;
            case PFN_UCROMAN: nfc = 1; break;
            case PFN_LCROMAN: nfc = 2; break;
            case PFN_UCLETTER: nfc = 3; break;
            case PFN_LCLETTER: nfc = 4; break;
            default: nfc = 0; break;
            }
            std::snprintf(buf, sizeof buf,
                          "{\\list\\listtemplateid%d\\listsimple1{\\listlevel\\levelnfc%d\\levelnfcn%d\\leveljc0"
                          "\\levelfollow0\\levelstartat%d",
                          int(i + 1), nfc, nfc, int(l.start));
            t += buf;
            if (l.numbering == PFN_BULLET) {
                t += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
            } else {
                switch (l.style) {
                case PFNS_PARENS: t += "{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}"; break;
                case PFNS_PERIOD: t += "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}"; break;
                case PFNS_PLAIN: t += "{\\leveltext\\'01\\'00;}{\\levelnumbers\\'01;}"; break;
                default: t += "{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}"; break;
                }
            }
            std::snprintf(buf, sizeof buf, "}{\\listname ;}\\listid%d}", int(i + 1));
            t += buf;
        }
        t += "}\n{\\*\\listoverridetable";
        for (size_t i = 0; i < lists.size(); ++i) {
            std::snprintf(buf, sizeof buf, "{\\listoverride\\listid%d\\listoverridecount0\\ls%d}", int(i + 1),
                          int(i + 1));
            t += buf;
        }
        return t + "}\n";
    }

    void ParaFormat(const ParaProps& p, const std::u16string& marker, const CharProps& first, int list)
    {
        Word("\\pard");
        switch (p.alignment) {
        case PFA_CENTER: Word("\\qc"); break;
        case PFA_RIGHT: Word("\\qr"); break;
        case PFA_JUSTIFY: Word("\\qj"); break;
        default: Word("\\ql"); break;
        }
        if (p.effects & PFE_RTLPARA)
            Word("\\rtlpar");
        Word("\\li", p.startIndent + p.offset);
        Word("\\ri", p.rightIndent);
        Word("\\fi", -p.offset);
        if (p.spaceBefore)
            Word("\\sb", p.spaceBefore);
        if (p.spaceAfter)
            Word("\\sa", p.spaceAfter);
        switch (p.lineSpacingRule) {
        case 1: Word("\\sl360\\slmult1"); break;
        case 2: Word("\\sl480\\slmult1"); break;
        case 3: Word("\\sl", p.lineSpacing), Word("\\slmult0"); break;
        case 4: Word("\\sl", -p.lineSpacing), Word("\\slmult0"); break;
        case 5: Word("\\sl", p.lineSpacing * 12), Word("\\slmult1"); break;
        default: break;
        }
        for (int i = 0; i < p.tabCount; ++i) {
            LONG t = p.tabs[size_t(i)];
            LONG kind = (t >> 24) & 0x0F, leader = (t >> 28) & 0x07;
            static const char* const kLeaders[] = {"", "\\tldot", "\\tlhyph", "\\tlul", "\\tlth", "\\tleq"};
            if (leader > 0 && leader < 6)
                Word(kLeaders[leader]);
            if (kind == 4) {
                Word("\\tb", t & 0xFFFFFF);
                continue;
            }
            if (kind == 1)
                Word("\\tqc");
            else if (kind == 2)
                Word("\\tqr");
            else if (kind == 3)
                Word("\\tqdec");
            Word("\\tx", t & 0xFFFFFF);
        }
        if (p.effects & PFE_KEEP)
            Word("\\keep");
        if (p.effects & PFE_KEEPNEXT)
            Word("\\keepn");
        if (p.effects & PFE_PAGEBREAKBEFORE)
            Word("\\pagebb");
        // The list, and its label as text first, as other programs write lists: a reader that
        // does not number the paragraph shows the label.
        if (p.numbering && list > 0 && !marker.empty()) {
            Word("\\ls", list);
            Word("\\ilvl0");
            out += "{\\listtext";
            Word("\\f", FontIndex(first));
            out += ' ';
            Text(marker, false);
            out += "\\tab}";
        }
    }
};

} // namespace

std::string WriteRtf(const TextStore& store, LONG from, LONG to)
{
    from = std::clamp<LONG>(from, 0, store.Length());
    to = std::clamp<LONG>(to, from, store.Length());
    WriterContext w(store);
    const std::u16string& text = store.Text();

    // The body first, so that the tables hold what it uses.
    LONG pos = from;
    WORD listKind = 0;
    int ordinal = 0;
    while (pos < to) {
        LONG paraStart = store.ParaStart(pos);
        LONG paraEnd = store.ParaEnd(pos);
        const ParaProps& pp = store.Paras().At(pos);
        ordinal = pp.numbering && pp.numbering == listKind && !(pp.numberingStyle & PFNS_NEWNUMBER) ? ordinal + 1 : 0;
        listKind = pp.numbering;
        const std::u16string marker = ListMarker(pp, ordinal);
        w.ParaFormat(pp, marker, store.Chars().At(paraStart), pp.numbering && !marker.empty() ? w.ListOf(pp, ordinal) : 0);
        LONG end = std::min(paraEnd, to);
        while (pos < end) {
            size_t ri = store.Chars().IndexAt(pos);
            LONG runEnd = std::min(store.Chars().RunEnd(ri), end);
            const CharProps& cp = store.Chars().Runs()[ri].props;
            LONG textEnd = runEnd;
            bool mark = text[size_t(runEnd) - 1] == kParaMark;
            if (mark)
                --textEnd;
            // Each run in a group of its own: some readers carry super- and subscript past \plain.
            if (textEnd > pos) {
                w.out += '{';
                w.CharFormat(cp);
                w.Text(std::u16string_view(text).substr(size_t(pos), size_t(textEnd - pos)),
                       cp.charSet == SYMBOL_CHARSET);
                w.out += '}';
            }
            // The final mark goes unwritten (a reader takes the last \par as it), but for an
            // empty last paragraph, whose mark is then the one before it.
            if (mark && (runEnd < store.Length() || (paraStart == runEnd - 1 && paraStart > 0))) {
                w.CharFormat(cp); // the mark's own format
                w.out += "\\par\n";
            }
            pos = runEnd;
        }
    }
    std::string body = std::move(w.out);

    w.out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    if (w.fonts.empty())
        w.FontIndex(CharProps{});
    for (size_t i = 0; i < w.fonts.size(); ++i) {
        const FontKey& f = w.fonts[i];
        w.Word("{\\f", LONG(i));
        switch (f.pitchAndFamily & 0xF0) {
        case FF_ROMAN: w.Word("\\froman"); break;
        case FF_SWISS: w.Word("\\fswiss"); break;
        case FF_MODERN: w.Word("\\fmodern"); break;
        case FF_SCRIPT: w.Word("\\fscript"); break;
        case FF_DECORATIVE: w.Word("\\fdecor"); break;
        default: w.Word("\\fnil"); break;
        }
        if (f.pitchAndFamily & 0x03)
            w.Word("\\fprq", f.pitchAndFamily & 0x03);
        w.Word("\\fcharset", f.charSet == DEFAULT_CHARSET ? 0 : f.charSet);
        w.out += ' ';
        w.Text(f.face, false);
        w.out += ";}";
    }
    w.out += "}\n{\\colortbl ;";
    for (COLORREF c : w.colors) {
        w.Word("\\red", GetRValue(c));
        w.Word("\\green", GetGValue(c));
        w.Word("\\blue", GetBValue(c));
        w.out += ';';
    }
    w.out += "}\n";
    w.out += w.ListTable();
    w.out += "\\viewkind4\n";
    w.out += body;
    w.out += "}\n";
    return std::move(w.out);
}

} // namespace qvre
