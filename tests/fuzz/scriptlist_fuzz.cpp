// libFuzzer target: the script list's loader, compiling the modules it names from the
// test scripts' folder, then each module looked up by its name.
#include "FuzzFile.h"
#include "MirqScript.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The modules are named relative to the working folder, as the game's are.
    if (chdir(ZV_SCRIPT_DIR) != 0) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    CMirqScript script;
    if (script.LoadScriptList(file.Path()) != 0) {
        return 0;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        std::string name = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        script.GetScript(script.FindScript(name.c_str()));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    script.GetScript(script.GetCount());
    return 0;
}
