#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace terminaltest {

// wevelconf run on a pseudo-terminal, as a player runs it over SSH: its
// standard input and controlling terminal are the pty, its standard output
// and error are files of the test's, so that what it draws and what it
// tells the client never mix. The destructor kills and reaps a child that
// is still there.
class PtyProcess {
public:
    struct Options {
        std::string home;
        std::string stdoutFile;
        std::string stderrFile;
        unsigned short rows = 24;
        unsigned short columns = 80;
        std::vector<std::string> args;
        std::vector<std::pair<std::string, std::string>> env; // set or replaced
        // Run under a parent that holds the terminal's session and ignores
        // SIGHUP, as under a shell or the client's /sh: when the terminal
        // hangs up, the kernel tells that parent, never the program.
        bool underAShell = false;
    };
    PtyProcess(const std::string& program, const Options& options);
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // Reads what the program draws until `text` appears after what earlier
    // waits found; false when it ends or nothing comes for a long while.
    bool waitFor(std::string_view text);
    // What it drew since the wait before the last one found its text.
    const std::string& drawn() const { return drawn_; }
    void send(std::string_view keys);
    // The terminal gets a new size; the kernel tells the program (SIGWINCH).
    void resize(unsigned short rows, unsigned short columns);
    void kill(int signal);
    // The other end of the terminal goes, as when the SSH link drops or the
    // pane is closed.
    void hangUp();
    // Reads what it draws until it exits; the wait status, or -1 when it
    // had to be killed after a long silence (after hangUp(), a long wait for
    // it to exit).
    int wait();

private:
    bool readSome(int timeoutMs);

    pid_t pid_ = -1;
    int master_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::string drawn_;
    std::size_t found_ = 0;
};

} // namespace terminaltest
