/*
 * Turns a message held in memory into the text of a MIME mail with CRLF line ends. ComposeMime
 * writes the headers, then either a lone text part or a multipart body with one part for each
 * attachment. Bodies and attachments go through the base64 helpers, while names and subjects go
 * through helpers that keep them within their header. The functions share no changing state: the
 * date, identifier and boundary come from the caller, so equal arguments give equal text.
 */
#include "platform/mapi/internal/MimeMessage.h"

#include <cstdio>

namespace qvmapi {

namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::string& in)
{
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts to uint8_t matter where char is signed: a byte such as 0xE9 would otherwise
        // spread its sign bits over its neighbours.
        const unsigned v = (unsigned(uint8_t(in[i])) << 16) | (unsigned(uint8_t(in[i + 1])) << 8) | uint8_t(in[i + 2]);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    // One or two bytes are left over and padded to a full group of four: "M" gives "TQ==" and "Ma"
    // gives "TWE=".
    if (i < in.size()) {
        unsigned v = unsigned(uint8_t(in[i])) << 16;
        if (i + 1 < in.size())
            v |= unsigned(uint8_t(in[i + 1])) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += i + 1 < in.size() ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Base64 body lines of 76 characters.
std::string Base64Lines(const std::string& in)
{
    const std::string flat = Base64(in);
    std::string out;
    for (size_t i = 0; i < flat.size(); i += 76)
        out += flat.substr(i, 76) + "\r\n";
    return out;
}

// Control characters, tab and line breaks included, count as not plain, and HeaderText relies on
// that to keep them out of headers. An empty string is plain.
bool IsPlainAscii(const std::string& s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c >= 0x7F)
            return false;
    return true;
}

// A header value that cannot break out of its line: non-ASCII text or line breaks become
// encoded words, each short enough for a header line.
std::string HeaderText(const std::string& text)
{
    if (IsPlainAscii(text))
        return text;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // 45 bytes give 60 base64 characters; never split a UTF-8 sequence.
        size_t n = std::min<size_t>(45, text.size() - i);
        // Steps back while the cut would fall on a continuation byte: with 44 ASCII letters and
        // then a two-byte character, n drops from 45 to 44. Stopping at 1 keeps the outer loop
        // moving on malformed text.
        while (n > 1 && i + n < text.size() && (uint8_t(text[i + n]) & 0xC0) == 0x80)
            --n;
        // The words are folded onto lines of their own. Readers drop the white space between
        // neighbouring encoded words, so the text joins up again.
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + Base64(text.substr(i, n)) + "?=";
        i += n;
    }
    return out;
}

std::string Quoted(const std::string& s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// filename="ascii fallback"; filename*=UTF-8''percent-encoded (RFC 2231).
std::string FileNameParameters(const char* name, const std::string& fileName)
{
    std::string fallback;
    // Works byte by byte, so a two-byte letter leaves two underscores: "é.txt" falls back to
    // "__.txt", and the extended form carries "%C3%A9.txt".
    for (unsigned char c : fileName)
        fallback += (c >= 0x20 && c < 0x7F) ? char(c) : '_';
    std::string out = std::string(name) + "=" + Quoted(fallback);
    if (!IsPlainAscii(fileName)) {
        out += ";\r\n\t" + std::string(name) + "*=UTF-8''";
        for (unsigned char c : fileName) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                c == '-' || c == '_') {
                out += char(c);
            } else {
                char buf[4];
                std::snprintf(buf, sizeof buf, "%%%02X", c);
                out += buf;
            }
        }
    }
    return out;
}

std::string Mailbox(const MailRecipient& r)
{
    // A recipient without an address is written as the bare name.
    if (r.address.empty())
        return HeaderText(r.name);
    std::string address;
    // Dropping line breaks and angle brackets keeps an address from starting a new header or
    // closing its own brackets early.
    for (char c : r.address)
        if (c != '\r' && c != '\n' && c != '<' && c != '>')
            address += c;
    return r.name.empty() ? "<" + address + ">" : HeaderText(r.name) + " <" + address + ">";
}

std::string DateHeader(std::time_t date)
{
    std::tm tm{};
    // UTC is used to match the fixed +0000. The name tables keep the day and month in English
    // whatever the locale; time 0 gives "Thu, 01 Jan 1970 00:00:00 +0000".
    gmtime_r(&date, &tm);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// Starts with its own headers and a blank line, so it can either finish the message's header block
// or follow a boundary line.
std::string TextPart(const std::string& body)
{
    return "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           Base64Lines(body);
}

} // namespace

std::string ComposeMime(const MailMessage& message, std::time_t date, const std::string& messageId,
                        const std::string& boundary)
{
    std::string out = "MIME-Version: 1.0\r\nDate: " + DateHeader(date) + "\r\nMessage-ID: <" + messageId +
                      ">\r\nX-Unsent: 1\r\nSubject: " + HeaderText(message.subject) + "\r\n";
    // Indexed by recipient kind, with slot 0 unused. Each kind gets one header with its mailboxes
    // joined by folded commas, and a kind without recipients gets none.
    static const char* kinds[] = {nullptr, "To", "Cc", "Bcc"};
    for (int kind = 1; kind <= 3; ++kind) {
        std::string list;
        for (const MailRecipient& r : message.recipients)
            if (r.kind == kind)
                list += (list.empty() ? "" : ",\r\n ") + Mailbox(r);
        if (!list.empty())
            out += std::string(kinds[kind]) + ": " + list + "\r\n";
    }
    // Without attachments the boundary goes unused.
    if (message.attachments.empty())
        return out + TextPart(message.body);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "--" + boundary + "\r\n" + TextPart(message.body);
    for (const MailAttachment& a : message.attachments) {
        out += "--" + boundary + "\r\nContent-Type: application/octet-stream; " +
               FileNameParameters("name", a.fileName) + "\r\nContent-Disposition: attachment; " +
               FileNameParameters("filename", a.fileName) + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
               Base64Lines(a.bytes);
    }
    // The two trailing dashes mark the end of the last part. The text before it ends in a line
    // break even for an empty attachment, so the boundary starts a line.
    return out + "--" + boundary + "--\r\n";
}

} // namespace qvmapi
