/*
 * Loads Qt's own Chinese catalogues from its translations folder into the application, sets the
 * default locale to Chinese (China), and reports whether the base catalogue loaded.
 */
#include "qt/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zeltra::qt {

namespace {

bool install(QCoreApplication& app, const QString& catalogue)
{
    auto* translator = new QTranslator(&app);
    // A translator that fails to load is deleted at once; one that loads stays parented to app.
    if (!translator->load(catalogue, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace

bool installQtTranslations(QCoreApplication& app)
{
    // Sizes, dates and file kinds in the file dialogs in the same language as their buttons.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const bool base = install(app, QStringLiteral("qtbase_zh_CN"));
    if (!base)
        qWarning("Qt's Chinese translations (qtbase_zh_CN.qm) are not in %s: standard buttons stay English",
                 qPrintable(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    // The serial-port catalogue is optional: its absence is neither warned about nor returned.
    install(app, QStringLiteral("qtserialport_zh_CN"));
    return base;
}

} // namespace zeltra::qt
