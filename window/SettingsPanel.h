#pragma once

#include "ScriptSettings.h"

#include <QObject>

#include <array>
#include <functional>
#include <string>
#include <string_view>

class QWidget;

// The controls of the settings, each found in the window's form by the
// name the table of settings gives it, and bound by the kind of its
// setting: a check box for on/off, a pop-up for a number or a choice, a
// byte field for the folder. It shows values and reports the user's edits;
// it holds no value of its own.
class SettingsPanel : public QObject {
public:
    explicit SettingsPanel(QWidget* form);

    QWidget* control(wevel::SettingKey key) const { return controls_[wevel::settingIndex(key)]; }
    // The value the control shows, as a Save writes it.
    std::string value(wevel::SettingKey key) const;
    // Shows `value` without reporting it as the user's edit.
    void show(wevel::SettingKey key, std::string_view value);
    void showAll(const wevel::ScriptSettings& settings);

    // Called when the user changed the control of a setting, with its new value.
    using EditHandler = std::function<void(wevel::SettingKey key, const std::string& value)>;
    void onEdited(EditHandler handler) { edited_ = std::move(handler); }

private:
    EditHandler edited_;
    std::array<QWidget*, wevel::kSettingCount> controls_{};
    bool showing_ = false;
};
