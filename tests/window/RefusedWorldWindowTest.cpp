// A world the client cannot connect to stays said until it is mended: a
// mark in its row (an icon and the cell's accessible description), in
// Review, at Save and at the next start.

#include "WindowFixture.h"

namespace {

class RefusedWorldTest : public WindowTest {
protected:
    QString description(int row) const
    {
        return table()->model()->index(row, 0).data(Qt::AccessibleDescriptionRole).toString();
    }
    bool marked(int row) const
    {
        return !table()->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull();
    }
};

TEST_F(RefusedWorldTest, APortTheClientRefusesIsSaidAtStartInTheRowInReviewAndAtSave)
{
    writeScript("/addworld Medievia medievia.example.com 70000\n/addworld Fine f.example.org 4000\n");
    open();
    // At start: said, the keys on the worlds.
    EXPECT_TRUE(status().contains("Medievia")) << status().toStdString();
    EXPECT_TRUE(status().contains("70000")) << status().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), table());
    // In its row, and only there.
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(description(0).contains("70000")) << description(0).toStdString();
    EXPECT_FALSE(marked(1));
    EXPECT_FALSE(description(1).contains("port"));
    // In Review.
    QString note;
    inModal<QDialog>([&] { QTest::keyClick(window.get(), Qt::Key_R, Qt::ControlModifier); }, [&](QDialog* review) {
        note = review->findChild<QLabel*>(QStringLiteral("labelReviewNote"))->text();
    });
    EXPECT_TRUE(note.contains("Medievia")) << note.toStdString();
    // At Save, where the player reads wevelconf's messages.
    StderrCapture errors;
    printedBy([&] { click("buttonSave"); });
    const std::string said = errors.text();
    EXPECT_NE(said.find("Medievia"), std::string::npos) << said;
    EXPECT_EQ(terminated->size(), 1);
}

TEST_F(RefusedWorldTest, TheMarkComesWithAnEditAndGoesOnceMended)
{
    writeScript("/addworld Medievia medievia.example.com 4000\n");
    open();
    EXPECT_TRUE(status().isEmpty());
    EXPECT_FALSE(marked(0));
    inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog*) {
        widget<QLineEdit>("textPort")->setText("0");
        click("buttonWorldOK");
    });
    EXPECT_TRUE(marked(0));
    EXPECT_TRUE(description(0).contains("port")) << description(0).toStdString();
    inEditor([&] { pressInWindow(table(), Qt::Key_Return); }, [&](QDialog*) {
        widget<QLineEdit>("textPort")->setText("23");
        click("buttonWorldOK");
    });
    EXPECT_FALSE(marked(0));
    EXPECT_TRUE(description(0).isEmpty() || !description(0).contains("port")) << description(0).toStdString();
}

} // namespace

namespace {

// Switching the matching style names, before Save, each trigger of the
// script the client would refuse under the new style, with its line.
TEST_F(RefusedWorldTest, SwitchingTheMatchingStyleNamesTheTriggersItBreaks)
{
    writeScript("/set matching=glob\n/def -t'*tells you*' tell = /echo told\n/def -mglob -t'*pages*' p = /echo\n");
    open();
    auto* popup = widget<QComboBox>("popupDefMatch");
    popup->setFocus();
    popup->setCurrentIndex(popup->findText("regexp"));
    EXPECT_TRUE(status().contains("line 2")) << status().toStdString() << "/" << popup->currentText().toStdString() << "/" << window->findChild<QLabel*>("textStatus")->text().toStdString();
    EXPECT_TRUE(status().contains("tells you")) << status().toStdString();
    EXPECT_FALSE(status().contains("pages")) << "a trigger with a style of its own";
    EXPECT_EQ(QApplication::focusWidget(), popup);
    // Back to glob, the message goes.
    popup->setCurrentIndex(popup->findText("glob"));
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();
}

} // namespace
