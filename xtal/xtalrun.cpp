// xtalrun FILE: compiles and runs one script; errors go to standard error with file
// and line, and make the exit status 1.
#include "xtal.h"

#include <cstdio>

namespace {

void PrintError(void*, const xtal::ErrorInfo& e)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: error: %s\n", e.file.c_str(), static_cast<int>(e.line), e.message.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: xtalrun FILE\n");
        return 2;
    }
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
        xtal::Handle module = rt.CompileFile(argv[1]);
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
