#pragma once

#include "SaveReview.h"

#include <QString>

#include <string>
#include <vector>

// The command line: the same editing session as the window and the
// terminal, for scripts, dotfile managers and people who type. Each call
// reads the script, makes its changes through the session and saves them
// as a window's Save does, or prints what the client holds.

// Whether `word`, the first argument, names a command ("list", "set", ...):
// then the command line runs, and no face opens.
bool isCommandWord(const char* word);

// Runs the command of argv[1...]; returns the exit status (CommandExit).
// `help` is what --help prints.
int runCommandLine(int argc, char** argv, const char* help);

// The exit statuses, each for one kind of ending, so that a script can
// tell them apart.
namespace CommandExit {
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;       // the script cannot be read, the client cannot be told
inline constexpr int kUsage = 2;        // a command, option or argument not understood
inline constexpr int kRefused = 3;      // a value the client would not read as given, an unknown world
inline constexpr int kConflict = 4;     // another program changed what the command changes too
inline constexpr int kNoLock = 5;       // another Save held the lock for the whole wait
inline constexpr int kNotWritten = 6;   // the files could not be written as they should
} // namespace CommandExit

// What a Save would change, as a unified diff per file: the Review's view;
// the passwords of world lines hidden unless `showPasswords`.
std::string unifiedDiff(const std::vector<wevel::FileReview>& reviews, bool showPasswords);
