/*
 * Converts a list of songs on several threads and stops early on SIGINT or SIGTERM. The workers
 * take job numbers from one atomic counter, each with its own engine and encoder folder, while the
 * calling thread draws the progress bar and passes a stop on to the conversions. Both sides meet
 * in Shared, where atomics carry the states and counts and printMutex guards printing and the
 * bar's flag.
 */
#include "cli/ConvertBatch.h"

#include "core/audio/SongKind.h"
#include "core/tuning/SongConversion.h"
#include "core/tuning/TuningVerdict.h"
#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

namespace sonavel::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kRefusal =
    "La frequenza del brano, \xC3\xA8 diversa di 440Hertz, la conversione non \xC3\xA8 possibile.";
constexpr auto kTick = std::chrono::milliseconds(50);
constexpr int kBarWidth = 30;

volatile std::sig_atomic_t g_signal = 0;

extern "C" void onStopSignal(int signal) {
    g_signal = signal;
}

// SIGINT and SIGTERM only set a flag while the batch runs; the old handlers come back after.
class StopSignals {
public:
    StopSignals() {
        // Cleared before the handlers go in: a signal left from an earlier batch cannot stop this
        // one, and one that arrives after installation is not wiped out.
        g_signal = 0;
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~StopSignals() {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    static bool raised() { return g_signal != 0; }

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

// A private folder for one worker's encoder output, removed with everything in it.
class WorkFolder {
public:
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "sonavel-convert-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a writable buffer. On failure
        // m_path stays empty, which worker() checks.
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~WorkFolder() {
        // With an error code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

struct Shared {
    const std::vector<ConvertJob>& jobs;
    const ConvertBatchOptions& options;
    std::ostream& out;
    std::ostream& err;
    std::vector<std::unique_ptr<core::ConversionProgress>> progress;
    // Sized once in the constructor, with each entry starting at 0, because atomics cannot be
    // moved as a growing vector would need.
    std::vector<std::atomic<int>> state; // 0 waiting, 1 running, 2 finished
    std::atomic<std::size_t> next{0};
    std::atomic<int> converted{0};
    std::atomic<int> failed{0};
    std::mutex printMutex;
    bool barShown = false;

    Shared(const std::vector<ConvertJob>& j, const ConvertBatchOptions& o, std::ostream& os, std::ostream& es)
        : jobs(j), options(o), out(os), err(es), state(j.size()) {
        for (std::size_t i = 0; i < j.size(); ++i)
            progress.push_back(std::make_unique<core::ConversionProgress>());
    }

    // The caller must hold printMutex, as barShown is a plain bool. Erasing to the end of the line
    // keeps a short message from leaving the bar's tail behind it.
    void clearBarLocked() {
        if (barShown)
            err << "\r\033[K";
        barShown = false;
    }
    void report(const std::string& file, const std::string& message) {
        std::lock_guard lock(printMutex);
        clearBarLocked();
        err << "sonavel-cli: " << file << ": " << message << "\n" << std::flush;
    }
    void done(const std::string& result) {
        std::lock_guard lock(printMutex);
        clearBarLocked();
        out << result << "\n" << std::flush;
    }
};

// Refuses a song not tuned to 440 Hz; empty when it may be converted.
std::string refusal(engine::Engine& engine, const std::string& path) {
    const core::PitchResult pitch = core::GetPitch(engine, path);
    if (!pitch.ok())
        return pitch.message();
    // A caption without a number counts as 0 and is refused. 439, 440 and 441 pass; 438 and 442 do
    // not.
    const long long hz = core::wholeHertzFromCaption(pitch.caption()).value_or(0);
    if (hz < 439 || hz > 441)
        return std::string(kRefusal) + " (" + pitch.caption() + " Hz)";
    return {};
}

void convertOne(Shared& shared, engine::Engine& engine, const std::string& workFolder, std::size_t index) {
    const ConvertJob& job = shared.jobs[index];
    // A MIDI song has no recorded tuning to check: the synthesiser plays it at 440 Hz.
    if (shared.options.measure && core::songKindOf(job.sourcePath) != core::SongKind::Midi) {
        if (const std::string refused = refusal(engine, job.sourcePath); !refused.empty()) {
            shared.report(job.name(), refused);
            ++shared.failed;
            return;
        }
    }
    core::ConversionRequest request;
    request.sourcePath = job.sourcePath;
    request.semitones = shared.options.semitones;
    request.resultPath = job.resultPath;
    request.encoderFolder = workFolder;
    request.programFolder = shared.options.programFolder;
    request.targetTag = shared.options.targetTag;
    request.soundFontPath = shared.options.soundFontPath;
    core::ConversionProgress& progress = *shared.progress[index];
    // The signal may have come during the measurement, which is given no progress object to cancel
    // it through. A song dropped here counts as neither converted nor failed.
    if (StopSignals::raised())
        return;
    const core::ConversionResult result = core::convertSong(engine, request, progress);
    if (result.outcome == core::ConversionOutcome::Done) {
        shared.done(job.resultPath);
        ++shared.converted;
    } else if (result.outcome == core::ConversionOutcome::Failed && !StopSignals::raised()) {
        shared.report(job.name(), result.message);
        ++shared.failed;
    }
}

void worker(Shared& shared) {
    engine::Engine engine;
    WorkFolder folder;
    for (;;) {
        // Each worker gets a number no other has, and leaves on its first one past the end: 3
        // songs and 2 workers take the counter to 5.
        const std::size_t index = shared.next++;
        if (index >= shared.jobs.size())
            return;
        // After a stop the remaining songs are still taken, but only to be marked finished.
        if (StopSignals::raised()) {
            shared.state[index] = 2;
            continue;
        }
        shared.state[index] = 1;
        // Without a folder this worker fails each song it takes, so none goes missing from the
        // count.
        if (folder.path().empty()) {
            shared.report(shared.jobs[index].name(), "no temporary folder could be created for the encoder");
            ++shared.failed;
        } else {
            convertOne(shared, engine, folder.path(), index);
        }
        shared.state[index] = 2;
    }
}

// Finished songs count as 1 and running ones by their share of bytes. With 4 songs, one finished
// and one half done, the sum is 1.5, which draws 11 of 30 marks and 37%.
void drawBar(Shared& shared) {
    double sum = 0.0;
    int finished = 0;
    for (std::size_t i = 0; i < shared.jobs.size(); ++i) {
        const int s = shared.state[i].load();
        if (s == 2) {
            sum += 1.0;
            ++finished;
        } else if (s == 1) {
            const auto len = shared.progress[i]->byteLength.load();
            // No length yet means no share, which also avoids dividing by zero. Capping at 1 keeps
            // the bar's unfilled width from going negative.
            if (len > 0)
                sum += std::min(1.0, static_cast<double>(shared.progress[i]->bytePosition.load()) / len);
        }
    }
    const double fraction = shared.jobs.empty() ? 1.0 : sum / static_cast<double>(shared.jobs.size());
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::lock_guard lock(shared.printMutex);
    shared.err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
               << std::string(static_cast<std::size_t>(kBarWidth - filled), '-') << "] "
               << static_cast<int>(fraction * 100.0) << "%  " << finished << "/" << shared.jobs.size()
               << " songs" << std::flush;
    shared.barShown = true;
}

} // namespace

ConvertBatchSummary ConvertBatch::run(const std::vector<ConvertJob>& jobs, const ConvertBatchOptions& options,
                                      std::ostream& out, std::ostream& err) {
    // Declared first so that it is destroyed last, with the old handlers restored after the
    // threads are joined.
    StopSignals signals;
    Shared shared(jobs, options, out, err);
    // At least one worker and no more than there are songs: 0 asked gives 1, and 8 asked for 3
    // songs gives 3. An empty list still gets one, which returns at once.
    const unsigned count = std::max(
        1u, std::min<unsigned>(options.jobs, static_cast<unsigned>(std::max<std::size_t>(1, jobs.size()))));
    // The workers' count is watched under a lock so that the wait below ends the moment the
    // last one is done, not at the next tick of the progress bar.
    std::mutex runningMutex;
    std::condition_variable finished;
    // Set to the full count before a thread starts, so a quick first worker cannot bring it to 0
    // while others are still to come.
    unsigned running = count;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < count; ++i)
        threads.emplace_back([&] {
            worker(shared);
            std::lock_guard lock(runningMutex);
            if (--running == 0)
                finished.notify_all();
        });
    bool cancelled = false;
    for (;;) {
        {
            // The lock is held only for the wait, so workers can sign off while the bar is drawn.
            std::unique_lock lock(runningMutex);
            if (finished.wait_for(lock, kTick, [&] { return running == 0; }))
                break;
        }
        // The handler only sets a flag, so this loop passes the stop on, once, to each song's
        // progress object.
        if (StopSignals::raised() && !cancelled) {
            cancelled = true;
            for (auto& p : shared.progress)
                p->cancelRequested = true;
        }
        if (options.progressBar)
            drawBar(shared);
    }
    // A thread that has counted itself out may still be leaving its lambda, which uses the locals
    // above.
    for (auto& t : threads)
        t.join();
    {
        std::lock_guard lock(shared.printMutex);
        shared.clearBarLocked();
        err << std::flush;
    }
    return {shared.converted.load(), shared.failed.load(), StopSignals::raised()};
}

} // namespace sonavel::cli
