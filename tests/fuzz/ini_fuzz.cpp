// libFuzzer target: the ini file's loader, then every read and a save of what it loaded.
#include "FuzzFile.h"
#include "MirqInf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzFile file(data, size);
    // One reader for every run, as Load starts afresh: a new one costs more than the load.
    static CMirqInf inf;
    // A load that fails still holds what it read, and the game goes on with it.
    inf.Load(file.Path());
    // Every key the game reads, in the unnamed section where it reads them.
    static const char* const kKeys[] = { "WIDTH", "HEIGHT", "DEBUG", "SCREENMODE", "NAMEENTRY", "MUSIC", "" };
    for (const char* key : kKeys) {
        int32_t n = 0;
        inf.GetInt(&n, key);
        char text[MIRQ_INF_TEXT];
        inf.GetString(text, key);
        char small[4];
        inf.GetString(small, key, sizeof(small));
    }
    inf.SetInt("WIDTH", -2147483647 - 1);
    inf.SetString("NAMEENTRY", nullptr);
    FuzzFile out(nullptr, 0);
    inf.Save(out.Path());
    return 0;
}
