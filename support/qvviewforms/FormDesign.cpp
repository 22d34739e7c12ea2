/*
 * Converts a macro form between its line-based text and a FormDesign. ParseDesign cuts the input
 * into lines, takes the first word of each as the record type and lets the small helpers consume
 * the rest from a shrinking view. Any refusal goes through Fail, and the half-built design is
 * dropped. A SCRIPT record ends the line structure, because all text after it is the script.
 * WriteDesign emits the same records, script last.
 */
#include "support/qvviewforms/FormDesign.h"

#include "platform/win/Utf.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

namespace qvforms {
namespace {

// A name is one word of a CONTROL line and later the first part of an event procedure's name, so
// spaces and punctuation are refused. The length is 1 to 64.
bool ValidName(std::string_view name)
{
    if (name.empty() || name.size() > 64 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The next space-separated word of line; false at its end.
bool Word(std::string_view& line, std::string_view& word)
{
    size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return false;
    line.remove_prefix(start);
    size_t end = line.find(' ');
    word = line.substr(0, end);
    // The separating space stays in line: "SIZE 400" gives the word "SIZE" and leaves " 400". Rest
    // relies on that space being there.
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return true;
}

bool Number(std::string_view& line, int low, int high, int& out)
{
    std::string_view word;
    if (!Word(line, word))
        return false;
    // The whole word has to be the number, so "12px" fails on ptr and an overflowing value fails
    // on ec. out may already be written when the range test fails; callers then give up the
    // design.
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), out);
    return ec == std::errc() && ptr == word.data() + word.size() && out >= low && out <= high;
}

// The rest of the line after one separating space.
std::u16string Rest(std::string_view line)
{
    // Only one space is the separator; more are part of the text, so "TITLE  A" gives " A".
    if (!line.empty() && line[0] == ' ')
        line.remove_prefix(1);
    return qvwin::FromUtf8(std::string(line));
}

std::optional<FormDesign> Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<FormDesign> ParseDesign(const uint8_t* data, size_t size, std::string* error)
{
    if (size > kMaxDesignBytes)
        return Fail(error, "the design is larger than 1 MiB");
    std::string_view text(reinterpret_cast<const char*>(data), size);
    FormDesign design;
    bool sized = false;
    size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // Without a final newline next is the end of the text, which ends the loop or, after
        // SCRIPT, gives an empty script.
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        // CR LF ends a line; further returns before it belong to no text (a text written back
        // could not keep them).
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view word;
        std::string_view rest = line;
        if (first) {
            // The whole line must match, so even a trailing space is refused.
            if (line != "QVFORM 1")
                return Fail(error, "not a form design");
            first = false;
        } else if (!Word(rest, word)) {
            // blank line
        } else if (word == "TITLE") {
            design.title = Rest(rest);
        } else if (word == "SIZE") {
            // Width and height are each 1 to 4096. A later SIZE record replaces an earlier one.
            if (!Number(rest, 1, kMaxExtent, design.width) || !Number(rest, 1, kMaxExtent, design.height))
                return Fail(error, "a bad form size");
            sized = true;
        } else if (word == "CONTROL") {
            // Tested before the control is added: the 256th is accepted, the 257th refused.
            if (design.controls.size() >= kMaxControls)
                return Fail(error, "more than 256 controls");
            FormControl c;
            std::string_view kind, name;
            if (!Word(rest, kind) || !Word(rest, name))
                return Fail(error, "a control without kind or name");
            if (kind == "button")
                c.kind = FormControl::Kind::Button;
            else if (kind == "edit")
                c.kind = FormControl::Kind::Edit;
            else if (kind == "label")
                c.kind = FormControl::Kind::Label;
            else if (kind == "check")
                c.kind = FormControl::Kind::Check;
            else
                return Fail(error, "an unknown control kind");
            if (!ValidName(name))
                return Fail(error, "a bad control name");
            c.name = qvwin::FromUtf8(std::string(name));
            // Names are compared without regard to case, because the script host also looks items
            // up that way: "OK" and "ok" would be one item.
            for (const auto& other : design.controls)
                if (std::equal(other.name.begin(), other.name.end(), c.name.begin(), c.name.end(),
                               [](char16_t a, char16_t b) { return std::tolower(a) == std::tolower(b); }))
                    return Fail(error, "two controls of one name");
            if (!Number(rest, 0, kMaxExtent, c.x) || !Number(rest, 0, kMaxExtent, c.y) ||
                !Number(rest, 1, kMaxExtent, c.width) || !Number(rest, 1, kMaxExtent, c.height))
                return Fail(error, "a bad control rectangle");
            c.text = Rest(rest);
            design.controls.push_back(std::move(c));
        } else if (word == "SCRIPT") {
            std::string_view language;
            if (!Word(rest, language) || (language != "vbscript" && language != "jscript"))
                return Fail(error, "an unknown script language");
            design.jscript = language == "jscript";
            // Taken from text rather than line, so the script keeps its line breaks and carriage
            // returns. Nothing after this is read as a record.
            design.script = qvwin::FromUtf8(std::string(text.substr(next)));
            break;
        } else {
            return Fail(error, "an unknown record");
        }
        pos = next;
    }
    // Still true only when there was no line at all, that is for empty input.
    if (first)
        return Fail(error, "not a form design");
    if (!sized)
        return Fail(error, "a form without size");
    return design;
}

std::string WriteDesign(const FormDesign& design)
{
    // Indexed by the value of FormControl::Kind, so the order must follow that enum.
    static const char* const kKinds[] = {"button", "edit", "label", "check"};
    std::string out = "QVFORM 1\n";
    out += "TITLE " + qvwin::ToUtf8(design.title) + "\n";
    out += "SIZE " + std::to_string(design.width) + " " + std::to_string(design.height) + "\n";
    for (const auto& c : design.controls)
        out += std::string("CONTROL ") + kKinds[int(c.kind)] + " " + qvwin::ToUtf8(c.name) + " " +
               std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.width) + " " +
               std::to_string(c.height) + " " + qvwin::ToUtf8(c.text) + "\n";
    // Written even for an empty script, and last, because ParseDesign stops reading records here.
    out += design.jscript ? "SCRIPT jscript\n" : "SCRIPT vbscript\n";
    out += qvwin::ToUtf8(design.script);
    return out;
}

} // namespace qvforms
