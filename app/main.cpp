#include "CommandLine.h"
#include "Diagnostics.h"
#include "ProcessStart.h"
#include "TerminalFace.h"
#include "TerminationSignals.h"
#include "Translations.h"
#include "WevelConfController.h"
#include "WorldLink.h"

#include <QApplication>
#include <QByteArray>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <strings.h>
#include <unistd.h>

namespace {

// Until the application object stands, Qt's messages are held back: when no
// display can be opened, Qt would print several lines and abort; the user
// gets one line and exit status 1 instead.
bool g_started = false;
QByteArray g_displayProblem;
char* g_program = nullptr;

// How the player runs wevelconf in the terminal from inside the client:
// /sh hands it the terminal, and the lines of a Save go to a file the
// client then runs.
constexpr const char* kFromTheClient =
    "/sh -q wevelconf --terminal > ~/.wevelconf.out, then /load -q ~/.wevelconf.out";

// Only where the keys are the user's: under the client's /quote standard
// input is /dev/null, and the client keeps reading the keyboard.
bool canRunInTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

// Said when no window can be opened: what the user can do instead.
std::string noWindowAdvice()
{
    if (canRunInTerminal())
        return {};
    return std::string("; to use it in the terminal from inside the client: ") + kFromTheClient
           + "; from a shell: wevelconf --terminal";
}

void startupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_started) {
        // Under the client's /quote, a line of Qt's own would go to the game.
        if (wevel::outputsShareOnePipe())
            wevel::say(qFormatLogMessage(type, context, message).toLocal8Bit().toStdString());
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
        return;
    }
    // "could not connect to display :1" names the display; without a name
    // after it, Qt's own closing message says more.
    if (message.contains(QLatin1String("could not connect to display"), Qt::CaseInsensitive)
        && !message.trimmed().endsWith(QLatin1String("display")) && g_displayProblem.isEmpty())
        g_displayProblem = message.toLocal8Bit();
    if (type == QtFatalMsg) {
        const QByteArray reason =
            g_displayProblem.isEmpty() ? message.section(QLatin1String(". "), 0, 0).toLocal8Bit()
                                       : g_displayProblem;
        // The display refused, but the user has a terminal: the same job there.
        if (canRunInTerminal() && g_program) {
            char terminalOption[] = "--terminal";
            char* const arguments[] = {g_program, terminalOption, nullptr};
            ::execv("/proc/self/exe", arguments);
        }
        wevel::say("cannot open its window: " + reason.toStdString() + noWindowAdvice());
        _exit(1);
    }
}

constexpr const char* kUsage =
    "Usage: wevelconf [QT-OPTION...]\n"
    "       wevelconf --terminal\n"
    "       wevelconf telnet://HOST:PORT | telnets://HOST:PORT\n"
    "       wevelconf COMMAND [ARGUMENT...] [-- COMMAND...]\n"
    "       wevelconf --help | --version\n"
    "\n"
    "Edits the world client's startup script, ~/.wevelrc, in a window: its\n"
    "settings and its worlds. Save writes the script anew (the former one is kept\n"
    "as ~/.wevelrc.bak), prints the settings as client commands on standard output\n"
    "(one line a setting, then an echo line) and quits. Cancel quits having\n"
    "written and printed nothing.\n"
    "\n"
    "Run it from inside the client, which then reads those commands at once:\n"
    "  /quote -dexec !wevelconf\n"
    "\n"
    "With a telnet:// or telnets:// link (as a web browser passes it on), the\n"
    "window opens with the world editor filled in for that world; nothing is\n"
    "saved until you save.\n"
    "\n"
    "Where no window can be opened (over SSH, in screen or tmux), it runs full\n"
    "screen in the terminal instead, when standard input is one. From inside the\n"
    "client, hand it the terminal and run what Save printed:\n"
    "  /sh -q wevelconf --terminal > ~/.wevelconf.out\n"
    "  /load -q ~/.wevelconf.out\n"
    "\n"
    "Commands, which open no window and ask nothing (see wevelconf(1)):\n"
    "  list                    the worlds as the client holds them (* the start world)\n"
    "  show WORLD              one world, field by field\n"
    "  get SETTING             a setting's value\n"
    "  settings                every setting and its value\n"
    "  set SETTING VALUE       change a setting\n"
    "  world add NAME HOST PORT [--type T] [--character C] [--secure] [--direct]\n"
    "            [--echo] [--local-address A] [--file F] [--after WORLD | --first]\n"
    "            [--password-stdin | --ask-password]\n"
    "  world add telnet://HOST:PORT | telnets://HOST:PORT [--name NAME] [...]\n"
    "  world edit NAME [--host H] [--port P] [--rename NEW] [--[no-]secure] [...]\n"
    "  world remove NAME\n"
    "  world move NAME --before OTHER | --after OTHER\n"
    "  world duplicate NAME NEW\n"
    "Settings: visual, isize, more, redef, matching, lcd (the script folder).\n"
    "Changes joined by -- (or the lines of --batch FILE) are one Save, all or\n"
    "nothing, made as a window's Save: in place, locked, merged, backed up.\n"
    "  --json             print for programs: one documented shape with a version\n"
    "  --show-passwords   show passwords, which are otherwise never printed\n"
    "  --password-stdin   read the world's password from standard input\n"
    "  --ask-password     ask for it on the terminal, not echoed\n"
    "  --dry-run          print what the Save would change, as a diff; change nothing\n"
    "  --client-commands  after a Save, print the Save's lines for the client\n"
    "  --wait SECONDS     wait so long for another Save's lock (10 unless given)\n"
    "  --mine, --theirs   decide a conflict with another program's change\n"
    "  --batch FILE       more changes, one a line (- for standard input)\n"
    "A password is never taken as an argument.\n"
    "\n"
    "Options:\n"
    "      --terminal run in the terminal, even where a window could open\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "Qt's own options, such as -platform NAME or -style NAME, are passed to Qt;\n"
    "any other option or argument is refused.\n"
    "\n"
    "Exit status: 0 after Save or Cancel, or a command done; 1 when neither the\n"
    "window nor the terminal can be used, the script cannot be read, or the client\n"
    "cannot be told;\n"
    "2 for a command, option or argument that is not understood;\n"
    "3 for a value the client would not read as given, or an unknown world;\n"
    "4 for a conflict with another program's change (nothing saved);\n"
    "5 when another Save held the lock for the whole wait (nothing saved);\n"
    "6 when the files could not be written (the message says what holds);\n"
    "128+N when signal N ended it while it waited for you, or for the client.\n"
    "\n"
    "See wevelconf(1) for the keys, the files and what Save keeps.\n";

// --help and --version are answered before any window or display is needed.
// Returns the exit status, or -1 to go on.
int answerInformationOptions(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("wevelconf " WEVELCONF_VERSION "\n", stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
    }
    return -1;
}

// Qt takes its own options out of argv; whatever is left it did not want
// either, and ignoring it silently would hide a typing mistake.
bool refuseLeftOverArguments(int argc, char** argv)
{
    if (argc <= 1)
        return false;
    const char* arg = argv[1];
    if (arg[0] == '-' && arg[1] != '\0')
        wevel::say("unknown option '" + std::string(arg) + "'");
    else
        wevel::say("unexpected argument '" + std::string(arg) + "': it always edits ~/.wevelrc");
    if (wevel::outputsShareOnePipe())
        wevel::say("try 'wevelconf --help' for more information");
    else
        std::fputs("Try 'wevelconf --help' for more information.\n", stderr);
    return true;
}

bool platformChosen(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        // Qt reads "--platform" as "-platform".
        const char* arg = std::strncmp(argv[i], "--", 2) == 0 ? argv[i] + 1 : argv[i];
        if (std::strcmp(arg, "-platform") == 0 || std::strncmp(arg, "-platform=", 10) == 0)
            return true;
    }
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The terminal face, with Qt's Core alone for the user's language.
int runInTerminal(int argc, char** argv)
{
    if (!canRunInTerminal()) {
        wevel::say(std::string("--terminal needs a terminal for its keys, and standard input is none; from inside "
                               "the client: ")
                   + kFromTheClient);
        return 1;
    }
    QCoreApplication app(argc, argv);
    if (refuseLeftOverArguments(argc, argv))
        return 2;
    installTranslations(app);
    return runTerminalFace();
}

// A telnet:// or telnets:// link, as a desktop hands it over when the user
// follows one on a game's web page: taken out of the arguments, for the
// window to open the world editor on that world. Returns false for a link
// that names no world, which has been said.
bool takeWorldLink(int& argc, char** argv, std::optional<wevel::WorldLink>& link)
{
    int kept = 1;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (strncasecmp(argv[i], "telnet://", 9) != 0 && strncasecmp(argv[i], "telnets://", 10) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        if (link) {
            wevel::say("one world link at a time: '" + std::string(arg) + "' is one too many");
            ok = false;
        } else if (!(link = wevel::readWorldLink(arg))) {
            wevel::say("'" + std::string(arg) + "' names no world: a link reads telnet://HOST:PORT or telnets://HOST:PORT");
            ok = false;
        }
    }
    argv[kept] = nullptr;
    argc = kept;
    return ok;
}

// Takes "--terminal" out of the arguments; whether it was there.
bool takeTerminalOption(int& argc, char** argv)
{
    bool found = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--terminal") == 0) {
            found = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything opens a file: closed standard descriptors are taken
    // by /dev/null, not by the display connection; a client that stops
    // reading or a file-size limit fails a write instead of killing the tool.
    wevel::prepareProcess();

    // A command word first: the command line, no window and no terminal screen.
    if (argc > 1 && isCommandWord(argv[1]))
        return runCommandLine(argc, argv, kUsage);

    if (const int status = answerInformationOptions(argc, argv); status >= 0)
        return status;
    g_program = argv[0];
    if (takeTerminalOption(argc, argv))
        return runInTerminal(argc, argv);
    std::optional<wevel::WorldLink> link;
    if (!takeWorldLink(argc, argv, link))
        return 2;

    if (!platformChosen(argc, argv) && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // The terminal face has no editor to fill in from a link; the
        // command line adds the world at once.
        if (link) {
            wevel::say("cannot open its window for the link: no display (DISPLAY and WAYLAND_DISPLAY are not set); "
                       "to add the world from the terminal: wevelconf world add "
                       + std::string(link->secure ? "telnets://" : "telnet://") + link->host + ":" + link->port);
            return 1;
        }
        if (canRunInTerminal())
            return runInTerminal(argc, argv);
        wevel::say("cannot open its window: no display (DISPLAY and WAYLAND_DISPLAY are not set)" + noWindowAdvice());
        return 1;
    }

    qInstallMessageHandler(startupMessageHandler);
    QApplication app(argc, argv);
    g_started = true;
    if (refuseLeftOverArguments(argc, argv))
        return 2;
    // Desktop shells find the entry, and so the icon, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(WEVELCONF_APP_ID));
    // The window speaks the desktop's language. What goes to standard output
    // (the client's commands) and the command line's own answers
    // above stay as they are: the client and scripts read them.
    installTranslations(app);

    // Watched before the script is read: a signal while a large one loads
    // waits in the event loop, which ends the tool as soon as it runs.
    TerminationSignals endSignals;
    WevelConfController controller;
    QObject::connect(&controller, &WevelConfController::terminateRequested, &app,
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    QObject::connect(&endSignals, &TerminationSignals::received, &controller,
                     &WevelConfController::endBySignal);
    controller.show();
    // The editor opens once the window stands, as if the user chose Add.
    if (link)
        QTimer::singleShot(0, &controller, [&controller, &link] { controller.addWorldFromLink(*link); });
    const int status = app.exec();
    TerminationSignals::ignoreFromNowOn();
    return status;
}
