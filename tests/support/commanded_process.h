#pragma once
// A workstation as a program of its own that the test drives step by step:
// the test sends a command line, the workstation does it and answers one
// line. The child is forked when the object is made, before the test opens
// anything of the database (it shares nothing of the parent's database
// state), and leaves with _exit, so nothing of the parent runs twice.

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

class CommandedProcess {
  public:
    // `handle` runs in the child for every command and answers it (newlines
    // in the answer become spaces); the command "quit" ends the child after
    // `handle` has answered it.
    using Handler = std::function<std::string(const std::string& command)>;

    explicit CommandedProcess(const Handler& handle) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            // The other workstations' channels stay theirs: each one ends
            // when the test lets go of it.
            for (const int fd : testEnds()) ::close(fd);
            serve(ends[1], handle);
        }
        ::close(ends[1]);
        if (pid_ < 0) {
            ::close(ends[0]);
            return;
        }
        fd_ = ends[0];
        testEnds().push_back(fd_);
    }
    ~CommandedProcess() { join(); }
    CommandedProcess(const CommandedProcess&) = delete;
    CommandedProcess& operator=(const CommandedProcess&) = delete;

    [[nodiscard]] bool started() const { return pid_ > 0; }
    [[nodiscard]] pid_t pid() const { return pid_; }

    // Sends `command` and waits for its answer; "(gone)" when the child
    // ended without one.
    std::string ask(const std::string& command) {
        send(command);
        return answer();
    }
    // Sends `command` without waiting (several workstations at one moment);
    // answer() reads what it said.
    void send(const std::string& command) {
        if (fd_ < 0) return;
        const std::string line = command + "\n";
        (void)!::send(fd_, line.data(), line.size(), MSG_NOSIGNAL);
    }
    std::string answer() {
        if (fd_ < 0) return "(gone)";
        std::string text;
        char c = 0;
        while (::read(fd_, &c, 1) == 1) {
            if (c == '\n') return text;
            text += c;
        }
        return "(gone)";
    }

    // The child's exit status once it ended (asked to quit, or its channel
    // closed); -1 when it did not exit normally.
    int join() {
        if (fd_ >= 0) {
            std::erase(testEnds(), fd_);
            ::close(fd_);
            fd_ = -1;
        }
        if (pid_ <= 0) return status_;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return status_;
    }

  private:
    // The test's ends of the channels of every workstation still running.
    static std::vector<int>& testEnds() {
        static std::vector<int> ends;
        return ends;
    }

    [[noreturn]] static void serve(int fd, const Handler& handle) {
        std::string command;
        char c = 0;
        int rc = 0;
        while (::read(fd, &c, 1) == 1) {
            if (c != '\n') {
                command += c;
                continue;
            }
            std::string answer;
            try {
                answer = handle(command);
            } catch (const std::exception& e) {
                answer = std::string("(thrown) ") + e.what();
                rc = 2;
            }
            for (char& a : answer)
                if (a == '\n' || a == '\r') a = ' ';
            answer += '\n';
            (void)!::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            if (command == "quit" || rc != 0) break;
            command.clear();
        }
        ::_exit(rc);
    }

    pid_t pid_ = -1;
    int fd_ = -1;
    int status_ = -1;
};

}  // namespace testing_support
