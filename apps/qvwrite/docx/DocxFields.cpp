/*
 * Turns the instruction text of document fields into requests for a creator callback, and tracks
 * which open fields hide the result stored in the file. DocxFieldManager keeps a stack entry for
 * each open complex field and collects its instruction until the separator or end character
 * arrives. ProcessInstruction then has FieldInstruction::Parse split the text and DescribeField
 * map it to a DocxFieldRequest, which goes to the creator. When one of these steps declines, the
 * field counts as not made and SuppressText lets its stored result through as ordinary text.
 * Simple fields take the same path without a stack entry.
 */
#include "apps/qvwrite/docx/DocxFields.h"

#include <algorithm>

namespace {

// Open fields nest no deeper than this in any real document.
constexpr size_t kMaxOpenFields = 64;
// Instructions longer than this are damaged; the rest is dropped.
constexpr size_t kMaxInstruction = 32768;

// Counts the no-break space (0xA0) as white space, so Trim removes it at the ends; the token split
// in Parse breaks at plain spaces only.
bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0;
}

std::u16string Trim(std::u16string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a]))
        ++a;
    while (b > a && IsSpace(s[b - 1]))
        --b;
    return std::u16string(s.substr(a, b - a));
}

// Strips every quote at either end, paired or not, so an argument with just one quote left comes
// out bare too. Text made of quotes alone gives an empty string.
std::u16string TrimQuotes(std::u16string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && s[a] == u'"')
        ++a;
    while (b > a && s[b - 1] == u'"')
        --b;
    return std::u16string(s.substr(a, b - a));
}

bool Contains(const std::vector<std::u16string>& list, std::u16string_view item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// ASCII letters, digits, '_' and '.', with no digit or dot in front: "A.1" passes, "1A" does not.
// The empty check must come first, as s[0] is read right after it.
bool IsIdentifier(std::u16string_view s)
{
    if (s.empty() || !((s[0] >= u'A' && s[0] <= u'Z') || (s[0] >= u'a' && s[0] <= u'z') || s[0] == u'_'))
        return false;
    return std::all_of(s.begin(), s.end(), [](char16_t c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.';
    });
}

// The digits and the minus sign are ASCII, so widening char by char is exact.
std::u16string Decimal(std::int64_t v)
{
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

} // namespace

// Example: "SEQ Figure \* roman \r 3" gives the name SEQ, the argument Figure, the general format
// "roman" and the switch "\r 3". Blank text gives an instruction with every part empty.
FieldInstruction FieldInstruction::Parse(std::u16string_view instruction)
{
    FieldInstruction f;
    f.text = Trim(instruction);
    if (f.text.empty())
        return f;
    // Tokens split at spaces; the first is the name, then arguments until a switch.
    std::vector<std::u16string> tokens;
    for (size_t i = 0; i < f.text.size();) {
        while (i < f.text.size() && f.text[i] == u' ')
            ++i;
        const size_t start = i;
        while (i < f.text.size() && f.text[i] != u' ')
            ++i;
        if (i > start)
            tokens.emplace_back(f.text.substr(start, i - start));
    }
    if (!tokens.empty())
        f.name = tokens.front();
    // Stops at the first token that starts with a backslash, so words after a switch belong to
    // that switch and are not arguments. Reading tokens[t][0] relies on the split above storing no
    // empty tokens.
    for (size_t t = 1; t < tokens.size() && tokens[t][0] != u'\\'; ++t)
        f.arguments.push_back(tokens[t]);
    // Switches run from one backslash to the next.
    for (size_t at = f.text.find(u'\\'); at != std::u16string::npos;) {
        const size_t next = f.text.find(u'\\', at + 1);
        const std::u16string_view piece = std::u16string_view(f.text).substr(at, next == std::u16string::npos ? std::u16string::npos : next - at);
        const std::u16string trimmed = Trim(piece);
        if (trimmed.size() >= 2 && (trimmed[1] == u'#' || trimmed[1] == u'*' || trimmed[1] == u'@')) {
            // Drops the backslash and the type character and keeps the rest, quotes included;
            // DescribeField strips those from date pictures. A switch without a value still adds
            // an empty entry.
            const std::u16string value = Trim(piece.substr(std::min<size_t>(2, piece.size())));
            (trimmed[1] == u'#' ? f.numericPictures : trimmed[1] == u'*' ? f.generalFormats : f.dateTimePictures)
                .push_back(value);
        } else if (!trimmed.empty()) {
            f.switches.push_back(trimmed);
        }
        at = next;
    }
    return f;
}

namespace docx {

// Splits a picture into a date part (#df) and a time part (#tf) at the first letter of whichever
// kind comes second. With locale 1033, "dd.MM.yyyy HH:mm" has d = 0 and t = 11 and becomes
// "#lcid1033#calid1#dfdd.MM.yyyy #tfHH:mm". Case matters: M is a date letter, m a time letter. A
// picture with no letter of either kind gives an empty string, which DescribeField takes as a
// refusal.
std::u16string ConvertDatePicture(std::u16string_view picture, LCID locale)
{
    static constexpr std::u16string_view kDate = u"aAbBdDeEgGMnOwWyY";
    static constexpr std::u16string_view kTime = u"ChHlmrRsS";
    const size_t d = picture.find_first_of(kDate);
    const size_t t = picture.find_first_of(kTime);
    if (d == std::u16string_view::npos && t == std::u16string_view::npos)
        return {};
    std::u16string code = u"#lcid" + Decimal(locale) + u"#calid1";
    if (d == std::u16string_view::npos)
        return code + u"#tf" + std::u16string(picture);
    if (t == std::u16string_view::npos)
        return code + u"#df" + std::u16string(picture);
    if (d < t)
        return code + u"#df" + std::u16string(picture.substr(0, t)) + u"#tf" + std::u16string(picture.substr(t));
    return code + u"#tf" + std::u16string(picture.substr(0, d)) + u"#df" + std::u16string(picture.substr(d));
}

std::u16string MakeFallbackFormula(const FieldInstruction& instruction)
{
    if (!instruction.text.empty() && instruction.text[0] == u'=')
        return instruction.text;
    // A name that is no identifier would let the file write arbitrary formula text.
    if (!IsIdentifier(instruction.name))
        return {};
    // Arguments and switches are dropped: "NUMPAGES \* Arabic" becomes "= NUMPAGES ()".
    return u"= " + instruction.name + u" ()";
}

// Uses the target both as address and as shown text. One outer pair of quotes is removed and each
// inner quote doubled, so that it cannot end the string literal: a"b with separator ';' gives =
// HYPERLINK("a""b" ; "a""b").
std::u16string MakeHyperlinkFormula(std::u16string_view argument, char16_t separator)
{
    std::u16string target = std::u16string(argument);
    if (target.size() >= 2 && target.front() == u'"' && target.back() == u'"')
        target = target.substr(1, target.size() - 2);
    std::u16string quoted = u"\"";
    for (char16_t c : target) {
        quoted.push_back(c);
        if (c == u'"')
            quoted.push_back(u'"');
    }
    quoted.push_back(u'"');
    return u"= HYPERLINK(" + quoted + u" " + separator + u" " + quoted + u")";
}

// Maps a parsed instruction to what the creator has to build. False means that no object is to be
// made and the file's stored result stays. out is reset first but may be partly filled when false
// is returned, so it counts only after true.
bool DescribeField(const FieldInstruction& f, LCID locale, char16_t listSeparator, DocxFieldRequest& out)
{
    out = DocxFieldRequest{};
    const std::u16string& n = f.name;
    // The length test must precede std::equal, which reads as many characters of the literal as g
    // has. Only g is upper-cased, so the literal has to stay in capitals.
    for (const std::u16string& g : f.generalFormats)
        if (g.size() == 11 && std::equal(g.begin(), g.end(), u"MERGEFORMAT", [](char16_t a, char16_t b) {
                return (a >= u'a' && a <= u'z' ? char16_t(a - 32) : a) == b;
            }))
            out.mergeFormat = true;
    if (n == u"DATE" || n == u"TIME") {
        // Without exactly one picture there is no single format to show, so the stored result is
        // kept.
        if (f.dateTimePictures.size() != 1)
            return false;
        const std::u16string picture = TrimQuotes(f.dateTimePictures.front());
        if (picture.empty())
            return false;
        out.kind = DocxFieldRequest::DateTime;
        out.formatCode = ConvertDatePicture(picture, locale);
        return !out.formatCode.empty();
    }
    if (n == u"PAGE") {
        out.kind = DocxFieldRequest::Page;
        // The dashed style applies only when plain Arabic is not asked for as well.
        out.pageStyle = Contains(f.generalFormats, u"ArabicDash") && !Contains(f.generalFormats, u"Arabic") ? 1 : 0;
        return true;
    }
    if (n == u"TOC") {
        out.kind = DocxFieldRequest::Toc;
        out.tocCaptions = std::any_of(f.switches.begin(), f.switches.end(),
                                      [](const std::u16string& s) { return s.rfind(u"\\c", 0) == 0; });
        for (const std::u16string& s : f.switches)
            if (s.rfind(u"\\o", 0) == 0) {
                // The last digit of the range is the deepest level: \o "1-3" leaves the value 1-3
                // and sets tocLevels to 3. A value that does not end in 1 to 9 leaves the
                // request's default, and only the first \o counts.
                const std::u16string value = TrimQuotes(s.size() > 3 ? std::u16string_view(s).substr(3) : u"");
                if (!value.empty() && value.back() >= u'1' && value.back() <= u'9')
                    out.tocLevels = value.back() - u'0';
                break;
            }
        return true;
    }
    if (n == u"PAGEREF") {
        if (f.arguments.empty())
            return false;
        out.kind = DocxFieldRequest::PageRef;
        out.text = f.arguments.front();
        return true;
    }
    if (n == u"SEQ") {
        if (f.arguments.size() != 1)
            return false;
        out.kind = DocxFieldRequest::Seq;
        out.label = f.arguments.front();
        static constexpr std::pair<std::u16string_view, int> kFormats[] = {
            {u"roman", 1}, {u"ROMAN", 1}, {u"alphabetic", 3}, {u"ALPHABETIC", 2}};
        for (const auto& [word, code] : kFormats)
            if (Contains(f.generalFormats, word)) {
                out.numberFormat = code;
                break;
            }
        for (const std::u16string& s : f.switches)
            if (s.rfind(u"\\r", 0) == 0) {
                const std::u16string digits = Trim(std::u16string_view(s).substr(2));
                int v = 0;
                for (char16_t c : digits) {
                    // Checking v before multiplying keeps it at 1000009 or below, so a long run of
                    // digits cannot overflow int. A \r without digits restarts at 0, and the last
                    // \r wins.
                    if (c < u'0' || c > u'9' || v > 100000)
                        break;
                    v = v * 10 + (c - u'0');
                }
                out.restart = v;
            }
        return true;
    }
    if (n == u"XE") {
        if (f.arguments.empty())
            return false;
        out.kind = DocxFieldRequest::IndexEntry;
        out.text = TrimQuotes(f.arguments.front());
        out.hidden = !Contains(f.switches, u"\\wv");
        return true;
    }
    if (n == u"INDEX")
        return false;
    // A form field's result is what the file holds (its form data stays with it).
    if (n == u"FORMTEXT" || n == u"FORMCHECKBOX" || n == u"FORMDROPDOWN")
        return false;
    // The document's file name, its folder only with \p: the title field shows the name (the
    // file name cell would show the whole path).
    if (n == u"FILENAME" && !Contains(f.switches, u"\\p")) {
        out.kind = DocxFieldRequest::FileName;
        return true;
    }
    if (n == u"HYPERLINK") {
        // \l names a bookmark: alone a link within the document, after an address a place in it.
        std::u16string location;
        for (const std::u16string& s : f.switches)
            if (s.size() > 2 && s[1] == u'l' && s[2] == u' ')
                location = TrimQuotes(Trim(std::u16string_view(s).substr(3)));
        std::u16string target = f.arguments.empty() ? std::u16string() : TrimQuotes(f.arguments.front());
        // "a.htm" with \l "part2" becomes a.htm#part2; without an address the target is #part2.
        if (!location.empty())
            target += u"#" + location;
        if (target.empty())
            return false;
        out.kind = DocxFieldRequest::Hyperlink;
        // MakeHyperlinkFormula strips one outer pair of quotes; adding a pair here means that it
        // takes this one and not characters of the target.
        out.formula = MakeHyperlinkFormula(u"\"" + target + u"\"", listSeparator);
        out.text = target;
        return true;
    }
    // The document's properties are not read from the package: computed, these would show a
    // new document's (the user's name, no title, dates as bare serial numbers, errors), so the
    // file's last result stays.
    static constexpr std::u16string_view kProperties[] = {
        u"AUTHOR",   u"COMMENTS",    u"CREATEDATE", u"DOCPROPERTY", u"DOCVARIABLE", u"EDITTIME", u"FILESIZE",
        u"INFO",     u"KEYWORDS",    u"LASTSAVEDBY", u"PRINTDATE",  u"REVNUM",      u"REVISIONNUM", u"SAVEDATE",
        u"SUBJECT",  u"TEMPLATE",    u"TITLE",      u"USERADDRESS", u"USERINITIALS", u"USERNAME"};
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    for (std::u16string_view property : kProperties)
        if (n.size() == property.size() && std::equal(n.begin(), n.end(), property.begin(),
                                                      [&](char16_t a, char16_t b) { return upper(a) == b; }))
            return false;
    // Whatever is left becomes a call of its own name. FILENAME with \p also ends up here, as "=
    // FILENAME ()".
    out.kind = DocxFieldRequest::Formula;
    out.formula = MakeFallbackFormula(f);
    return !out.formula.empty();
}

} // namespace docx

DocxFieldManager::DocxFieldManager(Creator make, LCID loc, char16_t separator)
    : creator(std::move(make)), locale(loc), listSeparator(separator)
{
}

// Sets processing only while the creator runs, which is the only time ShowResult has an effect.
// For a complex field the pointer leads into the stack, so the creator must not open or close
// fields.
bool DocxFieldManager::ProcessInstruction(FieldFrame& frame)
{
    DocxFieldRequest request;
    if (!docx::DescribeField(FieldInstruction::Parse(frame.instruction), locale, listSeparator, request))
        return false;
    processing = &frame;
    const bool made = creator && creator(request);
    processing = nullptr;
    return made;
}

// For the creator to call when the stored result should appear although the field was made.
// Refused for simple fields, which have no entry that SuppressText could consult.
bool DocxFieldManager::ShowResult()
{
    if (!processing || !processing->complex)
        return false;
    processing->resultShown = true;
    return true;
}

// Types are 1 begin, 2 separate and 3 end; -1 reports a character that does not fit the current
// state.
int DocxFieldManager::OnFieldChar(std::uint32_t type)
{
    switch (type) {
    case 1:
        if (stack.size() >= kMaxOpenFields)
            return -1;
        stack.push_back(FieldFrame{true, false, true, {}, false});
        return 0;
    case 2:
        if (stack.empty())
            return -1;
        // The instruction is processed once: a second separator finds the flag cleared and changes
        // nothing.
        if (stack.back().awaitingSeparator) {
            stack.back().handled = ProcessInstruction(stack.back());
            stack.back().awaitingSeparator = false;
        }
        return 0;
    case 3:
        if (stack.empty())
            return -1;
        // A field may end without a separator; its instruction is then processed here.
        if (stack.back().awaitingSeparator)
            stack.back().handled = ProcessInstruction(stack.back());
        // Kept outside the stack, as the entry is gone after the pop.
        lastClosedMade = stack.back().handled;
        stack.pop_back();
        return 0;
    default:
        return -1;
    }
}

int DocxFieldManager::OnInstrText(std::u16string_view text)
{
    if (stack.empty() || !stack.back().awaitingSeparator)
        return -1;
    std::u16string& instruction = stack.back().instruction;
    // Fills up to the limit and drops the rest: with 32760 characters held, 8 more are taken. The
    // inner min keeps the unsigned subtraction from wrapping.
    instruction.append(text.substr(0, kMaxInstruction - std::min(kMaxInstruction, instruction.size())));
    return 0;
}

bool DocxFieldManager::OnSimpleField(std::u16string_view instruction)
{
    FieldFrame frame{false, false, false, std::u16string(instruction.substr(0, kMaxInstruction)), false};
    return ProcessInstruction(frame);
}

// Pushes an entry that is handled but not complex, a pair of values no field character produces.
// PopLine recognises it by that, and while it is on top SuppressText returns false.
void DocxFieldManager::PushLine()
{
    stack.push_back(FieldFrame{false, true, false, {}, false});
}

void DocxFieldManager::PopLine()
{
    if (!stack.empty() && !stack.back().complex && stack.back().handled)
        stack.pop_back();
}

// Only the innermost entry decides. Text is held back while an instruction is being collected, and
// after the separator when an object was made and ShowResult was not called.
bool DocxFieldManager::SuppressText() const
{
    if (stack.empty())
        return false;
    const FieldFrame& f = stack.back();
    return f.awaitingSeparator || (f.complex && f.handled && !f.resultShown);
}

void DocxFieldManager::OnBookmarkStart(const std::u16string& name, INT position)
{
    // A repeated name replaces the earlier position.
    bookmarks[name] = position;
}
