// Runs a step in a child process whose file-size limit stops writes part way, as a full disk would.
#pragma once

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

/// Forks; the child ignores SIGXFSZ (so write() fails with EFBIG, even for root), limits every
/// file it writes to `bytes` and exits with `step`'s result. The child's exit code, or -1 when it
/// could not run or did not exit normally.
inline int RunWithFileSizeLimit(rlim_t bytes, const std::function<int()>& step)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(step());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
