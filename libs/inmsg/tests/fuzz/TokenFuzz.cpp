// Token replacement with values that themselves hold tokens: the rescans stay bounded.
#include "libs/inmsg/text/TokenReplacer.h"

#include <cstdint>
#include <string>

namespace {

class Provider final : public WTokenValueProvider {
public:
    bool GetTokenValue(const WCHAR* name, WStringEx& value) override
    {
        if (IsToken(name, u"A"))
            value.AssignText(u"<A><A>");
        else if (IsToken(name, u"B"))
            value.AssignText(u"x<C>y");
        else if (IsToken(name, u"C"))
            value.AssignText(u"<B>");
        else if (IsToken(name, u"E"))
            value.AssignText(u"");
        else
            return false;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i < size; ++i)
        text += char16_t(data[i]);
    Provider provider;
    WTokenReplacer replacer;
    replacer.SetProvider(&provider);
    replacer.Replace(text);
    WStringEx inPlace(text.c_str());
    replacer.ReplaceTokens(inPlace, u'[', u']');
    return 0;
}
