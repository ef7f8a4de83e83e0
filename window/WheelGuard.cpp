#include "WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

void WheelGuard::guard(QWidget* root)
{
    auto* guard = new WheelGuard(root);
    const auto protect = [guard](QWidget* control) {
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(guard);
    };
    for (QComboBox* control : root->findChildren<QComboBox*>())
        protect(control);
    for (QAbstractSpinBox* control : root->findChildren<QAbstractSpinBox*>())
        protect(control);
    // A scroll bar is what the wheel is for; a slider is a setting.
    for (QAbstractSlider* control : root->findChildren<QAbstractSlider*>())
        if (!control->inherits("QScrollBar"))
            protect(control);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* control = static_cast<QWidget*>(watched);
        if (!control->hasFocus()) {
            // Ignored and filtered out: Qt hands it on to the parents, the
            // scroll area among them, as if the control were not there.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
