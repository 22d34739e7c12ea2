/*
 * Carries the rich text of cell notes between RTF, a list of TextRun and the r elements of a
 * package's comment text. Going out, RunsOfRichText cuts the RTF into runs,
 * ParagraphMarksAsLineFeeds and DropPlainFormats tidy them, and WriteRichTextRuns emits them;
 * coming in, ReadRichTextRuns builds the runs and RichTextOfRuns turns them into RTF. The format's
 * dwMask links the steps: a mask of 0 stands for a run without properties, and a set bit with its
 * effect clear means explicitly off. ReadLegacyNotes stands apart and finds the cells and anchors
 * of note shapes in a legacy drawing.
 */
#include "apps/qvcalc/xlsx/CommentRuns.h"

#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "platform/win/WinError.h"
#include "libs/qvow/text/RtfHelper.h"
#include "libs/qvow/zoo/TextItem.h"
#include "ooxml/oxscopes/Scopes.h"
#include "platform/win/Utf.h"
#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/legacy/Legacy.h"
#include "support/xmlbind/Dispatch.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Value.h"

#include "oxcomplex/sml_ct.h"
#include "oxcomplex/vml/CT_Shape.h"
#include "oxcomplex/vmlx/CT_ClientData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace sml = msox::ooxml::sml::_2006::main;

namespace {

// Places in the schema's list of underline values, counted from 1: single, double, the two
// accounting forms, then none.
constexpr std::uint32_t kUnderlineSingle = 1, kUnderlineNone = 5;

// The zero mask says that no field holds a setting yet. cbSize must be filled in, since rich edit
// tells the versions of this structure apart by it.
CHARFORMAT2W Blank()
{
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    return cf;
}

// The mask bit is set even when the effect is off. That keeps a b element with a false val
// (CFM_BOLD set, CFE_BOLD clear, written back as false) apart from no b element at all (both
// clear, nothing written).
void SetEffect(CHARFORMAT2W& cf, DWORD mask, DWORD effect, bool on)
{
    cf.dwMask |= mask;
    if (on)
        cf.dwEffects |= effect;
    else
        cf.dwEffects &= ~effect;
}

// Besides the ASCII blanks this takes the no-break space (0xA0) and the ideographic space
// (0x3000), so a run that starts or ends with one of those is marked preserve too.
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

// Copies the bytes because a record in the table need not be aligned for a 32-bit read. The caller
// must have checked that four bytes are there.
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
    // Worked out before the text is moved away below. The empty test comes first, as front and
    // back of an empty string are undefined.
    run.preserve = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
    run.text = std::move(text);
    run.format = Blank();
    return run;
}

namespace {

// The text with each CR or CR LF as one line feed.
std::u16string LineFeeds(std::u16string_view text)
{
    // The LF after a CR is skipped so that the pair counts once: "a", CR, LF, "b", CR, "c" becomes
    // three lines with two line feeds.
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

// The helper turns the RTF into flat text and a byte table of formats, and each table entry cuts
// its stretch out of that text. A null or unreadable RTF falls back to the plain text; a missing,
// empty or ill-sized table falls back to one unformatted run of the helper's text.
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
    // A nonzero count implies that the size covers the header, so the subtraction cannot wrap.
    // Dividing the room left, instead of multiplying the count, keeps a huge count from
    // overflowing the check.
    if (count == 0 || count > (size - qvo::rtf::char_list_header) / qvo::rtf::char_run_size) {
        if (!text.empty())
            runs.push_back(MakeTextRun(text));
        return runs;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const BYTE* r = p + qvo::rtf::char_list_header + std::size_t(i) * qvo::rtf::char_run_size;
        // The end is cut to the text and a stretch left empty is skipped: with a text of 5 units,
        // 3 to 9 becomes 3 to 5, while 5 to 9 yields no run.
        const std::size_t start = Read32(r), end = std::min<std::size_t>(Read32(r + 4), text.size());
        if (start >= end)
            continue;
        TextRun run = MakeTextRun(text.substr(start, end - start));
        std::memcpy(&run.format, r + 8, sizeof run.format);
        // The format bytes come unchecked from the table, so the size is set again and the face
        // name is given a terminator.
        run.format.cbSize = sizeof run.format;
        run.format.szFaceName[LF_FACESIZE - 1] = 0;
        runs.push_back(std::move(run));
    }
    return runs;
}

// Learns the format of an unformatted run by sending a one-letter run through RichTextOfRuns and
// back through RunsOfRichText. Anything but a single run with a nonzero mask gives nothing to
// compare with, and the runs stay as they are.
void DropPlainFormats(const qvo::ctx::c_ctx& ctx, std::vector<TextRun>& runs)
{
    const qvo::smart_pointer<qvo::arg::I_buff> rtf = RichTextOfRuns(ctx, {MakeTextRun(u"x")});
    const std::vector<TextRun> plain = rtf ? RunsOfRichText(ctx, rtf.get(), u"") : std::vector<TextRun>();
    if (plain.size() != 1 || !plain[0].format.dwMask)
        return;
    // All or nothing: one run that differs in any byte of its format keeps the formats of every
    // run, as a partly stripped list would lose what sets the runs apart.
    for (const TextRun& run : runs)
        if (std::memcmp(&run.format, &plain[0].format, sizeof run.format) != 0)
            return;
    for (TextRun& run : runs)
        run.format = Blank();
}

void ParagraphMarksAsLineFeeds(std::vector<TextRun>& runs)
{
    for (TextRun& run : runs) {
        // MakeTextRun hands back a blank format, so the run's own is saved first and put back
        // afterwards.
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
    // Bold in the mask with CFE_BOLD left clear states that bold is off, instead of leaving it
    // unsaid.
    base.dwMask = CFM_BOLD;
    std::memcpy(base.szFaceName, u"Tahoma", sizeof u"Tahoma");
    helper->set_default_char_format(&base);
    std::u16string text;
    std::vector<BYTE> table(runs.size() * qvo::rtf::char_run_size);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::uint32_t start = std::uint32_t(text.size());
        text += runs[i].text;
        const std::uint32_t end = std::uint32_t(text.size());
        // The start, end and format layout that RunsOfRichText reads, without the list header,
        // since the count is passed separately. Offsets count UTF-16 units and the runs adjoin:
        // "ab" and "cde" give 0 to 2 and 2 to 5.
        BYTE* r = table.data() + i * qvo::rtf::char_run_size;
        std::memcpy(r, &start, 4);
        std::memcpy(r + 4, &end, 4);
        std::memcpy(r + 8, &runs[i].format, sizeof runs[i].format);
    }
    // The text goes in before the format runs, whose offsets refer to it.
    helper->set_text(qvo::zoo::text::text_buffer(text).get());
    if (!runs.empty())
        helper->set_char_format_runs(table.data(), LONG(runs.size()));
    return helper->get_rtf();
}

void WriteRunProperties(sml::C_CT_RPrElt& rPr, const CHARFORMAT2W& cf)
{
    if (cf.dwMask & CFM_FACE) {
        // The search stops at LF_FACESIZE, so a face name that fills the whole array is still read
        // within bounds.
        const std::size_t n = std::find(cf.szFaceName, cf.szFaceName + LF_FACESIZE, u'\0') - cf.szFaceName;
        rPr.append_rFont()->set_val(xmlbind::opt_string(std::u16string(cf.szFaceName, n)));
        rPr.append_family()->set_val(xmlbind::opt_i32(cf.bPitchAndFamily >> 4));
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
    // The effect is a single bit, so an underline is written as single, and a set mask without the
    // effect as an explicit none.
    if (cf.dwMask & CFM_UNDERLINE)
        rPr.append_u()->set_val(xmlbind::opt_u32((cf.dwEffects & CFE_UNDERLINE) ? kUnderlineSingle : kUnderlineNone));
}

// Walks the children in file order, so a later duplicate overrides an earlier one. Kinds without a
// case are ignored.
CHARFORMAT2W ReadRunProperties(const sml::C_CT_RPrElt* rPr)
{
    CHARFORMAT2W cf = Blank();
    for (std::uint32_t i = 0; rPr && i < rPr->count(); ++i) {
        switch (rPr->kind(i)) {
        case 0:
            if (const auto v = rPr->rFont_at(i)->get_val(); v.has()) {
                // Cleared first so that a shorter second name leaves no tail of the first; copying
                // at most LF_FACESIZE - 1 units then keeps a terminator.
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
            // No mask bit is set here: WriteRunProperties writes the family only along with a
            // face. Family 2 is held as 0x20 and goes back out as 0x20 >> 4 = 2.
            if (const auto v = rPr->family_at(i)->get_val(); v.has())
                // The file numbers the family 1 (roman) to 5 (decorative); the format keeps it in
                // the upper half of its pitch and family.
                cf.bPitchAndFamily = v.value >= 1 && v.value <= 5 ? BYTE(v.value << 4) : BYTE(0);
            break;
        case 3: SetEffect(cf, CFM_BOLD, CFE_BOLD, On(rPr->b_at(i)->get_val())); break;
        case 4: SetEffect(cf, CFM_ITALIC, CFE_ITALIC, On(rPr->i_at(i)->get_val())); break;
        case 5: SetEffect(cf, CFM_STRIKEOUT, CFE_STRIKEOUT, On(rPr->strike_at(i)->get_val())); break;
        case 11:
            // The range test keeps the cast to LONG defined, as NaN, infinity and huge values are
            // refused. Points become twips: 11 gives 220.
            if (const auto v = rPr->sz_at(i)->get_val(); v.has() && std::isfinite(v.value) && v.value > 0 &&
                                                          v.value < 4096) {
                cf.yHeight = LONG(v.value * 20);
                cf.dwMask |= CFM_SIZE;
            }
            break;
        case 12: {
            const auto v = rPr->u_at(i)->get_val();
            // Any val but none, and also an absent val, turns the underline on.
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
    // A plain t settles the text, and any r elements beside it are not looked at.
    if (const auto* t = rst.get_t()) {
        TextRun run = MakeTextRun(t->get_value().value);
        runs.push_back(std::move(run));
        return runs;
    }
    for (std::uint32_t i = 0; i < rst.r_count(); ++i) {
        const auto* r = rst.r_at(i);
        // An r without a t still yields a run, with empty text, so runs and r elements stay
        // matched one to one.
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

// "Note" among the object types of client data (the values count from 1 in the schema's order).
constexpr std::uint32_t kObjectTypeNote = 11;

// A cell number of at most six digits between blanks.
bool SmallNumber(std::string_view text, int& out)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\r' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r' || text.back() == '\t'))
        text.remove_suffix(1);
    // Six digits at most keep the sum below within an int, so the loop needs no overflow check.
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

std::string TextOf(const xmlbind::impl::A_string_element* element)
{
    if (!element)
        return {};
    const xmlbind::opt_string value = element->get_value();
    return value.has() ? qvwin::ToUtf8(value.value) : std::string();
}

// A Row or Column child's cell number (the schema reads them as numbers), at most six digits.
bool CellNumber(const xmlbind::impl::A_string_element* element, int& out)
{
    if (!element)
        return false;
    // An element held as text is parsed by SmallNumber; the typed forms below are held to the same
    // limit of 999999.
    if (element->form() == xmlbind::value_form::string)
        return SmallNumber(TextOf(element), out);
    xmlbind::st_value v;
    element->get(v);
    if (v.failed)
        return false;
    // Stays -1 for a form that is not an integer, which the range test then refuses. Unsigned
    // values are compared before the cast, so a huge one cannot turn into a small or negative
    // number.
    std::int64_t n = -1;
    if (v.form == xmlbind::value_form::i32 || v.form == xmlbind::value_form::i64)
        n = v.n.i;
    else if (v.form == xmlbind::value_form::u32 || v.form == xmlbind::value_form::u64)
        n = v.n.u > 999999 ? -1 : std::int64_t(v.n.u);
    if (n < 0 || n > 999999)
        return false;
    out = int(n);
    return true;
}

} // namespace

std::vector<LegacyNote> ReadLegacyNotes(std::string_view vml)
{
    std::vector<LegacyNote> notes;
    // The drawing is read through the legacy drawing model, as the embedded objects' anchors
    // are, so that any prefixes and quotes its XML uses read alike.
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    if (!io)
        return notes;
    {
        dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
        auto* model = scope ? new dgxio::VML(scope.get()) : nullptr;
        xmlbind::Stream in(std::vector<std::uint8_t>(vml.begin(), vml.end()));
        if (model && model->load(in))
            for (const msox::vml::C_CT_Shape* shape : model->shapes) {
                // A shape's last client data is the one its buddy keeps.
                const msox::office::excel::C_CT_ClientData* client = nullptr;
                for (const xmlbind::utils::child_ref& c : xmlbind::utils::children_of(shape))
                    if (c.object && c.object->type_id() == msox::office::excel::C_CT_ClientData::k_type_id)
                        client = static_cast<const msox::office::excel::C_CT_ClientData*>(c.object);
                if (!client)
                    continue;
                const xmlbind::opt_u32 type = client->get_ObjectType();
                if (!type.has() || type.value != kObjectTypeNote)
                    continue;
                LegacyNote found;
                // A Row, Column or Anchor that does not parse leaves the earlier value in place,
                // so row and col stay -1 until a good one is met.
                for (std::uint32_t i = 0; i < client->count(); ++i) {
                    int v = 0;
                    switch (client->kind(i)) {
                    case 22:
                        if (CellNumber(client->Row_at(i), v))
                            found.row = v;
                        break;
                    case 23:
                        if (CellNumber(client->Column_at(i), v))
                            found.col = v;
                        break;
                    case 2: {
                        // Parsed into a local array, so a malformed anchor cannot spoil one
                        // already found.
                        int numbers[8];
                        if (ParseLegacyAnchor(TextOf(client->Anchor_at(i)), numbers)) {
                            std::copy(numbers, numbers + 8, found.anchor);
                            found.anchored = true;
                        }
                        break;
                    }
                    default:
                        break;
                    }
                }
                notes.push_back(found);
            }
    }
    // Comes after the inner block so that the scope reference and the stream are gone before the
    // io scope is destroyed. The notes hold plain numbers only and outlive it.
    io->destroy();
    return notes;
}
