#pragma once

#include <array>
#include <string>
#include <string_view>

namespace wevel {

// The items of the two choices, in the order the pop-ups list them.
inline constexpr std::array<std::string_view, 5> kISizeItems = {"1", "2", "3", "4", "5"};
inline constexpr std::array<std::string_view, 3> kMatchingItems = {"glob", "simple", "regexp"};

enum class Switch { Visual, More, Redef };
enum class Choice { ISize, Matching };

// The six settings, in the order a Save announces them to the client.
enum class SettingKey { Visual, ISize, More, Redef, Matching, Folder };
inline constexpr std::size_t kSettingCount = 6;

// The six settings of the startup script, as bytes. The defaults are the
// client's own: what it runs with when no line of the script sets them. The
// folder is empty when no line sets one: the client then stays in the folder
// it was started in.
struct ScriptSettings {
    bool visual = true;
    std::string isize{"3"};
    bool more = false;
    bool redef = true;
    std::string matching{"glob"};
    std::string scriptFolder;

    bool operator==(const ScriptSettings&) const = default;
};

// "on" or "off".
inline std::string_view onOff(bool on)
{
    return on ? "on" : "off";
}

// A setting's value as a Save writes it into the script.
inline std::string settingText(const ScriptSettings& s, SettingKey key)
{
    switch (key) {
    case SettingKey::Visual: return std::string(onOff(s.visual));
    case SettingKey::ISize: return s.isize;
    case SettingKey::More: return std::string(onOff(s.more));
    case SettingKey::Redef: return std::string(onOff(s.redef));
    case SettingKey::Matching: return s.matching;
    case SettingKey::Folder: return s.scriptFolder;
    }
    return {};
}

} // namespace wevel
