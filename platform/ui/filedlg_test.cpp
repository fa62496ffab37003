// File dialogs: the Qt dialog's filters and answer, and the scripted back end.
#include "platform/ui/app.h"
#include "platform/ui/filedlg.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(FileDialog, NameFiltersTakeTheirPatternsFromThePatternList) {
    struct Case {
        const char *description, *patterns, *qt;
    } cases[] = {
        {"Saved Games (*.rac)", "*.rac", "Saved Games (*.rac)"},
        // A description listing patterns with a comma: Qt gets the real ones.
        {"Controls (*.cf1,ctrlswin.cfg)", "*.cf1;ctrlswin.cfg", "Controls (*.cf1 ctrlswin.cfg)"},
        {"All Files", "*.*", "All Files (*.*)"},
    };
    // "All Files" has no parentheses to strip, so its pattern is simply appended.
    for (const Case& c : cases) EXPECT_EQ(uiQtNameFilter({c.description, c.patterns}), c.qt);
}

TEST(FileDialog, QtDialogReturnsTheChosenFileOrNothingWhenCancelled) {
    uiQtApp();
    // The directory and the file in it are removed when the test ends.
    QTemporaryDir dir;
    QString path = dir.filePath("race1.rac");
    QFile f(path);
    // The file has to exist, since an open dialog does not accept a missing name.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    FileDialogRequest req;
    req.title = "Open";
    req.filters = {{"Saved Games (*.rac)", "*.rac"}};
    req.directory = dir.path();

    QString title;
    // Queued first because uiFileDialog blocks; the timer fires inside the dialog's own event
    // loop.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // Copied now, as the dialog is gone once uiFileDialog returns.
        title = dlg->windowTitle();
        dlg->selectFile(path);
        // QFileDialog declares accept() protected, so it is invoked by name as a slot.
        QMetaObject::invokeMethod(dlg, "accept");
    });
    EXPECT_EQ(uiFileDialog(nullptr, req), path);
    EXPECT_EQ(title, "Open");

    QTimer::singleShot(
        0, [] { qobject_cast<QFileDialog*>(QApplication::activeModalWidget())->reject(); });
    // The rejected dialog must give no path, not an empty one.
    EXPECT_EQ(uiFileDialog(nullptr, req), std::nullopt);
}

TEST(FileDialog, BackEndAnswersInsteadOfTheQtDialog) {
    bool sawSave = false;
    uiSetFileDialogBackEnd([&](const FileDialogRequest& r) -> std::optional<QString> {
        sawSave = r.save;
        return QString("/tmp/x.rac");
    });
    FileDialogRequest req;
    req.save = true;
    EXPECT_EQ(uiFileDialog(nullptr, req), QString("/tmp/x.rac"));
    EXPECT_TRUE(sawSave);
    // The back end is global and refers to the local sawSave, so it must be removed before the
    // test returns.
    uiSetFileDialogBackEnd({});
}
