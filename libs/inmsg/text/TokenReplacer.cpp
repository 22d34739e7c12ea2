#include "libs/inmsg/text/TokenReplacer.h"

#include "platform/win/WString.h"

#include <cstring>

namespace {

// A value may hold tokens that are replaced in turn; a value that holds its own token would
// grow the text for ever, so the rounds and the length are bounded.
constexpr int kMaxReplacements = 256;
constexpr int kMaxLength = 65536;

} // namespace

WTokenValueProvider::~WTokenValueProvider() = default;

bool WTokenValueProvider::AskNextProvider(const WCHAR* name, WStringEx& value)
{
    return m_next ? m_next->GetTokenValue(name, value) : false;
}

bool WTokenValueProvider::IsToken(const WCHAR* name, const WCHAR* expected)
{
    return name && expected && _wcsicmp(name, expected) == 0;
}

WTokenReplacer::WTokenReplacer() : m_provider(nullptr)
{
}

WTokenReplacer::~WTokenReplacer()
{
    m_provider = nullptr;
}

void WTokenReplacer::ReplaceTokens(WStringEx& text, WCHAR open, WCHAR close)
{
    WStringEx work(text);
    int start = work.Find(open);
    int rounds = 0;
    while (start >= 0) {
        const int end = work.Find(close, start);
        if (end < 0)
            break;
        const WStringEx token = work.Mid(start, end - start + 1);
        const WStringEx name = work.Mid(start + 1, end - start - 1);
        WStringEx value;
        const bool known = m_provider && m_provider->GetTokenValue(name.GetText(), value);
        if (!known || WStringEx::Equals(value, token)) {
            // Not replaced: the search resumes two characters after the closing one.
            start = work.Find(open, end + 2);
            continue;
        }
        if (++rounds > kMaxReplacements ||
            work.GetLength() + (value.GetLength() - token.GetLength()) > kMaxLength)
            break;
        work.Replace(token.GetText(), value.GetText());
        if (work.GetLength() > kMaxLength)
            break;
        // The replaced text is scanned again, so a value may hold tokens itself.
        start = work.Find(open, start);
    }
    text = work;
}

bool WTokenReplacer::ReplaceInto(WCHAR* buffer, int& length)
{
    WStringEx text(buffer ? buffer : u"");
    ReplaceTokens(text);
    const int replaced = text.GetLength();
    if (!buffer) {
        length = replaced;
        return true;
    }
    if (replaced < length) {
        std::memcpy(buffer, text.GetText(), (size_t(replaced) + 1) * sizeof(WCHAR));
        return true;
    }
    length = replaced;
    return false;
}

std::u16string WTokenReplacer::Replace(std::u16string_view text)
{
    WStringEx work(std::u16string(text).c_str());
    ReplaceTokens(work);
    return work.Str();
}
