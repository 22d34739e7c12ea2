/*
 * Holds the story as UTF-16 text with two run lists of the same length, and keeps all three in
 * step on each edit. Replace and Reset change text, character runs and paragraph runs together,
 * then call Normalize so that a paragraph has one format throughout. The text starts as a single
 * mark and keeps a mark at its end, so Length() is at least 1.
 */
#include "platform/richedit/internal/TextStore.h"

namespace qvre {

TextStore::TextStore(const CharProps& chars, const ParaProps& paras)
    : text_(1, kParaMark), chars_(1, chars), paras_(1, paras)
{
}

// At Length() the character before is the final mark, so the result is Length() itself, an empty
// last paragraph.
LONG TextStore::ParaStart(LONG pos) const
{
    pos = std::clamp<LONG>(pos, 0, Length());
    while (pos > 0 && text_[size_t(pos) - 1] != kParaMark)
        --pos;
    return pos;
}

LONG TextStore::ParaEnd(LONG pos) const
{
    pos = std::clamp<LONG>(pos, 0, Length());
    while (pos < Length() && text_[size_t(pos)] != kParaMark)
        ++pos;
    return std::min(pos + 1, Length());
}

Fragment TextStore::Copy(LONG from, LONG to) const
{
    from = std::clamp<LONG>(from, 0, Length());
    to = std::clamp<LONG>(to, from, Length());
    Fragment f;
    f.text = text_.substr(size_t(from), size_t(to - from));
    f.chars = chars_.Slice(from, to);
    f.paras = paras_.Slice(from, to);
    return f;
}

void TextStore::Replace(LONG from, LONG to, const Fragment& f)
{
    from = std::clamp<LONG>(from, 0, Length() - 1);
    bool endsInMark = !f.text.empty() && f.text.back() == kParaMark;
    // A fragment without its own mark must leave the final one: in "ab\r" the end is held to 2,
    // otherwise to 3.
    to = std::clamp<LONG>(to, from, endsInMark ? Length() : Length() - 1);
    LONG n = LONG(f.text.size());
    text_.replace(size_t(from), size_t(to - from), f.text);
    chars_.Erase(from, to);
    paras_.Erase(from, to);
    if (n > 0) {
        if (f.chars.empty())
            chars_.Extend(from > 0 ? from - 1 : from, n);
        else
            chars_.Insert(from, f.chars, n);
        if (f.paras.empty())
            paras_.Extend(from, n);
        else
            paras_.Insert(from, f.paras, n);
    }
    // The end is inclusive because deleting a mark joins two paragraphs: "ab\rcd\r" without [2, 3)
    // becomes "abcd\r", which takes the second mark's format.
    Normalize(from, from + n);
}

void TextStore::Reset(Fragment whole)
{
    // Missing runs are filled from the old final mark, so this must come before the text and runs
    // are replaced.
    if (whole.chars.empty())
        whole.chars.push_back(Run<CharProps>{0, chars_.At(Length() - 1)});
    if (whole.paras.empty())
        whole.paras.push_back(Run<ParaProps>{0, paras_.At(Length() - 1)});
    if (whole.text.empty() || whole.text.back() != kParaMark)
        whole.text.push_back(kParaMark); // the final mark takes the last runs' formats
    LONG n = LONG(whole.text.size());
    text_ = std::move(whole.text);
    chars_.Reset(n, std::move(whole.chars));
    paras_.Reset(n, std::move(whole.paras));
    Normalize(0, n);
}

void TextStore::ReplaceDefaults(const CharProps& from, const CharProps& to)
{
    chars_.Modify(0, Length(), [&](CharProps& p) {
        if (p == from)
            p = to;
    });
}

void TextStore::ReplaceDefaults(const ParaProps& from, const ParaProps& to)
{
    paras_.Modify(0, Length(), [&](ParaProps& p) {
        if (p == from)
            p = to;
    });
}

void TextStore::Normalize(LONG from, LONG to)
{
    LONG p = ParaStart(from);
    while (p < Length() && p <= to) {
        LONG e = ParaEnd(p);
        // A copy, because Modify rewrites the runs it was read from.
        const ParaProps mark = paras_.At(e - 1);
        if (paras_.IndexAt(p) != paras_.IndexAt(e - 1))
            paras_.Modify(p, e, [&](ParaProps& pp) { pp = mark; });
        p = e;
    }
}

// "a\r\nb\nc" gives "a\rb\rc", so the result can be shorter than the input.
std::u16string ToStoreText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        WCHAR c = text[i];
        if (c == 0)
            break;
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out.push_back(kParaMark);
        } else if (c == u'\n') {
            out.push_back(kParaMark);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string WithCrLf(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() + text.size() / 16);
    for (WCHAR c : text) {
        out.push_back(c);
        if (c == kParaMark)
            out.push_back(u'\n');
    }
    return out;
}

} // namespace qvre
