// A ceiling on the test process's address space while it lives: what the process maps now plus
// a margin. A reader that allocates the size a damaged file claims fails its allocation under it
// (std::bad_alloc), one whose memory follows what the file holds does not. The sanitizers map
// their own memory beyond any such ceiling, so under them it holds nothing (Active() is false).
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace qvtest {

class MemoryCeiling {
public:
    explicit MemoryCeiling(std::size_t margin)
    {
#if defined(__SANITIZE_ADDRESS__)
        (void)margin;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        (void)margin;
#else
        Set(margin);
#endif
#else
        Set(margin);
#endif
    }
    ~MemoryCeiling()
    {
        if (m_active)
            setrlimit(RLIMIT_AS, &m_saved);
    }
    MemoryCeiling(const MemoryCeiling&) = delete;
    MemoryCeiling& operator=(const MemoryCeiling&) = delete;

    bool Active() const { return m_active; }

private:
    void Set(std::size_t margin)
    {
        // The first field of statm is the whole mapped size, in pages.
        unsigned long pages = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%lu", &pages) != 1)
                pages = 0;
            std::fclose(f);
        }
        if (pages == 0 || getrlimit(RLIMIT_AS, &m_saved) != 0)
            return;
        rlimit ceiling = m_saved;
        ceiling.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + margin;
        if (m_saved.rlim_cur != RLIM_INFINITY && m_saved.rlim_cur < ceiling.rlim_cur)
            return;
        m_active = setrlimit(RLIMIT_AS, &ceiling) == 0;
    }

    rlimit m_saved{};
    bool m_active = false;
};

} // namespace qvtest
