// The yardstick for the editor's start-up time and memory: the least a Qt 6 Widgets program
// does to put a window of the editor's size on the screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(960, 559);
    window.show();
    return app.exec();
}
