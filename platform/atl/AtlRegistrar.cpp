#include "platform/atl/AtlRegistrar.h"

#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/Resource.h"
#include "platform/win/WinError.h"

#include <memory>
#include <string>
#include <vector>

namespace ATL {

namespace {

struct RegValue {
    bool present = false;
    bool isDword = false;
    std::u16string text;
    DWORD number = 0;
};

struct RegNode {
    std::u16string name;
    bool forceRemove = false;
    bool noRemove = false;
    bool deleteKey = false;
    RegValue value;
    std::vector<std::pair<std::u16string, RegValue>> namedValues;
    std::vector<std::unique_ptr<RegNode>> children;
};

// Tokens: words and braced ids, quoted texts, '{', '}', '='.
class Lexer {
public:
    explicit Lexer(std::u16string_view s) : m_s(s) {}
    bool Next(std::u16string& token, bool& quoted)
    {
        while (m_pos < m_s.size() && (m_s[m_pos] == u' ' || m_s[m_pos] == u'\t' || m_s[m_pos] == u'\r' ||
                                      m_s[m_pos] == u'\n' || m_s[m_pos] == 0xFEFF))
            ++m_pos;
        token.clear();
        quoted = false;
        if (m_pos >= m_s.size())
            return false;
        char16_t c = m_s[m_pos];
        if (c == u'\'') {
            quoted = true;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_s.size()) {
                    m_error = true;
                    return false;
                }
                if (m_s[m_pos] == u'\'') {
                    if (m_pos + 1 < m_s.size() && m_s[m_pos + 1] == u'\'') {
                        token.push_back(u'\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    return true;
                }
                token.push_back(m_s[m_pos++]);
            }
        }
        if (c == u'=' || c == u'}' || (c == u'{' && !LooksLikeGuid())) {
            token.push_back(c);
            ++m_pos;
            return true;
        }
        while (m_pos < m_s.size()) {
            c = m_s[m_pos];
            if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'=' || c == u'\'' ||
                (c == u'}' && !(token.size() && token[0] == u'{')) || (c == u'{' && !token.empty()))
                break;
            token.push_back(c);
            ++m_pos;
            if (c == u'}')
                break;
        }
        return true;
    }
    bool Error() const { return m_error; }

private:
    bool LooksLikeGuid() const { return m_pos + 37 < m_s.size() && m_s[m_pos + 37] == u'}'; }
    std::u16string_view m_s;
    size_t m_pos = 0;
    bool m_error = false;
};

class Parser {
public:
    explicit Parser(std::u16string_view s) : m_lex(s) { Advance(); }
    // Root keys and their trees; false on a syntax error.
    bool Parse(std::vector<std::pair<HKEY, std::unique_ptr<RegNode>>>& roots)
    {
        while (m_have) {
            HKEY root = m_quoted ? nullptr : RootOf(m_tok);
            if (!root)
                return false;
            Advance();
            auto node = std::make_unique<RegNode>();
            if (!Accept(u"{") || !ParseBody(*node))
                return false;
            roots.emplace_back(root, std::move(node));
        }
        return !m_lex.Error();
    }

private:
    void Advance() { m_have = m_lex.Next(m_tok, m_quoted); }
    bool Is(const char16_t* word) const { return m_have && !m_quoted && m_tok == word; }
    bool Accept(const char16_t* word)
    {
        if (!Is(word))
            return false;
        Advance();
        return true;
    }

    static HKEY RootOf(const std::u16string& t)
    {
        if (t == u"HKCR" || t == u"HKEY_CLASSES_ROOT")
            return HKEY_CLASSES_ROOT;
        if (t == u"HKCU" || t == u"HKEY_CURRENT_USER")
            return HKEY_CURRENT_USER;
        if (t == u"HKLM" || t == u"HKEY_LOCAL_MACHINE")
            return HKEY_LOCAL_MACHINE;
        return nullptr;
    }

    // s 'text' or d 'number'.
    bool ParseValue(RegValue& v)
    {
        if (!Is(u"s") && !Is(u"d"))
            return false;
        v.isDword = m_tok == u"d";
        Advance();
        if (!m_have || !m_quoted)
            return false;
        v.present = true;
        if (v.isDword) {
            DWORD n = 0;
            for (char16_t c : m_tok) {
                if (c < u'0' || c > u'9')
                    return false;
                n = n * 10 + DWORD(c - u'0');
            }
            v.number = n;
        } else {
            v.text = m_tok;
        }
        Advance();
        return true;
    }

    // After '{': entries up to and including the matching '}'.
    bool ParseBody(RegNode& parent)
    {
        for (;;) {
            if (!m_have)
                return false;
            if (Accept(u"}"))
                return true;
            if (Accept(u"val")) {
                if (!m_have)
                    return false;
                std::u16string name = m_tok;
                Advance();
                RegValue v;
                if (!Accept(u"=") || !ParseValue(v))
                    return false;
                parent.namedValues.emplace_back(std::move(name), std::move(v));
                continue;
            }
            auto node = std::make_unique<RegNode>();
            for (;;) {
                if (Accept(u"ForceRemove"))
                    node->forceRemove = true;
                else if (Accept(u"NoRemove"))
                    node->noRemove = true;
                else if (Accept(u"Delete"))
                    node->deleteKey = true;
                else
                    break;
            }
            if (!m_have || Is(u"{") || Is(u"}") || Is(u"="))
                return false;
            node->name = m_tok;
            Advance();
            if (Accept(u"=") && !ParseValue(node->value))
                return false;
            if (Accept(u"{") && !ParseBody(*node))
                return false;
            parent.children.push_back(std::move(node));
        }
    }

    Lexer m_lex;
    std::u16string m_tok;
    bool m_quoted = false;
    bool m_have = false;
};

std::u16string Expand(const std::u16string& text, const _ATL_REGMAP_ENTRY* map, bool& ok)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            out.push_back(text[i]);
            continue;
        }
        size_t end = text.find(u'%', i + 1);
        if (end == std::u16string::npos) {
            ok = false;
            return out;
        }
        std::u16string key = text.substr(i + 1, end - i - 1);
        i = end;
        if (key.empty()) {
            out.push_back(u'%');
            continue;
        }
        bool found = false;
        for (const _ATL_REGMAP_ENTRY* e = map; e && e->szKey; ++e) {
            if (key == e->szKey) {
                out += e->szData ? e->szData : u"";
                found = true;
                break;
            }
        }
        if (!found) {
            ok = false;
            return out;
        }
    }
    return out;
}

struct Applier {
    const _ATL_REGMAP_ENTRY* map;
    bool ok = true;

    LSTATUS SetValue(HKEY key, const std::u16string* name, const RegValue& v)
    {
        if (v.isDword)
            return RegSetValueExW(key, name ? name->c_str() : nullptr, 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&v.number), sizeof(DWORD));
        std::u16string text = Expand(v.text, map, ok);
        if (!ok)
            return ERROR_INVALID_DATA;
        return RegSetValueExW(key, name ? name->c_str() : nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              DWORD((text.size() + 1) * sizeof(char16_t)));
    }

    LSTATUS Register(HKEY parent, const RegNode& node)
    {
        std::u16string name = Expand(node.name, map, ok);
        if (!ok)
            return ERROR_INVALID_DATA;
        if (node.deleteKey) {
            RegDeleteTreeW(parent, name.c_str());
            return ERROR_SUCCESS;
        }
        if (node.forceRemove)
            RegDeleteTreeW(parent, name.c_str());
        HKEY key = nullptr;
        LSTATUS rc = RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (rc != ERROR_SUCCESS)
            return rc;
        if (node.value.present)
            rc = SetValue(key, nullptr, node.value);
        for (size_t i = 0; rc == ERROR_SUCCESS && i < node.namedValues.size(); ++i)
            rc = SetValue(key, &node.namedValues[i].first, node.namedValues[i].second);
        for (size_t i = 0; rc == ERROR_SUCCESS && i < node.children.size(); ++i)
            rc = Register(key, *node.children[i]);
        RegCloseKey(key);
        return rc;
    }

    void Unregister(HKEY parent, const RegNode& node)
    {
        std::u16string name = Expand(node.name, map, ok);
        if (!ok || node.deleteKey)
            return;
        if (!node.noRemove) {
            RegDeleteTreeW(parent, name.c_str());
            return;
        }
        HKEY key = nullptr;
        if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return;
        for (const auto& child : node.children)
            Unregister(key, *child);
        RegCloseKey(key);
    }
};

// Every %NAME% of the tree has a replacement.
bool Expandable(const RegNode& node, const _ATL_REGMAP_ENTRY* map)
{
    bool ok = true;
    Expand(node.name, map, ok);
    if (node.value.present && !node.value.isDword)
        Expand(node.value.text, map, ok);
    for (const auto& [name, value] : node.namedValues)
        if (!value.isDword)
            Expand(value.text, map, ok);
    for (const auto& child : node.children)
        ok = ok && Expandable(*child, map);
    return ok;
}

} // namespace

HRESULT AtlUpdateRegistryFromScript(std::u16string_view script, BOOL bRegister, const _ATL_REGMAP_ENTRY* map)
{
    std::vector<std::pair<HKEY, std::unique_ptr<RegNode>>> roots;
    Parser parser(script);
    if (!parser.Parse(roots))
        return E_FAIL;
    for (const auto& [root, node] : roots)
        if (!Expandable(*node, map))
            return E_FAIL;
    Applier applier{map};
    for (const auto& [root, node] : roots) {
        for (const auto& child : node->children) {
            if (bRegister) {
                LSTATUS rc = applier.Register(root, *child);
                if (!applier.ok)
                    return E_FAIL;
                if (rc != ERROR_SUCCESS)
                    return HRESULT_FROM_WIN32(DWORD(rc));
            } else {
                applier.Unregister(root, *child);
            }
        }
    }
    return S_OK;
}

HRESULT AtlUpdateRegistryFromResource(HMODULE module, UINT nResID, BOOL bRegister, const _ATL_REGMAP_ENTRY* map)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(nResID), u"REGISTRY");
    if (!found)
        return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    HGLOBAL loaded = LoadResource(module, found);
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    DWORD size = SizeofResource(module, found);
    if (!bytes)
        return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
    // UTF-8 to UTF-16.
    std::u16string script;
    for (DWORD i = 0; i < size;) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        char32_t cp = c;
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (extra) {
            cp = c & (0x3F >> extra);
            for (int k = 1; k <= extra && i + k < size; ++k)
                cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        }
        i += DWORD(extra + 1);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            script.push_back(char16_t(0xD800 + (cp >> 10)));
            script.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            script.push_back(char16_t(cp));
        }
    }
    char16_t path[4096] = {};
    if (!GetModuleFileNameW(module, path, 4096))
        return E_FAIL;
    std::vector<_ATL_REGMAP_ENTRY> entries;
    entries.push_back({u"MODULE", path});
    for (const _ATL_REGMAP_ENTRY* e = map; e && e->szKey; ++e)
        entries.push_back(*e);
    entries.push_back({nullptr, nullptr});
    return AtlUpdateRegistryFromScript(script, bRegister, entries.data());
}

} // namespace ATL
