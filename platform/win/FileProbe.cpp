/*
 * Classifies a path by its stat mode without opening it, and reads regular files through a
 * descriptor held for the object's lifetime. ProbeNode answers with a kind and an errno; ProbeFile
 * opens first and then checks the open descriptor, so the check and the later reads concern the
 * same file. Read works at explicit offsets and so depends on no shared file position.
 */
#include "platform/win/FileProbe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvwin {

Node ProbeNode(const std::string& linuxPath)
{
    struct stat st {};
    if (linuxPath.empty())
        return {NodeKind::Missing, ENOENT};
    if (::stat(linuxPath.c_str(), &st) != 0)
        return {errno == ENOENT ? NodeKind::Missing : NodeKind::Unreachable, errno};
    if (S_ISDIR(st.st_mode))
        return {NodeKind::Folder, 0};
    if (S_ISFIFO(st.st_mode))
        return {NodeKind::Pipe, 0};
    if (S_ISSOCK(st.st_mode))
        return {NodeKind::Socket, 0};
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return {NodeKind::Device, 0};
    if (!S_ISREG(st.st_mode))
        return {NodeKind::Special, 0};
    return {NodeKind::File, 0};
}

ProbeFile::ProbeFile(const std::string& linuxPath)
{
    // O_NONBLOCK lets the open of a named pipe without a writer return at once; the fstat below
    // then turns the pipe away.
    m_fd = linuxPath.empty() ? -1 : ::open(linuxPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = linuxPath.empty() ? ENOENT : errno;
        return;
    }
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_size = st.st_size;
}

ProbeFile::~ProbeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string ProbeFile::Read(int64_t offset, size_t n) const
{
    std::string bytes(n, '\0');
    size_t got = 0;
    while (m_fd >= 0 && got < n) {
        // pread may deliver less than asked, so the loop goes on from got until n bytes, the end
        // of the file (0) or an error; an interrupted call is repeated.
        const ssize_t r = ::pread(m_fd, bytes.data() + got, n - got, off_t(offset) + off_t(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace qvwin
