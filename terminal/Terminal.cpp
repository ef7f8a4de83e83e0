#include "Terminal.h"

#include "TerminalText.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <string>
#include <poll.h>
#include <termios.h>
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
    terminal->learnSequences();
    // Ctrl+Up and Ctrl+Down, where the terminal names them.
    terminal->ctrlUp_ = key_defined("\033[1;5A");
    terminal->ctrlDown_ = key_defined("\033[1;5B");
    if (terminal->ctrlUp_ <= 0)
        terminal->ctrlUp_ = 0;
    if (terminal->ctrlDown_ <= 0)
        terminal->ctrlDown_ = 0;
    return terminal;
}

void Terminal::learnSequences()
{
    // What xterm, tmux, screen, rxvt and the Linux console send, whatever
    // TERM says: tmux and screen pass on the keys of the terminal outside,
    // and a description may lack the cursor keys' other mode.
    const auto learn = [](const std::string& sequence, int code) {
        if (key_defined(sequence.c_str()) == 0)
            define_key(sequence.c_str(), code);
    };
    const int ignored = static_cast<int>(kKeyIgnored);
    for (const char* s : {"\033[1~", "\033[7~", "\033[H", "\033OH"})
        learn(s, KEY_HOME);
    for (const char* s : {"\033[4~", "\033[8~", "\033[F", "\033OF"})
        learn(s, KEY_END);
    learn("\033[2~", KEY_IC);
    learn("\033[3~", KEY_DC);
    learn("\033[5~", KEY_PPAGE);
    learn("\033[6~", KEY_NPAGE);
    for (const char* s : {"\033OP", "\033[11~", "\033[[A"})
        learn(s, KEY_F(1));
    const char arrows[] = {'A', 'B', 'C', 'D'};
    const int plain[] = {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT};
    for (int a = 0; a < 4; ++a) {
        learn(std::string("\033[") + arrows[a], plain[a]);
        learn(std::string("\033O") + arrows[a], plain[a]);
        // With Shift (2), Alt (3), Ctrl (5) and their sums, as xterm and
        // tmux send them ("ESC [ 1 ; 5 A"), and as screen and older
        // terminals do ("ESC O 5 A"). Ctrl+Up and Ctrl+Down move a world;
        // the others are arrows like the plain ones or nothing.
        for (int m = 2; m <= 8; ++m) {
            int code = ignored;
            if (m == 5 && a < 2)
                code = static_cast<int>(a == 0 ? kKeyCtrlUp : kKeyCtrlDown);
            else if (m == 2)
                code = a == 0 ? KEY_SR : a == 1 ? KEY_SF : plain[a];
            else if (m == 5)
                code = plain[a];
            const std::string digit(1, static_cast<char>('0' + m));
            learn("\033[1;" + digit + arrows[a], code);
            learn("\033O" + digit + arrows[a], code);
        }
    }
    // rxvt's Ctrl and Shift arrows.
    learn("\033Oa", static_cast<int>(kKeyCtrlUp));
    learn("\033Ob", static_cast<int>(kKeyCtrlDown));
    learn("\033[a", KEY_SR);
    learn("\033[b", KEY_SF);
    // Home, End, Delete and the page keys with Shift, Alt or Ctrl: nothing.
    for (int m = 2; m <= 8; ++m) {
        const std::string digit(1, static_cast<char>('0' + m));
        for (const char* end : {"H", "F"})
            learn("\033[1;" + digit + end, ignored);
        for (const char* number : {"2", "3", "5", "6"})
            learn(std::string("\033[") + number + ";" + digit + "~", ignored);
    }
}

Terminal::~Terminal()
{
    if (!screen_)
        return;
    if (screen_->screen) {
        // A terminal with no second screen to leave (vt100, the Linux
        // console) would keep the last one under the shell's next lines.
        const char* second = tigetstr("smcup");
        if (!second || second == reinterpret_cast<char*>(-1) || !*second) {
            werase(stdscr);
            clearok(stdscr, TRUE);
            wmove(stdscr, 0, 0);
            wrefresh(stdscr);
        }
        endwin();
        delscreen(screen_->screen);
    }
    if (screen_->tty)
        std::fclose(screen_->tty);
}

bool Terminal::hungUp() const
{
    const int fd = ::fileno(screen_->tty);
    // A hung-up terminal refuses every request for its settings.
    struct termios settings {};
    if (::tcgetattr(fd, &settings) != 0)
        return errno != EINTR;
    struct pollfd p {fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int Terminal::endingSignal()
{
    return g_endingSignal;
}

Terminal::Key Terminal::read()
{
    for (;;) {
        // The wait ran out, or a signal broke it: look again.
        const Key key = readWithin(250);
        if (key.kind == Key::Kind::None)
            continue;
        // Keys on a screen the user cannot see would act unseen.
        if (tooSmall() && key.kind != Key::Kind::Ended && key.kind != Key::Kind::Resize)
            continue;
        return key;
    }
}

void Terminal::drawScreenTooSmall()
{
    wipe();
    const QString text = TerminalWords::tr("wevelconf needs a terminal of at least %1 columns and %2 lines; this "
                                           "one has %3 columns and %4 lines. Make it larger, and wevelconf comes back "
                                           "as you left it.")
                             .arg(kLeastColumns)
                             .arg(kLeastRows)
                             .arg(columns())
                             .arg(rows());
    int row = 0;
    for (const QString& line : term::wrapped(text, std::max(1, columns() - 1)))
        put(row++, 0, line);
    show(0, 0);
}

Terminal::Key Terminal::readWithin(int milliseconds)
{
    {
        if (g_endingSignal != 0)
            return {Key::Kind::Ended, 0};
        wint_t code = 0;
        wtimeout(stdscr, milliseconds);
        const int got = wget_wch(stdscr, &code);
        if (got == ERR) {
            // A terminal that hung up (the SSH link dropped, the pane was
            // closed) reads as no key at once, for ever; the tool is often
            // not the one the kernel sends SIGHUP to, so it looks for itself
            // and ends as that signal would end it.
            if (g_endingSignal == 0 && hungUp())
                g_endingSignal = SIGHUP;
            return {g_endingSignal != 0 ? Key::Kind::Ended : Key::Kind::None, 0};
        }
        if (got == KEY_CODE_YES) {
            if (code == KEY_RESIZE)
                return {Key::Kind::Resize, 0};
            if (code == static_cast<wint_t>(kKeyIgnored))
                return {Key::Kind::None, 0};
            if (code == KEY_ENTER)
                return {Key::Kind::Special, kReturn};
            return {Key::Kind::Special, static_cast<char32_t>(code)};
        }
        if (code == kEscape)
            return afterEscape();
        // Return arrives as a carriage return with nonl().
        if (code == '\r')
            code = kReturn;
        if (code < 0x20 || code == 0x7f)
            return {Key::Kind::Special, static_cast<char32_t>(code)};
        return {Key::Kind::Text, static_cast<char32_t>(code)};
    }
}

Terminal::Key Terminal::afterEscape()
{
    // ncurses waited its escape delay for a sequence it knows: bytes that
    // came within it are there already, and make a key with the Escape that
    // no one should read as Escape and letters.
    wint_t code = 0;
    wtimeout(stdscr, 0);
    int got = wget_wch(stdscr, &code);
    if (got == ERR)
        return {Key::Kind::Special, kEscape};
    if (got == KEY_CODE_YES)
        return {Key::Kind::None, 0}; // Alt and a key of its own: nothing
    if (code == '[' || code == 'O') {
        // A sequence the terminal's description does not name: its
        // parameters and its last byte are read, and it is dropped. Bytes
        // of it still on their way get a short wait.
        const bool control = code == '[';
        for (int i = 0; i < 32; ++i) {
            wtimeout(stdscr, 50);
            got = wget_wch(stdscr, &code);
            if (got != OK)
                break;
            if (!control || (code >= 0x40 && code <= 0x7e))
                break;
        }
        return {Key::Kind::None, 0};
    }
    if (code == kEscape) {
        // Escape pressed twice: each counts.
        unget_wch(static_cast<wchar_t>(code));
        return {Key::Kind::Special, kEscape};
    }
    if (code > 0x20 && code != 0x7f)
        return {Key::Kind::Alt, static_cast<char32_t>(QChar::toLower(static_cast<char32_t>(code)))};
    return {Key::Kind::None, 0};
}

void Terminal::dropPendingKeys()
{
    flushinp();
}

bool Terminal::isMoveUp(const Key& key) const
{
    return key.kind == Key::Kind::Special
           && ((ctrlUp_ != 0 && key.code == static_cast<char32_t>(ctrlUp_)) || key.code == kKeyCtrlUp
               || key.code == KEY_SR);
}

bool Terminal::isMoveDown(const Key& key) const
{
    return key.kind == Key::Kind::Special
           && ((ctrlDown_ != 0 && key.code == static_cast<char32_t>(ctrlDown_)) || key.code == kKeyCtrlDown
               || key.code == KEY_SF);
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
