#include "LinkFixture.h"

#include <span>

namespace zeltra::testing {
namespace {

// One EQ group as the window wires it, written out independently of the catalogue.
struct Group {
    const char* name;
    ucEQLine Form1::*graph;
    std::span<ucSlider> (*sliders)(Form1&);
    Button Form1::*rest;
    int bands;
    int bandCode;
    int indexOffset; // CommandIndex of member 0
    bool microphone; // rule M: a blocked edit leaves the poll timer alone
    int resetCode;
    std::uint8_t frameGroup;
    std::uint8_t resetItem;
};

const Group Groups[] = {
    {"microphone", &Form1::ucEQLine1, [](Form1& f) { return std::span<ucSlider>(f.ucSlider1); }, &Form1::Command1,
     13, 2, 0, true, 73, 0x02, 0x09},
    {"music", &Form1::ucEQLine2, [](Form1& f) { return std::span<ucSlider>(f.ucSlider2); }, &Form1::Command16, 11,
     9, 0, false, 74, 0x03, 0x0D},
    {"echo", &Form1::ucEQLine3, [](Form1& f) { return std::span<ucSlider>(f.ucSlider3); }, &Form1::Command20, 3,
     36, 0, false, 7, 0x07, 0x13},
    {"reverb", &Form1::ucEQLine6, [](Form1& f) { return std::span<ucSlider>(f.ucSlider7); }, &Form1::Command21, 4,
     17, 3, false, 6, 0x07, 0x12},
    {"centre", &Form1::ucEQLine4, [](Form1& f) { return std::span<ucSlider>(f.ucSlider4); }, &Form1::Command23, 3,
     24, 0, false, 13, 0x05, 0x07},
    {"surround", &Form1::ucEQLine5, [](Form1& f) { return std::span<ucSlider>(f.ucSlider5); }, &Form1::Command24,
     3, 30, 0, false, 14, 0x06, 0x08},
    {"subwoofer", &Form1::ucEQLine11, [](Form1& f) { return std::span<ucSlider>(f.ucSlider6); },
     &Form1::Command22, 5, 19, 0, false, 58, 0x04, 0x06},
};

// Drags a band's handle right and up: a higher frequency (within the range) and a gain above 0 dB.
void drag(ucEQLine& graph, int band)
{
    graph.handleMouseDown(band, mouse::LeftButton, 5, 5);
    graph.handleMouseMove(band, mouse::LeftButton, 20, -15);
    graph.handleMouseUp(band, mouse::LeftButton, 20, -15);
}

// The slider shows exactly what the graph holds for the band.
void expectSliderFollowsGraph(Form1& form, const Group& g, int band)
{
    const ucEQLine& graph = form.*g.graph;
    const ucSlider& slider = g.sliders(form)[static_cast<std::size_t>(band)];
    const auto b = static_cast<std::size_t>(band);
    EXPECT_DOUBLE_EQ(slider.F(), graph.BandFreq()[b]) << "band " << band;
    EXPECT_DOUBLE_EQ(slider.db(), graph.BandGain()[b]) << "band " << band;
    EXPECT_DOUBLE_EQ(slider.Q(), graph.BandQ()[b]) << "band " << band;
}

struct EqGroupsTest : LinkFixture {
    std::vector<Bytes> framesWritten() const
    {
        std::vector<Bytes> out;
        for (const auto& w : port.writes)
            if (w.bytes != Poll) out.push_back(w.bytes);
        return out;
    }
};

TEST_F(EqGroupsTest, StartUpGivesEveryBandItsDefaultFrequencyFlatGainAndQ)
{
    editor.startUp();

    for (const Group& g : Groups) {
        SCOPED_TRACE(g.name);
        const ucEQLine& graph = form.*g.graph;
        ASSERT_EQ(graph.PointCount(), g.bands);
        const std::vector<double> v = graph.getAverX();
        const std::span<ucSlider> sliders = g.sliders(form);
        for (std::size_t i = 0; i < sliders.size(); ++i) {
            EXPECT_DOUBLE_EQ(sliders[i].F(), v[i]) << i;
            EXPECT_EQ(sliders[i].db(), 0.0) << i;
            EXPECT_DOUBLE_EQ(sliders[i].Q(), 10.4) << i;
            EXPECT_EQ(sliders[i].dbText(), "0.0") << i;
            EXPECT_EQ(sliders[i].qText(), "10.4") << i;
            expectSliderFollowsGraph(form, g, static_cast<int>(i));
        }
    }

    // The microphone graph's plot on the window, and the frequencies that gives its bands.
    EXPECT_EQ(form.ucEQLine1.plotWidth(), 879);
    const double expected[] = {20,     35.5,   63.0,   111.9,  198.6,   352.4,  625.6,
                               1110.5, 1971.2, 3499.1, 6211.0, 11025.0, 19570.0};
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_NEAR(form.ucSlider1[i].F(), expected[i], 0.1) << i;
    // The subwoofer's low-range graph keeps its bands under 400 Hz.
    EXPECT_LE(form.ucSlider6[4].F(), 400);

    // Offline: nothing started.
    EXPECT_EQ(form.PendingCommand, 0);
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_TRUE(port.writes.empty());
}

TEST_F(EqGroupsTest, GraphDragOnlineMovesTheSliderAndStartsTheBandCode)
{
    editor.eqGroups.initialise();
    beOnline();

    for (const Group& g : Groups) {
        // The first and last band: the reverb's member 0 is the device's band 3.
        for (const int band : {0, g.bands - 1}) {
            SCOPED_TRACE(std::string(g.name) + " band " + std::to_string(band));
            form.PendingCommand = 0;
            form.CommandIndex = -1;
            form.Timer1.setEnabled(false);
            const double before = (form.*g.graph).BandGain()[static_cast<std::size_t>(band)];

            drag(form.*g.graph, band);

            EXPECT_NE((form.*g.graph).BandGain()[static_cast<std::size_t>(band)], before);
            expectSliderFollowsGraph(form, g, band);
            EXPECT_EQ(form.PendingCommand, g.bandCode);
            EXPECT_EQ(form.CommandIndex, band + g.indexOffset);
            EXPECT_TRUE(form.Timer1.enabled());
        }
    }
}

TEST_F(EqGroupsTest, BlockedGraphEditsMoveTheSliderButStartNothing)
{
    editor.eqGroups.initialise();

    struct State {
        const char* name;
        bool online;
        bool sendEnabled;
        bool connectLoad;
    };
    // A connect load polls before the link is online: no EQ edit may stop it.
    const State states[] = {
        {"offline", false, true, false},
        {"online, sending disabled", true, false, false},
        {"connect load running", false, false, true},
    };
    ASSERT_TRUE(port.open());
    for (const State& s : states) {
        form.mnulianji.setEnabled(!s.online);
        form.EqSendEnabled = s.sendEnabled;
        form.ConnectLoad = s.connectLoad;
        for (const Group& g : Groups) {
            SCOPED_TRACE(std::string(s.name) + ", " + g.name);
            form.PendingCommand = 11;
            form.Timer1.setEnabled(true);

            drag(form.*g.graph, 1);

            expectSliderFollowsGraph(form, g, 1);
            EXPECT_GT(g.sliders(form)[1].db(), 0);
            EXPECT_EQ(form.CommandIndex, 1 + g.indexOffset);
            EXPECT_EQ(form.PendingCommand, 11);
            EXPECT_EQ(form.Timer1.enabled(), g.microphone || s.connectLoad);
        }
    }
}

TEST_F(EqGroupsTest, BandSliderEditsMoveTheirOwnBandOfTheGraph)
{
    editor.eqGroups.initialise();
    const std::vector<double> musicBefore = form.ucEQLine2.BandFreq();

    // Offline the graph follows and nothing starts.
    form.ucSlider2[3].userTypeF("1000");
    form.ucSlider2[3].userEnterF();
    EXPECT_EQ(form.ucEQLine2.BandFreq()[3], 1000);
    EXPECT_EQ(form.PendingCommand, 0);
    for (std::size_t i = 0; i < musicBefore.size(); ++i) {
        if (i == 3) continue;
        EXPECT_EQ(form.ucEQLine2.BandFreq()[i], musicBefore[i]) << i;
    }

    beOnline();
    form.ucSlider2[3].userTypeF("1000");
    form.ucSlider2[3].userEnterF();
    EXPECT_EQ(form.ucEQLine2.BandFreq()[3], 1000);
    EXPECT_EQ(form.ucSlider2[3].F(), 1000);
    EXPECT_EQ(form.ucSlider2[3].fText(), "1000");
    EXPECT_EQ(form.PendingCommand, 9);
    EXPECT_EQ(form.CommandIndex, 3);
    EXPECT_TRUE(form.Timer1.enabled());

    // Gain and Q take the same road, each to the slider's own band.
    form.ucSlider1[12].userKeyOnThumb(ucSlider::KeyUp);
    EXPECT_DOUBLE_EQ(form.ucEQLine1.BandGain()[12], 0.1);
    EXPECT_EQ(form.ucSlider1[12].thumbTop(), ucSlider::topFor(0.1));
    EXPECT_EQ(form.PendingCommand, 2);
    EXPECT_EQ(form.CommandIndex, 12);

    form.ucSlider7[1].userTypeQ("3.5");
    form.ucSlider7[1].userEnterQ();
    EXPECT_DOUBLE_EQ(form.ucEQLine6.BandQ()[1], 3.5);
    EXPECT_EQ(form.ucEQLine3.BandQ()[1], 10.4); // the echo graph shares the page, not the bands
    EXPECT_EQ(form.PendingCommand, 17);
    EXPECT_EQ(form.CommandIndex, 4);
}

TEST_F(EqGroupsTest, WindowEventsRunBeforeTheChangedHandlerReturns)
{
    editor.eqGroups.initialise();
    // Queued input is handled while the graph is still busy with the redraw that raised Changed.
    bool ran = false;
    bool graphBusy = false;
    clock.post([&] {
        ran = true;
        graphBusy = form.ucEQLine4.RedrawBusy();
    });
    form.ucSlider4[2].userKeyOnThumb(ucSlider::KeyUp);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(graphBusy);
    EXPECT_FALSE(form.ucEQLine4.RedrawBusy());
}

TEST_F(EqGroupsTest, RestOnlineZeroesTheGainsAndSendsOnlyTheResetFrame)
{
    editor.eqGroups.initialise();
    // Every band away from its start, set while offline so nothing is pending.
    for (const Group& g : Groups)
        for (int i = 0; i < g.bands; ++i) (form.*g.graph).setVal(i, 100 + 10 * i, 6.5 - i, 2.5);
    beOnline();
    attachAcknowledgingDevice();

    for (const Group& g : Groups) {
        SCOPED_TRACE(g.name);
        port.writes.clear();
        form.PendingCommand = 0;
        // Runs inside the first band's Changed: the reset's band events must start nothing.
        int pendingDuringReset = -1;
        clock.post([&] { pendingDuringReset = form.PendingCommand; });

        (form.*g.rest).userClick();

        EXPECT_EQ(pendingDuringReset, 0);

        const ucEQLine& graph = form.*g.graph;
        for (int i = 0; i < g.bands; ++i) {
            const auto b = static_cast<std::size_t>(i);
            EXPECT_EQ(graph.BandGain()[b], 0.0) << i;
            EXPECT_EQ(graph.BandFreq()[b], 100.0 + 10 * i) << i;
            EXPECT_EQ(graph.BandQ()[b], 2.5) << i;
            EXPECT_EQ(g.sliders(form)[b].dbText(), "0.0") << i;
            expectSliderFollowsGraph(form, g, i);
        }
        // Only this group: the subwoofer, reset last, keeps its gains until then.
        if (g.bandCode != 19) {
            EXPECT_EQ(form.ucEQLine11.BandGain()[0], 6.5);
        }
        EXPECT_TRUE(form.EqSendEnabled);
        EXPECT_EQ(form.PendingCommand, g.resetCode);

        clock.advance(500);
        const Bytes reset{0xA5, 0x67, 0x35, 0x31, 0x31, 0x30, 0x03, g.frameGroup, g.resetItem, 0x00};
        EXPECT_EQ(framesWritten(), std::vector<Bytes>{reset});
        EXPECT_FALSE(form.Timer1.enabled());
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(EqGroupsTest, RestOfflineZeroesTheGainsAndSendsNothing)
{
    editor.eqGroups.initialise();
    ASSERT_TRUE(port.open());
    for (const Group& g : Groups) {
        SCOPED_TRACE(g.name);
        for (int i = 0; i < g.bands; ++i) (form.*g.graph).setDB(i, -4);
        form.Timer1.setEnabled(true);

        (form.*g.rest).userClick();

        for (int i = 0; i < g.bands; ++i) {
            EXPECT_EQ((form.*g.graph).BandGain()[static_cast<std::size_t>(i)], 0.0) << i;
            expectSliderFollowsGraph(form, g, i);
        }
        EXPECT_EQ(form.PendingCommand, 0);
        EXPECT_FALSE(form.Timer1.enabled());
    }
    clock.advance(500);
    EXPECT_TRUE(port.writes.empty());
}

TEST_F(EqGroupsTest, BandSliderEditReachesTheDeviceAsABandFrame)
{
    editor.eqGroups.initialise();
    beOnline();
    attachAcknowledgingDevice();

    // Microphone band 2: Q 10.4 -> 0x68, +0.1 dB -> 0x79, 1000 Hz -> 01 D8.
    form.ucSlider1[2].userTypeF("1000");
    form.ucSlider1[2].userEnterF();
    form.ucSlider1[2].userKeyOnThumb(ucSlider::KeyUp);
    clock.advance(500);
    EXPECT_EQ(framesWritten(), std::vector<Bytes>{hexBytes("A56735313130 07 02 01 02 68 79 01D8")});
    EXPECT_FALSE(form.Timer1.enabled());

    // Reverb member 0 is the device's band 3 of group 07: -0.1 dB -> 0x77, 500 Hz -> 01 31.
    port.writes.clear();
    form.ucSlider7[0].userTypeF("500");
    form.ucSlider7[0].userEnterF();
    form.ucSlider7[0].userKeyOnThumb(ucSlider::KeyDown);
    clock.advance(500);
    EXPECT_EQ(framesWritten(), std::vector<Bytes>{hexBytes("A56735313130 07 07 01 03 68 77 0131")});
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace zeltra::testing
