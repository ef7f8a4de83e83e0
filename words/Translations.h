#pragma once

class QCoreApplication;

// Puts wevelconf's texts, and Qt's own (the standard buttons of a question,
// the folder chooser), into the desktop's language: the first of the
// languages the user asked for (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG)
// that wevelconf has a translation for. wevelconf's translations are built
// into the program; Qt's are read from Qt's translations folder when the
// system has them. Without either, the texts stay English.
void installTranslations(QCoreApplication& app);
