// Layout and painting of a page through litehtml onto 32-bit pixels, and hit testing that
// leads from a point back to the page's element.
#pragma once

#include "platform/mshtml/internal/HtmlDom.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvhtml {

class PageLayout {
public:
    PageLayout();
    ~PageLayout();
    PageLayout(const PageLayout&) = delete;
    PageLayout& operator=(const PageLayout&) = delete;

    // Lays the document out for a viewport; baseFolder (a Linux folder, may be empty) is where
    // relative images are read from.
    void Build(const NodePtr& document, int width, int height, const std::string& baseFolder);
    // Paints into top-down BGRA pixels of width x height (stride width * 4), white first.
    void Paint(uint32_t* pixels, int width, int height);
    // The innermost element at a point of the viewport (null outside every element).
    NodePtr ElementAt(int x, int y) const;

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace qvhtml
