// Reading printed PDFs back through poppler's tools (pdfinfo, pdftotext, pdftoppm).
#pragma once

#include <cstdio>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace qvwtest {

// What a command writes to its standard output.
inline std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Page sizes in points, rounded, from pdfinfo's page lines.
inline std::vector<std::pair<int, int>> PageSizes(const std::string& info)
{
    std::vector<std::pair<int, int>> sizes;
    const std::regex size(R"(Page\s+\d+ size:\s+([0-9.]+) x ([0-9.]+) pts)");
    for (std::sregex_iterator it(info.begin(), info.end(), size), end; it != end; ++it)
        sizes.emplace_back(int(std::stod((*it)[1]) + 0.5), int(std::stod((*it)[2]) + 0.5));
    return sizes;
}

} // namespace qvwtest
