#pragma once

#include "Terminal.h"

#include <QString>
#include <QStringList>

// The line at the bottom of the screen that lists the keys of the part
// that has the focus: "Return Edit  ^N Add  …"; on a narrow terminal the
// keys go on over the lines below.
class KeyLine {
public:
    // Each key and what it does, as a pair.
    void set(const QStringList& keysAndActions) { items_ = keysAndActions; }
    // Every key is listed: what does not fit one line goes on the next.
    // The lines it takes on `terminal`.
    int lineCount(const Terminal& terminal) const { return static_cast<int>(lines(terminal).size()); }
    // Returns the number of lines it took.
    int draw(Terminal& terminal) const;

private:
    QStringList lines(const Terminal& terminal) const;
    QStringList items_;
};
