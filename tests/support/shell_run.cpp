// fork and exec with the child's signal state and limits set between them
// (only calls that are safe after fork), pipes for the three streams, and
// wait4 for the status and the child's resource use.
#include "tests/support/shell_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ShellResult run_as_shell(const std::string& directory, const std::string& program,
                         const std::vector<std::string>& args, const ShellRunOptions& options) {
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind("WADOUT_DIR=", 0) != 0) env_text.push_back(*entry);
    env_text.push_back("WADOUT_DIR=" + directory);
    std::vector<char*> envp;
    for (auto& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC)) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        sigemptyset(&plain.sa_mask);
        for (int number = 1; number < NSIG; ++number) sigaction(number, &plain, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (options.file_size_limit >= 0) {
            const rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (chdir(directory.c_str()) != 0) _exit(126);
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    ShellResult result;
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        for (int fd : {in_pipe[1], out_pipe[0], err_pipe[0]}) close(fd);
        return result;
    }
    // The input is small: it fits the pipe at once. A program that has ended
    // already makes the write fail, not end the test (the child set its
    // own SIGPIPE back to the default).
    std::signal(SIGPIPE, SIG_IGN);
    if (!options.input.empty() && write(in_pipe[1], options.input.data(), options.input.size()) < 0) {
        // The program did not wait for it.
    }
    close(in_pipe[1]);
    bool signalled = options.signal == 0;
    int open_outputs = 2;
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    for (;;) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!signalled && elapsed >= options.signal_after_seconds) {
            kill(pid, options.signal);
            signalled = true;
        }
        if (elapsed > options.timeout_seconds) {
            ADD_FAILURE() << program << " did not end within " << options.timeout_seconds << " s";
            kill(pid, SIGKILL);
            break;
        }
        // Both outputs closed: the program has ended (a signal not sent by
        // then came after the end of the run).
        if (open_outputs == 0) break;
        const int wait_ms = signalled ? 50 : 1;
        if (poll(fds, 2, wait_ms) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[65536];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_outputs;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    int status = 0;
    rusage usage {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peak_memory_kb = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}
