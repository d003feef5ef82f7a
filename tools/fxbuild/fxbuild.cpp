// fxbuild OUTDIR FILE...: writes the compiled effect of each effect file under its own
// name into OUTDIR. Fails, naming the file and line, when a file does not build.
#include "FxBuild.h"
#include "FxCompiler.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

bool ReadAll(const std::string& path, std::string* text)
{
    // The file is opened in binary mode so the source reaches the compiler byte for byte. Only a
    // failure to open makes this return false.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

std::string BaseName(const std::string& path)
{
    // Either separator ends the directory part, so both kinds of path give the bare file name. A
    // path with neither separator is kept whole.
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: fxbuild OUTDIR FILE...\n";
        return 2;
    }
    std::string outDir = argv[1];
    int failed = 0;
    // A failing file is counted and the remaining files still build. The exit code is 2 for bad
    // usage, 1 when any file failed, and 0 otherwise.
    for (int i = 2; i < argc; ++i) {
        std::string file = argv[i];
        std::string source;
        if (!ReadAll(file, &source)) {
            std::cerr << file << ": error: cannot be read\n";
            ++failed;
            continue;
        }
        std::string effect;
        std::string messages;
        bool built = FxBuild(file, source, FxCompileHlsl, &effect, &messages);
        // Messages are printed even when the build succeeds, so warnings show as well.
        std::cerr << messages;
        if (!built) {
            ++failed;
            continue;
        }
        std::string out = outDir + "/" + BaseName(file);
        std::ofstream f(out, std::ios::binary | std::ios::trunc);
        f.write(effect.data(), static_cast<std::streamsize>(effect.size()));
        f.close();
        // This check comes after close, so a failed open, write or flush all report here.
        if (!f) {
            std::cerr << out << ": error: cannot be written\n";
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
