// Starts a built program with posix_spawn in a directory, feeds its standard
// input, collects its output and status within a time limit, and runs it
// under memcheck when WAD_VALGRIND=1. Input and output are pipes, or one
// pseudo-terminal when asked.
#include "tests/support/program_runner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>


// Launches a child process with pipes on its three standard streams, pumps them from one poll loop
// and turns the outcome into a RunResult plus test failures. The wrappers for the built programs
// choose the program, adjust the options where needed and go through run_in. That function
// assembles command and environment, spawns, exchanges data until both outputs close or time runs
// out, reaps the child and only then judges status and standard error. Failures are recorded with
// ADD_FAILURE, so the caller still receives a result.
extern char** environ;

namespace {

// The status memcheck gives a program in which it found an error.
constexpr int memcheck_error_status = 99;

// With WAD_VALGRIND set (to anything but "" or "0"), the built programs run
// under valgrind's memcheck: every invalid read or write, use of freed
// memory or of uninitialised values ends the program with
// memcheck_error_status and its report on standard error, which fails the
// calling test. Leaks are not checked (the programs end through exit).
bool under_memcheck() {
    const char* value = std::getenv("WAD_VALGRIND");
    return value && *value && std::strcmp(value, "0") != 0;
}

bool is_built_program(const std::string& program) {
    // Compares the exact path, so other tools started through run_in stay outside memcheck.
    return program == WADOUT_EXE || program == RAWGEN_EXE || program == WADPUT_EXE;
}

// Whether the run changes to another user (setpriv --reuid=...).
bool as_another_user(const RunOptions& options) {
    for (const std::string& arg : options.prefix)
        if (arg.starts_with("--reuid")) return true;
    return false;
}

// Copies of the built programs where any user may run them: a run as
// another user must reach its program, and the build tree may lie in a
// folder only its owner can enter (a home directory, a mktemp -d folder).
// Made once a test process, removed at its end.
class ReachablePrograms {
public:
    ~ReachablePrograms() {
        std::error_code ignored;
        if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
    }

    // The copy of the program (made the first time), or the program itself
    // when no copy can be made.
    std::string of(const std::string& program) {
        namespace fs = std::filesystem;
        const std::lock_guard<std::mutex> hold(mutex_);  // tests may start programs from several threads
        std::error_code error;
        if (directory_.empty()) {
            std::string pattern = (fs::temp_directory_path() / "wadprograms.XXXXXX").string();
            if (!mkdtemp(pattern.data())) return program;
            directory_ = pattern;
            fs::permissions(directory_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec, error);
        }
        const fs::path copy = fs::path(directory_) / fs::path(program).filename();
        if (!fs::exists(copy, error)) {
            if (!fs::copy_file(program, copy, error)) return program;
            fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec, error);
        }
        return copy.string();
    }

private:
    std::mutex mutex_;
    std::string directory_;
};

std::string runnable_path(const std::string& program, const RunOptions& options) {
    static ReachablePrograms reachable;
    return is_built_program(program) && as_another_user(options) ? reachable.of(program) : program;
}

const std::vector<std::string>& memcheck_command() {
    static const std::vector<std::string> command = {
        "valgrind", "--tool=memcheck", "-q", "--error-exitcode=" + std::to_string(memcheck_error_status),
        "--leak-check=no", "--vgdb=no", "--trace-children=no"};
    return command;
}

std::vector<std::string> child_environment(const RunOptions& options) {
    // A map keeps one value per name, so the order below decides who wins: inherited entries,
    // removals, sanitizer settings, then options.env, which can override them all.
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const auto equals = text.find('=');
        if (equals != std::string::npos) env[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& name : options.unset_env) env.erase(name);
    // Sanitizer reports must not hide behind the programs' own status 1.
    env["ASAN_OPTIONS"] = "exitcode=86:abort_on_error=0:detect_leaks=1";
    env["UBSAN_OPTIONS"] = "halt_on_error=1:exitcode=87:print_stacktrace=1";
    for (const auto& [name, value] : options.env) env[name] = value;
    std::vector<std::string> result;
    for (const auto& [name, value] : env) result.push_back(name + "=" + value);
    return result;
}

// A pseudo-terminal that passes text through unchanged: no echo of what is
// typed, no CR added to a line feed; lines are still read whole.
bool open_plain_terminal(int& controller, int& terminal) {
    if (openpty(&controller, &terminal, nullptr, nullptr, nullptr) != 0) return false;
    termios settings {};
    tcgetattr(terminal, &settings);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tcsetattr(terminal, TCSANOW, &settings);
    fcntl(controller, F_SETFD, FD_CLOEXEC);
    fcntl(terminal, F_SETFD, FD_CLOEXEC);
    return true;
}

}  // namespace

RunResult run_in(const std::string& directory, const std::string& program,
                 const std::vector<std::string>& args, const RunOptions& options) {
    const bool memcheck = under_memcheck() && is_built_program(program);
    std::vector<std::string> argv_text = options.prefix;
    if (memcheck) argv_text.insert(argv_text.end(), memcheck_command().begin(), memcheck_command().end());
    argv_text.push_back(runnable_path(program, options));
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = child_environment(options);
    std::vector<char*> envp;
    for (auto& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (options.terminal) {
        // One terminal for both: the program reads and writes its side, the
        // test types into and reads from the other.
        int controller = -1, terminal = -1;
        if (!open_plain_terminal(controller, terminal) || pipe2(err_pipe, O_CLOEXEC)) {
            ADD_FAILURE() << "openpty or pipe failed";
            return {};
        }
        in_pipe[0] = terminal;
        out_pipe[1] = fcntl(terminal, F_DUPFD_CLOEXEC, 0);
        out_pipe[0] = controller;
        in_pipe[1] = fcntl(controller, F_DUPFD_CLOEXEC, 0);
    } else if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC)) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    // posix_spawn rather than fork: copying a large (sanitized) test process
    // for every run costs more than the run itself.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // Every signal at its default and none blocked, as a shell starts a
    // program: this test process ignores SIGPIPE, which a child would inherit.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(spawned);
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) close(fd);
        return {};
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);

    RunResult result;
    // Feed the input and read both outputs without blocking on either.
    std::size_t written = 0;
    int in_fd = in_pipe[1];
    if (options.input.empty()) {
        close(in_fd);
        in_fd = -1;
    } else {
        fcntl(in_fd, F_SETFL, O_NONBLOCK);
    }
    signal(SIGPIPE, SIG_IGN);
    int open_outputs = 2;
    // memcheck runs a program some tens of times slower.
    const double timeout_seconds = options.timeout_seconds * (memcheck ? 20 : 1);
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<long>(timeout_seconds * 1000));
    bool timed_out = false;
    while (open_outputs > 0) {
        pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_fd, POLLOUT, 0}};
        const int count = in_fd >= 0 ? 3 : 2;
        if (poll(fds, count, 100) < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() > deadline) {
            timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP))) {
                char buffer[65536];
                const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
                } else {
                    close(fds[i].fd);
                    (i == 0 ? out_pipe[0] : err_pipe[0]) = -1;
                    --open_outputs;
                }
            }
        }
        if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t sent = write(in_fd, options.input.data() + written, options.input.size() - written);
            if (sent > 0) written += static_cast<std::size_t>(sent);
            if (sent < 0 || written == options.input.size()) {
                close(in_fd);
                in_fd = -1;
            }
        }
    }
    if (in_fd >= 0) close(in_fd);
    if (out_pipe[0] >= 0) close(out_pipe[0]);
    if (err_pipe[0] >= 0) close(err_pipe[0]);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.status = 128 + WTERMSIG(wait_status);
    if (timed_out) ADD_FAILURE() << program << " did not finish in " << timeout_seconds << " s";
    const bool memcheck_report = memcheck && (result.status == memcheck_error_status ||
                                              result.err.find("==" + std::to_string(pid) + "==") != std::string::npos);
    if (memcheck_report)
        ADD_FAILURE() << program << ": memcheck reported errors (status " << result.status << "):\n" << result.err;
    if (result.err.find("Sanitizer") != std::string::npos || result.err.find("runtime error") != std::string::npos)
        ADD_FAILURE() << program << " reported on standard error:\n" << result.err;
    if (!memcheck_report && result.status >= 86 && result.status != 125 && result.status != 127)
        ADD_FAILURE() << program << " ended with status " << result.status << "\n" << result.err;
    return result;
}

RunResult run_wadout(const std::string& directory, const std::vector<std::string>& args,
                     const RunOptions& options) {
    RunOptions with_dir = options;
    // A WADOUT_DIR given by the caller wins.
    if (!with_dir.env.count("WADOUT_DIR")) with_dir.env["WADOUT_DIR"] = directory;
    return run_in(directory, wadout_exe(), args, with_dir);
}

RunResult run_rawgen(const std::string& directory, const std::string& answer, const RunOptions& options) {
    RunOptions with_input = options;
    // The answer replaces any input set in the options.
    with_input.input = answer;
    return run_in(directory, rawgen_exe(), {}, with_input);
}

RunResult run_rawgen_with(const std::string& directory, const std::vector<std::string>& args,
                          const std::string& answer, const RunOptions& options) {
    RunOptions with_input = options;
    with_input.input = answer;
    return run_in(directory, rawgen_exe(), args, with_input);
}

RunResult run_wadput(const std::string& directory, const std::vector<std::string>& args,
                     const RunOptions& options) {
    return run_in(directory, wadput_exe(), args, options);
}
