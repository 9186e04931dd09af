// Seeds of the text readers: settings lines like the ones the program writes and the tests
// read, numbers for the time labels, and song paths.

#include "seeds/SeedWriter.h"

#include <cstring>

using namespace sonavel::fuzz;

namespace {
Bytes numbers(double a, double b, std::int64_t n) {
    // The layout the time target reads: two doubles, then a 64-bit integer.
    Bytes out(sizeof a + sizeof b + sizeof n);
    std::memcpy(out.data(), &a, sizeof a);
    std::memcpy(out.data() + sizeof a, &b, sizeof b);
    std::memcpy(out.data() + sizeof a + sizeof b, &n, sizeof n);
    return out;
}
} // namespace

SONAVEL_FUZZ_SEEDS(quoted_settings) {
    out.add("config", "\"OK\",7,,,\"a, b\",#TRUE#,#FALSE#,-12.5,#TRUE#,word,,1234\r\nsecond line");
    out.add("recording", "3\n");
    out.add("unterminated", "\"OK\",3,\"never closed,4");
    out.add("after-quote", "\"OK\"x,2");
    out.add("numbers", "+1e308,-0,2.5,0x10,1e-400,nan,inf, 9 ");
    out.add("int64-edges", "9223372036854775807,-9223372036854775808,32767.5,-32768.5,255.5");
}

SONAVEL_FUZZ_SEEDS(time_format) {
    out.add("song", numbers(187.0, 1.0, 187));
    out.add("halves", numbers(59.5, 0.5, 3725));
    out.add("negative", numbers(-1.0, -2.0, -1));
    out.add("huge", numbers(1e300, 1e-300, INT64_MAX));
}

SONAVEL_FUZZ_SEEDS(path_text) {
    out.add("mp3", "/music/Song.mp3");
    out.add("kar", "/music/sub/Karaoke Song.KAR");
    out.add("archive", "relative/multi.kzb");
    out.add("folder", "/tmp/");
    out.add("hidden", "/etc/.hidden");
    out.add("number", " -432.5 Hz");
}
