// Runs part of a test as another user, `nobody`, in a forked child, for the
// cases where what one user leaves in a shared folder meets another's save.
// Only root can become another user; callers skip otherwise. Cases that
// need only a user bound by permission bits run as nobody under root and
// as the user otherwise (run_without_root).
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

// How the child ended: `status` is the body's result (0 for true, 1 for
// false), 100 when it could not become nobody, 101 when it did not end
// normally; `said` is what the body wrote to `tell`.
struct OtherUserRun {
    int status;
    std::string said;
};

// Runs `body` in a forked child, as nobody:nogroup with `groups` as its
// other groups when `as_nobody`, else as this user.
inline OtherUserRun run_in_child(const std::function<bool(int tell)>& body, bool as_nobody,
                                 std::vector<gid_t> groups = {}) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {100, "no pipe"};
    const pid_t child = fork();
    if (child < 0) return {100, "no fork"};
    if (child == 0) {
        close(pipe_fds[0]);
        if (as_nobody && (setgroups(groups.size(), groups.data()) != 0 ||
                          setresgid(NOGROUP, NOGROUP, NOGROUP) != 0 || setresuid(NOBODY, NOBODY, NOBODY) != 0))
            _exit(100);
        _exit(body(pipe_fds[1]) ? 0 : 1);
    }
    close(pipe_fds[1]);
    std::string said;
    char chunk[256];
    for (ssize_t n; (n = read(pipe_fds[0], chunk, sizeof chunk)) > 0;) said.append(chunk, size_t(n));
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 101, said};
}

inline OtherUserRun run_as_nobody(const std::function<bool(int tell)>& body, std::vector<gid_t> groups = {}) {
    return run_in_child(body, true, std::move(groups));
}

// Runs `body` as a user whom permission bits bind: root may write any file,
// so root's runs drop to nobody, and anyone else's run as themselves. The
// same case then holds whoever runs the tests.
inline OtherUserRun run_without_root(const std::function<bool(int tell)>& body) {
    return run_in_child(body, geteuid() == 0);
}

// Who a body of run_without_root runs as.
inline uid_t user_without_root() { return geteuid() == 0 ? NOBODY : geteuid(); }
inline gid_t group_without_root() { return geteuid() == 0 ? NOGROUP : getegid(); }

// Writes text to the parent from inside a body.
inline void tell_parent(int tell, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(tell, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += size_t(n);
    }
}
