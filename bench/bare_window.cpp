// The yardstick for the editor's start-up time and memory: the least a Qt 6 Widgets program
// does to put a window of the editor's size on the screen. With --chinese-line it also shows
// one line of Chinese text, the part of the editor's cost that any window in its language has
// (a CJK font loaded and its glyphs drawn).
#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.setFixedSize(960, 559);
    if (app.arguments().contains(QStringLiteral("--chinese-line"))) {
        auto* line = new QLabel(QString::fromUtf8("请稍后,正在初始化界面......"), &window);
        line->move(48, 88);
    }
    window.show();
    return app.exec();
}
