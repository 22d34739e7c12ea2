#include "support/qvtool/commandbars/BarLayout.h"

#include <algorithm>

namespace qvtool {

namespace {

constexpr DWORD kLayoutMagic = 0x4C425651; // "QVBL"
constexpr DWORD kControlsMagic = 0x43425651; // "QVBC"
constexpr WORD kVersion = 1;
constexpr WORD kMaxText = 4096;
constexpr int kMaxDepth = 8;

class Writer {
public:
    void u8(BYTE v) { m_out.push_back(v); }
    void u16(WORD v)
    {
        u8(BYTE(v));
        u8(BYTE(v >> 8));
    }
    void u32(DWORD v)
    {
        u16(WORD(v));
        u16(WORD(v >> 16));
    }
    void text(const CString& s)
    {
        WORD n = WORD(std::min(s.GetLength(), int(kMaxText)));
        u16(n);
        for (int i = 0; i < n; ++i)
            u16(WORD(s[i]));
    }
    std::vector<BYTE> take() { return std::move(m_out); }

private:
    std::vector<BYTE> m_out;
};

class Reader {
public:
    explicit Reader(std::span<const BYTE> data) : m_data(data) {}
    BYTE u8()
    {
        if (m_pos >= m_data.size()) {
            m_bad = true;
            return 0;
        }
        return m_data[m_pos++];
    }
    WORD u16()
    {
        WORD lo = u8();
        return WORD(lo | (WORD(u8()) << 8));
    }
    DWORD u32()
    {
        DWORD lo = u16();
        return lo | (DWORD(u16()) << 16);
    }
    CString text()
    {
        WORD n = u16();
        if (n > kMaxText || size_t(n) * 2 > remaining()) {
            m_bad = true;
            return CString();
        }
        CString s;
        for (WORD i = 0; i < n; ++i)
            s += char16_t(u16());
        return s;
    }
    // A count of records of at least minSize bytes each must fit in what is left.
    bool countFits(size_t count, size_t minSize)
    {
        if (count > remaining() / minSize) {
            m_bad = true;
            return false;
        }
        return true;
    }
    size_t remaining() const { return m_data.size() - m_pos; }
    bool bad() const { return m_bad; }
    bool atEnd() const { return m_pos == m_data.size(); }

private:
    std::span<const BYTE> m_data;
    size_t m_pos = 0;
    bool m_bad = false;
};

constexpr size_t kMinControlSize = 1 + 4 + 4 + 4 + 1 + 1 + 1 + 2 + 4 + 4 + 2 + 1;

void WriteControls(Writer& w, const std::vector<StoredControl>& controls, int depth)
{
    w.u16(WORD(controls.size()));
    for (const StoredControl& c : controls) {
        w.u8(c.type);
        w.u32(DWORD(c.id));
        w.u32(c.flags);
        w.u32(c.hideFlags);
        w.u8(c.style);
        w.u8(c.beginGroup);
        w.u8(c.captionSet);
        w.text(c.caption);
        w.u32(DWORD(c.width));
        w.u32(DWORD(c.iconId));
        w.text(c.parameter);
        bool popup = c.hasPopup && depth < kMaxDepth;
        w.u8(popup ? 1 : 0);
        if (popup)
            WriteControls(w, c.popup, depth + 1);
    }
}

bool ReadControls(Reader& r, std::vector<StoredControl>& controls, int depth)
{
    WORD count = r.u16();
    if (r.bad() || !r.countFits(count, kMinControlSize))
        return false;
    controls.resize(count);
    for (StoredControl& c : controls) {
        c.type = r.u8();
        c.id = int(r.u32());
        c.flags = r.u32();
        c.hideFlags = r.u32();
        c.style = r.u8();
        c.beginGroup = r.u8();
        c.captionSet = r.u8();
        c.caption = r.text();
        c.width = int(r.u32());
        c.iconId = int(r.u32());
        c.parameter = r.text();
        BYTE popup = r.u8();
        if (r.bad() || c.type == 0 || c.type > 10 || popup > 1 || c.style > 5 || c.beginGroup > 1 || c.captionSet > 1)
            return false;
        c.hasPopup = popup != 0;
        if (c.hasPopup && (depth >= kMaxDepth || !ReadControls(r, c.popup, depth + 1)))
            return false;
    }
    return !r.bad();
}

} // namespace

std::vector<BYTE> EncodeLayout(const std::vector<StoredBar>& bars)
{
    Writer w;
    w.u32(kLayoutMagic);
    w.u16(kVersion);
    w.u16(WORD(bars.size()));
    for (const StoredBar& b : bars) {
        w.u32(b.id);
        w.text(b.title);
        w.u8(b.position);
        w.u8(b.visible);
        w.u8(b.kind);
        w.u32(b.flags);
    }
    return w.take();
}

std::optional<std::vector<StoredBar>> DecodeLayout(std::span<const BYTE> data)
{
    Reader r(data);
    if (r.u32() != kLayoutMagic || r.u16() != kVersion)
        return std::nullopt;
    WORD count = r.u16();
    if (r.bad() || !r.countFits(count, 4 + 2 + 1 + 1 + 1 + 4))
        return std::nullopt;
    std::vector<StoredBar> bars(count);
    for (StoredBar& b : bars) {
        b.id = r.u32();
        b.title = r.text();
        b.position = r.u8();
        b.visible = r.u8();
        b.kind = r.u8();
        b.flags = r.u32();
        if (r.bad() || b.position > 4 || b.visible > 1 || b.kind > 3)
            return std::nullopt;
    }
    if (!r.atEnd())
        return std::nullopt;
    return bars;
}

std::vector<BYTE> EncodeControls(const std::vector<StoredBarControls>& bars)
{
    Writer w;
    w.u32(kControlsMagic);
    w.u16(kVersion);
    w.u16(WORD(bars.size()));
    for (const StoredBarControls& b : bars) {
        w.u32(b.barId);
        WriteControls(w, b.controls, 0);
    }
    return w.take();
}

std::optional<std::vector<StoredBarControls>> DecodeControls(std::span<const BYTE> data)
{
    Reader r(data);
    if (r.u32() != kControlsMagic || r.u16() != kVersion)
        return std::nullopt;
    WORD count = r.u16();
    if (r.bad() || !r.countFits(count, 4 + 2))
        return std::nullopt;
    std::vector<StoredBarControls> bars(count);
    for (StoredBarControls& b : bars) {
        b.barId = r.u32();
        if (r.bad() || !ReadControls(r, b.controls, 0))
            return std::nullopt;
    }
    if (!r.atEnd())
        return std::nullopt;
    return bars;
}

} // namespace qvtool
