#include "Terminal.h"

#include "TerminalText.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_endingSignal = 0;

void onEndingSignal(int signalNumber)
{
    g_endingSignal = signalNumber;
}

// Without SA_RESTART: a signal breaks the wait for a key at once.
void watchEndingSignals()
{
    struct sigaction action {};
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaction(s, &action, nullptr);
}

} // namespace

struct Terminal::Screen {
    FILE* tty = nullptr;
    SCREEN* screen = nullptr;
};

std::unique_ptr<Terminal> Terminal::open(std::string& error)
{
    const char* term = std::getenv("TERM");
    if (!term || !*term || std::strcmp(term, "dumb") == 0) {
        error = "TERM names no terminal that can show a full screen";
        return nullptr;
    }
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot open /dev/tty: ") + std::strerror(errno);
        return nullptr;
    }
    FILE* tty = ::fdopen(fd, "r+");
    if (!tty) {
        error = std::string("cannot open /dev/tty: ") + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // Before ncurses starts: it leaves handlers that are already set alone,
    // so these signals reach the screens' loops and the terminal is given
    // back on the way out.
    watchEndingSignals();
    std::unique_ptr<Terminal> terminal(new Terminal);
    terminal->screen_ = std::make_unique<Screen>();
    terminal->screen_->tty = tty;
    // Escape is a key of its own here: its wait for a following sequence is short.
    ::setenv("ESCDELAY", "150", 0);
    SCREEN* screen = newterm(term, tty, tty);
    if (!screen) {
        error = std::string("the terminal \"") + term + "\" (TERM) is not known";
        std::fclose(tty);
        terminal->screen_.reset();
        return nullptr;
    }
    terminal->screen_->screen = screen;
    set_term(screen);
    // Raw: Ctrl+Z, Ctrl+Y, Ctrl+S and Ctrl+C are keys of the tool, not the
    // terminal's suspend and flow control.
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    // Ctrl+Up and Ctrl+Down, where the terminal names them.
    terminal->ctrlUp_ = key_defined("\033[1;5A");
    terminal->ctrlDown_ = key_defined("\033[1;5B");
    if (terminal->ctrlUp_ <= 0)
        terminal->ctrlUp_ = 0;
    if (terminal->ctrlDown_ <= 0)
        terminal->ctrlDown_ = 0;
    return terminal;
}

Terminal::~Terminal()
{
    if (!screen_)
        return;
    if (screen_->screen) {
        endwin();
        delscreen(screen_->screen);
    }
    if (screen_->tty)
        std::fclose(screen_->tty);
}

int Terminal::endingSignal()
{
    return g_endingSignal;
}

Terminal::Key Terminal::read()
{
    for (;;) {
        // The wait ran out, or a signal broke it: look again.
        if (const Key key = readWithin(250); key.kind != Key::Kind::None)
            return key;
    }
}

Terminal::Key Terminal::readWithin(int milliseconds)
{
    {
        if (g_endingSignal != 0)
            return {Key::Kind::Ended, 0};
        wint_t code = 0;
        wtimeout(stdscr, milliseconds);
        const int got = wget_wch(stdscr, &code);
        if (got == ERR)
            return {g_endingSignal != 0 ? Key::Kind::Ended : Key::Kind::None, 0};
        if (got == KEY_CODE_YES) {
            if (code == KEY_RESIZE)
                return {Key::Kind::Resize, 0};
            if (code == KEY_ENTER)
                return {Key::Kind::Special, kReturn};
            return {Key::Kind::Special, static_cast<char32_t>(code)};
        }
        // Return arrives as a carriage return with nonl().
        if (code == '\r')
            code = kReturn;
        if (code < 0x20 || code == 0x7f)
            return {Key::Kind::Special, static_cast<char32_t>(code)};
        return {Key::Kind::Text, static_cast<char32_t>(code)};
    }
}

bool Terminal::isMoveUp(const Key& key) const
{
    return key.kind == Key::Kind::Special
           && ((ctrlUp_ != 0 && key.code == static_cast<char32_t>(ctrlUp_)) || key.code == KEY_SR);
}

bool Terminal::isMoveDown(const Key& key) const
{
    return key.kind == Key::Kind::Special
           && ((ctrlDown_ != 0 && key.code == static_cast<char32_t>(ctrlDown_)) || key.code == KEY_SF);
}

bool Terminal::isReturn(const Key& key)
{
    return key.kind == Key::Kind::Special && key.code == kReturn;
}

bool Terminal::isBackspace(const Key& key)
{
    return key.kind == Key::Kind::Special && (key.code == kBackspace || key.code == 8 || key.code == KEY_BACKSPACE);
}

int Terminal::rows() const
{
    return LINES;
}

int Terminal::columns() const
{
    return COLS;
}

void Terminal::wipe()
{
    werase(stdscr);
}

void Terminal::put(int row, int column, const QString& text, int width, bool highlight)
{
    if (row < 0 || row >= LINES || column >= COLS)
        return;
    const int room = COLS - column;
    const int columns = width < 0 || width > room ? room : width;
    // The last cell of the screen is left alone: writing it scrolls some terminals.
    const int usable = row == LINES - 1 && column + columns >= COLS ? columns - 1 : columns;
    const std::string bytes = term::utf8(term::fitted(text, usable, highlight));
    if (highlight)
        wattron(stdscr, A_REVERSE);
    mvwaddstr(stdscr, row, column, bytes.c_str());
    if (highlight)
        wattroff(stdscr, A_REVERSE);
}

void Terminal::show(int row, int column)
{
    // Each screen is sent whole, never as the changes since the last: a
    // terminal's screen reader, a log of the session or a test reads every
    // line as the user sees it, and a screen mangled by another program's
    // output comes back at the next key.
    clearok(stdscr, TRUE);
    curs_set(1);
    wmove(stdscr, row < 0 ? 0 : row >= LINES ? LINES - 1 : row, column < 0 ? 0 : column >= COLS ? COLS - 1 : column);
    wrefresh(stdscr);
}
