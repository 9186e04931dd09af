/*
 * Checks how an archive's info text becomes eight fields and then padded label captions, and how a
 * folder listing becomes a short list of track names. The first two tests work on strings in
 * memory. The last one writes real files, lists them and passes that listing on, so the order the
 * listing gives decides which files become tracks.
 */
#include "core/archive/KzbInfo.h"
#include "core/archive/ArchiveTracks.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace sonavel;

namespace {

TEST(KzbInfo, ReadsEightFieldsAndCaptionsWithTheirBlanks) {
    const auto info = core::readKzbInfo("Volare\r\nModugno\r\nMigliacci\r\nFonit\r\nDo\r\n\r\n\r\n\r\n");
    EXPECT_EQ(info.fields,
              (std::array<std::string, 8>{"Volare", "Modugno", "Migliacci", "Fonit", "Do", "", "", ""}));
    const auto captions = core::kzbLabelCaptions(info);
    EXPECT_EQ(captions[0], "         Volare");
    // The number of leading blanks belongs to the caption's index, not to the text's length, so a
    // change in padding fails here.
    EXPECT_EQ(captions[1], std::string(18, ' ') + "Modugno");
    EXPECT_EQ(captions[2], std::string(13, ' ') + "Migliacci");
    EXPECT_EQ(captions[3], std::string(15, ' ') + "Fonit");
    EXPECT_EQ(captions[4], std::string(11, ' ') + "Do");
}

TEST(KzbInfo, CommasSplitQuotesJoinAndShortTextsLeaveBlanks) {
    struct Case {
        std::string text;
        std::array<std::string, 8> fields;
    };
    // A quoted comma stays in its field, an unclosed quote runs to the end of the text, and CR, LF
    // or both end a field. Fields past the eighth are dropped: a to j keeps a to h.
    const std::vector<Case> cases = {
        // A comma in the performer line moves the rest of the line into the authors' field.
        {"Song\r\nRossi, Mario\r\nAuthors\r\n", {"Song", "Rossi", "Mario", "Authors", "", "", "", ""}},
        {"  \"Hello, world\" \r\n\"open", {"Hello, world", "open", "", "", "", "", "", ""}},
        {"One\nTwo\rThree", {"One", "Two", "Three", "", "", "", "", ""}},
        {"", {}},
        {"a,b,c,d,e,f,g,h,i,j", {"a", "b", "c", "d", "e", "f", "g", "h"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::readKzbInfo(c.text).fields, c.fields) << c.text;
}

TEST(ArchiveTracks, FirstThreeNonTextMembersInListingOrder) {
    testsupport::TempDir dir;
    for (const char* name : {"ZZZZ.MP3", "b.wav", "LIRICA.LRC", "song.txt", "a.wav", "words.lrc", "c.wav"})
        std::ofstream(dir.file(name)) << "x";
    const auto listing = core::listFolderFiles(dir.path().string());
    // The order ignores case: LIRICA.LRC falls between c.wav and song.txt, and ZZZZ.MP3 comes
    // last. A plain byte sort would put both capitals first.
    EXPECT_EQ(listing, (std::vector<std::string>{"a.wav", "b.wav", "c.wav", "LIRICA.LRC", "song.txt",
                                                 "words.lrc", "ZZZZ.MP3"}));
    EXPECT_EQ(core::archiveTrackNames(listing), (std::vector<std::string>{"a.wav", "b.wav", "c.wav"}));
    // A lower-case ".lrc" is not a lyrics file: it takes a track place.
    EXPECT_EQ(core::archiveTrackNames({"a.wav", "words.lrc", "ZZZZ.MP3", "x.mp3"}),
              (std::vector<std::string>{"a.wav", "words.lrc", "ZZZZ.MP3"}));
    EXPECT_EQ(core::kzbInfoMemberName("Volare.KZB"), "Volare.txt");
    EXPECT_TRUE(core::listFolderFiles(dir.file("missing")).empty());
}

} // namespace
