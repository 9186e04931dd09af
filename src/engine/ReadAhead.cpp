#include "engine/ReadAhead.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace sonavel::engine {

namespace {
constexpr auto kFullLook = std::chrono::milliseconds(40); // how often a full reader looks for room
} // namespace

ReadAhead::ReadAhead(SNDFILE* file, const std::string& path, std::uint32_t chans, std::int64_t startFrame)
    : m_file(file), m_chans(chans), m_ring(kRingFrames * chans + kHeader), m_start(kStartFrames * chans),
      m_seekFront(kPieceFrames * chans), m_prepared(kPieceFrames * chans) {
    if (sf_seek(m_file, 0, SEEK_SET) >= 0)
        m_startFrames = decode(m_file, m_start.data(), kStartFrames, chans);
    SF_INFO info{};
    m_seekFile = sf_open(path.c_str(), SFM_READ, &info);
    if (m_seekFile)
        sf_command(m_seekFile, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    seek(startFrame);
    m_reader = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
    m_stop = true;
    m_wake.notify_all();
    m_reader.join();
    if (m_seekFile)
        sf_close(m_seekFile);
}

std::size_t ReadAhead::decode(SNDFILE* file, float* out, std::size_t frames, std::uint32_t chans) {
    std::size_t got = 0;
    // libsndfile may return short reads before the end (MP3 frames); keep asking.
    while (got < frames) {
        const sf_count_t n = sf_readf_float(file, out + got * chans, static_cast<sf_count_t>(frames - got));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::size_t ReadAhead::takeFront(float* out, std::size_t frames) {
    if (!m_front.samples || m_front.pos >= m_front.count)
        return 0;
    const std::size_t n = std::min(frames, m_front.count - m_front.pos);
    std::memcpy(out, m_front.samples->data() + m_front.pos * m_chans, n * m_chans * sizeof(float));
    m_front.pos += n;
    return n;
}

namespace {
// Seeks are told apart by the low 24 bits of their number, which a float holds exactly.
float generationTag(std::uint32_t generation) {
    return static_cast<float>(generation & 0xffffff);
}
} // namespace

std::size_t ReadAhead::read(float* out, std::size_t frames, bool mayWait, bool& ended) {
    std::size_t got = takeFront(out, frames);
    while (got < frames && !m_ended) {
        if (m_pieceLeft > 0) {
            const std::size_t n =
                m_ring.read(out + got * m_chans, std::min(m_pieceLeft, (frames - got) * m_chans));
            m_pieceLeft -= n;
            got += n / m_chans;
            continue;
        }
        if (m_pieceEnds) {
            m_ended = true;
            break;
        }
        float header[kHeader];
        if (m_ring.size() >= kHeader) {
            // A whole piece is there (it is published at once): take it or skip it.
            m_ring.read(header, kHeader);
            const auto count = static_cast<std::size_t>(header[1]) * m_chans;
            if (header[0] != generationTag(m_wanted)) {
                m_ring.skip(count);
                continue;
            }
            m_pieceLeft = count;
            m_pieceEnds = header[2] != 0.0f;
            continue;
        }
        if (!mayWait)
            break; // the reader is behind: fewer frames now, the rest later
        std::unique_lock lock(m_wakeMutex);
        m_wake.wait_for(lock, std::chrono::milliseconds(2));
        if (m_stop)
            break;
    }
    ended = m_ended && got < frames;
    return got;
}

void ReadAhead::seek(std::int64_t frame) {
    m_front = {};
    m_ring.skip(m_pieceLeft); // the rest of the piece being read (the rest of its seek follows)
    m_pieceLeft = 0;
    m_pieceEnds = false;
    m_ended = false;
    std::int64_t target = frame;
    std::unique_lock prepared(m_prepareMutex, std::try_to_lock);
    if (prepared && m_preparedAt == frame) {
        // A prepared seek to this very frame: its first frames are ready.
        m_seekFront.swap(m_prepared);
        m_front = {&m_seekFront, 0, m_preparedFrames};
        target = frame + static_cast<std::int64_t>(m_preparedFrames);
        m_preparedAt = -1;
    } else if (frame < static_cast<std::int64_t>(m_startFrames)) {
        m_front = {&m_start, static_cast<std::size_t>(frame), m_startFrames};
        target = static_cast<std::int64_t>(m_startFrames);
    }
    // Otherwise the reader catches up; a real-time mix may get fewer frames meanwhile.
    prepared = {};
    m_target.store(target, std::memory_order_relaxed);
    m_wanted = m_generation.load(std::memory_order_relaxed) + 1;
    m_generation.store(m_wanted, std::memory_order_release);
    m_wake.notify_all();
}

void ReadAhead::prepareSeek(std::int64_t frame) {
    // Within the kept start, with a piece's worth still after it, the start serves.
    if (!m_seekFile ||
        frame + static_cast<std::int64_t>(kPieceFrames) <= static_cast<std::int64_t>(m_startFrames))
        return;
    std::lock_guard lock(m_prepareMutex);
    m_preparedAt = -1;
    if (sf_seek(m_seekFile, frame, SEEK_SET) < 0)
        return;
    m_preparedFrames = decode(m_seekFile, m_prepared.data(), kPieceFrames, m_chans);
    m_preparedAt = frame;
}

void ReadAhead::run() {
    std::vector<float> piece((kHeader + kPieceFrames) * m_chans);
    std::uint32_t current = m_generation.load(std::memory_order_acquire) - 1; // seek first
    bool ended = false;
    while (!m_stop) {
        const std::uint32_t generation = m_generation.load(std::memory_order_acquire);
        if (generation != current) {
            current = generation;
            ended = sf_seek(m_file, m_target.load(std::memory_order_relaxed), SEEK_SET) < 0;
            if (ended) {
                // Past the end: an empty last piece says so.
                const float header[kHeader] = {generationTag(current), 0.0f, 1.0f};
                while (m_ring.space() < kHeader && !m_stop && m_generation.load() == current) {
                    std::unique_lock lock(m_wakeMutex);
                    m_wake.wait_for(lock, kFullLook);
                }
                m_ring.write(header, kHeader);
                continue;
            }
        }
        if (ended || m_ring.space() < kHeader + kPieceFrames * m_chans) {
            // Room appears as the mix reads, without telling anyone: look every 40 ms (the ring
            // holds ~0.7 s, a piece ~0.1 s, so over half a second is still queued when a piece
            // is decoded). A seek wakes the reader at once.
            std::unique_lock lock(m_wakeMutex);
            m_wake.wait_for(lock, kFullLook, [&] { return m_stop || m_generation.load() != current; });
            continue;
        }
        const std::size_t got = decode(m_file, piece.data() + kHeader, kPieceFrames, m_chans);
        if (m_generation.load(std::memory_order_acquire) != current)
            continue; // a seek came meanwhile: this piece belongs to the old position
        ended = got < kPieceFrames;
        piece[0] = generationTag(current);
        piece[1] = static_cast<float>(got);
        piece[2] = ended ? 1.0f : 0.0f;
        // Header and frames in one write: the consumer sees the whole piece or none of it.
        m_ring.write(piece.data(), kHeader + got * m_chans);
    }
}

} // namespace sonavel::engine
