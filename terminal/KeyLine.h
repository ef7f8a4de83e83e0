#pragma once

#include "Terminal.h"

#include <QString>
#include <QStringList>

// The line at the bottom of the screen that lists the keys of the part
// that has the focus: "Return Edit  ^N Add  …"; on a narrow terminal the
// keys go on over a second line.
class KeyLine {
public:
    // Each key and what it does, as a pair.
    void set(const QStringList& keysAndActions) { items_ = keysAndActions; }
    static constexpr int kMaxLines = 2;
    // Returns the number of lines it took.
    int draw(Terminal& terminal) const;

private:
    QStringList items_;
};
