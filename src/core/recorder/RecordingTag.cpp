/*
 * Writes title and tuning into the ID3v1 tag, the last 128 bytes of an MP3. writeRecordingTag
 * overwrites the fields of an existing tag or appends a whole new one. Both ways use the block
 * from recordingTagFields, which covers everything between the letters TAG and the final genre
 * byte.
 */
#include "core/recorder/RecordingTag.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace sonavel::core {

namespace {
constexpr long kTagBytes = 128;
constexpr std::uint8_t kNoGenre = 255;

void putField(std::uint8_t* at, std::size_t width, const std::string& text) {
    std::fill(at, at + width, static_cast<std::uint8_t>(' '));
    std::memcpy(at, text.data(), std::min(width, text.size()));
}
} // namespace

std::string tuningTextForFineTune(std::int32_t fineTune, const std::string& current) {
    switch (fineTune) {
    case 5632:
        return "432";
    case 8192:
        return "440";
    case 9472:
        return "528";
    default:
        return current;
    }
}

// Title at 0, artist at 30, album at 60, year at 90, comment at 94. The tuning goes in the
// comment, and the middle three are blank.
std::array<std::uint8_t, 124> recordingTagFields(const std::string& title, const std::string& tuning) {
    std::array<std::uint8_t, 124> f{};
    putField(f.data(), 30, title);
    putField(f.data() + 30, 30, {});
    putField(f.data() + 60, 30, {});
    putField(f.data() + 90, 4, {});
    putField(f.data() + 94, 30, tuning);
    return f;
}

bool writeRecordingTag(const std::string& path, const std::string& title, const std::string& tuning,
                       std::string& message) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r+b"), &std::fclose);
    const auto fail = [&](const char* what) {
        message =
            std::string("The tag of ") + path + " could not be " + what + ": " + std::strerror(errno) + ".";
        return false;
    };
    if (!file)
        return fail("written");
    bool hasTag = false;
    // The size is tested first, as a file shorter than 128 bytes has no room for a tag.
    if (std::fseek(file.get(), 0, SEEK_END) == 0 && std::ftell(file.get()) >= kTagBytes &&
        std::fseek(file.get(), -kTagBytes, SEEK_END) == 0) {
        char head[3] = {};
        hasTag = std::fread(head, 1, 3, file.get()) == 3 && std::memcmp(head, "TAG", 3) == 0;
    }
    const auto fields = recordingTagFields(title, tuning);
    bool ok = false;
    if (hasTag) {
        // Starts after TAG and stops before the last byte, so an existing genre is kept.
        ok = std::fseek(file.get(), -kTagBytes + 3, SEEK_END) == 0 &&
             std::fwrite(fields.data(), 1, fields.size(), file.get()) == fields.size();
    } else {
        std::uint8_t tag[kTagBytes] = {'T', 'A', 'G'};
        std::memcpy(tag + 3, fields.data(), fields.size());
        tag[kTagBytes - 1] = kNoGenre;
        ok = std::fseek(file.get(), 0, SEEK_END) == 0 &&
             std::fwrite(tag, 1, sizeof tag, file.get()) == sizeof tag;
    }
    if (!ok || std::fflush(file.get()) != 0)
        return fail("written");
    // release() keeps the unique_ptr from closing the file a second time, and the result is tested
    // because closing can still report a failed write.
    if (std::fclose(file.release()) != 0)
        return fail("written");
    return true;
}

} // namespace sonavel::core
