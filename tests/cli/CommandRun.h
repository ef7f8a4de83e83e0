#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <sys/types.h>

namespace cli {

// wevelconf run as a command, its standard output and error read through
// pipes, standard input a pipe fed `input` and then closed (or a terminal
// never: the tests run the command as a script would).
class CommandRun {
public:
    // `onePipe`: standard error is the pipe of standard output, as under
    // the client's /quote -dexec (then all is in out()).
    CommandRun(const std::vector<std::string>& args, const std::string& home, const std::string& input = {},
               const std::vector<std::pair<std::string, std::string>>& env = {}, bool onePipe = false);
    ~CommandRun();
    CommandRun(const CommandRun&) = delete;
    CommandRun& operator=(const CommandRun&) = delete;

    // Reads the output until standard error holds `text`; false when the
    // command ended without saying it.
    bool stderrSays(std::string_view text);
    // Reads the output to its end and reaps the command; its exit status,
    // or -1 when a signal ended it.
    int finish();

    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    // One round of reading; false once both outputs ended.
    bool pump();

    pid_t pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::string out_;
    std::string err_;
};

// Runs a command to its end.
struct Ran {
    int status;
    std::string out;
    std::string err;
};
Ran run(const std::vector<std::string>& args, const std::string& home, const std::string& input = {},
        const std::vector<std::pair<std::string, std::string>>& env = {}, bool onePipe = false);

} // namespace cli
