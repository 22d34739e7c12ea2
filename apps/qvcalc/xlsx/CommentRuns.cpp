#include "apps/qvcalc/xlsx/CommentRuns.h"

#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "platform/win/WinError.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Value.h"

#include "oxcomplex/sml_ct.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace sml = msox::ooxml::sml::_2006::main;

namespace {

constexpr std::uint32_t kUnderlineSingle = 1, kUnderlineNone = 5;

CHARFORMAT2W Blank()
{
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    return cf;
}

void SetEffect(CHARFORMAT2W& cf, DWORD mask, DWORD effect, bool on)
{
    cf.dwMask |= mask;
    if (on)
        cf.dwEffects |= effect;
    else
        cf.dwEffects &= ~effect;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0xA0 ||
           c == 0x3000;
}

// An absent val means true, as the schema has it.
bool On(const xmlbind::opt_bool& v)
{
    return !v.has() || v.value;
}

std::uint32_t Read32(const BYTE* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

TextRun MakeTextRun(std::u16string text)
{
    TextRun run;
    run.preserve = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
    run.text = std::move(text);
    run.format = Blank();
    return run;
}

namespace {

// The text with each CR or CR LF as one line feed.
std::u16string LineFeeds(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back(u'\n');
        if (i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return out;
}

} // namespace

std::vector<TextRun> RunsOfRichText(const qvo::ctx::c_ctx& ctx, const qvo::arg::I_buff* rtf, std::u16string_view plain)
{
    std::vector<TextRun> runs;
    qvo::TPtr<qvo::rtf::I_helper> helper = rtf ? qvo::rtf::create_helper(ctx) : qvo::TPtr<qvo::rtf::I_helper>();
    if (helper)
        helper->set_rtf(rtf);
    if (!helper || FAILED(helper->last_result())) {
        if (!plain.empty())
            runs.push_back(MakeTextRun(std::u16string(plain)));
        return runs;
    }
    const std::u16string text = qvo::zoo::text::buffer_text(helper->get_text().get());
    qvo::smart_pointer<qvo::arg::I_buff> table = helper->get_char_format_runs();
    const BYTE* p = table ? static_cast<const BYTE*>(table->data()) : nullptr;
    const std::uint32_t size = table ? table->size() : 0;
    // {count, a format record, count runs of start, end and format}: the count is checked
    // against the bytes before any run is read.
    const std::uint32_t count = size >= qvo::rtf::char_list_header ? Read32(p) : 0;
    if (count == 0 || count > (size - qvo::rtf::char_list_header) / qvo::rtf::char_run_size) {
        if (!text.empty())
            runs.push_back(MakeTextRun(text));
        return runs;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const BYTE* r = p + qvo::rtf::char_list_header + std::size_t(i) * qvo::rtf::char_run_size;
        const std::size_t start = Read32(r), end = std::min<std::size_t>(Read32(r + 4), text.size());
        if (start >= end)
            continue;
        TextRun run = MakeTextRun(text.substr(start, end - start));
        std::memcpy(&run.format, r + 8, sizeof run.format);
        run.format.cbSize = sizeof run.format;
        run.format.szFaceName[LF_FACESIZE - 1] = 0;
        runs.push_back(std::move(run));
    }
    return runs;
}

void DropPlainFormats(const qvo::ctx::c_ctx& ctx, std::vector<TextRun>& runs)
{
    const qvo::smart_pointer<qvo::arg::I_buff> rtf = RichTextOfRuns(ctx, {MakeTextRun(u"x")});
    const std::vector<TextRun> plain = rtf ? RunsOfRichText(ctx, rtf.get(), u"") : std::vector<TextRun>();
    if (plain.size() != 1 || !plain[0].format.dwMask)
        return;
    for (const TextRun& run : runs)
        if (std::memcmp(&run.format, &plain[0].format, sizeof run.format) != 0)
            return;
    for (TextRun& run : runs)
        run.format = Blank();
}

void ParagraphMarksAsLineFeeds(std::vector<TextRun>& runs)
{
    for (TextRun& run : runs) {
        const CHARFORMAT2W format = run.format;
        run = MakeTextRun(LineFeeds(run.text));
        run.format = format;
    }
}

qvo::smart_pointer<qvo::arg::I_buff> RichTextOfRuns(const qvo::ctx::c_ctx& ctx, const std::vector<TextRun>& runs)
{
    qvo::TPtr<qvo::rtf::I_helper> helper = qvo::rtf::create_helper(ctx);
    if (!helper)
        return {};
    CHARFORMAT2W base = Blank();
    base.dwMask = CFM_BOLD;
    std::memcpy(base.szFaceName, u"Tahoma", sizeof u"Tahoma");
    helper->set_default_char_format(&base);
    std::u16string text;
    std::vector<BYTE> table(runs.size() * qvo::rtf::char_run_size);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::uint32_t start = std::uint32_t(text.size());
        text += runs[i].text;
        const std::uint32_t end = std::uint32_t(text.size());
        BYTE* r = table.data() + i * qvo::rtf::char_run_size;
        std::memcpy(r, &start, 4);
        std::memcpy(r + 4, &end, 4);
        std::memcpy(r + 8, &runs[i].format, sizeof runs[i].format);
    }
    helper->set_text(qvo::zoo::text::text_buffer(text).get());
    if (!runs.empty())
        helper->set_char_format_runs(table.data(), LONG(runs.size()));
    return helper->get_rtf();
}

void WriteRunProperties(sml::C_CT_RPrElt& rPr, const CHARFORMAT2W& cf)
{
    if (cf.dwMask & CFM_FACE) {
        const std::size_t n = std::find(cf.szFaceName, cf.szFaceName + LF_FACESIZE, u'\0') - cf.szFaceName;
        rPr.append_rFont()->set_val(xmlbind::opt_string(std::u16string(cf.szFaceName, n)));
        rPr.append_family()->set_val(xmlbind::opt_i32(cf.bPitchAndFamily));
    }
    if (cf.dwMask & CFM_CHARSET)
        rPr.append_charset()->set_val(xmlbind::opt_i32(cf.bCharSet));
    if (cf.dwMask & CFM_BOLD)
        rPr.append_b()->set_val(xmlbind::opt_bool((cf.dwEffects & CFE_BOLD) != 0));
    if (cf.dwMask & CFM_ITALIC)
        rPr.append_i()->set_val(xmlbind::opt_bool((cf.dwEffects & CFE_ITALIC) != 0));
    if (cf.dwMask & CFM_STRIKEOUT)
        rPr.append_strike()->set_val(xmlbind::opt_bool((cf.dwEffects & CFE_STRIKEOUT) != 0));
    if (cf.dwMask & CFM_SIZE)
        rPr.append_sz()->set_val(xmlbind::opt_double(double(cf.yHeight / 20)));
    if (cf.dwMask & CFM_UNDERLINE)
        rPr.append_u()->set_val(xmlbind::opt_u32((cf.dwEffects & CFE_UNDERLINE) ? kUnderlineSingle : kUnderlineNone));
}

CHARFORMAT2W ReadRunProperties(const sml::C_CT_RPrElt* rPr)
{
    CHARFORMAT2W cf = Blank();
    for (std::uint32_t i = 0; rPr && i < rPr->count(); ++i) {
        switch (rPr->kind(i)) {
        case 0:
            if (const auto v = rPr->rFont_at(i)->get_val(); v.has()) {
                std::memset(cf.szFaceName, 0, sizeof cf.szFaceName);
                const std::size_t n = std::min<std::size_t>(v.value.size(), LF_FACESIZE - 1);
                std::copy_n(v.value.data(), n, cf.szFaceName);
                cf.dwMask |= CFM_FACE;
            }
            break;
        case 1:
            if (const auto v = rPr->charset_at(i)->get_val(); v.has()) {
                cf.bCharSet = BYTE(v.value);
                cf.dwMask |= CFM_CHARSET;
            }
            break;
        case 2:
            if (const auto v = rPr->family_at(i)->get_val(); v.has())
                cf.bPitchAndFamily = BYTE(v.value);
            break;
        case 3: SetEffect(cf, CFM_BOLD, CFE_BOLD, On(rPr->b_at(i)->get_val())); break;
        case 4: SetEffect(cf, CFM_ITALIC, CFE_ITALIC, On(rPr->i_at(i)->get_val())); break;
        case 5: SetEffect(cf, CFM_STRIKEOUT, CFE_STRIKEOUT, On(rPr->strike_at(i)->get_val())); break;
        case 11:
            if (const auto v = rPr->sz_at(i)->get_val(); v.has() && std::isfinite(v.value) && v.value > 0 &&
                                                          v.value < 4096) {
                cf.yHeight = LONG(v.value * 20);
                cf.dwMask |= CFM_SIZE;
            }
            break;
        case 12: {
            const auto v = rPr->u_at(i)->get_val();
            SetEffect(cf, CFM_UNDERLINE, CFE_UNDERLINE, !(v.has() && v.value == kUnderlineNone));
            break;
        }
        default: break;
        }
    }
    return cf;
}

std::vector<TextRun> ReadRichTextRuns(const sml::C_CT_Rst& rst)
{
    std::vector<TextRun> runs;
    if (const auto* t = rst.get_t()) {
        TextRun run = MakeTextRun(t->get_value().value);
        runs.push_back(std::move(run));
        return runs;
    }
    for (std::uint32_t i = 0; i < rst.r_count(); ++i) {
        const auto* r = rst.r_at(i);
        TextRun run = MakeTextRun(r->get_t() ? r->get_t()->get_value().value : std::u16string());
        run.format = ReadRunProperties(r->get_rPr());
        runs.push_back(std::move(run));
    }
    return runs;
}

void WriteRichTextRuns(sml::C_CT_Rst& rst, const std::vector<TextRun>& runs)
{
    for (const TextRun& run : runs) {
        auto* r = rst.append_r();
        if (run.format.dwMask)
            WriteRunProperties(*r->new_rPr(), run.format);
        auto* t = r->new_t();
        t->set_value(xmlbind::opt_string(run.text));
        if (run.preserve)
            t->set_element_space(u"preserve");
    }
}

namespace {

// The local name of the tag opening at text[at] ('<' there), prefix dropped; empty for an end
// tag, a comment or a declaration.
std::string_view TagName(std::string_view text, size_t at, size_t& end)
{
    end = text.find('>', at);
    if (end == std::string_view::npos || at + 1 >= text.size() || text[at + 1] == '/' || text[at + 1] == '!' ||
        text[at + 1] == '?')
        return {};
    size_t stop = at + 1;
    while (stop < end && text[stop] != ' ' && text[stop] != '\t' && text[stop] != '\r' && text[stop] != '\n' &&
           text[stop] != '/')
        ++stop;
    std::string_view name = text.substr(at + 1, stop - at - 1);
    if (const size_t colon = name.rfind(':'); colon != std::string_view::npos)
        name = name.substr(colon + 1);
    return name;
}

bool SmallNumber(std::string_view text, int& out)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 6)
        return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

} // namespace

std::vector<LegacyNote> ReadLegacyNotes(std::string_view vml)
{
    std::vector<LegacyNote> notes;
    size_t at = 0;
    while ((at = vml.find('<', at)) != std::string_view::npos) {
        size_t openEnd = 0;
        const std::string_view name = TagName(vml, at, openEnd);
        if (openEnd == std::string_view::npos)
            break;
        if (name != "ClientData") {
            at = openEnd;
            continue;
        }
        const std::string_view open = vml.substr(at, openEnd - at);
        const size_t type = open.find("ObjectType=");
        const bool note = type != std::string_view::npos && type + 12 <= open.size() && open.substr(type + 12, 4) == "Note";
        if (!open.empty() && open.back() == '/') {
            at = openEnd;
            continue; // client data without children
        }
        // The client data ends at its own end tag (any prefix).
        size_t close = openEnd;
        for (;;) {
            close = vml.find("</", close);
            if (close == std::string_view::npos)
                return notes;
            const size_t gt = vml.find('>', close);
            if (gt == std::string_view::npos)
                return notes;
            std::string_view endName = vml.substr(close + 2, gt - close - 2);
            if (const size_t colon = endName.rfind(':'); colon != std::string_view::npos)
                endName = endName.substr(colon + 1);
            if (endName == "ClientData")
                break;
            close = gt;
        }
        if (note) {
            LegacyNote found;
            for (size_t p = vml.find('<', openEnd); p != std::string_view::npos && p < close; p = vml.find('<', p + 1)) {
                size_t tagEnd = 0;
                const std::string_view child = TagName(vml, p, tagEnd);
                if (child.empty() || tagEnd == std::string_view::npos || tagEnd >= close)
                    continue;
                const size_t textEnd = vml.find('<', tagEnd);
                const std::string_view text = vml.substr(tagEnd + 1, std::min(textEnd, close) - tagEnd - 1);
                int v = 0;
                if (child == "Row" && SmallNumber(text, v))
                    found.row = v;
                else if (child == "Column" && SmallNumber(text, v))
                    found.col = v;
                else if (child == "Anchor") {
                    int numbers[8];
                    if (ParseLegacyAnchor(std::string(text), numbers)) {
                        std::copy(numbers, numbers + 8, found.anchor);
                        found.anchored = true;
                    }
                }
            }
            notes.push_back(found);
        }
        at = close + 2;
    }
    return notes;
}
