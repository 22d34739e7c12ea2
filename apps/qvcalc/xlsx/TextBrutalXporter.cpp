#include "apps/qvcalc/xlsx/TextBrutalXporter.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/richedit/public/RichEdit.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Value.h"

#include "oxcomplex/dml_ct.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace dml = msox::ooxml::dml::_2006::main;

namespace {

std::uint32_t Read32(const BYTE* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

// {start, end} pairs and formats of a helper's run list, the count checked against its bytes.
template <class Format>
std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, Format>> ReadList(const qvo::arg::I_buff* list,
                                                                                  std::uint32_t header,
                                                                                  std::uint32_t size)
{
    std::vector<std::pair<std::pair<std::uint32_t, std::uint32_t>, Format>> out;
    const BYTE* p = list ? static_cast<const BYTE*>(list->data()) : nullptr;
    const std::uint32_t bytes = list ? list->size() : 0;
    const std::uint32_t count = bytes >= header ? Read32(p) : 0;
    if (count == 0 || count > (bytes - header) / size)
        return out;
    for (std::uint32_t i = 0; i < count; ++i) {
        const BYTE* r = p + header + std::size_t(i) * size;
        Format f{};
        std::memcpy(&f, r + 8, sizeof f);
        f.cbSize = sizeof f;
        out.push_back({{Read32(r), Read32(r + 4)}, f});
    }
    return out;
}

// Writes what it is given as the paragraphs of a txBody.
class BodyWriter final : public dgxio::tx::ABrutalBuilder {
public:
    explicit BodyWriter(dml::C_CT_TextBody* body) : m_body(body) {}
    void begin_paragraph(const PARAFORMAT2* format) override
    {
        m_p = m_body->append_p();
        if (format && (format->dwMask & PFM_ALIGNMENT)) {
            // l, ctr, r, just in the schema's order
            std::uint32_t algn = 0;
            switch (format->wAlignment) {
            case PFA_CENTER: algn = 1; break;
            case PFA_RIGHT: algn = 2; break;
            case PFA_JUSTIFY: algn = 3; break;
            default: break;
            }
            m_p->new_pPr()->set_algn(xmlbind::opt_u32(algn));
        }
    }
    void end_paragraph(const PARAFORMAT2*) override { m_p = nullptr; }
    void add_text(const CHARFORMAT2W* format, const char16_t* text) override
    {
        if (!m_p)
            begin_paragraph(nullptr);
        const std::u16string_view all(text ? text : u"");
        std::size_t start = 0;
        // A line break inside a paragraph is a br element of its own.
        while (start <= all.size()) {
            const std::size_t end = std::min(all.find(u'\v', start), all.size());
            if (end > start) {
                auto* r = m_p->append_r();
                if (format)
                    Properties(*r->new_rPr(), *format);
                r->new_t()->set_value(xmlbind::opt_string(std::u16string(all.substr(start, end - start))));
            }
            if (end == all.size())
                break;
            auto* br = m_p->append_br();
            if (format)
                Properties(*br->new_rPr(), *format);
            start = end + 1;
        }
    }

private:
    template <class RPr>
    static void Properties(RPr& rPr, const CHARFORMAT2W& cf)
    {
        if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0 && cf.yHeight <= 80000)
            rPr.set_sz(xmlbind::opt_i32(std::int32_t(cf.yHeight * 5)));
        if (cf.dwMask & CFM_BOLD)
            rPr.set_b(xmlbind::opt_bool((cf.dwEffects & CFE_BOLD) != 0));
        if (cf.dwMask & CFM_ITALIC)
            rPr.set_i(xmlbind::opt_bool((cf.dwEffects & CFE_ITALIC) != 0));
        if (cf.dwMask & CFM_UNDERLINE) // none 0, sng 2
            rPr.set_u(xmlbind::opt_u32((cf.dwEffects & CFE_UNDERLINE) ? 2 : 0));
        if (cf.dwMask & CFM_STRIKEOUT) // noStrike 0, sngStrike 1
            rPr.set_strike(xmlbind::opt_u32((cf.dwEffects & CFE_STRIKEOUT) ? 1 : 0));
        if ((cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR)) {
            const std::uint32_t v = std::uint32_t(cf.crTextColor);
            rPr.new_solidFill()->new_srgbClr()->set_val(
                xmlbind::opt_u32((v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF)));
        }
        if ((cf.dwMask & CFM_FACE) && cf.szFaceName[0]) {
            const std::size_t n = std::find(cf.szFaceName, cf.szFaceName + LF_FACESIZE, u'\0') - cf.szFaceName;
            rPr.new_latin()->set_typeface(xmlbind::opt_string(std::u16string(cf.szFaceName, n)));
        }
    }

    dml::C_CT_TextBody* m_body;
    dml::C_CT_TextParagraph* m_p = nullptr;
};

} // namespace

CTextBrutalXporter::CTextBrutalXporter() = default;
CTextBrutalXporter::~CTextBrutalXporter() = default;

void CTextBrutalXporter::Bind(qvo::TPtr<qvo::rtf::I_helper> helper)
{
    m_helper = std::move(helper);
}

void CTextBrutalXporter::Export(dgxio::tx::ABrutalBuilder& builder)
{
    if (!m_helper)
        return;
    const std::u16string text = qvo::zoo::text::buffer_text(m_helper->get_text().get());
    qvo::smart_pointer<qvo::arg::I_buff> list = m_helper->get_paragraph_runs();
    const auto paragraphs = ReadList<PARAFORMAT2>(list.get(), qvo::rtf::para_list_header, qvo::rtf::para_run_size);
    const std::uint32_t size = std::uint32_t(text.size());
    for (const auto& [range, format] : paragraphs) {
        const std::uint32_t start = std::min(range.first, size), end = std::min(range.second, size + 1);
        if (start > end)
            continue;
        builder.begin_paragraph(&format);
        qvo::smart_pointer<qvo::arg::I_buff> table = m_helper->get_char_format_runs_in(LONG(start), LONG(end));
        auto runs = ReadList<CHARFORMAT2W>(table.get(), qvo::rtf::char_list_header, qvo::rtf::char_run_size);
        // The paragraph mark closes the last run: it is no text of the body.
        if (!runs.empty() && runs.back().first.second > runs.back().first.first)
            runs.back().first.second -= 1;
        for (const auto& [run, cf] : runs) {
            const std::uint32_t s = std::clamp(run.first, start, std::min(end, size));
            const std::uint32_t e = std::clamp(run.second, s, std::min(end, size));
            std::u16string chunk = text.substr(s, e - s);
            // Marks of other paragraphs never travel inside a run.
            std::erase(chunk, u'\r');
            builder.add_text(&cf, chunk.c_str());
        }
        builder.end_paragraph(&format);
    }
}

dml::C_CT_TextBody* ExportObjectText(CTextBrutalXporter& exporter, const qvo::TPtr<qvo::I_base_object>& object,
                                     const qvo::ctx::c_ctx& ctx, xmlbind::impl::IOSCOPE* io)
{
    qvo::TPtr<qvo::I_the_object> shell = qvo::query<qvo::I_the_object>(object);
    qvo::TPtr<qvo::zoo::text::I_text_item> item =
        shell ? qvo::query<qvo::zoo::text::I_text_item>(shell->find_decorator(ctx, u"text"))
              : qvo::TPtr<qvo::zoo::text::I_text_item>();
    if (!item || !io)
        return nullptr;
    qvo::TPtr<qvo::rtf::I_helper> helper = qvo::rtf::create_helper(ctx);
    if (!helper)
        return nullptr;
    if (qvo::smart_pointer<qvo::arg::I_buff> rtf = item->get_rich_text(ctx))
        helper->set_rtf(rtf.get());
    else
        helper->set_text(item->get_plain_text(ctx).get());
    if (FAILED(helper->last_result()) || qvo::zoo::text::buffer_text(helper->get_text().get()).empty())
        return nullptr;
    auto* body = dml::C_CT_TextBody::create(io->ct_scope());
    if (!body)
        return nullptr;
    body->new_bodyPr();
    exporter.Bind(helper);
    BodyWriter writer(body);
    exporter.Export(writer);
    exporter.Bind({});
    return body;
}
