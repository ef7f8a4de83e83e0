#include "Translations.h"

#include "Message.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Core marks its messages with the context "wevel".
std::string translateCoreText(const char* text)
{
    return QCoreApplication::translate("wevel", text).toStdString();
}

} // namespace

void installTranslations(QCoreApplication& app)
{
    // The languages the desktop asks for, most wanted first (LANGUAGE may
    // list several). English is wevelconf's own: a user who puts it before
    // a language wevelconf has gets English, not the second choice.
    auto* own = new QTranslator(&app);
    QLocale chosen;
    bool found = false;
    for (const QString& name : QLocale::system().uiLanguages()) {
        const QLocale language(name);
        if (language.language() == QLocale::English)
            break;
        if (own->load(language, QStringLiteral("wevelconf"), QStringLiteral("_"), QStringLiteral(":/i18n"))) {
            chosen = language;
            found = true;
            break;
        }
    }
    if (!found) {
        delete own;
        return;
    }
    // Qt's own texts in the same language, so the standard buttons of a
    // question and the folder chooser match the window, when the system
    // has them (Debian: qt6-translations-l10n).
    auto* qt = new QTranslator(&app);
    if (qt->load(chosen, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    QCoreApplication::installTranslator(own);
    wevel::setMessageTranslator(&translateCoreText);
}
