#include "platform/win/RegistryStore.h"

#include "platform/win/RegistryFile.h"

#include <charconv>
#include <set>
#include <string_view>

namespace qvreg {

RegKeyNode* RegKeyNode::findSubkey(std::u16string_view key) const
{
    auto it = subkeys.find(FoldCase(key));
    return it == subkeys.end() ? nullptr : it->second.get();
}

RegValue* RegKeyNode::findValue(std::u16string_view key)
{
    std::u16string folded = FoldCase(key);
    for (RegValue& v : values)
        if (v.name.size() == key.size() && FoldCase(v.name) == folded)
            return &v;
    return nullptr;
}

const RegValue* RegKeyNode::findValue(std::u16string_view key) const
{
    return const_cast<RegKeyNode*>(this)->findValue(key);
}

namespace {

constexpr std::string_view kMagic = "QVREG";
constexpr char kHex[] = "0123456789abcdef";

bool mustEscape(char16_t c)
{
    return c <= 0x20 || c == u'%' || c == u'\\' || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF);
}

void appendEscaped(std::string& out, std::u16string_view name)
{
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !mustEscape(name[i]))
            continue;
        out += ToUtf8(name.substr(start, i - start));
        if (i < name.size()) {
            char16_t c = name[i];
            out += '%';
            for (int shift = 12; shift >= 0; shift -= 4)
                out += "0123456789ABCDEF"[(c >> shift) & 0xF];
        }
        start = i + 1;
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool unescape(std::string_view text, std::u16string& out)
{
    out.clear();
    size_t start = 0;
    std::u16string piece;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '%')
            continue;
        if (!FromUtf8(text.substr(start, i - start), piece))
            return false;
        for (char16_t c : piece)
            if (mustEscape(c))
                return false; // written escaped, never raw
        out += piece;
        if (i == text.size())
            break;
        if (text.size() - i < 5)
            return false;
        unsigned v = 0;
        for (size_t k = 1; k <= 4; ++k) {
            int d = hexDigit(text[i + k]);
            if (d < 0)
                return false;
            v = (v << 4) | static_cast<unsigned>(d);
        }
        out += static_cast<char16_t>(v);
        i += 4;
        start = i + 1;
    }
    return true;
}

template <typename T>
bool parseNumber(std::string_view text, T& out)
{
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return false;
    auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Splits on single blanks; an empty field (two blanks in a row) is kept as empty.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        size_t sp = line.find(' ', start);
        out.push_back(line.substr(start, sp == std::string_view::npos ? std::string_view::npos : sp - start));
        if (sp == std::string_view::npos)
            return out;
        start = sp + 1;
    }
}

bool validKeyName(std::u16string_view name)
{
    return !name.empty() && name.size() <= kMaxKeyNameLength && name.find(u'\\') == std::u16string_view::npos;
}

struct Parser {
    RegTree& tree;
    StoreParseResult result;
    std::set<uint64_t> ids;

    bool fail(size_t line, std::string reason)
    {
        result.ok = false;
        result.line = line;
        result.reason = std::move(reason);
        return false;
    }

    bool header(std::string_view line)
    {
        auto f = fields(line);
        if (f.size() != 4 || f[0] != kMagic || f[1] != "1")
            return fail(1, "not a registry store (bad header)");
        if (f[2].size() != 16)
            return fail(1, "bad nonce");
        for (char c : f[2])
            if (hexDigit(c) < 0)
                return fail(1, "bad nonce");
        if (!parseNumber(f[3], tree.nextId) || tree.nextId == 0)
            return fail(1, "bad next id");
        tree.nonce = std::string(f[2]);
        return true;
    }

    bool key(size_t lineNo, std::string_view line, bool first, RegKeyNode*& current)
    {
        auto f = fields(line);
        uint64_t id = 0, lastWrite = 0;
        if (f.size() != 4 || !parseNumber(f[2], lastWrite) || (f[1] != "0" && !parseNumber(f[1], id)))
            return fail(lineNo, "bad key record");
        std::string_view path = f[3];
        if (path.empty() || path[0] != '\\')
            return fail(lineNo, "key path must begin with a backslash");
        if (first) {
            if (path != "\\" || id != 0)
                return fail(lineNo, "the root key must come first");
            tree.root.lastWrite = lastWrite;
            current = &tree.root;
            return true;
        }
        if (path == "\\" || id == 0)
            return fail(lineNo, "root key repeated");
        if (id >= tree.nextId || !ids.insert(id).second)
            return fail(lineNo, "key id repeated or beyond the next id");
        RegKeyNode* node = &tree.root;
        size_t depth = 0;
        size_t pos = 1;
        std::u16string name;
        for (;;) {
            size_t next = path.find('\\', pos);
            std::string_view part = path.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
            if (!unescape(part, name) || !validKeyName(name))
                return fail(lineNo, "bad key name");
            if (++depth > kMaxKeyDepth)
                return fail(lineNo, "keys nested too deep");
            if (next == std::string_view::npos) {
                std::u16string folded = FoldCase(name);
                if (node->subkeys.count(folded))
                    return fail(lineNo, "key repeated");
                auto child = std::make_unique<RegKeyNode>();
                child->name = name;
                child->id = id;
                child->lastWrite = lastWrite;
                child->parent = node;
                current = child.get();
                node->subkeys.emplace(std::move(folded), std::move(child));
                return true;
            }
            node = node->findSubkey(name);
            if (!node)
                return fail(lineNo, "key before its parent");
            pos = next + 1;
        }
    }

    bool value(size_t lineNo, std::string_view line, RegKeyNode* current)
    {
        auto f = fields(line);
        RegValue v;
        if (f.size() != 4 || !parseNumber(f[1], v.type) || f[2].empty() || f[2][0] != ':' || f[3].empty() ||
            f[3][0] != ':')
            return fail(lineNo, "bad value record");
        if (!unescape(f[2].substr(1), v.name) || v.name.size() > kMaxValueNameLength)
            return fail(lineNo, "bad value name");
        std::string_view hex = f[3].substr(1);
        if (hex.size() % 2 != 0)
            return fail(lineNo, "odd number of hexadecimal digits");
        v.data.reserve(hex.size() / 2);
        for (size_t i = 0; i < hex.size(); i += 2) {
            int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0)
                return fail(lineNo, "bad hexadecimal digit");
            v.data.push_back(static_cast<BYTE>(hi << 4 | lo));
        }
        if (current->findValue(v.name))
            return fail(lineNo, "value repeated");
        current->values.push_back(std::move(v));
        return true;
    }
};

} // namespace

StoreParseResult ParseRegistryStore(std::span<const BYTE> bytes, RegTree& tree)
{
    tree.root.subkeys.clear();
    tree.root.values.clear();
    tree.root.lastWrite = 0;
    tree.nextId = 1;
    tree.nonce.clear();
    Parser p{tree, {}, {}};
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.empty() || text.back() != '\n') {
        p.fail(0, "file truncated (no final line end)");
        return p.result;
    }
    size_t lineNo = 0;
    size_t records = 0;
    bool ended = false;
    RegKeyNode* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (ended) {
            p.fail(lineNo, "data after the END line");
            return p.result;
        }
        bool ok;
        if (lineNo == 1) {
            ok = p.header(line);
        } else if (line.starts_with("K ")) {
            ok = p.key(lineNo, line, current == nullptr, current);
            ++records;
        } else if (line.starts_with("V ")) {
            ok = current ? p.value(lineNo, line, current) : p.fail(lineNo, "value before any key");
            ++records;
        } else if (line.starts_with("END ")) {
            size_t count = 0;
            ok = parseNumber(line.substr(4), count) && count == records
                     ? true
                     : p.fail(lineNo, "record count does not match the END line");
            ended = true;
        } else {
            ok = p.fail(lineNo, "unknown record");
        }
        if (!ok)
            return p.result;
    }
    if (!ended)
        p.fail(lineNo, "file truncated (no END line)");
    else if (!current)
        p.fail(lineNo, "no root key");
    return p.result;
}

std::string RegistryStoreNonce(std::span<const BYTE> head)
{
    std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    size_t nl = text.find('\n');
    if (nl == std::string_view::npos)
        return {};
    auto f = fields(text.substr(0, nl));
    if (f.size() != 4 || f[0] != kMagic || f[1] != "1" || f[2].size() != 16)
        return {};
    return std::string(f[2]);
}

std::string SerializeRegistryStore(const RegTree& tree)
{
    std::string out;
    out += kMagic;
    out += " 1 " + tree.nonce + " " + std::to_string(tree.nextId) + "\n";
    size_t records = 0;
    // Depth first without recursion: each entry is a key and the path that leads to it.
    std::vector<std::pair<const RegKeyNode*, std::string>> stack;
    stack.emplace_back(&tree.root, "");
    while (!stack.empty()) {
        auto [node, path] = std::move(stack.back());
        stack.pop_back();
        out += "K " + std::to_string(node->id) + " " + std::to_string(node->lastWrite) + " ";
        out += path.empty() ? "\\" : path;
        out += '\n';
        ++records;
        for (const RegValue& v : node->values) {
            out += "V " + std::to_string(v.type) + " :";
            appendEscaped(out, v.name);
            out += " :";
            for (BYTE b : v.data) {
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            }
            out += '\n';
            ++records;
        }
        for (auto it = node->subkeys.rbegin(); it != node->subkeys.rend(); ++it) {
            std::string childPath = path + "\\";
            appendEscaped(childPath, it->second->name);
            stack.emplace_back(it->second.get(), std::move(childPath));
        }
    }
    out += "END " + std::to_string(records) + "\n";
    return out;
}

} // namespace qvreg
