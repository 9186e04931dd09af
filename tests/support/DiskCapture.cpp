/*
 * Writes the signal's samples unchanged to a file and points SDL at it through environment
 * variables, which belong to the whole process. set remembers what each variable held before its
 * change, and the destructor puts that back.
 */
#include "support/DiskCapture.h"

#include <cstdlib>
#include <fstream>

namespace sonavel::testsupport {

DiskCapture::DiskCapture(const std::string& folder, const Signal& signal, int delayMs)
    : m_input(folder + "/microphone.raw") {
    std::ofstream out(m_input, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(signal.samples.data()),
              static_cast<std::streamsize>(signal.samples.size() * sizeof(float)));
    set("SDL_AUDIODRIVER", "disk");
    set("SDL_DISKAUDIOFILEIN", m_input);
    set("SDL_DISKAUDIOFILE", folder + "/speaker.raw");
    if (delayMs >= 0)
        set("SDL_DISKAUDIODELAY", std::to_string(delayMs));
    else
        set("SDL_DISKAUDIODELAY", std::string());
}

void DiskCapture::set(const char* name, const std::string& value) {
    // Only the first change saves the old value, so setting a name twice still restores the
    // original; nullopt records that it was unset.
    if (!m_saved.count(name)) {
        const char* old = std::getenv(name);
        m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value.empty())
        unsetenv(name);
    else
        setenv(name, value.c_str(), 1);
}

DiskCapture::~DiskCapture() {
    for (const auto& [name, value] : m_saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

} // namespace sonavel::testsupport
