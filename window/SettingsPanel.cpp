/*
 * Binds the form's setting controls to the table of settings. The constructor finds each control
 * by its name in kSettings and stores it by the setting's index. It also connects the control's
 * change signal to a report that passes the new value, read back through value(), to the edit
 * handler. show and showAll set controls from values and raise showing_ meanwhile, so their
 * changes are not reported as edits. The panel is parented to the form and lives as long as it.
 */
#include "SettingsPanel.h"

#include "ByteLineEdit.h"
#include "ByteText.h"
#include "SessionWords.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QWidget>

using ByteText::fromDisplay;
using ByteText::toDisplay;
using wevel::SettingKind;

SettingsPanel::SettingsPanel(QWidget* form) : QObject(form)
{
    for (const wevel::SettingDescription& setting : wevel::kSettings) {
        QWidget* widget = form->findChild<QWidget*>(QString::fromLatin1(setting.control));
        Q_ASSERT_X(widget, "SettingsPanel", "the form lacks a setting's control");
        controls_[wevel::settingIndex(setting.key)] = widget;
        const wevel::SettingKey key = setting.key;
        // Silent while show() sets a control, and while no handler has been given through
        // onEdited.
        const auto report = [this, key] {
            if (!showing_ && edited_)
                edited_(key, value(key));
        };
        switch (setting.kind) {
        case SettingKind::OnOff:
            connect(static_cast<QCheckBox*>(widget), &QCheckBox::stateChanged, this, report);
            break;
        case SettingKind::Number:
        case SettingKind::Choice: {
            auto* popup = static_cast<QComboBox*>(widget);
            // The pop-up then holds the listed items in table order, so every index below the
            // listed count is a table item and anything after it is an extra.
            popup->clear();
            for (std::string_view item : setting.listed)
                popup->addItem(toDisplay(item));
            connect(popup, &QComboBox::currentIndexChanged, this, report);
            // The open list is named after its setting, as the box is.
            popup->view()->setAccessibleName(SessionWords::settingTitle(key));
            break;
        }
        case SettingKind::Folder:
            connect(static_cast<ByteLineEdit*>(widget), &QLineEdit::textChanged, this, report);
            break;
        }
    }
}

std::string SettingsPanel::value(wevel::SettingKey key) const
{
    QWidget* widget = control(key);
    switch (wevel::settingDescription(key).kind) {
    case SettingKind::OnOff:
        // Only a fully checked box counts as on.
        return std::string(wevel::onOff(static_cast<QCheckBox*>(widget)->checkState() == Qt::Checked));
    case SettingKind::Number:
    case SettingKind::Choice: return fromDisplay(static_cast<QComboBox*>(widget)->currentText());
    case SettingKind::Folder: return static_cast<ByteLineEdit*>(widget)->bytes();
    }
    // Reached only for a kind outside the enum's cases.
    return {};
}

void SettingsPanel::show(wevel::SettingKey key, std::string_view value)
{
    // An unchanged value changes nothing, not even the extra items.
    if (this->value(key) == value)
        return;
    showing_ = true;
    QWidget* widget = control(key);
    const wevel::SettingDescription& setting = wevel::settingDescription(key);
    switch (setting.kind) {
    case SettingKind::OnOff:
        static_cast<QCheckBox*>(widget)->setCheckState(value == "on" ? Qt::Checked : Qt::Unchecked);
        break;
    case SettingKind::Number:
    case SettingKind::Choice: {
        // A value the client takes but the pop-up does not list ("/set
        // isize=8") becomes an item of its own, so Save writes it back as it
        // was. Only the value shown keeps such an item.
        auto* popup = static_cast<QComboBox*>(widget);
        const QString title = toDisplay(value);
        int index = popup->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive);
        const int listed = static_cast<int>(setting.listed.size());
        // For example, with 3 listed items and the value "8" unlisted, any old extras are removed
        // and "8" becomes index 3. If the value matched an old extra, the loop below removes every
        // other extra, which leaves only the shown one.
        if (index < 0) {
            while (popup->count() > listed)
                popup->removeItem(popup->count() - 1);
            popup->addItem(title);
            index = popup->count() - 1;
        }
        popup->setCurrentIndex(index);
        for (int extra = popup->count() - 1; extra >= listed; --extra)
            if (extra != popup->currentIndex())
                popup->removeItem(extra);
        break;
    }
    case SettingKind::Folder: static_cast<ByteLineEdit*>(widget)->showBytes(value); break;
    }
    showing_ = false;
}

void SettingsPanel::showAll(const wevel::ScriptSettings& settings)
{
    for (const wevel::SettingDescription& setting : wevel::kSettings)
        show(setting.key, settings[setting.key]);
}
