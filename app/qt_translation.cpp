/*
 * Tries each folder in turn and stops at the first catalogue that both loads and installs.
 */
#include "app/qt_translation.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

QStringList qt_translation_dirs() {
  return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QTranslator* install_qt_korean(QCoreApplication& application, const QStringList& dirs) {
  for (const QString& dir : dirs) {
    auto* translator = new QTranslator(&application);
    // "qt_ko" is a meta catalogue: loading it loads qtbase_ko beside it.
    if (translator->load(QStringLiteral("qt_ko"), dir) &&
        QCoreApplication::installTranslator(translator)) {
      return translator;
    }
    // The application is already its parent, so a failed translator would otherwise stay allocated
    // until the application ends.
    delete translator;
  }
  return nullptr;
}

}  // namespace app
