#pragma once
// Addresses behind the maker's links (web site, forum, social-media page, e-mail). They are
// settings of the deployment and live only here; replace them when packaging.

#include <string_view>

namespace sonavel::core {

inline constexpr std::string_view kMakerEmail = "lumereth@sonavel.example.org";
inline constexpr std::string_view kMakerMailSubject = "(Informazioni Sonavel)";
inline constexpr std::string_view kMakerWebSite = "https://sonavel.example.org/";
inline constexpr std::string_view kMakerForum = "https://sonavel.example.org/forum/";
inline constexpr std::string_view kMakerSocialPage = "https://social.example.org/lumereth";

// Mixer programs started by Cominput (recording levels) and Comout (playback volume).
inline constexpr std::string_view kMixerProgram = "pavucontrol";
inline constexpr std::string_view kMixerInputTab = "4";
inline constexpr std::string_view kMixerOutputTab = "3";

} // namespace sonavel::core
