/*
 * Turns a byte file into tokens and text runs and back, and gives tokens numbered fields that are
 * read and written in several units. When reading, ReadChunk appends file bytes to m_pending, Next
 * cuts one item off its front, and Resolve replaces a character token in that item by its byte.
 * m_skip carries over from one call of Next to the following one, so the order of the items
 * matters. When writing, token objects hand their text to Write, which encodes it and collects it
 * in m_buffer. Close ends either use: it flushes the last output or deletes the file read.
 */
#include "apps/qvwrite/filters/TokenStream.h"

#include "platform/win/File.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace w4w {

// Halves go up for both signs: 7 / 2 gives 4 and -7 / 2 gives -3. A zero divisor gives 0, so a
// pitch field of 0 needs no check by the callers.
INT Divide(std::int64_t value, std::int64_t divisor)
{
    if (divisor == 0)
        return 0;
    const double v = std::trunc(double(value) / double(divisor) + 0.5);
    return INT(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

// An inch is 254 tenths of a millimetre or 1440 twips. 10 tenths become 56.69, so 57 twips, and 57
// twips convert back to 10 tenths.
INT TenthsToTwips(INT tenths)
{
    return Divide(std::int64_t(tenths) * 1440, 254);
}

INT TwipsToTenths(INT twips)
{
    return Divide(std::int64_t(twips) * 254, 1440);
}

std::uint32_t ReadHex(std::string_view text)
{
    std::uint32_t v = 0;
    for (char c : text) {
        unsigned d = 0;
        if (c >= '0' && c <= '9')
            d = unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = unsigned(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            d = unsigned(c - 'a' + 10);
        // Unsigned arithmetic wraps, so of a longer text only the last eight digits count; "1G"
        // reads as 16.
        v = v * 16 + d;
    }
    return v;
}

INT ReadDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t v = 0;
    // Holding v at INT_MAX + 1 at each step keeps long digit strings from overflowing, and still
    // lets "-2147483648" through exactly; the positive case is cut to INT_MAX by the clamp below.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        v = std::min<std::int64_t>(v * 10 + (text[i] - '0'), std::int64_t(INT_MAX) + 1);
    v = negative ? -v : v;
    return INT(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

INT CharsetOfCodePage(INT cp)
{
    switch (cp) {
    case 710: case 1089: case 1256: return 178;
    case 737: case 813: case 1253: return 161;
    case 775: case 1257: return 186;
    case 852: case 1250: case 8592: return 238;
    case 855: case 866: case 915: case 1251: return 204;
    case 857: case 920: case 1254: return 162;
    case 862: case 916: case 1255: return 177;
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    case 9998: return 2;
    // An unlisted page, such as the writer's default 819, gives the same 0 that Charset() reports
    // when there was no XCS.
    default: return 0;
    }
}

} // namespace w4w

using namespace w4w;

// ---- tokens ----

TCommand::TCommand()
{
    // Four bytes: three blanks and the terminating zero that Name() relies on.
    std::memcpy(m_name, "   ", 4);
}

TCommand::TCommand(std::string_view text) : TCommand()
{
    SetName(text);
}

TCommand::~TCommand() = default;

void TCommand::SetName(std::string_view text)
{
    if (text.size() >= 2 && text[0] == Esc && text[1] == Gs)
        text.remove_prefix(2);
    const size_t n = std::min<size_t>(3, text.size());
    // Clearing all four bytes first ends a name shorter than three characters, and the fourth byte
    // stays zero because at most three are copied.
    std::memset(m_name, 0, sizeof m_name);
    std::memcpy(m_name, text.data(), n);
}

void TCommand::Write(TTokenFile& file) const
{
    file.Write(std::string{Esc, Gs} + std::string(Name()) + Rs);
}

TCommandArg::TCommandArg(std::string_view text) : TCommand(text)
{
    if (text.size() >= 2 && text[0] == Esc && text[1] == Gs)
        text.remove_prefix(2);
    // "DID99" keeps "99", while "DID9" keeps nothing. Since "99" has no US, it can be read from
    // m_args but not as a field.
    if (text.size() < 5)
        return;
    text.remove_prefix(3);
    if (!text.empty() && text.back() == Rs)
        text.remove_suffix(1);
    m_args.assign(text);
}

void TCommandArg::Write(TTokenFile& file) const
{
    file.Write(std::string{Esc, Gs} + std::string(Name()) + m_args + Rs);
}

int TCommandArg::CountArgs() const
{
    return int(std::count(m_args.begin(), m_args.end(), Us));
}

void TCommandArg::InitArgs(int n)
{
    // SetArg fills only fields that exist, so a token built from nothing needs this call first.
    m_args.assign(size_t(std::max(n, 0)), Us);
}

// Only a US closes a field, so text after the last US belongs to none. In "10 US US 20 US" field 2
// is the empty range 3 to 3, field 3 is 4 to 6, and field 4 does not exist.
bool TCommandArg::FieldRange(int n, size_t& begin, size_t& end) const
{
    if (n < 1)
        return false;
    begin = 0;
    for (int k = 1;; ++k) {
        const size_t us = m_args.find(Us, begin);
        if (us == std::string::npos)
            return false;
        if (k == n) {
            end = us;
            return true;
        }
        begin = us + 1;
    }
}

int TCommandArg::GetArgText(int n, std::string& out) const
{
    size_t begin = 0, end = 0;
    if (!FieldRange(n, begin, end))
        return 0;
    out = m_args.substr(begin, std::min(end - begin, MaxFieldText));
    return 1;
}

// The value passes through a common unit, twips for the lengths: "3" read as Columns is 432 twips,
// which comes out as 76 in Tenths.
int TCommandArg::GetArg(int n, INT& out, int outUnit, int inUnit) const
{
    std::string text;
    if (!GetArgText(n, text))
        return 0;
    std::int64_t v = 0;
    switch (inUnit) {
    case Hex2: v = ReadHex(text); break;
    case Pitch: {
        const INT pitch = ReadDecimal(text);
        v = Divide(2400, pitch);
        break;
    }
    case Columns: v = std::int64_t(ReadDecimal(text)) * 144; break;
    case Lines: v = std::int64_t(ReadDecimal(text)) * 240; break;
    default: v = ReadDecimal(text); break;
    }
    // Hex text can exceed the signed range: "FFFFFFFF" becomes INT_MAX, not -1.
    v = std::clamp<std::int64_t>(v, INT_MIN, INT_MAX);
    switch (outUnit) {
    case 2:
    case 3: out = INT(v); break;
    case Tenths: out = TwipsToTenths(INT(v)); break;
    case Pitch: out = Divide(2400, v); break;
    case Columns: out = Divide(v, 144); break;
    case Lines: out = Divide(v, 240); break;
    // Other units leave out untouched, although the result is still 1.
    default: break;
    }
    return 1;
}

int TCommandArg::SetArg(std::string_view text, int n)
{
    size_t begin = 0, end = 0;
    if (!FieldRange(n, begin, end))
        return 0;
    // The closing US stays in place, so the other fields keep their numbers whatever the new
    // length. The text itself must hold no US, which would shift the fields after it.
    m_args.replace(begin, end - begin, text.substr(0, MaxFieldText));
    return 1;
}

// Converts in two steps, kind and then format: 254 with kind Tenths becomes 1440, which format
// Columns writes as "10". The hex widths are minimums, so 300 in Hex2 gives "12C".
int TCommandArg::SetArg(INT value, int n, int kind, int format)
{
    std::int64_t v = value;
    switch (kind) {
    case Tenths: v = TenthsToTwips(value); break;
    case Pitch: v = Divide(2400, value); break;
    case Columns: v = std::int64_t(value) * 144; break;
    case Lines: v = std::int64_t(value) * 240; break;
    default: break;
    }
    char text[32] = {};
    switch (format) {
    case Hex2: std::snprintf(text, sizeof text, "%02X", unsigned(std::uint32_t(v))); break;
    case Hex4: std::snprintf(text, sizeof text, "%04X", unsigned(std::uint32_t(v))); break;
    case Pitch: std::snprintf(text, sizeof text, "%d", Divide(2400, v)); break;
    case Columns: std::snprintf(text, sizeof text, "%d", Divide(v, 144)); break;
    case Lines: std::snprintf(text, sizeof text, "%d", Divide(v, 240)); break;
    default: std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v)); break;
    }
    return SetArg(std::string_view(text), n);
}

void TCommandsICF::WriteAll(TTokenFile& file) const
{
    // The tokens stay collected, so a second call writes them again.
    for (const TCommandArg& token : m_pending)
        token.Write(file);
}

// ---- the token file ----

TTokenFile::TTokenFile() = default;

// Only releases the handle. Buffered output reaches the file through Close, which a writer must
// therefore call.
TTokenFile::~TTokenFile()
{
    if (m_file)
        std::fclose(m_file);
}

bool TTokenFile::Open(const std::u16string& path, int mode)
{
    if (m_file || (mode != ReadMode && mode != WriteMode))
        return false;
    m_path = path;
    m_mode = mode;
    // Binary mode keeps the bytes unchanged, so the size taken below and the count in m_read
    // agree.
    m_file = _wfopen(path.c_str(), mode == ReadMode ? u"rb" : u"wb");
    if (!m_file)
        return false;
    if (mode == ReadMode) {
        std::fseek(m_file, 0, SEEK_END);
        m_size = std::ftell(m_file);
        std::fseek(m_file, 0, SEEK_SET);
    }
    return true;
}

bool TTokenFile::ReadChunk()
{
    if (!m_file || m_eof)
        return false;
    char chunk[BufferSize];
    const size_t n = std::fread(chunk, 1, sizeof chunk, m_file);
    if (n == 0) {
        m_eof = true;
        return false;
    }
    m_read += LONGLONG(n);
    // A zero byte is dropped by itself: the rest of its chunk stays.
    for (size_t i = 0; i < n; ++i)
        if (chunk[i] != '\0')
            m_pending.push_back(chunk[i]);
    if (progress && m_size > 0)
        progress(int(std::min<LONGLONG>(100, m_read * 100 / m_size)));
    // True means that bytes were read, not that m_pending grew: a chunk of zero bytes adds
    // nothing. Callers therefore loop on their own condition.
    return true;
}

int TTokenFile::Next(std::string& item)
{
    item.clear();
    if (m_mode != ReadMode)
        return End;
    while (m_pending.empty())
        if (!ReadChunk())
            return End;
    // An ESC at the end of the data read so far may start a token in the next chunk.
    while (m_pending.size() < 2 && ReadChunk()) {
    }
    bool token = m_pending.size() >= 2 && m_pending[0] == Esc && m_pending[1] == Gs;
    size_t end = 0;
    // Tokens can be nested, since Encode turns a high byte inside a field into an XCS token. With
    // one token inside another, depth runs 1, 2, 1, 0 and the item ends at the outer RS.
    if (token) {
        // Up to the RS that balances the start, across chunks.
        int depth = 0;
        size_t i = 0;
        for (;;) {
            bool found = false;
            for (; i < m_pending.size(); ++i) {
                if (m_pending[i] == Esc && i + 1 < m_pending.size() && m_pending[i + 1] == Gs) {
                    ++depth;
                    ++i;
                } else if (m_pending[i] == Rs && --depth == 0) {
                    found = true;
                    break;
                }
            }
            if (found) {
                end = i + 1;
                break;
            }
            // An ESC last in the data may pair with a GS to come: look at it again.
            if (!m_pending.empty() && m_pending.back() == Esc)
                i = m_pending.size() - 1;
            if (!ReadChunk()) {
                // The file ends inside a token: nothing more to read.
                m_pending.clear();
                return End;
            }
        }
    } else {
        size_t from = 0;
        for (;;) {
            const size_t at = m_pending.find(std::string_view("\x1B\x1D", 2), from);
            if (at != std::string::npos) {
                end = at;
                break;
            }
            const size_t before = m_pending.size();
            if (!ReadChunk()) {
                // The file ended without another token, so all that is left is the last run, even
                // a lone ESC.
                end = before;
                break;
            }
            // Only the new data (and an ESC just before it) is searched again.
            from = before > 0 ? before - 1 : 0;
        }
    }
    item = m_pending.substr(0, end);
    m_pending.erase(0, end);
    if (!token) {
        m_charset = 0;
        // Drops the fallback character that follows an XCS token. A run of just "_" becomes empty
        // but is still returned as TextRun, so callers must accept empty text.
        if (m_skip && !item.empty()) {
            item.erase(0, 1);
            m_skip = false;
        }
        return TextRun;
    }
    const std::string name = item.substr(2, 3);
    // These tokens go out unresolved, with any XCS inside them intact, and leave m_skip and
    // m_charset as they were.
    for (const char* kept : {"SSI", "SYT", "STY", "STF", "SBO"})
        if (name == kept)
            return Token;
    Resolve(item, token);
    return token ? Token : TextRun;
}

// Replaces the first XCS in the item and then decides again whether a token remains. ESC GS
// "XCS1251" US "E9" US RS sets m_charset to 204 and shrinks to the single byte E9, which Next
// returns as a text run.
void TTokenFile::Resolve(std::string& item, bool& token)
{
    m_charset = 0;
    auto tokenEnd = [&](size_t start) {
        const size_t rs = item.find(Rs, start);
        return rs == std::string::npos ? item.size() : rs + 1;
    };
    if (const size_t at = item.find(std::string_view("\x1B\x1DXCS", 5)); at != std::string::npos) {
        const size_t us = item.find(Us, at);
        const size_t end = tokenEnd(at);
        if (us != std::string::npos && us < end) {
            m_charset = CharsetOfCodePage(ReadDecimal(std::string_view(item).substr(at + 5, us - at - 5)));
            const char byte = char(ReadHex(std::string_view(item).substr(us + 1, std::min<size_t>(2, end - us - 1))) & 0xFF);
            item.replace(at, end - at, 1, byte);
        } else {
            item.erase(at, end - at);
        }
        // Set even when the XCS had no usable field, because its fallback character follows all
        // the same.
        m_skip = true;
    } else if (const size_t ucs = item.find(std::string_view("\x1B\x1DUCS", 5)); ucs != std::string::npos) {
        item.erase(ucs, tokenEnd(ucs) - ucs);
        m_skip = false;
    } else {
        // A HEX token met while m_skip is set takes the place of the fallback character, so it is
        // removed and the next text run keeps its first character.
        if (const size_t hex = item.find(std::string_view("\x1B\x1DHEX", 5)); hex != std::string::npos && m_skip)
            item.erase(hex, tokenEnd(hex) - hex);
        m_skip = false;
    }
    token = item.find(std::string_view("\x1B\x1D", 2)) != std::string::npos;
}

// ESC, GS, US and RS lie below 0x80 and pass unchanged, so whole tokens can be encoded in one
// call. A high byte grows to 14 bytes with page 819, which is why the buffer checks measure the
// encoded text.
std::string TTokenFile::Encode(std::string_view text) const
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x80) {
            out.push_back(c);
            continue;
        }
        char xcs[48];
        std::snprintf(xcs, sizeof xcs, "\x1B\x1DXCS%d\x1F%02X\x1F\x1E_", int(m_codePage), unsigned(static_cast<unsigned char>(c)));
        out += xcs;
    }
    return out;
}

void TTokenFile::WriteRaw(std::string_view bytes)
{
    if (!m_file || bytes.empty())
        return;
    // The failure is remembered, not returned; callers learn of it from Failed or Close.
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        m_failed = true;
}

void TTokenFile::Flush()
{
    WriteRaw(m_buffer);
    m_buffer.clear();
}

void TTokenFile::Write(std::string_view text)
{
    if (m_mode != WriteMode)
        return;
    const std::string bytes = Encode(text);
    if (m_buffer.size() + bytes.size() < BufferSize) {
        m_buffer += bytes;
        return;
    }
    // What is buffered must go out first to keep the order. With 9990 bytes waiting, 10 more reach
    // the limit: the 9990 are written and the 10 start the new buffer.
    Flush();
    // A token longer than the buffer goes out whole.
    if (bytes.size() >= BufferSize)
        WriteRaw(bytes);
    else
        m_buffer = bytes;
}

void TTokenFile::WriteChar(char c)
{
    if (m_mode != WriteMode)
        return;
    const std::string bytes = Encode(std::string_view(&c, 1));
    // The same limit as in Write; one encoded character is far smaller than the buffer, so it fits
    // after a flush.
    if (m_buffer.size() + bytes.size() > BufferSize - 1)
        Flush();
    m_buffer += bytes;
}

bool TTokenFile::Close()
{
    // A repeated call does nothing more and reports the remembered result.
    if (!m_file)
        return !m_failed;
    if (m_mode == WriteMode) {
        Flush();
        if (std::fflush(m_file) != 0)
            m_failed = true;
    }
    if (std::fclose(m_file) != 0)
        m_failed = true;
    m_file = nullptr;
    // Runs after the handle is closed, and a failed deletion does not change the result. The file
    // can be read only once.
    if (m_mode == ReadMode)
        DeleteFileW(m_path.c_str());
    return !m_failed;
}
