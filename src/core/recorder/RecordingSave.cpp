/*
 * Builds the finished file under a temporary name and moves it into place as the last step, so an
 * earlier failure has only the partial file to remove.
 */
#include "core/recorder/RecordingSave.h"

#include "core/recorder/RecordingTag.h"

#include <filesystem>
#include <system_error>

namespace sonavel::core {

namespace fs = std::filesystem;

bool saveRecording(const std::string& encodedPath, const std::string& chosenPath, const std::string& title,
                   const std::string& tuning, std::string& message) {
    const fs::path chosen(chosenPath);
    // The partial file sits in the same folder, so the rename need not cross file systems;
    // song.mp3 is built as song.mp3.part.
    const fs::path partial = chosen.parent_path() / (chosen.filename().string() + ".part");
    std::error_code ec;
    fs::remove(partial, ec);
    if (!fs::copy_file(encodedPath, partial, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(partial, ec);
        message = "The recording could not be saved as " + chosenPath + ": " + ec.message() + ".";
        return false;
    }
    // writeRecordingTag fills message itself when it fails.
    if (!writeRecordingTag(partial.string(), title, tuning, message)) {
        fs::remove(partial, ec);
        return false;
    }
    fs::rename(partial, chosen, ec);
    if (ec) {
        message = "The recording could not be saved as " + chosenPath + ": " + ec.message() + ".";
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

} // namespace sonavel::core
