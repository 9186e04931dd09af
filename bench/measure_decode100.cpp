// The decoding floor of the measurement benchmark: decodes, through the engine, exactly the
// audio the reference-pitch measurement reads (32768-frame blocks of float samples until the
// block that reaches 100 s), and nothing else.
// Usage: measure_decode100 FILE

#include "engine/Engine.h"

#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    using namespace sonavel::engine;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    Engine engine;
    const Handle stream = engine.streamCreateFile(argv[1], flags::kDecode | flags::kFloat);
    ChannelInfo info;
    if (stream == 0 || !engine.channelGetInfo(stream, info)) {
        std::fprintf(stderr, "cannot decode %s (error %d)\n", argv[1],
                     static_cast<int>(engine.errorGetCode()));
        return 1;
    }
    const std::int64_t limit = engine.channelSeconds2Bytes(stream, 100.0);
    std::vector<float> block(32768u * info.chans);
    const auto blockBytes = static_cast<std::uint32_t>(block.size() * sizeof(float));
    std::int64_t consumed = 0;
    std::int64_t got = 0;
    double checksum = 0.0;
    do {
        got = engine.channelGetData(stream, block.data(), blockBytes);
        if (got > 0) {
            consumed += got;
            checksum += block[0];
        }
    } while (got > 0 && consumed < limit);
    engine.channelFree(stream);
    std::printf("%lld bytes decoded (checksum %g)\n", static_cast<long long>(consumed), checksum);
    return 0;
}
