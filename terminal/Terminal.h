#pragma once

#include <QString>

#include <memory>
#include <string>

// The user's terminal, taken over for the whole screen: opened as
// /dev/tty, never through standard output, which stays the client's
// channel for the lines of a Save. The terminal is given back as it
// was on every way out: the end of the program, and a signal that ends it.
class Terminal {
public:
    // Takes over /dev/tty; nothing, and `error` says why, when it cannot.
    static std::unique_ptr<Terminal> open(std::string& error);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    struct Key {
        enum class Kind { Text, Special, Alt, Resize, Ended, None };
        Kind kind = Kind::Text;
        // Text: the character; Special: ncurses' key code, or one of the
        // control keys below as its character code; Alt: the letter held
        // with Alt, in lower case.
        char32_t code = 0;
        bool is(char32_t c) const { return (kind == Kind::Text || kind == Kind::Special) && code == c; }
    };
    // Waits for the next key. A resize and a signal that ends the tool are
    // keys too, so that every screen redraws or gives up in its own loop; a
    // terminal that hung up ends the tool as SIGHUP does.
    Key read();
    // The same, waiting `milliseconds` at most: Kind::None when no key came.
    Key readWithin(int milliseconds);
    // Drops the keys typed but not read yet: a question drawn just now must
    // not take a key meant for the screen before it.
    void dropPendingKeys();

    // Keys by the codes they arrive as.
    static constexpr char32_t kCtrlD = 4, kTab = 9, kReturn = 10, kCtrlN = 14, kCtrlS = 19, kCtrlT = 20,
                              kCtrlY = 25, kCtrlZ = 26, kEscape = 27, kCtrlC = 3, kBackspace = 127;
    // Ctrl+Up and Ctrl+Down where the terminal's description lacks them.
    static constexpr char32_t kKeyCtrlUp = 01000 + 0x100, kKeyCtrlDown = kKeyCtrlUp + 1;
    // A key the tool has no use for (Alt+Up, Shift+Home…): read and dropped.
    static constexpr char32_t kKeyIgnored = kKeyCtrlUp + 2;
    bool isMoveUp(const Key& key) const;
    bool isMoveDown(const Key& key) const;
    static bool isReturn(const Key& key);
    static bool isBackspace(const Key& key);

    int rows() const;
    int columns() const;
    // Smaller than 80 columns by 24 lines: the screens do not fit, and
    // drawScreenTooSmall() asks for more room instead; keys are dropped
    // until the terminal is larger.
    static constexpr int kLeastColumns = 80, kLeastRows = 24;
    bool tooSmall() const { return rows() < kLeastRows || columns() < kLeastColumns; }
    void drawScreenTooSmall();

    // Drawing: the whole screen is drawn anew by each screen, then shown.
    void wipe();
    // `text` at (row, column), cut to `width` columns (to the right edge when
    // negative); `highlight` marks the focus for the eye.
    void put(int row, int column, const QString& text, int width = -1, bool highlight = false);
    // Shows what was drawn, with the cursor at (row, column): where the focus
    // is, for a screen reader reading the line under it.
    void show(int row, int column);

    // The signal that is ending the tool, or 0; SIGHUP once the terminal hung up.
    static int endingSignal();

private:
    Terminal() = default;
    // The terminal is gone: it hung up, or cannot be read any more.
    bool hungUp() const;
    // What follows an Escape that came with more bytes right behind it.
    Key afterEscape();
    // Teaches ncurses the sequences terminals send that their descriptions
    // leave out.
    void learnSequences();
    struct Screen;
    std::unique_ptr<Screen> screen_;
    int ctrlUp_ = 0;
    int ctrlDown_ = 0;
};
