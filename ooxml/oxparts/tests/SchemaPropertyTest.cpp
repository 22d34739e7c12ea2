// The property test over every complex type with a schema: an instance with every member set, made
// from the schemas alone (make_instances.py), is read into the type's data object and written back;
// the output must validate against the schema (xmllint) and say what the input said.
#include "ooxml/oxparts/tests/Canon.h"
#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/Catcher.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace xmlbind::impl;

// The keys are those of the instance manifest. The number is the upper half of a type id: wml,
// 0x63, covers ids from 0x630000 up. A key in the manifest but not here makes at() throw in the
// test.
const std::map<std::string, std::uint32_t> k_namespace_ids = {
    {"sml", 0x50},  {"math", 0x53}, {"odchr", 0x54}, {"odbib", 0x55}, {"odcx", 0x56}, {"odcp", 0x57},
    {"odvt", 0x58}, {"odep", 0x59}, {"sd", 0x5A},    {"dml", 0x5B},   {"dia", 0x5C},  {"ch", 0x5D},
    {"chd", 0x5E},  {"pic", 0x5F},  {"comp", 0x60},  {"wd", 0x61},    {"pml", 0x62},  {"wml", 0x63},
    {"slb", 0x64},  {"vml", 0x65},  {"vmlo", 0x66},  {"vmlw", 0x67},  {"vmlx", 0x68}, {"pvml", 0x69},
};

// (namespace id, type name) -> type id, from the data objects themselves.
std::map<std::pair<std::uint32_t, std::string>, std::uint32_t> type_ids()
{
    // Tries the indexes 0 to 0x2FF in each namespace and keeps those that yield an object, so no
    // list of types is needed. A namespace that outgrows 0x300 types needs a higher bound. Names
    // are copied as UTF-8 before the scope is destroyed.
    std::map<std::pair<std::uint32_t, std::string>, std::uint32_t> ids;
    CTSCOPE* ct = msox::create_ctscope();
    for (const auto& [key, ns] : k_namespace_ids)
        for (std::uint32_t i = 0; i < 0x300; ++i)
            if (A_CT_base* o = ct->create_object((ns << 16) | i))
                ids[{ns, qvwin::ToUtf8(o->descriptor()->name)}] = o->type_id();
    ct->destroy();
    return ids;
}

// One line of the manifest: namespace key, type name, instance file and the schema to validate it
// with. The fields are read with >>, so none may contain white space.
struct Instance {
    std::string key, name, path, driver;
};

// xmllint's verdict on each file, per driver schema: the messages of the files that fail.
std::map<std::string, std::string> validate(const std::map<std::string, std::vector<std::string>>& by_driver,
                                            const fs::path& work)
{
    std::map<std::string, std::string> failures;
    // Numbers the report files, one for each schema. A later call reuses the names, which is fine
    // as each report is read straight after its run.
    int n = 0;
    for (const auto& [driver, files] : by_driver) {
        fs::path list = work / ("validate" + std::to_string(n++) + ".txt");
        // All files of a schema go into one run, so the schema is parsed once. Paths stand in
        // single quotes and so must not contain one.
        std::string cmd = "/usr/bin/xmllint --noout --nonet --schema '" + driver + "'";
        for (const auto& f : files)
            cmd += " '" + f + "'";
        // xmllint reports on standard error, so both streams go to the file.
        cmd += " > '" + list.string() + "' 2>&1";
        std::system(cmd.c_str());
        std::istringstream lines(oxparts_test::read_file(list.string()));
        for (std::string line; std::getline(lines, line);) {
            // A message starts with the file's path and a colon: "/w/out/wml_CT_P.xml:1: ..." is
            // filed under /w/out/wml_CT_P.xml.
            auto colon = line.find(':');
            // Only what is said about the validated files counts (not the schemas' own warnings).
            if (line.find("validates") != std::string::npos || colon == std::string::npos ||
                line.rfind(work.string(), 0) != 0)
                continue;
            std::string file = line.substr(0, colon);
            if (line.find(" fails to validate") != std::string::npos)
                file = line.substr(0, line.find(" fails"));
            failures[file] += line + "\n";
        }
    }
    return failures;
}

TEST(SchemaProperty, EveryComplexTypeRoundTripsAndValidates)
{
    if (!fs::exists("/usr/bin/python3") || !fs::exists("/usr/bin/xmllint"))
        GTEST_SKIP() << "needs /usr/bin/python3 and /usr/bin/xmllint";
    fs::path data = fs::weakly_canonical(fs::path(QV_SOURCE_ROOT) / "data" / "ooxml");
    // Made absolute and free of "..", because validate() recognises its files by this text at the
    // start of a message.
    fs::path work = fs::weakly_canonical(fs::path(QV_BIN_DIR) / ".." / "oxparts-property");
    // Removes the files of an earlier run, so none of them can stand in for one that was not made
    // this time.
    fs::remove_all(work);
    fs::create_directories(work / "out");
    std::string make = "/usr/bin/python3 '" + (fs::path(QV_SOURCE_ROOT) / "ooxml/oxparts/tests/make_instances.py").string() +
                       "' '" + data.string() + "' '" + (work / "in").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;

    std::vector<Instance> instances;
    std::istringstream manifest(oxparts_test::read_file((work / "in" / "manifest.txt").string()));
    // A record is added only when all four fields were read, so the end of the file adds nothing.
    for (Instance i; manifest >> i.key >> i.name >> i.path >> i.driver;)
        instances.push_back(i);
    // Catches types silently missing from the manifest. The number has to change along with the
    // set of schema types.
    ASSERT_EQ(instances.size(), 1416u) << "every complex type with a schema has an instance";

    auto ids = type_ids();
    std::vector<std::string> mismatches;
    std::map<std::string, std::vector<std::string>> outputs, inputs;
    std::map<std::string, std::string> output_of;
    for (const Instance& inst : instances) {
        std::uint32_t ns = k_namespace_ids.at(inst.key);
        auto it = ids.find({ns, inst.name});
        ASSERT_NE(it, ids.end()) << inst.key << ":" << inst.name << " has no data object";
        // A new scope for each instance, because the probe element registered below belongs to
        // that type alone.
        IOSCOPE* io = msox::create_ioscope();
        std::u16string local = qvwin::FromUtf8(inst.name);
        // Types have no element name of their own, so the type's name in urn:qv-probe serves as
        // one. The table is handed over by pointer; local, entry and table all live until
        // io->destroy() at the end of the pass.
        const element_entry entry{local, it->second};
        const element_table table{u"urn:qv-probe", &entry, 1};
        io->catcher()->register_elements(&table);
        std::string xml = oxparts_test::read_file(inst.path);
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        A_CT_base* root = io->ct_scope()->create_object(it->second);
        IOCONTEXT ctx;
        bool loaded = xmlbind::sax::load_element_here(io, &ctx, in, root);
        xmlbind::Stream out;
        // Nothing is saved after a failed load, and written is then empty.
        bool saved = loaded && xmlbind::sax::save_element(io, &ctx, nullptr, root, out);
        std::string written(out.content().begin(), out.content().end());
        std::string why;
        // The first reason found is the one reported. A trace line counts as a mismatch even when
        // the output agrees, since everything in these instances should be known to the reader.
        if (!loaded || !saved)
            why = "load/save failed: " + xmlbind::sax::last_error();
        else if (!ctx.trace.empty())
            why = "trace: " + qvwin::ToUtf8(ctx.trace.front());
        else if (oxparts_test::canonical_of(xml) != oxparts_test::canonical_of(written))
            why = "differs:\n" + oxparts_test::canonical_of(xml) + "--- written ---\n" + oxparts_test::canonical_of(written);
        if (!why.empty())
            mismatches.push_back(inst.key + ":" + inst.name + " " + why);
        // The key is part of the file name because two namespaces may have types of the same name.
        fs::path path = work / "out" / (inst.key + "_" + inst.name + ".xml");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // xmllint reads it.
        std::ofstream(path, std::ios::binary) << written;
        outputs[inst.driver].push_back(path.string());
        inputs[inst.driver].push_back(inst.path);
        output_of[path.string()] = inst.key + ":" + inst.name;
        io->destroy();
    }
    // Prints ten at most; the count below still fails the test for any number.
    for (std::size_t i = 0; i < mismatches.size() && i < 10; ++i)
        ADD_FAILURE() << mismatches[i];
    EXPECT_EQ(mismatches.size(), 0u);

    // The inputs validate (else the instance maker is at fault), and so must everything written.
    EXPECT_TRUE(validate(inputs, work).empty()) << "instances that do not validate";
    auto failures = validate(outputs, work);
    int shown = 0;
    for (const auto& [file, messages] : failures)
        if (shown++ < 10)
            ADD_FAILURE() << output_of[file] << " written invalid:\n" << messages;
    EXPECT_EQ(failures.size(), 0u);
}

} // namespace
