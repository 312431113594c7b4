/*
 * Drives the panel lock through the window's own controls. showPanel brings up Frame6, the five
 * Check2 boxes pick the groups, and clicking Command25 applies them. Each ticked box writes 127
 * into its LockFlags slot and disables its group; an unticked box writes 0 and enables the group
 * again. When online, the click also queues code 76 so the flags reach the device. The helpers
 * read whole groups at once, so one row can check a box against every control it covers.
 */
#include "LinkFixture.h"

#include "link/FrameBuilder.h"

#include <array>
#include <span>

namespace zeltra::testing {
namespace {

struct PanelLockTest : LinkFixture {
    PanelLock& lock = editor.panelLock;

    // Clears all five boxes first, so each call leaves exactly the given ticks and nothing from an
    // earlier round stays ticked.
    void tick(std::initializer_list<std::size_t> boxes)
    {
        for (CheckBox& box : form.Check2) box.setChecked(false);
        for (std::size_t b : boxes) form.Check2[b].setChecked(true);
    }

    // Takes any band array. EQ bands answer Enabled() with a capital E, unlike the other controls.
    // An empty array counts as matching.
    template <class Bands> static bool allEnabled(const Bands& bands, bool on)
    {
        for (const auto& band : bands)
            if (band.Enabled() != on) return false;
        return true;
    }
    // The echo and reverb EQ are touched by both boxes 3 and 4; otherEqEnabled covers the rest of
    // the EQ, which only box 3 reaches.
    bool echoAndReverbEqEnabled(bool on) const
    {
        return allEnabled(form.ucSlider3, on) && allEnabled(form.ucSlider7, on) && form.ucEQLine3.Enabled() == on &&
               form.ucEQLine6.Enabled() == on;
    }
    bool otherEqEnabled(bool on) const
    {
        return allEnabled(form.ucSlider1, on) && allEnabled(form.ucSlider2, on) && allEnabled(form.ucSlider4, on) &&
               allEnabled(form.ucSlider5, on) && allEnabled(form.ucSlider6, on) && form.ucEQLine1.Enabled() == on &&
               form.ucEQLine2.Enabled() == on && form.ucEQLine4.Enabled() == on &&
               form.ucEQLine5.Enabled() == on && form.ucEQLine11.Enabled() == on;
    }
    // The group under box 4: both effect lists with their buttons, the effect ratio slider
    // ctSlide1[1], and every HcSlide1 and ReSlide2 slider.
    bool effectControlsEnabled(bool on) const
    {
        bool same = form.List1.enabled() == on && form.Command5.enabled() == on && form.ctSlide1[1].enabled() == on &&
                    form.List2.enabled() == on && form.Command6.enabled() == on;
        for (const Slider& s : form.HcSlide1) same = same && s.enabled() == on;
        for (const Slider& s : form.ReSlide2) same = same && s.enabled() == on;
        return same;
    }
};

TEST_F(PanelLockTest, ChordShowsThePanelInFrontEvenWhenOpen)
{
    ASSERT_FALSE(form.Frame6.visible());
    lock.showPanel();
    EXPECT_TRUE(form.Frame6.visible());
    // raiseCount grows on every call, so showing an already open panel still brings it to the
    // front.
    EXPECT_EQ(form.Frame6.raiseCount(), 1U);
    lock.showPanel();
    EXPECT_TRUE(form.Frame6.visible());
    EXPECT_EQ(form.Frame6.raiseCount(), 2U);
}

TEST_F(PanelLockTest, OkWithNothingTickedFreesEverythingEvenSwitchedOffEffects)
{
    form.List1.userSelect(0); // echo off disables the echo sliders
    form.List2.userSelect(0);
    form.ctSlide11.userSetValue(0); // disables the effect volume
    // Locking every group and then freeing them all shows that freeing enables even the controls
    // that the echo, reverb and effect-volume settings above had turned off.
    tick({0, 1, 2, 3, 4});
    form.Command25.userClick();
    lock.showPanel();
    tick({});
    form.Command25.userClick();

    EXPECT_FALSE(form.Frame6.visible());
    EXPECT_EQ(form.LockFlags, (std::array<std::uint8_t, 5>{0, 0, 0, 0, 0}));
    EXPECT_TRUE(form.M_VSlide1.enabled() && form.M_Vtxt.enabled());
    EXPECT_TRUE(form.Yvslide1.enabled() && form.Text2.enabled());
    EXPECT_TRUE(form.ctSlide1[0].enabled() && form.Text8[0].enabled());
    EXPECT_TRUE(otherEqEnabled(true));
    EXPECT_TRUE(echoAndReverbEqEnabled(true));
    EXPECT_TRUE(effectControlsEnabled(true));
}

TEST_F(PanelLockTest, EachBoxLocksItsOwnGroup)
{
    struct Row {
        std::size_t box;
        std::array<std::uint8_t, 5> flags;
    };
    const Row rows[] = {
        {0, {127, 0, 0, 0, 0}}, {1, {0, 127, 0, 0, 0}}, {2, {0, 0, 127, 0, 0}},
        {3, {0, 0, 0, 127, 0}}, {4, {0, 0, 0, 0, 127}},
    };
    // Nothing is reset between rows. tick clears the previous box, and the next click frees that
    // box's group, so each row also checks that unlocking works.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.box);
        tick({row.box});
        form.Command25.userClick();
        EXPECT_EQ(form.LockFlags, row.flags);
        EXPECT_EQ(form.M_VSlide1.enabled(), row.box != 0);
        EXPECT_EQ(form.M_Vtxt.enabled(), row.box != 0);
        EXPECT_EQ(form.Yvslide1.enabled(), row.box != 1);
        EXPECT_EQ(form.Text2.enabled(), row.box != 1);
        EXPECT_EQ(form.ctSlide1[0].enabled(), row.box != 2);
        EXPECT_EQ(form.Text8[0].enabled(), row.box != 2);
        EXPECT_TRUE(otherEqEnabled(row.box != 3));
        EXPECT_TRUE(effectControlsEnabled(row.box != 4));
    }
}

// The echo and reverb EQ belong to both groups; the effect box, applied last, decides.
TEST_F(PanelLockTest, EffectBoxDecidesForTheEchoAndReverbEq)
{
    tick({3});
    form.Command25.userClick();
    EXPECT_TRUE(otherEqEnabled(false));
    EXPECT_TRUE(echoAndReverbEqEnabled(true));

    tick({4});
    form.Command25.userClick();
    EXPECT_TRUE(otherEqEnabled(true));
    EXPECT_TRUE(echoAndReverbEqEnabled(false));
}

TEST_F(PanelLockTest, FreeingTheEqAlsoFreesALockedQBox)
{
    form.ucSlider1[4].setQEnabled(false);
    ASSERT_FALSE(form.ucSlider1[4].qBoxEnabled());
    tick({});
    form.Command25.userClick();
    EXPECT_TRUE(form.ucSlider1[4].qBoxEnabled());
}

TEST_F(PanelLockTest, OnlineOkSendsTheFiveFlags)
{
    beOnline();
    lock.showPanel();
    tick({0, 3, 4});
    form.Command25.userClick();
    EXPECT_FALSE(form.Frame6.visible());
    EXPECT_EQ(form.PendingCommand, 76);
    EXPECT_TRUE(form.Timer1.enabled());
    // Boxes 0, 3 and 4 are ticked, so the flags go out as 7F 00 00 7F 7F, after the length byte
    // 07, group 08 and item 0C.
    EXPECT_EQ(buildFrame(form, 76), hexBytes("A5673531313007080C 7F 00 00 7F 7F"));
}

TEST_F(PanelLockTest, OfflineOkAppliesTheBoxesAndSendsNothing)
{
    // A pending code and a running Timer1 are set first. This shows that an offline click leaves
    // the code as it was but stops the timer, and raises no dialog.
    form.PendingCommand = 52;
    form.Timer1.setEnabled(true);
    lock.showPanel();
    tick({1});
    form.Command25.userClick();
    EXPECT_FALSE(form.Frame6.visible());
    EXPECT_FALSE(form.Yvslide1.enabled());
    EXPECT_EQ(form.PendingCommand, 52);
    EXPECT_FALSE(form.Timer1.enabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

// The effect-maximum handler frees the effect volume again, lock or not.
TEST_F(PanelLockTest, EffectMaximumReenablesALockedEffectVolume)
{
    // Locking box 2 disables the effect volume ctSlide1[0]; moving the effect maximum to 30 must
    // enable it again.
    tick({2});
    form.Command25.userClick();
    ASSERT_FALSE(form.ctSlide1[0].enabled());
    form.ctSlide11.userSetValue(30);
    EXPECT_TRUE(form.ctSlide1[0].enabled());
}

} // namespace
} // namespace zeltra::testing
