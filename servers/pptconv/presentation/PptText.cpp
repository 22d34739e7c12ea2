/*
 * Converts one text of a presentation between the file's text records, the run lists held by
 * CPPTText and the host's text object. On import, LoadClientTextBox cuts a text box into records
 * and Load walks them, decoding the style runs against the characters already read; HandOver then
 * passes the result to the host. Numbering comes from a separate block: ReadNumbering decodes it
 * and ApplyNumbering merges it into the paragraph runs, which has to happen after Load and before
 * HandOver. On export, FromShape fills the same lists through TakeFromHost, and the writing
 * methods turn them back into records. Runs are half-open ranges of character positions, and the
 * last may reach one past the text to cover its closing paragraph mark.
 */
#include "servers/pptconv/presentation/PptText.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "servers/pptconv/com/ComObject.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <algorithm>
#include <cstring>

namespace pptconv {

namespace {

constexpr WORD kRecString = 4026;
constexpr WORD kRecTags = 5000, kRecProgBinaryTag = 5002, kRecBinaryTagData = 5003, kRecStyleTextProp9 = 4012;

// The record types that give a field's position in a text. Load recognises fields by this test,
// and the export applies it again to the number the host gives, so that an unrelated number is not
// written out as a record type.
bool IsFieldAtom(WORD type) { return type == 4056 || (type >= 4087 && type <= 4090); }

// Joins the bytes low byte first, so 41 00 gives u'A' whatever the byte order of the machine. The
// halved size drops an odd last byte.
std::u16string Utf16Of(std::span<const BYTE> body)
{
    std::u16string s(body.size() / 2, u'\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(body[2 * i] | body[2 * i + 1] << 8);
    return s;
}

void Put32(BYTE* b, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<BYTE>(v >> (8 * i));
}

// The depth counts only when mask bit 0 marks it as given; otherwise level 0 is written, whatever
// the field holds.
LONG Depth(const ParaFormat& pf) { return (pf.dwMask & 0x1) ? pf.nParaDepth : 0; }

// A host block of count items walked with a bound: items past maxBytes are not read.
template <class T>
T* TaskCopy(const std::vector<BYTE>& bytes)
{
    // An empty block still gets one byte, so a null result means that the allocation failed.
    // HandOver passes the block on to the host and does not free it itself.
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(bytes.empty() ? 1 : bytes.size()));
    if (block && !bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
    return reinterpret_cast<T*>(block);
}

} // namespace

// Two 4-byte positions followed by the format in its interface form. The size varies with the
// format, so a block of these chunks has to be stepped through and cannot be indexed like an
// array.
size_t ParaChunkSize(const ParaFormat& pf)
{
    return 8 + ParaFormatToInterface(pf).size();
}

namespace {

// The character runs with every action range split out and shown as a hyperlink: underlined, in
// the scheme's hyperlink colour (slot 6), whatever colour the run gives.
std::vector<CPPTText::CharRun> WithLinks(std::vector<CPPTText::CharRun> runs,
                                         const std::vector<std::pair<LONG, LONG>>& links)
{
    constexpr DWORD kMaskUnderline = 0x4, kMaskColour = 0x2000;
    constexpr WORD kUnderline = 0x4;
    constexpr DWORD kHyperlinkSlot = 0x06000000;
    // Links are applied one after another, each to the runs the one before left. A run 0-10 with a
    // link 3-6 becomes 0-3, 3-6 and 6-10, and the middle piece gets the link's look.
    for (const auto& [from, to] : links) {
        std::vector<CPPTText::CharRun> out;
        // How far into the link the runs have reached. Stretches of the link that no run covers
        // get a run with a default format, so a link 2-5 in a text without character runs still
        // yields one run 2-5.
        LONG covered = from;
        for (const CPPTText::CharRun& r : runs) {
            if (r.end <= from || r.start >= to) {
                out.push_back(r);
                continue;
            }
            if (r.start < from)
                out.push_back({r.start, from, r.cf});
            const LONG a = std::max(r.start, from), b = std::min(r.end, to);
            if (a > covered)
                out.push_back({covered, a, {}});
            out.push_back({a, b, r.cf});
            covered = b;
            if (r.end > to)
                out.push_back({to, r.end, r.cf});
        }
        if (covered < to)
            out.push_back({covered, to, {}});
        // The filler for a link's uncovered tail is added after runs that lie beyond the link.
        // With runs 0-4 and 8-12 and a link 2-6, the piece 4-6 is pushed behind 8-12, and the sort
        // moves it back into place.
        std::stable_sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.start < y.start; });
        // After the split a run lies either wholly inside the link or wholly outside it, so this
        // containment test finds exactly the pieces to mark.
        for (CPPTText::CharRun& r : out)
            if (r.start >= from && r.end <= to) {
                r.cf.dwMask |= kMaskUnderline | kMaskColour;
                r.cf.cfStyle |= kUnderline;
                r.cf.cfColor = kHyperlinkSlot;
            }
        runs = std::move(out);
    }
    return runs;
}

} // namespace

// A zero mask in the ruler means that there is none: HandOver and WriteRuler both test it before
// using the other fields.
CPPTText::CPPTText() { std::memset(&ruler, 0, sizeof ruler); }

// Reads one text from the records at pos and leaves pos on the text header or slide persist atom
// that ends it, or at the end of the list, so that a run of texts can be read by repeated calls. A
// slide persist atom is not consumed: a call that starts on one leaves pos where it was, and the
// caller has to step over it.
void CPPTText::Load(std::span<const CPPTBaseObj* const> records, size_t& pos,
                    const std::vector<std::unique_ptr<CPPTText>>* slideTexts)
{
    const size_t n = records.size();
    if (pos < n && records[pos]->Type() == kRecTextHeader) {
        ByteCursor c(records[pos]->Body());
        type = c.U32();
        ++pos;
    }
    if (pos >= n)
        return;
    ownsChars = true;
    const CPPTBaseObj& r = *records[pos];
    switch (r.Type()) {
    // The box holds no characters of its own but the index of a text in the slide's list, whose
    // content is copied. The ruler and the field are not copied; they come from the records after
    // the reference. An index past the list leaves the characters unset, and HandOver then hands
    // over nothing.
    case kRecOutlineTextRef: {
        ByteCursor c(r.Body());
        DWORD index = c.U32();
        if (!c.Failed() && slideTexts && index < slideTexts->size()) {
            const CPPTText& other = *(*slideTexts)[index];
            type = other.type;
            chars = other.chars;
            masterRuns = other.masterRuns;
            paraRuns = other.paraRuns;
            charRuns = other.charRuns;
            specRuns = other.specRuns;
            linkRanges = other.linkRanges;
            actions = other.actions;
            outlineIndex = static_cast<LONG>(index);
        }
        ++pos;
        break;
    }
    case kRecTextChars:
    case kRecString:
        chars = Utf16Of(r.Body());
        ++pos;
        break;
    // Each byte is the low half of a UTF-16 unit whose high half is zero, so E9 becomes U+00E9.
    case kRecTextBytes: {
        std::u16string s;
        for (BYTE b : r.Body())
            s.push_back(static_cast<char16_t>(b));
        chars = std::move(s);
        ++pos;
        break;
    }
    default:
        break;
    }
    // Remembered in the loop and decoded after it, so the last style record wins. For an outline
    // reference its runs replace those copied from the slide's text.
    const CPPTBaseObj* style = nullptr;
    std::optional<InteractiveAtom> pendingAction;
    for (; pos < n; ++pos) {
        const CPPTBaseObj& rec = *records[pos];
        WORD t = rec.Type();
        if (t == kRecTextHeader || t == kRecSlidePersistAtom)
            break;
        if (t == kRecStyleTextProp || t == kRecMasterTextProp) {
            style = &rec;
        } else if (t == kRecTextRuler) {
            DecodeRuler(rec);
        } else if (t == kRecTextSpecInfo) {
            DecodeSpecInfo(rec);
        } else if (t == kRecInteractiveInfo) {
            // The action of the range the next text atom gives.
            pendingAction = ReadInteractive(rec);
        } else if (t == kRecTxInteractiveInfo) {
            // Instance 0 is a click's range; a hover's (1) shows as plain text.
            ByteCursor c(rec.Body());
            const LONG from = c.I32(), to = c.I32();
            // An empty, reversed or negative range is dropped. A hover's range goes into the
            // actions but not into the link ranges.
            if (!c.Failed() && from >= 0 && to > from) {
                if (rec.Instance() == 0)
                    linkRanges.emplace_back(from, to);
                if (pendingAction)
                    actions.push_back({from, to, rec.Instance() == 1, *pendingAction});
            }
            // An action serves the one range atom that follows it. It is cleared even when that
            // range was rejected, or it would attach itself to a later, unrelated range.
            pendingAction.reset();
        } else if (IsFieldAtom(t)) {
            ByteCursor c(rec.Body());
            LONG at = c.I32();
            // A date and time field carries its format index after the position.
            const LONG format = t == 4087 && rec.Body().size() >= 5 ? LONG(rec.Body()[4]) : 0;
            if (!c.Failed()) {
                // A text keeps one field: a later field atom overwrites an earlier one.
                fieldPosition = at;
                fieldType = t;
                fieldFormat = format;
            }
        }
    }
    if (style)
        DecodeStyle(*style);
}

namespace {

std::string TextRecordName(WORD type)
{
    switch (type) {
    case kRecTextHeader: return "TextHeaderAtom";
    case kRecTextChars: return "TextCharsAtom";
    case kRecTextBytes: return "TextBytesAtom";
    case kRecStyleTextProp: return "StyleTextPropAtom";
    default: return "record " + std::to_string(type);
    }
}

} // namespace

// Returns an empty string when the box was read whole, otherwise a phrase naming the first damage
// found. The records before the damage are still loaded, so the caller can get both a partial text
// and a message.
std::string CPPTText::LoadClientTextBox(std::span<const BYTE> body,
                                        const std::vector<std::unique_ptr<CPPTText>>* slideTexts)
{
    std::vector<std::unique_ptr<CPPTBaseObj>> owned;
    std::string damage;
    size_t at = 0;
    // The difference is unsigned, so this test relies on at staying within the body; past its end
    // the result would wrap to a huge number and the loop would go on.
    while (body.size() - at >= kRecordHeaderSize) {
        const size_t start = at;
        auto record = MakeRecord(body.subspan(at));
        if (!record) {
            // A text atom whose length runs past the box (or one of length 0, whose text then
            // reads as a header) loses what follows: the user is told, not left with a blank.
            const WORD type = WORD(body[at + 2] | body[at + 3] << 8);
            damage = "its " + TextRecordName(type) + " at byte " + std::to_string(at) +
                     " runs past the text box's " + std::to_string(body.size()) + " bytes";
            break;
        }
        at += kRecordHeaderSize + record->Length();
        if (ReadResult parsed = record->Parse(1, start); !parsed.ok()) {
            damage = "its " + TextRecordName(record->Type()) + " at byte " + std::to_string(start) +
                     " is damaged: " + parsed.reason;
            break;
        }
        owned.push_back(std::move(record));
    }
    // What is left is shorter than a record header. Damage found earlier takes precedence, since
    // the loop then stopped before the end for that reason.
    if (damage.empty() && at < body.size())
        damage = "its last " + std::to_string(body.size() - at) + " bytes are no record";
    // These are borrowed pointers into owned, which has to outlive the call of Load. Load copies
    // what it keeps, so the records can go when this method returns.
    std::vector<const CPPTBaseObj*> list;
    for (const auto& r : owned)
        list.push_back(r.get());
    // A text header must be followed by the text it announces.
    if (damage.empty() && !list.empty() && list.front()->Type() == kRecTextHeader) {
        if (list.front()->Body().size() < 4)
            damage = "its text header atom holds " + std::to_string(list.front()->Body().size()) + " bytes, not 4";
    }
    size_t pos = 0;
    Load(list, pos, slideTexts);
    // Text atoms that the box holds but the reading never reached (the record before them is of
    // no kind a text box starts with): the text would vanish without a word.
    if (damage.empty() && !chars) {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->Type() == kRecTextChars || list[i]->Type() == kRecTextBytes) {
                // The place where the text should start: after the header if there is one, else at
                // the front. For a header, a ruler and then characters, the message names the
                // ruler, at index 1, as the record that stands in the way.
                const size_t first = !list.empty() && list.front()->Type() == kRecTextHeader ? 1 : 0;
                damage = "its " + TextRecordName(list[i]->Type()) + " follows a " +
                         TextRecordName(list[std::min(first, i)]->Type()) + " where the text should start";
                break;
            }
    }
    return damage;
}

namespace {

// The PowerPoint schemes in their order, as DrawingML positions; the East Asian and other
// scripts' schemes (16 on) show as Arabic numbers with a period.
constexpr BYTE kSchemes[16] = {5, 6, 8, 9, 11, 13, 15, 16, 1, 3, 2, 4, 7, 10, 12, 14};
// The place of the value 9 in kSchemes. A scheme that the table lacks is written as 3 and
// therefore reads back as 9.
constexpr WORD kArabicPeriod = 3;

} // namespace

// Reads one entry a paragraph, each made of three parts that open with a mask telling which fields
// follow. Fields of no interest still have to be skipped by their exact size, or the next mask is
// read from the wrong place. An entry that is cut short is dropped, and the complete ones before
// it are kept.
std::vector<CPPTText::Numbering> CPPTText::ReadNumbering(std::span<const BYTE> body)
{
    std::vector<Numbering> list;
    ByteCursor c(body);
    // Twelve bytes are the three 4-byte masks of an entry that has no fields at all.
    while (c.Remaining() >= 12) {
        Numbering n;
        // The paragraph part: a picture bullet's reference, whether the paragraph is numbered,
        // the scheme and first number.
        const DWORD pf = c.U32();
        if (pf & (1u << 23))
            c.Skip(2);
        // A flag of 0 says expressly that the paragraph is not numbered, which differs from no
        // flag at all: ApplyNumbering lets a paragraph without either inherit from the one before.
        // A set flag without a scheme numbers it with scheme 9.
        if (pf & (1u << 25)) {
            n.given = true;
            n.scheme = c.U16() != 0 ? 9 : 0;
        }
        if (pf & (1u << 24)) {
            const WORD scheme = c.U16();
            const SHORT start = c.I16();
            // An express "not numbered" wins over a scheme given beside it, whose four bytes have
            // been consumed all the same. A scheme without the flag numbers the paragraph by
            // itself.
            if (n.scheme != 0 || !n.given) {
                n.given = true;
                n.scheme = scheme < 16 ? kSchemes[scheme] : 9;
                n.start = start >= 1 ? start : SHORT(1);
            }
        }
        // The character part: East Asian and complex script fonts, two extension words.
        const DWORD cf = c.U32();
        if (cf & (1u << 20))
            c.Skip(4);
        if (cf & (1u << 24))
            c.Skip(2);
        if (cf & (1u << 25))
            c.Skip(2);
        if (cf & (1u << 26))
            c.Skip(4);
        // The language part: spelling, languages, direction, extension and smart tags.
        const DWORD si = c.U32();
        for (const DWORD bit : {1u << 0, 1u << 1, 1u << 2, 1u << 6})
            if (si & bit)
                c.Skip(2);
        if (si & (1u << 5))
            c.Skip(4);
        if (si & (1u << 9)) {
            const DWORD tags = c.U32();
            // The count is checked against the bytes left before it is multiplied and skipped; an
            // entry that announces more tags than fit ends the reading.
            if (!c.Fits(tags, 4))
                break;
            c.Skip(size_t(tags) * 4);
        }
        if (c.Failed())
            break;
        list.push_back(n);
    }
    return list;
}

// Builds the block that ReadNumbering reads back, wrapped in its tag containers, or returns
// nothing when no paragraph is numbered. The test on placeholder and type mirrors the choice in
// ClientTextBoxBytes, so the two have to change together.
std::vector<BYTE> CPPTText::NumberingTags() const
{
    // Only texts whose own runs go out can be numbered when read again (master runs are not).
    if (!chars || chars->empty() || paraRuns.empty() || charRuns.empty() || (placeholder && type != 4) ||
        std::none_of(paraRuns.begin(), paraRuns.end(), [](const ParaRun& r) { return r.pf.autoNumber != 0; }))
        return {};
    RecordOutStream out(128);
    out.BeginRecord(kRecTags, 0, 0xF, 0);
    out.BeginRecord(kRecProgBinaryTag, 0, 0xF, 0);
    // The tag's name takes seven UTF-16 units, hence the length of 14 bytes.
    out.BeginRecord(kRecString, 0, 0, 14);
    for (char16_t ch : std::u16string_view(u"___PPT9"))
        out.WriteU16(static_cast<WORD>(ch));
    out.EndRecord();
    out.BeginRecord(kRecBinaryTagData, 0, 0, 0);
    out.BeginRecord(kRecStyleTextProp9, 0, 0, 0);
    // One entry a paragraph, each saying whether it is numbered: the scheme and first number of
    // the run its first character stands in; no character or language part.
    for (LONG at = 0; at <= LONG(chars->size());) {
        // The position may equal the text's length: "a\r" gives entries for positions 0 and 2, the
        // second for the empty paragraph after the mark. It counts as not numbered if no run
        // reaches that far.
        const ParaRun* run = nullptr;
        for (const ParaRun& r : paraRuns)
            if (r.start <= at && at < r.end)
                run = &r;
        const BYTE scheme = run ? run->pf.autoNumber : 0;
        if (scheme != 0) {
            // Bits 24 and 25 announce the flag and the scheme with its first number, the fields
            // ReadNumbering tests for.
            out.WriteU32(0x03000000);
            out.WriteU16(1);
            const BYTE* found = std::find(std::begin(kSchemes), std::end(kSchemes), scheme);
            // The scheme goes out as its place in kSchemes, the reverse of the reading: the value
            // 3 stands at place 9, so 9 is written.
            out.WriteU16(found != std::end(kSchemes) ? WORD(found - std::begin(kSchemes)) : kArabicPeriod);
            out.WriteU16(static_cast<WORD>(std::max<SHORT>(1, run->pf.autoNumberStart)));
        } else {
            // Bit 25 alone with a zero flag. Leaving the entry without fields instead would let
            // the paragraph inherit the numbering of the one before it when read again.
            out.WriteU32(0x02000000);
            out.WriteU16(0);
        }
        out.WriteU32(0);
        out.WriteU32(0);
        const size_t next = chars->find(u'\r', size_t(at));
        if (next == std::u16string::npos)
            break;
        at = LONG(next + 1);
    }
    out.EndRecord();
    out.EndRecord();
    out.EndRecord();
    out.EndRecord();
    return out.TakeBuffer();
}

// Works on the paragraph runs that Load left and does nothing if no entry numbers a paragraph. For
// "ab\rcd" with one run 0-6, where the first entry numbers and the second expressly does not, the
// result is the runs 0-3 and 3-6.
void CPPTText::ApplyNumbering(const std::vector<Numbering>& list)
{
    if (!chars || masterRuns || paraRuns.empty() ||
        std::none_of(list.begin(), list.end(), [](const Numbering& n) { return n.scheme != 0; }))
        return;
    // The first character of each paragraph: "ab\rcd" gives 0 and 3.
    std::vector<LONG> starts{0};
    for (size_t i = 0; i < chars->size(); ++i)
        if ((*chars)[i] == u'\r')
            starts.push_back(static_cast<LONG>(i + 1));
    std::vector<Numbering> shown(starts.size());
    // A paragraph whose entry says nothing, or that has no entry because the list is shorter,
    // takes over the numbering last given.
    Numbering carried;
    for (size_t k = 0; k < shown.size(); ++k) {
        if (k < list.size() && list[k].given)
            carried = list[k];
        shown[k] = carried;
    }
    // Each run split at its paragraphs, equal neighbours joined again.
    std::vector<ParaRun> runs;
    for (const ParaRun& run : paraRuns) {
        for (LONG at = run.start; at < run.end;) {
            // The last paragraph start at or before the position. With starts 0 and 3, position 2
            // gives paragraph 0 and position 3 gives paragraph 1. The first start is 0, so a
            // position from 0 on finds one.
            const size_t k = size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
            // The last paragraph has no start after it and goes to the run's own end, which can
            // lie past the text because of the closing mark.
            const LONG next = k + 1 < starts.size() ? std::min(run.end, starts[k + 1]) : run.end;
            ParaRun piece = run;
            piece.start = at;
            piece.end = next;
            piece.pf.autoNumber = shown[k].scheme;
            piece.pf.autoNumberStart = shown[k].scheme != 0 ? shown[k].start : SHORT(1);
            if (!runs.empty() && runs.back().end == at && runs.back().pf == piece.pf)
                runs.back().end = next;
            else
                runs.push_back(piece);
            at = next;
        }
    }
    paraRuns = std::move(runs);
}

// Replaces the runs with those of a style record, which stores lengths instead of positions:
// lengths 3 and 3 become 0-3 and 3-6. The characters have to be set first, since their number
// decides where the paragraph runs stop and the character runs begin.
void CPPTText::DecodeStyle(const CPPTBaseObj& record)
{
    paraRuns.clear();
    charRuns.clear();
    const LONG n = chars ? static_cast<LONG>(chars->size()) : 0;
    ByteCursor c(record.Body());
    masterRuns = record.Type() == kRecMasterTextProp;
    // Runs are counted in 64-bit so that a huge count cannot wrap back under the text length.
    long long at = 0;
    while (c.Remaining() >= 6) {
        DWORD count = c.U32();
        WORD level = c.U16();
        ParaRun run;
        // A master record gives a length and a level for each run, six bytes in all, and no format
        // exception.
        if (!masterRuns) {
            run.pf = ReadParaException(c);
            if (c.Failed())
                break;
        }
        run.pf.dwMask |= 0x1;
        run.pf.nParaDepth = static_cast<SHORT>(level);
        long long end = at + count;
        // The loop goes on only while at is no greater than the text's length, so the start fits a
        // LONG; the end may not and is capped.
        run.start = static_cast<LONG>(at);
        run.end = static_cast<LONG>(std::min<long long>(end, 0x7FFFFFFF));
        paraRuns.push_back(run);
        at = end;
        // The runs cover the text and its closing paragraph mark: the last one is one longer,
        // or the mark has a run of its own.
        if (at > n)
            break;
    }
    // A run of the closing mark alone formats no paragraph of its own: the last paragraph keeps
    // the format of the run it starts in.
    if (paraRuns.size() > 1 && paraRuns.back().start >= n) {
        // For five characters with runs 0-5 and 5-6, the second is dropped and the first becomes
        // 0-6, so the closing mark stays covered.
        const LONG end = paraRuns.back().end;
        paraRuns.pop_back();
        paraRuns.back().end = end;
    }
    if (masterRuns)
        return;
    // Character runs follow in the same record and count from the start of the text again.
    at = 0;
    while (c.Remaining() >= 8) {
        DWORD count = c.U32();
        CharRun run;
        run.cf = ReadCharException(c);
        if (c.Failed())
            break;
        long long end = at + count;
        run.start = static_cast<LONG>(at);
        run.end = static_cast<LONG>(std::min<long long>(end, 0x7FFFFFFF));
        charRuns.push_back(run);
        at = end;
        if (at > n)
            break;
    }
}

// Unlike the style runs, these are read to the end of the record whatever the text's length, so
// the start needs capping as well as the end. The fields after a mask are present only for bits
// that are set and have to be read in this order.
void CPPTText::DecodeSpecInfo(const CPPTBaseObj& record)
{
    specRuns.clear();
    ByteCursor c(record.Body());
    long long at = 0;
    while (c.Remaining() >= 8) {
        SpecRun run;
        DWORD count = c.U32();
        run.mask = c.U32();
        if (run.mask & 0x1)
            run.spell = c.U16();
        if (run.mask & 0x2)
            run.lang = c.U16();
        if (run.mask & 0x4)
            run.altLang = c.U16();
        if (c.Failed())
            break;
        long long end = at + count;
        run.start = static_cast<LONG>(std::min<long long>(at, 0x7FFFFFFF));
        run.end = static_cast<LONG>(std::min<long long>(end, 0x7FFFFFFF));
        specRuns.push_back(run);
        at = end;
    }
}

void CPPTText::DecodeRuler(const CPPTBaseObj& record)
{
    std::memset(&ruler, 0, sizeof ruler);
    ByteCursor c(record.Body());
    DWORD mask = c.U32();
    ruler.dwMask = static_cast<LONG>(mask);
    if (mask & 0x1)
        ruler.cLevels = c.I16();
    if (mask & 0x2)
        ruler.nDefTabSize = c.I16();
    if (mask & 0x4) {
        WORD count = c.U16();
        // Every announced stop is consumed so that the margins after them stay in place.
        for (WORD i = 0; i < count && !c.Failed(); ++i) {
            DWORD tab = c.U32();
            if (i < 32)
                ruler.TabPositions[i] = static_cast<LONG>(tab);
        }
        ruler.nTabCount = static_cast<SHORT>(count < 32 ? count : 32);
    }
    // Margin and indent alternate level by level instead of forming two blocks. Level 1, for
    // example, tests bits 0x10 and 0x200 and reads its margin before its indent.
    for (int level = 0; level < 5; ++level) {
        if (mask & (0x8u << level))
            ruler.nLeftMargin[level] = c.I16();
        if (mask & (0x100u << level))
            ruler.nIndent[level] = c.I16();
    }
}

// Gives the host the type and the characters first and then the formats that refer to positions in
// them. Without characters the host's text is left as it is.
void CPPTText::HandOver(IQVPPTText* text) const
{
    if (!text || !chars)
        return;
    BSTR b = SysAllocStringLen(chars->data(), static_cast<UINT>(chars->size()));
    if (!b)
        return;
    text->ClearFormat(0);
    if (FAILED(text->SetType(static_cast<LONG>(type)))) {
        SysFreeString(b);
        return;
    }
    // An [in] string stays the caller's: the host copies it.
    text->SetText(0, b);
    SysFreeString(b);

    if (!paraRuns.empty()) {
        std::vector<BYTE> block;
        for (const ParaRun& run : paraRuns) {
            ParaFormat pf = run.pf;
            // Master runs carry a paragraph level and nothing else, so a format with just that
            // field goes to the host.
            if (masterRuns)
                pf = ParaFormat{.dwMask = 0x1, .nParaDepth = run.pf.nParaDepth};
            auto bytes = ParaFormatToInterface(pf);
            size_t at = block.size();
            block.resize(at + 8 + bytes.size());
            Put32(&block[at], static_cast<DWORD>(run.start));
            Put32(&block[at + 4], static_cast<DWORD>(run.end));
            std::memcpy(&block[at + 8], bytes.data(), bytes.size());
        }
        text->SetParaformats(static_cast<LONG>(paraRuns.size()), TaskCopy<ParaFormatChunk>(block));
    }
    // A host that shows links takes their ranges; to any other the links' runs say it, which
    // also gives the look to a bullet standing on a link's first character.
    IQVPPTTextLinks* links = nullptr;
    if (!linkRanges.empty() &&
        FAILED(text->QueryInterface(qvcom::uuid_of<IQVPPTTextLinks>(), reinterpret_cast<void**>(&links))))
        links = nullptr;
    // With master runs the list is empty, yet a host without link support still gets runs for the
    // links, as WithLinks fills uncovered ranges.
    const std::vector<CharRun> ownRuns = masterRuns ? std::vector<CharRun>{} : charRuns;
    const std::vector<CharRun> shownRuns = links ? ownRuns : WithLinks(ownRuns, linkRanges);
    if (!shownRuns.empty()) {
        std::vector<BYTE> block;
        for (const CharRun& run : shownRuns) {
            auto bytes = CharFormatToInterface(run.cf);
            size_t at = block.size();
            // Character chunks have a fixed size, 8 bytes of positions and 24 of format, so the
            // converted format must not exceed 24 bytes.
            block.resize(at + 8 + 24);
            Put32(&block[at], static_cast<DWORD>(run.start));
            Put32(&block[at + 4], static_cast<DWORD>(run.end));
            std::memcpy(&block[at + 8], bytes.data(), bytes.size());
        }
        text->SetCharformats(static_cast<LONG>(shownRuns.size()), TaskCopy<CharFormatChunk>(block));
    }
    if (links) {
        // Pairs laid out flat: links 2-5 and 7-9 go over as 2, 5, 7, 9 with a count of 2. This
        // array remains owned here, unlike the task memory blocks given for the formats.
        std::vector<LONG> ranges;
        for (const auto& [from, to] : linkRanges) {
            ranges.push_back(from);
            ranges.push_back(to);
        }
        links->SetLinkRanges(static_cast<LONG>(linkRanges.size()), ranges.data());
        links->Release();
    }
    if (fieldPosition != -1) {
        text->SetFieldPosition(fieldPosition);
        IQVPPTTextField* field = nullptr;
        if (SUCCEEDED(text->QueryInterface(qvcom::uuid_of<IQVPPTTextField>(), reinterpret_cast<void**>(&field))) && field) {
            field->SetFieldKind(LONG(fieldType), fieldFormat);
            field->Release();
        }
    }
    if (!specRuns.empty()) {
        auto* block = static_cast<SpecInfoChunk*>(CoTaskMemAlloc(sizeof(SpecInfoChunk) * specRuns.size()));
        if (block) {
            for (size_t i = 0; i < specRuns.size(); ++i) {
                const SpecRun& r = specRuns[i];
                block[i] = SpecInfoChunk{r.start, r.end, static_cast<LONG>(r.mask), static_cast<SHORT>(r.spell),
                                         static_cast<SHORT>(r.lang), static_cast<SHORT>(r.altLang)};
            }
            text->SetSpecInfo(static_cast<LONG>(specRuns.size()), block);
        }
    }
    // The host gets a task memory copy, so the ruler kept here stays independent of it.
    if (ruler.dwMask != 0) {
        auto* copy = static_cast<RulerInfo*>(CoTaskMemAlloc(sizeof(RulerInfo)));
        if (copy) {
            *copy = ruler;
            text->SetRulerInfo(copy);
        }
    }
}

// Without a string nothing is taken; after that, a format query that fails merely leaves its part
// as it was. Runs are appended to the lists, so this expects a new text, as FromShape provides.
void CPPTText::TakeFromHost(IQVPPTText* text)
{
    if (!text)
        return;
    BSTR b = nullptr;
    if (FAILED(text->GetText(0, &b)) || !b)
        return;
    // The length comes from the string itself, so a null character inside the text does not cut it
    // short.
    chars = std::u16string(b, SysStringLen(b));
    ownsChars = true;
    SysFreeString(b);

    LONG count = 0;
    ParaFormatChunk* pf = nullptr;
    if (SUCCEEDED(text->GetParaformats(&count, &pf)) && pf) {
        const BYTE* p = reinterpret_cast<const BYTE*>(pf);
        for (LONG i = 0; i < count; ++i) {
            ParaRun run;
            std::memcpy(&run.start, p, 4);
            std::memcpy(&run.end, p + 4, 4);
            run.pf = ParaFormatFromInterface(p + 8);
            paraRuns.push_back(run);
            // The step is computed from the format just decoded and has to equal the size the host
            // laid out, or the chunks after it are misread.
            p += ParaChunkSize(run.pf);
        }
        CoTaskMemFree(pf);
    }
    count = 0;
    CharFormatChunk* cf = nullptr;
    if (SUCCEEDED(text->GetCharformats(&count, &cf)) && cf) {
        for (LONG i = 0; i < count; ++i)
            charRuns.push_back({cf[i].nStartPosition, cf[i].nEndPosition,
                                CharFormatFromInterface(reinterpret_cast<const BYTE*>(&cf[i].cf))});
        CoTaskMemFree(cf);
    }
    count = 0;
    SpecInfoChunk* si = nullptr;
    if (SUCCEEDED(text->GetSpecInfo(&count, &si)) && si) {
        for (LONG i = 0; i < count; ++i)
            specRuns.push_back({si[i].nStartPosition, si[i].nEndPosition, static_cast<DWORD>(si[i].dwMask),
                                static_cast<WORD>(si[i].spell_info), static_cast<WORD>(si[i].lang_id),
                                static_cast<WORD>(si[i].alt_lang_id)});
        CoTaskMemFree(si);
    }
    RulerInfo* ri = nullptr;
    if (SUCCEEDED(text->GetRulerInfo(&ri)) && ri) {
        ruler = *ri;
        // The count later bounds loops over the 32 tab positions, so a host's 40 becomes 32 and -1
        // becomes 0.
        if (ruler.nTabCount < 0 || ruler.nTabCount > 32)
            ruler.nTabCount = ruler.nTabCount < 0 ? 0 : 32;
        CoTaskMemFree(ri);
    }
    LONG t = 0;
    if (SUCCEEDED(text->GetType(&t)))
        type = static_cast<DWORD>(t);
    // The field (a slide number, a date): without its atom the placeholder character is all
    // that is left, and it prints as itself.
    IQVPPTTextField* field = nullptr;
    if (SUCCEEDED(text->QueryInterface(qvcom::uuid_of<IQVPPTTextField>(), reinterpret_cast<void**>(&field))) && field) {
        LONG at = -1, record = 0, format = 0;
        // Asks for S_OK itself, as S_FALSE would also pass a success test. The position has to
        // fall on a character of the text.
        if (field->GetField(&at, &record, &format) == S_OK && at >= 0 && size_t(at) < chars->size() &&
            IsFieldAtom(static_cast<WORD>(record))) {
            fieldPosition = at;
            fieldType = static_cast<WORD>(record);
            // WriteField stores the format index in a single byte.
            fieldFormat = std::clamp<LONG>(format, 0, 255);
        }
        field->Release();
    }
}

// Returns null when the shape has no text object or that object has no string. TakeFromHost
// reports no failure, so the string is probed here first to tell a missing text from an empty one.
std::unique_ptr<CPPTText> CPPTText::FromShape(IQVImpExDrawingGroup* group, IDrawing* shape)
{
    if (!group)
        return nullptr;
    Ref<IQVPPTText> text;
    if (FAILED(group->GetClientTextBox(shape, text.Out())) || !text)
        return nullptr;
    BSTR probe = nullptr;
    if (FAILED(text->GetText(0, &probe)) || !probe)
        return nullptr;
    SysFreeString(probe);
    LONG placement = -1, id = 0, size = 0;
    group->GetPlaceholderInfo(shape, &placement, &id, &size);
    auto t = std::make_unique<CPPTText>();
    t->TakeFromHost(text.Get());
    // The id starts at 0, so a shape for which the host fills in nothing does not count as a
    // placeholder.
    t->placeholder = id >= 1 && id <= 11;
    return t;
}

// Texts go out in 16-bit units, including those that were read from the one-byte form.
void CPPTText::WriteChars(RecordOutStream& out) const
{
    out.BeginRecord(kRecTextChars, 0, 0, 0);
    if (chars)
        for (char16_t ch : *chars)
            out.WriteU16(static_cast<WORD>(ch));
    out.EndRecord();
}

// Writes run lengths, not positions, and the reader adds them up again, so the runs have to be in
// order, start at 0 and leave no gaps. Both lists are needed because they share one record,
// paragraphs first.
void CPPTText::WriteStyleRuns(RecordOutStream& out) const
{
    if (paraRuns.empty() || charRuns.empty())
        return;
    out.BeginRecord(kRecStyleTextProp, 0, 0, 0);
    for (const ParaRun& run : paraRuns) {
        out.WriteU32(static_cast<DWORD>(run.end - run.start));
        out.WriteU16(static_cast<WORD>(Depth(run.pf)));
        WriteParaException(out, run.pf);
    }
    for (const CharRun& run : charRuns) {
        out.WriteU32(static_cast<DWORD>(run.end - run.start));
        WriteCharException(out, run.cf, 0);
    }
    out.EndRecord();
}

// The short form that DecodeStyle reads for a master record: length and level, with no format
// exceptions and no character runs.
void CPPTText::WriteMasterRuns(RecordOutStream& out) const
{
    if (paraRuns.empty())
        return;
    out.BeginRecord(kRecMasterTextProp, 0, 0, 0);
    for (const ParaRun& run : paraRuns) {
        out.WriteU32(static_cast<DWORD>(run.end - run.start));
        out.WriteU16(static_cast<WORD>(Depth(run.pf)));
    }
    out.EndRecord();
}

void CPPTText::WriteSpecInfo(RecordOutStream& out) const
{
    if (specRuns.empty())
        return;
    out.BeginRecord(kRecTextSpecInfo, 0, 0, 0);
    for (const SpecRun& run : specRuns) {
        out.WriteU32(static_cast<DWORD>(run.end - run.start));
        out.WriteU32(run.mask);
        if (run.mask & 0x1)
            out.WriteU16(run.spell);
        if (run.mask & 0x2)
            out.WriteU16(run.lang);
        if (run.mask & 0x4)
            out.WriteU16(run.altLang);
    }
    out.EndRecord();
}

// The fields go out in the order DecodeRuler reads them. The number of tab stops is limited before
// it is written, so the announced count matches the stops that follow.
void CPPTText::WriteRuler(RecordOutStream& out) const
{
    DWORD mask = static_cast<DWORD>(ruler.dwMask);
    if (!mask)
        return;
    out.BeginRecord(kRecTextRuler, 0, 0, 0);
    out.WriteU32(mask);
    if (mask & 0x1)
        out.WriteU16(static_cast<WORD>(ruler.cLevels));
    if (mask & 0x2)
        out.WriteU16(static_cast<WORD>(ruler.nDefTabSize));
    if (mask & 0x4) {
        WORD count = static_cast<WORD>(ruler.nTabCount < 0 ? 0 : ruler.nTabCount > 32 ? 32 : ruler.nTabCount);
        out.WriteU16(count);
        for (WORD i = 0; i < count; ++i)
            out.WriteU32(static_cast<DWORD>(ruler.TabPositions[i]));
    }
    for (int level = 0; level < 5; ++level) {
        if (mask & (0x8u << level))
            out.WriteU16(static_cast<WORD>(ruler.nLeftMargin[level]));
        if (mask & (0x100u << level))
            out.WriteU16(static_cast<WORD>(ruler.nIndent[level]));
    }
    out.EndRecord();
}

// A dated field takes 8 bytes: the position, the format index at byte 4, where Load looks for it,
// and three zero bytes. A negative position means that the text has no field.
void CPPTText::WriteField(RecordOutStream& out) const
{
    if (fieldPosition < 0 || !IsFieldAtom(fieldType))
        return;
    // A date and time field carries its format index; the others the position alone.
    const bool dated = fieldType == 4087;
    out.BeginRecord(fieldType, 0, 0, dated ? 8 : 4);
    out.WriteU32(static_cast<DWORD>(fieldPosition));
    if (dated) {
        out.WriteU8(static_cast<BYTE>(fieldFormat));
        out.WriteU8(0);
        out.WriteU16(0);
    }
    out.EndRecord();
}

// The header marks where a text begins, which is how Load separates neighbouring texts in a list.
// Ruler and field are not part of this form; ClientTextBoxBytes writes them.
void CPPTText::WriteIntoSlideList(RecordOutStream& out) const
{
    out.BeginRecord(kRecTextHeader, 0, 0, 4);
    out.WriteU32(type);
    out.EndRecord();
    if (chars)
        WriteChars(out);
    WriteStyleRuns(out);
    WriteSpecInfo(out);
}

std::vector<BYTE> CPPTText::ClientTextBoxBytes() const
{
    RecordOutStream out(256);
    out.BeginRecord(kRecTextHeader, 0, 0, 4);
    out.WriteU32(type);
    out.EndRecord();
    bool empty = !chars || chars->empty();
    // Type 4 is tested before the other cases: it gets its full runs even when it is a
    // placeholder, and its text record even when it is empty. For other types an empty text leaves
    // the header alone.
    if (type == 4) {
        WriteChars(out);
        WriteStyleRuns(out);
        WriteSpecInfo(out);
        WriteRuler(out);
        WriteField(out);
    } else if (empty) {
    } else if (placeholder) {
        // A placeholder's paragraphs go out with their levels alone; its paragraph and character
        // formats and its ruler are not written.
        WriteChars(out);
        WriteMasterRuns(out);
        WriteSpecInfo(out);
        WriteField(out);
    } else {
        WriteChars(out);
        WriteStyleRuns(out);
        WriteSpecInfo(out);
        WriteRuler(out);
        WriteField(out);
    }
    return out.TakeBuffer();
}

// Returns the first action atom among the direct children that holds all 13 bytes read here; a
// shorter one is passed over. The container test has to come before the cast, which checks nothing
// itself.
std::optional<InteractiveAtom> ReadInteractive(const CPPTBaseObj& container)
{
    if (!container.IsContainer())
        return std::nullopt;
    for (const auto& child : static_cast<const CPPTContainer&>(container).Children())
        if (child->Type() == kRecInteractiveInfoAtom) {
            ByteCursor c(child->Body());
            InteractiveAtom a;
            a.sound = c.U32();
            a.hyperlink = c.U32();
            a.action = c.U8();
            a.oleVerb = c.U8();
            a.jump = c.U8();
            a.flags = c.U8();
            a.linkType = c.U8();
            if (!c.Failed())
                return a;
        }
    return std::nullopt;
}

// The instance tells a click (0) from a hover (1) when Load reads a range. The atom's 16 bytes are
// the 13 that ReadInteractive takes and three zero bytes of padding.
void WriteInteractive(RecordOutStream& out, WORD instance, const InteractiveAtom& a)
{
    out.BeginRecord(kRecInteractiveInfo, instance, 0xF, 0);
    out.BeginRecord(kRecInteractiveInfoAtom, 0, 0, 16);
    out.WriteU32(a.sound);
    out.WriteU32(a.hyperlink);
    out.WriteU8(a.action);
    out.WriteU8(a.oleVerb);
    out.WriteU8(a.jump);
    out.WriteU8(a.flags);
    out.WriteU8(a.linkType);
    out.WriteU8(0);
    out.WriteU16(0);
    out.EndRecord();
    out.EndRecord();
}

} // namespace pptconv
