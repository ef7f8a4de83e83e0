#pragma once

#include <QObject>

// Keeps the mouse wheel from changing a setting the user is only scrolling
// past: a pop-up or spin control takes the wheel only while it has the
// focus (which a click or Tab gives it); otherwise the wheel goes on to
// what holds it, so the page scrolls.
class WheelGuard : public QObject {
    Q_OBJECT
public:
    // Guards every pop-up and spin control inside `root`, and gives each
    // focus by click and Tab only, not by the wheel.
    static void guard(QWidget* root);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
