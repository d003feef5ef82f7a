// The input as a file for loaders that take a path: an anonymous in-memory file, named by
// its /proc/self/fd path, so that runs touch no disk and parallel runs share nothing.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

class FuzzFile {
public:
    FuzzFile(const uint8_t* data, size_t size)
    {
        m_fd = memfd_create("fuzz", 0);
        if (m_fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        for (size_t done = 0; done < size;) {
            ssize_t n = write(m_fd, data + done, size - done);
            if (n <= 0) {
                std::perror("write");
                std::abort();
            }
            done += static_cast<size_t>(n);
        }
        std::snprintf(m_path, sizeof(m_path), "/proc/self/fd/%d", m_fd);
    }
    ~FuzzFile() { close(m_fd); }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    const char* Path() const { return m_path; }

private:
    int m_fd;
    char m_path[32];
};
