// The formulas of an .xls file as Gnumeric prints them (Excel's syntax): ssconvert writes the
// file as its own XML and a python3 script lists each formula of the sheet named.
#pragma once

#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace xlspeer {

using booktest::Shell;

inline constexpr const char* kGnumericFormulas = R"py(
import gzip, re, sys, html
t = gzip.open(sys.argv[1]).read().decode('utf-8')
at = t.find('<gnm:Name>' + sys.argv[2] + '</gnm:Name>')
sheet = t[at:] if at >= 0 else ''
sheet = sheet[:sheet.find('</gnm:Sheet>')]
# A formula met again is written once, the other cells name it by ExprID.
shared = {}
for m in re.finditer(r'<gnm:Cell Row="(\d+)" Col="(\d+)"([^>]*?)(?:/>|>([^<]*)</gnm:Cell>)', sheet):
    row, col, attrs, text = m.group(1), m.group(2), m.group(3), html.unescape(m.group(4) or '')
    id = re.search(r'ExprID="(\d+)"', attrs)
    if id and not text:
        text = shared.get(id.group(1), '')
    elif id:
        shared[id.group(1)] = text
    if text.startswith('='):
        print(row, col, text[1:])
)py";

// (row, column) -> the formula without "=", for the sheet named; work files go in folder.
inline std::map<std::pair<int, int>, std::string> GnumericFormulas(const std::string& xls, const std::string& sheet,
                                                                   const std::string& folder)
{
    const std::string gnumeric = xls + ".gnumeric", script = folder + "/gnumeric-formulas.py";
    std::remove(gnumeric.c_str());
    Shell("/usr/bin/ssconvert --export-type=Gnumeric_XmlIO:sax '" + xls + "' '" + gnumeric + "'");
    std::ofstream(script) << kGnumericFormulas;
    std::istringstream lines(Shell("/usr/bin/python3 '" + script + "' '" + gnumeric + "' '" + sheet + "'"));
    std::map<std::pair<int, int>, std::string> out;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int row = -1, col = -1;
        if (!(fields >> row >> col) || fields.get() != ' ')
            continue;
        std::string text;
        std::getline(fields, text);
        out[{row, col}] = text;
    }
    return out;
}

} // namespace xlspeer
