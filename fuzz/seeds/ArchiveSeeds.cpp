// Seeds of the archive target: small zip archives written with libzip, as a song archive holds
// them (tracks, lyrics, information member), and one with a name that tries to leave its folder.

#include "seeds/SeedWriter.h"

#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <utility>

using namespace sonavel::fuzz;

namespace {

Bytes zipOf(const std::vector<std::pair<std::string, std::string>>& members) {
    char path[] = "/tmp/sonavel-seed-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    close(fd);
    int code = 0;
    zip_t* archive = zip_open(path, ZIP_TRUNCATE, &code);
    Bytes bytes;
    if (archive) {
        for (const auto& [name, data] : members) {
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            if (source && zip_file_add(archive, name.c_str(), source, 0) < 0)
                zip_source_free(source);
        }
        if (zip_close(archive) == 0) {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        } else {
            zip_discard(archive);
        }
    }
    std::remove(path);
    return bytes;
}

} // namespace

SONAVEL_FUZZ_SEEDS(archive) {
    out.add("song", zipOf({{"a.wav", "RIFF....WAVE"},
                           {"ZZZZ.MP3", "ID3"},
                           {"LIRICA.LRC", "[00:01.00]la"},
                           {"song.txt", "Title\r\nRossi, Mario\r\n\"Pub\"\r\nDo\r\n\r\n\r\n\r\n"}}));
    out.add("escape", zipOf({{"../x.wav", "x"}, {"dir/y.wav", "y"}, {"Y.WAV", "z"}}));
}
