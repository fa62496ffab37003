/*
 * Checks the paint link at two levels: the decision on a raw message, as a table of cases, and the
 * round trip through a real socket. In the round trip this one process is both sender and
 * receiver, which works without threads because connecting and sending finish before the listener
 * accepts. The fixture points the runtime folder at a temporary path of its own, so the sockets
 * stay apart from those of a real session.
 */
#include "platform/win/paintlink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class PaintLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        runtime = fs::temp_directory_path() / ("paintlink-test-" + std::to_string(::getpid()));
        // The folder is removed but not created here, so the permission check in the test sees
        // what the listening code made.
        fs::remove_all(runtime);
        ::setenv("TORVA_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TORVA_RUNTIME_DIR");
        fs::remove_all(runtime);
    }
    fs::path runtime;
};

TEST(PaintLinkTopic, OnlyASameUserNoticeToOurServiceWithAWordIsTaken) {
    using namespace std::string_literals;
    // The s suffix keeps the NULs inside a literal; without it the string would end at the first
    // one.
    const struct {
        std::string message;
        bool sameUser;
        std::optional<std::string> topic;
    } cases[] = {
        {paintLinkPack(kPaintLinkService, "/home/a b/car.car"), true, "/home/a b/car.car"},
        {paintLinkPack(kPaintLinkService, "/home/a b/car.car"), false, std::nullopt}, // another user
        {paintLinkPack("Pintora_new_car_data", "car.car"), true, std::nullopt},      // service case
        {paintLinkPack("", "car.car"), true, std::nullopt},
        {paintLinkPack(kPaintLinkService, ""), true, std::nullopt},    // no word
        {paintLinkPack(kPaintLinkService, " \t "), true, std::nullopt}, // no word
        {std::string(kPaintLinkService) + "\0car.car"s, true, std::nullopt},       // unterminated
        {paintLinkPack(kPaintLinkService, "a") + "b"s, true, std::nullopt},          // trailing bytes
        {paintLinkPack(kPaintLinkService, "a") + "b\0"s, true, std::nullopt},        // two topics
        {"", true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paintLinkTopic(c.message, c.sameUser), c.topic) << c.message << " " << c.sameUser;
}

TEST_F(PaintLinkTest, ANoticeReachesThePendingSessionOnly) {
    std::string why;
    // No session: nobody takes the notice.
    EXPECT_FALSE(paintLinkNotify(::getpid(), "/tmp/x.car", &why));

    PaintLinkListener listener;
    ASSERT_TRUE(paintLinkListen(listener, &why)) << why;
    EXPECT_EQ(fs::status(runtime).permissions() & fs::perms::all, fs::perms::owner_all);
    // The listening socket does not block, so this returns at once instead of waiting for a
    // sender.
    EXPECT_EQ(paintLinkReceive(listener), std::nullopt); // nothing waiting
    ASSERT_TRUE(paintLinkNotify(::getpid(), "/home/my cars/T1.car", &why)) << why;
    EXPECT_EQ(paintLinkReceive(listener), "/home/my cars/T1.car");
    // A notice too long to be a path is refused.
    ASSERT_TRUE(paintLinkNotify(::getpid(), std::string(5000, 'x'), &why)) << why;
    // The 5000 characters plus 22 bytes of service name and NULs exceed the limit of 4096. The
    // sender still saw success, since a refusal is not reported back.
    EXPECT_EQ(paintLinkReceive(listener), std::nullopt);

    // Another process's session is not ours.
    EXPECT_FALSE(paintLinkNotify(::getppid(), "/tmp/x.car", &why));

    // The session over, the socket is gone.
    paintLinkClose(listener);
    EXPECT_FALSE(paintLinkNotify(::getpid(), "/tmp/x.car", &why));
    EXPECT_FALSE(fs::exists(runtime / ("paint-" + std::to_string(::getpid()) + ".sock")));
}

} // namespace
