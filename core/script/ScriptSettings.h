#pragma once

#include "SettingTable.h"

#include <array>
#include <string>
#include <string_view>

namespace wevel {

// The settings of the startup script, each as bytes in the form a Save writes
// it ("on" and "off" for a switch), by key. They start as the client's own
// defaults: what it runs with when no line of the script sets them.
struct ScriptSettings {
    std::array<std::string, kSettingCount> values = defaults();

    std::string& operator[](SettingKey key) { return values[settingIndex(key)]; }
    const std::string& operator[](SettingKey key) const { return values[settingIndex(key)]; }
    bool on(SettingKey key) const { return (*this)[key] == "on"; }
    void setOn(SettingKey key, bool on) { (*this)[key] = onOff(on); }

    bool operator==(const ScriptSettings&) const = default;

    static std::array<std::string, kSettingCount> defaults()
    {
        std::array<std::string, kSettingCount> v;
        for (const SettingDescription& d : kSettings)
            v[settingIndex(d.key)] = d.defaultValue;
        return v;
    }
};

} // namespace wevel
