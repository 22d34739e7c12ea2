#include "apps/qvcalc/frame/CustomFillLists.h"

#include "apps/qvcalc/frame/AppSettings.h"

#include <cstdlib>

namespace {

std::vector<CSFillList>& lists()
{
    static std::vector<CSFillList> all = [] {
        std::vector<CSFillList> l;
        ParseCustomFillLists(l, CSAppSettings::Get().customLists);
        return l;
    }();
    return all;
}

char16_t Lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

bool SameNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

} // namespace

void ParseCustomFillLists(std::vector<CSFillList>& out, std::u16string_view text)
{
    out.clear();
    if (text.empty())
        return;
    out.emplace_back();
    size_t start = 0;
    while (true) {
        size_t end = text.find(u'\n', start);
        std::u16string_view field = text.substr(start, end == std::u16string_view::npos ? text.npos : end - start);
        if (field.empty())
            out.emplace_back();
        else
            out.back().emplace_back(field);
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
    }
}

std::u16string FormatCustomFillLists(const std::vector<CSFillList>& in)
{
    std::u16string out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (i)
            out += u"\n\n";
        for (size_t j = 0; j < in[i].size(); ++j) {
            if (j)
                out += u'\n';
            out += in[i][j];
        }
    }
    return out;
}

void LoadCustomFillLists()
{
    ParseCustomFillLists(lists(), CSAppSettings::Get().customLists);
}

void ClearCustomFillLists()
{
    std::vector<CSFillList>().swap(lists());
}

int GetCustomFillListCount()
{
    return int(lists().size());
}

const CSFillList* GetCustomFillList(int index)
{
    return index >= 0 && size_t(index) < lists().size() ? &lists()[size_t(index)] : nullptr;
}

bool FindInCustomFillList(int list, std::u16string_view text, int& entry)
{
    const CSFillList* l = GetCustomFillList(list);
    if (!l)
        return false;
    for (size_t i = 0; i < l->size(); ++i)
        if (SameNoCase((*l)[i], text)) {
            entry = int(i);
            return true;
        }
    return false;
}

bool FindCustomFillEntry(std::u16string_view text, int& list, int& entry)
{
    for (int i = 0; i < GetCustomFillListCount(); ++i)
        if (FindInCustomFillList(i, text, entry)) {
            list = i;
            return true;
        }
    return false;
}

std::u16string GetCustomFillEntry(int entry, int list)
{
    const CSFillList* l = GetCustomFillList(list);
    if (!l || l->empty())
        return std::u16string();
    const long long n = (long long)l->size();
    long long e = entry;
    if (e < 0)
        e += n * (-e / n + 1);
    return (*l)[size_t(e % n)];
}

bool SplitTextAndNumber(std::u16string_view text, std::u16string& prefix, int& number)
{
    size_t i = 0;
    while (i < text.size() && !(text[i] >= u'0' && text[i] <= u'9'))
        ++i;
    if (i == text.size())
        return false;
    long long value = 0;
    for (size_t j = i; j < text.size(); ++j) {
        if (text[j] < u'0' || text[j] > u'9')
            return false;
        value = std::min<long long>(value * 10 + (text[j] - u'0'), 0x7FFFFFFF);
    }
    prefix.assign(text.substr(0, i));
    number = int(value);
    return true;
}

std::u16string JoinTextAndNumber(std::u16string_view prefix, int number)
{
    long long v = number < 0 ? -(long long)number : number;
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + v % 10));
        v /= 10;
    } while (v);
    return std::u16string(prefix) + digits;
}

void SplitLines(std::vector<std::u16string>& lines, std::u16string_view text)
{
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\r' && text[i] != u'\n')
            continue;
        if (i > start)
            lines.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
}

std::unique_ptr<std::vector<std::u16string>> SplitLinesToNewArray(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    SplitLines(lines, text);
    if (lines.empty())
        return nullptr;
    return std::make_unique<std::vector<std::u16string>>(std::move(lines));
}

std::u16string JoinStrings(const std::vector<std::u16string>& entries, std::u16string_view separator)
{
    std::u16string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i)
            out += separator;
        out += entries[i];
    }
    return out;
}

int FindString(const std::vector<std::u16string>& entries, std::u16string_view text)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == text)
            return int(i);
    return -1;
}
