#pragma once
// FFTW's planner (making and destroying plans) is not thread-safe; executing a plan is. Every
// part of the engine that makes or destroys FFTW plans holds this one lock while it does.

#include <mutex>

namespace sonavel::engine {

std::mutex& fftwPlannerMutex();

} // namespace sonavel::engine
