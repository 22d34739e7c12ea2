// CTextBrutalXporter: a drawing object's rich text handed paragraph by paragraph to a DrawingML
// text builder; ExportObjectText writes it as the text body of a shape being saved.
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "shared/dgxio/text/Text.h"

namespace msox::ooxml::dml::_2006::main {
class C_CT_TextBody;
}
namespace qvo {
class I_base_object;
}
namespace qvo::rtf {
class I_helper;
}
namespace xmlbind::impl {
class IOSCOPE;
}

class CTextBrutalXporter final : public dgxio::tx::ASource {
public:
    CTextBrutalXporter();
    virtual ~CTextBrutalXporter();
    CTextBrutalXporter(const CTextBrutalXporter&) = delete;
    CTextBrutalXporter& operator=(const CTextBrutalXporter&) = delete;

    // The helper whose text goes out; null unbinds.
    void Bind(qvo::TPtr<qvo::rtf::I_helper> helper);
    // Each paragraph begun with its format, its runs without the paragraph mark, ended; nothing
    // when unbound or when the helper gives no text.
    void Export(dgxio::tx::ABrutalBuilder& builder);
    void produce(dgxio::tx::ABrutalBuilder& builder) override { Export(builder); }

private:
    qvo::TPtr<qvo::rtf::I_helper> m_helper;
};

// A text body with the object's rich text (its plain text where it has none): paragraphs with
// their alignment, runs with size, bold, italic, underline, strike-out, colour and face. Null for
// an object without a text item or with an empty text.
msox::ooxml::dml::_2006::main::C_CT_TextBody* ExportObjectText(CTextBrutalXporter& exporter,
                                                                const qvo::TPtr<qvo::I_base_object>& object,
                                                                const qvo::ctx::c_ctx& ctx,
                                                                xmlbind::impl::IOSCOPE* io);
