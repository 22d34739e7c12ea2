// Joins PDFs that cairo's PDF surface wrote, each holding some of one job's pages, into one.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qv::gdi {

// Which page of which part, in the order the joined document shows them.
struct JoinedPage {
    size_t part = 0, page = 0;
};

// Writes to `out` one PDF of `parts`' pages in `order`, each page once, with the first part's
// document information; every object is renumbered, none changed otherwise. Parts are as cairo
// writes them: a classic cross-reference table, one flat page tree, a catalogue of nothing else.
// False, with the reason in `why`, on a part of any other shape, a page listed twice or never, or
// when `out` fails (it has then had part of the document).
[[nodiscard]] bool JoinCairoPdfs(const std::vector<std::span<const unsigned char>>& parts,
                                 const std::vector<JoinedPage>& order,
                                 const std::function<bool(const char*, size_t)>& out, std::string& why);

} // namespace qv::gdi
