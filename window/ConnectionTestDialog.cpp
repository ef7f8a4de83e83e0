/*
 * Shows one world's connection test in a dialog that stays open for another try. test reads the
 * host, port and secure option from the world's record, shows them in the label and title, and
 * starts; startTest and showResult switch one button between Stop and Close and enable Test Again
 * only once a result is shown. finished from the owned ConnectionTest comes back as text through
 * showResult; Stop, Escape, hiding and closing each cancel the test.
 */
#include "ConnectionTestDialog.h"

#include "ByteText.h"
#include "ConnectionTest.h"
#include "WorldOptions.h"
#include "ui_ConnectionTestDialog.h"

#include <QPushButton>
#include <QScreen>
#include <algorithm>

using ByteText::markLineBreaks;
using ByteText::toDisplay;
using wevel::WorldKey;

ConnectionTestDialog::ConnectionTestDialog(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::ConnectionTestDialog>())
{
    ui->setupUi(this);
    test_ = new ConnectionTest(this);
    test_->setObjectName(QStringLiteral("connectionTest"));
    connect(test_, &ConnectionTest::finished, this,
            [this](const ConnectionTest::Result& result) { showResult(ConnectionTest::describe(result)); });
    connect(ui->buttonTestAgain, &QPushButton::clicked, this, &ConnectionTestDialog::startTest);
    connect(ui->buttonStopOrClose, &QPushButton::clicked, this, &ConnectionTestDialog::reject);
    // Wide enough for its title, a host name and most results on a line.
    setMinimumWidth(std::min(60 * fontMetrics().averageCharWidth(),
                             parent && parent->screen() ? parent->screen()->availableGeometry().width() * 9 / 10
                                                        : QWIDGETSIZE_MAX));
}

ConnectionTestDialog::~ConnectionTestDialog() = default;

void ConnectionTestDialog::test(const wevel::WorldRecord& world)
{
    // The raw values are what the test connects to; the marked display copies below only serve the
    // label and the title.
    host_ = QString::fromLocal8Bit(world.value(WorldKey::Host));
    port_ = QString::fromLocal8Bit(world.value(WorldKey::Port));
    // The secure flag comes from the options kept in the UseProxy value.
    secure_ = wevel::readWorldOptions(world.value(WorldKey::UseProxy)).secure;
    const QString name = markLineBreaks(toDisplay(world.value(WorldKey::World)));
    const QString host = markLineBreaks(toDisplay(world.value(WorldKey::Host)));
    const QString port = markLineBreaks(toDisplay(world.value(WorldKey::Port)));
    ui->labelTestedWorld->setText(secure_ ? tr("The world %1: %2, port %3, secure (TLS)").arg(name, host, port)
                                          : tr("The world %1: %2, port %3").arg(name, host, port));
    setWindowTitle(tr("Test Connection: %1").arg(name));
    show();
    raise();
    activateWindow();
    startTest();
}

void ConnectionTestDialog::startTest()
{
    // The labels can be set after start because start never delivers a result from within the
    // call.
    test_->start(host_, port_, secure_);
    ui->labelConnectionResult->setMessage(tr("Testing…"));
    ui->buttonStopOrClose->setText(tr("&Stop"));
    ui->buttonStopOrClose->setToolTip(tr("Stop the test (Escape)"));
    ui->buttonTestAgain->setEnabled(false);
    ui->buttonStopOrClose->setFocus(Qt::OtherFocusReason);
}

void ConnectionTestDialog::showResult(const QString& text)
{
    ui->labelConnectionResult->setMessage(text);
    ui->labelConnectionResult->announce();
    ui->buttonStopOrClose->setText(tr("&Close"));
    ui->buttonStopOrClose->setToolTip(tr("Close this window (Escape)"));
    ui->buttonTestAgain->setEnabled(true);
    // The keys go to the result, where a screen reader reads it and it can
    // be selected and copied; Return still closes.
    ui->labelConnectionResult->setFocus(Qt::OtherFocusReason);
    adjustSize();
}

void ConnectionTestDialog::reject()
{
    // Escape or Stop first ends a test under way; a second one closes.
    if (test_->isRunning()) {
        test_->cancel();
        // Cancel emits no finished, so the stopped state is shown here by hand.
        showResult(tr("Stopped before an answer came."));
        return;
    }
    QDialog::reject();
}

void ConnectionTestDialog::hideEvent(QHideEvent* event)
{
    // A hidden dialog gets no result later: the test is cancelled whatever hid the dialog.
    test_->cancel();
    QDialog::hideEvent(event);
}

void ConnectionTestDialog::closeEvent(QCloseEvent* event)
{
    test_->cancel();
    QDialog::closeEvent(event);
}
