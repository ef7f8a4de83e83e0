// Each setting is described once, in the core's table; the window's form
// must hold a control for every row, under the row's name, labelled with the
// row's words, its key in the tool tip and its place in the Tab order. A new
// setting left out of the form, or a label changed in one place only, fails
// here rather than in front of a player.

#include "WindowFixture.h"

#include "SettingTable.h"

#include <QKeySequence>
#include <QRegularExpression>

namespace {

using wevel::SettingKind;

using SettingTableTest = WindowTest;

// The text a setting is labelled with in the form: a check box's own text, or
// that of the label whose buddy the control is.
QString formLabel(QWidget* window, QWidget* control)
{
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return box->text();
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->buddy() == control)
            return label->text();
    return {};
}

QString mnemonicOf(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    return at >= 0 && at + 1 < text.size() ? text.mid(at + 1, 1).toUpper() : QString();
}

TEST_F(SettingTableTest, EveryRowHasItsControlLabelKeyAndPlaceInTheTabOrder)
{
    open();
    // The Tab order from the first control round once.
    QList<QWidget*> tabbed;
    QWidget* first = window->findChild<QWidget*>(QString::fromLatin1(wevel::kSettings[0].control));
    ASSERT_NE(first, nullptr);
    for (QWidget* w = first; w && !tabbed.contains(w); w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            tabbed << w;

    for (const wevel::SettingDescription& setting : wevel::kSettings) {
        const QString name = QString::fromLatin1(setting.control.data(), qsizetype(setting.control.size()));
        SCOPED_TRACE(name.toStdString());
        QWidget* control = window->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << "the form has no control of this name";
        switch (setting.kind) {
        case SettingKind::OnOff: EXPECT_NE(qobject_cast<QCheckBox*>(control), nullptr); break;
        case SettingKind::Number:
        case SettingKind::Choice: {
            auto* popup = qobject_cast<QComboBox*>(control);
            ASSERT_NE(popup, nullptr);
            QStringList listed;
            for (std::string_view item : setting.listed)
                listed << QString::fromUtf8(item.data(), qsizetype(item.size()));
            QStringList shown;
            for (int i = 0; i < popup->count(); ++i)
                shown << popup->itemText(i);
            EXPECT_EQ(shown.mid(0, listed.size()), listed) << "the pop-up lists the row's items, in order";
            break;
        }
        case SettingKind::Folder: EXPECT_NE(qobject_cast<QLineEdit*>(control), nullptr); break;
        }
        const QString label = formLabel(window.get(), control);
        EXPECT_EQ(label, QCoreApplication::translate("WevelConfWindow", setting.label))
            << "the form's label and the table's are one text";
        const QString key = mnemonicOf(label);
        ASSERT_FALSE(key.isEmpty()) << "the label gives a key";
        const QString tip = control->toolTip();
        EXPECT_TRUE(tip.contains(QKeySequence(Qt::ALT | QKeySequence(key)[0].key()).toString(QKeySequence::NativeText)))
            << "the tool tip names the label's key: " << tip.toStdString();
        EXPECT_TRUE(tabbed.contains(control)) << "Tab reaches it";
    }
}

} // namespace
