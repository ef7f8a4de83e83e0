#include "Translations.h"

#include <QApplication>
#include <gtest/gtest.h>

// The window as main starts it on a desktop in another language: CTest sets
// LANGUAGE, and the translators are loaded the way main loads them.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installTranslations(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
