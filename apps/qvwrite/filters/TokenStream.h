// The token stream through which the word processor exchanges documents with outside conversion
// filters: text runs of single-byte characters and tokens ESC GS, a three-letter name, fields
// each closed by US, and RS. Token objects with their field operations, and the buffered token
// file that reads items (tokens and text runs) and writes them.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CWDocument;
class TTokenFile;

namespace w4w {

inline constexpr char Esc = '\x1B';
inline constexpr char Gs = '\x1D';
inline constexpr char Rs = '\x1E';
inline constexpr char Us = '\x1F';
// Chunk and output buffer size of the token file.
inline constexpr size_t BufferSize = 10000;
// A field's text is cut to this many bytes.
inline constexpr size_t MaxFieldText = 99;

// Units of GetArg and SetArg.
enum Unit : int {
    Hex2 = 0,       // two hex digits (reading: any hex text)
    Decimal = 2,    // (3 too)
    Tenths = 4,     // tenths of a millimetre, converted to and from twips
    Pitch = 5,      // 2400 / value
    Columns = 6,    // twips / 144
    Lines = 7,      // twips / 240
    Hex4 = 8,       // four hex digits
    Text = 1,       // SetArg: the source is text
};

// Conversions: each adds 0.5 and truncates toward zero.
INT TenthsToTwips(INT tenths);
INT TwipsToTenths(INT twips);
INT Divide(std::int64_t value, std::int64_t divisor);
// A hex field: every character that is not a hex digit counts as 0.
std::uint32_t ReadHex(std::string_view text);
// A decimal field as the C library's atol reads it, held to 32 bits.
INT ReadDecimal(std::string_view text);
// The Windows charset of an XCS code-page number (0 for those not listed).
INT CharsetOfCodePage(INT codePage);

} // namespace w4w

class TCommand {
public:
    TCommand();
    // The name from text: a leading ESC GS skipped, up to three characters.
    explicit TCommand(std::string_view text);
    virtual ~TCommand();
    TCommand(const TCommand&) = default;
    TCommand& operator=(const TCommand&) = default;

    // ESC GS, the name, RS.
    virtual void Write(TTokenFile& file) const;

    std::string_view Name() const { return std::string_view(m_name); }
    void SetName(std::string_view text);

    char m_name[4];
};

class TCommandArg : public TCommand {
public:
    TCommandArg() = default;
    // A whole token as read, or a literal such as "DID99": the field text is what follows the
    // name when at least two characters do (a final RS dropped).
    explicit TCommandArg(std::string_view text);

    // ESC GS, the name, the field text, RS.
    void Write(TTokenFile& file) const override;

    // The number of US bytes.
    int CountArgs() const;
    // n empty fields.
    void InitArgs(int n);
    // Field n (from 1) read by inUnit and stored converted by outUnit; 0, out unchanged, when the
    // token has fewer fields.
    int GetArg(int n, INT& out, int outUnit, int inUnit) const;
    // Field n's text (cut to 99 bytes); 0 when the token has fewer fields.
    int GetArgText(int n, std::string& out) const;
    // Field n becomes the text (cut to 99 bytes); 0 when the token has fewer fields.
    int SetArg(std::string_view text, int n);
    // Field n becomes value, converted by kind (2, 3 none; 4 tenths to twips; 5 2400 / value;
    // 6 × 144; 7 × 240) and written in format (0 two hex digits, 8 four, 2 and 3 decimal,
    // 5 decimal of 2400 / value, 6 of value / 144, 7 of value / 240).
    int SetArg(INT value, int n, int kind, int format);

    std::string m_args;

private:
    // The byte range of field n; false when there is none.
    bool FieldRange(int n, size_t& begin, size_t& end) const;
};

// Tokens collected to be written together, in order.
class TCommandsICF : public TCommandArg {
public:
    explicit TCommandsICF(CWDocument* document = nullptr) : m_document(document) {}
    void Add(const TCommandArg& token) { m_pending.push_back(token); }
    void WriteAll(TTokenFile& file) const;

    std::vector<TCommandArg> m_pending;
    CWDocument* m_document;
};

class TTokenFile {
public:
    enum Mode : int { ReadMode = 1, WriteMode = 2 };
    enum Item : int { End = 0, Token = 1, TextRun = 2 };

    TTokenFile();
    ~TTokenFile();
    TTokenFile(const TTokenFile&) = delete;
    TTokenFile& operator=(const TTokenFile&) = delete;

    // Reading opens the file and takes its size; writing creates (truncates) it. False when the
    // file cannot be opened.
    bool Open(const std::u16string& path, int mode);
    // The next item: Token, TextRun (characters resolved from XCS tokens among them) or End.
    int Next(std::string& item);
    // The charset of the XCS resolved into the last text run (0 when none).
    INT Charset() const { return m_charset; }

    // Output: bytes 0x80 and above become XCS tokens with a "_" fallback.
    void Write(std::string_view text);
    void WriteChar(char c);
    // The code page the XCS tokens name (819 unless set).
    void SetCodePage(INT codePage) { m_codePage = codePage; }

    // Writing flushes what is buffered; false when any write failed. Reading deletes the file.
    bool Close();
    bool Failed() const { return m_failed; }
    LONGLONG Size() const { return m_size; }

    // Called after each chunk read with the percentage of the file read so far.
    std::function<void(int)> progress;

private:
    // Reads the next chunk into the pending data; false at the end of the file.
    bool ReadChunk();
    void Flush();
    void WriteRaw(std::string_view bytes);
    std::string Encode(std::string_view text) const;
    void Resolve(std::string& item, bool& token);

    std::u16string m_path;
    std::FILE* m_file = nullptr;
    int m_mode = 0;
    LONGLONG m_size = 0;
    LONGLONG m_read = 0;
    std::string m_pending;
    std::string m_buffer;
    bool m_eof = false;
    bool m_skip = false;
    bool m_failed = false;
    INT m_charset = 0;
    INT m_codePage = 819;
};
