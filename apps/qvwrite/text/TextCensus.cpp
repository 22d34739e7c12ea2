// Read-only walks over a body's text: word-count statistics, the plain-text writer and the
// census of character sets.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/formats/ScriptFont.h"
#include "apps/qvwrite/text/Frame.h"

#include "platform/mfc/Archive.h"
#include "platform/win/CodePage.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <string>

namespace {

// Letters, digits and the apostrophe make words; anything else separates them.
void WordStep(char16_t ch, int& words, int& separator)
{
    if (!std::iswalpha(wint_t(ch)) && !std::iswdigit(wint_t(ch)) && ch != u'\'') {
        separator = 1;
    } else if (separator == 1) {
        // A word counts at its first letter, so separator must be 1 beforehand: "it's 2 pm" gives
        // 3 words when separator enters as 1, but 2 when it enters as 0.
        ++words;
        separator = 0;
    }
}

} // namespace

// Resets every figure except separator, which the caller sets and which carries on through frames,
// fields and body text. With a source, only that string is counted, and lines, paragraphs and
// pages stay 0. Without one, the text of the anchored frames is added first, then the selection or
// the whole body is walked.
void CTextBody::CountWords(int& characters, int& eastAsian, int& spaces, int& lineCount, int& paragraphCount,
                           int& pages, int& words, int& separator, const char16_t* source)
{
    characters = eastAsian = spaces = lineCount = paragraphCount = pages = words = 0;
    auto classify = [&](char16_t ch) {
        if (ch < 33) {
            // Tabs, paragraph marks and other controls enter none of the three figures.
            if (ch == u' ')
                ++spaces;
        } else if (IsEastAsianChar(ch)) {
            ++eastAsian;
        } else {
            ++characters;
        }
    };
    if (source) {
        for (const char16_t* p = source; *p; ++p) {
            classify(*p);
            WordStep(*p, words, separator);
        }
        return;
    }
    // A nested count in text mode adds its figures to these.
    auto addText = [&](const char16_t* t) {
        if (!t)
            return;
        // The nested call zeroes its figures on entry, so it needs its own set; handing it the
        // outer counters would wipe what is already summed.
        int c = 0, ea = 0, sp = 0, l = 0, pa = 0, pg = 0, w = 0;
        CountWords(c, ea, sp, l, pa, pg, w, separator, t);
        characters += c;
        eastAsian += ea;
        spaces += sp;
        words += w;
    };
    // Frame text counts in full, even when only a selection is being counted.
    for (int i = 0; i < anchoredFrames.GetCount(); ++i)
        if (CFrame* f = anchoredFrames[i]; f && f->contentBody)
            addText(f->GetContentText().c_str());

    // The last three units of the text are left out of the count; a shorter text gives an empty
    // range, not a negative one.
    const int userEnd = std::max(GetTextLength() - 3, 0);
    int start = 0, end = userEnd;
    // Without a selection the whole body is counted. The ends may come in either order.
    if (selStart != selEnd) {
        start = std::clamp(std::min(selStart, selEnd), 0, userEnd);
        end = std::clamp(std::max(selStart, selEnd), start, userEnd);
    }
    // The next frame, paragraph and line boundaries after the range start.
    int frame = std::max(FindFrameIndexAt(start), 0);
    // INT_MAX stands for "no further boundary": no position reaches it, so the while loops below
    // stop advancing. The last entry of each table is treated as its end, not as a start.
    auto frameStart = [&](int i) {
        if (i + 1 >= frameStarts.GetCount() || frameStarts[i] >= columnBlocks.GetCount() - 1)
            return INT_MAX;
        const int line = BlockFirstLine(frameStarts[i]);
        return line >= 0 && line < lines.GetCount() ? int(lines[line].start) : INT_MAX;
    };
    int para = std::max(FindParagraphAt(start), 0);
    auto paraStart = [&](int i) { return i < paragraphs.GetCount() - 1 ? ParagraphStart(i) : INT_MAX; };
    int line = std::max(FindLineAt(start), 0);
    auto lineStart = [&](int i) { return i < lines.GetCount() - 1 ? int(lines[i].start) : INT_MAX; };
    int nextFrame = frameStart(frame + 1), nextPara = paraStart(para + 1), nextLine = lineStart(line + 1);
    for (int d = start; d < end; ++d) {
        while (d >= nextFrame) {
            ++pages;
            nextFrame = frameStart(++frame + 1);
        }
        // A paragraph that begins with its own mark is empty and is not counted. With paragraph
        // starts 0, 3 and 4 in "ab", mark, mark, "cd", position 3 adds nothing, position 4 adds
        // one and the closing step one more: 2 paragraphs.
        while (d >= nextPara) {
            if (text[d] != 13)
                ++paragraphCount;
            nextPara = paraStart(++para + 1);
        }
        while (d >= nextLine) {
            ++lineCount;
            nextLine = lineStart(++line + 1);
        }
        const char16_t ch = text[d];
        // The placeholder itself is neither counted nor a separator, so a field's letters directly
        // after a letter continue the same word. The frame index is already up to date here,
        // because the page loop ran first.
        if (ch == 1) {
            if (GField* field = GetFieldAt(d))
                addText(field->GetText(frame + 1));
            continue;
        }
        classify(ch);
        WordStep(ch, words, separator);
    }
    // The loops counted boundaries crossed; the stretch before the first boundary adds one to
    // each. An empty range therefore still reports one page, one paragraph and one line.
    ++pages;
    ++paragraphCount;
    ++lineCount;
}

// Builds the whole output in memory, with fields replaced by their text, and then writes it in one
// encoding. Unlike in CountWords, an empty selection here means no output, not the whole body.
void CTextBody::WritePlainText(BOOL selectionOnly, BOOL utf16, CArchive& ar)
{
    int start = 0, end = std::max(GetTextLength() - 3, 0);
    if (selectionOnly) {
        start = std::clamp(std::min(selStart, selEnd), 0, end);
        end = std::clamp(std::max(selStart, selEnd), start, end);
    }
    if (start >= end)
        return;
    std::u16string out;
    for (int p = start; p < end; ++p) {
        const char16_t ch = text[p];
        if (ch == 13) {
            out += u"\r\n";
        } else if (ch == 1) {
            GField* field = GetFieldAt(p);
            const char16_t* t = field ? field->GetText(0) : nullptr;
            if (!t)
                continue;
            // List text is set off from what follows by two spaces. List and cell texts are copied
            // unchanged, while in other fields each CR gains an LF, as paragraph marks of the body
            // do.
            if (field->m_nKind == GField::List) {
                out += t;
                out += u"  ";
            } else if (field->m_nKind == GField::Cell || field->m_nKind == GField::CellTail) {
                out += t;
            } else {
                for (; *t; ++t) {
                    out += *t;
                    if (*t == 13)
                        out += u'\n';
                }
            }
        } else {
            out += ch;
        }
    }
    // Units go out one by one, with no byte-order mark and no terminator.
    if (utf16) {
        for (char16_t u : out)
            ar << WORD(u);
        return;
    }
    // The ANSI code page; what it lacks becomes "?".
    const int n = WideCharToMultiByte(CP_ACP, 0, out.c_str(), int(out.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return;
    std::string bytes(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, out.c_str(), int(out.size()), bytes.data(), n, nullptr, nullptr);
    ar.Write(bytes.data(), UINT(bytes.size()));
}

void CTextBody::CollectCharsets(std::vector<BYTE>& charsets, std::vector<int>& counts) const
{
    // The two vectors run in parallel and are added to, never cleared, so totals can build up over
    // several bodies. Character sets already listed without a count start at 0.
    counts.resize(charsets.size());
    const int runs = charRuns.GetCount() - 1;
    const int userEnd = std::max(GetTextLength() - 3, 0);
    for (int r = 0; r < runs; ++r) {
        // The last table entry only closes the list, and the last real run ends at userEnd. Runs
        // starting at 0, 5 and 12 with userEnd 20 give lengths 5, 7 and 8. A last run that starts
        // at or past userEnd is skipped.
        const int length = (r + 1 < runs ? int(charRuns[r + 1].start) : userEnd) - charRuns[r].start;
        if (length <= 0)
            continue;
        const BYTE set = GetRunFontStyle(r).m_nCharSet;
        const auto it = std::find(charsets.begin(), charsets.end(), set);
        if (it != charsets.end()) {
            counts[size_t(it - charsets.begin())] += length;
        } else {
            charsets.push_back(set);
            counts.push_back(length);
        }
    }
    // The cells of the body's tables count with it.
    for (CTextBody* cell : TableCellBodies(*this))
        cell->CollectCharsets(charsets, counts);
}
