// fuzz_seeds TARGET FOLDER: writes TARGET's seeds into FOLDER (made when missing).
// fuzz_seeds --list: the targets that have seeds.

#include "seeds/SeedWriter.h"

#include <cstdio>
#include <fstream>
#include <map>

namespace sonavel::fuzz {

namespace {
// The map is a function-local static, so it is built on the first call. Seed files register from
// their own static initialisers, whose order across files is unspecified, and a namespace-scope
// map might not exist yet.
std::map<std::string, SeedFunction>& registry() {
    static std::map<std::string, SeedFunction> table;
    return table;
}
} // namespace

Bytes bytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Counts a seed only if the stream is still good after the write, so a file that could not be
// opened adds nothing.
void SeedSink::add(const std::string& label, const Bytes& bytes) {
    std::ofstream out(m_folder / ("seed-" + label), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out)
        ++m_count;
}

// Returns a value so that a static constant can be initialised with the call; registering a name
// again replaces its function.
bool registerSeeds(const char* target, SeedFunction function) {
    registry()[target] = function;
    return true;
}

} // namespace sonavel::fuzz

int main(int argc, char** argv) {
    using namespace sonavel::fuzz;
    if (argc == 2 && std::string_view(argv[1]) == "--list") {
        for (const auto& [name, function] : registry())
            std::printf("%s\n", name.c_str());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds TARGET FOLDER | --list\n");
        return 2;
    }
    const auto found = registry().find(argv[1]);
    if (found == registry().end()) {
        std::fprintf(stderr, "fuzz_seeds: no seeds for \"%s\"\n", argv[1]);
        return 1;
    }
    // The error code is not examined: a folder that cannot be made shows as zero seeds and exit
    // code 1.
    std::error_code ec;
    std::filesystem::create_directories(argv[2], ec);
    SeedSink sink(argv[2]);
    found->second(sink);
    std::printf("%s: %d seeds\n", argv[1], sink.count());
    return sink.count() > 0 ? 0 : 1;
}
