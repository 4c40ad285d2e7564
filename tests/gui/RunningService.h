/*
 * Runs a child process for a test and gives the origin it listens on. Construction spawns it with
 * its stderr on a pipe, takes the port from the first log line, then hands the pipe to a thread;
 * destruction signals the process, reaps it, joins the thread and closes the log, in that order.
 * The log has one reader at a time: the constructor, then the thread.
 */
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

// `kestrum-cli serve` on a hierarchy folder, on a loopback port the system chooses. Its
// first log line says where it listens: the constructor reads that line, never waits for a
// time; the rest of the log is drained so that the service never blocks on it.
class RunningService {
public:
    RunningService(const std::string& folder, const std::string& tls, const std::string& policy)
    {
        int ends[2];
        if (pipe(ends) != 0)
            std::abort();
        // argv points into these strings, so they must stay alive and unchanged until posix_spawn
        // returns.
        const std::vector<std::string> arguments{
            KESTRUM_CLI, "serve", "--listen", "127.0.0.1:0", "--folder", folder, "--cert", tls + "/server.pem",
            "--key", tls + "/server.key", "--ca", tls + "/ca.pem", "--policy", policy};
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The child holds its own copy of the write end; were this one left open, the drain would
        // not see end of file and the join would hang.
        close(ends[1]);
        m_log = fdopen(ends[0], "r");
        if (failed != 0 || m_log == nullptr)
            std::abort();
        const std::string first = Line();
        const std::string marker = "listening on https://127.0.0.1:";
        const std::size_t at = first.find(marker);
        // With 40123 behind the marker, atoi stops at the first non-digit and gives 40123.
        if (at != std::string::npos)
            m_origin = "https://127.0.0.1:" + std::to_string(std::atoi(first.c_str() + at + marker.size()));
        else
            ADD_FAILURE() << "the service did not start: " << first;
        // Started after a failed start too, so that the destructor can join it. A blank log line
        // still holds its newline, so Line() is empty only at end of file or on a read error.
        m_drain = std::thread([this] {
            while (!Line().empty()) {
            }
        });
    }
    ~RunningService()
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_drain.join();
        fclose(m_log);
    }
    RunningService(const RunningService&) = delete;
    RunningService& operator=(const RunningService&) = delete;

    // "https://127.0.0.1:PORT"; empty when the service did not start.
    const std::string& Origin() const { return m_origin; }

private:
    std::string Line()
    {
        char* text = nullptr;
        std::size_t size = 0;
        const ssize_t length = getline(&text, &size, m_log);
        const std::string line = length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
        free(text);
        return line;
    }

    pid_t m_pid = 0;
    FILE* m_log = nullptr;
    std::string m_origin;
    std::thread m_drain;
};
