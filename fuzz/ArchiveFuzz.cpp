// Random archives through unpacking, the track listing and the information member, into a
// private folder that is emptied after every input.
#include "core/archive/ArchiveTracks.h"
#include "core/archive/ArchiveUnpacker.h"
#include "core/archive/KzbInfo.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

const std::filesystem::path& scratch() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "sonavel-fuzz-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace core = sonavel::core;
    const std::filesystem::path tmpk = scratch() / "TMPK";
    core::UnpackLimits limits;
    limits.maxTotalBytes = 64 << 20; // keep each run small; the checks are the same
    const auto result = core::unpackArchiveBytes({data, size}, tmpk.string(), limits);
    if (result.ok()) {
        const auto listing = core::listFolderFiles(tmpk.string());
        (void)core::archiveTrackNames(listing);
        for (const std::string& name : listing) {
            if (name.size() < 3 || name.compare(name.size() - 3, 3, "txt") != 0)
                continue;
            std::ifstream in(tmpk / name, std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), {}};
            (void)core::kzbLabelCaptions(core::readKzbInfo(text));
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(tmpk, ignored);
    return 0;
}
