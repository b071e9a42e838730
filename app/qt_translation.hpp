#pragma once
// Qt's own Korean catalogue, for the texts the toolkit writes itself: the
// standard buttons of message boxes ("확인", "예(Y)", "아니요(N)") and the
// context menus of the inputs. The window's own texts are Korean already.
#include <QStringList>

class QCoreApplication;
class QTranslator;

namespace app {

// Where the catalogue is looked for, in order: the "translations" folder beside
// the program (where the Windows package puts it), then Qt's own translations
// folder. Call after the application object exists.
QStringList qt_translation_dirs();

// Loads "qt_ko" from the first of `dirs` that holds it and installs it into
// `application`, which owns it from then on. Returns the installed
// translator, or nullptr when no folder holds a loadable catalogue: then Qt's
// English texts stay and nothing is reported, as the tool works without them.
QTranslator* install_qt_korean(QCoreApplication& application,
                               const QStringList& dirs = qt_translation_dirs());

}  // namespace app
