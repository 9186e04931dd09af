/*
 * Hands out a font only after its own synthesiser has been set up and accepted the file.
 */
#include "engine/midi/SoundFont.h"

namespace sonavel::engine {

std::shared_ptr<SoundFont> SoundFont::load(const std::string& path) {
    std::shared_ptr<SoundFont> font(new SoundFont(path));
    if (!font->m_holder.ok() || font->m_holder.loadSoundFont(path) == 0)
        return nullptr;
    return font;
}

} // namespace sonavel::engine
