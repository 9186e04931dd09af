/*
 * Walks a list of module entries in order and stops at the first one that fails, giving back the
 * texts to show. Showing them and ending the start-up stay with the caller; an empty result means
 * that every entry passed.
 */
#include "core/app/EngineModules.h"

#include "engine/Engine.h"

namespace sonavel::core {

std::vector<EngineModule> defaultEngineModules() {
    // The tempo/pitch backend is linked into the engine, so it is present whenever the engine
    // is, and shares its version.
    return {
        {"engine", [] { return true; }, [] { return engine::Engine::version(); }, "BASS.DLL does not exists",
         "BASS.DLL", "An incorrect version of BASS.DLL was loaded"},
        {"effects", [] { return true; }, [] { return engine::Engine::version(); },
         "BASS_FX.DLL does not exists!", "BASS_FX.DLL",
         "An incorrect version of BASS_FX.DLL was loaded (2.4 is required)"},
    };
}

std::optional<ModuleFailure> checkModulesPresent(const std::vector<EngineModule>& modules) {
    for (const auto& m : modules) {
        // An entry without a function counts as missing; calling an empty std::function would
        // throw.
        if (!m.present || !m.present())
            return ModuleFailure{m.missingMessage, m.missingTitle};
    }
    return std::nullopt;
}

std::optional<ModuleFailure> checkModuleVersions(const std::vector<EngineModule>& modules) {
    for (const auto& m : modules) {
        const std::uint32_t v = m.version ? m.version() : 0;
        // Only the high half counts: 0x02040C00 gives 0x0204 and passes, while the 0 of an entry
        // without a version function fails.
        if ((v >> 16) != kRequiredVersionHigh)
            return ModuleFailure{m.versionMessage, kAppTitle};
    }
    return std::nullopt;
}

} // namespace sonavel::core
