#pragma once

// Settings a test expects, given by key: the client's defaults with the
// values the test names. What a Save prints follows from them
// (wevel::channelLines), so a test states only the values it is about.

#include "ScriptSettings.h"
#include "ScriptWriter.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

using SettingValues = std::initializer_list<std::pair<wevel::SettingKey, std::string_view>>;

inline wevel::ScriptSettings settingsWith(SettingValues values)
{
    wevel::ScriptSettings s;
    for (const auto& [key, value] : values)
        s[key] = value;
    return s;
}

// The lines a Save prints for the client when it runs with these settings.
inline std::string printedFor(SettingValues values)
{
    return wevel::channelLines(settingsWith(values));
}
