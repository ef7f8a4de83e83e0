#pragma once

#include <QAccessible>

// A masked line edit shows dots, yet the accessibility events it sends when
// its text is set or typed carry that text in clear, and every client of the
// desktop's accessibility bus can read them. This handler stands between
// the widgets and the platform's accessibility bridge and gives such events
// the dots the field shows in place of the text.
class PasswordEventFilter {
public:
    // Idempotent; a handler installed before (a test's) gets the masked events.
    static void install();

private:
    static void handle(QAccessibleEvent* event);
    static void forward(QAccessibleEvent* event);
    static QAccessible::UpdateHandler previous_;
};
