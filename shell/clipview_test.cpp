/*
 * Drives one viewer through text, new text, a picture, an empty clipboard and closing, using the
 * application's real clipboard.
 */
#include "shell/clipview.h"

#include "platform/ui/app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>

namespace {

// The viewer shows the clipboard's text, then its picture, as they change,
// and is deleted when it closes.
TEST(ClipboardViewer, FollowsTheClipboardAndGoesWhenClosed) {
    // The application object has to exist before its clipboard is used.
    uiQtApp();
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(QStringLiteral("lap 12: 1:02.345"));
    // QPointer turns null when the object is deleted, which the last check needs.
    QPointer<ClipboardViewer> viewer = new ClipboardViewer(nullptr);
    viewer->Create();
    EXPECT_EQ(viewer->ShownText().toStdString(), "lap 12: 1:02.345");
    EXPECT_FALSE(viewer->ShowsPicture());

    clipboard->setText(QStringLiteral("pit on lap 30"));
    // Lets a change notice that is still queued reach the viewer.
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer->ShownText().toStdString(), "pit on lap 30");

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    clipboard->setImage(picture);
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewer->ShowsPicture());
    EXPECT_TRUE(viewer->ShownText().isEmpty());

    clipboard->clear();
    QCoreApplication::processEvents();
    EXPECT_FALSE(viewer->ShowsPicture());
    EXPECT_TRUE(viewer->ShownText().isEmpty());

    viewer->close();
    // processEvents does not carry out deferred deletions, so they are delivered explicitly here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

} // namespace
