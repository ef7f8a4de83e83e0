#pragma once

#include <QString>

#include <memory>
#include <string>

// The user's terminal, taken over for the whole screen: opened as
// /dev/tty, never through standard output, which stays the client's
// channel for the seven lines of a Save. The terminal is given back as it
// was on every way out: the end of the program, and a signal that ends it.
class Terminal {
public:
    // Takes over /dev/tty; nothing, and `error` says why, when it cannot.
    static std::unique_ptr<Terminal> open(std::string& error);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    struct Key {
        enum class Kind { Text, Special, Resize, Ended, None };
        Kind kind = Kind::Text;
        // Text: the character; Special: ncurses' key code, or one of the
        // control keys below as its character code.
        char32_t code = 0;
        bool is(char32_t c) const { return (kind == Kind::Text || kind == Kind::Special) && code == c; }
    };
    // Waits for the next key. A resize and a signal that ends the tool are
    // keys too, so that every screen redraws or gives up in its own loop.
    Key read();
    // The same, waiting `milliseconds` at most: Kind::None when no key came.
    Key readWithin(int milliseconds);

    // Keys by the codes they arrive as.
    static constexpr char32_t kCtrlD = 4, kTab = 9, kReturn = 10, kCtrlN = 14, kCtrlS = 19, kCtrlT = 20,
                              kCtrlY = 25, kCtrlZ = 26, kEscape = 27, kCtrlC = 3, kBackspace = 127;
    bool isMoveUp(const Key& key) const;
    bool isMoveDown(const Key& key) const;
    static bool isReturn(const Key& key);
    static bool isBackspace(const Key& key);

    int rows() const;
    int columns() const;

    // Drawing: the whole screen is drawn anew by each screen, then shown.
    void wipe();
    // `text` at (row, column), cut to `width` columns (to the right edge when
    // negative); `highlight` marks the focus for the eye.
    void put(int row, int column, const QString& text, int width = -1, bool highlight = false);
    // Shows what was drawn, with the cursor at (row, column): where the focus
    // is, for a screen reader reading the line under it.
    void show(int row, int column);

    // The signal that is ending the tool, or 0.
    static int endingSignal();

private:
    Terminal() = default;
    struct Screen;
    std::unique_ptr<Screen> screen_;
    int ctrlUp_ = 0;
    int ctrlDown_ = 0;
};
