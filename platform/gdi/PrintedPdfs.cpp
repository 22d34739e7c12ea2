#include "platform/gdi/PrintedPdfs.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv::gdi {

namespace {

constexpr std::string_view kHeader = "orvanta printed PDFs 1\n";
constexpr size_t kMaxRecordBytes = 64u << 20; // far past any real number of PDFs

struct FileState {
    int64_t size = -1, seconds = 0, nanoseconds = 0;
    bool operator==(const FileState&) const = default;
};

struct Entry {
    std::string pdf, document;
    FileState state;
};

struct Record {
    std::vector<Entry> entries;
    bool damaged = false;
    std::string text; // the file as read: a record that would be written the same is left alone
};

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

std::string recordFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string base = state && state[0] == '/' ? std::string(state) : homeFolder() + "/.local/state";
    return base + "/orvanta";
}

// A regular file's size and modification time; size -1 for anything else (missing, a link, a folder).
FileState stateOf(const std::string& path)
{
    struct stat st;
    FileState s;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        s.size = st.st_size;
        s.seconds = st.st_mtim.tv_sec;
        s.nanoseconds = st.st_mtim.tv_nsec;
    }
    return s;
}

bool exists(const std::string& path)
{
    struct stat st;
    // A name too long for its folder names no file: the print tries it and says why it fails.
    return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENAMETOOLONG);
}

std::string currentFolder()
{
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > (1u << 20))
            return {};
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

std::string absolute(const std::string& path)
{
    return path.empty() || path[0] == '/' ? path : currentFolder() + "/" + path;
}

std::string resolved(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string out = real;
    std::free(real);
    return out;
}

// The PDF's folder resolved, its own name not: a link under that name is not what it points at.
std::string absolutePdf(const std::string& pdf)
{
    const std::string path = absolute(pdf);
    const size_t slash = path.rfind('/');
    const std::string folder = resolved(slash == 0 ? "/" : path.substr(0, slash));
    if (folder.empty())
        return path;
    return (folder == "/" ? std::string() : folder) + path.substr(slash);
}

std::string absoluteDocument(const std::string& document)
{
    const std::string real = resolved(document);
    return real.empty() ? absolute(document) : real;
}

void escapeInto(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

bool unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: return false;
        }
    }
    return !out.empty() && out[0] == '/';
}

bool number(std::string_view text, int64_t& value)
{
    if (text.empty() || text.size() > 18) // no overflow
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Times before 1970 are negative.
bool seconds(std::string_view text, int64_t& value)
{
    const bool negative = !text.empty() && text[0] == '-';
    if (!number(negative ? text.substr(1) : text, value))
        return false;
    value = negative ? -value : value;
    return true;
}

// "<size> <seconds> <nanoseconds>\t<pdf>\t<document>"
bool parseLine(std::string_view line, Entry& e)
{
    const size_t tab1 = line.find('\t');
    const size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos || line.find('\t', tab2 + 1) != std::string_view::npos)
        return false;
    const std::string_view numbers = line.substr(0, tab1);
    const size_t sp1 = numbers.find(' ');
    const size_t sp2 = sp1 == std::string_view::npos ? sp1 : numbers.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos ||
        !number(numbers.substr(0, sp1), e.state.size) ||
        !seconds(numbers.substr(sp1 + 1, sp2 - sp1 - 1), e.state.seconds) ||
        !number(numbers.substr(sp2 + 1), e.state.nanoseconds) || e.state.nanoseconds >= 1000000000)
        return false;
    return unescape(line.substr(tab1 + 1, tab2 - tab1 - 1), e.pdf) && unescape(line.substr(tab2 + 1), e.document);
}

// A record (or its lock) that is not a file (a named pipe, a socket, a device, a folder) would
// block the print or refuse every PDF: it is moved aside, said once, and a new record is kept.
void setAsideIfNoFile(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
        return;
    const char* what = S_ISFIFO(st.st_mode)                          ? "a named pipe (FIFO)"
                       : S_ISSOCK(st.st_mode)                        ? "a socket"
                       : S_ISDIR(st.st_mode)                         ? "a folder"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                     : "a special file";
    const std::string aside = path + ".set-aside";
    if (::rename(path.c_str(), aside.c_str()) == 0)
        std::fprintf(stderr, "print: %s is %s, not a file: it was moved to %s and a new one is kept\n", path.c_str(),
                     what, aside.c_str());
    else
        std::fprintf(stderr, "print: %s is %s, not a file, and cannot be moved aside (%s): it is not used\n",
                     path.c_str(), what, std::strerror(errno));
}

Record readRecord()
{
    Record r;
    setAsideIfNoFile(PrintedPdfRecordPath());
    const int fd = ::open(PrintedPdfRecordPath().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        r.damaged = errno != ENOENT; // unreadable: nothing can be known to be ours
        return r;
    }
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || text.size() + size_t(n) > kMaxRecordBytes) {
            r.damaged = true;
            break;
        }
        if (n == 0)
            break;
        text.append(buf, size_t(n));
    }
    ::close(fd);
    if (r.damaged || text.compare(0, kHeader.size(), kHeader) != 0 || text.back() != '\n') {
        r.damaged = true;
        return r;
    }
    for (size_t at = kHeader.size(); at < text.size();) {
        const size_t end = text.find('\n', at);
        Entry e;
        if (!parseLine(std::string_view(text).substr(at, end - at), e)) {
            r.entries.clear();
            r.damaged = true;
            return r;
        }
        r.entries.push_back(std::move(e));
        at = end + 1;
    }
    r.text = std::move(text);
    return r;
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

// A new copy beside the record, renamed over it once complete: a reader sees the old record or
// the new one, never part of either. It is not waited onto the disk: a record lost to a crash of
// the machine only makes a later print refuse to replace the PDF (and say why), never lose one.
bool writeRecord(const Record& r)
{
    std::string text(kHeader);
    for (const Entry& e : r.entries) {
        text += std::to_string(e.state.size) + ' ' + std::to_string(e.state.seconds) + ' ' +
                std::to_string(e.state.nanoseconds) + '\t';
        escapeInto(text, e.pdf);
        text += '\t';
        escapeInto(text, e.document);
        text += '\n';
    }
    if (!r.damaged && text == r.text)
        return true;
    const std::string path = PrintedPdfRecordPath();
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, text);
    if (::close(fd) != 0 || !ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

bool makeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        if (::mkdir(path.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The record's lock, held for a scope: a file of its own beside the record, which is replaced
// by renames and so cannot carry the lock itself.
class RecordLock {
public:
    RecordLock()
    {
        const std::string folder = recordFolder();
        if (!makeFolders(folder))
            return;
        setAsideIfNoFile(folder + "/printed-pdfs.lock");
        m_fd = ::open((folder + "/printed-pdfs.lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                      0600);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~RecordLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

std::string why(const Record& r, const std::string& pdf, const std::string& document)
{
    if (!exists(pdf))
        return {};
    const FileState now = stateOf(pdf);
    const std::string tail = ": it is left as it is (remove or rename it to print the document)";
    if (now.size < 0)
        return pdf + " exists and is not a file a print made" + tail;
    if (r.damaged)
        return pdf + " exists, and the record of printed PDFs (" + PrintedPdfRecordPath() +
               ") is damaged, so no print is known to have made it" + tail;
    for (const Entry& e : r.entries) {
        if (e.pdf != pdf)
            continue;
        if (e.document != document)
            return pdf + " was printed from " + e.document + ", not from " + document + tail;
        if (!(e.state == now))
            return pdf + " has changed since it was printed from " + document + tail;
        return {};
    }
    return pdf + " exists and was not printed from " + document + tail;
}

} // namespace

std::string PrintedPdfRecordPath() { return recordFolder() + "/printed-pdfs"; }

std::string WhyPrintMayNotReplace(const std::string& pdf, const std::string& document)
{
    const std::string path = absolutePdf(pdf);
    if (!exists(path))
        return {};
    return why(readRecord(), path, absoluteDocument(document));
}

bool PlacePrintedPdf(const std::string& pdf, const std::string& document, const std::function<bool()>& place,
                     std::string& reason)
{
    reason.clear();
    const std::string path = absolutePdf(pdf), doc = absoluteDocument(document);
    const RecordLock lock;
    Record r = readRecord();
    reason = why(r, path, doc);
    if (!reason.empty())
        return false;
    if (!place())
        return false;
    // Entries whose PDF is gone or changed own nothing any more: the record keeps only live ones.
    std::erase_if(r.entries, [&](const Entry& e) { return e.pdf == path || !(stateOf(e.pdf) == e.state); });
    const FileState written = stateOf(path);
    if (written.size >= 0)
        r.entries.push_back(Entry{path, doc, written});
    if (!lock.held() || !writeRecord(r))
        std::fprintf(stderr, "print: %s was written, but the record of printed PDFs (%s) could not be; a later "
                             "print will not replace it\n",
                     path.c_str(), PrintedPdfRecordPath().c_str());
    return true;
}

} // namespace qv::gdi
