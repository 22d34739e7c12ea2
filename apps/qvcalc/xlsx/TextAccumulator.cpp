#include "apps/qvcalc/xlsx/TextAccumulator.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/objects/ObjectInterfaces.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/win/WinError.h"

#include <cstring>

CTextAccumulator::~CTextAccumulator() = default;

void CTextAccumulator::BeginParagraph()
{
    m_paragraphStart = m_length;
}

void CTextAccumulator::AddRun(const CHARFORMAT2W* format, const char16_t* text)
{
    const std::uint32_t start = m_length;
    if (text)
        m_text += text;
    m_length = std::uint32_t(m_text.size());
    Run run;
    run.start = start;
    run.end = m_length;
    if (format)
        run.format = *format;
    run.format.cbSize = sizeof run.format;
    m_runs.push_back(run);
}

void CTextAccumulator::EndParagraph(const PARAFORMAT2* format)
{
    if (m_runs.empty()) {
        Run run;
        run.start = run.end = m_length;
        run.format.cbSize = sizeof run.format;
        m_runs.push_back(run);
    }
    m_text += u'\n';
    m_length = std::uint32_t(m_text.size());
    m_runs.back().end += 1;
    Paragraph p;
    p.start = m_paragraphStart;
    p.end = m_length;
    if (format)
        p.format = *format;
    p.format.cbSize = sizeof p.format;
    m_paragraphs.push_back(p);
}

namespace {

template <class Record, class Format>
std::vector<BYTE> RunTable(const std::vector<Record>& records, std::size_t size)
{
    std::vector<BYTE> table(records.size() * size);
    for (std::size_t i = 0; i < records.size(); ++i) {
        BYTE* r = table.data() + i * size;
        std::memcpy(r, &records[i].start, 4);
        std::memcpy(r + 4, &records[i].end, 4);
        std::memcpy(r + 8, &records[i].format, sizeof(Format));
    }
    return table;
}

} // namespace

void ApplyTextToObject(const CTextAccumulator& text, const qvo::TPtr<qvo::I_base_object>& object,
                       const qvo::ctx::c_ctx& ctx)
{
    qvo::TPtr<qvo::I_the_object> shell = qvo::query<qvo::I_the_object>(object);
    qvo::TPtr<qvo::zoo::text::I_text_item> item =
        shell ? qvo::query<qvo::zoo::text::I_text_item>(shell->find_decorator(ctx, u"text"))
              : qvo::TPtr<qvo::zoo::text::I_text_item>();
    if (!item || text.Text().empty())
        return;
    // The closing mark of the last paragraph is no part of the plain text: the services add the
    // story's final mark after it, which the last paragraph and run then end on.
    std::u16string plain = text.Text();
    if (!plain.empty() && plain.back() == u'\n')
        plain.pop_back();
    qvo::TPtr<qvo::rtf::I_helper> helper = qvo::rtf::create_helper(ctx);
    if (helper) {
        helper->set_text(qvo::zoo::text::text_buffer(plain).get());
        // A paragraph that states no alignment stands at the left, as DrawingML has it (the
        // object's own default would centre it).
        std::vector<CTextAccumulator::Paragraph> stated = text.Paragraphs();
        for (CTextAccumulator::Paragraph& p : stated)
            if (!(p.format.dwMask & PFM_ALIGNMENT)) {
                p.format.dwMask |= PFM_ALIGNMENT;
                p.format.wAlignment = PFA_LEFT;
            }
        const std::vector<BYTE> paragraphs =
            RunTable<CTextAccumulator::Paragraph, PARAFORMAT2>(stated, qvo::rtf::para_run_size);
        const std::vector<BYTE> runs = RunTable<CTextAccumulator::Run, CHARFORMAT2W>(text.Runs(), qvo::rtf::char_run_size);
        if (!text.Paragraphs().empty())
            helper->set_para_format_runs(paragraphs.data(), LONG(text.Paragraphs().size()));
        if (!text.Runs().empty())
            helper->set_char_format_runs(runs.data(), LONG(text.Runs().size()));
        if (SUCCEEDED(helper->last_result()))
            if (qvo::smart_pointer<qvo::arg::I_buff> rtf = helper->get_rtf()) {
                item->set_rich_text(ctx, rtf);
                return;
            }
    }
    item->set_plain_text(ctx, qvo::zoo::text::text_buffer(plain));
}
