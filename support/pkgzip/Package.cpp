#include "support/pkgzip/Package.h"

#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "support/xmlbind/StrictNames.h"
#include "support/xmlsafe/XmlSafe.h"

#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace pkgzip {
namespace {

constexpr char k_ct_ns[] = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr char k_rel_ns[] = "http://schemas.openxmlformats.org/package/2006/relationships";

char16_t fold(char16_t c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char16_t>(c + 32) : c;
}

// Part names are compared without regard to ASCII case.
bool same_name(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

std::u16string folded(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        c = fold(c);
    return out;
}

std::u16string dir_of(std::u16string_view name)
{
    auto slash = name.rfind(u'/');
    return std::u16string(name.substr(0, slash == std::u16string_view::npos ? 0 : slash + 1));
}

// Resolves a relative target against a folder ("/word/"); empty when it leaves the package.
std::u16string resolve(std::u16string_view base_dir, std::u16string_view target)
{
    std::u16string path = !target.empty() && target[0] == u'/' ? std::u16string(target) : std::u16string(base_dir) + std::u16string(target);
    std::vector<std::u16string> segments;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find(u'/', start);
        if (end == std::u16string::npos)
            end = path.size();
        std::u16string seg = path.substr(start, end - start);
        if (seg == u"..") {
            if (segments.empty())
                return {};
            segments.pop_back();
        } else if (!seg.empty() && seg != u".") {
            segments.push_back(seg);
        }
        start = end + 1;
    }
    std::u16string out;
    for (const auto& s : segments)
        out += u"/" + s;
    return out;
}

std::u16string rels_name_of(std::u16string_view part)
{
    std::u16string dir = dir_of(part);
    return dir + u"_rels/" + std::u16string(part.substr(dir.size())) + u".rels";
}

std::string utf8(std::u16string_view s)
{
    return qvwin::ToUtf8(s);
}

void escape(std::string& out, std::u16string_view text)
{
    for (char c : utf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out.push_back(c);
        }
    }
}

std::u16string attr(xmlNodePtr node, const char* name)
{
    xmlChar* v = xmlGetNoNsProp(node, reinterpret_cast<const xmlChar*>(name));
    std::u16string out = v ? qvwin::FromUtf8(reinterpret_cast<const char*>(v)) : std::u16string();
    xmlFree(v);
    return out;
}

bool named(xmlNodePtr node, const char* ns, const char* local)
{
    return node && node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
           std::strcmp(reinterpret_cast<const char*>(node->name), local) == 0;
}

// A mkstemp pattern for a file in the target's folder, so that renaming it over the target
// never crosses file systems.
std::vector<char> temp_name_beside(const std::string& path)
{
    std::filesystem::path target(path);
    std::string pattern = (target.parent_path().empty() ? std::string(".") : target.parent_path().string()) +
                          "/.~" + target.filename().string() + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    return temp;
}

int g_fail_step = -1;

// Package XML takes no document type declaration (a DTD in it is an error).
xmlNodePtr root_of(const qv::xmlsafe::ParsedDocument& doc)
{
    if (!doc.doc || doc.doc->intSubset || doc.doc->extSubset)
        return nullptr;
    return xmlDocGetRootElement(doc.doc.get());
}

zip_t* archive(void* z)
{
    return static_cast<zip_t*>(z);
}

// Why a part is refused at a reader's own cap.
std::string beyond_cap(const std::string& name, std::uint64_t most)
{
    const bool mib = most >= (1u << 20) && most % (1u << 20) == 0;
    return name + " inflates to more than the " + std::to_string(mib ? most >> 20 : most) + (mib ? " MiB" : " bytes") +
           " its reader takes";
}

} // namespace

void set_commit_failure_for_testing(int step)
{
    g_fail_step = step;
}

limits& default_limits()
{
    static limits l;
    return l;
}

bool valid_part_name(std::u16string_view name)
{
    if (name.size() < 2 || name[0] != u'/' || name.back() == u'/')
        return false;
    std::size_t start = 1;
    while (start <= name.size()) {
        std::size_t end = name.find(u'/', start);
        if (end == std::u16string_view::npos)
            end = name.size();
        std::u16string_view seg = name.substr(start, end - start);
        if (seg.empty() || seg == u"." || seg == u".." || seg.back() == u'.')
            return false;
        for (char16_t c : seg)
            if (c == u'\\' || c < 0x20 || c == u':' || c == u'%')
                return false;
        start = end + 1;
    }
    return true;
}

// ---- URI ------------------------------------------------------------------------------------------

std::u16string URI::full_no_lead_slash() const
{
    return !text_.empty() && text_[0] == u'/' ? text_.substr(1) : text_;
}

URI::SEG URI::last() const
{
    auto slash = text_.rfind(u'/');
    return SEG{slash == std::u16string::npos ? text_ : text_.substr(slash + 1)};
}

FileName::FileName(const URI& uri) : full(uri.last().text)
{
    auto dot = full.rfind(u'.');
    if (dot != std::u16string::npos)
        ext = full.substr(dot + 1);
}

// ---- relationships --------------------------------------------------------------------------

Relationship* Relationships::first_of_type(const URI& type) const
{
    for (const auto& r : items_)
        if (r->type_ == type)
            return r.get();
    return nullptr;
}

Relationship* Relationships::by_id(std::u16string_view id) const
{
    for (const auto& r : items_)
        if (r->id_ == id)
            return r.get();
    return nullptr;
}

Relationship* Relationships::to_part(const Part* part) const
{
    for (const auto& r : items_)
        if (part && r->part_ == part)
            return r.get();
    return nullptr;
}

std::u16string Relationships::next_id() const
{
    for (std::size_t n = items_.size() + 1;; ++n) {
        std::u16string id = u"rId" + qvwin::FromUtf8(std::to_string(n));
        if (!by_id(id))
            return id;
    }
}

Relationship* Relationships::add(Part* target, const URI& type)
{
    if (!target)
        return nullptr;
    auto r = std::make_unique<Relationship>();
    r->id_ = next_id();
    r->type_ = type;
    r->part_ = target;
    // Written relative to the source's folder when the target is below it, else absolute.
    std::u16string base = source_ ? dir_of(source_->name().str()) : u"/";
    const std::u16string& name = target->name().str();
    r->target_ = name.rfind(base, 0) == 0 ? URI(name.substr(base.size())) : URI(name);
    items_.push_back(std::move(r));
    return items_.back().get();
}

Relationship* Relationships::add_external(const URI& target, const URI& type, target_mode mode)
{
    auto r = std::make_unique<Relationship>();
    r->id_ = next_id();
    r->type_ = type;
    r->target_ = target;
    r->mode_ = mode;
    items_.push_back(std::move(r));
    return items_.back().get();
}

// ---- content types --------------------------------------------------------------------------

void ContentTypes::add_default(const URI& ext, const URI& type)
{
    for (auto& [e, t] : defaults_) {
        if (same_name(e, ext.str())) {
            t = type.str();
            return;
        }
    }
    defaults_.emplace_back(ext.str(), type.str());
}

std::u16string ContentTypes::type_of(std::u16string_view part_name) const
{
    for (const auto& [n, t] : overrides_)
        if (same_name(n, part_name))
            return t;
    FileName f{URI(part_name)};
    for (const auto& [e, t] : defaults_)
        if (same_name(e, f.ext))
            return t;
    return {};
}

// ---- parts ---------------------------------------------------------------------------------

std::shared_ptr<Package> Part::package() const
{
    return package_->shared_from_this();
}

xmlbind::stream_ptr Part::stream(std::uint64_t most)
{
    if (stream_) {
        if (stream_->content().size() <= most)
            return stream_;
        package_->error_ = beyond_cap(utf8(name_.str()), most);
        package_->too_large_ = true;
        return nullptr;
    }
    if (entry_ < 0)
        return stream();
    stream_ = package_->load_entry(entry_, name_.str(), most);
    return stream_;
}

xmlbind::stream_ptr Part::stream()
{
    if (!stream_) {
        if (entry_ >= 0)
            stream_ = package_->load_entry(entry_, name_.str());
        else
            stream_ = std::make_shared<xmlbind::Stream>();
    }
    return stream_;
}

bool Part::save_to_file(std::u16string_view path)
{
    xmlbind::stream_ptr s = stream();
    std::string target = qvwin::ToLinuxPath(path);
    if (!s || target.empty())
        return false;
    // Written beside the target and renamed over it: a failed write leaves the old file whole.
    std::vector<char> temp = temp_name_beside(target);
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    auto bytes = s->content();
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    // mkstemp makes the file private; a saved part gets the usual permissions.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(fd, 0666 & ~mask) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.data(), target.c_str()) == 0;
    if (!ok)
        std::remove(temp.data());
    return ok;
}

// ---- the package ----------------------------------------------------------------------------

Package::~Package()
{
    if (zip_)
        zip_discard(archive(zip_));
}

Part* Package::part(const URI& name) const
{
    for (const auto& p : parts_)
        if (same_name(p->name().str(), name.str()))
            return p.get();
    return nullptr;
}

std::vector<Part*> Package::parts() const
{
    std::vector<Part*> out;
    for (const auto& p : parts_)
        out.push_back(p.get());
    return out;
}

Part* Package::create_part(const URI& name, const URI& type)
{
    if (!valid_part_name(name.str()) || part(name) || same_name(name.str(), u"/[Content_Types].xml"))
        return nullptr;
    parts_.push_back(std::unique_ptr<Part>(new Part(this, name, type)));
    Part* p = parts_.back().get();
    p->stream_ = std::make_shared<xmlbind::Stream>();
    if (types_.type_of(name.str()) != type.str())
        types_.overrides_.emplace_back(name.str(), type.str());
    return p;
}

Part* Package::create_raw_part(const URI& name, const URI& type)
{
    Part* p = create_part(name, type);
    if (p)
        p->raw_ = true;
    return p;
}

namespace {

// Why a part is refused at the limits, naming the one it passed.
std::string beyond_limits(const std::string& name, const limits& lim, bool ratio, bool total)
{
    if (ratio)
        return name + " inflates to more than " + std::to_string(lim.max_ratio) + " times its stored size";
    if (total)
        return name + " takes the parts read past " + std::to_string(lim.max_total_bytes >> 20) + " MiB in all";
    return name + " inflates to more than the " + std::to_string(lim.max_part_bytes >> 20) + " MiB a part may hold";
}

} // namespace

// A slice inflated from an entry: its bytes, or none with the archive's error code (0 at the end).
struct Inflated {
    std::span<const std::uint8_t> bytes;
    int code = 0;
};

Inflated inflate(zip_file_t& file, std::vector<std::uint8_t>& into)
{
    const zip_int64_t n = zip_fread(&file, into.data(), into.size());
    if (n < 0) {
        const int code = zip_error_code_zip(zip_file_get_error(&file));
        return {{}, code ? code : ZIP_ER_INTERNAL};
    }
    return {{into.data(), static_cast<std::size_t>(n)}, 0};
}

// An entry inflated on a thread of its own, up to kSlices slices ahead of the one reading it.
// The thread only inflates; what the slices mean (limits, failures) is the reader's to judge.
// The archive is touched by nothing else while it runs: it ends at the end of the entry, at a
// failure, or when the reader stops.
class Ahead {
public:
    static std::unique_ptr<Ahead> start(zip_file_t& file)
    {
        auto ahead = std::unique_ptr<Ahead>(new Ahead(file));
        try {
            ahead->thread_ = std::thread([a = ahead.get()] { a->run(); });
        } catch (const std::system_error&) {
            return nullptr; // inflated where it is read, as without a thread
        }
        return ahead;
    }

    ~Ahead()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;

    // The next slice, valid until the following call.
    Inflated next()
    {
        std::unique_lock lock(mutex_);
        if (held_) {
            // The slice handed out last is free again.
            held_ = false;
            ++free_;
            wake_.notify_all();
        }
        wake_.wait(lock, [this] { return ready_ > 0; });
        Slot& slot = slots_[(first_ready_++) % kSlices];
        --ready_;
        held_ = true;
        return slot.got;
    }

private:
    static constexpr std::size_t kSlices = 4;
    struct Slot {
        std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(1 << 16);
        Inflated got;
    };

    explicit Ahead(zip_file_t& file) : file_(file) {}

    void run()
    {
        for (std::size_t k = 0;; ++k) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || free_ > 0; });
                if (stop_)
                    return;
                --free_;
            }
            Slot& slot = slots_[k % kSlices];
            slot.got = inflate(file_, slot.buffer);
            const bool last = slot.got.bytes.empty();
            {
                std::lock_guard lock(mutex_);
                ++ready_;
            }
            wake_.notify_all();
            if (last)
                return;
        }
    }

    zip_file_t& file_;
    std::thread thread_;
    std::array<Slot, kSlices> slots_;
    std::mutex mutex_; // guards what follows
    std::condition_variable wake_;
    std::size_t free_ = kSlices; // slots the thread may fill
    std::size_t ready_ = 0;      // filled, not yet handed out
    std::size_t first_ready_ = 0;
    bool held_ = false;          // the reader holds a slot
    bool stop_ = false;
};

// A zip entry inflated a slice at a time under the package's limits: a part whose header
// already claims more than they allow is refused before anything is inflated, and the sizes are
// counted while inflating as well (the sizes in the headers are not trusted).
class EntrySource final : public xmlbind::Source {
public:
    // Null when the entry cannot be opened or its header claims too much (the package says why).
    static std::unique_ptr<EntrySource> open(Package& package, std::int64_t entry, const std::u16string& name,
                                             std::uint64_t most = UINT64_MAX)
    {
        const limits& lim = default_limits();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive(package.zip_), static_cast<zip_uint64_t>(entry), 0, &st) != 0)
            return nullptr;
        package.too_large_ = false;
        const std::uint64_t stored = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        if (st.valid & ZIP_STAT_SIZE) {
            const bool ratio = st.size > (1u << 20) && stored && st.size / lim.max_ratio > stored;
            const bool total = st.size > lim.max_total_bytes - std::min(package.inflated_, lim.max_total_bytes);
            if (st.size > lim.max_part_bytes || total || ratio) {
                package.error_ = beyond_limits(utf8(name), lim, ratio, total && st.size <= lim.max_part_bytes);
                package.too_large_ = true;
                return nullptr;
            }
            if (st.size > most) {
                package.error_ = beyond_cap(utf8(name), most);
                package.too_large_ = true;
                return nullptr;
            }
        }
        zip_file_t* f = zip_fopen_index(archive(package.zip_), static_cast<zip_uint64_t>(entry), 0);
        if (!f) {
            package.error_ = "cannot read " + utf8(name);
            return nullptr;
        }
        std::unique_ptr<EntrySource> source(new EntrySource(package, f, name, stored));
        source->claimed_ = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        source->most_ = most;
        return source;
    }

    ~EntrySource() override { close(); }

    // The size the entry's header gives (0 when it gives none), within the limits.
    std::uint64_t claimed() const { return claimed_; }
    // Whether the failure was only the stored checksum's, found once every byte had come through.
    bool checksum_only() const { return checksum_only_; }

    std::span<const std::uint8_t> next() override
    {
        if (!file_)
            return {};
        const Inflated got = ahead_ ? ahead_->next() : inflate(*file_, buffer_);
        const zip_int64_t n = got.bytes.empty() ? got.code ? -1 : 0 : static_cast<zip_int64_t>(got.bytes.size());
        if (n < 0) {
            // What the archive found: data that ends early, a wrong checksum, bad compressed data.
            const int code = got.code;
            checksum_only_ = code == ZIP_ER_CRC;
            return fail(utf8(name_) + (code == ZIP_ER_EOF || code == ZIP_ER_INCONS || code == ZIP_ER_READ
                                           ? " is cut short in the package"
                                       : code == ZIP_ER_CRC ? " is damaged in the package (its checksum is wrong)"
                                                            : " is damaged in the package (its data do not inflate)"),
                        false);
        }
        if (n == 0) {
            close();
            return {};
        }
        const limits& lim = default_limits();
        read_ += static_cast<std::uint64_t>(n);
        package_.inflated_ += static_cast<std::uint64_t>(n);
        const bool too_big = read_ > lim.max_part_bytes || package_.inflated_ > lim.max_total_bytes;
        const bool ratio = read_ > (1u << 20) && read_ > stored_ * lim.max_ratio;
        if (too_big || ratio)
            return fail(beyond_limits(utf8(name_), lim, ratio, read_ <= lim.max_part_bytes), true);
        if (read_ > most_)
            return fail(beyond_cap(utf8(name_), most_), true);
        return got.bytes;
    }

    // Inflates on a thread of its own from here on, a few slices ahead of the reader; the
    // slices, failures and limits reach the reader as they would without it.
    void inflate_ahead()
    {
        if (file_ && !ahead_)
            ahead_ = Ahead::start(*file_);
    }

private:
    EntrySource(Package& package, zip_file_t* file, std::u16string name, std::uint64_t stored)
        : package_(package), file_(file), name_(std::move(name)), stored_(stored), buffer_(1 << 16)
    {
    }

    std::span<const std::uint8_t> fail(std::string why, bool too_large)
    {
        package_.error_ = why;
        package_.too_large_ = too_large;
        why_ = std::move(why);
        close();
        return {};
    }

    void close()
    {
        ahead_.reset(); // its thread ends before the entry is closed
        if (file_)
            zip_fclose(file_);
        file_ = nullptr;
    }

    Package& package_;
    zip_file_t* file_;
    std::u16string name_;
    std::uint64_t stored_;
    std::uint64_t claimed_ = 0;
    std::uint64_t most_ = UINT64_MAX; // the reader's own cap
    std::uint64_t read_ = 0;
    bool checksum_only_ = false;
    std::vector<std::uint8_t> buffer_;
    std::unique_ptr<Ahead> ahead_;
};

xmlbind::stream_ptr Package::load_entry(std::int64_t entry, const std::u16string& name, std::uint64_t most)
{
    std::unique_ptr<EntrySource> source = EntrySource::open(*this, entry, name, most);
    if (!source)
        return nullptr;
    // A part within the limits gets its room at once (growing by doubling held up to three
    // halves of it twice over). The sizes in its headers are the file's word, stored size as well:
    // the room is no more than the package's own bytes may inflate to within the limits.
    const std::uint64_t room = std::max<std::uint64_t>(std::uint64_t(1) << 20,
                                                       archive_bytes_ * default_limits().max_ratio);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(std::min(source->claimed(), room)));
    const std::string before = error_;
    for (std::span<const std::uint8_t> slice; !(slice = source->next()).empty();)
        bytes.insert(bytes.end(), slice.begin(), slice.end());
    if (source->failed()) {
        // All the bytes came through and only the stored checksum disagrees with them: the part
        // is kept for its reader to judge (one that does not parse still fails there) and named
        // among the damaged parts.
        if (!source->checksum_only())
            return nullptr;
        damaged_.push_back(source->why());
        error_ = before;
    }
    return std::make_shared<xmlbind::Stream>(std::move(bytes));
}

std::unique_ptr<xmlbind::Source> Part::source(bool inflate_ahead)
{
    if (stream_ || entry_ < 0) {
        xmlbind::stream_ptr s = stream();
        return s ? std::make_unique<xmlbind::StreamSource>(std::move(s)) : nullptr;
    }
    std::unique_ptr<EntrySource> source = EntrySource::open(*package_, entry_, name_.str());
    if (source && inflate_ahead)
        source->inflate_ahead();
    return source;
}

void Part::drop_read_bytes()
{
    if (entry_ >= 0)
        stream_.reset();
}

std::string Package::damaged_reason(const std::u16string& name) const
{
    const std::string prefix = utf8(name) + " ";
    for (const std::string& why : damaged_)
        if (why.compare(0, prefix.size(), prefix) == 0)
            return why + ", and ";
    return {};
}

bool Package::read_relationships(Part* source, const std::u16string& rels_name, Relationships& into)
{
    zip_int64_t entry = zip_name_locate(archive(zip_), utf8(rels_name.substr(1)).c_str(), ZIP_FL_NOCASE);
    if (entry < 0)
        return true;
    xmlbind::stream_ptr s = load_entry(entry, rels_name);
    if (!s)
        return false;
    qv::xmlsafe::ParsedDocument doc = qv::xmlsafe::ReadDocument(s->content(), utf8(rels_name));
    xmlNodePtr root = root_of(doc);
    if (!named(root, k_rel_ns, "Relationships")) {
        error_ = damaged_reason(rels_name) + utf8(rels_name) + " is not a relationships part" +
                 (doc.result ? "" : ": " + doc.result.error.reason);
        return false;
    }
    std::u16string base = source ? dir_of(source->name().str()) : u"/";
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (!named(n, k_rel_ns, "Relationship"))
            continue;
        auto r = std::make_unique<Relationship>();
        r->id_ = attr(n, "Id");
        // The Strict form's types are its transitional ones.
        r->type_ = xmlbind::transitional_uri(attr(n, "Type"));
        r->target_ = attr(n, "Target");
        r->mode_ = attr(n, "TargetMode") == u"External" ? target_mode::external : target_mode::internal;
        // A relationship no reference can name (no id, or one an earlier one holds) is passed
        // over: the part and the package stay readable, as other programs read them.
        if (r->id_.empty() || into.by_id(r->id_))
            continue;
        // External targets never name a part; internal ones must stay inside the package.
        if (r->mode_ == target_mode::internal) {
            std::u16string target = r->target_.str();
            if (target.find(u"://") == std::u16string::npos && target.find(u'\\') == std::u16string::npos) {
                std::u16string resolved = resolve(base, target);
                if (!resolved.empty())
                    r->part_ = part(URI(resolved));
            }
        }
        into.items_.push_back(std::move(r));
    }
    return true;
}

bool Package::read(const std::string& path)
{
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) {
        // A file that starts as a zip package but has no directory at its end was cut short.
        char head[4] = {};
        FILE* file = std::fopen(path.c_str(), "rb");
        const bool zipStart = file && std::fread(head, 1, 4, file) == 4 && std::memcmp(head, "PK\3\4", 4) == 0;
        if (file)
            std::fclose(file);
        error_ = zipStart && (err == ZIP_ER_NOZIP || err == ZIP_ER_INCONS)
                     ? "the package is cut short or damaged: its central directory is missing"
                     : "not a zip package";
        return false;
    }
    std::error_code ec;
    archive_bytes_ = std::filesystem::file_size(path, ec);
    if (ec)
        archive_bytes_ = 0;
    return read_archive(z);
}

bool Package::read_bytes()
{
    // libzip takes bytes without the directory's end record for an empty archive: no such
    // record means no package, as for a file.
    constexpr std::string_view k_end = "PK\5\6";
    const size_t from = bytes_.size() > 65557 ? bytes_.size() - 65557 : 0;
    const bool ended = std::search(bytes_.begin() + static_cast<std::ptrdiff_t>(from), bytes_.end(), k_end.begin(),
                                   k_end.end()) != bytes_.end();
    zip_t* z = nullptr;
    if (ended) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes_.data(), bytes_.size(), 0, &error);
        z = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
        if (!z && source)
            zip_source_free(source);
        zip_error_fini(&error);
    }
    if (!z) {
        const bool zipStart = bytes_.size() >= 4 && std::memcmp(bytes_.data(), "PK\3\4", 4) == 0;
        error_ = zipStart ? "the package is cut short or damaged: its central directory is missing"
                          : "not a zip package";
        return false;
    }
    archive_bytes_ = bytes_.size();
    return read_archive(z);
}

bool Package::read_archive(void* opened)
{
    zip_t* z = archive(opened);
    zip_ = z;
    const limits& lim = default_limits();
    zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > lim.max_entries) {
        error_ = "too many entries";
        return false;
    }
    std::map<std::u16string, std::int64_t> entries; // folded part name -> entry
    std::vector<std::pair<std::u16string, std::int64_t>> ordered;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw) {
            error_ = "an entry without a name";
            return false;
        }
        std::string n(raw);
        if (!n.empty() && n.back() == '/')
            continue; // a folder entry
        std::u16string name = u"/" + qvwin::FromUtf8(n);
        if (!valid_part_name(name) && name != u"/[Content_Types].xml") {
            error_ = "invalid part name " + n;
            return false;
        }
        if (!entries.emplace(folded(name), i).second) {
            error_ = "two parts named " + n + " (names are compared without case)";
            return false;
        }
        ordered.emplace_back(name, i);
    }
    auto ct = entries.find(u"/[content_types].xml");
    if (ct == entries.end()) {
        error_ = "no [Content_Types].xml";
        return false;
    }
    xmlbind::stream_ptr cts = load_entry(ct->second, u"/[Content_Types].xml");
    if (!cts)
        return false;
    qv::xmlsafe::ParsedDocument doc = qv::xmlsafe::ReadDocument(cts->content(), "[Content_Types].xml");
    xmlNodePtr root = root_of(doc);
    if (!named(root, k_ct_ns, "Types")) {
        error_ = damaged_reason(u"/[Content_Types].xml") + "[Content_Types].xml is not a content-types part" +
                 (doc.result ? "" : ": " + doc.result.error.reason);
        return false;
    }
    for (xmlNodePtr n = root->children; n; n = n->next) {
        if (named(n, k_ct_ns, "Default"))
            types_.defaults_.emplace_back(attr(n, "Extension"), attr(n, "ContentType"));
        else if (named(n, k_ct_ns, "Override"))
            types_.overrides_.emplace_back(attr(n, "PartName"), attr(n, "ContentType"));
    }
    std::vector<std::pair<Part*, std::u16string>> with_rels;
    for (const auto& [name, entry] : ordered) {
        if (same_name(name, u"/[Content_Types].xml"))
            continue;
        // Relationship parts are read as the relationships of their source.
        if (name.size() > 5 && same_name(name.substr(name.size() - 5), u".rels") && name.find(u"/_rels/") != std::u16string::npos)
            continue;
        parts_.push_back(std::unique_ptr<Part>(new Part(this, URI(name), URI(types_.type_of(name)))));
        parts_.back()->entry_ = entry;
    }
    if (!read_relationships(nullptr, u"/_rels/.rels", rels_))
        return false;
    for (const auto& p : parts_)
        if (!read_relationships(p.get(), rels_name_of(p->name().str()), p->relationships()))
            return false;
    return true;
}

int Package::commit()
{
    status_ = 0;
    // Everything read lazily is read now: the file is replaced as a whole.
    for (const auto& p : parts_) {
        if (!p->stream()) {
            status_ = EIO;
            return 0;
        }
    }
    if (path_.empty()) { // read from memory: there is no file to replace
        status_ = EROFS;
        return 0;
    }
    std::vector<char> temp = temp_name_beside(path_);
    int fd = g_fail_step == 0 ? (errno = EACCES, -1) : mkstemp(temp.data());
    if (fd < 0) {
        status_ = static_cast<std::uint32_t>(errno);
        return 0;
    }
    // mkstemp makes the file private and the archive keeps the mode it finds: a saved package
    // gets the usual permissions, as a saved part does.
    mode_t mode = ::umask(0);
    ::umask(mode);
    mode = 0666 & ~mode;
    if (::fchmod(fd, mode) != 0) {
        status_ = static_cast<std::uint32_t>(errno);
        close(fd);
        std::remove(temp.data());
        return 0;
    }
    close(fd);
    int err = 0;
    zip_t* out = zip_open(temp.data(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!out) {
        std::remove(temp.data());
        status_ = static_cast<std::uint32_t>(err);
        return 0;
    }
    std::vector<std::string> texts; // kept alive until the archive is closed
    texts.reserve(parts_.size() * 2 + 2);
    bool ok = true;
    auto add = [&](const std::string& name, const void* data, std::size_t size) {
        zip_source_t* src = zip_source_buffer(out, data, size, 0);
        const zip_int64_t index = src ? zip_file_add(out, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (src)
                zip_source_free(src);
            ok = false;
            return;
        }
        // zlib's default level, as the peers write packages: the library's own default (the
        // strongest) took three times as long for a few per cent less.
        if (zip_set_file_compression(out, zip_uint64_t(index), ZIP_CM_DEFLATE, 6) < 0)
            ok = false;
        // Every entry is dated 1 January 1980, as Office dates its packages: a save then writes the
        // same bytes whenever it runs (the clock's two-second steps made saves differ).
        if (zip_file_set_dostime(out, zip_uint64_t(index), 0, (1 << 5) | 1, 0) < 0)
            ok = false;
    };
    auto rels_xml = [&](const Relationships& rels) {
        std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Relationships xmlns=\"";
        x += k_rel_ns;
        x += "\">";
        for (std::size_t i = 0; i < rels.count(); ++i) {
            const Relationship* r = rels.at(i);
            x += "<Relationship Id=\"";
            escape(x, r->id());
            x += "\" Type=\"";
            escape(x, r->type().str());
            x += "\" Target=\"";
            escape(x, r->target_uri().str());
            x += r->mode() == target_mode::external ? "\" TargetMode=\"External\"/>" : "\"/>";
        }
        return x + "</Relationships>";
    };
    std::string ct = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Types xmlns=\"";
    ct += k_ct_ns;
    ct += "\">";
    bool has_rels = false, has_xml = false;
    for (const auto& [e, t] : types_.defaults_) {
        has_rels = has_rels || same_name(e, u"rels");
        has_xml = has_xml || same_name(e, u"xml");
    }
    if (!has_rels)
        ct += "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>";
    if (!has_xml)
        ct += "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    for (const auto& [e, t] : types_.defaults_) {
        ct += "<Default Extension=\"";
        escape(ct, e);
        ct += "\" ContentType=\"";
        escape(ct, t);
        ct += "\"/>";
    }
    for (const auto& p : parts_) {
        FileName f(p->name());
        bool by_default = false;
        for (const auto& [e, t] : types_.defaults_)
            by_default = by_default || (same_name(e, f.ext) && t == p->content_type().str());
        if (by_default || p->content_type().empty())
            continue;
        ct += "<Override PartName=\"";
        escape(ct, p->name().str());
        ct += "\" ContentType=\"";
        escape(ct, p->content_type().str());
        ct += "\"/>";
    }
    ct += "</Types>";
    texts.push_back(std::move(ct));
    add("[Content_Types].xml", texts.back().data(), texts.back().size());
    if (rels_.count()) {
        texts.push_back(rels_xml(rels_));
        add("_rels/.rels", texts.back().data(), texts.back().size());
    }
    for (const auto& p : parts_) {
        auto bytes = p->stream_->content();
        add(utf8(p->name().full_no_lead_slash()), bytes.data(), bytes.size());
        if (p->relationships().count()) {
            texts.push_back(rels_xml(p->relationships()));
            add(utf8(rels_name_of(p->name().str()).substr(1)), texts.back().data(), texts.back().size());
        }
    }
    if (g_fail_step == 1)
        ok = false;
    if (!ok || zip_close(out) != 0) {
        if (ok)
            status_ = static_cast<std::uint32_t>(zip_error_code_zip(zip_get_error(out)));
        else
            status_ = EIO;
        zip_discard(out);
        std::remove(temp.data());
        if (!status_)
            status_ = EIO;
        return 0;
    }
    if (zip_) {
        zip_discard(archive(zip_)); // the file read is about to be replaced
        zip_ = nullptr;
        for (const auto& p : parts_)
            p->entry_ = -1;
    }
    if (g_fail_step == 2 ? (errno = EIO, true) : std::rename(temp.data(), path_.c_str()) != 0) {
        status_ = static_cast<std::uint32_t>(errno);
        std::remove(temp.data());
        return 0;
    }
    return 1;
}

PackagePtr zip_package(std::u16string_view path)
{
    std::string linux_path = qvwin::ToLinuxPath(path);
    if (linux_path.empty())
        return nullptr;
    PackagePtr package(new Package());
    package->path_ = linux_path;
    std::error_code ec;
    if (!std::filesystem::exists(linux_path, ec)) {
        package->open_ = true; // a new package, written by commit
        return package;
    }
    package->open_ = package->read(linux_path);
    return package;
}

std::u16string linked_file(Part* source, std::u16string_view id)
{
    Relationship* r = source && !id.empty() ? source->relationships().by_id(id) : nullptr;
    if (!r || r->mode() != target_mode::external)
        return {};
    const std::u16string& target = r->target_uri().str();
    constexpr std::u16string_view kFile = u"file:///";
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    if (target.size() > kFile.size() &&
        std::equal(kFile.begin(), kFile.end(), target.begin(), [&](char16_t a, char16_t b) { return a == lower(b); }))
        return target.substr(kFile.size());
    const size_t slash = target.find_last_of(u'/');
    return slash == std::u16string::npos ? target : target.substr(slash + 1);
}

PackagePtr zip_package_from_bytes(std::vector<std::uint8_t> bytes)
{
    PackagePtr package(new Package());
    package->bytes_ = std::move(bytes);
    package->open_ = package->read_bytes();
    return package;
}

} // namespace pkgzip
