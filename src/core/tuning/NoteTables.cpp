/*
 * Computes the equal-tempered grid once and derives other references from it by scaling, so the
 * powers are not evaluated again for each candidate.
 */
#include "core/tuning/NoteTables.h"

#include <cmath>

namespace sonavel::core {

namespace {

NoteTable makeBaseTable() {
    NoteTable table{};
    for (std::size_t k = 0; k < kNoteCount; ++k) {
        // The cast to int comes before the subtraction because k is unsigned: index 0 must give
        // -29, not a huge wrapped value, and index 29 gives 0, exactly 440 Hz.
        const double semitonesFromA4 = static_cast<double>(static_cast<int>(k) + kFirstKey - 49);
        table[k] = static_cast<float>(440.0 * std::pow(2.0, semitonesFromA4 / 12.0));
    }
    return table;
}

} // namespace

const NoteTable& baseNoteTable() {
    static const NoteTable table = makeBaseTable();
    return table;
}

void scaleNoteTable(float reference, NoteTable& scaled) {
    const NoteTable& base = baseNoteTable();
    const double r = reference;
    for (std::size_t k = 0; k < kNoteCount; ++k) {
        scaled[k] = static_cast<float>(r * static_cast<double>(base[k]) / 440.0);
    }
}

} // namespace sonavel::core
