#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Core's messages are written in English and marked for translation with
// QT_TRANSLATE_NOOP("wevel", ...), which Qt's lupdate collects without core
// using Qt: the marker only hands the text on.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, text) text
#endif

namespace wevel {

// A message for the user: `text` in the language the window speaks, with
// %1, %2, ... replaced by `args` in order. `text` is a marked English text;
// a value in `args` (a name, a path) is passed on as it is.
std::string message(const char* text, std::initializer_list<std::string_view> args = {});

// Turns a marked English text into the user's language; the window installs
// one that asks Qt's translators. Without one, messages stay in English.
using MessageTranslator = std::string (*)(const char* text);
void setMessageTranslator(MessageTranslator translator);

} // namespace wevel
