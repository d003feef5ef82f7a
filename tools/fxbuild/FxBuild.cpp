/*
 * Parses an effect's source, compiles every compile-kind state of every pass through the caller's
 * compile function, and writes the effect only if all of them compiled. FxParse fills the
 * FxEffect, including its blanked shaderSource, and the loop stores each shader's bytes in its
 * state's code before FxWrite reads them. A parse error stops at once, but compile errors are
 * collected so that every failing entry is reported.
 */
#include "FxBuild.h"

#include "FxParser.h"
#include "FxWriter.h"

#include <map>
#include <utility>

namespace {

std::string Where(const std::string& fileName, int line)
{
    // Builds a message prefix, e.g. "a.fx" and 7 give "a.fx:7: ".
    return fileName + ":" + std::to_string(line) + ": ";
}

} // namespace

bool FxBuild(const std::string& fileName, const std::string& source, const FxCompileFunction& compile,
             std::string* effectOut, std::string* messages)
{
    FxEffect effect;
    FxError error;
    if (!FxParse(source, &effect, &error)) {
        *messages += Where(fileName, error.line) + "error: " + error.message + "\n";
        return false;
    }
    // Each entry point and profile is compiled once, however many passes use it.
    std::map<std::pair<std::string, std::string>, std::string> compiled;
    bool ok = true;
    for (FxTechnique& technique : effect.techniques) {
        for (FxPass& pass : technique.passes) {
            for (FxState& state : pass.states) {
                // Numbers and references need no code and are written as parsed.
                if (state.kind != FxValueCompile) {
                    continue;
                }
                auto key = std::make_pair(state.entry, state.profile);
                auto found = compiled.find(key);
                // A repeated pair reuses the first one's bytes; a failing pair is never stored, so
                // it is compiled and reported again at each use.
                if (found != compiled.end()) {
                    state.code = found->second;
                    continue;
                }
                std::string code;
                if (!compile(fileName, effect.shaderSource, state.entry, state.profile, &code, messages)) {
                    *messages += Where(fileName, state.line) + "error: " + state.entry + " does not compile for " +
                                 state.profile + "\n";
                    ok = false;
                    // Keeps going so later states also get their messages.
                    continue;
                }
                compiled[key] = code;
                state.code = code;
            }
        }
    }
    if (!ok) {
        return false;
    }
    *effectOut = FxWrite(effect);
    return true;
}
