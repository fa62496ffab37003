/*
 * Drives the list through simulated presses, drags and releases at the middle of its lines, then
 * compares the order of the names, the values reported and the notifications heard. Each entry is
 * a letter whose value is its character code, so a value that fails to travel with its name shows
 * up. Direct inserts and removals cover the limits.
 */
#include "frontend/dragdrop.h"
#include "frontend/frontend_testing.h"

#include <string>

namespace {

constexpr int kList = 501;

class DragDropTest : public ControlTest {
  protected:
    DragDropTest() {
        list->MoveWindow(0, 0, 160, 150);
        // The host is told what to listen for before it is created; only after Create is the box's
        // line height the measured one that line() relies on.
        host.Listen(kList, kNotifyClicked);
        host.Create();
        box = list->findChild<DragBox*>();
    }
    void fill(const std::string& names) {
        list->Clear();
        for (size_t i = 0; i < names.size(); ++i)
            list->InsertItem(QString(QChar(names[i])), static_cast<int>(i), names[i]);
    }
    // Names in order, each checked against the value it was given.
    std::string order() const {
        std::string s;
        for (int i = 0; i <= list->LastIndex(); ++i) {
            s += list->Name(i).toStdString();
            EXPECT_EQ(list->Value(i), list->Name(i).at(0).toLatin1()) << "the value moves with its name";
        }
        return s;
    }
    // The middle of the line keeps the point clear of rounding at the edges.
    QPoint line(int n) const { return {20, n * box->LineHeight() + box->LineHeight() / 2}; }
    void dragLine(int from, int to) {
        press(box, line(from));
        drag(box, line(to));
        release(box, line(to));
    }
    // host must be declared before list, whose initializer takes its address.
    NotifyHost host;
    DragDropControl* list = new DragDropControl(&host, kList);
    DragBox* box = nullptr;
};

} // namespace

TEST_F(DragDropTest, ADragMovesOneEntryAndReportsWhatMovedWhere) {
    ASSERT_NE(box, nullptr);
    // For 1 to 3, B is taken out to leave ACD and goes in at 2, giving ACBD; C stood there before,
    // so its value is the target's.
    struct Case {
        int from, to;
        const char* order;
        char moved, target; // 0: no notification
    } cases[] = {
        {0, 0, "ABCD", 0, 0}, {0, 1, "ABCD", 0, 0}, {2, 3, "ABCD", 0, 0}, // its own or the next line
        {0, 4, "BCDA", 'A', 'D'}, // below the last: the last entry's value is the target's
        {3, 0, "DABC", 'D', 'A'}, {1, 3, "ACBD", 'B', 'C'}, {2, 0, "CABD", 'C', 'A'},
        {3, 9, "ABCD", 0, 0}, // moved past the end: the target stays at the line after the last
    };
    for (const Case& c : cases) {
        fill("ABCD");
        // Notifications add up over the cases, so the log is cleared for each.
        host.heard.clear();
        dragLine(c.from, c.to);
        EXPECT_EQ(order(), c.order) << c.from << "->" << c.to;
        EXPECT_EQ(host.heard.size(), c.moved ? 1u : 0u) << c.from << "->" << c.to;
        if (c.moved) {
            EXPECT_EQ(list->MovedValue(), c.moved) << c.from << "->" << c.to;
            EXPECT_EQ(list->TargetValue(), c.target) << c.from << "->" << c.to;
        }
        EXPECT_FALSE(box->IsDragging());
    }
}

TEST_F(DragDropTest, APressBelowTheLastEntryStartsNoDrag) {
    fill("ABC");
    press(box, line(3));
    EXPECT_FALSE(box->IsDragging());
    drag(box, line(0));
    release(box, line(0));
    EXPECT_EQ(order(), "ABC");
    EXPECT_TRUE(host.heard.empty());
}

TEST_F(DragDropTest, InsertAndRemoveStayInsideTheTenEntries) {
    fill("ABCDEFGHIJ");
    // The cases build on each other: removing entry 9 makes the room that the insert at 0 needs.
    struct Case {
        bool insert;
        int index;
        bool done;
        const char* order;
    } cases[] = {
        {true, 10, false, "ABCDEFGHIJ"}, {true, 3, false, "ABCDEFGHIJ"}, // full
        {false, 10, false, "ABCDEFGHIJ"}, {false, -1, false, "ABCDEFGHIJ"},
        {false, 9, true, "ABCDEFGHI"},  {true, 0, true, "ZABCDEFGHI"},
        {true, -1, false, "ZABCDEFGHI"}, {false, 0, true, "ABCDEFGHI"},
    };
    for (const Case& c : cases) {
        const bool done = c.insert ? list->InsertItem("Z", c.index, 'Z') : list->RemoveItem(c.index);
        EXPECT_EQ(done, c.done) << (c.insert ? "insert " : "remove ") << c.index;
        EXPECT_EQ(order(), c.order) << (c.insert ? "insert " : "remove ") << c.index;
    }
    list->Clear();
    EXPECT_EQ(list->LastIndex(), -1);
    EXPECT_TRUE(list->InsertItem("A name longer than nineteen", 0, 1));
    // The nineteenth character is the space after "than", and the cut keeps it.
    EXPECT_EQ(list->Name(0), "A name longer than ");
}
