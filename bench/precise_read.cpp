// Reads files the way `sonavel-cli pitch --precise` does (one decoding, both estimators) and
// prints, per file, the path, the candidate search's best reference, the precise A4 with full
// precision ("none" when no tuning could be read) and the seconds the file took.
// Usage: precise_read FILE...

#include "core/tuning/PreciseReferencePitch.h"
#include "engine/Engine.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    using namespace sonavel;
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    engine::Engine engine;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const core::PitchWithPrecise result = core::measurePitchWithPrecise(engine, argv[i]);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (!result.pitch.ok()) {
            std::fprintf(stderr, "%s: %s\n", argv[i], result.pitch.message().c_str());
            status = 1;
            continue;
        }
        if (result.precise) {
            std::printf("%s\t%.5f\t%.6f\t%.3f\n", argv[i], result.pitch.bestReference(), result.precise->a4,
                        took.count());
        } else {
            std::printf("%s\t%.5f\tnone\t%.3f\n", argv[i], result.pitch.bestReference(), took.count());
        }
    }
    return status;
}
