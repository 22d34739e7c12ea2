// Test helpers: the printed shapetype of a number, taken apart into its attributes and children.
#pragma once

#include "shared/dgxio/shapetypes/Shapetypes.h"
#include "shared/dgxio/tables/Tables.h"

#include "ooxml/oxscopes/Scopes.h"
#include "oxcomplex/vml/CT_Shapetype.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace dgxtest {

using msox::vml::C_CT_Shapetype;
using xmlbind::impl::IOSCOPE;

// Owns the scope that make and print pass to the library, and destroys it when the test's Session
// ends. Keep it uncopied, since each copy's destructor would destroy the same scope.
struct Session {
    IOSCOPE* io = msox::create_ioscope();
    ~Session() { io->destroy(); }

    std::string print(C_CT_Shapetype* element)
    {
        xmlbind::Stream out;
        xmlbind::impl::IOCONTEXT ctx;
        // EXPECT rather than ASSERT, because ASSERT macros need a function returning void. On
        // failure, whatever reached the stream is still returned.
        EXPECT_TRUE(xmlbind::sax::save_element(io, &ctx, nullptr, element, out)) << xmlbind::sax::last_error();
        return std::string(out.content().begin(), out.content().end());
    }
    // A number without a definition gives an empty string, which parse turns into an empty
    // Definition.
    std::string make(std::int32_t spt)
    {
        C_CT_Shapetype* element = nullptr;
        dgxio::make_shapetype(spt, io, element);
        return element ? print(element) : std::string();
    }
};

// One printed definition, taken apart: its attributes and its children in printed order.
struct Definition {
    std::map<std::string, std::string> attrs;        // of the shapetype element
    std::vector<std::string> children;               // local names, in printed order
    std::vector<std::string> eqns;                   // every f eqn, in order
    std::vector<std::map<std::string, std::string>> handles;
    // Keyed by local name, so a second child of the same name overwrites the first; children keeps
    // both.
    std::map<std::string, std::map<std::string, std::string>> child_attrs;
};

inline std::map<std::string, std::string> attributes_of(const std::string& tag)
{
    std::map<std::string, std::string> out;
    static const std::regex attr(R"re(([\w:]+)="([^"]*)")re");
    for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attr); it != std::sregex_iterator(); ++it) {
        std::string name = (*it)[1];
        // Without this skip, xmlns:v would be stored as an attribute called v once its prefix is
        // cut.
        if (name.rfind("xmlns", 0) == 0)
            continue;
        auto colon = name.find(':');
        out[colon == std::string::npos ? name : name.substr(colon + 1)] = (*it)[2];
    }
    return out;
}

// Scans for opening and self-closing tags that carry a prefix. Closing tags don't match, as the
// slash after the bracket is no word character. The formulas and handles containers land in
// children, their f and h entries in lists of their own.
inline Definition parse(const std::string& xml)
{
    Definition d;
    static const std::regex tag(R"(<([\w]+):([\w]+)((?:\s+[\w:]+="[^"]*")*)\s*/?>)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), tag); it != std::sregex_iterator(); ++it) {
        std::string local = (*it)[2];
        std::string attrs = (*it)[3];
        if (local == "shapetype") {
            d.attrs = attributes_of(attrs);
        } else if (local == "f") {
            // An f without eqn adds an empty string, so later formulas keep the index by which @n
            // names them.
            d.eqns.push_back(attributes_of(attrs)["eqn"]);
        } else if (local == "h") {
            d.handles.push_back(attributes_of(attrs));
        } else {
            d.children.push_back(local);
            d.child_attrs[local] = attributes_of(attrs);
        }
    }
    return d;
}

inline std::vector<std::int32_t> handled()
{
    std::vector<std::int32_t> out;
    for (auto [key, spt] : dgxio::shapetype_refs.rows())
        out.push_back(spt);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace dgxtest
