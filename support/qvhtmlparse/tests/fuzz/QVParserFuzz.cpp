// Arbitrary bytes through the HTML parser: a tree or a clean framework exception, never a crash.
#include "support/qvhtmlparse/QVParser.h"

#include "platform/mfc/Exceptions.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQVParser parser;
    parser.SetLimitsForTesting(1u << 20, 64);
    try {
        parser.ReadBytes({data, size}, u"fuzz.htm");
    } catch (CException* e) {
        e->Delete();
        if (parser.GetTree() || parser.GetError().empty())
            std::abort();
        return 0;
    }
    // Walk what came back without recursion.
    std::vector<const CQVHTMLNode*> stack;
    if (parser.GetTree())
        stack.push_back(parser.GetTree());
    CString value;
    while (!stack.empty()) {
        const CQVHTMLNode* n = stack.back();
        stack.pop_back();
        (void)n->GetStyle().GetPropW(u"font-size", value);
        for (int i = 0; i < n->GetChildrenCount(); ++i)
            stack.push_back(n->GetChildNode(i));
    }
    return 0;
}
