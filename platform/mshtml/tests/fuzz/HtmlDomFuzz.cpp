// Outside HTML through the parser into the tree, then what hosts and scripts read of it.
#include "platform/mshtml/internal/HtmlDom.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvhtml::NodePtr doc = qvhtml::ParseHtml({data, size});
    (void)qvhtml::FindById(doc, u"mcx_data");
    (void)qvhtml::InnerText(doc);
    std::vector<qvhtml::NodePtr> nodes;
    std::string html = qvhtml::SerializeForLayout(doc, nodes);
    // What we write must read back.
    qvhtml::NodePtr again = qvhtml::ParseHtml({reinterpret_cast<const uint8_t*>(html.data()), html.size()});
    (void)qvhtml::InnerHtml(again);
    return 0;
}
