/*
 * Moves typed parameter records into and out of the four standard effects. Setting one goes
 * through setChecked(), which tests the record's kind first and its ranges second and reaches the
 * effect only when both hold, so a refused record leaves the effect as it was. Reading works the
 * other way: the record passed in says by its kind what is wanted and is overwritten with the
 * effect's values.
 */
#include "engine/FxStage.h"

#include <cmath>

namespace sonavel::engine {

namespace {

// Both ends count as inside; NaN and infinities fail.
bool within(float value, float low, float high) {
    return std::isfinite(value) && value >= low && value <= high;
}

bool valid(const ReverbParams& r) {
    return within(r.inputGainDb, -96.0f, 0.0f) && within(r.reverbMixDb, -96.0f, 0.0f) &&
           within(r.reverbTimeMs, 0.001f, 3000.0f) && within(r.highFreqRtRatio, 0.001f, 0.999f);
}

bool valid(const CompressorParams& c) {
    return within(c.gainDb, -60.0f, 60.0f) && within(c.thresholdDb, -120.0f, 0.0f) &&
           within(c.ratio, 1.0f, 1000.0f) && within(c.attackMs, 0.01f, 500.0f) &&
           within(c.releaseMs, 1.0f, 5000.0f);
}

// The width in use must be sound: the bandwidth when above zero, else Q. The centre may be
// anywhere above 0 Hz (the equaliser keeps it below half the sample rate).
bool valid(const PeakingBand& b) {
    // With a bandwidth of 0 and a Q of 2, the Q decides. A bandwidth of 0.005 is refused even
    // beside a good Q, since it is above zero and so is the one in use. NaN is not above zero,
    // hence the finite test in the second branch.
    const bool width = b.bandwidth > 0.0f ? within(b.bandwidth, 0.01f, 8.0f)
                                          : std::isfinite(b.bandwidth) && within(b.q, 0.01f, 100.0f);
    // Infinity would pass the test for above zero, so the centre is also checked for being finite.
    return b.band >= 0 && b.band < PeakingEqualizer::kMaxBands && width && std::isfinite(b.centerHz) &&
           b.centerHz > 0.0f && within(b.gainDb, -60.0f, 60.0f);
}

bool valid(const VolumeParams& v) {
    return within(v.level, 0.0f, 16.0f) && within(v.seconds, 0.0f, 3600.0f);
}

// Checks `record` against the kind `Record` and hands it to `apply`.
template <typename Record, typename Apply> ErrorCode setChecked(const AnyFxRecord& record, Apply&& apply) {
    const auto* r = std::get_if<Record>(&record);
    if (!r)
        return ErrorCode::IllegalType;
    if (!valid(*r))
        return ErrorCode::IllegalParam;
    apply(*r);
    return ErrorCode::Ok;
}

template <typename Record> ErrorCode getAs(AnyFxRecord& record, const Record& value) {
    auto* r = std::get_if<Record>(&record);
    if (!r)
        return ErrorCode::IllegalType;
    *r = value;
    return ErrorCode::Ok;
}

} // namespace

ErrorCode setEffectRecord(Reverb& effect, const AnyFxRecord& record) {
    return setChecked<ReverbParams>(record, [&](const ReverbParams& r) { effect.setParams(r); });
}

ErrorCode getEffectRecord(const Reverb& effect, AnyFxRecord& record) {
    return getAs(record, effect.params());
}

ErrorCode setEffectRecord(Compressor& effect, const AnyFxRecord& record) {
    return setChecked<CompressorParams>(record, [&](const CompressorParams& c) { effect.setParams(c); });
}

ErrorCode getEffectRecord(const Compressor& effect, AnyFxRecord& record) {
    return getAs(record, effect.params());
}

ErrorCode setEffectRecord(PeakingEqualizer& effect, const AnyFxRecord& record) {
    return setChecked<PeakingBand>(record, [&](const PeakingBand& b) { effect.setBand(b); });
}

ErrorCode getEffectRecord(const PeakingEqualizer& effect, AnyFxRecord& record) {
    // The record is both question and answer: its band number picks the band, and its other fields
    // are not looked at.
    auto* asked = std::get_if<PeakingBand>(&record);
    if (!asked)
        return ErrorCode::IllegalType;
    const auto band = effect.band(asked->band);
    if (!band)
        return ErrorCode::IllegalParam;
    *asked = *band;
    return ErrorCode::Ok;
}

ErrorCode setEffectRecord(VolumeStage& effect, const AnyFxRecord& record) {
    return setChecked<VolumeParams>(record, [&](const VolumeParams& v) { effect.setParams(v); });
}

ErrorCode getEffectRecord(const VolumeStage& effect, AnyFxRecord& record) {
    return getAs(record, effect.params());
}

} // namespace sonavel::engine
