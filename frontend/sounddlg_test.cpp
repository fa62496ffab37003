/*
 * Checks the Sound Mixer dialog from outside, by moving its Qt sliders, typing in its edit,
 * sending commands and calling its timer by hand. SoundMixer swaps the sound call layer for a
 * recorder, so tests can compare the logged starts, stops and volumes with mixerPreviewVolume.
 * SoundMixerMusic takes the recorder out again and reads what was heard from a captured wave file.
 * Options, back end and log are global state, so SetUp and TearDown put them in a known state
 * around each test.
 */
#include "frontend/sounddlg.h"

#include "frontend/frontend_testing.h"
#include "frontend/numedit.h"
#include "input_sound/sndcall.h"
#include "input_sound/snddsound.h"
#include "input_sound/sndmgr.h"
#include "input_sound/sndmusic.h"
#include "platform/audio/output.h"
#include "platform/audio/wavfile.h"
#include "platform/ui/controls.h"
#include "sim/options.h"
#include "support/hometree_testing.h"
#include "support/lib.h"

#include <QLineEdit>
#include <QSlider>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The expected volumes are whole multiples of 256 because the function truncates before that
// factor: sounds at 50 and 50 give 25, then 25 * 10795 / 10000 = 26.98, so 26. Opponents at 99 and
// 1 fall to 0 before their own factor.
TEST(MixerPreview, EachGroupScalesTheLevelByTheMasterAndItsOwnFactor) {
    struct Case {
        int group;
        int32_t level, master, volume;
    } cases[] = {
        {kMixMusic, 100, 100, 127 * 256},     {kMixAnnouncer, 100, 100, 127 * 256},
        {kMixEngine, 50, 100, 63 * 256},      {kMixSkid, 100, 100, 107 * 256},
        {kMixSounds, 50, 50, 26 * 256},       {kMixOpponents, 100, 100, 101 * 256},
        {kMixOpponents, 99, 1, 0},            {kMixSkid, 0, 100, 0},
        {kMixEngine, 80, 50, 50 * 256},       {kMixNone, 100, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mixerPreviewVolume(c.group, c.level, c.master), c.volume) << c.group << " " << c.level << " " << c.master;
}

// What the dialog asked of the sound call layer.
struct Call {
    std::string what;
    int32_t sample, value; // start: the sample id and volume; else the handle and value
    int32_t rate = 0;      // start: the sample's rate
};
// At namespace level because the recorder's lambdas capture nothing; SetUp empties the log and
// restarts the handles.
std::vector<Call> calls;
int32_t nextHandle = 1;

// Plays nothing and reports success, so the dialog takes its normal path without a sound device.
// The entries are matched to the layer's members by position and must keep that order.
const SoundCallLayer kRecorder = {
    [](SoundDriver*, int32_t* handle) { *handle = 5; return 0; },
    [](int32_t, int32_t, int32_t) { return 0; },
    [](int32_t, SoundCaps*) { return 0; },
    [](int32_t, const SoundSample& s) {
        calls.push_back({"start", s.id, s.volume, s.rate});
        return nextHandle++;
    },
    [](int32_t, int32_t h) { calls.push_back({"stop", h, 0}); return 0; },
    [](int32_t, int32_t h, int32_t v) { calls.push_back({"volume", h, v}); },
    [](int32_t, int32_t, int32_t) {},
    [](int32_t, int32_t, int32_t) {},
    [](int32_t) -> const char* { return "no device"; },
};

// Copies the matching calls in order, so a later calls.clear() leaves the result alone.
std::vector<Call> named(const std::string& what) {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.what == what) out.push_back(c);
    return out;
}

class SoundMixer : public HomeTree {
  protected:
    void SetUp() override {
        HomeTree::SetUp();
        uiQtApp();
        optReset();
        // Passes a change of the back end option on to the sound manager and answers with the back
        // end then in force. Without it the Direct Sound box would alter the option but not the
        // sound.
        optSetHooks({[](int32_t v) {
                         sndSetBackEnd(v);
                         return sndGetBackEnd();
                     },
                     nullptr, nullptr});
        calls.clear();
        nextHandle = 1;
        sndReset();
        sndSetCallLayer(&kRecorder);
        sndSetBackEnd(1);
        put("c/SOUND/fullloop.raw", std::string(200, '\x90'));
        put("c/SOUND/skidloop.raw", std::string(100, '\x70'));
        for (const char* name : kSndEffectFiles) put(std::string("c/SOUND/") + name, std::string(50, '\xA0'));
        put("c/SOUND/greeting.raw", std::string(80, '\x60'));
        ASSERT_EQ(libInit(), 0);
        // master, music, skidding, sounds, announcer, engine, opponents
        for (auto [id, value] : {std::pair{39, 80}, {26, 70}, {28, 60}, {30, 50}, {31, 40}, {27, 30}, {29, 20}, {32, 3}})
            setOption(0, id, value);
        setOption(0, OPT_SOUND_BACK_END, 1);
    }
    void TearDown() override {
        sndReset();
        sndSetBackEnd(0);
        // The hook goes before the options are reset, so the reset cannot switch the back end
        // again.
        optSetHooks({});
        optReset();
        HomeTree::TearDown();
    }
    static TVSlider* slider(TDialog& dlg, int i) { return static_cast<TVSlider*>(dlg.ChildWithId(621 + i)); }
    static QString label(TDialog& dlg, int i) { return static_cast<TStatic*>(dlg.ChildWithId(628 + i))->GetText(); }
    // Text typed into the opponents edit, as the user's keys change it.
    static void type(TDialog& dlg, const char* text) {
        dlg.ChildWithId(635)->findChild<QLineEdit*>()->setText(text);
    }
    // Taken before and after a dialog to show that Cancel stored nothing.
    static std::vector<int32_t> allOptions() {
        std::vector<int32_t> v;
        for (int32_t id = 1; id < OPT_COUNT; ++id) v.push_back(getOption(0, id));
        return v;
    }
};

TEST_F(SoundMixer, SlidersShowTheOptionsInvertedAndOkStoresThem) {
    SoundDialog dlg(nullptr, 22011);
    dlg.Create();
    const int32_t shown[] = {80, 70, 60, 50, 40, 30, 20};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(slider(dlg, i)->GetPosition(), 100 - shown[i]) << i;
        EXPECT_EQ(label(dlg, i), QString::number(shown[i])) << i;
    }
    EXPECT_EQ(dlg.PreviewGroup(), kMixNone) << "showing the options previews nothing";
    EXPECT_TRUE(static_cast<TCheckBox*>(dlg.ChildWithId(636))->isEnabled());
    EXPECT_FALSE(static_cast<TCheckBox*>(dlg.ChildWithId(636))->GetCheck()) << "the back end is the mixer";

    // Moving the Qt slider raises the dialog's scroll notification as a user's move does, so the
    // label follows; position 10 is level 90.
    slider(dlg, 2)->Slider()->setValue(10); // skidding at 90
    EXPECT_EQ(label(dlg, 2), "90");
    slider(dlg, 6)->Slider()->setValue(0);
    type(dlg, "5");
    dlg.SendCommand(IDOK);
    EXPECT_FALSE(dlg.IsCreated());
    const std::pair<int32_t, int32_t> stored[] = {{39, 80}, {26, 70}, {28, 90}, {30, 50},
                                                  {31, 40}, {27, 30}, {29, 100}, {32, 5}};
    for (auto [id, value] : stored) EXPECT_EQ(getOption(0, id), value) << id;
    EXPECT_EQ(sndGroupVolume(kGroupSkid), 90 * 80 / 100) << "the group volumes follow the options";
}

// Begins on back end 0 so that unchecking the box makes a real switch, which the dialog carries
// out at once and Cancel must undo.
TEST_F(SoundMixer, CancelLeavesEveryOptionAndTheBackEndAsTheyWere) {
    setOption(0, OPT_SOUND_BACK_END, 0);
    const std::vector<int32_t> before = allOptions();
    SoundDialog dlg(nullptr, 22050);
    dlg.Create();
    auto* box = static_cast<TCheckBox*>(dlg.ChildWithId(636));
    ASSERT_TRUE(box->GetCheck());
    slider(dlg, 0)->Slider()->setValue(0);
    slider(dlg, 3)->Slider()->setValue(60);
    type(dlg, "7");
    box->SetCheck(false);
    dlg.SendCommand(636);
    EXPECT_EQ(sndGetBackEnd(), 1) << "unchecked: the dialog's own sound runs on the mixer";
    dlg.SendCommand(IDCANCEL);
    EXPECT_FALSE(dlg.IsCreated());
    EXPECT_EQ(sndGetBackEnd(), 0);
    EXPECT_EQ(allOptions(), before);
}

TEST_F(SoundMixer, TheOpponentPreviewPlaysOnlyTheCarsHeardAndNoneDisablesItsSlider) {
    SoundDialog dlg(nullptr, 22011);
    dlg.Create();
    calls.clear();
    slider(dlg, 6)->Slider()->setValue(50); // opponents at 50, master 80
    EXPECT_EQ(dlg.PreviewGroup(), kMixOpponents);
    const std::vector<Call> started = named("start");
    ASSERT_EQ(started.size(), 7u);
    const int32_t rates[] = {0x10000, 0x10020, 0xFFE0, 0x10040, 0xFFC0, 0x10060, 0xFFA0}; // the loops beat
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(started[size_t(k)].sample, kSndCarFirstId + k);
        EXPECT_EQ(started[size_t(k)].rate, rates[k]) << k;
    }
    // 50 * 80 / 100 = 40, then 40 * 10160 / 10000 = 40, so 40 * 256 = 10240. It differs from 0,
    // which lets the count below tell loud loops from silent ones.
    const int32_t volume = mixerPreviewVolume(kMixOpponents, 50, 80);
    int loud = 0;
    for (const Call& c : named("volume")) {
        EXPECT_TRUE(c.value == volume || c.value == 0) << c.value;
        loud += c.value == volume;
    }
    EXPECT_EQ(loud, 3) << "three cars heard";
    // setValue moves the slider without holding it, so the release is signalled by hand.
    emit slider(dlg, 6)->Slider()->sliderReleased();
    EXPECT_EQ(dlg.PreviewGroup(), kMixNone);
    EXPECT_EQ(named("stop").size(), 7u);

    type(dlg, "0");
    EXPECT_FALSE(slider(dlg, 6)->isEnabled());
    type(dlg, "2");
    EXPECT_TRUE(slider(dlg, 6)->isEnabled());
}

TEST_F(SoundMixer, TheMasterSliderCyclesTheGroupsEveryFortyFiveTicks) {
    SoundDialog dlg(nullptr, 22011);
    dlg.Create();
    // EvTimer is protected in SoundDialog; through the base class the test can call it and still
    // reach the override.
    TWindow& window = dlg;
    slider(dlg, 0)->Slider()->setValue(30);
    EXPECT_EQ(dlg.PreviewGroup(), kMixMusic);
    const int order[] = {kMixSkid, kMixSounds, kMixAnnouncer, kMixEngine, kMixOpponents, kMixMusic};
    for (int group : order) {
        // The countdown starts at 45, so 44 ticks leave it at 1 and the next one changes the
        // group.
        for (int t = 0; t < 44; ++t) window.EvTimer(104);
        EXPECT_NE(dlg.PreviewGroup(), group) << "one tick early";
        calls.clear();
        window.EvTimer(104);
        EXPECT_EQ(dlg.PreviewGroup(), group);
    }
    slider(dlg, 0)->Slider()->setValue(40); // still the same drag
    EXPECT_EQ(dlg.PreviewGroup(), kMixMusic);
}

// A slider at 25 means level 75, and with the master at 80 the product is 60: the skid sound then
// plays at 60 * 10795 / 10000 = 64, times 256. The slider's number serves as the group.
TEST_F(SoundMixer, PreviewsStartTheirGroupsSoundAtItsVolumeInTheBackEndsForm) {
    struct Case {
        int backEnd, slider;
        int32_t firstId, lastId; // the sample started
    } cases[] = {{1, 2, kSndSkidId, kSndSkidId},
                 {1, 5, kSndEngineId, kSndEngineId},
                 {1, 3, kSndCrashFirstId, kSndCrashFirstId + 3},
                 {0, 4, kSndGreetingId, kSndGreetingId}};
    for (const Case& c : cases) {
        setOption(0, OPT_SOUND_BACK_END, c.backEnd);
        SoundDialog dlg(nullptr, 22011);
        dlg.Create();
        calls.clear();
        slider(dlg, c.slider)->Slider()->setValue(25);
        const std::vector<Call> started = named("start");
        ASSERT_EQ(started.size(), 1u) << c.slider;
        // A range, because the crash is drawn at random from four.
        EXPECT_GE(started[0].sample, c.firstId);
        EXPECT_LE(started[0].sample, c.lastId);
        const int32_t volume = mixerPreviewVolume(c.slider, 75, 80);
        EXPECT_EQ(started[0].value, volume) << c.slider;
        const std::vector<Call> set = named("volume");
        ASSERT_FALSE(set.empty());
        // Back end 0 is given the loudness converted by dsndVolume; the shift by 8 first takes off
        // the factor 256.
        EXPECT_EQ(set.back().value, c.backEnd == 0 ? dsndVolume(volume >> 8) : volume) << c.slider;
        dlg.SendCommand(IDCANCEL);
    }
}

// The two conditions act apart: display back end 2 disables the box but leaves its mark true to
// the sound back end, while sound back end 2 both disables and unchecks it.
TEST_F(SoundMixer, TheDirectSoundBoxIsDisabledInAWindowOrWithoutDirectSound) {
    struct Case {
        int32_t display, sound;
        bool enabled, checked;
    } cases[] = {{0, 0, true, true}, {1, 1, true, false}, {2, 0, false, true}, {0, 2, false, false}};
    for (const Case& c : cases) {
        setOption(0, OPT_DISPLAY_BACK_END, c.display);
        sndSetBackEnd(c.sound);
        SoundDialog dlg(nullptr, 22011);
        dlg.Create();
        auto* box = static_cast<TCheckBox*>(dlg.ChildWithId(636));
        EXPECT_EQ(box->isEnabled(), c.enabled) << c.display << " " << c.sound;
        EXPECT_EQ(box->GetCheck(), c.checked) << c.display << " " << c.sound;
        dlg.SendCommand(IDCANCEL);
        EXPECT_EQ(sndGetBackEnd(), c.sound);
    }
}

// The music preview streams "intro.raw" through the sound call layer into
// the capture device: heard while the slider is held, closed at release.
class SoundMixerMusic : public SoundMixer {
  protected:
    // The base class installs the recorder, so the null layer has to be set after it, or nothing
    // would reach the capture.
    void SetUp() override {
        SoundMixer::SetUp();
        sndSetCallLayer(nullptr);
        config_.wavPath = host("heard.wav").string();
        audioSetCapture(&config_);
    }
    void TearDown() override {
        musicClose();
        // The capture was given a pointer to config_, so it is ended while the fixture still
        // exists.
        audioSetCapture(nullptr);
        SoundMixer::TearDown();
    }
    // The captured left channel.
    std::vector<uint8_t> heard() {
        WavData wav;
        EXPECT_TRUE(wavReadFile(config_.wavPath, &wav, nullptr));
        std::vector<uint8_t> left;
        for (size_t i = 0; i < wav.samples.size(); i += 2) left.push_back(wav.samples[i]);
        return left;
    }
    static size_t loud(const std::vector<uint8_t>& v, size_t from, size_t to) {
        size_t n = 0;
        // 8-bit samples rest at 128, so only those above count as sound. The end is cut to the
        // data, and a range wholly past it counts 0.
        for (size_t i = from; i < std::min(to, v.size()); ++i) n += v[i] > 128;
        return n;
    }
    AudioCaptureConfig config_;
};

TEST_F(SoundMixerMusic, TheMusicSliderStreamsTheIntroMusicWhileHeldAtItsLevel) {
    for (bool withFile : {true, false}) {
        if (withFile) put("c/SOUND/intro.raw", std::string(40000, '\xC0'));
        else std::filesystem::remove(host("c/SOUND/intro.raw"));
        {
            // In a scope of its own, so the dialog is closed and gone before the capture is read.
            SoundDialog dlg(nullptr, 22011);
            dlg.Create();
            TWindow& window = dlg;
            // Each tick lets the dialog feed the music and then pumps 512 samples per channel, so
            // places in the capture can be counted in ticks.
            const auto play = [&](int ticks) {
                for (int t = 0; t < ticks; ++t) {
                    window.EvTimer(104);
                    audioCapturePump(512);
                }
            };
            slider(dlg, 1)->Slider()->setValue(25);
            EXPECT_EQ(musicIsOpen(), withFile);
            EXPECT_EQ(musicPlaying(), withFile);
            play(12); // more than both buffers: the feed goes on
            EXPECT_EQ(musicPlaying(), withFile) << "the stream ran dry";
            slider(dlg, 1)->Slider()->setValue(100); // the same drag, down to level 0
            play(24); // the back end plays out what it had mixed first
            emit slider(dlg, 1)->Slider()->sliderReleased();
            EXPECT_FALSE(musicIsOpen());
            dlg.SendCommand(IDCANCEL);
        }
        const std::vector<uint8_t> left = heard();
        if (withFile) {
            EXPECT_GT(loud(left, 0, 12 * 512), 4096u) << "more than one buffer heard";
            // Level 0 begins after tick 12; the next 16 ticks are left for sound already mixed,
            // and the last 8 of the 36 must be silent.
            EXPECT_EQ(loud(left, 28 * 512, left.size()), 0u) << "level 0 still heard";
        } else {
            EXPECT_EQ(loud(left, 0, left.size()), 0u);
        }
    }
}

} // namespace
