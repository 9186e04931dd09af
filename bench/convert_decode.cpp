// Decodes any song libsndfile reads (MP3 gapless, honouring LAME's header) to a float WAV, so
// the quality bench compares exactly what a player would hear. Usage: convert_decode IN OUT.wav
#include <sndfile.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN OUT.wav\n", argv[0]);
        return 2;
    }
    SF_INFO in{};
    SNDFILE* src = sf_open(argv[1], SFM_READ, &in);
    if (!src) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    SF_INFO outInfo{};
    outInfo.samplerate = in.samplerate;
    outInfo.channels = in.channels;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* dst = sf_open(argv[2], SFM_WRITE, &outInfo);
    if (!dst) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        sf_close(src);
        return 1;
    }
    std::vector<float> block(static_cast<std::size_t>(65536) * static_cast<std::size_t>(in.channels));
    for (;;) {
        const sf_count_t n = sf_readf_float(src, block.data(), 65536);
        if (n <= 0)
            break;
        sf_writef_float(dst, block.data(), n);
    }
    sf_close(src);
    sf_close(dst);
    return 0;
}
