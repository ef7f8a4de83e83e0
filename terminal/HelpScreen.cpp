/*
 * Builds the key help as six translated paragraphs, one for each part of the face. It joins them
 * with blank lines and shows them on a question screen whose only answer is Back.
 */
#include "HelpScreen.h"

#include "QuestionScreen.h"
#include "TerminalText.h"

void showHelp(Terminal& terminal)
{
    // Each paragraph is a string of its own for translation, and the blank line between them keeps
    // the parts apart when the text is wrapped.
    const QStringList parts{
        TerminalWords::tr("The worlds: Up, Down, Page Up, Page Down, Home and End select a world. Return edits it, "
                          "Ctrl+N adds one, Ctrl+D duplicates it, Delete deletes it, Ctrl+Up and Ctrl+Down move it. "
                          "Alt and the marked letter of the window's buttons works too (Alt+D deletes)."),
        TerminalWords::tr("Everywhere: Ctrl+Z undoes, Ctrl+Y redoes, Ctrl+S saves and quits, Escape or Ctrl+C "
                          "cancels (asking first when something is unsaved). Tab goes on to the filter and the "
                          "settings, Shift+Tab back."),
        TerminalWords::tr("The filter: type to show only the worlds that match. Escape clears it, and on an empty "
                          "filter cancels; Down or Return goes to the worlds."),
        TerminalWords::tr("The settings: Up and Down choose one; Space or Return switches it or goes to its next "
                          "value, Left and Right go through its values. The folder is typed: Return keeps it, "
                          "Escape leaves it as it was."),
        TerminalWords::tr("The world editor: Tab, Up and Down go from field to field, Alt and a marked letter to "
                          "its field. Space ticks a box, and in the Type field goes to the next of the client's "
                          "types. Ctrl+T shows or hides the password. Return keeps the world, Escape leaves it, "
                          "asking first when something was changed."),
        TerminalWords::tr("Questions: Tab and the arrow keys go from answer to answer, Return chooses, Escape gives "
                          "the answer that keeps everything as it is. A marked letter chooses its answer, but never "
                          "one that throws work away. Page Up and Page Down scroll a long text."),
    };
    // Back is answer 0 and also the safe answer. Return, Space, Escape, Ctrl+C and its marked
    // letter all leave. A text taller than the screen scrolls with Page Up and Page Down.
    QuestionScreen screen(terminal, TerminalWords::tr("Keys"), parts.join(QStringLiteral("\n\n")),
                          {TerminalWords::tr("&Back")}, 0);
    // The result is not used: every way out, including the -1 for an ending signal, simply returns
    // to the caller.
    screen.ask();
}
