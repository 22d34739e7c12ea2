// Helpers of the language resource tests: resource bytes, the ids a menu or dialog template
// holds, and the id table.
#pragma once

#include "platform/win/Resource.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace langrestest {

struct Bytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
    bool found() const { return data != nullptr; }
};

inline Bytes Resource(HMODULE module, LPCWSTR type, LPCWSTR name)
{
    HRSRC r = FindResourceW(module, name, type);
    if (!r)
        return {};
    return {static_cast<const BYTE*>(LockResource(LoadResource(module, r))), SizeofResource(module, r)};
}

// UTF-16 text of a resource, without its byte-order mark when it has one.
inline std::u16string Text(const Bytes& b, bool* hadMark = nullptr)
{
    std::u16string out;
    for (DWORD i = 0; i + 1 < b.size; i += 2)
        out += char16_t(b.data[i] | (b.data[i + 1] << 8));
    const bool mark = !out.empty() && out[0] == 0xFEFF;
    if (hadMark)
        *hadMark = mark;
    return mark ? out.substr(1) : out;
}

class Reader {
public:
    explicit Reader(const Bytes& b) : m_b(b) {}
    WORD U16()
    {
        if (m_at + 2 > m_b.size) {
            m_bad = true;
            return 0;
        }
        WORD v = WORD(m_b.data[m_at] | (m_b.data[m_at + 1] << 8));
        m_at += 2;
        return v;
    }
    DWORD U32() { return U16() | (DWORD(U16()) << 16); }
    std::u16string Sz()
    {
        std::u16string s;
        while (!m_bad)
            if (char16_t c = U16())
                s += c;
            else
                break;
        return s;
    }
    void SzOrOrd()
    {
        if (Peek() == 0xFFFF) {
            U16();
            U16();
        } else {
            Sz();
        }
    }
    WORD Peek() const { return m_at + 2 <= m_b.size ? WORD(m_b.data[m_at] | (m_b.data[m_at + 1] << 8)) : 0; }
    void Skip(size_t n) { m_at + n <= m_b.size ? void(m_at += n) : void(m_bad = true); }
    void Align4() { m_at = (m_at + 3) & ~size_t(3); }
    bool Bad() const { return m_bad; }

private:
    Bytes m_b;
    size_t m_at = 0;
    bool m_bad = false;
};

// Command ids of every item of a menu template, in its order; empty when it is damaged.
inline std::vector<int> MenuItems(const Bytes& b)
{
    Reader r(b);
    std::vector<int> ids;
    if (r.U16() != 0)
        return {};
    r.Skip(r.U16());
    std::function<bool(int)> list = [&](int depth) {
        for (;;) {
            const WORD flags = r.U16();
            if (!(flags & 0x10))
                ids.push_back(r.U16());
            r.Sz();
            if ((flags & 0x10) && (depth > 16 || !list(depth + 1)))
                return false;
            if (r.Bad())
                return false;
            if (flags & 0x80)
                return true;
        }
    };
    return list(0) ? ids : std::vector<int>();
}

// Control ids of a DLGTEMPLATEEX; empty when it is damaged.
inline std::vector<int> DialogControls(const Bytes& b)
{
    Reader r(b);
    std::vector<int> ids;
    if (r.U16() != 1 || r.U16() != 0xFFFF)
        return {};
    r.Skip(8);
    const DWORD style = r.U32();
    const WORD count = r.U16();
    r.Skip(8);
    r.SzOrOrd(); // menu
    r.SzOrOrd(); // class
    r.Sz();      // caption
    if (style & 0x40) { // DS_SETFONT
        r.Skip(6);
        r.Sz();
    }
    for (WORD i = 0; i < count && !r.Bad(); ++i) {
        r.Align4();
        r.Skip(20);
        ids.push_back(int(r.U32()));
        r.SzOrOrd();
        r.SzOrOrd();
        r.Skip(r.U16());
    }
    return r.Bad() ? std::vector<int>() : ids;
}

// A control of a dialog template: its id, style and place in dialog units.
struct DialogItem {
    int id = 0;
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

inline std::vector<DialogItem> DialogItems(const Bytes& b)
{
    Reader r(b);
    std::vector<DialogItem> items;
    if (r.U16() != 1 || r.U16() != 0xFFFF)
        return {};
    r.Skip(8);
    const DWORD style = r.U32();
    const WORD count = r.U16();
    r.Skip(8);
    r.SzOrOrd(); // menu
    r.SzOrOrd(); // class
    r.Sz();      // caption
    if (style & 0x40) { // DS_SETFONT
        r.Skip(6);
        r.Sz();
    }
    for (WORD i = 0; i < count && !r.Bad(); ++i) {
        r.Align4();
        DialogItem item;
        r.Skip(8); // help id, extended style
        item.style = r.U32();
        item.x = short(r.U16());
        item.y = short(r.U16());
        item.cx = short(r.U16());
        item.cy = short(r.U16());
        item.id = int(r.U32());
        r.SzOrOrd();
        r.SzOrOrd();
        r.Skip(r.U16());
        items.push_back(item);
    }
    return r.Bad() ? std::vector<DialogItem>() : items;
}

// One row of ids.tsv.
struct IdRow {
    std::string module, type, id, parent, where, role;
};

inline std::vector<IdRow> ReadIds(const std::string& path)
{
    std::vector<IdRow> rows;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, '\t'))
            f.push_back(field);
        f.resize(6);
        rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return rows;
}

// Runs a command; its exit status, with its output in `out`.
inline int Run(const std::string& command, std::string* out = nullptr)
{
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    char buf[512];
    size_t n;
    std::string text;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    if (out)
        *out = text;
    return ::pclose(p);
}

} // namespace langrestest
