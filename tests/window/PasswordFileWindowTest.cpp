// Where a password goes, as the window says it: the editor's note names
// the world's own file and shows only with a password; a Save into a file
// others may read asks first.

#include "WindowFixture.h"

#include <QRegularExpression>

namespace {

// Gives each test a script that only loads ~/mud/worlds.wvl, with both files readable by others
// (0644). A world added in the window is then expected to be named and saved with that loaded file
// and not with the script.
class PasswordFileTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_EQ(::mkdir((home + "/mud").c_str(), 0755), 0);
        writeScript("/load ~/mud/worlds.wvl\n", 0644);
        ::chmod(scriptPath().c_str(), 0644);
        const std::string worlds = home + "/mud/worlds.wvl";
        // open's 0644 is narrowed by the umask, so the chmod after close sets the exact mode that
        // the later checks start from.
        const int fd = ::open(worlds.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string text = "/addworld Mud m.example.org 1\n";
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
        ::chmod(worlds.c_str(), 0644);
    }
    // Returns the permission bits alone, or 0 when stat fails, so a missing file never compares
    // equal to 0600 or 0644.
    mode_t modeOf(const std::string& path) const
    {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
    // Clicks the first button whose text matches exactly, mnemonic ampersand included. When none
    // matches, it records a failure with the box's text and goes on rather than aborting.
    static void clickAnswer(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no answer " << text.toStdString() << " in: " << box->text().toStdString();
    }
};

TEST_F(PasswordFileTest, TheNoteNamesTheWorldsFileAndASaveThereAsksFirst)
{
    open();
    bool hiddenWithoutPassword = false;
    QString note;
    // Ctrl+N in the table opens the editor for a new world. The note label is read once before the
    // password fields are filled and once after, to show it appears only with a password.
    inEditor([&] { pressInWindow(table(), Qt::Key_N, Qt::ControlModifier); }, [&](QDialog*) {
        auto* label = widget<QLabel>("labelPasswordNote");
        fillEditor("", "New", "me", "", "", "n.example.org", "4000");
        hiddenWithoutPassword = !label->isVisible();
        widget<QLineEdit>("textPassword")->setText("pw");
        widget<QLineEdit>("textConfPass")->setText("pw");
        note = label->isVisible() ? label->text() : QString();
        click("buttonWorldOK");
    });
    EXPECT_TRUE(hiddenWithoutPassword);
    EXPECT_TRUE(note.contains("~/mud/worlds.wvl")) << note.toStdString();
    ASSERT_EQ(rows(), 2);

    // Going back writes nothing; then readable by you alone.
    QString preferred;
    // First Save: its one question is answered by going back, so nothing is written, the window
    // stays open (terminated stays empty) and the world file still lacks the password.
    QStringList asked = answering(
        {[&](QMessageBox* box) {
            preferred = box->defaultButton() ? box->defaultButton()->text() : QString();
            goBack(box);
        }},
        [&] { click("buttonSave"); });
    EXPECT_EQ(preferred, "Readable by &You Alone") << "Return keeps the passwords from the others";
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().contains("~/mud/worlds.wvl")) << asked.first().toStdString();
    EXPECT_EQ(terminated->size(), 0);
    EXPECT_EQ(readFile(home + "/mud/worlds.wvl").find("pw"), std::string::npos);
    // The second Save takes the restrictive answer. The world file then holds the password with
    // mode 0600, while the script keeps its 0644.
    asked = answering({[](QMessageBox* box) { clickAnswer(box, "Readable by &You Alone"); }},
                      [&] { printedBy([&] { click("buttonSave"); }); });
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(terminated->size(), 1);
    EXPECT_NE(readFile(home + "/mud/worlds.wvl").find("pw"), std::string::npos);
    EXPECT_EQ(modeOf(home + "/mud/worlds.wvl"), 0600u);
    EXPECT_EQ(modeOf(scriptPath()), 0644u) << "the script holds no password and is left as it was";
}

} // namespace
