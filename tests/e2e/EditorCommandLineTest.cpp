// The built zeltra-editor asked for its help or version where there is no display: it prints
// and exits before Qt looks for one (the manual page is made this way at build time).
#include "EventLoop.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <string>

namespace zeltra::testing {
namespace {

struct Outcome {
    bool finished = false;
    int status = -1;
    std::string out, err;
};

Outcome editorWithoutDisplay(const QStringList& args)
{
    application();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZELTRA_EDITOR_PATH), args);
    Outcome run;
    run.finished = process.waitForFinished(30000);
    if (!run.finished) process.kill();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST(EditorCommandLine, HelpPrintsUsageAndExitsWithoutDisplay)
{
    // Qt's own options before it change nothing: the help is decided before Qt reads them.
    for (const QStringList& args :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"-platform", "xcb", "--help"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const Outcome run = editorWithoutDisplay(args);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("Usage: zeltra-editor ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST(EditorCommandLine, VersionPrintsNameAndVersionAndExitsWithoutDisplay)
{
    const Outcome run = editorWithoutDisplay({"--version"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "zeltra-editor " ZELTRA_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
} // namespace zeltra::testing
