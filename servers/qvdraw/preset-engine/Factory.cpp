#include "servers/qvdraw/preset-engine/Factory.h"

#include "platform/win/Resource.h"
#include "servers/qvdraw/preset-engine/V11Shape.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace qvo::shp::imp {

namespace {

class IMP_buff final : public arg::I_buff {
public:
    IMP_buff(const void* bytes, UINT32 length) : m_bytes(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + length) {}
    UINT32 size() const override { return UINT32(m_bytes.size()); }
    const void* data() const override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    void* data() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    arg::I_buff* clone() const override { return m_bytes.empty() ? nullptr : new IMP_buff(m_bytes.data(), size()); }
    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

private:
    std::vector<BYTE> m_bytes;
    LONG m_refs = 0;
};

std::string utf8(const std::u16string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

class IMP_kr_rsrc_loc : public O_entity_root, public I_rsrc_loc {
public:
    explicit IMP_kr_rsrc_loc(HMODULE module) : m_module(module) {}
    ref<arg::I_buff> locate(const char16_t* name) override
    {
        if (!m_key) {
            m_key = read(u"000");
            if (!m_key)
                return {};
        }
        ref<arg::I_buff> entry = read(name ? name : u"");
        if (!entry)
            return {};
        apply_key(static_cast<BYTE*>(entry->data()), entry->size(), static_cast<const BYTE*>(m_key->data()),
                  m_key->size());
        return entry;
    }

private:
    ref<arg::I_buff> read(const char16_t* name) const
    {
        const std::u16string res = u"S" + std::u16string(name);
        HRSRC found = FindResourceW(m_module, res.c_str(), u"SCRIPTS");
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(m_module, found);
        const void* bytes = loaded ? LockResource(loaded) : nullptr;
        const DWORD size = SizeofResource(m_module, found);
        if (!bytes || size == 0)
            return {};
        return create_owned_buff(bytes, size);
    }

    HMODULE m_module;
    ref<arg::I_buff> m_key;
};

class IMP_file_rsrc_loc : public O_entity_root, public I_rsrc_loc {
public:
    explicit IMP_file_rsrc_loc(std::u16string folder) : m_folder(std::move(folder)) {}
    ref<arg::I_buff> locate(const char16_t* name) override
    {
        std::ifstream in(utf8(m_folder + (name ? name : u"") + u".txt"), std::ios::binary);
        if (!in)
            return {};
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return {};
        return create_owned_buff(bytes.data(), UINT32(bytes.size()));
    }

private:
    std::u16string m_folder;
};

struct shape_row {
    INT32 number;
    const char* name;
};

// Shape-type numbers and the definition each is drawn from.
constexpr shape_row kRows[] = {
    {1, "001"},   {4, "004"},   {5, "007"},   {6, "008"},   {7, "002"},   {8, "003"},   {9, "010"},   {10, "006"},
    {11, "011"},  {12, "091"},  {13, "032"},  {14, "032"},  {15, "050"},  {16, "014"},  {17, "105"},  {18, "093"},
    {20, "138"},  {21, "027"},  {22, "013"},  {23, "018"},  {32, "139"},  {33, "140"},  {34, "141"},  {35, "142"},
    {36, "143"},  {37, "144"},  {38, "145"},  {39, "146"},  {40, "147"},  {41, "117"},  {42, "118"},  {43, "119"},
    {44, "113"},  {45, "114"},  {46, "115"},  {47, "109"},  {48, "110"},  {49, "111"},  {50, "121"},  {51, "122"},
    {52, "123"},  {53, "097"},  {54, "096"},  {55, "051"},  {56, "050"},  {57, "019"},  {58, "092"},  {59, "093"},
    {60, "095"},  {61, "104"},  {62, "105"},  {63, "106"},  {64, "102"},  {65, "016"},  {66, "033"},  {67, "035"},
    {68, "034"},  {69, "036"},  {70, "037"},  {71, "088"},  {72, "089"},  {73, "136"},  {74, "021"},  {75, "001"},
    {76, "038"},  {77, "053"},  {78, "052"},  {79, "054"},  {80, "055"},  {81, "056"},  {82, "057"},  {83, "058"},
    {84, "015"},  {85, "028"},  {86, "029"},  {87, "030"},  {88, "031"},  {89, "042"},  {90, "043"},  {91, "040"},
    {92, "094"},  {93, "048"},  {94, "049"},  {95, "020"},  {96, "017"},  {97, "100"},  {98, "101"},  {99, "001"},
    {101, "041"}, {102, "044"}, {103, "045"}, {104, "046"}, {105, "047"}, {106, "107"}, {107, "099"}, {108, "098"},
    {109, "060"}, {110, "062"}, {111, "063"}, {112, "064"}, {113, "065"}, {114, "066"}, {115, "067"}, {116, "068"},
    {117, "069"}, {118, "070"}, {119, "071"}, {120, "072"}, {121, "074"}, {122, "075"}, {123, "076"}, {124, "077"},
    {125, "078"}, {126, "079"}, {127, "080"}, {128, "081"}, {129, "137"}, {130, "082"}, {131, "084"}, {132, "085"},
    {133, "086"}, {134, "087"}, {135, "083"}, {176, "061"}, {177, "073"}, {178, "116"}, {179, "112"}, {180, "108"},
    {181, "120"}, {182, "039"}, {183, "022"}, {184, "023"}, {185, "025"}, {186, "026"}, {187, "090"}, {188, "103"},
    {189, "125"}, {190, "124"}, {191, "126"}, {192, "127"}, {193, "129"}, {194, "128"}, {195, "131"}, {196, "130"},
    {197, "133"}, {198, "132"}, {199, "134"}, {200, "135"}, {201, "001"}, {202, "001"},
};
static_assert(std::size(kRows) == 150);

struct table_row {
    INT32 number;
    const char* name;
    TPtr<I_ideal> cached;
};

// The process-wide table, sorted once (stable) by number.
std::vector<table_row>& shape_table()
{
    static std::vector<table_row> table = [] {
        std::vector<table_row> t;
        for (const shape_row& r : kRows)
            t.push_back({r.number, r.name, {}});
        std::stable_sort(t.begin(), t.end(), [](const table_row& a, const table_row& b) { return a.number < b.number; });
        return t;
    }();
    return table;
}

class C_factory : public O_entity_root, public I_factory {
public:
    explicit C_factory(TPtr<I_rsrc_loc> loc) : m_loc(std::move(loc)) {}
    TPtr<I_ideal> get(INT32 n) override
    {
        std::vector<table_row>& t = shape_table();
        auto it = std::lower_bound(t.begin(), t.end(), n, [](const table_row& r, INT32 v) { return r.number < v; });
        if (it == t.end() || it->number != n)
            return n == 1 ? TPtr<I_ideal>() : get(1);
        if (!it->cached && m_loc) {
            std::u16string name;
            for (const char* p = it->name; *p; ++p)
                name.push_back(char16_t(*p));
            ref<arg::I_buff> text = m_loc->locate(name.c_str());
            if (text && text->data()) {
                try {
                    it->cached = v11::parse_shape(
                        std::string_view(static_cast<const char*>(text->data()), text->size()));
                } catch (const parse_exception&) {
                }
            }
        }
        return it->cached ? it->cached->clone() : TPtr<I_ideal>();
    }

private:
    TPtr<I_rsrc_loc> m_loc;
};

} // namespace

ref<arg::I_buff> create_owned_buff(const void* bytes, UINT32 length)
{
    return ref<arg::I_buff>(new IMP_buff(bytes, length));
}

void apply_key(BYTE* bytes, size_t length, const BYTE* key, size_t key_length)
{
    if (!bytes || !key || key_length == 0)
        return;
    // The key repeats over longer entries; the position keeps equal bytes apart.
    for (size_t i = 0; i < length; ++i)
        bytes[i] = BYTE(bytes[i] ^ key[i % key_length] ^ BYTE(i * 157 + 11));
}

TPtr<I_rsrc_loc> create_rsrc_loc(void* module)
{
    return TPtr<I_rsrc_loc>(new FINAL_entity<IMP_kr_rsrc_loc>(static_cast<HMODULE>(module)));
}

TPtr<I_rsrc_loc> create_file_rsrc_loc(const std::u16string& folder)
{
    return TPtr<I_rsrc_loc>(new FINAL_entity<IMP_file_rsrc_loc>(folder));
}

TPtr<I_factory> create_factory(TPtr<I_rsrc_loc> locator)
{
    return TPtr<I_factory>(new FINAL_entity<C_factory>(std::move(locator)));
}

const char* definition_name(INT32 n)
{
    for (const shape_row& r : kRows)
        if (r.number == n)
            return r.name;
    return nullptr;
}

} // namespace qvo::shp::imp
