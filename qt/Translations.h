#pragma once

class QCoreApplication;

namespace zeltra::qt {

// Qt's own texts (standard buttons, message and file dialogs, the serial port's errors) in
// Chinese, whatever the system's language: the window itself is Chinese only, and an "OK"
// beside "确定" reads as a fault. The catalogues are Qt's, from its translations folder;
// they belong to the application object. Qt's formatting (sizes and dates in the file
// dialogs) follows: the default locale becomes Chinese (China); the window's own numbers
// never go through a locale. Returns whether the catalogue of the standard buttons and
// dialogs was found.
bool installQtTranslations(QCoreApplication& app);

} // namespace zeltra::qt
