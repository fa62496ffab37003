/*
 * Drives the update wizard through Back and Next over a prepared folder tree, and checks the
 * animation's frames on their own. The wizard tests look widgets up by object name, such as "1003"
 * for Next, and compare the page index, the buttons' state and the shared product list. The search
 * advances through the event loop, so a test enters the search page, calls settle() and only then
 * reads the outcome.
 */
#include "updater/wizard.h"
#include "updater/animation.h"
#include "updater/updater_testing.h"

#include "platform/ui/app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class Wizard : public ::testing::Test {
  protected:
    // Qt widgets need the application object to exist, so it is set up before a test builds its
    // first one.
    Wizard() { uiQtApp(); }
    // The folder name doubles as the title in LANGUAGE.INF, so product("ONE") is the row the
    // download page shows as "ONE".
    void product(const std::string& folder) const {
        c.write("CORVAN/" + folder + "/CORVAN.INF", "[Ident]\r\n");
        c.write("CORVAN/" + folder + "/LANGUAGE.INF", "[Ident]\r\nTitle=" + folder + "\r\n");
    }
    static QPushButton* button(QWidget& w, const char* id) { return w.findChild<QPushButton*>(id); }
    // Takes 50 turns of the event loop, each limited to 20 ms, so that work which continues from
    // one event to the next can finish.
    static void settle() {
        for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    UpdaterDrive c;
};

TEST_F(Wizard, TheSearchStartsItselfAndMovesOnWhenItFoundProducts) {
    c.write("WINDOWS/CORVAN.INI", "[CorvanDirs]\r\nC:\\CORVAN=1\r\n");
    product("ONE");
    product("TWO");
    CMERKAutomatedUpdate wizard({}, {"C:\\", [] { return std::string("12/27/26"); }}, false);
    QPushButton* back = button(wizard, "1002");
    QPushButton* next = button(wizard, "1003");
    ASSERT_TRUE(back && next);
    EXPECT_FALSE(back->isEnabled());
    wizard.Next();
    // Checked before any event is processed: once settle() has run, the search has already moved
    // the wizard on to page 2.
    EXPECT_EQ(wizard.pageIndex(), 1);
    EXPECT_FALSE(next->isEnabled()); // the search runs
    settle();
    EXPECT_EQ(wizard.pageIndex(), 2); // found: on to the list by itself
    ASSERT_EQ(productList().size(), 2u);
    auto* list = wizard.findChild<QTreeWidget*>("1011");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Row 1 of the list stands for productList()[1], so unchecking it must clear that product's
    // selected field and leave the first product alone.
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(productList()[1]->selected, 0);

    // Back to the search page: finished, no Start button; back to the
    // introduction and on again: no second search while products are listed.
    wizard.Back();
    EXPECT_FALSE(button(wizard, "1010")->isVisibleTo(&wizard));
    wizard.Back();
    EXPECT_FALSE(back->isEnabled());
    wizard.Next();
    // Gives a wrongly restarted search the time to show itself, by moving the wizard on to page 2
    // or changing the list.
    settle();
    EXPECT_EQ(wizard.pageIndex(), 1);
    EXPECT_EQ(productList().size(), 2u);
    wizard.Next();
    wizard.Next();
    EXPECT_EQ(wizard.pageIndex(), 3);
    EXPECT_FALSE(next->isEnabled());
    auto* rows = wizard.findChild<QTreeWidget*>("1022");
    ASSERT_EQ(rows->topLevelItemCount(), 1); // only the checked product
    EXPECT_EQ(rows->topLevelItem(0)->text(0), "ONE");
    EXPECT_EQ(rows->topLevelItem(0)->text(1), "Pending");
}

TEST_F(Wizard, NothingFoundLeavesBackAndCancel) {
    CMERKAutomatedUpdate wizard({}, {"C:\\", [] { return std::string("12/27/26"); }}, false);
    wizard.Next();
    settle();
    EXPECT_EQ(wizard.pageIndex(), 1);
    EXPECT_FALSE(button(wizard, "1003")->isEnabled());
    EXPECT_TRUE(button(wizard, "1002")->isEnabled());
}

TEST_F(Wizard, ASingleProductStartsOnTheDownloadPage) {
    product("ONE");
    // Fills the product list first, because in this mode the wizard opens on the download page
    // without a search.
    ASSERT_EQ(FindProductByPath("C:\\CORVAN\\ONE\\CORVAN.INF", "C:\\CORVAN\\ONE\\LANGUAGE.INF"), 1);
    CMERKAutomatedUpdate wizard({}, {"C:\\", [] { return std::string("12/27/26"); }}, true);
    EXPECT_EQ(wizard.pageIndex(), 3);
    EXPECT_FALSE(button(wizard, "1002")->isEnabled());
    EXPECT_FALSE(button(wizard, "1003")->isEnabled());
    EXPECT_EQ(wizard.findChild<QTreeWidget*>("1022")->topLevelItemCount(), 1);
}

TEST(WizardAnimation, TheFramesMoveAndPlayOnlyWhileShown) {
    uiQtApp();
    const auto picture = [](MerkAnimation::Kind kind, int frame) {
        QImage image(240, 40, QImage::Format_RGB32);
        // A new QImage holds undefined pixels; without the fill, two pictures of the same frame
        // could differ.
        image.fill(Qt::white);
        QPainter painter(&image);
        MerkAnimation::drawFrame(painter, image.size(), kind, frame);
        return image;
    };
    for (const auto kind : {MerkAnimation::search, MerkAnimation::download}) {
        // The last round compares frame kFrames - 1 with kFrames, so the step across the loop's
        // end is covered too.
        for (int frame = 0; frame < MerkAnimation::kFrames; ++frame) {
            if (kind == MerkAnimation::search && frame == MerkAnimation::kFrames / 2) continue; // the turn
            EXPECT_NE(picture(kind, frame), picture(kind, frame + 1)) << kind << " frame " << frame;
        }
        EXPECT_EQ(picture(kind, MerkAnimation::kFrames), picture(kind, 0)) << kind << ": it loops";
    }
    MerkAnimation animation(MerkAnimation::download);
    animation.show();
    // The time limit turns an animation that never plays into a failed check instead of an endless
    // wait.
    QElapsedTimer clock;
    clock.start();
    while (animation.frame() < 2 && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(animation.frame(), 2) << "it plays while shown";
    animation.hide();
    const int stopped = animation.frame();
    clock.restart();
    while (clock.elapsed() < 300) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(animation.frame(), stopped) << "hidden, it stops";
}

} // namespace
