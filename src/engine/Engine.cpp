#include "engine/Engine.h"

namespace sonavel::engine {

namespace {
thread_local ErrorCode t_lastError = ErrorCode::Ok;
template <typename T> T fail(T value) {
    t_lastError = ErrorCode::NotAvailable;
    return value;
}
} // namespace

struct Engine::Impl {};

Engine::Engine() : m_impl(std::make_unique<Impl>()) {}
Engine::~Engine() = default;

ErrorCode Engine::errorGetCode() const {
    return t_lastError;
}
std::uint32_t Engine::version() {
    return 0x02040000;
}
bool Engine::setConfig(ConfigOption, std::uint32_t) {
    return fail(false);
}
bool Engine::init(int, std::uint32_t, std::uint32_t) {
    return fail(false);
}
bool Engine::free() {
    return fail(false);
}
bool Engine::isInitialised() const {
    return false;
}
std::vector<DeviceInfo> Engine::outputDevices() const {
    return {};
}
bool Engine::recordInit(int) {
    return fail(false);
}
bool Engine::recordFree() {
    return fail(false);
}
std::optional<RecordInput> Engine::recordGetInput(int) const {
    return fail(std::optional<RecordInput>{});
}
Handle Engine::streamCreateFile(const std::string&, std::uint32_t) {
    return fail(Handle{0});
}
Handle Engine::streamCreate(std::uint32_t, std::uint32_t, std::uint32_t, StreamProc) {
    return fail(Handle{0});
}
Handle Engine::tempoCreate(Handle, std::uint32_t) {
    return fail(Handle{0});
}
bool Engine::channelFree(Handle) {
    return fail(false);
}
bool Engine::channelPlay(Handle, bool) {
    return fail(false);
}
bool Engine::channelPause(Handle) {
    return fail(false);
}
bool Engine::channelStop(Handle) {
    return fail(false);
}
ActiveState Engine::channelIsActive(Handle) const {
    return fail(ActiveState::Stopped);
}
std::int64_t Engine::channelGetLength(Handle, PosMode) const {
    return fail(std::int64_t{-1});
}
std::int64_t Engine::channelGetPosition(Handle, PosMode) const {
    return fail(std::int64_t{-1});
}
bool Engine::channelSetPosition(Handle, std::int64_t, PosMode) {
    return fail(false);
}
double Engine::channelBytes2Seconds(Handle, std::int64_t) const {
    return fail(-1.0);
}
std::int64_t Engine::channelSeconds2Bytes(Handle, double) const {
    return fail(std::int64_t{-1});
}
bool Engine::channelGetInfo(Handle, ChannelInfo&) const {
    return fail(false);
}
bool Engine::channelSetAttribute(Handle, Attribute, float) {
    return fail(false);
}
bool Engine::channelGetAttribute(Handle, Attribute, float&) const {
    return fail(false);
}
float Engine::tempoGetRateRatio(Handle) const {
    return fail(0.0f);
}
Handle Engine::channelSetFX(Handle, FxType, int) {
    return fail(Handle{0});
}
bool Engine::fxSetParameters(Handle, const PitchShiftParams&) {
    return fail(false);
}
bool Engine::fxGetParameters(Handle, PitchShiftParams&) const {
    return fail(false);
}
bool Engine::channelRemoveFX(Handle, Handle) {
    return fail(false);
}
Handle Engine::channelSetSync(Handle, SyncType, std::uint64_t, SyncProc) {
    return fail(Handle{0});
}
bool Engine::channelRemoveSync(Handle, Handle) {
    return fail(false);
}
Handle Engine::channelSetDSP(Handle, DspProc, int) {
    return fail(Handle{0});
}
bool Engine::channelRemoveDSP(Handle, Handle) {
    return fail(false);
}
std::int64_t Engine::channelGetData(Handle, void*, std::uint32_t) {
    return fail(std::int64_t{-1});
}
std::int64_t Engine::channelGetDataFloat(Handle, float*, std::uint32_t) {
    return fail(std::int64_t{-1});
}
std::int64_t Engine::channelGetFft32768(Handle, float*) {
    return fail(std::int64_t{-1});
}
std::int32_t Engine::channelGetLevel(Handle) const {
    return fail(std::int32_t{-1});
}

} // namespace sonavel::engine
