// CTextAccumulator: the text of an imported DrawingML text body gathered as one string with its
// paragraph and run formats, and ApplyTextToObject, which gives it to a drawing object.
#pragma once

#include "platform/richedit/public/RichEdit.h"
#include "libs/qvo/ctx/Context.h"
#include "shared/dgxio/text/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvo {
class I_base_object;
}

class CTextAccumulator final : public dgxio::tx::ABrutalBuilder {
public:
    struct Paragraph {
        std::uint32_t start = 0, end = 0;
        PARAFORMAT2 format{};
    };
    struct Run {
        std::uint32_t start = 0, end = 0;
        CHARFORMAT2W format{};
    };

    CTextAccumulator() = default;
    virtual ~CTextAccumulator();

    void BeginParagraph();
    // Closes the paragraph with "\n"; a paragraph of a text without any run gets an empty run
    // first. A null format records a bare one.
    void EndParagraph(const PARAFORMAT2* format);
    // A null format records a bare one; a null text adds nothing but the run.
    void AddRun(const CHARFORMAT2W* format, const char16_t* text);

    const std::u16string& Text() const { return m_text; }
    const std::vector<Paragraph>& Paragraphs() const { return m_paragraphs; }
    const std::vector<Run>& Runs() const { return m_runs; }

    void begin_paragraph(const PARAFORMAT2*) override { BeginParagraph(); }
    void end_paragraph(const PARAFORMAT2* format) override { EndParagraph(format); }
    void add_text(const CHARFORMAT2W* format, const char16_t* text) override { AddRun(format, text); }

private:
    std::u16string m_text;
    std::uint32_t m_length = 0;
    std::vector<Paragraph> m_paragraphs;
    std::vector<Run> m_runs;
    std::uint32_t m_paragraphStart = 0;
};

// The gathered text with its paragraph and run formats as the object's rich text (a paragraph
// without an alignment at the left). An object
// without a text item, or an empty text, is left as it is; where no rich-text helper can be made
// the plain text is set.
void ApplyTextToObject(const CTextAccumulator& text, const qvo::TPtr<qvo::I_base_object>& object,
                       const qvo::ctx::c_ctx& ctx);
