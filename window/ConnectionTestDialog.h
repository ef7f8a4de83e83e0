#pragma once

#include "WorldRecord.h"

#include <QDialog>
#include <memory>

class ConnectionTest;
namespace Ui {
class ConnectionTestDialog;
}

// A world of the list tested from the list: a small window beside the main
// one, which stays usable meanwhile. It names the world and where it is,
// says the test under way and then its result; Stop (or Escape) ends a test
// under way, and Close (or Escape) the window.
class ConnectionTestDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectionTestDialog(QWidget* parent = nullptr);
    ~ConnectionTestDialog() override;

    // Shows the window and tests `world`, stopping a test under way.
    void test(const wevel::WorldRecord& world);
    ConnectionTest* connectionTest() const { return test_; }

public slots:
    void reject() override;

protected:
    void hideEvent(QHideEvent* event) override;
    // The title bar's close button closes, test or no test.
    void closeEvent(QCloseEvent* event) override;

private:
    void startTest();
    void showResult(const QString& text);

    std::unique_ptr<Ui::ConnectionTestDialog> ui;
    ConnectionTest* test_ = nullptr;
    QString host_;
    QString port_;
    bool secure_ = false;
};
