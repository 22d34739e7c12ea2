// Packages of the Open Packaging Conventions in zip files: parts with content types and
// relationships. One call opens a file for reading and for writing; commit writes it atomically.
#pragma once

#include "support/xmlbind/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pkgzip {

// A part name, content type, relationship type or target, as a wide string.
class URI {
public:
    struct SEG {
        std::u16string text;
    };

    URI() = default;
    URI(std::u16string_view text) : text_(text) {}
    URI(const std::u16string& text) : text_(text) {}
    URI(const char16_t* text) : text_(text ? text : u"") {}

    const std::u16string& str() const { return text_; }
    std::u16string full_no_lead_slash() const;
    SEG last() const; // the text after the last '/'
    bool empty() const { return text_.empty(); }
    bool operator==(const URI& other) const { return text_ == other.text_; }

private:
    std::u16string text_;
};

// The file name of a part name: its last segment and what follows its last dot.
struct FileName {
    explicit FileName(const URI& uri);
    std::u16string full;
    std::u16string ext;
};

// What a reader accepts; beyond any of them the package does not open.
struct limits {
    std::uint32_t max_entries = 10000;
    std::uint64_t max_part_bytes = 512ull << 20;  // inflated size of one part
    std::uint64_t max_total_bytes = 2ull << 30;   // inflated size of all parts read
    std::uint64_t max_ratio = 1000;               // inflated : stored, for parts above 1 MiB
};
limits& default_limits();

class EntrySource;
class Package;
class Part;

enum class target_mode { internal, external };

class Relationship {
public:
    const std::u16string& id() const { return id_; }        // written as r:id
    const URI& type() const { return type_; }
    const URI& target_uri() const { return target_; }        // as written in the .rels
    Part* target_part() const { return part_; }               // null for external or missing targets
    target_mode mode() const { return mode_; }

private:
    friend class Relationships;
    friend class Package;
    std::u16string id_;
    URI type_;
    URI target_;
    Part* part_ = nullptr;
    target_mode mode_ = target_mode::internal;
};

// The relationships of the package or of one part.
class Relationships {
public:
    std::size_t count() const { return items_.size(); }
    Relationship* at(std::size_t i) const { return i < items_.size() ? items_[i].get() : nullptr; }
    Relationship* first_of_type(const URI& type) const; // null when none
    Relationship* by_id(std::u16string_view id) const;
    Relationship* to_part(const Part* part) const;
    Relationship* add(Part* target, const URI& type); // null for a null target
    Relationship* add_external(const URI& target, const URI& type, target_mode mode = target_mode::external);

    // Made by the package for itself and for each part.
    Relationships(Package* package, Part* source) : package_(package), source_(source) {}

private:
    friend class Package;
    std::u16string next_id() const;

    Package* package_;
    Part* source_; // null for the package's own relationships
    std::vector<std::unique_ptr<Relationship>> items_;
};

class Part {
public:
    const URI& name() const { return name_; }
    const URI& content_type() const { return type_; }
    std::shared_ptr<Package> package() const;
    // The part's bytes (read on first use, within the limits); writing replaces the content.
    // Null when the stored bytes could not be read.
    xmlbind::stream_ptr stream();
    // The same, refused (null, the package's error naming the cap) when the part inflates to more
    // than most bytes: a reader whose memory grows many times over with the part's size sets it.
    // Nothing past the cap is inflated.
    xmlbind::stream_ptr stream(std::uint64_t most);
    // The same bytes a slice at a time, inflated as they are read and not kept (within the same
    // limits, counted as they are read); bytes already in memory are handed from there. Null
    // when the part cannot be opened; refused_too_large() says whether it was at the limits.
    // The package outlives the source. With inflate_ahead, the entry is inflated on a thread of
    // its own a few slices ahead of the reader: nothing else may read the package until the
    // source ends or is destroyed.
    std::unique_ptr<xmlbind::Source> source(bool inflate_ahead = false);
    // Lets the bytes read from the file go; they are read again when next asked for. A part
    // made or written in memory keeps its bytes.
    void drop_read_bytes();
    Relationships& relationships() { return rels_; }
    // Writes the part's bytes to a file (a Windows-style or Linux path); false on failure.
    bool save_to_file(std::u16string_view path);

private:
    friend class Package;
    Part(Package* package, URI name, URI type) : package_(package), name_(std::move(name)), type_(std::move(type)), rels_(package, this) {}

    Package* package_;
    URI name_;
    URI type_;
    Relationships rels_;
    xmlbind::stream_ptr stream_;
    std::int64_t entry_ = -1; // its zip entry in the file read, or -1
    bool raw_ = false;
};

class ContentTypes {
public:
    // Adds or replaces the default content type of an extension (compared case-insensitively).
    void add_default(const URI& ext, const URI& type);
    // The content type of a part name: its override, else its extension's default; empty when none.
    std::u16string type_of(std::u16string_view part_name) const;

private:
    friend class Package;
    std::vector<std::pair<std::u16string, std::u16string>> defaults_;  // (extension, type)
    std::vector<std::pair<std::u16string, std::u16string>> overrides_; // (part name, type)
};

class Package : public std::enable_shared_from_this<Package> {
public:
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // False when the file exists but is no usable package; error() says why.
    bool is_open() const { return open_; }
    const std::string& error() const { return error_; }
    // Whether the last part read was refused at the limits; error() names the limit.
    bool refused_too_large() const { return too_large_; }
    // Parts read whole although their stored checksum is wrong, each as the reason naming it
    // (empty when every part read so far was sound).
    const std::vector<std::string>& damaged() const { return damaged_; }

    ContentTypes& content_types() { return types_; }
    Relationships& relationships() { return rels_; }
    // A new part (null for an invalid or taken name, compared case-insensitively); the package owns it.
    Part* create_part(const URI& name, const URI& type);
    // The same for a part whose stream holds bytes that are not XML (images, embeddings).
    Part* create_raw_part(const URI& name, const URI& type);
    Part* part(const URI& name) const; // null when there is none
    std::vector<Part*> parts() const;

    // Writes the package to its file through a temporary file and a rename: the old file stays
    // whole when anything fails. Bit 0 set on success; status() then 0, else why.
    int commit();
    std::uint32_t status() const { return status_; }

private:
    friend std::shared_ptr<Package> zip_package(std::u16string_view path);
    friend class EntrySource;
    friend std::shared_ptr<Package> zip_package_from_bytes(std::vector<std::uint8_t> bytes);
    friend class Part;
    friend class Relationships;
    Package() : rels_(this, nullptr) {}
    bool read(const std::string& path);
    bool read_bytes();
    bool read_archive(void* opened); // takes the open archive
    bool read_relationships(Part* source, const std::u16string& rels_name, Relationships& into);
    xmlbind::stream_ptr load_entry(std::int64_t entry, const std::u16string& name, std::uint64_t most = UINT64_MAX);
    // The damage already found in a part, as the start of a reason for a later failure.
    std::string damaged_reason(const std::u16string& name) const;

    std::string path_;             // empty for a package read from memory
    std::vector<std::uint8_t> bytes_; // the zip of a package read from memory
    bool open_ = false;
    std::string error_;
    bool too_large_ = false;
    std::vector<std::string> damaged_;
    std::uint32_t status_ = 0;
    void* zip_ = nullptr; // the archive read, kept open for lazy reads
    std::uint64_t inflated_ = 0;
    std::uint64_t archive_bytes_ = 0; // the size of the zip read
    ContentTypes types_;
    Relationships rels_;
    std::vector<std::unique_ptr<Part>> parts_;
};

using PackagePtr = std::shared_ptr<Package>;

// The package of the file: read when the file exists, empty when it does not. Null only for a
// path that cannot be mapped.
PackagePtr zip_package(std::u16string_view path);
// The package of a zip held in memory (a decrypted file's), read as a file's is; commit()
// fails (status EROFS): there is no file to write it to.
PackagePtr zip_package_from_bytes(std::vector<std::uint8_t> bytes);

// The file a linked object's external relationship `id` of `source` names: the target without
// the "file:///" in front (the writers put the whole path after it), else the target's last
// segment. Empty when the relationship is missing or internal. Written back as "file:///" and
// the path, the target is the same.
std::u16string linked_file(Part* source, std::u16string_view id);

// Makes the next commits fail at one step (0: the temporary file, 1: writing it, 2: the rename);
// -1 ends it. Only tests call it.
void set_commit_failure_for_testing(int step);

// A valid OPC part name: "/"-separated non-empty segments, none "." or ".." or ending in ".",
// no backslash, no empty or trailing segment.
bool valid_part_name(std::u16string_view name);

} // namespace pkgzip
