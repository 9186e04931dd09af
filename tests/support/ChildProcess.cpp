/*
 * Starts a program with posix_spawnp and then follows it from outside, by polling waitpid and
 * reading text from /proc. The constructor sets m_pid only when the spawn succeeds, so -1 marks a
 * program that never ran. waitFor sets m_reaped when it collects the wait status, and from then on
 * signal and the destructor leave the process id alone, as the kernel may have given it to another
 * process.
 */
#include "support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace sonavel::testsupport {

namespace {

using Clock = std::chrono::steady_clock;

std::string procText(pid_t pid, const char* file) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment) {
    if (argv.empty())
        return;
    // Keyed by name, so an override replaces the inherited value instead of adding a second entry.
    // Each inherited entry splits at its first '=': "A=b=c" gives name A and value b=c.
    std::map<std::string, std::string> merged;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const auto eq = entry.find('=');
        if (eq != std::string::npos)
            merged[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : environment)
        merged[key] = value;
    std::vector<std::string> envText;
    for (const auto& [key, value] : merged)
        envText.push_back(key + "=" + value);
    // The pointers aim into the strings of envText, which must be complete by now: a later
    // push_back could move the strings and leave them dangling. args relies on argText in the same
    // way.
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText(argv);
    std::vector<char*> args;
    for (std::string& a : argText)
        args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, m_dir.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0 && !m_reaped) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
}

std::optional<int> ChildProcess::waitFor(int guardMs) {
    if (m_pid <= 0)
        return std::nullopt;
    const auto end = Clock::now() + std::chrono::milliseconds(guardMs);
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the process runs, so the loop looks again every 10 ms. This
        // comes before the deadline test, so a guardMs of 0 still looks once.
        const pid_t got = ::waitpid(m_pid, &status, WNOHANG);
        if (got == m_pid) {
            m_reaped = true;
            return status;
        }
        if (got < 0 || Clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool ChildProcess::signal(int signalNumber) const {
    return m_pid > 0 && !m_reaped && ::kill(m_pid, signalNumber) == 0;
}

bool ChildProcess::waitUntilCatching(int signalNumber, int guardMs) const {
    const auto end = Clock::now() + std::chrono::milliseconds(guardMs);
    // SigCgt is a hexadecimal mask with signal n at bit n - 1: SIGTERM, 15, is 0x4000. Waiting for
    // it matters since a signal sent before the handler exists gets its default action, which for
    // SIGTERM ends the process.
    const unsigned long long bit = 1ull << (signalNumber - 1);
    while (Clock::now() < end) {
        std::istringstream status(procText(m_pid, "status"));
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) & bit))
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string ChildProcess::errorText() const {
    std::ifstream in(m_dir.file("stderr"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<pid_t> childrenNamed(pid_t pid, const std::string& name) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // stat: "pid (comm) state ppid ..."; comm may hold spaces, so read from its last ')'.
        const std::string stat = procText(static_cast<pid_t>(std::stol(id)), "stat");
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        // A process can end between the directory listing and this read; its stat text is then
        // empty, has no parentheses and is skipped.
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        std::string state;
        long parent = 0;
        rest >> state >> parent;
        if (parent == pid && stat.substr(open + 1, close - open - 1) == name)
            found.push_back(static_cast<pid_t>(std::stol(id)));
    }
    return found;
}

} // namespace sonavel::testsupport
