// Runs a piece of code that ends the process (the fatal path) in a forked child, and hands
// back its exit code and everything it wrote to standard output.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

struct ChildRun {
    int exit_code;  // -1 when the child did not exit normally
    std::string output;
};

template <class Body>
ChildRun run_in_child(Body body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return ChildRun{-1, ""};
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        close(fds[1]);
        body();
        std::fflush(stdout);
        _exit(99);  // the body was expected to end the process itself
    }
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return ChildRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The fatal record of message, after the CGI header when with_header.
inline std::string fatal_output(const std::string& message, bool with_header)
{
    std::string length = std::to_string(message.size());
    std::string out = with_header ? "Content-type: text/plane;charset=UTF-8\r\n\r\n" : "";
    return out + "S148555" + static_cast<char>('0' + length.size()) + length + message;
}
