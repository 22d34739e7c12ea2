// The text of a story and its formats: UTF-16 text whose paragraphs each end in a carriage
// return, the last one included (the final mark, which nothing deletes), with runs of
// character formats and runs of paragraph formats. A paragraph's format is that of its mark.
#pragma once

#include "platform/richedit/internal/Props.h"
#include "platform/richedit/internal/RunList.h"

#include <string>
#include <string_view>

namespace qvre {

constexpr WCHAR kParaMark = u'\r';
constexpr WCHAR kLineBreak = u'\v';

// A piece of formatted text, runs relative to its start. Paragraph runs may be empty: the
// text then joins the paragraph it is put into.
struct Fragment {
    std::u16string text;
    std::vector<Run<CharProps>> chars;
    std::vector<Run<ParaProps>> paras;
};

class TextStore {
public:
    TextStore(const CharProps& chars, const ParaProps& paras);

    LONG Length() const { return LONG(text_.size()); }
    const std::u16string& Text() const { return text_; }
    WCHAR At(LONG i) const { return i >= 0 && i < Length() ? text_[size_t(i)] : 0; }
    const RunList<CharProps>& Chars() const { return chars_; }
    const RunList<ParaProps>& Paras() const { return paras_; }

    // The start of the paragraph holding pos, and the position after its mark.
    LONG ParaStart(LONG pos) const;
    LONG ParaEnd(LONG pos) const;

    Fragment Copy(LONG from, LONG to) const;
    // Replaces [from, to) by the fragment; `to` stops before the final mark unless the
    // fragment ends in a mark of its own.
    void Replace(LONG from, LONG to, const Fragment& f);
    // Replaces everything; a final mark is added when the fragment does not end in one.
    void Reset(Fragment whole);

    template <class F>
    void ModifyChars(LONG from, LONG to, F f)
    {
        chars_.Modify(from, to, f);
    }
    // Changes whole paragraphs: every paragraph that [from, to) touches (the one holding from
    // when the range is empty).
    template <class F>
    void ModifyParas(LONG from, LONG to, F f)
    {
        LONG a = ParaStart(from);
        LONG b = to > from ? ParaEnd(to - 1) : ParaEnd(from);
        paras_.Modify(a, b, f);
    }
    // Every run equal to `from` takes `to` (the host's default changed).
    void ReplaceDefaults(const CharProps& from, const CharProps& to);
    void ReplaceDefaults(const ParaProps& from, const ParaProps& to);

private:
    // Gives every paragraph that [from, to] touches the format of its mark.
    void Normalize(LONG from, LONG to);

    std::u16string text_;
    RunList<CharProps> chars_;
    RunList<ParaProps> paras_;
};

// "\r\n", "\n" and "\r" become paragraph marks; a zero ends the text.
std::u16string ToStoreText(std::u16string_view text);
// Paragraph marks become "\r\n".
std::u16string WithCrLf(std::u16string_view text);

} // namespace qvre
