// Test helpers that read the member numbers from the OOXML simple-type table and the preset
// guides from the public preset geometry file, so that no test restates the transcribed data.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace dgxtest {

inline std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The literals of an enumeration of namespace `ns` (the high 16 bits of its type ids).
inline std::vector<std::string> literals(unsigned ns, const std::string& type)
{
    static const std::string table = read_text(std::string(QV_SOURCE_ROOT) + "/ooxml/tables/simple_types.tsv");
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("0x", 0) != 0)
            continue;
        std::vector<std::string> cells;
        std::istringstream cs(line);
        for (std::string c; std::getline(cs, c, '\t');)
            cells.push_back(c);
        if (cells.size() < 7 || cells[1] != type || (std::stoul(cells[0], nullptr, 16) >> 16) != ns)
            continue;
        std::vector<std::string> out;
        for (std::size_t p = cells[6].find('"'); p != std::string::npos; p = cells[6].find('"', p)) {
            std::size_t q = cells[6].find('"', p + 1);
            out.push_back(cells[6].substr(p + 1, q - p - 1));
            p = q + 1;
        }
        return out;
    }
    return {};
}

inline std::int32_t member(unsigned ns, const std::string& type, const std::string& literal)
{
    auto l = literals(ns, type);
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] == literal)
            return static_cast<std::int32_t>(i) + 1;
    return 0;
}

constexpr unsigned dml = 91, vml = 101, vmlo = 102, vmlw = 103;

inline std::int32_t preset(const std::string& name) { return member(dml, "ST_ShapeType", name); }

inline std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The avLst guides of every preset of the public preset geometry file: name -> (guide -> value).
inline const std::map<std::string, std::map<std::string, std::int32_t>>& preset_av_lists()
{
    static const auto lists = [] {
        std::map<std::string, std::map<std::string, std::int32_t>> out;
        std::string xml = read_text(std::string(QV_SOURCE_ROOT) + "/data/ooxml/presetShapeDefinitions.xml");
        std::size_t pos = 0;
        while ((pos = xml.find("<avLst", pos)) != std::string::npos) {
            std::size_t open = xml.rfind("\n  <", pos);
            std::size_t name_end = xml.find('>', open + 4);
            std::string name = xml.substr(open + 4, name_end - open - 4);
            auto& gds = out[name];
            std::size_t end = xml.find("</avLst>", pos);
            std::size_t self_close = xml.find("/>", pos);
            if (self_close < xml.find('>', pos) + 1) // an empty <avLst ... />
                end = self_close;
            for (std::size_t g = xml.find("<gd ", pos); g != std::string::npos && g < end; g = xml.find("<gd ", g + 1)) {
                std::size_t n = xml.find("name=\"", g) + 6;
                std::string gname = xml.substr(n, xml.find('"', n) - n);
                std::size_t f = xml.find("fmla=\"val ", g) + 10;
                gds[gname] = std::stoi(xml.substr(f, xml.find('"', f) - f));
            }
            pos = end;
        }
        return out;
    }();
    return lists;
}

} // namespace dgxtest
