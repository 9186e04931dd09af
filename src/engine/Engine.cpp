/*
 * Opens and closes the playback and capture devices, creates file, user and tempo channels, and
 * carries out play, pause, stop and free by handle. The state lives in Impl, whose mutex guards
 * the channel table and the devices, while each channel's position and end flags are under its own
 * mutex. A handle is looked up first and the channel then worked on through a shared pointer, so
 * it outlives a free on another thread. Closing the output and waiting for encoders happen after
 * Impl's mutex is released, because the output's own callback needs that mutex. Played channels
 * need init() first; decoding ones do not.
 */
#include "engine/Engine.h"

#include "engine/EngineImpl.h"
#include "engine/ErrorState.h"
#include "engine/FileStream.h"
#include "engine/TempoStream.h"
#include "engine/UserStream.h"

namespace sonavel::engine {

namespace {

// Clears the last error on the way out, so a successful call does not leave an earlier failure to
// be read by errorGetCode().
template <typename T> T ok(T value) {
    setLastError(ErrorCode::Ok);
    return value;
}

// SDL's audio subsystem is reference-counted: every user takes and returns one count.
// SDL would otherwise catch SIGINT and SIGTERM for an event queue nobody reads; the
// program using the engine decides what those signals do.
bool takeSdlAudio() {
    // Set before the subsystem starts, since SDL reads this hint when it sets up its event
    // handling.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}
// Audio shuts down only when the last count is returned, so closing the output leaves a running
// capture alone, and the reverse.
void returnSdlAudio() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace

Engine::Engine() : m_impl(std::make_unique<Impl>()) {}

// Both devices must close while m_impl is still alive: the output's callbacks hold a raw pointer
// to it, and SDL's capture callback holds the hub it owns.
Engine::~Engine() {
    free();
    recordFree();
}

ErrorCode Engine::errorGetCode() const {
    return lastError();
}

std::uint32_t Engine::version() {
    return 0x02040100;
}

bool Engine::setConfig(ConfigOption option, std::uint32_t value) {
    // Compared as a plain number so that option 1 can be matched by value; it reports success and
    // its value is dropped.
    switch (static_cast<int>(option)) {
    case static_cast<int>(ConfigOption::FloatDsp):
        m_impl->floatDsp = value;
        return ok(true);
    case 1: // playback buffer length (ms): the engine keeps its own short buffer
        return ok(true);
    default:
        return failWith(ErrorCode::IllegalType, false);
    }
}

// --- devices ---------------------------------------------------------------------------

bool Engine::init(int device, std::uint32_t freq, std::uint32_t deviceFlags) {
    // Held through the whole opening, so of two concurrent calls only one can pass the check below
    // and the other gets Already.
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->output)
        return failWith(ErrorCode::Already, false);
    // Device -1 leaves the choice to the default, 0 opens no hardware, and 1 upwards are SDL's
    // playback devices counted from one.
    if (device < -1)
        return failWith(ErrorCode::Device, false);
    if (freq < 8000 || freq > 192000)
        return failWith(ErrorCode::Freq, false);
    auto output = std::make_unique<OutputDevice>(
        [impl = m_impl.get()](std::vector<std::shared_ptr<Channel>>& out) {
            // Copies shared pointers under the lock, so a channel freed during the mixing step
            // stays alive until that step lets go of it. Paused, stopped and decoding channels are
            // left out.
            std::lock_guard snapshotLock(impl->mutex);
            for (const auto& [handle, ch] : impl->channels)
                if (!ch->isDecoding() && ch->state == ActiveState::Playing)
                    out.push_back(ch);
        },
        [impl = m_impl.get()](const std::shared_ptr<Channel>& ch) { impl->autoFree(ch); });
    if (device == 0) {
        const auto kind =
            (deviceFlags & flags::kDeviceOffline) ? OutputDevice::Kind::Offline : OutputDevice::Kind::Silent;
        if (!output->open(kind, nullptr, freq))
            return false;
        m_impl->output = std::move(output);
        m_impl->outputUsesSdl = false;
        return ok(true);
    }
    // From here on every failure has to return this count before leaving.
    if (!takeSdlAudio())
        return failWith(ErrorCode::Driver, false);
    // SDL may answer -1 when it cannot list its devices. Then only -1 and 1 are accepted, and both
    // open without a name.
    const int count = SDL_GetNumAudioDevices(0);
    std::string name;
    if (device >= 1) {
        // With three devices, 3 is accepted and becomes SDL index 2, while 4 is refused.
        if (count > 0 && device > count) {
            returnSdlAudio();
            return failWith(ErrorCode::Device, false);
        }
        if (count <= 0 && device > 1) {
            returnSdlAudio();
            return failWith(ErrorCode::Device, false);
        }
        if (count > 0)
            if (const char* n = SDL_GetAudioDeviceName(device - 1, 0))
                name = n;
    }
    if (!output->open(OutputDevice::Kind::Sdl, name.empty() ? nullptr : name.c_str(), freq)) {
        returnSdlAudio();
        return false;
    }
    m_impl->output = std::move(output);
    // Tells free() that a count has to be returned; the silent and offline kinds never took one.
    m_impl->outputUsesSdl = true;
    return ok(true);
}

// Succeeds even when nothing is open, unlike recordFree().
bool Engine::free() {
    std::unique_ptr<OutputDevice> output;
    std::vector<std::shared_ptr<Channel>> dropped;
    {
        std::lock_guard lock(m_impl->mutex);
        // Only moved out here and closed after the lock: close() joins the mixing thread, which
        // may be waiting for this same mutex to list the channels, so joining under it would
        // deadlock.
        output = std::move(m_impl->output);
        for (auto& [handle, ch] : m_impl->channels) {
            // Set before the table is cleared, so whoever still holds a pointer can see that the
            // channel has gone.
            ch->freed = true;
            ch->state = ActiveState::Stopped;
            dropped.push_back(ch);
        }
        m_impl->channels.clear();
        m_impl->owners.clear();
    }
    if (output) {
        output->close(); // joins the mixing thread before the channels go
        output.reset();
        if (m_impl->outputUsesSdl)
            returnSdlAudio();
        m_impl->outputUsesSdl = false;
    }
    // Last references held here go only now, outside the lock and with the mixing thread ended, so
    // no channel is destroyed while being mixed.
    dropped.clear();
    return ok(true);
}

bool Engine::render(float* out, std::size_t frames) {
    OutputDevice* output = nullptr;
    {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->output)
            return failWith(ErrorCode::Init, false);
        if (!m_impl->output->offline())
            return failWith(ErrorCode::NotAvailable, false);
        output = m_impl->output.get(); // stays open: free() runs on this same thread
    }
    // Called without the lock, because the output lists its channels through the callback that
    // takes it.
    output->render(out, frames);
    return ok(true);
}

bool Engine::isInitialised() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->output != nullptr;
}

std::size_t Engine::channelCount() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->channels.size();
}

std::uint64_t Engine::outputUnderruns() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->output ? m_impl->output->underruns() : 0;
}

// Takes a count just for the listing, so it works before init(). Entry 0 is what init() calls
// device 1, and only that first entry is flagged true.
std::vector<DeviceInfo> Engine::outputDevices() const {
    std::vector<DeviceInfo> devices;
    if (!takeSdlAudio())
        return failWith(ErrorCode::Driver, devices);
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        devices.push_back({name ? name : "", i == 0});
    }
    returnSdlAudio();
    return ok(devices);
}

bool Engine::recordInit(int device) {
    std::lock_guard lock(m_impl->mutex);
    // SDL never gives 0 as the id of an opened device, so 0 stands for no capture.
    if (m_impl->capture != 0)
        return failWith(ErrorCode::Already, false);
    if (device < -1)
        return failWith(ErrorCode::Device, false);
    if (!takeSdlAudio())
        return failWith(ErrorCode::Driver, false);
    const int count = SDL_GetNumAudioDevices(1);
    // Counted from zero, unlike init(): with two devices, 0 and 1 are accepted and 2 is refused.
    // When SDL lists none, any number falls through to the default device.
    if (device >= 0 && count > 0 && device >= count) {
        returnSdlAudio();
        return failWith(ErrorCode::Device, false);
    }
    std::string name;
    if (device >= 0 && count > 0)
        if (const char* n = SDL_GetAudioDeviceName(device, 1))
            name = n;
    SDL_AudioSpec want{};
    // No changes are allowed in the open call below, so SDL converts whatever the hardware
    // delivers and the hub gets exactly this format. A block of 1024 frames lasts about 23 ms.
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    auto hub = std::make_unique<CaptureHub>();
    want.callback = &CaptureHub::callback; // hands each block to the capture channels
    // Moving the unique_ptr later does not move the hub itself, so this address stays valid until
    // recordFree() resets it.
    want.userdata = hub.get();
    const SDL_AudioDeviceID id =
        SDL_OpenAudioDevice(name.empty() ? nullptr : name.c_str(), 1, &want, nullptr, 0);
    if (id == 0) {
        returnSdlAudio();
        return failWith(ErrorCode::Driver, false);
    }
    m_impl->capture = id;
    // SDL opens a device paused, so no block can reach the hub before it knows its id.
    hub->setDevice(id);
    m_impl->captureHub = std::move(hub);
    m_impl->captureInputs.clear();
    // SDL names capture devices only: each is one input, always switched on.
    for (int i = 0; i < count; ++i)
        if (const char* n = SDL_GetAudioDeviceName(i, 1))
            m_impl->captureInputs.emplace_back(n);
    // Keeps at least one input in the list while a capture is open, even if SDL could name none.
    if (m_impl->captureInputs.empty())
        m_impl->captureInputs.emplace_back(name.empty() ? "Default" : name);
    return ok(true);
}

bool Engine::recordFree() {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->capture == 0)
        return failWith(ErrorCode::Init, false);
    // Has to come first: the callback uses the hub, which may be destroyed only once no block can
    // arrive.
    SDL_CloseAudioDevice(m_impl->capture); // joins the capture thread: no procedure runs after this
    m_impl->capture = 0;
    m_impl->captures.clear();
    m_impl->captureHub.reset();
    m_impl->captureInputs.clear();
    returnSdlAudio();
    return ok(true);
}

std::optional<RecordInput> Engine::recordGetInput(int index) const {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->capture == 0)
        return failWith(ErrorCode::Init, std::optional<RecordInput>{});
    if (index < 0 || static_cast<std::size_t>(index) >= m_impl->captureInputs.size())
        return failWith(ErrorCode::IllegalParam, std::optional<RecordInput>{});
    return ok(
        std::optional<RecordInput>{RecordInput{m_impl->captureInputs[static_cast<std::size_t>(index)], 0}});
}

// --- creating and freeing channels -------------------------------------------------------

Handle Engine::streamCreateFile(const std::string& path, std::uint32_t streamFlags) {
    Handle handle = 0;
    {
        std::lock_guard lock(m_impl->mutex);
        if (!(streamFlags & flags::kDecode) && !m_impl->output)
            return failWith(ErrorCode::Init, Handle{0});
        // Only the number is taken under the lock. The file is opened outside it, so a slow disk
        // does not hold up the mixing thread's channel list; if opening fails, the number is
        // simply not used.
        handle = m_impl->newHandleLocked();
    }
    auto stream = FileStream::open(handle, path, streamFlags & ~flags::kUnicode);
    if (!stream)
        return 0; // open() set the reason
    if (!(streamFlags & flags::kDecode)) {
        std::lock_guard lock(stream->mutex());
        // Done before add(), so the channel is already reading ahead when its handle can first be
        // played.
        stream->enableReadAhead(); // played: the mix must never read the disk
    }
    m_impl->add(stream);
    return ok(handle);
}

Handle Engine::streamCreate(std::uint32_t freq, std::uint32_t chans, std::uint32_t streamFlags,
                            StreamProc proc) {
    // Both limits are inclusive, and wider than the 8000 to 192000 that init() accepts for the
    // device.
    if (freq < 1000 || freq > 384000)
        return failWith(ErrorCode::Freq, Handle{0});
    if (chans < 1 || chans > 8)
        return failWith(ErrorCode::IllegalParam, Handle{0});
    Handle handle = 0;
    {
        std::lock_guard lock(m_impl->mutex);
        if (!(streamFlags & flags::kDecode) && !m_impl->output)
            return failWith(ErrorCode::Init, Handle{0});
        handle = m_impl->newHandleLocked();
    }
    SampleFormat format{freq, chans, (streamFlags & flags::kFloat) != 0};
    m_impl->add(std::make_shared<UserStream>(handle, format, streamFlags, std::move(proc)));
    return ok(handle);
}

Handle Engine::tempoCreate(Handle source, std::uint32_t streamFlags) {
    auto src = m_impl->find(source);
    if (!src)
        return 0;
    // The source is pulled by the tempo stream; if it were a played channel, the mixer would read
    // it as well and the two would take frames from each other.
    if (!src->isDecoding())
        return failWith(ErrorCode::Decode, Handle{0});
    Handle handle = 0;
    {
        std::lock_guard lock(m_impl->mutex);
        if (!(streamFlags & flags::kDecode) && !m_impl->output)
            return failWith(ErrorCode::Init, Handle{0});
        handle = m_impl->newHandleLocked();
    }
    if (auto* file = dynamic_cast<FileStream*>(src.get()); file && !(streamFlags & flags::kDecode)) {
        std::lock_guard lock(file->mutex());
        file->enableReadAhead(); // the played tempo stream pulls it on the mixing thread
    }
    // The sample format follows the source whatever the caller asks: kFloat passed for a source
    // without it is dropped, and a float source gives a float stream without it.
    const std::uint32_t kept =
        (streamFlags & ~(flags::kFloat | flags::kUnicode)) | (src->flags() & flags::kFloat);
    m_impl->add(std::make_shared<TempoStream>(handle, src, kept));
    return ok(handle);
}

bool Engine::channelFree(Handle channel) {
    std::vector<std::shared_ptr<Channel>> dropped;
    std::vector<std::shared_ptr<ChannelEncoder>> closing;
    {
        std::lock_guard lock(m_impl->mutex);
        if (!m_impl->channels.count(channel))
            return failWith(ErrorCode::Handle, false);
        m_impl->eraseLocked(channel, dropped);
        // Erasing one handle can drop several channels, so the encoders of each are gathered while
        // the lock is held and waited for after it.
        for (const auto& ch : dropped)
            for (auto& encoder : m_impl->closeEncodersLocked(ch->handle()))
                closing.push_back(std::move(encoder));
    }
    dropped.clear(); // released here, or on the mixing thread if it still holds one
    // The mixing thread (an End sync freeing its channel) must never wait for a process:
    // there the encoders only have their input closed, and encodeStop collects them.
    if (!OutputDevice::onMixingThread())
        for (auto& encoder : closing)
            encoder->wait(); // the encoder's input is closed and its process has ended
    return ok(true);
}

// --- playback ----------------------------------------------------------------------------

bool Engine::channelPlay(Handle channel, bool restart) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return false;
    if (ch->isDecoding())
        return failWith(ErrorCode::Decode, false);
    {
        // Held across the restart and the jump mark, so that read() cannot deliver the first block
        // from the start without reporting the jump the mixer glides over.
        std::lock_guard lock(ch->mutex());
        // A channel that played to its end starts again from the beginning.
        if (restart || (ch->endedLocked() && !ch->loopsLocked())) {
            ch->restartLocked();
            ch->markJumpedLocked();
        }
        // A paused or stopped channel that has not ended goes on from its position, since neither
        // call moves it.
        ch->state = ActiveState::Playing;
    }
    return ok(true);
}

bool Engine::channelPause(Handle channel) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return false;
    if (ch->isDecoding())
        return failWith(ErrorCode::Decode, false);
    ActiveState playing = ActiveState::Playing;
    // Swaps only from Playing, in one step: if the channel stops at the same moment, a plain store
    // would turn Stopped into Paused.
    if (!ch->state.compare_exchange_strong(playing, ActiveState::Paused))
        return failWith(ErrorCode::NoPlay, false);
    return ok(true);
}

bool Engine::channelStop(Handle channel) {
    auto ch = m_impl->find(channel);
    if (!ch)
        return false;
    // A decoding channel has no playback to stop, so it is left as it is and the call still
    // succeeds. For the others the handle and position remain.
    if (!ch->isDecoding())
        ch->state = ActiveState::Stopped;
    return ok(true);
}

ActiveState Engine::channelIsActive(Handle channel) const {
    auto ch = m_impl->find(channel);
    if (!ch)
        return ActiveState::Stopped;
    // Decoding channels are not driven by play or stop, so they count as Playing until a read has
    // reported the end. That flag needs the channel's lock, while the state returned below is
    // atomic.
    if (ch->isDecoding()) {
        std::lock_guard lock(ch->mutex());
        return ok(ch->endedLocked() ? ActiveState::Stopped : ActiveState::Playing);
    }
    return ok(ch->state.load());
}

} // namespace sonavel::engine
