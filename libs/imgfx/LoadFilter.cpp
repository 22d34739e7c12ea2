/*
 * Recognises a filter file by its content, not its file name, and reads it into the caller's
 * _filter_data. load_filter loads the whole file into memory, and load_filter_bytes picks one of
 * three readers by the first bytes: %RGB, Category or MZ. The readers write straight into the
 * record as they go, so fields the file does not supply keep their earlier contents, and a result
 * of 0 can leave the record partly filled.
 */
#include "libs/imgfx/LoadFilter.h"

#include "libs/imgfx/FilterRecord.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool starts_with(std::span<const uint8_t> bytes, std::string_view prefix, size_t at = 0)
{
    // Testing at first keeps the unsigned subtraction from wrapping when the file is shorter than
    // the offset.
    return at <= bytes.size() && bytes.size() - at >= prefix.size() &&
           std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// Copies text into a zero-terminated slot, cut to fit.
void set_text(char* slot, size_t size, std::string_view text)
{
    // size must be at least 1. A slot of 80 takes 79 characters and the zero; bytes after the zero
    // are left alone.
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // An empty view may carry a null data pointer, which memcpy must not be given.
    if (n > 0)
        std::memcpy(slot, text.data(), n);
    slot[n] = '\0';
}

// Leading white space, an optional sign and digits; 0 without digits. Wraps like the
// 32-bit reader filters were written for.
int32_t decimal(std::string_view s)
{
    size_t p = 0;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\r' || s[p] == '\n' || s[p] == '\v' || s[p] == '\f'))
        ++p;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-'))
        negative = s[p++] == '-';
    // Unsigned arithmetic gives the wrap a defined result: 4294967295 reads as -1. Reading stops
    // at the first other character, so "3]" gives 3.
    uint32_t value = 0;
    while (p < s.size() && s[p] >= '0' && s[p] <= '9')
        value = value * 10u + uint32_t(s[p++] - '0');
    return int32_t(negative ? 0u - value : value);
}

int32_t read_text_file(std::span<const uint8_t> bytes, _filter_data& data)
{
    // Cleared first so that just the controls with a val line in this file end up marked; the
    // values themselves are not cleared.
    std::memset(data.ctl_used, 0, sizeof data.ctl_used);
    std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t p = 0;
    while (p < all.size()) {
        size_t end = all.find_first_of("\r\n", p);
        if (end == std::string_view::npos)
            end = all.size();
        std::string_view line = all.substr(p, end - p);
        p = end;
        // Skipping the whole run makes a CR LF pair one line end and drops empty lines.
        while (p < all.size() && (all[p] == '\r' || all[p] == '\n'))
            ++p;

        size_t k = line.find_first_not_of("\t\r\n ");
        if (k == std::string_view::npos)
            continue;
        line.remove_prefix(k);
        // The key ends at the first space or colon, and the run of both after it is skipped:
        // "val[3]: 120" splits into val[3] and 120. Later colons, such as those of a conditional,
        // stay in the value.
        size_t key_end = line.find_first_of(" :");
        std::string_view key = line.substr(0, key_end);
        std::string_view value;
        if (key_end != std::string_view::npos) {
            size_t v = line.find_first_not_of(" :", key_end);
            value = v == std::string_view::npos ? std::string_view() : line.substr(v);
        }
        if (key == "Category") {
            set_text(data.category, sizeof data.category, value);
        } else if (key == "Copyright") {
            set_text(data.copyright, sizeof data.copyright, value);
        } else if (key == "Author") {
            set_text(data.author, sizeof data.author, value);
        } else if (key.size() == 1 && std::string_view("RGBA").find(key[0]) != std::string_view::npos) {
            // R, G, B and A select formula slots 0 to 3. A repeated key overwrites the earlier
            // text.
            size_t z = std::string_view("RGBA").find(key[0]);
            set_text(data.formula[z], sizeof data.formula[z], value);
        } else if (key.substr(0, 3) == "val") {
            // A plain val without a bracket sets control 0.
            int32_t n = 0;
            size_t open = key.find('[');
            if (open != std::string_view::npos) {
                size_t q = open;
                while (q < key.size() && (key[q] == '[' || key[q] == ' '))
                    ++q;
                n = decimal(key.substr(q));
            }
            // Only eight controls exist; other numbers are ignored.
            if (n >= 0 && n < 8) {
                data.val[n] = decimal(value);
                data.ctl_used[n] = 1;
            }
        }
    }
    return 1;
}

// Expects a header line, eight value lines and four formulas, each closed by an empty line. The
// result is 1 only when the fourth formula has its empty line too; whatever was read before an
// early end stays in data. ctl_used is not touched.
int32_t read_afs_file(std::span<const uint8_t> bytes, _filter_data& data)
{
    // Lines end with a carriage return; a line feed after it, or alone, counts as the same end.
    std::string text;
    text.reserve(bytes.size());
    for (size_t k = 0; k < bytes.size(); ++k) {
        char ch = char(bytes[k]);
        if (ch == '\n') {
            if (k > 0 && bytes[k - 1] == '\r')
                continue;
            ch = '\r';
        }
        text.push_back(ch);
    }
    size_t p = text.find('\r');
    if (p == std::string::npos)
        return 0;
    ++p;
    for (int n = 0; n < 8; ++n) {
        size_t end = text.find('\r', p);
        if (end == std::string::npos)
            return 0;
        data.val[n] = decimal(std::string_view(text).substr(p, end - p));
        p = end + 1;
    }
    for (int z = 0; z < 4; ++z) {
        std::string expr;
        // A formula may span lines, which are joined with nothing between them: "r+" and "g" give
        // r+g. Two returns in a row end it, which is why line ends were first reduced to one
        // character.
        for (;;) {
            size_t end = text.find('\r', p);
            if (end == std::string::npos) {
                // The text ended inside a line: the partial formula is kept, but the result is 0.
                expr.append(text, p, std::string::npos);
                set_text(data.formula[z], sizeof data.formula[z], expr);
                return 0;
            }
            expr.append(text, p, end - p);
            p = end + 1;
            if (p < text.size() && text[p] == '\r') {
                ++p;
                break;
            }
            // The text ended after a single return, so there is no empty line to close this
            // formula.
            if (p >= text.size()) {
                set_text(data.formula[z], sizeof data.formula[z], expr);
                return 0;
            }
        }
        set_text(data.formula[z], sizeof data.formula[z], expr);
    }
    return 1;
}

// Byte offsets from the start of the plug-in file.
struct PluginLayout {
    size_t values, used, category, copyright, author, map_labels, expressions;
};

// Copies a text field of the file into a slot, cut to fit; record bytes the file has no data
// for keep what they held.
void copy_field(std::span<const uint8_t> bytes, size_t at, size_t field, char* slot, size_t size)
{
    if (at >= bytes.size())
        return;
    size_t avail = bytes.size() - at < field ? bytes.size() - at : field;
    const char* src = reinterpret_cast<const char*>(bytes.data() + at);
    size_t len = strnlen(src, avail);
    // A full 256-byte field without a zero also takes this branch, as the slots hold only 60 or 80
    // bytes; it is cut and terminated.
    if (len < avail || len >= size - 1) {
        set_text(slot, size, std::string_view(src, len));
        return;
    }
    std::memcpy(slot, src, len); // the file ends inside the text
}

int32_t read_plugin(std::span<const uint8_t> bytes, const PluginLayout& l, _filter_data& data)
{
    // Entries lie four bytes apart and only the first byte of each is used, so a value is 0 to
    // 255. Each byte is checked against the end of the file separately, and a short file still
    // gives a result of 1.
    for (size_t n = 0; n < 8; ++n) {
        if (l.values + 4 * n < bytes.size())
            data.val[n] = bytes[l.values + 4 * n];
        if (l.used + 4 * n < bytes.size())
            data.ctl_used[n] = bytes[l.used + 4 * n] != 0;
    }
    copy_field(bytes, l.category, 256, data.category, sizeof data.category);
    copy_field(bytes, l.copyright, 256, data.copyright, sizeof data.copyright);
    copy_field(bytes, l.author, 256, data.author, sizeof data.author);
    for (size_t k = 0; k < 4; ++k)
        copy_field(bytes, l.map_labels + 256 * k, 256, data.map_label[k], sizeof data.map_label[k]);
    for (size_t z = 0; z < 4; ++z) {
        size_t at = l.expressions + 1024 * z;
        if (at >= bytes.size())
            continue;
        size_t n = bytes.size() - at < 1024 ? bytes.size() - at : 1024;
        // Copied raw with no zero added: a formula of 1024 characters fills the slot completely,
        // one more than set_text would keep.
        std::memcpy(data.formula[z], bytes.data() + at, n);
    }
    return 1;
}

// C and D are A moved down as a whole, by 7168 and 576 bytes. B lies 48 below A except for used,
// which comes 36 bytes after values instead of 64.
constexpr PluginLayout kLayoutA{31260, 31324, 31356, 31868, 32124, 32380, 35452};
constexpr PluginLayout kLayoutB{31212, 31248, 31308, 31820, 32076, 32332, 35404};
constexpr PluginLayout kLayoutC{24092, 24156, 24188, 24700, 24956, 25212, 28284};
constexpr PluginLayout kLayoutD{30684, 30748, 30780, 31292, 31548, 31804, 34876};

} // namespace

namespace imgfx {

int32_t load_filter_bytes(std::span<const uint8_t> bytes, const char* name, _filter_data& data)
{
    std::span<const uint8_t> head = bytes.first(bytes.size() < 16 ? bytes.size() : 16);
    if (starts_with(head, "%RGB")) {
        int32_t result = read_afs_file(bytes, data);
        // The format supplies none of these three texts, so fixed ones replace whatever the record
        // held, even when the result is 0.
        set_text(data.category, sizeof data.category, "AFS");
        set_text(data.copyright, sizeof data.copyright, "unknown");
        set_text(data.author, sizeof data.author, "unknown");
        return result;
    }
    if (starts_with(head, "Category"))
        return read_text_file(bytes, data);
    if (starts_with(head, "MZ")) {
        // The markers lie far beyond head, so the whole file is tested. The second marker only
        // decides between layouts A and B.
        if (starts_with(bytes, "Filter Factory", 28208))
            return read_plugin(bytes, starts_with(bytes, "ESPRESSO", 52314) ? kLayoutA : kLayoutB, data);
        if (starts_with(bytes, "Filter Factory", 27696))
            return read_plugin(bytes, kLayoutD, data);
        if (starts_with(bytes, "Filter Factory", 21024))
            return read_plugin(bytes, kLayoutC, data);
        std::fprintf(stderr, "%s is Win95 binary, not a FF-filter\n", name);
        return 0;
    }
    return 0;
}

} // namespace imgfx

int32_t load_filter(const char* path, _filter_data* data)
{
    if (!path || !data)
        return 0;
    // Binary mode keeps line ends and the plug-in offsets exactly as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "unable to open %s !\n", path);
        return 0;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return imgfx::load_filter_bytes(bytes, path, *data);
}
