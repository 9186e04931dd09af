#pragma once
// The start-up checks of the engine's modules: each module must be present before the
// window exists and must report version 2.4 while the window loads. The list is injectable
// so that tests can hand in a failing module. Pure logic; used by the UI thread at start-up.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sonavel::core {

struct EngineModule {
    std::string name;
    std::function<bool()> present;
    std::function<std::uint32_t()> version; // high 16 bits must be kRequiredVersionHigh
    std::string missingMessage;
    std::string missingTitle;
    std::string versionMessage; // shown with the application title
};

inline constexpr std::uint32_t kRequiredVersionHigh = 0x0204;
inline constexpr const char* kAppTitle = "Sonavel";

struct ModuleFailure {
    std::string message;
    std::string title;
};

// The engine itself and its tempo/pitch ("effects") backend.
std::vector<EngineModule> defaultEngineModules();

// First missing module, in list order.
std::optional<ModuleFailure> checkModulesPresent(const std::vector<EngineModule>& modules);
// First module with the wrong version, in list order.
std::optional<ModuleFailure> checkModuleVersions(const std::vector<EngineModule>& modules);

} // namespace sonavel::core
