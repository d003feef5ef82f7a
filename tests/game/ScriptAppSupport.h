// An application on a real window and device whose script host holds the test's own
// modules, made once for the test process and released at its end.
#pragma once
#include "VRKT.h"

#include "MirqScript.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zvgame {

struct ScriptModule {
    const char* name;
    std::string source;
};

// Writes data/script01.txt and the modules into a fresh folder and enters it.
inline void WriteScriptFolder(const std::vector<ScriptModule>& modules)
{
    std::string dir = zvtest::FreshDir();
    std::filesystem::current_path(dir);
    std::filesystem::create_directories("data");
    std::string list;
    for (const ScriptModule& m : modules) {
        list += std::string(m.name) + "\n";
        zvtest::WriteFile(std::string("data/") + m.name + ".xtal", m.source);
    }
    zvtest::WriteFile("data/script01.txt", list);
}

template <class App>
class ScriptAppRelease : public ::testing::Environment {
public:
    explicit ScriptAppRelease(App* app) : m_app(app) {}
    void TearDown() override
    {
        m_app->Release();
        DestroyWindow(m_app->GetWindow());
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
        VRKTDeleteLock();
    }

private:
    App* m_app;
};

// The application of the process, initialised in a folder with the modules.
template <class App>
App& ScriptApp(App*& app, const std::vector<ScriptModule>& modules)
{
    if (!app) {
        VRKTInitLock();
        WriteScriptFolder(modules);
        app = new App;
        app->SetInstance(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        app->CreateMainWindow("VRKTScriptTest", "script test", 800, 600, 101);
        ShowWindow(app->GetWindow(), SW_SHOWNORMAL);
        EXPECT_TRUE(app->Init(false));
        ::testing::AddGlobalTestEnvironment(new ScriptAppRelease<App>(app));
    }
    return *app;
}

// A module function called with no argument, or with the given ones.
inline xtal::Handle CallModule(CVRKT& app, const char* module, const char* function,
                               std::vector<xtal::Handle> args = {})
{
    CMirqScript* script = app.GetScript();
    xtal::Handle m = script->GetScript(script->FindScript(module));
    xtal::Handle fn = script->GetRuntime()->Member(m, function);
    return script->GetRuntime()->Call(fn, args.data(), static_cast<int>(args.size()));
}

} // namespace zvgame
