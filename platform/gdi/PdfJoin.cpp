// Joining cairo's PDFs: each part's objects are copied in their order under new numbers, the
// references in their dictionaries renumbered and their stream bytes left as they are; one page
// tree and one catalogue replace the parts' own.
#include "platform/gdi/PdfJoin.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace qv::gdi {

namespace {

bool isWhite(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0; }
bool isDelimiter(unsigned char c) { return c != 0 && std::strchr("()<>[]{}/%", c) != nullptr; }
bool isRegular(unsigned char c) { return !isWhite(c) && !isDelimiter(c); }

enum class Kind { Int, Name, Keyword, Other, OpenDict, CloseDict, OpenArray, CloseArray };

struct Token {
    Kind kind;
    size_t begin, end;
    uint64_t value = 0; // of an Int
};

struct Object {
    size_t begin = 0, end = 0; // from "N 0 obj" to the next object or the cross-reference table
    bool used = false;
};

struct Part {
    std::string_view text;
    std::vector<Object> objects; // by number
    std::vector<uint32_t> byOffset; // the used objects' numbers in file order
    uint32_t root = 0, info = 0, pages = 0;
    std::vector<uint32_t> kids;
};

// The tokens of `text` from `at` up to (not with) an "endobj" or "stream" keyword; `stop` is
// where that keyword starts (the end when none). False on a token PDF does not have.
bool tokenize(std::string_view text, size_t at, std::vector<Token>& tokens, size_t& stop)
{
    tokens.clear();
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const size_t end = text.size();
    size_t i = at;
    while (i < end) {
        const unsigned char c = b[i];
        const size_t start = i;
        if (isWhite(c)) {
            ++i;
        } else if (c == '%') {
            while (i < end && b[i] != '\n' && b[i] != '\r')
                ++i;
        } else if (c == '(') {
            int depth = 1;
            for (++i; i < end && depth > 0; ++i) {
                if (b[i] == '\\')
                    ++i;
                else if (b[i] == '(')
                    ++depth;
                else if (b[i] == ')')
                    --depth;
            }
            if (depth > 0)
                return false;
            tokens.push_back({Kind::Other, start, i});
        } else if (c == '<' && i + 1 < end && b[i + 1] == '<') {
            i += 2;
            tokens.push_back({Kind::OpenDict, start, i});
        } else if (c == '<') {
            while (i < end && b[i] != '>')
                ++i;
            if (i == end)
                return false;
            ++i;
            tokens.push_back({Kind::Other, start, i});
        } else if (c == '>') {
            if (i + 1 >= end || b[i + 1] != '>')
                return false;
            i += 2;
            tokens.push_back({Kind::CloseDict, start, i});
        } else if (c == '[' || c == ']') {
            ++i;
            tokens.push_back({c == '[' ? Kind::OpenArray : Kind::CloseArray, start, i});
        } else if (c == '{' || c == '}' || c == ')') {
            return false;
        } else if (c == '/') {
            for (++i; i < end && isRegular(b[i]); ++i) {
            }
            tokens.push_back({Kind::Name, start, i});
        } else {
            uint64_t value = 0;
            bool digits = true;
            for (; i < end && isRegular(b[i]); ++i) {
                digits = digits && b[i] >= '0' && b[i] <= '9' && i - start < 18;
                value = value * 10 + uint64_t(b[i] - '0');
            }
            const std::string_view word = text.substr(start, i - start);
            if (word == "stream" || word == "endobj") {
                stop = start;
                return true;
            }
            tokens.push_back({digits ? Kind::Int : (std::isalpha(b[start]) ? Kind::Keyword : Kind::Other), start, i,
                              digits ? value : 0});
        }
    }
    stop = end;
    return true;
}

std::string_view word(std::string_view text, const Token& t) { return text.substr(t.begin, t.end - t.begin); }

// Whether tokens[i..i+2] are a reference "N 0 R"; its number in `n`.
bool isReference(std::string_view text, const std::vector<Token>& tokens, size_t i, uint32_t& n)
{
    if (i + 2 >= tokens.size() || tokens[i].kind != Kind::Int || tokens[i + 1].kind != Kind::Int ||
        tokens[i + 2].kind != Kind::Keyword || word(text, tokens[i + 2]) != "R" || tokens[i].value > UINT32_MAX)
        return false;
    n = uint32_t(tokens[i].value);
    return true;
}

// The reference after `key` in a dictionary's tokens; 0 when it has none.
uint32_t referenceOf(std::string_view text, const std::vector<Token>& tokens, std::string_view key)
{
    for (size_t i = 0; i + 3 < tokens.size(); ++i) {
        uint32_t n = 0;
        if (tokens[i].kind == Kind::Name && word(text, tokens[i]) == key && isReference(text, tokens, i + 1, n))
            return n;
    }
    return 0;
}

bool readNumber(std::string_view text, size_t& at, uint64_t& value)
{
    while (at < text.size() && isWhite(static_cast<unsigned char>(text[at])))
        ++at;
    const size_t start = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 18)
        value = value * 10 + uint64_t(text[at++] - '0');
    return at > start;
}

// The tokens of object n's body (after "N 0 obj"), stopping at its stream or end.
bool bodyOf(const Part& p, uint32_t n, std::vector<Token>& tokens, size_t& stop)
{
    const Object& o = p.objects[n];
    const size_t obj = p.text.find("obj", o.begin);
    if (obj == std::string_view::npos || obj >= o.end)
        return false;
    return tokenize(p.text.substr(0, o.end), obj + 3, tokens, stop);
}

bool readPart(Part& p, std::string& why)
{
    const std::string_view t = p.text;
    if (t.substr(0, 5) != "%PDF-")
        return (why = "it is not a PDF", false);
    const size_t mark = t.rfind("startxref");
    if (mark == std::string_view::npos || t.size() - mark > 64)
        return (why = "it has no cross-reference table at its end", false);
    size_t at = mark + 9;
    uint64_t xref = 0;
    if (!readNumber(t, at, xref) || xref >= mark || t.substr(size_t(xref), 4) != "xref")
        return (why = "its cross-reference table is not where it says", false);
    at = size_t(xref) + 4;
    for (;;) {
        while (at < mark && isWhite(static_cast<unsigned char>(t[at])))
            ++at;
        if (t.substr(at, 7) == "trailer")
            break;
        uint64_t first = 0, count = 0;
        if (!readNumber(t, at, first) || !readNumber(t, at, count))
            return (why = "its cross-reference table is damaged", false);
        while (at < mark && isWhite(static_cast<unsigned char>(t[at])))
            ++at;
        if (count > (mark - at) / 20 || first > UINT32_MAX - count)
            return (why = "its cross-reference table is damaged", false);
        if (p.objects.size() < first + count)
            p.objects.resize(size_t(first + count));
        for (uint64_t k = 0; k < count; ++k, at += 20) {
            size_t field = at;
            uint64_t offset = 0, generation = 0;
            if (!readNumber(t, field, offset) || !readNumber(t, field, generation) || field + 2 > t.size())
                return (why = "its cross-reference table is damaged", false);
            const char type = t[field + 1];
            if (type == 'n') {
                if (generation != 0 || offset >= xref)
                    return (why = "an object of it is not where the table says", false);
                p.objects[size_t(first + k)] = Object{size_t(offset), 0, true};
            }
        }
    }
    std::vector<Token> tokens;
    size_t stop = 0;
    if (!tokenize(t.substr(0, mark), at + 7, tokens, stop))
        return (why = "its trailer is damaged", false);
    p.root = referenceOf(t, tokens, "/Root");
    p.info = referenceOf(t, tokens, "/Info");
    for (uint32_t n = 1; n < p.objects.size(); ++n)
        if (p.objects[n].used)
            p.byOffset.push_back(n);
    std::sort(p.byOffset.begin(), p.byOffset.end(),
              [&](uint32_t a, uint32_t b) { return p.objects[a].begin < p.objects[b].begin; });
    for (size_t k = 0; k < p.byOffset.size(); ++k) {
        Object& o = p.objects[p.byOffset[k]];
        o.end = k + 1 < p.byOffset.size() ? p.objects[p.byOffset[k + 1]].begin : size_t(xref);
        size_t head = o.begin;
        uint64_t number = 0, generation = 0;
        if (!readNumber(t, head, number) || number != p.byOffset[k] || !readNumber(t, head, generation) ||
            t.substr(head, 4) != " obj")
            return (why = "an object of it is not where the table says", false);
    }
    auto known = [&](uint32_t n) { return n > 0 && n < p.objects.size() && p.objects[n].used; };
    if (!known(p.root) || (p.info && !known(p.info)))
        return (why = "its trailer names no catalogue", false);
    // The catalogue holds the page tree and nothing else.
    if (!bodyOf(p, p.root, tokens, stop) || tokens.size() != 8 || tokens[0].kind != Kind::OpenDict ||
        word(t, tokens[1]) != "/Type" || word(t, tokens[2]) != "/Catalog" || word(t, tokens[3]) != "/Pages" ||
        !isReference(t, tokens, 4, p.pages) || tokens[7].kind != Kind::CloseDict || !known(p.pages))
        return (why = "its catalogue holds more than its pages", false);
    // One flat page tree.
    if (!bodyOf(p, p.pages, tokens, stop) || tokens.size() < 8 || word(t, tokens[1]) != "/Type" ||
        word(t, tokens[2]) != "/Pages" || word(t, tokens[3]) != "/Kids" || tokens[4].kind != Kind::OpenArray)
        return (why = "its page tree is not one list of pages", false);
    size_t k = 5;
    for (uint32_t n = 0; isReference(t, tokens, k, n); k += 3) {
        if (!known(n))
            return (why = "its page tree names a missing page", false);
        p.kids.push_back(n);
    }
    if (k + 4 != tokens.size() || tokens[k].kind != Kind::CloseArray || word(t, tokens[k + 1]) != "/Count" ||
        tokens[k + 2].kind != Kind::Int || tokens[k + 2].value != p.kids.size() ||
        tokens[k + 3].kind != Kind::CloseDict)
        return (why = "its page tree is not one list of pages", false);
    for (uint32_t kid : p.kids) {
        if (!bodyOf(p, kid, tokens, stop) || tokens.size() < 3 || word(t, tokens[1]) != "/Type" ||
            word(t, tokens[2]) != "/Page")
            return (why = "its page tree is not one list of pages", false);
    }
    return true;
}

// The joined file as it is written: its length so far and a block not yet handed on.
class Output {
public:
    explicit Output(const std::function<bool(const char*, size_t)>& out) : out_(out) {}
    void put(std::string_view s)
    {
        if (failed_)
            return;
        written_ += s.size();
        if (buffer_.size() + s.size() > kBlock && !flush())
            return;
        if (s.size() >= kBlock)
            failed_ = !out_(s.data(), s.size());
        else
            buffer_.append(s);
    }
    bool flush()
    {
        if (!failed_ && !buffer_.empty())
            failed_ = !out_(buffer_.data(), buffer_.size());
        buffer_.clear();
        return !failed_;
    }
    size_t written() const { return written_; }
    bool failed() const { return failed_; }

private:
    static constexpr size_t kBlock = size_t(1) << 16;
    const std::function<bool(const char*, size_t)>& out_;
    std::string buffer_;
    size_t written_ = 0;
    bool failed_ = false;
};

std::string number(uint64_t n) { return std::to_string(n); }

} // namespace

bool JoinCairoPdfs(const std::vector<std::span<const unsigned char>>& parts, const std::vector<JoinedPage>& order,
                   const std::function<bool(const char*, size_t)>& out, std::string& why)
{
    if (parts.empty())
        return (why = "there are no pages to join", false);
    std::vector<Part> read(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        read[i].text = std::string_view(reinterpret_cast<const char*>(parts[i].data()), parts[i].size());
        std::string reason;
        if (!readPart(read[i], reason))
            return (why = "part " + number(i + 1) + " of the pages cannot be joined: " + reason, false);
    }
    size_t pages = 0;
    std::vector<std::vector<bool>> listed(read.size());
    for (size_t i = 0; i < read.size(); ++i) {
        pages += read[i].kids.size();
        listed[i].assign(read[i].kids.size(), false);
    }
    if (order.size() != pages)
        return (why = "the pages to join are not the parts' pages", false);
    for (const JoinedPage& jp : order) {
        if (jp.part >= read.size() || jp.page >= listed[jp.part].size() || listed[jp.part][jp.page])
            return (why = "the pages to join are not the parts' pages", false);
        listed[jp.part][jp.page] = true;
    }
    // New numbers: 1 the page tree, then every part's objects in file order (the first part's
    // document information among them), the catalogue last.
    std::vector<std::vector<uint32_t>> renumbered(read.size());
    uint32_t next = 2;
    for (size_t i = 0; i < read.size(); ++i) {
        Part& p = read[i];
        renumbered[i].assign(p.objects.size(), 0);
        for (uint32_t n : p.byOffset) {
            if (n == p.root || (i > 0 && n == p.info))
                continue;
            renumbered[i][n] = n == p.pages ? 1 : next++;
        }
    }
    const uint32_t catalog = next++;
    std::vector<size_t> offsets(next, 0);
    Output o(out);
    const Part& first = read[0];
    o.put(first.text.substr(0, first.objects[first.byOffset.front()].begin));
    std::vector<Token> tokens;
    for (size_t i = 0; i < read.size(); ++i) {
        const Part& p = read[i];
        const std::vector<uint32_t>& map = renumbered[i];
        for (uint32_t n : p.byOffset) {
            if (map[n] <= 1)
                continue; // a catalogue, a page tree or another part's document information
            const Object& obj = p.objects[n];
            const size_t body = p.text.find("obj", obj.begin) + 3;
            size_t stop = 0;
            if (!tokenize(p.text.substr(0, obj.end), body, tokens, stop))
                return (why = "part " + number(i + 1) + " of the pages cannot be joined: an object is damaged", false);
            offsets[map[n]] = o.written();
            o.put(number(map[n]) + " 0 obj");
            size_t copied = body;
            for (size_t k = 0; k < tokens.size(); ++k) {
                uint32_t ref = 0;
                if (!isReference(p.text, tokens, k, ref))
                    continue;
                if (ref >= map.size() || map[ref] == 0)
                    return (why = "part " + number(i + 1) + " of the pages cannot be joined: an object refers to " +
                                  "one it does not hold",
                            false);
                o.put(p.text.substr(copied, tokens[k].begin - copied));
                o.put(number(map[ref]));
                copied = tokens[k].end;
                k += 2;
            }
            o.put(p.text.substr(copied, obj.end - copied));
        }
    }
    offsets[1] = o.written();
    std::string tree = "1 0 obj\n<< /Type /Pages\n   /Kids [";
    for (const JoinedPage& jp : order) {
        tree += ' ';
        tree += number(renumbered[jp.part][read[jp.part].kids[jp.page]]);
        tree += " 0 R";
    }
    tree += " ]\n   /Count " + number(order.size()) + "\n>>\nendobj\n";
    o.put(tree);
    offsets[catalog] = o.written();
    o.put(number(catalog) + " 0 obj\n<< /Type /Catalog\n   /Pages 1 0 R\n>>\nendobj\n");
    const size_t xref = o.written();
    std::string table = "xref\n0 " + number(next) + "\n0000000000 65535 f \n";
    char entry[32];
    for (uint32_t n = 1; n < next; ++n) {
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[n]);
        table += entry;
        if (table.size() >= 1 << 16) {
            o.put(table);
            table.clear();
        }
    }
    table += "trailer\n<< /Size " + number(next) + "\n   /Root " + number(catalog) + " 0 R\n";
    if (first.info)
        table += "   /Info " + number(renumbered[0][first.info]) + " 0 R\n";
    table += ">>\nstartxref\n" + number(xref) + "\n%%EOF\n";
    o.put(table);
    if (!o.flush() || o.failed())
        return (why = "the joined PDF could not be written", false);
    return true;
}

} // namespace qv::gdi
