#pragma once

#include "ScriptWriter.h"
#include "SettingTable.h"
#include "WevelConfController.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <set>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The seventh line a Save prints, the one that tells the player where the
// settings went, as the writer makes it.
inline std::string savedEchoLine()
{
    const std::string lines = wevel::channelLines({});
    return lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
}

// The names of the settings' pop-ups, from the table: a test that goes
// through them all cannot leave a new one out.
inline std::vector<std::string> settingPopups()
{
    std::vector<std::string> names;
    for (const wevel::SettingDescription& setting : wevel::kSettings)
        if (setting.kind == wevel::SettingKind::Number || setting.kind == wevel::SettingKind::Choice)
            names.emplace_back(setting.control);
    return names;
}

// Captures what is written to a file descriptor (standard output, where the
// client reads a Save's lines; standard error, wevelconf's own messages)
// while it lives.
class DescriptorCapture {
public:
    explicit DescriptorCapture(int fd) : target_(fd)
    {
        std::fflush(nullptr);
        char templ[] = "/tmp/wevel-capture-XXXXXX";
        fd_ = ::mkstemp(templ);
        ::unlink(templ);
        saved_ = ::dup(target_);
        ::dup2(fd_, target_);
    }
    ~DescriptorCapture() { restore(); }
    std::string text()
    {
        restore();
        std::string out;
        ::lseek(fd_, 0, SEEK_SET);
        char buf[4096];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            out.append(buf, static_cast<std::size_t>(n));
        return out;
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(nullptr);
        ::dup2(saved_, target_);
        ::close(saved_);
        saved_ = -1;
    }
    int target_;
    int fd_ = -1;
    int saved_ = -1;
};

struct StdoutCapture : DescriptorCapture {
    StdoutCapture() : DescriptorCapture(STDOUT_FILENO) {}
};

struct StderrCapture : DescriptorCapture {
    StderrCapture() : DescriptorCapture(STDERR_FILENO) {}
};

// A window opened on a startup script in a temporary home folder, driven
// through its real widgets.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char templ[] = "/tmp/wevel-home-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        home = templ;
        ::setenv("HOME", home.c_str(), 1);
    }

    void TearDown() override
    {
        window.reset();
        std::system(("rm -rf '" + home + "' '" + home + "-away'").c_str());
    }

    // The home folder, script and all, moved away while the window is open:
    // a Save finds no folder to write the script it read into.
    void takeHomeAway() const
    {
        ASSERT_EQ(::rename(home.c_str(), (home + "-away").c_str()), 0);
    }

    std::string scriptPath() const { return home + "/.wevelrc"; }

    void writeScript(const std::string& text, mode_t mode = 0600) const
    {
        const int fd = ::open(scriptPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }

    static std::string readFile(const std::string& path)
    {
        std::string data;
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return "<missing>";
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            data.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        return data;
    }

    std::set<std::string> homeEntries() const
    {
        std::set<std::string> names;
        DIR* d = ::opendir(home.c_str());
        if (!d)
            return names;
        while (const dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        ::closedir(d);
        return names;
    }

    void open()
    {
        window = std::make_unique<WevelConfController>();
        terminated = std::make_unique<QSignalSpy>(window.get(), &WevelConfController::terminateRequested);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // What `action` writes to file descriptor 1: the client reads the tool's
    // standard output, so that is where the check belongs.
    static std::string printedBy(const std::function<void()>& action)
    {
        StdoutCapture capture;
        action();
        return capture.text();
    }

    template <class T>
    T* widget(const char* name) const
    {
        T* w = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QTableView* table() const { return widget<QTableView>("tableWorlds"); }
    int rows() const { return table()->model()->rowCount(); }
    QString cell(int row, int column) const
    {
        return table()->model()->index(row, column).data().toString();
    }
    QStringList column(int c) const
    {
        QStringList values;
        for (int r = 0; r < rows(); ++r)
            values << cell(r, c);
        return values;
    }
    void selectRow(int row) const { table()->selectRow(row); }
    // The selected row of the table (not the world's place in the list
    // while a filter is on), or -1.
    int selected() const
    {
        const QModelIndexList rows = table()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    bool rowVisible(int row) const
    {
        const QRect r = table()->visualRect(table()->model()->index(row, 0));
        return table()->viewport()->rect().intersects(r);
    }
    QAction* action(const char* name) const
    {
        QAction* a = window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    // A key as the window system hands it over: to the focused widget of
    // w's window, after the shortcuts have had their say, and on to its
    // parents while none takes it.
    static void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QWidget* focused = w->window()->focusWidget();
        QTest::keyClick(focused ? focused : w->window(), key, modifiers);
    }
    static void pressInWindow(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        focus->setFocus();
        press(focus, key, modifiers);
    }
    void click(const char* button) const { QTest::mouseClick(widget<QAbstractButton>(button), Qt::LeftButton); }
    QString status() const
    {
        QLabel* s = widget<QLabel>("textStatus");
        return s->isVisible() ? s->text() : QString();
    }

    // Runs `trigger` (which opens the world editor and returns only when it
    // closes) and `act` inside the editor's own loop. An editor that `act`
    // leaves open is cancelled, and reported through the return value.
    struct EditorVisit {
        bool opened = false;
        bool leftOpen = false;
    };
    EditorVisit inEditor(const std::function<void()>& trigger, const std::function<void(QDialog*)>& act)
    {
        EditorVisit visit;
        QTimer timer; // dies with this call, so it never fires into a later test
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // The editor is built the first time it opens.
            QDialog* panel = window->findChild<QDialog*>(QStringLiteral("panelWorld"));
            visit.opened = panel && panel->isVisible();
            if (!visit.opened)
                return;
            act(panel);
            if (panel->isVisible()) {
                visit.leftOpen = true;
                panel->reject();
            }
        });
        timer.start(0);
        trigger();
        // Deliver what the window system queued on closing (the activation
        // of the main window).
        QCoreApplication::processEvents();
        return visit;
    }

    // Opens the world editor with Add… and closes it again: it is built the
    // first time it opens, and some tests look at its parts from outside.
    void buildEditor()
    {
        const EditorVisit visit = inEditor([&] { click("buttonAddWorld"); }, [](QDialog* panel) { panel->reject(); });
        ASSERT_TRUE(visit.opened);
    }

    // Runs `action` and answers each question it asks (a modal message box)
    // in turn: the i-th goes to answers[i], which clicks a button or leaves
    // the box open for something else to close. A question beyond the
    // answers is sent back to the window. Returns the questions' texts.
    using Answer = std::function<void(QMessageBox*)>;
    QStringList answering(const std::vector<Answer>& answers, const std::function<void()>& action)
    {
        QStringList asked;
        QPointer<QMessageBox> current;
        QTimer timer; // dies with this call, so it never fires into a later test
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == current)
                return;
            current = box;
            const auto i = static_cast<std::size_t>(asked.size());
            asked << box->text();
            if (i < answers.size())
                answers[i](box);
            else
                goBack(box);
        });
        timer.start();
        action();
        return asked;
    }
    static void proceed(QMessageBox* box)
    {
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::AcceptRole) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button goes ahead in: " << box->text().toStdString();
    }
    static void goBack(QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton); }
    static void discard(QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Discard), Qt::LeftButton); }

    // Runs `trigger`, which may open a modal dialog of type T and wait in
    // its loop, and `act` on that dialog from inside the loop. A dialog
    // `act` leaves open is rejected. Returns whether such a dialog opened.
    template <class T>
    bool inModal(const std::function<void()>& trigger, const std::function<void(T*)>& act)
    {
        bool opened = false;
        QTimer timer; // dies with this call, so it never fires into a later test
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            opened = true;
            act(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        timer.start(0);
        trigger();
        QCoreApplication::processEvents();
        return opened;
    }

    // Runs `trigger` and answers the unsaved-changes question it asks with
    // `answer`. Returns whether the question was asked.
    bool answeringUnsaved(QMessageBox::StandardButton answer, const std::function<void()>& trigger)
    {
        return inModal<QMessageBox>(trigger, [&](QMessageBox* box) { box->button(answer)->click(); });
    }

    // Goes through the editor's fields as the user does, leaving each in
    // turn (its warnings then show), and ends on OK without pressing it.
    void leaveFields(QDialog* panel) const
    {
        // Offscreen there is no window manager to hand the keys to the editor.
        QApplication::setActiveWindow(panel);
        for (const char* f : {"textWorldName", "textCharacter", "textPassword", "textConfPass", "textHost", "textPort"})
            widget<QWidget>(f)->setFocus();
        widget<QWidget>("buttonWorldOK")->setFocus();
    }

    void fillEditor(const QString& type, const QString& name, const QString& chr, const QString& pass,
                    const QString& conf, const QString& host, const QString& port) const
    {
        widget<QComboBox>("comboType")->setEditText(type);
        widget<QLineEdit>("textWorldName")->setText(name);
        widget<QLineEdit>("textCharacter")->setText(chr);
        widget<QLineEdit>("textPassword")->setText(pass);
        widget<QLineEdit>("textConfPass")->setText(conf);
        widget<QLineEdit>("textHost")->setText(host);
        widget<QLineEdit>("textPort")->setText(port);
    }

    std::string home;
    std::unique_ptr<WevelConfController> window;
    std::unique_ptr<QSignalSpy> terminated;
};

