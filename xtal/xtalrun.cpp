// xtalrun [--collect-always | --collect-harshest] FILE: compiles and runs one script;
// errors go to standard error with file and line, and make the exit status 1.
// --collect-always runs the collector at every safe point and between them, before every
// fourth allocation, so that a value left unrooted is freed while in use;
// --collect-harshest before every allocation, and fills what it frees with a pattern.
#include "xtal.h"
#include "xvm.h"

#include <cstdio>
#include <cstring>

namespace {

void PrintError(void*, const xtal::ErrorInfo& e)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: error: %s\n", e.file.c_str(), static_cast<int>(e.line), e.message.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    bool collectAlways = argc == 3 && std::strcmp(argv[1], "--collect-always") == 0;
    bool harshest = argc == 3 && std::strcmp(argv[1], "--collect-harshest") == 0;
    if (argc != 2 && !collectAlways && !harshest) {
        std::fprintf(stderr, "usage: xtalrun [--collect-always | --collect-harshest] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    xtal::CStdioStdStreamLib stream;
    xtal::WinFilesystemLib filesystem;
    xtal::WinThreadLib thread;
    xtal::SJISChCodeLib chcode;
    xtal::Setting setting;
    setting.threadLib = &thread;
    setting.filesystemLib = &filesystem;
    setting.stdStreamLib = &stream;
    setting.chCodeLib = &chcode;
    int status = 0;
    {
        xtal::Runtime rt(setting);
        rt.SetErrorHandler(PrintError, nullptr);
        if (collectAlways) {
            xtal::GetVM(rt)->minThreshold = 0;
            xtal::GetVM(rt)->threshold = 0;
            xtal::GetVM(rt)->collectAtLimitAlways = true;
        }
        if (harshest) {
            xtal::CollectHarshest(*xtal::GetVM(rt));
        }
        xtal::Handle module = rt.CompileFile(path);
        if (!module) {
            status = 1;
        } else {
            rt.Call(module);
            if (rt.HadError()) {
                status = 1;
            }
        }
    }
    std::fflush(stdout);
    return status;
}
