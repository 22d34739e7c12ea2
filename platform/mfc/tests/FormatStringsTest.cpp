// Messages formatted with their texts (AfxFormatString1/2, AfxFormatStrings): every placeholder
// a text was given for is filled, whether the message was written with "%1" or with "%s".
#include "platform/mfc/CString.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Message {
    std::string where; // file:line
    std::u16string text;
};

// The STRING entries of the resource scripts below `root` ("STRING <id> "<text>"", C escapes).
std::vector<Message> ResourceStrings(const std::filesystem::path& root)
{
    std::vector<Message> out;
    const std::regex line(R"(^\s*STRING\s+\d+\s+"((?:[^"\\]|\\.)*)\"\s*$)");
    std::filesystem::recursive_directory_iterator it(root), end;
    for (; it != end; ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name.rfind('.', 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->path().extension() != ".qvrc")
            continue;
        std::ifstream in(it->path());
        int number = 0;
        for (std::string text; std::getline(in, text);) {
            ++number;
            std::smatch m;
            if (!std::regex_match(text, m, line))
                continue;
            std::string raw = m[1], unescaped;
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] != '\\' || i + 1 == raw.size()) {
                    unescaped += raw[i];
                    continue;
                }
                const char e = raw[++i];
                unescaped += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            }
            out.push_back({it->path().lexically_relative(root).string() + ":" + std::to_string(number),
                           qvwin::FromUtf8(unescaped)});
        }
    }
    return out;
}

// The texts a message takes: "%1" ... "%9" by number, or "%s" in order; 0 when it has a
// placeholder of another kind (a number for CString::Format) or none.
int TextPlaceholders(const std::u16string& message)
{
    int numbered = 0, ordered = 0;
    for (size_t i = 0; i + 1 < message.size(); ++i) {
        if (message[i] != u'%')
            continue;
        const char16_t next = message[i + 1];
        if (next == u'%') {
            ++i;
        } else if (next >= u'1' && next <= u'9') {
            numbered = std::max(numbered, int(next - u'0'));
            ++i;
        } else if (next == u's') {
            ++ordered;
            ++i;
        } else {
            return 0;
        }
    }
    return std::max(numbered, ordered);
}

bool KeepsRawPlaceholder(const std::u16string& shown)
{
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        if (shown[i] == u'%' && (shown[i + 1] == u's' || (shown[i + 1] >= u'1' && shown[i + 1] <= u'9')))
            return true;
    return false;
}

TEST(FormatStrings, FillsNumberedAndOrderedPlaceholders)
{
    struct Case {
        const char16_t* format;
        std::vector<const char16_t*> texts;
        const char16_t* shown;
    } cases[] = {
        {u"The format of the file %s is not known.", {u"talk.ppt"}, u"The format of the file talk.ppt is not known."},
        {u"The macro %s could not be run in %s.", {u"Main", u"book.qzs"}, u"The macro Main could not be run in book.qzs."},
        {u"Sending %1 to %2", {u"a.txt", u"host"}, u"Sending a.txt to host"},
        {u"%2 before %1", {u"one", u"two"}, u"two before one"},
        {u"%s and %s", {u"only"}, u"only and %s"}, // no text for the second: left as it is
        {u"100%", {u"x"}, u"100%"},
    };
    for (const Case& c : cases) {
        CString shown;
        AfxFormatStrings(shown, c.format, c.texts.data(), int(c.texts.size()));
        EXPECT_EQ(std::u16string(shown.GetString()), std::u16string(c.shown)) << qvwin::ToUtf8(c.format);
    }
    CString one;
    AfxFormatStrings(one, u"%s", nullptr, 0);
    EXPECT_EQ(std::u16string(one.GetString()), u"%s");
}

// Every message of the suite's resources that takes texts shows none of its placeholders raw
// once the framework formats it with its texts.
TEST(FormatStrings, EveryResourceMessageFillsItsPlaceholders)
{
    const std::vector<Message> messages = ResourceStrings(QV_SOURCE_ROOT);
    ASSERT_GT(messages.size(), 1000u) << "the resource scripts were not found below " << QV_SOURCE_ROOT;
    int checked = 0;
    for (const Message& m : messages) {
        const int n = TextPlaceholders(m.text);
        if (n == 0)
            continue;
        ++checked;
        std::vector<std::u16string> texts;
        for (int i = 0; i < n; ++i)
            texts.push_back(u"<text " + std::u16string(1, char16_t(u'1' + i)) + u">");
        std::vector<const char16_t*> pointers;
        for (const std::u16string& t : texts)
            pointers.push_back(t.c_str());
        CString shown;
        AfxFormatStrings(shown, m.text.c_str(), pointers.data(), n);
        const std::u16string text(shown.GetString());
        EXPECT_FALSE(KeepsRawPlaceholder(text)) << m.where << ": " << qvwin::ToUtf8(text);
        for (const std::u16string& t : texts)
            EXPECT_NE(text.find(t), std::u16string::npos) << m.where << ": " << qvwin::ToUtf8(text);
    }
    EXPECT_GT(checked, 20);
}

} // namespace
