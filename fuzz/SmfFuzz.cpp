// Fuzz target: the Standard MIDI File reader and the sequencer over whatever it accepts.
#include "engine/midi/MidiSequencer.h"
#include "engine/midi/SmfFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sonavel::engine::SmfFile file;
    if (!file.parse({data, size}))
        return 0;
    sonavel::engine::MidiSequencer sequencer(file, 44100);
    (void)sequencer.tickToSeconds(file.lengthTicks());
    (void)sequencer.secondsToTick(sequencer.lengthSeconds());
    std::size_t events = 0;
    // Play at most a bounded number of blocks: a long song is as good as its first minutes.
    for (int block = 0; block < 2000 && !sequencer.atEnd(); ++block)
        sequencer.render(4096, [&](const sonavel::engine::SmfEvent&, std::uint32_t offset) {
            events += offset < 4096 ? 1 : 0;
        });
    sequencer.seek(file.lengthTicks() / 2);
    sequencer.chase(file.lengthTicks() / 2, [&](const sonavel::engine::SmfEvent&) { ++events; });
    return 0;
}
