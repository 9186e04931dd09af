/*
 * Runs the external encoder on a decoding stream: the old output is removed, the encoder is
 * attached, the stream is pulled to its end, and the file is checked before success is reported.
 * Each failure returns through failed(), which deletes the output and carries the sentence for the
 * user.
 */
#include "core/recorder/LiveTrackEncoding.h"

#include "engine/encoder/EncoderLaunch.h"

#include <filesystem>
#include <vector>

namespace sonavel::core {

namespace {
namespace fs = std::filesystem;
constexpr std::uint32_t kRequestBytes = 20000;

LiveTrackEncodeResult failed(const fs::path& output, std::string message) {
    std::error_code ec;
    fs::remove(output, ec);
    return {false, std::move(message)};
}
} // namespace

LiveTrackEncodeResult encodeLiveTrack(engine::Engine& engine, const LiveTrackEncodeRequest& request,
                                      const std::function<void()>& onBlock) {
    const fs::path output = fs::path(request.folder) / request.encoderOutput;
    {
        std::error_code ec;
        fs::remove(output, ec); // a stale output must never pass for this recording's
    }
    const engine::Handle stream = engine.streamCreateFile(request.wavPath, engine::flags::kDecode);
    if (stream == 0)
        return failed(output, "The mixed recording " + request.wavPath + " could not be read.");
    engine::EncoderLaunch launch;
    // The dash makes lame read standard input. The output name is relative, so the file lands in
    // workingFolder, the same place that output points to.
    launch.argv = {"lame", "-b", "192", "-", request.encoderOutput};
    launch.workingFolder = request.folder;
    launch.programFolder = request.folder;
    const engine::EncoderHandle encoder = engine.encodeStart(stream, launch, engine::flags::kAutoFree);
    if (!encoder) {
        const std::string why = engine.encodeLastMessage();
        engine.channelFree(stream);
        return failed(output, "The MP3 encoder lame could not start: " + why);
    }
    std::vector<unsigned char> buffer(kRequestBytes);
    while (engine.channelIsActive(stream) == engine::ActiveState::Playing) {
        // The pulled data is not used here; reading it is what moves the stream, and with it the
        // encoder, forward. An error or an empty read ends the loop.
        if (engine.channelGetData(stream, buffer.data(), kRequestBytes) <= 0)
            break;
        if (onBlock)
            onBlock();
    }
    engine.channelFree(stream); // ends the encoder's input
    const engine::EncodeStatus status = engine.encodeStop(encoder);
    if (!status.ok)
        return failed(output, "The MP3 encoder lame failed (the disk may be full): " + status.message);
    std::error_code ec;
    // A good exit status is not enough: a missing or empty file also counts as failure.
    if (!fs::is_regular_file(output, ec) || fs::file_size(output, ec) == 0)
        return failed(output, "The MP3 encoder lame left no " + request.encoderOutput + ".");
    return {true, {}};
}

} // namespace sonavel::core
