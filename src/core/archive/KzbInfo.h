#pragma once
// The information member of a multitrack song archive ("<archive name>.txt"): eight fields
// read in the way the settings files' lists are read (a field ends at a comma or a line end,
// blanks around it dropped, a double-quoted field runs to its closing quote), and the
// captions of the five information labels. Text stays single-byte, as stored. Pure; any thread.

#include <array>
#include <string>
#include <string_view>

namespace sonavel::core {

struct KzbInfo {
    // title, performer, authors, publisher, key, and three reserved fields
    std::array<std::string, 8> fields;
    const std::string& title() const { return fields[0]; }
    const std::string& performer() const { return fields[1]; }
    const std::string& authors() const { return fields[2]; }
    const std::string& publisher() const { return fields[3]; }
    const std::string& key() const { return fields[4]; }
};

// Reads the first eight fields of `text`; fields past the end of the text stay empty.
KzbInfo readKzbInfo(std::string_view text);

// Captions of KZBTitle, KZBArtista, KZBEditore, KZBDisco and KZBTono, in that order.
std::array<std::string, 5> kzbLabelCaptions(const KzbInfo& info);

} // namespace sonavel::core
