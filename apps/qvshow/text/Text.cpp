/*
 * Keeps a slide text together with the character, paragraph and language runs laid over it as
 * [start, end) stretches, and records edits of both for undo. Two strings carry the text: m_text,
 * and m_copy, in which a field's place is filled with its value; lengths, run positions and words
 * follow m_copy. An edit such as ReplaceRange stores the new string, moves the links and runs by
 * the change in length, and writes records with the old state followed by the new. Undo and Redo
 * feed those records to Replay, which puts one of the two states back without recording again.
 */
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/ui/PresentationUtils.h"

#include "apps/qvshow/doc/PDoc.h"
#include "platform/mfc/CString.h"

#include <algorithm>
#include <cwctype>

namespace {

// Moves runs for a replacement of the characters first to last (both included) that made the text
// d longer. The run holding `first` takes the whole replacement, and the next run begins after it.
// With runs [0,5) and [5,10), replacing 3 to 6 by one character gives d = -3: the first run ends
// at 6 - 3 + 1 = 4 and the next becomes [4,7). Runs must be in text order.
template <class Run>
void ShiftRuns(std::vector<Run>& runs, int first, int last, int d)
{
    if (d == 0 || runs.empty())
        return;
    // The last run starting at or before `first` wins; when none does, the first run of the list
    // takes the change.
    size_t r = 0;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].start <= first)
            r = i;
    Run& R = runs[r];
    size_t later = r + 1;
    // Run ends are exclusive while `last` is inclusive, so `last < R.end` means the change lies
    // within this run: replacing character 4 of [0,5) still counts as inside.
    if (last < R.end) {
        R.end += d;
    } else {
        const LONG oldEnd = R.end;
        R.end = last + d + 1;
        if (r + 1 < runs.size()) {
            Run& N = runs[r + 1];
            N.start += last + d - oldEnd + 1;
            N.end += d;
            later = r + 2;
            // A following run whose characters were all replaced has nothing left to cover and
            // goes; the shift below then has to begin one place earlier.
            if (N.start >= N.end) {
                runs.erase(runs.begin() + std::ptrdiff_t(r + 1));
                later = r + 1;
            }
        }
    }
    for (size_t i = later; i < runs.size(); ++i) {
        runs[i].start += d;
        runs[i].end += d;
    }
}

bool IsWordSeparator(char16_t c)
{
    static constexpr char16_t kSeparators[] = {0x0001, 0x0020, 0x0009, 0x000A, 0x002D, 0x003B, 0x002C, 0x003A, 0x002B,
                                               0x003E, 0x003C, 0x0020, 0x002E, 0x003F, 0x0021, 0x005C, 0x002F, 0x007C,
                                               0x007E, 0x003D, 0x007B, 0x007D, 0x0028, 0x0029, 0x005B, 0x005D, 0x0060,
                                               0x0040, 0x0023, 0x0024, 0x0025, 0x005E, 0x0026, 0x002A, 0x201C, 0x2018,
                                               0x00AB, 0x2019, 0x201D, 0x201A, 0x201E, 0x000D};
    return std::find(std::begin(kSeparators), std::end(kSeparators), c) != std::end(kSeparators);
}

bool IsSentenceEnd(char16_t c) { return c == 0x0001 || c == u'.' || c == u'?' || c == u'!' || c == 0x000D; }

bool IsLetter(char16_t c) { return std::iswalpha(wint_t(c)) != 0; }
char16_t Upper(char16_t c) { return char16_t(std::towupper(wint_t(c))); }
char16_t Lower(char16_t c) { return char16_t(std::towlower(wint_t(c))); }
bool IsUpper(char16_t c) { return std::iswupper(wint_t(c)) != 0; }
bool IsSpace(char16_t c) { return std::iswspace(wint_t(c)) != 0; }

// Layout shared with GetText: the length in characters, the characters low byte first, then a
// two-byte zero. The length excludes that zero, so a change here has to be made in GetText as
// well.
void PutText(CPUndoCommandData* r, const std::u16string& s)
{
    r->WriteInt(int32_t(s.size()));
    for (char16_t c : s) {
        BYTE b[2] = {BYTE(c), BYTE(c >> 8)};
        r->Write(b, 2);
    }
    BYTE zero[2] = {0, 0};
    r->Write(zero, 2);
}

std::u16string GetText(CPUndoCommandData* r)
{
    int32_t n = r->ReadInt();
    std::u16string s;
    // Runs one step past the length to consume the closing zero, which leaves the record at the
    // next item; Replay depends on that when it reads a second text. A negative length gives an
    // empty string, and a short read ends with what was read so far.
    for (int32_t i = 0; i <= n && n >= 0; ++i) {
        BYTE b[2] = {};
        if (r->Read(b, 2) != 2)
            break;
        if (i < n)
            s.push_back(char16_t(b[0] | b[1] << 8));
    }
    return s;
}

// Writes the count, then for each run its start and end as four bytes each, low byte first, and
// its format. GetRuns and SkipRuns step by 8 + formatSize bytes, so the size passed to them must
// equal what records::Write appends for that format.
template <class Run>
void PutRuns(CPUndoCommandData* r, const std::vector<Run>& runs)
{
    r->WriteInt(int32_t(runs.size()));
    std::vector<BYTE> bytes;
    for (const Run& run : runs) {
        bytes.clear();
        for (int32_t v : {int32_t(run.start), int32_t(run.end)})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(BYTE(uint32_t(v) >> (8 * i)));
        qvshow::records::Write(bytes, run.format);
        r->Write(bytes.data(), int(bytes.size()));
    }
}

template <class Run, class ReadFormat>
std::vector<Run> GetRuns(CPUndoCommandData* r, size_t formatSize, ReadFormat read)
{
    std::vector<Run> runs;
    int32_t n = r->ReadInt();
    std::vector<BYTE> bytes(8 + formatSize);
    for (int32_t i = 0; i < n; ++i) {
        // A record that ends early yields the complete runs before the break; a partly read run is
        // not added.
        if (r->Read(bytes.data(), int(bytes.size())) != int(bytes.size()))
            break;
        Run run;
        run.start = LONG(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
        run.end = LONG(uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24);
        run.format = read(std::span<const BYTE>(bytes).subspan(8));
        runs.push_back(run);
    }
    return runs;
}

// Steps over one list of runs without keeping it. Redo needs this because the list it wants, the
// new one, is stored behind the old one.
template <class Run>
void SkipRuns(CPUndoCommandData* r, size_t formatSize)
{
    int32_t n = r->ReadInt();
    std::vector<BYTE> bytes(8 + formatSize);
    for (int32_t i = 0; i < n; ++i)
        if (r->Read(bytes.data(), int(bytes.size())) != int(bytes.size()))
            break;
}

} // namespace

CPText::CPText() = default;
CPText::~CPText() = default;

// The caller owns the copy. Text and runs are assigned directly and not through the recording
// setters, so copying them opens no undo record; the copy shares the owner, and its later edits
// are recorded in that owner's document.
CPText* CPText::Clone() const
{
    auto* copy = new CPText;
    copy->m_textType = m_textType;
    copy->m_text = m_text;
    copy->m_copy = m_copy;
    copy->m_charRuns = m_charRuns;
    copy->m_paraRuns = m_paraRuns;
    copy->m_links = m_links;
    copy->m_clickLinks = m_clickLinks;
    copy->m_keptSizes = m_keptSizes;
    copy->m_keptSizesText = m_keptSizesText;
    copy->SetBytes(Bytes().data(), ByteLength());
    copy->m_owner = m_owner;
    copy->m_flags = m_flags;
    return copy;
}

// Null when the text has no owner or the owner has no document. Edits still take place then, just
// without undo, so every caller has to test the result.
CPUndoCommandData* CPText::OpenRecord(int commandId)
{
    CPDoc* doc = m_owner ? m_owner->GetTextDocument() : nullptr;
    return doc ? doc->AddUndoCommand(this, 0, commandId, 1) : nullptr;
}

void CPText::RecordText(const std::u16string& before, const std::u16string& after)
{
    if (CPUndoCommandData* r = OpenRecord(kUndoText)) {
        PutText(r, before);
        PutText(r, after);
        r->End();
    }
}

// To be called after the change: the caller passes the runs as they were, and the member supplies
// the new ones. The order, old then new, is the one Replay reads.
void CPText::RecordCharRuns(const std::vector<CharRun>& before)
{
    if (CPUndoCommandData* r = OpenRecord(kUndoCharRuns)) {
        PutRuns(r, before);
        PutRuns(r, m_charRuns);
        r->End();
    }
}

void CPText::RecordParaRuns(const std::vector<ParaRun>& before)
{
    if (CPUndoCommandData* r = OpenRecord(kUndoParaRuns)) {
        PutRuns(r, before);
        PutRuns(r, m_paraRuns);
        r->End();
    }
}

void CPText::RecordLanguageRuns(const std::vector<LanguageRun>& before)
{
    if (CPUndoCommandData* r = OpenRecord(kUndoLanguageRuns)) {
        PutRuns(r, before);
        PutRuns(r, m_languageRuns);
        r->End();
    }
}

// ---- text ----

void CPText::StoreText(std::u16string_view text)
{
    m_text.assign(text);
    m_copy = m_text;
    m_flags = (m_flags | 0x11) & ~DWORD(0x22);
}

// Both ends are included: 1 to 2 of "abcd" is "bc". A range that reaches past the text gives an
// empty string instead of a shortened one.
std::u16string CPText::GetSubstring(int first, int last) const
{
    if (first < 0 || last < first || last >= Length())
        return {};
    return m_copy.substr(size_t(first), size_t(last - first + 1));
}

// The sizes hold for the text as it is now, so that text is stored beside them; KeptSizeOver
// ignores them as soon as the text differs.
void CPText::SetKeptSizes(std::vector<KeptSize> sizes)
{
    m_keptSizes = std::move(sizes);
    m_keptSizesText = m_keptSizes.empty() ? std::u16string() : GetString();
}

// The kept size in hundredths of a point for a range lying within one kept stretch, or 0. The
// division drops the fraction, so a kept 1850 answers for 18 points; a run since set to 20 points
// no longer matches, and its own size stands.
int CPText::KeptSizeOver(int start, int end, int points) const
{
    if (m_keptSizes.empty() || points <= 0 || GetString() != m_keptSizesText)
        return 0;
    for (const KeptSize& k : m_keptSizes)
        if (k.start <= start && end <= k.end && k.hundredths / 100 == points)
            return k.hundredths;
    return 0;
}

void CPText::ChangeText(std::u16string_view text)
{
    // Must be a copy taken before StoreText overwrites m_copy: both the moving of the click links
    // and the undo record need the old text. The runs are not touched here; ReplaceRange moves
    // them itself.
    const std::u16string before = m_copy;
    StoreText(text);
    m_links.clear();
    MoveClickLinks(before, m_copy);
    RecordText(before, m_copy);
}

namespace {

// Where a change replaced a stretch of a text: the stretch's start (what both texts begin with
// ends there) and old end (what both end with starts there), and how much longer the text grew.
struct Stretch {
    int head, oldEnd, delta;
};

// Compares from the front, then from the back. "abcd" to "abXYd" gives head 2, old end 3 and delta
// 1.
Stretch ChangedStretch(std::u16string_view before, std::u16string_view after)
{
    const int oldLength = int(before.size()), newLength = int(after.size());
    int head = 0;
    while (head < oldLength && head < newLength && before[size_t(head)] == after[size_t(head)])
        ++head;
    int tail = 0;
    // The tail may not reach back into the head, or repeated characters would be counted twice:
    // "aa" to "aaa" matches 2 in front and 0 behind, and so reads as an insertion at 2.
    while (tail < oldLength - head && tail < newLength - head &&
           before[size_t(oldLength - 1 - tail)] == after[size_t(newLength - 1 - tail)])
        ++tail;
    return {head, oldLength - tail, newLength - oldLength};
}

} // namespace

// Fits the paragraph runs to a text that was already replaced; `before` is the text they were made
// for. Typing X at 3 in "ab\rcd" with runs [0,3) and [3,5) leaves the first and makes the second
// [3,6), while typing at the end of "ab" stretches [0,2) to [0,3).
void CPText::MoveParaRuns(std::u16string_view before)
{
    if (m_paraRuns.empty() || before == m_copy)
        return;
    const std::u16string_view after = m_copy;
    const Stretch change = ChangedStretch(before, after);
    const int head = change.head, oldEnd = change.oldEnd, delta = change.delta;
    // Boundaries before the change stay, those past it move by the change, those inside it go to
    // its new end. At its start a run's start stays, and so does the end of the run before
    // where the change starts a paragraph: what is typed there is the next paragraph's.
    const bool paragraphStart = head == 0 || before[size_t(head - 1)] == u'\r';
    auto moved = [&](LONG at, bool end) {
        if (at < head || (at == head && (!end || paragraphStart)))
            return at;
        return at >= oldEnd ? at + delta : LONG(oldEnd + delta);
    };
    std::vector<ParaRun> runs;
    for (ParaRun r : m_paraRuns) {
        r.start = moved(r.start, false);
        r.end = moved(r.end, true);
        // A run whose characters are all gone collapses to an empty range and is dropped.
        if (r.start < r.end)
            runs.push_back(r);
    }
    // Unchanged runs are not set again, as SetParaRuns would add an undo record that changes
    // nothing.
    if (runs != m_paraRuns)
        SetParaRuns(runs);
}

// Carries the click links over a change of text. Deleting "de" from "abcdef" cuts a link over
// [1,4) to [1,3). A link that ends exactly where the change begins takes in the replacement, since
// an end at that point moves to the change's new end.
void CPText::MoveClickLinks(std::u16string_view before, std::u16string_view after)
{
    if (m_clickLinks.empty())
        return;
    const Stretch change = ChangedStretch(before, after);
    const int head = change.head, oldEnd = change.oldEnd, delta = change.delta;
    auto moved = [&](int at, bool isEnd) {
        if (at < head || (at == head && !isEnd))
            return at;
        if (at >= oldEnd)
            return at + delta;
        // Inside the change: a start goes to its beginning, an end to its new end.
        return isEnd ? oldEnd + delta : head;
    };
    std::vector<CPTextClickLink> kept;
    for (CPTextClickLink l : m_clickLinks) {
        // A link lying wholly in the replaced stretch loses its words and is dropped, even when
        // new text takes their place: replacing "bc" in "abcd" removes a link over [1,3). A pure
        // insertion has oldEnd equal to head and removes none this way.
        const bool whole = l.start >= head && l.end <= oldEnd && oldEnd > head;
        l.start = moved(l.start, false);
        l.end = moved(l.end, true);
        if (!whole && l.start < l.end)
            kept.push_back(std::move(l));
    }
    m_clickLinks = std::move(kept);
}

// Replaces characters first to last, both included; an empty replacement deletes them. A `last`
// beyond the text is cut to its final character. At least one character must be replaced, so an
// empty text always gives false.
bool CPText::ReplaceRange(int first, int last, std::u16string_view replacement)
{
    const std::u16string old = m_copy;
    const int length = int(old.size());
    if (last >= length)
        last = length - 1;
    if (first < 0 || last < first || first > length || last > length)
        return false;
    std::u16string text = old.substr(0, size_t(first));
    text.append(replacement);
    text.append(old.substr(size_t(last + 1)));
    // Opened before the text and run records and ended after them, so that it encloses them as one
    // group.
    CPUndoCommandData* group = OpenRecord(kUndoGroup);
    ChangeText(text);
    const int d = int(text.size()) - length;
    // With equal lengths every run position still fits, so neither runs nor run records are
    // needed.
    if (d != 0) {
        const auto chars = m_charRuns;
        const auto paras = m_paraRuns;
        const auto langs = m_languageRuns;
        ShiftRuns(m_charRuns, first, last, d);
        ShiftRuns(m_paraRuns, first, last, d);
        ShiftRuns(m_languageRuns, first, last, d);
        RecordCharRuns(chars);
        RecordParaRuns(paras);
        RecordLanguageRuns(langs);
    }
    m_flags &= ~DWORD(kRichCurrent);
    if (group)
        group->End();
    return true;
}

// Shows a value in place of the single character at m_fieldPosition. It starts from m_text each
// time, which keeps that character, so a new value replaces the old one instead of being added to
// it. An empty value becomes a space, so the field's place always has a character for its runs to
// cover. No undo is recorded.
void CPText::InsertFieldText(std::u16string_view value)
{
    const std::u16string v = value.empty() ? std::u16string(u" ") : std::u16string(value);
    if (m_fieldPosition < 0 || m_fieldPosition >= int(m_text.size()))
        return;
    std::u16string copy = m_text;
    copy.replace(size_t(m_fieldPosition), 1, v);
    const int d = int(copy.size()) - int(m_text.size());
    // The runs follow the shown copy: undo a previous value's shift first.
    const int previous = int(m_copy.size()) - int(m_text.size());
    m_copy = copy;
    m_flags |= 0x11;
    if (d - previous != 0) {
        ShiftRuns(m_charRuns, m_fieldPosition, m_fieldPosition + previous, d - previous);
        ShiftRuns(m_paraRuns, m_fieldPosition, m_fieldPosition + previous, d - previous);
        ShiftRuns(m_languageRuns, m_fieldPosition, m_fieldPosition + previous, d - previous);
        // A link over the field's place grows with it, one after it moves.
        for (auto& [start, end] : m_links) {
            if (start > m_fieldPosition + previous)
                start += d - previous;
            if (end > m_fieldPosition + previous)
                end += d - previous;
        }
    }
    m_flags &= ~DWORD(0x22);
}

void CPText::SetRichStream(std::span<const BYTE> bytes)
{
    int token = Open(2);
    Write(bytes.data(), LONG(bytes.size()));
    Close(token);
    m_flags = (m_flags | kRichCurrent) & ~DWORD(0x01 | 0x08 | 0x10 | 0x20);
}

// Counts the paragraph marks plus one, so "ab\r" has two paragraphs, the second empty.
// GetParagraphRanges gives no range for that empty one, so the two results can differ.
int CPText::CountParagraphs() const
{
    if (m_copy.empty())
        return 0;
    return int(std::count(m_copy.begin(), m_copy.end(), u'\r')) + 1;
}

// Ranges exclude the paragraph mark: "ab\rcd" gives [0,2) and [3,5). A text without a mark is
// answered from its paragraph runs, so without runs the list is empty even if there are
// characters.
std::vector<std::pair<int, int>> CPText::GetParagraphRanges() const
{
    std::vector<std::pair<int, int>> out;
    if (m_copy.find(u'\r') == std::u16string::npos) {
        for (const ParaRun& r : m_paraRuns)
            out.emplace_back(r.start, r.end);
        return out;
    }
    int start = 0;
    for (int i = 0; i < Length(); ++i)
        if (m_copy[size_t(i)] == u'\r') {
            out.emplace_back(start, i);
            start = i + 1;
        }
    if (start < Length())
        out.emplace_back(start, Length());
    return out;
}

// ---- runs ----

void CPText::GetCharRun(int index, CharRun& out) const
{
    if (index >= 0 && index < int(m_charRuns.size()))
        out = m_charRuns[size_t(index)];
    else
        out.format.Clear();
}

void CPText::GetParaRun(int index, ParaRun& out) const
{
    if (index >= 0 && index < int(m_paraRuns.size()))
        out = m_paraRuns[size_t(index)];
    else
        out.format.Clear();
}

void CPText::GetLanguageRun(int index, LanguageRun& out) const
{
    if (index >= 0 && index < int(m_languageRuns.size()))
        out = m_languageRuns[size_t(index)];
    else
        out.format = CPLanguageInfo{};
}

// Runs cut to [first, last): [0,5) and [5,10) over 3 to 7 give [3,5) and [5,7). An empty range
// strictly inside a run yields one run of no length that still carries the format. The early stop
// counts on runs in text order.
std::vector<CharRun> CPText::GetCharRunsInRange(int first, int last) const
{
    std::vector<CharRun> out;
    for (const CharRun& r : m_charRuns) {
        if (r.end <= first || r.start >= last)
            continue;
        CharRun c = r;
        c.start = std::max<LONG>(c.start, first);
        c.end = std::min<LONG>(c.end, last);
        out.push_back(c);
        if (r.end >= last)
            break;
    }
    return out;
}

// One run must cover the whole range. A range across two runs gets a default run, whose positions
// are not the range's; a text without runs gets the default format with the range filled in.
ParaRun CPText::GetParaFormatAt(int first, int last) const
{
    ParaRun out;
    if (m_paraRuns.empty()) {
        out.start = first;
        out.end = last;
        return out;
    }
    for (const ParaRun& r : m_paraRuns)
        if (r.start <= first && last <= r.end) {
            out.format = r.format;
            out.start = first;
            out.end = last;
            return out;
        }
    return out;
}

// The language of a run that covers the whole range and has its language bit set; 0 if there is
// none.
int CPText::GetLanguageAt(int first, int last) const
{
    for (const LanguageRun& r : m_languageRuns)
        if (r.start <= first && last <= r.end && (r.format.mask & 0x02))
            return r.format.language;
    return 0;
}

// Appends without sorting or checking for overlap, so callers must add runs in text order, which
// ShiftRuns and GetCharRunsInRange count on.
void CPText::AddCharRun(const CharRun& run)
{
    const auto before = m_charRuns;
    m_charRuns.push_back(run);
    m_flags = (m_flags | kRunsCurrent) & ~DWORD(kRichCurrent);
    RecordCharRuns(before);
}

void CPText::AddParaRun(const ParaRun& run)
{
    const auto before = m_paraRuns;
    m_paraRuns.push_back(run);
    m_flags = (m_flags | kRunsCurrent) & ~DWORD(kRichCurrent);
    RecordParaRuns(before);
}

void CPText::SetCharRuns(const std::vector<CharRun>& runs)
{
    const auto before = m_charRuns;
    m_charRuns = runs;
    m_flags |= kRunsCurrent;
    RecordCharRuns(before);
}

void CPText::SetParaRuns(const std::vector<ParaRun>& runs)
{
    const auto before = m_paraRuns;
    m_paraRuns = runs;
    m_flags = (m_flags | kRunsCurrent) & ~DWORD(kRichCurrent);
    RecordParaRuns(before);
}

void CPText::SetLanguageRuns(const std::vector<LanguageRun>& runs)
{
    const auto before = m_languageRuns;
    m_languageRuns = runs;
    m_flags = (m_flags | kRunsCurrent) & ~DWORD(kRichCurrent);
    RecordLanguageRuns(before);
}

void CPText::ClearCharRuns()
{
    if (!m_charRuns.empty()) {
        const auto before = m_charRuns;
        m_charRuns.clear();
        RecordCharRuns(before);
    }
    m_flags &= ~DWORD(kRichCurrent | kRunsCurrent);
}

void CPText::ClearParaRuns()
{
    if (m_paraRuns.empty())
        return;
    const auto before = m_paraRuns;
    m_paraRuns.clear();
    RecordParaRuns(before);
}

// Merges the format into every paragraph run. A text with characters but no runs first gets one
// over its whole length, as the merge would otherwise have nothing to work on.
void CPText::ApplyParaFormat(const CPParaFormat& format)
{
    const auto before = m_paraRuns;
    if (m_paraRuns.empty() && Length() > 0) {
        ParaRun whole;
        whole.start = 0;
        whole.end = Length();
        m_paraRuns.push_back(whole);
    }
    for (ParaRun& r : m_paraRuns)
        r.format = MergeParaFormat(r.format, format);
    m_flags = (m_flags | kRunsCurrent) & ~DWORD(kRichCurrent);
    RecordParaRuns(before);
}

// Makes run boundaries at `first` and `last`, so that a format can be set between them: [0,10)
// split at 3 and 6 becomes [0,3), [3,6) and [6,10). True also when no split was needed, false for
// an empty or outlying range. It records nothing, so callers copy the runs before calling.
bool CPText::SplitCharRuns(int first, int last)
{
    if (first < 0 || first >= Length() || last <= first || last > Length())
        return false;
    if (m_charRuns.empty() || (first == 0 && last == m_charRuns.back().end))
        return true;
    for (const CharRun& r : m_charRuns)
        if (r.start == first && r.end == last)
            return true;
    bool found = false;
    for (size_t i = 0; i < m_charRuns.size(); ++i) {
        // A copy and not a reference, because the inserts below can move the vector's elements.
        CharRun r = m_charRuns[i];
        if (!found && r.start <= first && first < r.end) {
            found = true;
            if (r.start < first) {
                CharRun tail = r;
                tail.start = first;
                m_charRuns[i].end = first;
                m_charRuns.insert(m_charRuns.begin() + std::ptrdiff_t(i + 1), tail);
                continue; // the tail may hold last
            }
        }
        if (found && r.start < last && last < r.end) {
            CharRun tail = m_charRuns[i];
            tail.start = last;
            m_charRuns[i].end = last;
            m_charRuns.insert(m_charRuns.begin() + std::ptrdiff_t(i + 1), tail);
            break;
        }
    }
    return true;
}

void CPText::ApplyCharFormat(int first, int last, const CPCharFormat& format, bool merge)
{
    if (first >= last)
        return;
    const auto before = m_charRuns;
    // A text without runs gets one over the whole text, so the format has a run to land in.
    if (m_charRuns.empty() && Length() > 0) {
        CharRun whole;
        whole.start = 0;
        whole.end = Length();
        m_charRuns.push_back(whole);
    }
    SplitCharRuns(first, last);
    // After the split the range is made of whole runs: one starting at `first`, one ending at
    // `last`, and those strictly between. Without `merge` the new format replaces all that the run
    // had.
    for (CharRun& r : m_charRuns)
        if (r.start == first || r.end == last || (r.start > first && r.end < last))
            r.format = merge ? MergeCharFormat(r.format, format) : format;
    m_flags = (m_flags | kRunsCurrent) & ~DWORD(kRichCurrent);
    RecordCharRuns(before);
}

int CPText::GrowStep(int size) { return qvshow::util::NextLargerFontSize(size); }

int CPText::ShrinkStep(int size) { return qvshow::util::NextSmallerFontSize(size); }

// Moves sizes one step up or down; a `last` of -1 means the text's end. False, with nothing
// changed, when the range cannot be split.
bool CPText::StepFont(int first, int last, int defaultSize, bool grow)
{
    if (last == -1 || last > Length())
        last = Length();
    const bool whole = first == 0 && last == Length();
    const auto before = m_charRuns;
    if (!whole && !SplitCharRuns(first, last))
        return false;
    // Capped at 0xFFFF because the run stores the size in a WORD; a larger value would wrap round
    // to a small one.
    auto step = [&](int size) { return std::min(0xFFFF, grow ? GrowStep(size) : ShrinkStep(size)); };
    if (m_charRuns.empty()) {
        CharRun r;
        r.start = 0;
        r.end = Length();
        r.format.mask = kCharSize;
        r.format.size = WORD(step(defaultSize));
        m_charRuns.push_back(r);
    } else {
        for (CharRun& r : m_charRuns)
            if (whole || r.start == first || r.end == last || (r.start > first && r.end < last)) {
                // A run without a size of its own shows the default one, so it takes that first
                // and then steps from what is seen. The default is raised to at least 1.
                if (!(r.format.mask & kCharSize)) {
                    r.format.mask |= kCharSize;
                    r.format.size = WORD(std::max(1, defaultSize));
                }
                r.format.size = WORD(step(r.format.size));
            }
    }
    m_flags = (m_flags | kRunsCurrent) & ~DWORD(kRichCurrent);
    RecordCharRuns(before);
    return true;
}

bool CPText::GrowFont(int first, int last, int defaultSize) { return StepFont(first, last, defaultSize, true); }
bool CPText::ShrinkFont(int first, int last, int defaultSize) { return StepFont(first, last, defaultSize, false); }

// ---- attributes ----

void CPText::MarkShapeText(int mode)
{
    if (mode == 1 && m_paraRuns.empty())
        m_flags |= kShapeText;
}

void CPText::SetTextTypeForPlaceholder(int placeholderType, int layoutPart)
{
    // The layout table's text type: the part's size class picks half and quarter bodies.
    SetTextType(qvshow::layouts::GetPlaceholderTextType(placeholderType, layoutPart));
    SetPlaceholderPrompt(placeholderType);
}

// Fills an empty placeholder of type 1 or 2 with its prompt from the string resources; a text that
// has characters is left alone. Text and runs are set directly, so the prompt is not an undo step.
void CPText::SetPlaceholderPrompt(int placeholderType)
{
    if ((placeholderType != 1 && placeholderType != 2) || !m_copy.empty())
        return;
    CString prompt;
    prompt.LoadString(placeholderType == 1 ? 17349 : 17350);
    StoreText(std::u16string_view(static_cast<LPCWSTR>(prompt), size_t(prompt.GetLength())));
    m_charRuns.clear();
    m_paraRuns.clear();
    ParaRun run;
    run.start = 0;
    // Reaches one position past the last character, the place ChangeOutlineLevel looks up for an
    // empty last paragraph.
    run.end = Length() + 1;
    run.format.mask = kParaDepth;
    m_paraRuns.push_back(run);
    m_flags |= 0x18;
}

// ---- case and words ----

void CPText::ChangeCase(int mode, int first, int last)
{
    if (last == -1 || last >= Length())
        last = Length() - 1;
    if (first < 0 || first > last)
        return;
    std::u16string text = m_copy;
    for (int i = first; i <= last; ++i) {
        char16_t& c = text[size_t(i)];
        if (!IsLetter(c))
            continue;
        switch (mode) {
        case kSentenceCase: {
            // Looks back over spaces for the character that decides. In "hi. you all" the h has
            // nothing before it and the y finds the full stop, so both become capitals; the a
            // finds a u and becomes small.
            int j = i - 1;
            while (j >= 0 && IsSpace(text[size_t(j)]))
                --j;
            c = (j < 0 || IsSentenceEnd(text[size_t(j)])) ? Upper(c) : Lower(c);
            break;
        }
        case kLowerCase: c = Lower(c); break;
        case kUpperCase: c = Upper(c); break;
        case kTitleCase: c = (i == 0 || IsWordSeparator(text[size_t(i - 1)])) ? Upper(c) : Lower(c); break;
        case kToggleCase: c = IsUpper(c) ? Lower(c) : Upper(c); break;
        // The letters were changed in a local copy, so leaving here for an unknown mode keeps the
        // text as it was.
        default: return;
        }
    }
    if (text != m_copy)
        ChangeText(text);
}

// Word positions include the last character. An apostrophe does not part words: "it's ok" gives
// [0,3] and [5,6]. The list is kept until kWordsCurrent is cleared, and a rebuild invalidates
// references to its words, including the pointer GetWord returns.
const std::vector<CPWord>& CPText::BuildWordList()
{
    if (m_flags & kWordsCurrent)
        return m_words;
    m_words.clear();
    auto separator = [](char16_t c) {
        return c != u'\'' && (IsSpace(c) || std::iswpunct(wint_t(c)) || c == u'\n');
    };
    auto runStart = [&](int i) {
        for (const LanguageRun& r : m_languageRuns)
            if (r.start == i)
                return true;
        return false;
    };
    int start = -1;
    auto close = [&](int end) {
        if (start >= 0) {
            CPWord w;
            w.start = start;
            w.end = end;
            w.language = GetLanguageAt(start, end);
            w.text = m_copy.substr(size_t(start), size_t(end - start + 1));
            m_words.push_back(std::move(w));
        }
        start = -1;
    };
    for (int i = 0; i < Length(); ++i) {
        if (separator(m_copy[size_t(i)])) {
            close(i - 1);
            continue;
        }
        // A language run starting inside a word divides it, so that a word does not run on into
        // text of another language.
        if (start >= 0 && runStart(i))
            close(i - 1);
        if (start < 0)
            start = i;
    }
    close(Length() - 1);
    m_flags |= kWordsCurrent;
    return m_words;
}

const CPWord* CPText::GetWord(int index)
{
    const auto& words = BuildWordList();
    return index >= 0 && index < int(words.size()) ? &words[size_t(index)] : nullptr;
}

// Replaces the words exactly equal to `word`, case included. False if some replacement failed,
// though the others are still tried; no match at all counts as success.
bool CPText::ReplaceWord(std::u16string_view word, std::u16string_view replacement)
{
    // Words the replacement itself brings are stepped over, so that a replacement holding the
    // word ends, and an empty one does not skip the word that moves into its place.
    int replacementWords = 0;
    bool inWord = false;
    for (char16_t c : replacement) {
        // Must be the same test as the separator in BuildWordList, or the count would not agree
        // with the rebuilt list and the loop would go on at the wrong word.
        const bool sep = c != u'\'' && (IsSpace(c) || std::iswpunct(wint_t(c)) || c == u'\n');
        if (!sep && !inWord)
            ++replacementWords;
        inWord = !sep;
    }
    CPUndoCommandData* group = OpenRecord(kUndoGroup);
    bool ok = true;
    for (int i = 0; i < CountWords();) {
        const CPWord w = m_words[size_t(i)];
        if (w.text != word) {
            ++i;
            continue;
        }
        if (!ReplaceRange(w.start, w.end, replacement)) {
            ok = false;
            ++i;
            continue;
        }
        // The words after the replaced one have moved, so the list must be built anew. Replacing
        // "a" by "a a" in "a b a" gives "a a b a"; i goes from 0 to 2, passes b, and meets the
        // last a at 3.
        m_flags &= ~DWORD(kWordsCurrent);
        i += replacementWords;
    }
    if (group)
        group->End();
    return ok;
}

// ---- undo ----

bool CPText::Replay(CPUndoCommandData* record, bool redo)
{
    using namespace qvshow::records;
    switch (record->GetCommandId()) {
    case kUndoText: {
        std::u16string before = GetText(record);
        if (redo)
            StoreText(GetText(record));
        else
            StoreText(before);
        break;
    }
    case kUndoCharRuns:
        if (redo)
            SkipRuns<CharRun>(record, kChar);
        m_charRuns = GetRuns<CharRun>(record, kChar, ReadChar);
        break;
    case kUndoParaRuns:
        if (redo)
            SkipRuns<ParaRun>(record, kPara);
        m_paraRuns = GetRuns<ParaRun>(record, kPara, ReadPara);
        break;
    case kUndoLanguageRuns:
        if (redo)
            SkipRuns<LanguageRun>(record, kLanguage);
        m_languageRuns = GetRuns<LanguageRun>(record, kLanguage, ReadLanguage);
        break;
    // Other records, such as the group around an edit, carry no text or runs to restore and count
    // as done.
    default:
        return true;
    }
    m_flags = (m_flags | kRunsCurrent) & ~DWORD(kRichCurrent | kWordsCurrent);
    return true;
}

bool CPText::Undo(CPUndoRedoContext*, CPUndoCommandData* record) { return Replay(record, false); }
bool CPText::Redo(CPUndoRedoContext*, CPUndoCommandData* record) { return Replay(record, true); }

// Moves the outline depth of the paragraphs touched by `first` to `last` by `delta`, within 0 to
// levels - 1. With `apply` false it only tells whether a paragraph would move. The result is one
// run per paragraph over the whole text, each with the format found at its paragraph's start.
bool CPText::ChangeOutlineLevel(int first, int last, int delta, int levels, bool apply)
{
    const int length = Length();
    if (first < 0 || first > length || levels < 1)
        return false;
    // A caret at the end belongs to the last paragraph: the empty one after a final mark, else
    // the one it ends.
    const bool endsWithMark = length > 0 && m_copy[size_t(length - 1)] == u'\r';
    if (length > 0 && !endsWithMark) {
        first = std::min(first, length - 1);
        last = std::clamp(last, first, length - 1);
    }
    last = std::max(last, first);
    // Paragraphs as [start, end) with their mark; the empty last one is the run past the text's
    // end, as its mark's format is kept.
    std::vector<std::pair<LONG, LONG>> paragraphs;
    // "a\rb\r" gives [0,2), [2,4) and the empty last paragraph [4,5); a caret at 4 touches only
    // that last one, because the ends are exclusive.
    LONG start = 0;
    for (int i = 0; i < length; ++i)
        if (m_copy[size_t(i)] == u'\r') {
            paragraphs.emplace_back(start, i + 1);
            start = i + 1;
        }
    if (endsWithMark)
        paragraphs.emplace_back(LONG(length), LONG(length) + 1);
    else if (start < length || paragraphs.empty())
        paragraphs.emplace_back(start, LONG(length));
    // A paragraph no run reaches (one typed after the last) has the format of the one before it,
    // as a new paragraph takes it.
    auto formatAt = [&](LONG at) {
        // Of the runs ending at or before the position, the one that ends last is the nearest.
        const ParaRun* before = nullptr;
        for (const ParaRun& r : m_paraRuns) {
            if (r.start <= at && at < r.end)
                return r.format;
            if (r.end <= at && (!before || r.end > before->end))
                before = &r;
        }
        if (before)
            return before->format;
        // A text without runs shows its style's first level: so does each run made here.
        CPParaFormat first;
        first.mask = kParaDepth;
        first.depth = 0;
        return first;
    };
    std::vector<ParaRun> runs;
    bool moved = false;
    for (const auto& [s, e] : paragraphs) {
        ParaRun run{s, e, formatAt(s)};
        // An empty text has the single paragraph [0,0), which the range test could never hit, so
        // it always counts as touched.
        const bool touched = length == 0 || (s <= last && first < e);
        const int depth = (run.format.mask & kParaDepth) ? run.format.depth : 0;
        const int level = depth + delta;
        // A paragraph that would leave the range keeps its level while the others still move: with
        // 5 levels and a delta of 1, depths 0 and 4 become 1 and 4.
        if (touched && level >= 0 && level < levels) {
            run.format.depth = SHORT(level);
            // The paragraph's own indent and left margin are dropped with the old level; kept,
            // they would hold it at its former place.
            run.format.mask = (run.format.mask | kParaDepth) & ~DWORD(kParaIndent | kParaLeftMargin);
            moved = true;
        }
        runs.push_back(run);
    }
    // Returning here keeps a call that moves nothing from replacing the runs or adding an undo
    // record.
    if (!moved)
        return false;
    if (apply)
        SetParaRuns(runs);
    return true;
}
