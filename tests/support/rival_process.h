#pragma once
// A second workstation for tests of two processes on one database file: a
// forked child that runs `body` on connections of its own, tells the parent
// when it has reached its point (`ready`), and exits with body's result. The
// child never touches the parent's connections and leaves with _exit, so
// nothing of the parent (its connections, the test framework) runs twice.
//
// A child forked while the parent has the database open inherits SQLite's
// state of the file (the mapped -shm among it), which another program never
// shares. Start::OnGo forks the child at once but runs `body` only when the
// parent calls go(): forked before the parent opens the database, it is a
// workstation of its own, as another program is.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

class RivalProcess {
  public:
    using Body = std::function<int(const std::function<void()>& ready)>;
    enum class Start { Now, OnGo };

    explicit RivalProcess(const Body& body, Start start = Start::Now) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        int goFds[2] = {-1, -1};
        if (start == Start::OnGo && ::pipe(goFds) != 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            if (start == Start::OnGo) {
                ::close(goFds[1]);
                char c;
                // The parent's go(), or its end.
                if (::read(goFds[0], &c, 1) != 1) ::_exit(7);
            }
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
        if (start == Start::OnGo) {
            ::close(goFds[0]);
            goFd_ = goFds[1];
        }
    }
    ~RivalProcess() { join(); }
    RivalProcess(const RivalProcess&) = delete;
    RivalProcess& operator=(const RivalProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The child's process id (to stop and continue it); -1 when it did not
    // start or has been joined.
    pid_t pid() const { return pid_ > 0 ? pid_ : -1; }
    // Lets a child started with Start::OnGo run its body.
    void go() {
        if (goFd_ < 0) return;
        const char c = 1;
        (void)!::write(goFd_, &c, 1);
        ::close(goFd_);
        goFd_ = -1;
    }
    // Blocks until the child called ready() (or ended).
    void waitReady() {
        if (readFd_ < 0) return;
        char c;
        (void)!::read(readFd_, &c, 1);
    }
    // The child's exit status (0 when body returned 0); -1 when it did not
    // start or did not exit normally.
    int join() {
        if (goFd_ >= 0) {
            ::close(goFd_);  // a child never let go ends without its body
            goFd_ = -1;
        }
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
    int goFd_ = -1;
    int status_ = -1;
};

// A gate a child waits at until the parent opens it: made before the child
// is forked, opened once.
class Gate {
  public:
    Gate() {
        if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Gate() {
        for (int fd : fds_)
            if (fd >= 0) ::close(fd);
    }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    // Blocks until the gate is opened (or the parent has gone).
    void wait() const {
        char c;
        (void)!::read(fds_[0], &c, 1);
    }
    void open() {
        if (fds_[1] < 0) return;
        const char c = 1;
        (void)!::write(fds_[1], &c, 1);
        ::close(fds_[1]);
        fds_[1] = -1;
    }

  private:
    int fds_[2];
};

}  // namespace testing_support
