// Find and replace texts from arbitrary UTF-16: the expression parses, gives its characters,
// and a replacement with back references is resolved against a body at any position.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/DocRegText.h"
#include "apps/qvwrite/fields/TextExpression.h"
#include "apps/qvwrite/text/TextBody.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    // The first byte splits the rest into the find text and the replacement.
    std::u16string all;
    for (size_t i = 1; i + 1 < size; i += 2)
        all += char16_t(data[i] | (data[i + 1] << 8));
    const size_t cut = all.empty() ? 0 : data[0] % (all.size() + 1);
    const std::u16string find = all.substr(0, cut), replace = all.substr(cut);

    CWTextExpression expression(find);
    for (LONG i = 0; i <= expression.GetLength(); ++i) {
        expression.IsSpecialChar(i);
        expression.GetChar(i);
        expression.GetSpecialChar(i);
    }
    if (LiteralToText(expression).size() > find.size())
        std::abort();
    if (ResolveSpecialChars(find).size() > find.size())
        std::abort();
    HasBackReference(replace);

    auto* doc = new CWDocument;
    doc->recordUndo = 0;
    CTextBody* body = doc->GetMainBody();
    body->InsertText(0, u"alpha beta\tgamma\rdelta", nullptr, FALSE);
    CWDocRegText text(body);
    for (LONG pos : {LONG(0), LONG(6), text.GetLength() - 1, LONG(data[0] % 32)})
        expression.ToLiteral(replace, text, pos);
    doc->OnCloseDocument();
    return 0;
}
