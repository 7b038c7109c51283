#pragma once
// A second workstation for tests of two processes on one database file: a
// forked child that runs `body` on connections of its own, tells the parent
// when it has reached its point (`ready`), and exits with body's result. The
// child never touches the parent's connections and leaves with _exit, so
// nothing of the parent (its connections, the test framework) runs twice.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

class RivalProcess {
  public:
    using Body = std::function<int(const std::function<void()>& ready)>;

    explicit RivalProcess(const Body& body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int out = fds[1];
            bool told = false;
            auto ready = [out, &told] {
                if (told) return;
                told = true;
                const char c = 1;
                (void)!::write(out, &c, 1);
            };
            int rc = 1;
            try {
                rc = body(ready);
            } catch (...) {
                rc = 2;
            }
            ready();
            ::_exit(rc);
        }
        ::close(fds[1]);
        readFd_ = fds[0];
    }
    ~RivalProcess() { join(); }
    RivalProcess(const RivalProcess&) = delete;
    RivalProcess& operator=(const RivalProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Blocks until the child called ready() (or ended).
    void waitReady() {
        if (readFd_ < 0) return;
        char c;
        (void)!::read(readFd_, &c, 1);
    }
    // The child's exit status (0 when body returned 0); -1 when it did not
    // start or did not exit normally.
    int join() {
        if (readFd_ >= 0) {
            ::close(readFd_);
            readFd_ = -1;
        }
        if (pid_ <= 0) return status_;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

  private:
    pid_t pid_ = -1;
    int readFd_ = -1;
    int status_ = -1;
};

}  // namespace testing_support
