// Feeds arbitrary bytes to the ID3v2.3 reader as the start of a file, and each SYLT frame parse
// on its own; the reader must return for any input with memory bounded by the input. The
// SYLT rows then fill the lyric tables, which must keep their invariants.
#include "core/lyrics/LyricTableFiller.h"
#include "core/midi/LyricTables.h"
#include "core/tags/Id3v2Reader.h"
#include "core/tags/SyltFrame.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sonavel::core::ByteView bytes(data, size);
    const auto result = sonavel::core::Id3v2Reader::parse(bytes);
    if (result.hasSylt && result.syltEntries.rows().empty())
        __builtin_trap(); // the spare row is always there
    const auto frame = sonavel::core::SyltFrame::parse(bytes);
    if (frame.lines.empty())
        __builtin_trap();
    sonavel::core::LyricTables tables;
    sonavel::core::LyricTableFiller::mp3Sylt(frame.entries, tables);
    if (!tables.invariantsHold())
        __builtin_trap();
    return 0;
}
