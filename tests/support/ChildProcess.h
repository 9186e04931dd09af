#pragma once

#include "support/TempDir.h"

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace sonavel::testsupport {

// A program started in the background for tests that signal it or watch it while it runs:
// the environment plus `environment` overrides, standard input empty, standard output
// discarded, standard error kept for errorText().
// The destructor kills and reaps it when it is still running. Owned by one test thread.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    // The wait status once it has ended, nullopt if it is still running after `guardMs`.
    std::optional<int> waitFor(int guardMs);
    // Sends `signalNumber` (false when it has already been reaped).
    bool signal(int signalNumber) const;
    // Waits (at most `guardMs`) until the process has a handler installed for `signalNumber`.
    bool waitUntilCatching(int signalNumber, int guardMs) const;
    // What it has written to standard error so far.
    std::string errorText() const;

private:
    TempDir m_dir;
    pid_t m_pid = -1;
    bool m_reaped = false;
};

// The process ids of the children of `pid` whose command name is `name` (from /proc).
std::vector<pid_t> childrenNamed(pid_t pid, const std::string& name);

} // namespace sonavel::testsupport
