// What stands at a Linux path, and a read of a file's bytes that never blocks: for the checks
// a program makes on a file named to it before opening it (a named pipe would block an open,
// a folder or a device is no document).
#pragma once

#include <cstdint>
#include <string>

namespace qvwin {

enum class NodeKind { Missing, Unreachable, Folder, Pipe, Socket, Device, Special, File };

struct Node {
    NodeKind kind = NodeKind::Missing;
    int error = 0; // the system's error for Missing and Unreachable (ENOENT, ENOTDIR, EACCES, ...)
};

// Follows links, as an open would.
Node ProbeNode(const std::string& linuxPath);

// A regular file opened for reading without blocking (a named pipe or device is refused).
class ProbeFile {
public:
    explicit ProbeFile(const std::string& linuxPath);
    ~ProbeFile();
    ProbeFile(const ProbeFile&) = delete;
    ProbeFile& operator=(const ProbeFile&) = delete;
    bool IsOpen() const { return m_fd >= 0; }
    int Error() const { return m_error; } // why it did not open (0 when it did, or it is no file)
    int64_t Size() const { return m_size; }
    // Up to n bytes at offset (fewer at the end of the file).
    std::string Read(int64_t offset, size_t n) const;

private:
    int m_fd = -1;
    int m_error = 0;
    int64_t m_size = 0;
};

} // namespace qvwin
