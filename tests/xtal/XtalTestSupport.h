// A runtime for tests: output and errors captured in strings.
#pragma once
#include "xtal.h"

#include <string>
#include <vector>

namespace xtaltest {

class CaptureStream : public xtal::StdStreamLib {
public:
    void Write(const char* bytes, size_t size) override { text.append(bytes, size); }
    std::string text;
};

struct Harness {
    Harness() : rt(MakeSetting())
    {
        rt.SetErrorHandler(OnError, this);
    }

    xtal::Setting MakeSetting()
    {
        xtal::Setting s;
        s.threadLib = &thread;
        s.filesystemLib = &filesystem;
        s.stdStreamLib = &out;
        s.chCodeLib = &chcode;
        return s;
    }

    static void OnError(void* context, const xtal::ErrorInfo& e)
    {
        static_cast<Harness*>(context)->errors.push_back(e);
    }

    // Compiles and runs the top level; the module, or null.
    xtal::Handle Load(const std::string& source, const char* name = "test.xtal")
    {
        xtal::Handle m = rt.CompileSource(source, name);
        if (m) {
            rt.Call(m);
        }
        return m;
    }

    xtal::WinThreadLib thread;
    xtal::WinFilesystemLib filesystem;
    CaptureStream out;
    xtal::SJISChCodeLib chcode;
    xtal::Runtime rt;
    std::vector<xtal::ErrorInfo> errors;
};

} // namespace xtaltest
