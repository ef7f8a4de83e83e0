#pragma once

#include "Message.h"

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace wevel {

// Every setting of the startup script the window edits is one row of
// kSettings below; reading, writing in place, the template, the printed
// lines and the checks all take what they need of a setting from its row.
// A new setting is a key here and a row there.

// The settings, in the order of their rows, which is the order a Save prints
// them in.
enum class SettingKey : std::size_t { Visual, ISize, More, Redef, Matching, Folder };

// What kind of value a setting takes, which decides how the client reads it.
enum class SettingKind {
    OnOff,  // "on" or "off" in any case, or 1 and 0 in digits alone
    Number, // read as the client reads a number; a whole number from 1
    Choice, // one of its named values in any case, or its number
    Folder, // the rest of the command's line; "/cd" alone goes home
};

// The items the window lists, in the order the pop-ups show them.
inline constexpr std::array<std::string_view, 5> kISizeItems = {"1", "2", "3", "4", "5"};
inline constexpr std::array<std::string_view, 3> kMatchingItems = {"glob", "simple", "regexp"};
// The matching styles the client takes, in the order of their numbers.
inline constexpr std::array<std::string_view, 4> kMatchingStyles = {"simple", "glob", "regexp", "substr"};

struct SettingDescription {
    SettingKey key{};
    // The name of its control in a face's form ("checkUseVisual"): a face
    // finds the control by it.
    std::string_view control{};
    // What the user knows it as, in a message ("the matching style").
    const char* title = nullptr;
    // The label beside its control, the one of the window's form.
    const char* label = nullptr;
    // The client variable "/set NAME=VALUE" sets, case-sensitive; empty when
    // no variable holds the setting.
    std::string_view variable{};
    // Command words that set it, in any case ("/visual on"); unused ones empty.
    // A folder's second command alone goes home ("/cd"); its first prints it.
    std::array<std::string_view, 2> commands{};
    SettingKind kind{};
    // A choice's values, by number.
    std::span<const std::string_view> values{};
    // What the window lists; a value read that is not among them is shown too.
    std::span<const std::string_view> listed{};
    // The client's own, when no line sets it: as Save would write it. An empty
    // folder is the one the client was started in.
    std::string_view defaultValue{};
    // A line written for it into a script that lacks one: this, the value, a
    // line feed.
    std::string_view newLine{};
    // Where a new script made from the template gets the value, in any case.
    std::string_view placeholder{};
    // The line a Save prints for the client: this, the value, a line feed.
    std::string_view printed{};
    // Names the value in a message; nothing for a value that cannot hold any
    // byte but those of its fixed words.
    const char* valueName = nullptr;
};

inline constexpr auto kSettings = std::to_array<SettingDescription>({
    {.key = SettingKey::Visual,
     .control = "checkUseVisual",
     .title = QT_TRANSLATE_NOOP("wevel", "visual screen mode"),
     .label = QT_TRANSLATE_NOOP("WevelConfWindow", "&Visual screen mode (separate input window)"),
     .variable = "visual",
     .commands = {"/visual"},
     .kind = SettingKind::OnOff,
     .defaultValue = "on",
     .newLine = "/visual ",
     .placeholder = "%%VISUAL%%",
     .printed = "/visual "},
    {.key = SettingKey::ISize,
     .control = "popupISize",
     .title = QT_TRANSLATE_NOOP("wevel", "the input window size"),
     .label = QT_TRANSLATE_NOOP("WevelConfWindow", "Input window si&ze (lines):"),
     .variable = "isize",
     .commands = {"/isize"},
     .kind = SettingKind::Number,
     .listed = kISizeItems,
     .defaultValue = "3",
     .newLine = "/set isize=",
     .placeholder = "%%ISIZE%%",
     .printed = "/set isize=",
     .valueName = QT_TRANSLATE_NOOP("wevel", "the isize setting")},
    {.key = SettingKey::More,
     .control = "checkUseMore",
     .title = QT_TRANSLATE_NOOP("wevel", "pausing at each screenful"),
     .label = QT_TRANSLATE_NOOP("WevelConfWindow", "&Pause output at each screenful (more)"),
     .variable = "more",
     .commands = {"/more"},
     .kind = SettingKind::OnOff,
     .defaultValue = "off",
     .newLine = "/more ",
     .placeholder = "%%MORE%%",
     .printed = "/more "},
    {.key = SettingKey::Redef,
     .control = "checkAllowRedef",
     .title = QT_TRANSLATE_NOOP("wevel", "redefining macros"),
     .label = QT_TRANSLATE_NOOP("WevelConfWindow", "Allow &redefining macros"),
     .variable = "redef",
     .commands = {"/redef"},
     .kind = SettingKind::OnOff,
     .defaultValue = "on",
     .newLine = "/redef ",
     .placeholder = "%%REDEF%%",
     .printed = "/redef "},
    {.key = SettingKey::Matching,
     .control = "popupDefMatch",
     .title = QT_TRANSLATE_NOOP("wevel", "the matching style"),
     .label = QT_TRANSLATE_NOOP("WevelConfWindow", "Default &matching style:"),
     .variable = "matching",
     .kind = SettingKind::Choice,
     .values = kMatchingStyles,
     .listed = kMatchingItems,
     .defaultValue = "glob",
     .newLine = "/set matching=",
     .placeholder = "%%DEFMATCH%%",
     .printed = "/set matching=",
     .valueName = QT_TRANSLATE_NOOP("wevel", "the matching setting")},
    {.key = SettingKey::Folder,
     .control = "textScriptFolder",
     .title = QT_TRANSLATE_NOOP("wevel", "the script folder"),
     .label = QT_TRANSLATE_NOOP("WevelConfWindow", "Script &folder:"),
     .commands = {"/lcd", "/cd"},
     .kind = SettingKind::Folder,
     .newLine = "/lcd ",
     .placeholder = "%%SCRIPTFOLDER%%",
     .printed = "/lcd ",
     .valueName = QT_TRANSLATE_NOOP("wevel", "the script folder")},
});

inline constexpr std::size_t kSettingCount = kSettings.size();

inline constexpr std::size_t settingIndex(SettingKey key)
{
    return static_cast<std::size_t>(key);
}

inline constexpr const SettingDescription& settingDescription(SettingKey key)
{
    return kSettings[settingIndex(key)];
}

// The rows stand in the order of their keys, so a key finds its row.
consteval bool rowsInKeyOrder()
{
    for (std::size_t i = 0; i < kSettings.size(); ++i)
        if (settingIndex(kSettings[i].key) != i)
            return false;
    return true;
}
static_assert(rowsInKeyOrder(), "each row of kSettings stands at the place of its key");

// "on" or "off".
inline constexpr std::string_view onOff(bool on)
{
    return on ? "on" : "off";
}

} // namespace wevel
