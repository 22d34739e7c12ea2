// A libcurl transfer turned into WinINet's pull and push calls: the multi interface runs in the
// calling thread until the caller has what it asked for.
#include "platform/wininet/internal/Internet.h"

#include "platform/wininet/internal/Curl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace qvinet {

namespace {

constexpr size_t kMaxBuffered = 1 << 20;
// Uploaded bytes gathered before curl is given them: small writes (the FTP dialog's are 1 KB)
// each woke curl and sent a packet of their own. Curl's upload buffer is this size.
constexpr size_t kUploadBatch = 64 * 1024;
std::atomic<int> g_uploadHandovers{0};

uint64_t NowMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

int StatusOf(const std::string& statusLine)
{
    // "HTTP/1.1 302 Found"
    size_t space = statusLine.find(' ');
    return space == std::string::npos ? 0 : std::atoi(statusLine.c_str() + space + 1);
}

bool HasLocation(const std::vector<std::string>& headers)
{
    for (const std::string& h : headers)
        if (h.size() > 9 && strncasecmp(h.c_str(), "Location:", 9) == 0)
            return true;
    return false;
}

} // namespace

Transfer::Transfer(CURLM* multi) : m_multi(multi)
{
    if (!m_multi) {
        m_multi = qvcurl::multi_init();
        m_ownMulti = true;
    }
    m_easy = qvcurl::easy_init();
    qvcurl::easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
    qvcurl::easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    qvcurl::easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    qvcurl::easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
}

Transfer::~Transfer()
{
    if (m_added)
        qvcurl::multi_remove_handle(m_multi, m_easy);
    qvcurl::easy_cleanup(m_easy);
    if (m_ownMulti)
        qvcurl::multi_cleanup(m_multi);
}

void Transfer::EnableUpload()
{
    qvcurl::easy_setopt(m_easy, CURLOPT_UPLOAD, 1L);
    qvcurl::easy_setopt(m_easy, CURLOPT_READFUNCTION, &Transfer::OnRead);
    qvcurl::easy_setopt(m_easy, CURLOPT_READDATA, this);
}

size_t Transfer::OnWrite(char* data, size_t size, size_t count, void* self)
{
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    if (t->m_in.size() - t->m_inPos >= kMaxBuffered) {
        t->m_writePaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (t->m_inPos > 0 && t->m_inPos * 2 > t->m_in.size()) {
        t->m_in.erase(0, t->m_inPos);
        t->m_inPos = 0;
    }
    t->m_in.append(data, n);
    t->m_bodyStarted = true;
    t->m_lastMove = NowMs();
    return n;
}

size_t Transfer::OnRead(char* data, size_t size, size_t count, void* self)
{
    auto* t = static_cast<Transfer*>(self);
    const size_t left = t->m_out.size() - t->m_outPos;
    if (left == 0) {
        if (t->m_uploadEnd)
            return 0;
        t->m_readPaused = true;
        return CURL_READFUNC_PAUSE;
    }
    const size_t n = std::min(left, size * count);
    ++g_uploadHandovers;
    t->m_lastMove = NowMs();
    std::memcpy(data, t->m_out.data() + t->m_outPos, n);
    t->m_outPos += n;
    if (t->m_outPos == t->m_out.size()) {
        t->m_out.clear();
        t->m_outPos = 0;
    }
    return n;
}

// HTTP answers come as header blocks (one per answer, redirects and "100 Continue"
// included); for FTP these are the server's replies.
size_t Transfer::OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    t->m_lastMove = NowMs();
    std::string line(data, n);
    if (line.compare(0, 5, "HTTP/") == 0) {
        t->m_building.clear();
        t->m_headersComplete = false;
    }
    if (line == "\r\n" || line == "\n") {
        if (!t->m_building.empty() && t->m_building[0].compare(0, 5, "HTTP/") == 0) {
            t->m_headers = t->m_building;
            t->m_headersComplete = true;
        }
        return n;
    }
    if (line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
        t->m_building.empty() && line.compare(0, 5, "HTTP/") != 0) {
        // An FTP reply: "ddd text", or "ddd-" lines until "ddd ".
        t->m_ftpReply += line;
        if (line[3] == ' ') {
            SetLastResponse(t->m_ftpReply);
            t->m_ftpReply.clear();
        }
        return n;
    }
    t->m_building.push_back(line);
    return n;
}

void Transfer::CheckDone()
{
    int left = 0;
    while (CURLMsg* msg = qvcurl::multi_info_read(m_multi, &left)) {
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == m_easy) {
            m_done = true;
            m_result = msg->data.result;
        }
    }
}

template <class Pred>
void Transfer::PumpUntil(Pred ready)
{
    while (!m_done && !ready()) {
        if (m_cancelled && m_cancelled->load()) {
            m_done = true;
            m_result = CURLE_ABORTED_BY_CALLBACK;
            return;
        }
        // Waiting for data to send (a paused upload) is the caller's time, not a stall.
        if (m_stallMs && m_lastMove && !m_readPaused && NowMs() - m_lastMove > m_stallMs) {
            m_done = true;
            m_result = CURLE_OPERATION_TIMEDOUT;
            return;
        }
        int running = 0;
        if (qvcurl::multi_perform(m_multi, &running) != CURLM_OK) {
            m_done = true;
            m_result = CURLE_FAILED_INIT;
            return;
        }
        CheckDone();
        if (m_done || ready())
            return;
        qvcurl::multi_poll(m_multi, nullptr, 0, 100, nullptr);
    }
}

// A block that a followed redirect replaces is not the answer yet.
bool Transfer::HeadersFinal() const
{
    if (!m_headersComplete || m_headers.empty())
        return false;
    const int status = StatusOf(m_headers[0]);
    if (status >= 100 && status < 200)
        return false;
    return !(m_follow && status >= 300 && status < 400 && HasLocation(m_headers));
}

void Transfer::Start(bool followsRedirects)
{
    m_follow = followsRedirects;
    if (qvcurl::multi_add_handle(m_multi, m_easy) != CURLM_OK) {
        m_done = true;
        m_result = CURLE_FAILED_INIT;
        return;
    }
    m_added = true;
    m_lastMove = NowMs();
    PumpUntil([&] { return m_bodyStarted || m_readPaused || HeadersFinal(); });
}

bool Transfer::Read(void* buffer, size_t size, size_t& got)
{
    got = 0;
    auto* out = static_cast<char*>(buffer);
    while (got < size) {
        PumpUntil([&] { return m_in.size() > m_inPos; });
        const size_t n = std::min(size - got, m_in.size() - m_inPos);
        if (n == 0)
            break; // the end
        std::memcpy(out + got, m_in.data() + m_inPos, n);
        m_inPos += n;
        got += n;
        if (m_writePaused && m_in.size() - m_inPos < kMaxBuffered) {
            m_writePaused = false;
            qvcurl::easy_pause(m_easy, CURLPAUSE_CONT);
        }
    }
    // What arrived is handed out before a failure is told.
    return got > 0 || !m_done || m_result == CURLE_OK;
}

size_t Transfer::Available()
{
    PumpUntil([&] { return m_in.size() > m_inPos; });
    return m_in.size() - m_inPos;
}

bool Transfer::Write(const void* buffer, size_t size)
{
    if (m_done)
        return false;
    m_out.append(static_cast<const char*>(buffer), size);
    // The rest of a batch goes with the next write or with FinishUpload.
    if (m_out.size() - m_outPos < kUploadBatch)
        return true;
    if (m_readPaused) {
        m_readPaused = false;
        qvcurl::easy_pause(m_easy, CURLPAUSE_CONT);
    }
    PumpUntil([&] { return m_out.size() == m_outPos; });
    return m_out.size() == m_outPos;
}

int Transfer::UploadHandoversForTesting() { return g_uploadHandovers.load(); }

bool Transfer::FinishUpload()
{
    m_uploadEnd = true;
    if (m_readPaused) {
        m_readPaused = false;
        qvcurl::easy_pause(m_easy, CURLPAUSE_CONT);
    }
    PumpUntil([] { return false; });
    return m_result == CURLE_OK;
}

} // namespace qvinet
