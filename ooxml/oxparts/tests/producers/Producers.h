// The producers' packages and the round trip of their parts through the handlers.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace oxparts_producers {

struct Corpus {
    std::filesystem::path dir;          // where make_producer_files.py wrote the packages
    std::vector<std::string> packages;  // file names, as the manifest lists them
    static Corpus load();
};

struct PartResult {
    std::string package, part;
    std::string root_uri;   // the namespace of the document element
    std::string problem;    // empty when the part came back as it went in
    std::string written;    // the bytes written
    std::filesystem::path saved;    // the written part, for validation
    std::filesystem::path original; // the part as the producer wrote it
};

// The group of a document element's namespace: "wml", "sml", "pml", "props", or empty.
std::string group_of(const std::string& uri);

// Reads, writes and re-reads every part of the group in every package.
std::vector<PartResult> round_trip_group(const Corpus& corpus, const std::string& group);

// xmllint's verdict on each written part against the schema of its namespace: part -> messages.
std::map<std::string, std::string> validate(const std::vector<PartResult>& results);

// The canonical form of what the handlers are expected to give back: markup outside the schemas'
// namespaces removed except inside open content.
std::string expected_canonical(const std::string& xml);
// The canonical form of what the handlers wrote (nothing removed).
std::string written_canonical(const std::string& xml);

// Runs a shell command; its standard output and error.
std::string run(const std::string& command, int* status = nullptr);

} // namespace oxparts_producers

namespace oxparts_producers {

// Copies the package to the path and rewrites there, through pkgzip, every part of the four groups
// with what the handlers write; the number of parts rewritten, or -1 on failure (why in error).
int rewrite_package(const std::filesystem::path& from, const std::filesystem::path& to, std::string& error);

} // namespace oxparts_producers
