#pragma once
// The seed corpus of the fuzz targets, written fresh by the fuzz_seeds program before a run.
// Each target's seeds are one function registered under the target's name with
// SONAVEL_FUZZ_SEEDS(name) { out.add("label", bytes); ... } in a file of this folder.
// Single-threaded; registration happens before main.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sonavel::fuzz {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(std::string_view text);

// Collects the seeds of one target and writes each as a file of its folder.
class SeedSink {
public:
    explicit SeedSink(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    void add(const std::string& label, const Bytes& bytes);
    void add(const std::string& label, std::string_view text) { add(label, bytesOf(text)); }
    int count() const { return m_count; }

private:
    std::filesystem::path m_folder;
    int m_count = 0;
};

using SeedFunction = void (*)(SeedSink&);
bool registerSeeds(const char* target, SeedFunction function);

} // namespace sonavel::fuzz

#define SONAVEL_FUZZ_SEEDS(name)                                                                             \
    static void seeds_##name(::sonavel::fuzz::SeedSink& out);                                                \
    [[maybe_unused]] static const bool kRegistered_##name =                                                  \
        ::sonavel::fuzz::registerSeeds(#name, seeds_##name);                                                 \
    static void seeds_##name(::sonavel::fuzz::SeedSink& out)
