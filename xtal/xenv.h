// The runtime's environment: where output goes, how files are read, how source
// text is split into characters. The host picks one of each in a Setting.
#pragma once
#include <cstddef>
#include <string>

namespace xtal {

// Threads: scripts run on the thread that set the runtime up; nothing to provide.
class ThreadLib {
public:
    virtual ~ThreadLib() {}
};

class WinThreadLib : public ThreadLib {
};

class FilesystemLib {
public:
    virtual ~FilesystemLib() {}
    // Whole file as bytes; false when it cannot be opened or read.
    virtual bool ReadFile(const char* path, std::string& bytes);
};

// Plain C file access relative to the current directory.
class WinFilesystemLib : public FilesystemLib {
};

class StdStreamLib {
public:
    virtual ~StdStreamLib() {}
    virtual void Write(const char* bytes, size_t size) = 0;
};

class CStdioStdStreamLib : public StdStreamLib {
public:
    void Write(const char* bytes, size_t size) override;
};

class ChCodeLib {
public:
    virtual ~ChCodeLib() {}
    // Bytes in the character that starts with this byte (1 for single-byte codes).
    virtual int CharLength(unsigned char lead) const;
};

// Lead bytes 0x81-0x9F and 0xE0-0xFC take the next byte with them.
class SJISChCodeLib : public ChCodeLib {
public:
    int CharLength(unsigned char lead) const override;
};

struct Setting {
    ThreadLib* threadLib = nullptr;
    FilesystemLib* filesystemLib = nullptr;
    StdStreamLib* stdStreamLib = nullptr;
    ChCodeLib* chCodeLib = nullptr;
};

} // namespace xtal
