# `cpack -G DEB` in the build folder makes a Debian package of the installed files. The shared
# libraries' packages are found by dpkg-shlibdeps; the rest are what the programs start or read
# at run time: the MP3 encoder, a General MIDI sound font, the fonts of the window, Qt's
# platform plugins.
set(CPACK_PACKAGE_NAME sonavel)
set(CPACK_PACKAGE_VENDOR "Lumereth")
set(CPACK_PACKAGE_CONTACT "Lumereth <lumereth@sonavel.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "retune songs from 440 Hz to 432 Hz or a solfeggio frequency")
set(CPACK_PACKAGE_DESCRIPTION
    "Sonavel measures a song's reference tuning and retunes songs tuned to A = 440 Hz to 432 Hz\n"
    "or to one of ten solfeggio frequencies, writing an MP3 that its player plays. It also loops\n"
    "two healing tones and plays MIDI/KAR karaoke songs and multitrack archives with lyrics.\n"
    "sonavel-cli measures, checks and converts files from a terminal.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://sonavel.example.org/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY sonavel)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "lame, timgm6mb-soundfont | sf2-soundfont-gm")
if(SONAVEL_BUILD_UI)
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-qpa-plugins, fonts-dejavu-core, fonts-dejavu-extra")
  # The mixer behind the recording and playback level buttons, and the opener of the web links.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pavucontrol, xdg-utils")
endif()

include(CPack)
