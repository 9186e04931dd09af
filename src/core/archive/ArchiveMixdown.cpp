/*
 * Turns an unpacked track folder, or a whole archive file, into a WAV file. mixdownArchiveFolder
 * builds the track set, sets the gains, attaches a writer to the mixer and pulls blocks until the
 * mix ends, passes its limit or is cancelled. mixdownArchiveFile wraps that with a temporary
 * folder, the unpacker and a partial file that is renamed at the end. Failures come back as ok
 * false with a message.
 */
#include "core/archive/ArchiveMixdown.h"

#include "core/archive/ArchiveTrackSet.h"
#include "core/archive/ArchiveUnpacker.h"

#include <stdlib.h>

#include <filesystem>

#include <vector>

namespace sonavel::core {

MixdownResult mixdownArchiveFolder(engine::Engine& engine, const std::string& folder,
                                   const std::array<int, kMaxArchiveTracks>& sliderValues,
                                   const std::string& wavPath,
                                   const std::function<bool(std::int64_t bytes)>& progress,
                                   std::int64_t byteLimit) {
    MixdownResult result;
    ArchiveTrackSet set = buildArchiveTracks(engine, folder, ArchiveMixUse::Decode);
    result.tracks = set.count();
    // The tracks may have been opened even though the mixer was refused, so the set is still
    // freed.
    if (!set.mixer) {
        result.message = "The mix could not be made.";
        freeArchiveTracks(engine, set);
        return result;
    }
    for (std::size_t t = 0; t < set.tracks.size(); ++t)
        engine.channelSetAttribute(set.tracks[t], engine::Attribute::Volume,
                                   trackSliderGain(sliderValues[t]));
    // The writer has to be attached before the first pull: the loop below ignores the contents of
    // its block, and the samples reach the file through the writer.
    const engine::EncoderHandle writer = engine.encodeStartWavFile(set.mixer, wavPath, 0);
    if (!writer) {
        result.message = engine.encodeLastMessage();
        if (result.message.empty())
            result.message = "The file " + wavPath + " could not be created.";
        freeArchiveTracks(engine, set);
        return result;
    }
    std::vector<unsigned char> block(kMixdownBlockBytes);
    while (engine.channelIsActive(set.mixer) != engine::ActiveState::Stopped) {
        const std::int64_t got =
            engine.channelGetData(set.mixer, block.data(), static_cast<std::uint32_t>(block.size()));
        if (got <= 0)
            break;
        const std::int64_t mixed = engine.channelGetPosition(set.mixer);
        // Tested after the pull, so the block that crosses the limit is kept. With full blocks of
        // 20000 bytes, 2090 make 41800000 and the mix goes on; the next makes 41820000 and ends
        // it.
        if (mixed > byteLimit)
            break;
        if (progress && !progress(mixed)) {
            result.cancelled = true;
            break;
        }
    }
    // The position must be read, and the writer stopped, while the mixer still exists.
    result.dataBytes = engine.channelGetPosition(set.mixer);
    const engine::EncodeStatus status = engine.encodeStop(writer);
    freeArchiveTracks(engine, set);
    result.ok = status.ok;
    if (!status.ok)
        result.message =
            status.message.empty() ? "The file " + wavPath + " could not be written." : status.message;
    return result;
}

std::array<int, kMaxArchiveTracks> loadedTrackSliders(int trackCount) {
    std::array<int, kMaxArchiveTracks> sliders;
    sliders.fill(kLoadedTrackSlider);
    // trackSliderGain turns 127 into a gain of 0, and the 27 of the other tracks into 100/127,
    // about 0.79.
    if (trackCount == kMaxArchiveTracks)
        sliders[kMaxArchiveTracks - 1] = 127;
    return sliders;
}

namespace {
namespace fs = std::filesystem;

// A folder only this process uses, removed with everything in it when the holder goes.
class PrivateFolder {
public:
    PrivateFolder() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "sonavel-mixdown-XXXXXX").string();
        // mkdtemp replaces the X characters in pattern itself; an empty m_path marks failure.
        if (!ec && ::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~PrivateFolder() {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other holder still
    // uses it.
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};
} // namespace

MixdownResult mixdownArchiveFile(engine::Engine& engine, const std::string& archivePath,
                                 const std::optional<std::array<int, kMaxArchiveTracks>>& sliderValues,
                                 const std::string& wavPath) {
    MixdownResult result;
    const PrivateFolder folder;
    if (folder.path().empty()) {
        result.message = "No temporary folder could be made.";
        return result;
    }
    // The unpacker makes its staging folder beside its destination, so unpacking one level down
    // keeps that folder inside the private one too.
    const fs::path unpackedInto = fs::path(folder.path()) / "TMPK";
    const UnpackResult unpacked = unpackArchive(archivePath, unpackedInto.string());
    if (!unpacked.ok()) {
        result.message = unpacked.detail.empty() ? "The archive cannot be unpacked." : unpacked.detail;
        return result;
    }
    const int tracks = static_cast<int>(archiveTrackNames(listFolderFiles(unpackedInto.string())).size());
    if (tracks == 0) {
        result.message = "The archive holds no audio track.";
        return result;
    }
    // The partial file lies in the same folder as the final one, so a rename can put it in place
    // without copying.
    const std::string partial = wavPath + ".part";
    result = mixdownArchiveFolder(engine, unpackedInto.string(),
                                  sliderValues.value_or(loadedTrackSliders(tracks)), partial);
    std::error_code ec;
    if (result.ok) {
        fs::rename(partial, wavPath, ec);
        if (ec) {
            result.ok = false;
            result.message = "The file " + wavPath + " could not be written: " + ec.message();
        }
    }
    // A failed rename clears ok above, so it ends here as well.
    if (!result.ok)
        fs::remove(partial, ec);
    return result;
}

} // namespace sonavel::core
