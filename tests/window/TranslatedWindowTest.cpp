// The window on a German desktop (LANGUAGE=de): both windows and a Save's
// question speak German, every window keeps one key per mnemonic, and what
// the client reads stays byte for byte as in English.

#include "WindowFixture.h"

#include "ConnectionTest.h"
#include "ConnectionTestDialog.h"
#include "SaveReviewDialog.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTranslator>
#include <map>

namespace {

const std::string kScript = "/visual off\n"
                            "/set isize=5\n"
                            "; a comment of the player's\n"
                            "/addworld -T'tiny' Elsewhere bob secret elsewhere.example.org 4201\n";

// Runs `action` with the texts in English: the translators main loaded are
// taken out for its time, as if the desktop spoke English.
void inEnglish(const std::function<void()>& action)
{
    const QList<QTranslator*> translators = qApp->findChildren<QTranslator*>();
    for (QTranslator* translator : translators)
        QCoreApplication::removeTranslator(translator);
    action();
    for (QTranslator* translator : translators)
        QCoreApplication::installTranslator(translator);
}

bool isIn(const QWidget* widget, const QWidget* part)
{
    return part && (widget == part || part->isAncestorOf(widget));
}

// Every text the user reads or hears in `root` (leaving out `except`, a
// window of its own): "object.what" to the text.
using Texts = std::map<std::string, QString>;
Texts textsOf(QWidget* root, const QWidget* except = nullptr)
{
    Texts texts;
    const auto add = [&](const QObject* object, const char* what, const QString& text) {
        if (!text.isEmpty())
            texts[object->objectName().toStdString() + "." + what] = text;
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")) || isIn(w, except))
            continue;
        add(w, "toolTip", w->toolTip());
        add(w, "accessibleName", w->accessibleName());
        add(w, "accessibleDescription", w->accessibleDescription());
        if (w->isWindow())
            add(w, "windowTitle", w->windowTitle());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(w, "text", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(w, "text", button->text());
        if (auto* box = qobject_cast<QGroupBox*>(w))
            add(w, "title", box->title());
        if (auto* field = qobject_cast<QLineEdit*>(w))
            add(w, "placeholderText", field->placeholderText());
        if (auto* table = qobject_cast<QTableView*>(w))
            for (int c = 0; c < table->model()->columnCount(); ++c)
                add(w, ("header" + std::to_string(c)).c_str(),
                    table->model()->headerData(c, Qt::Horizontal).toString());
    }
    for (QAction* action : root->findChildren<QAction*>()) {
        if (action->objectName().isEmpty() || isIn(qobject_cast<QWidget*>(action->parent()), except))
            continue;
        add(action, "text", action->text());
        add(action, "toolTip", action->toolTip());
    }
    return texts;
}

// A mnemonic: the key, the text it stands in, and the tool tip of the
// control it names (the button, or the label's buddy).
struct Mnemonic {
    QChar key;
    QString text;
    QString toolTip;
};

QChar mnemonicIn(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i; // "&&" is an ampersand
    }
    return {};
}

std::vector<Mnemonic> mnemonicsOf(QWidget* root, const QWidget* except = nullptr)
{
    std::vector<Mnemonic> found;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (isIn(w, except) || !w->isVisibleTo(root))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && !mnemonicIn(button->text()).isNull())
            found.push_back({mnemonicIn(button->text()), button->text(), button->toolTip()});
        if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy() && !mnemonicIn(label->text()).isNull())
            found.push_back({mnemonicIn(label->text()), label->text(), label->buddy()->toolTip()});
    }
    return found;
}

// One key per control within a window, and a control's tool tip, where it
// names its Alt key, names that one.
void expectUsableMnemonics(const std::vector<Mnemonic>& mnemonics, const char* where)
{
    std::map<QChar, QString> taken;
    static const QRegularExpression altKey(QStringLiteral("Alt\\+(\\w)\\b"));
    for (const Mnemonic& m : mnemonics) {
        const auto [at, fresh] = taken.emplace(m.key, m.text);
        EXPECT_TRUE(fresh) << where << ": \"" << m.text.toStdString() << "\" and \"" << at->second.toStdString()
                           << "\" both take Alt+" << QString(m.key).toStdString();
        const QRegularExpressionMatch named = altKey.match(m.toolTip);
        if (named.hasMatch()) {
            EXPECT_EQ(named.captured(1).toLower(), QString(m.key))
                << where << ": the tool tip \"" << m.toolTip.toStdString() << "\" for \""
                << m.text.toStdString() << "\"";
        }
    }
}

// Texts that are the same words in German.
bool sameInGerman(const QString& english)
{
    static const QStringList same{QStringLiteral("OK"), QStringLiteral("Status"), QStringLiteral("Host"),
                                  QStringLiteral("&Host:"), QStringLiteral("Port"),
                                  // the file's name and the program's, in every language
                                  QStringLiteral("~/.wevelrc[*] — wevelconf")};
    return same.contains(english);
}

void expectGerman(const Texts& english, const Texts& german, const char* where)
{
    ASSERT_FALSE(english.empty()) << where;
    for (const auto& [key, text] : english) {
        const auto it = german.find(key);
        ASSERT_NE(it, german.end()) << where << ": " << key << " has no German text for \"" << text.toStdString()
                                    << "\"";
        if (!sameInGerman(text)) {
            EXPECT_NE(it->second, text) << where << ": " << key << " is still English";
        }
    }
    EXPECT_EQ(german.size(), english.size()) << where;
}

class TranslatedWindowTest : public WindowTest {
protected:
    // The world editor once it has been opened; it is built on first use.
    QDialog* editor() const { return window->findChild<QDialog*>(QStringLiteral("panelWorld")); }

    // The main window's texts and mnemonics, then the world editor's, as
    // the Add… button opens it.
    struct Seen {
        Texts window, editor;
        std::vector<Mnemonic> windowKeys, editorKeys;
    };
    Seen look()
    {
        Seen seen;
        open();
        seen.window = textsOf(window.get(), editor());
        seen.windowKeys = mnemonicsOf(window.get(), editor());
        const EditorVisit visit = inEditor([&] { click("buttonAddWorld"); }, [&](QDialog* panel) {
            seen.editor = textsOf(panel);
            seen.editorKeys = mnemonicsOf(panel);
        });
        EXPECT_TRUE(visit.opened);
        window.reset();
        return seen;
    }

    // Presses Save on a read-only script, which asks first; returns what
    // was printed, and the question's text and buttons in `question`.
    struct Question {
        QString title, text;
        QStringList buttons;
    };
    std::string saveReadOnly(Question& question)
    {
        writeScript(kScript, 0444);
        ::chmod(scriptPath().c_str(), 0444);
        open();
        const std::string printed = printedBy([&] {
            answering({[&](QMessageBox* box) {
                          question.title = box->windowTitle();
                          question.text = box->text();
                          for (QAbstractButton* b : box->buttons())
                              question.buttons << b->text();
                          proceed(box);
                      }},
                      [&] { click("buttonSave"); });
        });
        window.reset();
        return printed;
    }
};

TEST_F(TranslatedWindowTest, TheDesktopAsksForGerman)
{
    ASSERT_FALSE(QLocale::system().uiLanguages().isEmpty());
    EXPECT_TRUE(QLocale::system().uiLanguages().first().startsWith(QLatin1String("de")))
        << "run with LANGUAGE=de: " << QLocale::system().uiLanguages().join(QLatin1Char(':')).toStdString();
}

TEST_F(TranslatedWindowTest, BothWindowsSpeakGermanWithOneKeyPerMnemonic)
{
    writeScript(kScript);
    Seen english;
    inEnglish([&] { english = look(); });
    const Seen german = look();

    expectGerman(english.window, german.window, "main window");
    expectGerman(english.editor, german.editor, "world editor");
    // The columns, as the table and a screen reader name them.
    EXPECT_EQ(german.window.at("tableWorlds.header0"), QStringLiteral("Welt"));
    EXPECT_EQ(german.editor.at("panelWorld.windowTitle"), QStringLiteral("Welt hinzufügen"));

    // As many mnemonics as in English, each on a key of its own.
    using Keys = const std::vector<Mnemonic>*;
    for (const auto& [keys, englishKeys, where] :
         {std::tuple<Keys, Keys, const char*>{&german.windowKeys, &english.windowKeys, "main window (German)"},
          {&german.editorKeys, &english.editorKeys, "world editor (German)"},
          {&english.windowKeys, &english.windowKeys, "main window (English)"},
          {&english.editorKeys, &english.editorKeys, "world editor (English)"}}) {
        EXPECT_EQ(keys->size(), englishKeys->size()) << where;
        EXPECT_GE(keys->size(), 10u) << where;
        expectUsableMnemonics(*keys, where);
    }
}

TEST_F(TranslatedWindowTest, SaveAsksInGermanAndTellsTheClientWhatItWouldInEnglish)
{
    Question english, german;
    std::string englishPrinted, englishSaved;
    inEnglish([&] {
        englishPrinted = saveReadOnly(english);
        englishSaved = readFile(scriptPath());
    });
    ASSERT_EQ(terminated->count(), 1);
    ::unlink((scriptPath() + ".bak").c_str());
    ::chmod(scriptPath().c_str(), 0600);

    const std::string germanPrinted = saveReadOnly(german);

    // The question and its buttons in German, one key per mnemonic.
    EXPECT_EQ(german.title, QStringLiteral("Ein schreibgeschütztes Skript ersetzen?"));
    EXPECT_TRUE(german.text.contains(QString::fromStdString(scriptPath()))) << german.text.toStdString();
    EXPECT_NE(german.text, english.text);
    ASSERT_EQ(german.buttons.size(), english.buttons.size());
    for (qsizetype i = 0; i < german.buttons.size(); ++i)
        EXPECT_NE(german.buttons[i], english.buttons[i]);
    std::set<QChar> keys;
    for (const QString& text : german.buttons) {
        ASSERT_FALSE(mnemonicIn(text).isNull()) << text.toStdString();
        EXPECT_TRUE(keys.insert(mnemonicIn(text)).second) << text.toStdString();
    }

    // The client's lines and the script are the same bytes.
    EXPECT_NE(englishPrinted.find("/visual off\n"), std::string::npos) << englishPrinted;
    EXPECT_EQ(germanPrinted, englishPrinted);
    EXPECT_EQ(readFile(scriptPath()), englishSaved);
}

TEST_F(TranslatedWindowTest, TheUnsavedQuestionsStandardButtonsFollowInGerman)
{
    // Qt's own texts come from the system's Qt translations.
    const QString qtGerman = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
    ASSERT_TRUE(QFileInfo::exists(qtGerman)) << qtGerman.toStdString()
                                             << " is missing; bash scripts/setup-debian.sh installs it";
    writeScript(kScript);
    open();
    widget<QCheckBox>("checkUseVisual")->click();

    QString text;
    std::map<QMessageBox::StandardButton, QString> buttons;
    EXPECT_TRUE(inModal<QMessageBox>([&] { press(window.get(), Qt::Key_Escape); }, [&](QMessageBox* box) {
        text = box->text();
        for (auto b : {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel})
            buttons[b] = box->button(b)->text().remove(QLatin1Char('&'));
        box->button(QMessageBox::Cancel)->click();
    }));
    EXPECT_EQ(text, QStringLiteral("Ihre Änderungen an ~/.wevelrc vor dem Beenden speichern?"));
    EXPECT_EQ(buttons[QMessageBox::Save], QStringLiteral("Speichern"));
    EXPECT_EQ(buttons[QMessageBox::Discard], QStringLiteral("Verwerfen"));
    // Going back is worded as in every other question of the window.
    EXPECT_EQ(buttons[QMessageBox::Cancel], QStringLiteral("Zurück zum Fenster"));
    EXPECT_EQ(terminated->count(), 0);
}

} // namespace

namespace {

// The small window of a connection test and the review of a Save speak
// German too, keys and all; what they say of the world and the script (its
// name, host, port and lines) stays as it is.
TEST_F(TranslatedWindowTest, TheConnectionTestAndTheReviewSpeakGerman)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const quint16 port = server.serverPort();
    server.close(); // refused
    writeScript(kScript + "/addworld Shut 127.0.0.1 " + std::to_string(port) + "\n");
    struct Seen {
        Texts test, review;
        std::vector<Mnemonic> testKeys;
    };
    const auto look = [&] {
        Seen seen;
        open();
        QApplication::setActiveWindow(window.get());
        selectRow(1);
        pressInWindow(table(), Qt::Key_T, Qt::ControlModifier);
        auto* dialog = window->findChild<ConnectionTestDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return seen;
        QSignalSpy finished(dialog->connectionTest(), &ConnectionTest::finished);
        EXPECT_TRUE(finished.wait(30000));
        seen.test = textsOf(dialog);
        seen.testKeys = mnemonicsOf(dialog);
        dialog->close();
        widget<QCheckBox>("checkUseMore")->click();
        EXPECT_TRUE(inModal<SaveReviewDialog>([&] { click("buttonReview"); },
                                              [&](SaveReviewDialog* review) { seen.review = textsOf(review); }));
        window.reset();
        return seen;
    };
    Seen english;
    inEnglish([&] { english = look(); });
    const Seen german = look();
    expectGerman(english.test, german.test, "connection test");
    expectGerman(english.review, german.review, "review");
    EXPECT_TRUE(german.test.at("labelConnectionResult.text").startsWith(QStringLiteral("abgewiesen")))
        << german.test.at("labelConnectionResult.text").toStdString();
    EXPECT_EQ(german.review.at("labelReviewSummary.text"),
              QStringLiteral("Speichern würde 1 Datei ändern: 1 Zeile hinzugefügt."));
    EXPECT_EQ(german.testKeys.size(), english.testKeys.size());
    expectUsableMnemonics(german.testKeys, "connection test (German)");
    expectUsableMnemonics(english.testKeys, "connection test (English)");
}

} // namespace
