#pragma once

#include <QAccessible>

// Stands between the text fields and the platform's accessibility bridge.
//
// A masked line edit shows dots, yet the accessibility events it sends when
// its text is set or typed carry that text in clear, and every client of the
// desktop's accessibility bus can read them: such events get the dots the
// field shows in place of the text.
//
// A field that gets the focus moves its caret and selects its text before Qt
// tells of the focus, and a field that loses it drops its selection after
// the next one has the focus. A screen reader follows the caret without a
// word, then hears the focus as nothing new (the filter is entered in
// silence), and says "unselected" of a field already left. A field's caret
// and selection are told only while it has the focus and after its focus
// was told.
class FieldEventFilter {
public:
    // Idempotent; a handler installed before (a test's) gets the masked events.
    static void install();

private:
    static void handle(QAccessibleEvent* event);
    static void forward(QAccessibleEvent* event);
    static bool heldBack(const QAccessibleEvent* event);
    static QAccessible::UpdateHandler previous_;
};
