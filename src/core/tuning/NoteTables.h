#pragma once

#include <array>
#include <cstddef>

namespace sonavel::core {

// Equal-tempered note tables used by the reference-pitch search: the base table of the 63
// piano keys 20..82 (E2..F#7) at A4 = 440 Hz, and the same grid scaled to a candidate
// reference. Pure values, safe on any thread.
inline constexpr std::size_t kNoteCount = 63;
inline constexpr int kFirstKey = 20; // piano key of index 0 (key 49 = A4)
using NoteTable = std::array<float, kNoteCount>;

// B[k] = 440 * 2^((k + 20 - 49) / 12), computed in double and stored as float.
const NoteTable& baseNoteTable();

// F[k] = float(r * B[k] / 440.0) with the product and quotient evaluated in double.
void scaleNoteTable(float reference, NoteTable& scaled);

} // namespace sonavel::core
