// Compiled with the core's settings by a test that expects the build to fail.
#include <QtCore/QObject>
int probe() { return 0; }
