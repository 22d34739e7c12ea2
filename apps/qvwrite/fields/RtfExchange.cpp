#include "apps/qvwrite/fields/RtfExchange.h"
#include "apps/qvwrite/fields/RtfGroups.h"
#include "apps/qvwrite/fields/RtfLists.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvow/text/RtfHelper.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/com/OleAuto.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/win/File.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace qvo;

// Body special characters and the rich-edit text's: a line break is 10 here, 11 there.
constexpr char16_t BodyLineBreak = 10, RichLineBreak = 11;

// 0.1 mm and twips, rounded by adding one half and truncating.
LONG ToTwips(int tenths) { return LONG(double(tenths) * 1440.0 / 254.0 + (tenths < 0 ? -0.5 : 0.5)); }
int FromTwips(LONG twips) { return int(double(twips) * 254.0 / 1440.0 + (twips < 0 ? -0.5 : 0.5)); }

SHORT ClampShort(int v) { return SHORT(std::clamp(v, -32768, 32767)); }

ctx::c_ctx ContextOf(const CTextBody& body)
{
    return body.document ? body.document->context : ctx::c_ctx::local();
}

LONG LongAt(const BYTE* p)
{
    LONG v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// The runs of a helper list {count, a record holding only its size, count runs, a spare run};
// only the whole runs the buffer holds are read.
template <class Format>
struct Run {
    LONG start, end;
    Format format;
};

template <class Format>
std::vector<Run<Format>> RunsOf(const arg::I_buff* list)
{
    std::vector<Run<Format>> runs;
    if (!list || list->size() < 4 + sizeof(Format) || !list->data())
        return runs;
    const auto* p = static_cast<const BYTE*>(list->data());
    const size_t runSize = 8 + sizeof(Format);
    const LONG count = LongAt(p);
    const size_t room = (list->size() - 4 - sizeof(Format)) / runSize;
    const size_t n = count > 0 ? std::min(size_t(count), room) : 0;
    for (size_t i = 0; i < n; ++i) {
        const BYTE* r = p + 4 + sizeof(Format) + i * runSize;
        Run<Format> run{LongAt(r), LongAt(r + 4), {}};
        std::memcpy(&run.format, r + 8, sizeof(Format));
        runs.push_back(run);
    }
    return runs;
}

void ApplyCharRun(CTextBody& body, int at, const CHARFORMAT2W& cf, std::vector<std::pair<int, int>>& window,
                  std::vector<std::pair<std::pair<int, int>, COLORREF>>& back, int start, int end)
{
    const DWORD mask = cf.dwMask;
    GFontStyle f = body.GetFontStyleAt(at).SmallCapsCase(false);
    auto effect = [&](DWORD m, DWORD e, WORD bit) {
        if (mask & m)
            f.SetEffect(bit, (cf.dwEffects & e) ? 1 : 0);
    };
    effect(CFM_BOLD, CFE_BOLD, GFontStyle::Bold);
    effect(CFM_ITALIC, CFE_ITALIC, GFontStyle::Italic);
    effect(CFM_LINK, CFE_LINK, GFontStyle::Link);
    effect(CFM_STRIKEOUT, CFE_STRIKEOUT, GFontStyle::StrikeOut);
    effect(CFM_ALLCAPS, CFE_ALLCAPS, GFontStyle::AllCaps);
    effect(CFM_SMALLCAPS, CFE_SMALLCAPS, GFontStyle::SmallCaps);
    // The record's size is the one small capitals typed in lower case are reduced from: the
    // body reduces them again (ApplyFontStyle) by their case.
    f.SetEffect(GFontStyle::SmallCapsLower, 0);
    if (mask & (CFM_SUBSCRIPT | CFM_SUPERSCRIPT)) {
        f.SetEffect(GFontStyle::Subscript, (cf.dwEffects & CFE_SUBSCRIPT) ? 1 : 0);
        f.SetEffect(GFontStyle::Superscript, (cf.dwEffects & CFE_SUPERSCRIPT) ? 1 : 0);
    }
    if (mask & CFM_UNDERLINE) {
        f.SetEffect(GFontStyle::Underline, (cf.dwEffects & CFE_UNDERLINE) ? 1 : 0);
        if (f.m_nUnderlineKind == -1)
            f.m_nUnderlineKind = 0;
    }
    if (mask & CFM_COLOR) {
        window.emplace_back(start, end);
        f.SetColor((cf.dwEffects & CFE_AUTOCOLOR) ? GFontStyle::AutoColour : cf.crTextColor);
    }
    if ((mask & CFM_BACKCOLOR) && !(cf.dwEffects & CFE_AUTOBACKCOLOR))
        back.push_back({{start, end}, cf.crBackColor});
    if (mask & CFM_CHARSET)
        f.SetCharSet(cf.bCharSet);
    if ((mask & CFM_FACE) && cf.szFaceName[0]) {
        char16_t face[32] = {};
        std::memcpy(face, cf.szFaceName, sizeof face - sizeof face[0]);
        f.SetFaceName(face);
    }
    if ((mask & CFM_SIZE) && cf.yHeight > 0)
        f.SetSize(FromTwips(cf.yHeight));
    body.ApplyFontStyle(start, end, f);
}

void ApplyParaRun(CTextBody& body, const PARAFORMAT2& pf, int start, int end)
{
    const DWORD mask = pf.dwMask;
    GParaStyle f = body.GetParaFormatAt(start);
    if (mask & PFM_ALIGNMENT) {
        switch (pf.wAlignment) {
        case PFA_LEFT: f.m_nAlign = 1; break;
        case PFA_RIGHT: f.m_nAlign = 3; break;
        case PFA_CENTER: f.m_nAlign = 2; break;
        case PFA_JUSTIFY: f.m_nAlign = 4; break;
        default: break;
        }
    }
    if (mask & PFM_RIGHTINDENT)
        f.m_nRightIndent = {ClampShort(FromTwips(pf.dxRightIndent)), 1};
    if (mask & PFM_SPACEAFTER)
        f.m_nSpaceAfter = {ClampShort(FromTwips(pf.dySpaceAfter)), 1};
    if (mask & PFM_SPACEBEFORE)
        f.m_nSpaceBefore = {ClampShort(FromTwips(pf.dySpaceBefore)), 1};
    body.SetParaFormat(start, end, f);
}

// What rich text leaves unsaid is what rich text means by default (left-aligned paragraphs
// without indents or spacing, 12-point text in the automatic colour), not the helper's own text-box
// defaults; the face and character set are those of the text at the caret.
void SetRtfDefaults(rtf::I_helper& helper, const GFontStyle& around)
{
    PARAFORMAT2 pf{};
    pf.cbSize = sizeof pf;
    pf.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_SPACEBEFORE | PFM_SPACEAFTER |
                PFM_LINESPACING;
    pf.wAlignment = PFA_LEFT;
    helper.set_default_para_format(&pf);
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SUBSCRIPT | CFM_LINK | CFM_COLOR |
                CFM_SIZE | CFM_FACE | CFM_CHARSET | CFM_BACKCOLOR;
    cf.dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
    cf.yHeight = 240;
    cf.bCharSet = around.m_nCharSet;
    const char16_t* face = around.GetFaceName()[0] ? around.GetFaceName() : u"Arial";
    std::memcpy(cf.szFaceName, face, std::min<size_t>(std::char_traits<char16_t>::length(face), 31) * 2);
    helper.set_default_char_format(&cf);
}

} // namespace

namespace wrtf {

bool ImportRtf(CTextBody& body, const arg::I_buff* rtf, bool* parsed)
{
    if (parsed)
        *parsed = false;
    TPtr<rtf::I_helper> helper = rtf::create_helper(ContextOf(body));
    if (!helper || !rtf)
        return false;
    SetRtfDefaults(*helper, body.GetFontStyleAt(body.caretPos));
    helper->set_rtf(rtf);
    if (FAILED(helper->last_result()))
        return false;
    if (parsed)
        *parsed = true;
    smart_pointer<arg::I_buff> charList = helper->get_char_format_runs();
    smart_pointer<arg::I_buff> paraList = helper->get_para_format_runs();
    smart_pointer<arg::I_buff> textBuffer = helper->get_text();
    if (!textBuffer || textBuffer->size() < 2 || !textBuffer->data())
        return false;
    std::u16string text(textBuffer->size() / 2, u'\0');
    std::memcpy(text.data(), textBuffer->data(), text.size() * 2);
    for (char16_t& c : text)
        if (c == RichLineBreak)
            c = BodyLineBreak;
    // The body's terminators stay its own: a stray zero would end its text early.
    text.erase(std::remove(text.begin(), text.end(), u'\0'), text.end());
    if (text.empty())
        return false;
    // The text and its formats are one undo step.
    struct Group {
        CWOpBigUndo* group;
        ~Group()
        {
            if (group)
                group->Close();
        }
    } group{CWOpBigUndo::Open(body.document, CString())};
    const int at = body.caretPos;
    const int before = body.GetTextLength();
    body.InsertText(at, text, nullptr, TRUE);
    const int inserted = body.GetTextLength() - before;
    if (inserted <= 0)
        return false;
    // Runs are clipped to what was inserted: the helper's closing mark has a run of its own.
    auto clip = [&](LONG s, LONG e, int& from, int& to) {
        from = at + int(std::clamp<LONG>(s, 0, inserted));
        to = at + int(std::clamp<LONG>(e, 0, inserted));
        return from < to;
    };
    std::vector<std::pair<int, int>> window;
    std::vector<std::pair<std::pair<int, int>, COLORREF>> back;
    for (const auto& run : RunsOf<CHARFORMAT2W>(charList.get())) {
        int from = 0, to = 0;
        if (run.format.dwMask && clip(run.start, run.end, from, to))
            ApplyCharRun(body, from, run.format, window, back, from, to);
    }
    // Window-coloured shading first, the background colours over it: a later run without a
    // background would otherwise take an earlier run's colour off their shared paragraph.
    const INT windowColour = INT(GetSysColor(COLOR_WINDOW));
    for (const auto& [from, to] : window) {
        const INT words[4] = {windowColour, windowColour, 0, 0};
        body.SetParaShading(from, to, words, FALSE);
    }
    for (const auto& [range, colour] : back) {
        const INT words[4] = {INT(colour), INT(colour), 100, 0};
        body.SetParaShading(range.first, range.second, words, FALSE);
    }
    // Paragraphs that start a new page (\pagebb, the form other programs write a page break in).
    std::vector<int> breaks;
    // Every paragraph's numbering, in order: the numbers shown count over consecutive paragraphs.
    std::vector<int> starts;
    std::vector<std::optional<wrtf::RtfNumbering>> numbering;
    for (const auto& run : RunsOf<PARAFORMAT2>(paraList.get())) {
        int from = 0, to = 0;
        if (!run.format.dwMask || !clip(run.start, run.end, from, to))
            continue;
        ApplyParaRun(body, run.format, from, to);
        const bool numbered = (run.format.dwMask & PFM_NUMBERING) && run.format.wNumbering;
        for (int p = from; p < to; ++p) {
            if (p != at && body.GetCharAt(p - 1) != 13)
                continue;
            starts.push_back(p);
            if (numbered)
                numbering.push_back(wrtf::RtfNumbering{run.format.wNumbering, run.format.wNumberingStyle,
                                                       run.format.wNumberingStart});
            else
                numbering.emplace_back();
        }
        if ((run.format.dwMask & PFM_PAGEBREAKBEFORE) && (run.format.wEffects & PFE_PAGEBREAKBEFORE))
            for (int p = from; p < to; ++p)
                if (p > 0 && body.GetCharAt(p - 1) == 13)
                    breaks.push_back(p);
    }
    // The body's page break follows the paragraph end before such a paragraph; at the text's
    // start, or after a break that already starts a page, it would only add a blank page.
    int added = 0;
    std::vector<int> breaksAdded;
    if (body.document && &body == body.document->GetMainBody()) {
        std::sort(breaks.begin(), breaks.end());
        breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
        for (auto it = breaks.rbegin(); it != breaks.rend(); ++it) {
            const int p = *it;
            if (p < 2 || body.GetCharAt(p - 2) == 12 || body.GetCharAt(p - 2) == 8 || body.GetCharAt(p) == 12)
                continue;
            body.InsertChar(p, 12, TRUE);
            breaksAdded.insert(breaksAdded.begin(), p);
            ++added;
        }
    }
    // Bullets and numbers become the paragraphs' list labels.
    wrtf::ShownRtfNumbers(numbering);
    std::vector<wrtf::RtfNumberedParagraph> numbered;
    for (size_t i = 0; i < starts.size(); ++i)
        if (numbering[i])
            numbered.push_back({starts[i], *numbering[i]});
    added += wrtf::ImportRtfNumbering(body, numbered, breaksAdded);
    body.SetCaret(at + inserted + added);
    return true;
}

namespace {

// The group that opens at rtf[open] ('{'): its end (one past its '}'), or npos when it does not
// close. Escaped braces and \bin data are not structure.
size_t GroupEnd(std::string_view rtf, size_t open)
{
    int depth = 0;
    for (size_t i = open; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\\') {
            if (rtf.compare(i + 1, 3, "bin") == 0) {
                size_t k = i + 4;
                unsigned long long n = 0;
                while (k < rtf.size() && rtf[k] >= '0' && rtf[k] <= '9' && n < rtf.size())
                    n = n * 10 + unsigned(rtf[k++] - '0');
                if (k < rtf.size() && rtf[k] == ' ')
                    ++k;
                i = n < rtf.size() - std::min(k, rtf.size()) ? k + size_t(n) - 1 : rtf.size();
            } else {
                ++i;
            }
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The control word that opens the group at rtf[open], without its parameter ("header").
std::string_view GroupWord(std::string_view rtf, size_t open)
{
    size_t at = open + 1;
    if (rtf.compare(at, 2, "\\*") == 0)
        return {};
    if (at >= rtf.size() || rtf[at] != '\\')
        return {};
    size_t end = ++at;
    while (end < rtf.size() && ((rtf[end] >= 'a' && rtf[end] <= 'z') || (rtf[end] >= 'A' && rtf[end] <= 'Z')))
        ++end;
    return rtf.substr(at, end - at);
}

} // namespace

std::vector<RtfHeaderFooter> RtfHeadersFooters(std::string_view rtf)
{
    std::vector<RtfHeaderFooter> parts;
    if (rtf.rfind("{\\rtf", 0) != 0)
        return parts;
    // Slots of a section's header and footer bodies: first page, other pages, even pages.
    static constexpr std::pair<std::string_view, int> kSlots[] = {
        {"headerf", 0}, {"header", 1}, {"headerr", 1}, {"headerl", 2},
        {"footerf", 3}, {"footer", 4}, {"footerr", 4}, {"footerl", 5}};
    std::string_view fonts, colours;
    size_t firstGroup = std::string_view::npos;
    for (size_t i = 1; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i; // an escaped character or the first letter of a control word
            continue;
        }
        if (rtf[i] != '{')
            continue;
        firstGroup = std::min(firstGroup, i);
        const std::string_view word = GroupWord(rtf, i);
        const auto slot = std::find_if(std::begin(kSlots), std::end(kSlots), [&](const auto& s) { return s.first == word; });
        const bool skipped = word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" ||
                             word == "pict" || word == "object" || word.empty();
        // Other groups are only formatting: the scan goes on inside them (each byte is looked
        // at a bounded number of times, however deep the groups).
        if (slot == std::end(kSlots) && !skipped)
            continue;
        const size_t end = GroupEnd(rtf, i);
        if (end == std::string_view::npos)
            break;
        if (word == "fonttbl" && fonts.empty())
            fonts = rtf.substr(i, end - i);
        else if (word == "colortbl" && colours.empty())
            colours = rtf.substr(i, end - i);
        if (slot != std::end(kSlots)) {
            // The first of each kind: a later section's own parts are not kept apart.
            if (std::none_of(parts.begin(), parts.end(), [&](const RtfHeaderFooter& p) { return p.slot == slot->second; })) {
                // The content starts after the word and the space that ends it.
                size_t inner = i + 1 + 1 + word.size();
                if (inner < end - 1 && rtf[inner] == ' ')
                    ++inner;
                // The document's opening words (character set, default font) and its font and
                // colour tables, then the part's own content in a group of its own.
                std::string doc(rtf.substr(0, std::min(firstGroup, i)));
                doc += fonts;
                doc += colours;
                doc += "{";
                doc += rtf.substr(inner, end - 1 - inner);
                doc += "}}";
                parts.push_back({slot->second, std::move(doc)});
            }
        }
        i = end - 1; // nothing inside a part or a table is another part
    }
    return parts;
}

void ImportRtfHeadersFooters(CWDocument& document, std::string_view rtf)
{
    if (document.GetSectionCount() < 1)
        return;
    SectionRecord& record = document.GetSection(0);
    for (const RtfHeaderFooter& part : RtfHeadersFooters(rtf)) {
        CTextBody* body = part.slot >= 0 && part.slot < 6 ? record.headerFooter[size_t(part.slot)] : nullptr;
        if (!body || body->GetTextLength() > 3)
            continue;
        smart_pointer<arg::I_buff> bytes(arg::create_zeroed_buff(UINT32(part.rtf.size() + 1)));
        std::memcpy(bytes->data(), part.rtf.data(), part.rtf.size());
        body->SetCaret(0);
        if (!ImportRtf(*body, bytes.get()))
            continue;
        body->RemoveTrailingParagraphMark();
        body->SetCaret(0);
        record.format.Switches() |= part.slot >= 3 ? 4 : 2;
    }
    // A first-page or even-page part shows only where the document says so.
    auto says = [&](std::string_view word) {
        for (size_t at = rtf.find(word); at != std::string_view::npos; at = rtf.find(word, at + 1)) {
            const size_t after = at + word.size();
            if (after >= rtf.size() || !((rtf[after] >= 'a' && rtf[after] <= 'z') || (rtf[after] >= '0' && rtf[after] <= '9')))
                return true;
        }
        return false;
    };
    if (says("\\titlepg"))
        record.format.FirstPageDiffers() = 1;
    if (says("\\facingp"))
        record.format.OddEvenDiffers() = 1;
}

RtfPageSetup RtfPageSetupOf(std::string_view rtf)
{
    RtfPageSetup page, section;
    if (rtf.rfind("{\\rtf", 0) != 0)
        return page;
    bool sectionLandscape = false;
    for (size_t i = 1; i < rtf.size(); ++i) {
        if (rtf[i] == '{') {
            // Destinations and tables hold no page words of the text's own.
            const std::string_view word = GroupWord(rtf, i);
            if (rtf.compare(i + 1, 2, "\\*") == 0 || word == "fonttbl" || word == "colortbl" || word == "stylesheet" ||
                word == "info" || word == "pict" || word == "object" || word.rfind("header", 0) == 0 ||
                word.rfind("footer", 0) == 0 || word == "footnote" || word == "listtable" || word == "listoverridetable") {
                const size_t end = GroupEnd(rtf, i);
                if (end == std::string_view::npos)
                    break;
                i = end - 1;
            }
            continue;
        }
        if (rtf[i] != '\\')
            continue;
        size_t end = i + 1;
        while (end < rtf.size() && rtf[end] >= 'a' && rtf[end] <= 'z')
            ++end;
        const std::string_view word = rtf.substr(i + 1, end - i - 1);
        if (word.empty()) {
            ++i; // an escaped character
            continue;
        }
        const bool negative = end < rtf.size() && rtf[end] == '-';
        size_t digits = end + (negative ? 1 : 0), at = digits;
        long long value = 0;
        while (at < rtf.size() && rtf[at] >= '0' && rtf[at] <= '9' && value < 10000000)
            value = value * 10 + (rtf[at++] - '0');
        i = at - 1;
        // The first section ends at its \sect: the later sections' words are theirs.
        if (word == "sect")
            break;
        if (at == digits) {
            if (word == "landscape")
                page.landscape = true;
            else if (word == "lndscpsxn")
                sectionLandscape = true;
            continue;
        }
        const LONG twips = LONG(negative ? -value : value);
        // The document's words, and the first section's own, which stand over them.
        static constexpr std::string_view kDocument[] = {"paperw", "paperh", "margl",   "margr",
                                                         "margt",  "margb",  "headery", "footery"};
        static constexpr std::string_view kSection[] = {"pgwsxn", "pghsxn", "marglsxn", "margrsxn", "margtsxn", "margbsxn"};
        auto fields = [](RtfPageSetup& p) {
            return std::array{&p.width, &p.height, &p.left, &p.right, &p.top, &p.bottom, &p.header, &p.footer};
        };
        for (size_t k = 0; k < std::size(kDocument); ++k)
            if (word == kDocument[k])
                *fields(page)[k] = twips;
        for (size_t k = 0; k < std::size(kSection); ++k)
            if (word == kSection[k])
                *fields(section)[k] = twips;
    }
    const std::pair<std::optional<LONG>*, const std::optional<LONG>*> own[] = {
        {&page.width, &section.width}, {&page.height, &section.height}, {&page.left, &section.left},
        {&page.right, &section.right}, {&page.top, &section.top},       {&page.bottom, &section.bottom}};
    for (const auto& [to, from] : own)
        if (*from)
            *to = *from;
    page.landscape = page.landscape || sectionLandscape;
    return page;
}

void ImportRtfPageSetup(CWDocument& document, std::string_view rtf)
{
    if (document.GetSectionCount() < 1)
        return;
    const RtfPageSetup page = RtfPageSetupOf(rtf);
    if (!page.width && !page.height && !page.left && !page.right && !page.top && !page.bottom && !page.header &&
        !page.footer)
        return;
    PageFormat& f = document.GetSection(0).format;
    auto tenths = [](LONG twips) { return FromTwips(std::clamp<LONG>(twips, -1000000, 1000000)); };
    int width = page.width ? tenths(*page.width) : f.Width();
    int height = page.height ? tenths(*page.height) : f.Height();
    int left = page.left ? tenths(*page.left) : f.LeftMargin();
    int right = page.right ? tenths(*page.right) : f.Width() - f.RightEdge();
    // Negative top and bottom margins (text may run into the header) keep their distance.
    int top = page.top ? std::abs(tenths(*page.top)) : f.TopMargin();
    int bottom = page.bottom ? std::abs(tenths(*page.bottom)) : f.Height() - f.BottomEdge();
    ClampReadPage(width, height, left, right, top, bottom);
    if (page.width || page.height || page.landscape)
        f.Orientation() = page.landscape || width > height ? 0 : 1; // 0 across, 1 upright
    // The pages, headers and footers take the new text width, and the text is laid out to it.
    document.SetSectionPageSetup(0, RECT{left, top, right, bottom}, SIZE{width, height}, TRUE, FALSE);
    f.SetPaperIndexFromSize();
    if (page.header || page.footer) {
        auto distance = [&](const std::optional<LONG>& twips) {
            return twips ? std::clamp(tenths(std::max<LONG>(0, *twips)), 0, height / 2) : -1;
        };
        document.SetHeaderFooterMargins(distance(page.header), distance(page.footer), 0, FALSE, FALSE);
    }
}

namespace {

// Why the file was refused, on the thread's error object where the text services leave theirs.
void SayWhy(const std::u16string& why)
{
    ICreateErrorInfo* create = nullptr;
    if (FAILED(CreateErrorInfo(&create)) || !create)
        return;
    std::u16string text = why;
    create->SetDescription(text.data());
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info))) && info) {
        SetErrorInfo(0, info);
        info->Release();
    }
    create->Release();
}

std::u16string Number(ULONGLONG n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

HRESULT ImportRtfFile(CTextBody* body, LPCTSTR path, bool* parsed)
{
    if (parsed)
        *parsed = false;
    if (!body)
        return E_INVALIDARG;
    SetErrorInfo(0, nullptr); // what is on the thread after a failure is this file's reason
    try {
        CFile file;
        CFileException error;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error))
            return E_FAIL;
        const ULONGLONG length = file.GetLength();
        // Rich text beyond this is refused rather than read into memory whole and laid out.
        constexpr ULONGLONG kMaxBytes = CWDocument::MaxTextFileBytes;
        if (length > kMaxBytes) {
            SayWhy(u"it is too large (" + Number(length) + u" bytes; rich text of at most " + Number(kMaxBytes) +
                   u" bytes is read)");
            return E_FAIL;
        }
        smart_pointer<arg::I_buff> bytes(arg::create_zeroed_buff(UINT32(length + 1)));
        if (length && file.Read(bytes->data(), UINT(length)) != length) {
            SayWhy(u"it could not be read whole");
            return E_FAIL;
        }
        file.Close();
        // A file read into an empty main text brings its headers and footers too.
        CWDocument* document = body->document;
        const bool whole = document && body == document->GetMainBody() && body->GetTextLength() <= 3;
        // Groups that do not balance would lose text in silence: they are mended and named.
        RtfGroupRepair balanced = BalanceRtfGroups(std::string_view(static_cast<const char*>(bytes->data()), size_t(length)));
        if (!balanced.said.empty()) {
            bytes = smart_pointer<arg::I_buff>(arg::create_zeroed_buff(UINT32(balanced.rtf.size() + 1)));
            if (!balanced.rtf.empty())
                std::memcpy(bytes->data(), balanced.rtf.data(), balanced.rtf.size());
        }
        const std::string_view rtf(static_cast<const char*>(bytes->data()), balanced.rtf.size());
        if (!ImportRtf(*body, bytes.get(), parsed))
            return 1;
        if (whole) {
            ImportRtfPageSetup(*document, rtf);
            ImportRtfHeadersFooters(*document, rtf);
        }
        if (!balanced.said.empty()) {
            std::u16string text = u"The rich text's groups do not balance:";
            for (const std::u16string& line : balanced.said)
                text += u"\n" + line;
            qvmfc::ReportContentLeftOut(text);
        }
        return S_OK;
    } catch (CException* e) {
        e->Delete();
        return E_FAIL;
    }
}

namespace {

// Appends the text a list label or a field that shows text (a date, a page number, a title, a
// caption's number) at pos shows, a label followed by the tab that sets it off; false for a
// placeholder of another kind (an object, a table, a note).
bool ShownFieldText(const CTextBody& body, int pos, std::u16string& text)
{
    GField* field = body.GetFieldAt(pos);
    const BYTE kind = field ? field->m_nKind : BYTE(GField::Ole);
    if (kind != GField::List && kind != GField::DateTime && kind != GField::PageNum && kind != GField::DocTitle &&
        kind != GField::Caption)
        return false;
    const char16_t* shown = field->GetText(0);
    for (const char16_t* s = shown; s && *s; ++s)
        if (*s >= 32 || *s == 9)
            text += *s;
    if (kind == GField::List && shown && *shown)
        text += u'\t';
    return true;
}

} // namespace

bool ExportRtf(CTextBody& body, arg::I_out_buff* out)
{
    TPtr<rtf::I_helper> helper = rtf::create_helper(ContextOf(body));
    if (!helper || !out)
        return false;
    const int length = std::max(0, body.GetTextLength() - 3);
    const std::u16string bodyText = body.GetTextRange(0, length);
    // A list label and a field that shows text (a date, a page number, a title, a caption's
    // number) stand in the text as one placeholder the writer passes over: their shown text is
    // written in its place, the label followed by the tab that sets it off. shift[i] is where
    // the body's position i goes in the written text, for the runs.
    // A list label whose level a paragraph format's numbering holds is written as that
    // numbering, which gives it back as a label; any other as its text.
    const int paraCount = body.paragraphs.GetCount() - 1;
    std::vector<std::optional<wrtf::RtfNumbering>> numbering(size_t(std::max(paraCount, 0)));
    std::vector<bool> asNumbering(bodyText.size());
    for (int p = 0; p < paraCount; ++p) {
        const int start = body.ParagraphStart(p);
        if (start < 0 || size_t(start) >= bodyText.size() || bodyText[size_t(start)] != 1)
            continue;
        numbering[size_t(p)] = wrtf::LabelNumbering(body, start);
        asNumbering[size_t(start)] = numbering[size_t(p)].has_value();
    }
    wrtf::CountRtfNumbering(numbering);
    std::u16string text;
    text.reserve(bodyText.size());
    std::vector<LONG> shift(bodyText.size() + 1);
    for (size_t i = 0; i < bodyText.size(); ++i) {
        shift[i] = LONG(text.size());
        const char16_t c = bodyText[i];
        if (c == BodyLineBreak) {
            text += RichLineBreak;
            continue;
        }
        if (asNumbering[i])
            continue;
        if (c == 1 && ShownFieldText(body, int(i), text))
            continue;
        text += c;
    }
    shift[bodyText.size()] = LONG(text.size());
    auto at = [&](LONG pos) { return shift[size_t(std::clamp<LONG>(pos, 0, LONG(bodyText.size())))]; };
    // The services read the text up to a closing zero.
    smart_pointer<arg::I_buff> textBuffer(arg::create_zeroed_buff(UINT32((text.size() + 1) * 2)));
    if (!text.empty())
        std::memcpy(textBuffer->data(), text.data(), text.size() * 2);
    helper->set_text(textBuffer.get());
    if (FAILED(helper->last_result()))
        return false;

    struct CharRunRecord {
        LONG start, end;
        CHARFORMAT2W cf;
    };
    static_assert(sizeof(CharRunRecord) == rtf::char_run_size);
    std::vector<CharRunRecord> chars;
    for (int r = 0; r + 1 < body.charRuns.GetCount(); ++r) {
        const int start = body.charRuns[r].start;
        const int end = r + 2 < body.charRuns.GetCount() ? body.charRuns[r + 1].start : length;
        if (start >= length || end <= start)
            continue;
        const GFontStyle& f = body.GetRunFontStyle(r);
        CharRunRecord rec{at(start), at(std::min(end, length)), {}};
        CHARFORMAT2W& cf = rec.cf;
        cf.cbSize = sizeof(CHARFORMAT2W);
        cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_LINK | CFM_STRIKEOUT | CFM_SUBSCRIPT | CFM_SUPERSCRIPT |
                    CFM_UNDERLINE | CFM_CHARSET | CFM_COLOR | CFM_ALLCAPS | CFM_SMALLCAPS;
        auto effect = [&](WORD bit, DWORD e) {
            if ((f.m_wEffectMask & bit) && (f.m_wEffects & bit))
                cf.dwEffects |= e;
        };
        effect(GFontStyle::Bold, CFE_BOLD);
        effect(GFontStyle::Italic, CFE_ITALIC);
        effect(GFontStyle::Link, CFE_LINK);
        effect(GFontStyle::StrikeOut, CFE_STRIKEOUT);
        effect(GFontStyle::Subscript, CFE_SUBSCRIPT);
        effect(GFontStyle::Superscript, CFE_SUPERSCRIPT);
        effect(GFontStyle::Underline, CFE_UNDERLINE);
        effect(GFontStyle::AllCaps, CFE_ALLCAPS);
        effect(GFontStyle::SmallCaps, CFE_SMALLCAPS);
        cf.bCharSet = f.m_nCharSet;
        // The automatic colour is no colour value: it goes as the automatic colour.
        if (f.m_crColor == GFontStyle::AutoColour)
            cf.dwEffects |= CFE_AUTOCOLOR;
        else
            cf.crTextColor = f.m_crColor;
        if (f.GetFaceName()[0]) {
            cf.dwMask |= CFM_FACE;
            std::memcpy(cf.szFaceName, f.GetFaceName(), sizeof cf.szFaceName - sizeof cf.szFaceName[0]);
        }
        if (f.m_nSize > 0) {
            cf.dwMask |= CFM_SIZE;
            // Small capitals typed in lower case go at the size they were reduced from.
            cf.yHeight = ToTwips(f.SmallCapsCase(false).m_nSize);
        }
        chars.push_back(rec);
    }

    struct ParaRunRecord {
        LONG start, end;
        PARAFORMAT2 pf;
    };
    static_assert(sizeof(ParaRunRecord) == rtf::para_run_size);
    std::vector<ParaRunRecord> paras;
    for (int p = 0; p < paraCount; ++p) {
        const int start = body.ParagraphStart(p);
        const int end = p + 1 < paraCount ? body.ParagraphStart(p + 1) : length;
        if (start >= length && p > 0)
            break;
        const GParaStyle& f = body.GetParaStyle(p);
        ParaRunRecord rec{at(start), at(std::max(start, std::min(end, length))), {}};
        PARAFORMAT2& pf = rec.pf;
        pf.cbSize = sizeof(PARAFORMAT2);
        pf.dwMask = PFM_ALIGNMENT | PFM_RIGHTINDENT | PFM_SPACEAFTER | PFM_SPACEBEFORE;
        switch (f.m_nAlign) {
        case 2: pf.wAlignment = PFA_CENTER; break;
        case 3: pf.wAlignment = PFA_RIGHT; break;
        case 4: pf.wAlignment = PFA_JUSTIFY; break;
        default: pf.wAlignment = PFA_LEFT; break;
        }
        pf.dxRightIndent = ToTwips(f.m_nRightIndent.value);
        pf.dySpaceBefore = ToTwips(f.m_nSpaceBefore.value);
        pf.dySpaceAfter = ToTwips(f.m_nSpaceAfter.value);
        if (f.m_nLineHeight.defined) {
            pf.dwMask |= PFM_LINESPACING;
            pf.dyLineSpacing = ToTwips(f.m_nLineHeight.value);
            pf.bLineSpacingRule = 3;
        }
        if (const auto& n = numbering[size_t(p)]) {
            pf.dwMask |= PFM_NUMBERING | PFM_NUMBERINGSTYLE | PFM_NUMBERINGSTART;
            pf.wNumbering = n->numbering;
            pf.wNumberingStyle = n->style;
            pf.wNumberingStart = n->start;
        }
        paras.push_back(rec);
    }
    // The writer passes over a page break character: the paragraph after it starts a new page.
    size_t run = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != 12)
            continue;
        const LONG next = LONG(i + 1);
        while (run < paras.size() && paras[run].end <= next)
            ++run;
        if (run < paras.size() && paras[run].start <= next) {
            paras[run].pf.dwMask |= PFM_PAGEBREAKBEFORE;
            paras[run].pf.wEffects |= PFE_PAGEBREAKBEFORE;
        }
    }
    if (!chars.empty()) {
        helper->set_char_format_runs(chars.data(), LONG(chars.size()));
        if (FAILED(helper->last_result()))
            return false;
    }
    if (!paras.empty()) {
        helper->set_para_format_runs(paras.data(), LONG(paras.size()));
        if (FAILED(helper->last_result()))
            return false;
    }
    smart_pointer<arg::I_buff> written = helper->get_rtf();
    if (!written || FAILED(helper->last_result()))
        return false;
    out->assign(written.get());
    return true;
}

static std::string RtfHeaderFooterGroups(CWDocument& document)
{
    if (document.GetSectionCount() < 1)
        return {};
    SectionRecord& record = document.GetSection(0);
    static constexpr const char* kWords[6] = {"headerf", "header", "headerl", "footerf", "footer", "footerl"};
    std::string groups;
    for (size_t slot = 0; slot < 6; ++slot) {
        const CTextBody* part = record.headerFooter[slot];
        // A part whose switch is off does not show on any page.
        if (!part || !(record.format.Switches() & (slot >= 3 ? 4 : 2)))
            continue;
        std::u16string raw = part->GetTextRange(0, part->GetTextLength());
        while (!raw.empty() && raw.back() != 1 && raw.back() < 32)
            raw.pop_back();
        // The part's words in plain paragraphs, a page number as the page field it is and another
        // field as the text it shows: its character formats are not written.
        std::string words;
        auto escaped = [](std::u16string_view units) {
            std::string out;
            for (const char16_t c : units) {
                if (c == 13)
                    out += "\\par\n\\pard\\plain ";
                else if (c == BodyLineBreak || c == RichLineBreak)
                    out += "\\line ";
                else if (c == 9)
                    out += "\\tab ";
                else if (c == '\\' || c == '{' || c == '}')
                    out += {'\\', char(c)};
                else if (c >= 32 && c < 128)
                    out += char(c);
                else if (c >= 128)
                    out += "\\u" + std::to_string(int(int16_t(c))) + "?";
            }
            return out;
        };
        for (size_t i = 0; i < raw.size(); ++i) {
            std::u16string shown;
            if (raw[i] != 1 || !ShownFieldText(*part, int(i), shown)) {
                words += escaped(std::u16string_view(&raw[i], 1));
                continue;
            }
            const GField* field = part->GetFieldAt(int(i));
            if (field && field->m_nKind == GField::PageNum)
                words += "{\\field{\\*\\fldinst PAGE}{\\fldrslt " + escaped(shown) + "}}";
            else
                words += escaped(shown);
        }
        if (words.empty())
            continue;
        const std::string group = std::string("{\\") + kWords[slot] + "\\pard\\plain " + words;
        groups += group + "\\par}\n";
    }
    if (groups.empty())
        return {};
    if (record.format.FirstPageDiffers())
        groups = "\\titlepg\n" + groups;
    if (record.format.OddEvenDiffers())
        groups = "\\facingp\n" + groups;
    return groups;
}

static std::string WithHeadersFooters(std::string rtf, const std::string& groups)
{
    if (groups.empty())
        return rtf;
    // The section's parts stand before its text: after the document's tables, at the first
    // paragraph (or before the closing brace of a rich text with none).
    size_t at = rtf.find("\\pard");
    if (at == std::string::npos)
        at = rtf.rfind('}');
    if (at == std::string::npos)
        return rtf;
    rtf.insert(at, groups);
    return rtf;
}

HRESULT ExportRtfFile(CTextBody* body, LPCTSTR path)
{
    if (!body || !path)
        return 1;
    smart_pointer<arg::I_out_buff> out(arg::create_out_buff());
    if (!ExportRtf(*body, out.get()))
        return 1;
    std::string bytes(out->size() && out->data() ? static_cast<const char*>(out->data()) : "", out->data() ? out->size() : 0);
    // The main text of a document writes the first section's headers and footers with it.
    if (body->document && body == body->document->GetMainBody())
        bytes = WithHeadersFooters(std::move(bytes), RtfHeaderFooterGroups(*body->document));
    const std::u16string target(path);
    const size_t slash = target.find_last_of(u"\\/");
    const std::u16string folder = slash == std::u16string::npos ? std::u16string(u".") : target.substr(0, slash);
    WCHAR temporary[MAX_PATH] = {};
    if (!GetTempFileNameW(folder.c_str(), u"QVR", 0, temporary))
        return E_FAIL;
    try {
        CFile file;
        CFileException error;
        if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary, &error)) {
            DeleteFileW(temporary);
            return E_FAIL;
        }
        if (!bytes.empty())
            file.Write(bytes.data(), UINT(bytes.size()));
        file.Close();
    } catch (CException* e) {
        e->Delete();
        DeleteFileW(temporary);
        return E_FAIL;
    }
    if (!MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary);
        return E_FAIL;
    }
    return S_OK;
}

bool HasNoInlineObjects(const CTextBody& body)
{
    for (int i = 0; i < body.GetTextLength(); ++i)
        if (body.GetCharAt(i) == 1)
            return false;
    return true;
}

} // namespace wrtf
