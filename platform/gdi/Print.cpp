// Printer DCs: the suite's PDF printer, pages drawn onto a cairo PDF surface.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.inl"
#include "platform/gdi/GdiSurface.h"
#include "platform/gdi/PdfJoin.h"
#include "platform/gdi/PrintHook.h"
#include "platform/gdi/PrintedPdfs.h"
#include "platform/gdi/Winspool.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <cairo-pdf.h>
#include <zlib.h>

#include <cerrno>
#include <dlfcn.h>
#include <link.h>
#include <sched.h>
#include <cstdint>
#include <fcntl.h>
#include <random>
#include <cstdlib>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>
#include <string>

namespace {

// The addresses cairo's loaded segments span; empty when cairo's image is not found.
struct CodeRange {
    uintptr_t begin = 0, end = 0;
};

int spanOfImage(dl_phdr_info* info, size_t, void* data)
{
    auto* found = static_cast<std::pair<uintptr_t, CodeRange>*>(data);
    bool holds = false;
    CodeRange span{UINTPTR_MAX, 0};
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        const uintptr_t lo = info->dlpi_addr + ph.p_vaddr, hi = lo + ph.p_memsz;
        span.begin = std::min(span.begin, lo);
        span.end = std::max(span.end, hi);
        holds = holds || (found->first >= lo && found->first < hi);
    }
    if (!holds)
        return 0;
    found->second = span;
    return 1;
}

// A page's streams are many: the range is found once, not looked up by address each time (the
// loader's lookup walks every loaded image).
bool calledFromCairo(void* returnAddress)
{
    static const CodeRange cairo = [] {
        std::pair<uintptr_t, CodeRange> found{reinterpret_cast<uintptr_t>(&cairo_version), CodeRange{}};
        dl_iterate_phdr(&spanOfImage, &found);
        return found.second;
    }();
    const auto at = reinterpret_cast<uintptr_t>(returnAddress);
    return at >= cairo.begin && at < cairo.end;
}

} // namespace

// cairo's PDF surface deflates each stream at zlib's default level and has no setting for it. A
// printer's streams (page content, font subsets) are written once per print: the fastest level
// takes a third of the page output's time off for a file about a tenth larger. The programs find
// this definition before zlib's, so cairo's calls come here; every other caller keeps its level.
extern "C" int deflateInit_(z_streamp strm, int level, const char* version, int streamSize)
{
    if (level == Z_DEFAULT_COMPRESSION && calledFromCairo(__builtin_return_address(0)))
        level = Z_BEST_SPEED;
    return deflateInit2_(strm, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, streamSize);
}

namespace qv::gdi {

namespace {

std::atomic<bool> g_failureTold{false};

// Says on standard error why a print made no PDF; the program's own message adds nothing then.
void TellNotPrinted(const std::string& why)
{
    std::fprintf(stderr, "print: %s; nothing was printed\n", why.c_str());
    g_failureTold = true;
}

// The PDF's path as the user finds it: absolute.
std::string AbsolutePdf(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char here[4096];
    return ::getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

// The current folder's name when it was deleted after the program started in it (the shell's
// $PWD, else "."); empty while it exists.
std::string DeletedCurrentFolder()
{
    char here[4096];
    if (::getcwd(here, sizeof here) || errno != ENOENT)
        return {};
    const char* pwd = std::getenv("PWD");
    return pwd && pwd[0] == '/' ? pwd : ".";
}

std::string CannotWrite(const std::string& pdf, int error)
{
    if (!pdf.empty() && pdf[0] != '/') {
        if (const std::string gone = DeletedCurrentFolder(); !gone.empty())
            return "the PDF " + (gone == "." ? pdf : gone + "/" + pdf) + " cannot be written: the current folder (" +
                   gone + ") no longer exists";
    }
    return "the PDF " + AbsolutePdf(pdf) + " cannot be written: " + std::strerror(error ? error : EIO);
}

constexpr int kPrinterDpi = 600;

bool sameName(LPCWSTR a, const char* b)
{
    if (!a)
        return false;
    size_t i = 0;
    for (; a[i] && b[i]; ++i) {
        char16_t x = a[i] < 128 ? static_cast<char16_t>(std::toupper(static_cast<int>(a[i]))) : a[i];
        if (x != static_cast<char16_t>(std::toupper(static_cast<unsigned char>(b[i]))))
            return false;
    }
    return !a[i] && !b[i];
}

struct PaperInfo {
    short id;
    int w, h;
};

// Paper sizes in tenths of a millimetre.
const PaperInfo kPapers[] = {
        {DMPAPER_LETTER, 2159, 2794}, {DMPAPER_LETTERSMALL, 2159, 2794}, {DMPAPER_TABLOID, 2794, 4318},
        {DMPAPER_LEDGER, 4318, 2794}, {DMPAPER_LEGAL, 2159, 3556}, {DMPAPER_STATEMENT, 1397, 2159},
        {DMPAPER_EXECUTIVE, 1841, 2667}, {DMPAPER_A3, 2970, 4200}, {DMPAPER_A4, 2100, 2970},
        {DMPAPER_A4SMALL, 2100, 2970}, {DMPAPER_A5, 1480, 2100}, {DMPAPER_B4, 2570, 3640},
        {DMPAPER_B5, 1820, 2570}, {DMPAPER_FOLIO, 2159, 3302}, {DMPAPER_QUARTO, 2150, 2750},
        {DMPAPER_10X14, 2540, 3556}, {DMPAPER_11X17, 2794, 4318}, {DMPAPER_NOTE, 2159, 2794},
        {DMPAPER_ENV_9, 984, 2254}, {DMPAPER_ENV_10, 1048, 2413}, {DMPAPER_ENV_11, 1143, 2635},
        {DMPAPER_ENV_12, 1207, 2794}, {DMPAPER_ENV_14, 1270, 2921}, {DMPAPER_ENV_DL, 1100, 2200},
        {DMPAPER_ENV_C5, 1620, 2290}, {DMPAPER_ENV_C3, 3240, 4580}, {DMPAPER_ENV_C4, 2290, 3240},
        {DMPAPER_ENV_C6, 1140, 1620}, {DMPAPER_ENV_B4, 2500, 3530}, {DMPAPER_ENV_B5, 1760, 2500},
        {DMPAPER_ENV_B6, 1760, 1250}, {DMPAPER_ENV_MONARCH, 984, 1905}, {DMPAPER_ENV_PERSONAL, 921, 1651},
};

// The papers the PDF printer offers, with their form names.
const std::pair<short, const char16_t*> kForms[] = {
    {DMPAPER_LETTER, u"Letter"},        {DMPAPER_LEGAL, u"Legal"},          {DMPAPER_EXECUTIVE, u"Executive"},
    {DMPAPER_A3, u"A3"},                {DMPAPER_A4, u"A4"},                {DMPAPER_A5, u"A5"},
    {DMPAPER_B4, u"B4 (JIS)"},          {DMPAPER_B5, u"B5 (JIS)"},          {DMPAPER_TABLOID, u"Tabloid"},
    {DMPAPER_LEDGER, u"Ledger"},        {DMPAPER_STATEMENT, u"Statement"},  {DMPAPER_FOLIO, u"Folio"},
    {DMPAPER_ENV_10, u"Envelope #10"},  {DMPAPER_ENV_DL, u"Envelope DL"},   {DMPAPER_ENV_C5, u"Envelope C5"},
    {DMPAPER_ENV_C4, u"Envelope C4"},   {DMPAPER_ENV_C6, u"Envelope C6"},   {DMPAPER_ENV_B5, u"Envelope B5"},
    {DMPAPER_ENV_MONARCH, u"Envelope Monarch"},
};

bool paperSize(short paper, int& w, int& h)
{
    for (const PaperInfo& p : kPapers)
        if (p.id == paper) {
            w = p.w;
            h = p.h;
            return true;
        }
    return false;
}

std::string parentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A name beside `target` that no one else uses: the target's name with a random suffix.
std::string siblingName(const std::string& target)
{
    static std::mt19937 rng{std::random_device{}()};
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d-%08x.part", static_cast<int>(::getpid()), static_cast<unsigned>(rng()));
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    // Whenever the target's own name fits the folder, so does this one: a long name is cut (at a
    // character's start) to leave room for the dot and the suffix.
    const long most = ::pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
    const size_t room = size_t(most > 0 ? most : 255) - 1 - std::strlen(suffix);
    if (leaf.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(leaf[cut]) & 0xC0) == 0x80)
            --cut;
        leaf.resize(cut);
    }
    return dir + "." + leaf + suffix;
}

} // namespace

// The file a job is written to until it is finished. Where the file system allows it has no name
// at all while it is written (a job killed midway leaves nothing behind); otherwise it is a new
// name created exclusively beside the target. Neither way follows a name planted beside the
// target, and only the finished job replaces the target, by a rename.
class PrintFile {
public:
    PrintFile() = default;
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;
    ~PrintFile() { discard(); }

    bool open(const std::string& target)
    {
        discard();
        error_ = 0;
        target_ = target;
        // Naming an unnamed file later goes through /proc.
        if (::access("/proc/self/fd", X_OK) == 0) {
            fd_ = ::open(parentOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (fd_ >= 0)
                return true;
            error_ = errno;
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return false; // no such folder, no permission
        }
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string name = siblingName(target);
            fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd_ >= 0) {
                temp_ = name;
                return true;
            }
            error_ = errno;
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    // Why the file could not be opened, written or placed: the system's reason.
    int error() const { return error_; }
    void failedWith(int error) { error_ = error; }

    // cairo hands the PDF over a few bytes at a time (a page's objects, each number of the
    // cross-reference table): they go to the file in large blocks.
    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* file = static_cast<PrintFile*>(closure);
        if (file->failed_)
            return CAIRO_STATUS_WRITE_ERROR;
        if (file->buffer_.size() + length > kBlock && !file->flush())
            return CAIRO_STATUS_WRITE_ERROR;
        if (length >= kBlock)
            return file->put(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
        file->buffer_.insert(file->buffer_.end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    }

    // The finished bytes on disk under a name of their own beside the target; empty on failure.
    std::string finish()
    {
        if (fd_ < 0 || failed_ || !flush())
            return {};
        if (::fsync(fd_) != 0) {
            error_ = errno;
            return {};
        }
        if (temp_.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_);
            for (int attempt = 0; attempt < 16 && temp_.empty(); ++attempt) {
                const std::string name = siblingName(target_);
                if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    temp_ = name;
                } else if (errno != EEXIST) {
                    error_ = errno;
                    break;
                }
            }
        }
        ::close(fd_);
        fd_ = -1;
        return temp_;
    }

    // After the rename: the temporary name is the target's now.
    void placed() { temp_.clear(); }

    void discard()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        if (!temp_.empty())
            ::unlink(temp_.c_str());
        temp_.clear();
        failed_ = false;
        buffer_.clear();
    }

private:
    static constexpr size_t kBlock = size_t(1) << 16;

    bool put(const unsigned char* data, size_t length)
    {
        while (length > 0 && !failed_) {
            const ssize_t n = ::write(fd_, data, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error_ = n < 0 ? errno : ENOSPC;
                failed_ = true;
                break;
            }
            data += n;
            length -= static_cast<size_t>(n);
        }
        return !failed_;
    }

    bool flush()
    {
        const bool ok = put(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

    std::vector<unsigned char> buffer_; // bytes cairo wrote that the file has not had yet
    std::string target_;
    std::string temp_; // the file's name beside the target, when it has one
    int fd_ = -1;
    int error_ = 0;
    bool failed_ = false;
};

std::atomic<bool> g_pagesOnOneThread{false};
std::atomic<int> g_partsForTesting{0};
std::atomic<bool> g_firstPagesAloneForTesting{false};

// cairo writes a page's PDF when the page is shown, which takes about as long as drawing the
// next one: pages after the first are shown on a thread of their own while the next are drawn.
// A few pages wait their turn there: one page slow to write (or its thread kept off its core a
// while) no longer holds up the drawing of the next, as when the thread took one page at a time.
// Whatever draws on the surface waits until no page is being shown or waiting (printTarget);
// drawing held back (text gathered for the page) does not touch the surface and goes on
// meanwhile. The thread touches nothing but the surface and the file it writes into.
class PageOutput {
public:
    PageOutput() = default;
    PageOutput(const PageOutput&) = delete;
    PageOutput& operator=(const PageOutput&) = delete;
    ~PageOutput() { stop(); }

    // Shows the page, the text held back for it drawn first: on the output thread from the
    // second page on, after the pages waiting there, here when no thread can be made.
    void show(cairo_surface_t* surface, std::unique_ptr<PendingText, PendingTextDeleter> text)
    {
        if (++shown_ > 1 && !failed_ && !thread_.joinable() && !g_pagesOnOneThread) {
            try {
                thread_ = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                failed_ = true;
            }
        }
        if (!thread_.joinable()) {
            showPage(surface, std::move(text));
            return;
        }
        bool wake = false;
        {
            std::unique_lock l(mutex_);
            if (queue_.size() >= kWaiting) {
                ++drawingWaits_;
                done_.wait(l, [this] { return queue_.size() < kWaiting; });
                --drawingWaits_;
            }
            queue_.push_back(Page{surface, std::move(text)});
            wake = idle_;
        }
        // Only a thread asleep on an empty queue is woken (a busy one finds the page itself).
        if (wake)
            wake_.notify_one();
    }

    // Returns once no page is being shown or waiting to be.
    void settle()
    {
        if (!thread_.joinable())
            return;
        std::unique_lock l(mutex_);
        if (queue_.empty() && !busy_)
            return;
        ++drawingWaits_;
        done_.wait(l, [this] { return queue_.empty() && !busy_; });
        --drawingWaits_;
    }

    // Ends the thread, the pages waiting shown; the next job on this printer starts afresh.
    void stop()
    {
        if (thread_.joinable()) {
            {
                std::lock_guard g(mutex_);
                stopping_ = true;
            }
            wake_.notify_one();
            thread_.join();
        }
        // A flag left set would end the next job's thread before it shows its pages.
        stopping_ = false;
        shown_ = 0;
    }

private:
    // Pages handed to the thread that it has not begun: beyond them the drawing waits.
    static constexpr size_t kWaiting = 4;

    struct Page {
        cairo_surface_t* surface;
        std::unique_ptr<PendingText, PendingTextDeleter> text;
    };

    static void showPage(cairo_surface_t* surface, std::unique_ptr<PendingText, PendingTextDeleter> text)
    {
        if (text)
            showPendingText(*text);
        text.reset();
        cairo_surface_show_page(surface);
    }

    void run()
    {
        std::unique_lock l(mutex_);
        for (;;) {
            if (queue_.empty()) {
                if (stopping_)
                    return;
                idle_ = true;
                wake_.wait(l, [this] { return !queue_.empty() || stopping_; });
                idle_ = false;
                continue;
            }
            Page page = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            // The drawing may go on as soon as there is room for its next page.
            if (drawingWaits_ > 0)
                done_.notify_all();
            l.unlock();
            showPage(page.surface, std::move(page.text));
            l.lock();
            busy_ = false;
            if (drawingWaits_ > 0)
                done_.notify_all();
        }
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Page> queue_; // pages to show, in their order, on the one surface of the part
    bool busy_ = false; // the thread shows a page taken from the queue
    bool idle_ = false; // the thread waits for a page
    int drawingWaits_ = 0; // the drawing waits for room or for the thread to settle
    bool stopping_ = false;
    bool failed_ = false;
    unsigned shown_ = 0;
};

// The bytes of a part of a job's pages, held until the parts are joined; or, once the job
// is to be written as one part after all, passed on to its file.
struct PartBytes {
    std::vector<unsigned char> bytes;
    PrintFile* direct = nullptr;

    static cairo_status_t write(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* self = static_cast<PartBytes*>(closure);
        if (self->direct)
            return PrintFile::write(self->direct, data, length);
        try {
            auto& bytes = self->bytes;
            bytes.insert(bytes.end(), data, data + length);
        } catch (const std::bad_alloc&) {
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }
};

// Every k-th page of a job (past its first pages) on a PDF surface of its own, shown on a thread
// of its own: cairo writes a page in about the time the program takes to draw it, so a job of
// many pages writes them in parts side by side, joined in page order at its end.
struct PrintPart {
    PartBytes held; // what the surface wrote, when the job has parts
    SurfacePtr pdf; // after `held`: writes into it (or into the job's file) until destroyed
    PageOutput output; // after `pdf`: ended before the surface goes
    int widthPx = 0, heightPx = 0; // the surface's page size
    size_t pages = 0;
};

// How many pages a job writes in its first part alone before it writes in parts: a short job is
// written as one PDF, and so is every job whose fonts or shaped text keep it in one part from
// its first pages on (keepPrintInOnePart). None when a test asks for parts.
size_t pagesBeforeParts() { return g_partsForTesting > 0 && !g_firstPagesAloneForTesting ? 0 : 16; }

// What the first pages may take a page, on average, for the job to go on in parts. Parts hold
// their bytes until they are joined: pages of pictures would hold many times a page of text's
// memory, and gain nothing, since their time goes to drawing them.
constexpr size_t kPartedPageBytes = 4096;

// How many parts a job's pages are written in: one unless the machine has cores to spare for
// more writers beside the program's own thread.
size_t partsOfJob()
{
    if (g_pagesOnOneThread)
        return 1;
    if (g_partsForTesting > 0)
        return size_t(g_partsForTesting.load());
    // The cores this process may run on (a container's or a task set's), not the machine's.
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return cores >= 4 ? std::min<size_t>(3, size_t(cores - 1)) : 1;
}

struct PrintJob {
    DEVMODEW dm{};
    std::string outPath;
    std::u16string sourceDocument; // the file the printed document was read from
    std::string owner; // that file (Linux path) when the printer named the PDF after it
    bool refused = false; // the last StartDoc or EndDoc kept an existing PDF and said why
    PrintFile file;
    // After `file`: their surfaces write into it until destroyed. Empty outside a job.
    std::vector<std::unique_ptr<PrintPart>> parts;
    size_t partCount = 1; // of the job started
    size_t pagesAlone = 0; // written in the first part before the parts take turns
    PrintPart* current = nullptr; // the open page's part
    size_t currentIndex = 0; // its place in `parts`
    bool oneLastPart = false; // later pages go to the part of the page that set it (keepPrintInOnePart)
    std::vector<JoinedPage> order; // the parts' pages in the job's order
    std::string title; // of the job, in the PDF's information
    bool inPage = false;
    ABORTPROC abortProc = nullptr;
    std::shared_ptr<PrintJobHook> hook; // the driver's, when it made the DC
    int widthPx = 0, heightPx = 0; // page in device pixels

    bool started() const { return !parts.empty(); }

    // A part's surface, its pages `widthPx` by `heightPx`; null when cairo cannot make one. With
    // one part the surface writes straight into the file.
    std::unique_ptr<PrintPart> newPart()
    {
        auto part = std::make_unique<PrintPart>();
        cairo_write_func_t write = partCount > 1 ? &PartBytes::write : &PrintFile::write;
        void* closure = partCount > 1 ? static_cast<void*>(&part->held) : static_cast<void*>(&file);
        part->pdf.reset(cairo_pdf_surface_create_for_stream(write, closure, widthPx * 72.0 / kPrinterDpi,
                                                            heightPx * 72.0 / kPrinterDpi));
        if (cairo_surface_status(part->pdf.get()) != CAIRO_STATUS_SUCCESS)
            return nullptr;
        part->widthPx = widthPx;
        part->heightPx = heightPx;
        cairo_surface_set_device_scale(part->pdf.get(), 72.0 / kPrinterDpi, 72.0 / kPrinterDpi);
        if (!title.empty())
            cairo_pdf_surface_set_metadata(part->pdf.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
        return part;
    }

    // After the first pages, alone in the first part: a job whose pages keep it in one part
    // (keepPrintInOnePart), or whose pages are heavy, is written into its file as one part.
    void onePartUnlessLight()
    {
        PrintPart& first = *parts[0];
        first.output.settle();
        std::vector<unsigned char>& held = first.held.bytes;
        if (!oneLastPart && held.size() <= pagesAlone * kPartedPageBytes)
            return;
        for (size_t at = 0; at < held.size(); at += size_t(1) << 20)
            if (PrintFile::write(&file, held.data() + at, unsigned(std::min(held.size() - at, size_t(1) << 20))) !=
                CAIRO_STATUS_SUCCESS)
                break; // the file remembers why; the job ends unwritten
        std::vector<unsigned char>().swap(held);
        first.held.direct = &file;
        partCount = 1;
    }

    // Ends every part's thread and surface; true when cairo wrote every part whole.
    bool finishParts()
    {
        current = nullptr;
        for (auto& part : parts)
            part->output.stop();
        bool ok = true;
        for (auto& part : parts) {
            cairo_surface_finish(part->pdf.get());
            ok = ok && cairo_surface_status(part->pdf.get()) == CAIRO_STATUS_SUCCESS;
        }
        return ok;
    }

    // The finished parts' pages into the file, in the job's order; false with the reason in `why`.
    bool joinParts(std::string& why)
    {
        if (partCount == 1)
            return true; // written into the file already
        bool written = true;
        auto put = [&](const char* data, size_t length) {
            written = PrintFile::write(&file, reinterpret_cast<const unsigned char*>(data), unsigned(length)) ==
                      CAIRO_STATUS_SUCCESS;
            return written;
        };
        if (parts.size() == 1) {
            const std::vector<unsigned char>& bytes = parts[0]->held.bytes;
            for (size_t at = 0; at < bytes.size(); at += size_t(1) << 20)
                if (!put(reinterpret_cast<const char*>(bytes.data() + at), std::min(bytes.size() - at, size_t(1) << 20)))
                    return false;
            return true;
        }
        std::vector<std::span<const unsigned char>> bytes;
        for (const auto& part : parts)
            bytes.emplace_back(part->held.bytes);
        if (!JoinCairoPdfs(bytes, order, [&](const char* data, size_t length) {
                for (size_t at = 0; at < length; at += size_t(1) << 20)
                    if (!put(data + at, std::min(length - at, size_t(1) << 20)))
                        return false;
                return true;
            }, why)) {
            if (!written)
                why.clear(); // the file's own error says why
            return false;
        }
        return true;
    }

    void endParts()
    {
        current = nullptr;
        parts.clear();
        order.clear();
    }

    void layout()
    {
        int w = 2159, h = 2794;
        if (dm.dmPaperSize == DMPAPER_USER || !paperSize(dm.dmPaperSize, w, h)) {
            if (dm.dmPaperWidth > 0 && dm.dmPaperLength > 0) {
                w = dm.dmPaperWidth;
                h = dm.dmPaperLength;
            }
        }
        if (dm.dmOrientation == DMORIENT_LANDSCAPE)
            std::swap(w, h);
        widthPx = static_cast<int>(int64_t(w) * kPrinterDpi / 254);
        heightPx = static_cast<int>(int64_t(h) * kPrinterDpi / 254);
    }
};

void PrintJobDeleter::operator()(PrintJob* j) const { delete j; }

PrintJobHook::~PrintJobHook() = default;
void PrintJobHook::OnPageStart(HDC) {}
void PrintJobHook::OnPageEnd(HDC) {}
bool PrintJobHook::FinishDocument(const std::string& finishedPath, const std::string& outPath)
{
    return std::rename(finishedPath.c_str(), outPath.c_str()) == 0;
}

BOOL SetPrintJobDocument(HDC hdc, LPCWSTR path)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->print || dc->print->started())
        return FALSE;
    dc->print->sourceDocument = path ? path : u"";
    return TRUE;
}

BOOL PrintJobRefused(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    return dc && dc->print && dc->print->refused;
}

BOOL SetPrintJobHook(HDC hdc, std::shared_ptr<PrintJobHook> hook)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->print || dc->print->started())
        return FALSE;
    dc->print->hook = std::move(hook);
    return TRUE;
}

cairo_surface_t* printPage(const Dc& dc)
{
    return dc.print && dc.print->inPage && dc.print->current ? dc.print->current->pdf.get() : nullptr;
}

void keepPrintInOnePart(const Dc& dc)
{
    if (dc.print && dc.print->inPage)
        dc.print->oneLastPart = true;
}

cairo_surface_t* printTarget(const Dc& dc)
{
    cairo_surface_t* page = printPage(dc);
    if (page)
        dc.print->current->output.settle();
    return page;
}

void printCaps(const Dc& dc, int& physW, int& physH, int& offX, int& offY, int& w, int& h)
{
    physW = w = dc.print ? dc.print->widthPx : 0;
    physH = h = dc.print ? dc.print->heightPx : 0;
    offX = offY = 0;
}

} // namespace qv::gdi

bool qv::gdi::TakePrintFailureTold() { return g_failureTold.exchange(false); }

using namespace qv::gdi;

void GdiShowPagesOnOneThreadForTesting(bool oneThread) { g_pagesOnOneThread = oneThread; }
void GdiPrintInPartsForTesting(int parts, bool firstPagesAlone)
{
    g_partsForTesting = parts;
    g_firstPagesAloneForTesting = firstPagesAlone;
}

HDC qvNewInfoDc();

HDC WINAPI CreateDCW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR, const DEVMODEW* pdm)
{
    if (sameName(pszDriver, "DISPLAY") || sameName(pszDevice, "DISPLAY") || (!pszDriver && !pszDevice))
        return qvNewInfoDc();
    auto dc = std::make_unique<Dc>();
    dc->type = OBJ_DC;
    dc->kind = DcKind::Printer;
    dc->dpiX = dc->dpiY = kPrinterDpi;
    std::unique_ptr<PrintJob, PrintJobDeleter> job(new PrintJob);
    job->dm.dmSpecVersion = DM_SPECVERSION;
    job->dm.dmSize = QV_DEVMODEW_SIZE;
    job->dm.dmOrientation = DMORIENT_PORTRAIT;
    job->dm.dmPaperSize = DMPAPER_LETTER;
    job->dm.dmCopies = 1;
    if (pdm) {
        if (pdm->dmFields & DM_ORIENTATION)
            job->dm.dmOrientation = pdm->dmOrientation;
        if (pdm->dmFields & DM_PAPERSIZE)
            job->dm.dmPaperSize = pdm->dmPaperSize;
        if (pdm->dmFields & DM_PAPERWIDTH)
            job->dm.dmPaperWidth = pdm->dmPaperWidth;
        if (pdm->dmFields & DM_PAPERLENGTH)
            job->dm.dmPaperLength = pdm->dmPaperLength;
        if (pdm->dmFields & DM_COPIES)
            job->dm.dmCopies = pdm->dmCopies;
    }
    job->layout();
    dc->devWidth = job->widthPx;
    dc->devHeight = job->heightPx;
    dc->print = std::move(job);
    return newDc(std::move(dc));
}

HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->print || !lpdm || dc->print->inPage)
        return nullptr;
    PrintJob& j = *dc->print;
    if (lpdm->dmFields & DM_ORIENTATION)
        j.dm.dmOrientation = lpdm->dmOrientation;
    if (lpdm->dmFields & DM_PAPERSIZE)
        j.dm.dmPaperSize = lpdm->dmPaperSize;
    if (lpdm->dmFields & DM_PAPERWIDTH)
        j.dm.dmPaperWidth = lpdm->dmPaperWidth;
    if (lpdm->dmFields & DM_PAPERLENGTH)
        j.dm.dmPaperLength = lpdm->dmPaperLength;
    j.layout();
    dc->devWidth = j.widthPx;
    dc->devHeight = j.heightPx;
    return hdc; // the next page's surface takes the size when the page starts
}

int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->print || !lpdi || dc->print->started())
        return SP_ERROR;
    PrintJob& j = *dc->print;
    j.owner.clear();
    j.refused = false;
    // File names are Windows-style like every other name the program hands the stand-ins.
    if (lpdi->lpszOutput != nullptr && *lpdi->lpszOutput != 0) {
        j.outPath = qvwin::ToLinuxPath(lpdi->lpszOutput);
    } else if (!j.sourceDocument.empty()) {
        // The whole file name of the document, whatever title the job shows: two documents whose
        // names start alike, or one named "x.pdf.docx", never print into one file or another's.
        const size_t cut = j.sourceDocument.find_last_of(u"\\/");
        const std::u16string leaf = cut == std::u16string::npos ? j.sourceDocument : j.sourceDocument.substr(cut + 1);
        j.outPath = leaf.empty() ? std::string() : qvwin::ToLinuxPath(leaf + u".pdf");
        j.owner = qvwin::ToLinuxPath(j.sourceDocument);
    } else {
        std::u16string name = lpdi->lpszDocName != nullptr ? lpdi->lpszDocName : u"";
        if (name.empty())
            name = u"Untitled";
        // The document name may be a path; the PDF goes next to it.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, u".pdf") != 0)
            name += u".pdf";
        j.outPath = qvwin::ToLinuxPath(name);
    }
    if (j.outPath.empty())
        return SP_ERROR; // a name with no file behind it (a UNC name, say)
    // A name the printer chose replaces only the PDF an earlier print of this document made.
    if (!j.owner.empty()) {
        const std::string why = WhyPrintMayNotReplace(j.outPath, j.owner);
        if (!why.empty()) {
            TellNotPrinted(why);
            SetLastError(ERROR_FILE_EXISTS);
            j.refused = true;
            return SP_ERROR;
        }
    }
    if (!j.file.open(j.outPath)) {
        TellNotPrinted(CannotWrite(j.outPath, j.file.error()));
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    j.title = lpdi->lpszDocName != nullptr ? qvwin::ToUtf8(lpdi->lpszDocName) : std::string();
    j.partCount = partsOfJob();
    j.pagesAlone = pagesBeforeParts();
    j.order.clear();
    j.currentIndex = 0;
    j.oneLastPart = false;
    std::unique_ptr<PrintPart> first = j.newPart();
    if (!first) {
        j.file.discard();
        return SP_ERROR;
    }
    j.parts.push_back(std::move(first));
    static int jobId = 0;
    return ++jobId;
}

int WINAPI StartPage(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->print || !dc->print->started() || dc->print->inPage)
        return SP_ERROR;
    if (dc->print->abortProc && !dc->print->abortProc(hdc, 0)) {
        AbortDoc(hdc);
        return SP_APPABORT;
    }
    PrintJob& j = *dc->print;
    const size_t page = j.order.size();
    if (j.partCount > 1 && page == j.pagesAlone && page > 0)
        j.onePartUnlessLight();
    const size_t index = j.oneLastPart || page < j.pagesAlone ? j.currentIndex : (page - j.pagesAlone) % j.partCount;
    if (index >= j.parts.size()) {
        std::unique_ptr<PrintPart> part = j.newPart();
        if (!part)
            return SP_ERROR;
        j.parts.push_back(std::move(part));
    }
    PrintPart& part = *j.parts[index];
    if (part.widthPx != j.widthPx || part.heightPx != j.heightPx) {
        part.output.settle();
        cairo_pdf_surface_set_size(part.pdf.get(), j.widthPx * 72.0 / kPrinterDpi, j.heightPx * 72.0 / kPrinterDpi);
        part.widthPx = j.widthPx;
        part.heightPx = j.heightPx;
    }
    j.current = &part;
    j.currentIndex = index;
    j.inPage = true;
    if (auto hook = dc->print->hook)
        hook->OnPageStart(hdc);
    return 1;
}

int WINAPI EndPage(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->print || !dc->print->inPage)
        return SP_ERROR;
    if (auto hook = dc->print->hook) {
        flushPendingText(*dc);
        hook->OnPageEnd(hdc);
    }
    // The page's held text is drawn where the page is shown (on its part's thread).
    PrintJob& j = *dc->print;
    j.current->output.show(j.current->pdf.get(), takePendingText(*dc));
    j.order.push_back(JoinedPage{j.currentIndex, j.current->pages++});
    j.inPage = false;
    return 1;
}

int WINAPI EndDoc(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->print || !dc->print->started())
        return SP_ERROR;
    PrintJob& j = *dc->print;
    if (j.inPage)
        EndPage(hdc);
    std::string unjoined; // why the parts could not be joined
    const bool ok = j.finishParts() && j.joinParts(unjoined);
    j.endParts();
    if (!unjoined.empty()) {
        TellNotPrinted("the PDF " + AbsolutePdf(j.outPath) + " cannot be written: " + unjoined);
        j.file.discard();
        return SP_ERROR;
    }
    bool placed = false;
    const std::string finished = ok ? j.file.finish() : std::string();
    if (!finished.empty()) {
        std::shared_ptr<PrintJobHook> hook = j.hook;
        auto place = [&] {
            if (hook)
                return hook->FinishDocument(finished, j.outPath);
            if (::rename(finished.c_str(), j.outPath.c_str()) != 0) {
                j.file.failedWith(errno);
                return false;
            }
            j.file.placed();
            return true;
        };
        if (j.owner.empty()) {
            placed = place();
        } else {
            // Checked again under the record's lock: another print may have made the PDF since.
            std::string why;
            placed = PlacePrintedPdf(j.outPath, j.owner, place, why);
            if (!why.empty()) {
                TellNotPrinted(why);
                SetLastError(ERROR_FILE_EXISTS);
                j.refused = true;
            }
        }
    }
    if (!placed && !j.refused)
        TellNotPrinted(CannotWrite(j.outPath, j.file.error()));
    j.file.discard();
    return placed ? 1 : SP_ERROR;
}

int WINAPI AbortDoc(HDC hdc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->print)
        return SP_ERROR;
    PrintJob& j = *dc->print;
    dropPendingText(*dc);
    if (j.started()) {
        (void)j.finishParts();
        j.endParts();
        j.file.discard();
    }
    j.inPage = false;
    return 1;
}

int WINAPI SetAbortProc(HDC hdc, ABORTPROC proc)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc || !dc->print)
        return SP_ERROR;
    dc->print->abortProc = proc;
    return 1;
}

int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData)
{
    std::lock_guard g(lock());
    Dc* dc = dcOf(hdc);
    if (!dc)
        return 0;
    bool printer = dc->kind == DcKind::Printer;
    auto putPoint = [&](LONG x, LONG y) {
        if (!lpOutData || cjOutput < static_cast<int>(sizeof(POINT)))
            return 0;
        POINT p{x, y};
        std::memcpy(lpOutData, &p, sizeof p);
        return 1;
    };
    switch (iEscape) {
    case QUERYESCSUPPORT: {
        if (!lpInData || cjInput < static_cast<int>(sizeof(int)))
            return 0;
        int code;
        std::memcpy(&code, lpInData, sizeof code);
        return printer && (code == QUERYESCSUPPORT || code == GETPHYSPAGESIZE || code == GETPRINTINGOFFSET ||
                           code == GETSCALINGFACTOR);
    }
    case GETPHYSPAGESIZE:
        return printer ? putPoint(dc->print->widthPx, dc->print->heightPx) : 0;
    case GETPRINTINGOFFSET:
        return printer ? putPoint(0, 0) : 0;
    case GETSCALINGFACTOR:
        return printer ? putPoint(0, 0) : 0;
    default:
        return 0;
    }
}

int WINAPI Escape(HDC hdc, int iEscape, int cjIn, LPCSTR pvIn, LPVOID pvOut)
{
    return ExtEscape(hdc, iEscape, cjIn, pvIn, pvOut ? static_cast<int>(sizeof(POINT)) : 0, static_cast<LPSTR>(pvOut));
}

int WINAPI DeviceCapabilitiesW(LPCWSTR, LPCWSTR, WORD fwCapability, LPWSTR pOutput, const DEVMODEW*)
{
    const int n = static_cast<int>(std::size(kForms));
    switch (fwCapability) {
    case DC_PAPERS:
        if (pOutput)
            for (int i = 0; i < n; ++i) {
                WORD id = static_cast<WORD>(kForms[i].first);
                std::memcpy(reinterpret_cast<BYTE*>(pOutput) + i * 2, &id, 2);
            }
        return n;
    case DC_PAPERSIZE:
        if (pOutput)
            for (int i = 0; i < n; ++i) {
                int w = 0, h = 0;
                paperSize(kForms[i].first, w, h);
                POINT p{w, h};
                std::memcpy(reinterpret_cast<BYTE*>(pOutput) + i * sizeof(POINT), &p, sizeof p);
            }
        return n;
    case DC_PAPERNAMES:
        if (pOutput)
            for (int i = 0; i < n; ++i) {
                WCHAR* slot = pOutput + i * 64;
                std::fill(slot, slot + 64, u'\0');
                for (int k = 0; kForms[i].second[k] && k < 63; ++k)
                    slot[k] = kForms[i].second[k];
            }
        return n;
    case DC_BINS:
        if (pOutput) {
            WORD b = DMBIN_AUTO;
            std::memcpy(pOutput, &b, 2);
        }
        return 1;
    case DC_BINNAMES:
        if (pOutput) {
            std::fill(pOutput, pOutput + 24, u'\0');
            const char16_t* name = u"Automatic";
            for (int k = 0; name[k]; ++k)
                pOutput[k] = name[k];
        }
        return 1;
    case DC_ENUMRESOLUTIONS:
        if (pOutput) {
            LONG r[2] = {kPrinterDpi, kPrinterDpi};
            std::memcpy(pOutput, r, sizeof r);
        }
        return 1;
    case DC_ORIENTATION:
        return 90;
    case DC_COPIES:
        return 1;
    case DC_DUPLEX:
    case DC_EXTRA:
    case DC_TRUETYPE:
        return 0;
    case DC_SIZE:
        return QV_DEVMODEW_SIZE;
    case DC_VERSION:
        return DM_SPECVERSION;
    case DC_DRIVER:
        return 1;
    case DC_FIELDS:
        return DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
               DM_PRINTQUALITY | DM_COLOR | DM_YRESOLUTION;
    case DC_MINEXTENT:
        return MAKELONG(100, 100);
    case DC_MAXEXTENT:
        return MAKELONG(4318, 5588);
    default:
        return -1;
    }
}

BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    if (pcbNeeded == nullptr || pcReturned == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    *pcbNeeded = 0;
    if (!qvgdi::IsPrinterHandle(hPrinter)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    short last = 0;
    for (const PaperInfo& p : kPapers)
        last = std::max(last, p.id);
    struct Form {
        std::u16string name;
        int w = 0, h = 0;
    };
    std::vector<Form> forms(static_cast<size_t>(last));
    for (short code = 1; code <= last; ++code) {
        Form& f = forms[size_t(code - 1)];
        paperSize(code, f.w, f.h);
        for (const auto& [id, name] : kForms)
            if (id == code)
                f.name = name;
    }
    size_t bytes = forms.size() * sizeof(FORM_INFO_1W);
    for (const Form& f : forms)
        bytes += (f.name.size() + 1) * sizeof(WCHAR);
    *pcbNeeded = DWORD(bytes);
    if (pForm == nullptr || cbBuf < bytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* records = reinterpret_cast<FORM_INFO_1W*>(pForm);
    auto* text = reinterpret_cast<WCHAR*>(pForm + forms.size() * sizeof(FORM_INFO_1W));
    for (size_t i = 0; i < forms.size(); ++i) {
        const Form& f = forms[i];
        FORM_INFO_1W& r = records[i];
        r.Flags = FORM_BUILTIN;
        r.pName = text;
        std::copy(f.name.begin(), f.name.end(), text);
        text += f.name.size();
        *text++ = 0;
        // Tenths of a millimetre to thousandths.
        r.Size = SIZEL{LONG(f.w) * 100, LONG(f.h) * 100};
        r.ImageableArea = RECTL{0, 0, LONG(f.w) * 100, LONG(f.h) * 100};
    }
    *pcReturned = DWORD(forms.size());
    return TRUE;
}

