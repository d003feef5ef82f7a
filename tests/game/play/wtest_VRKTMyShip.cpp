// The ship's frame step driven by button words, frame by frame: the three shot units, the
// laser volley, the sword gauge, movement, hits and the death sequence, the extend pieces,
// the sample models it loads and whether it draws through the model shader.
#include "FxBinary.h"
#include "ShipTestSupport.h"

#include "MirqBezier.h"
#include "MirqDirectory.h"
#include "MirqList.h"
#include "MirqModel.h"
#include "MirqShader.h"
#include "VRKTButtonBits.h"
#include "VRKTEnemyLock.h"
#include "VRKTLaser.h"
#include "VRKTSword.h"

using zvship::ShipFixture;

namespace {

// Button words passed to Frame; tests combine them with | when several buttons are held in the
// same frame.
const uint32_t kShot = VRKTButtonShot;
const uint32_t kLaser = VRKTButtonLaser;
const uint32_t kSword = VRKTButtonSword;

} // namespace

// Adds two helpers to the ship fixture: switching the shot unit, and counting the laser slots
// aimed at one enemy.
class ShipFrames : public ShipFixture {
protected:
    void UseShotUnit(int unit)
    {
        // The unit is set on the app before Init runs, and one frame with no buttons follows
        // before the test's own frames begin.
        app.SetShotUnit(unit);
        ship->Init();
        Frame(0);
    }
    // Laser slots flying at an enemy.
    int LasersAt(int enemy)
    {
        int n = 0;
        for (int i = 0; i < ship->GetLasers()->GetCount(); ++i) {
            // Only active slots count, so a finished slot that still names this enemy as its
            // target adds nothing.
            n += ship->GetLasers()->IsActive(i) && ship->GetLasers()->GetTarget(i) == enemy ? 1 : 0;
        }
        return n;
    }
};

TEST_F(ShipFrames, RapidUnitFiresFourVolleysOfSixThenFoursWhileFewerThanSixteenLive)
{
    PlaceShip(0.0f, 80.0f);  // low on the screen: the shots stay long
    Frame(0);
    int fours = 0, waits = 0;
    for (int f = 0; f < 40; ++f) {
        SCOPED_TRACE(f);
        int liveBefore = ship->GetShots()->GetLiveCount();
        Frame(kShot);
        int expected = 0;
        // Volleys come on even frames only. The first four (f = 0, 2, 4, 6) fire six shots each.
        // Later volleys fire four only if fewer than 16 shots were live before the frame, else
        // none. For example, f = 8 with 14 live expects 4, and with 16 live expects 0.
        if (f % 2 == 0) {
            expected = f <= 6 ? 6 : (liveBefore < 16 ? 4 : 0);
        }
        EXPECT_EQ(CountShots(VRKTShotNormal, 1), expected);
        // A muzzle flash on each side of every volley.
        EXPECT_EQ(CountStarted(30), expected > 0 ? 2 : 0);
        // Sorts each later volley frame by its outcome. Both counts must end above zero, so the
        // 16-shot limit must both block a volley and later let one through.
        if (f > 6 && f % 2 == 0) {
            ++(expected == 4 ? fours : waits);
        }
    }
    EXPECT_GT(fours, 0);
    EXPECT_GT(waits, 0);

    // One idle frame resets the shot counter to 0, so the next press starts a fresh burst of six.
    Frame(0);
    EXPECT_EQ(ship->GetShotCounter(), 0);
    const float* s = ship->GetScreenPos();
    Frame(kShot);
    EXPECT_EQ(CountShots(VRKTShotNormal, 1), 6);
    std::vector<const MirqParticle*> flashes = Started(30);
    ASSERT_EQ(flashes.size(), 2u);
    // The first flash is 10 pixels right of the ship and the second 10 pixels left, both 10 pixels
    // above it.
    EXPECT_FLOAT_EQ(flashes[0]->originX, s[0] + 10.0f);
    EXPECT_FLOAT_EQ(flashes[1]->originX, s[0] - 10.0f);
    EXPECT_FLOAT_EQ(flashes[0]->originY, s[1] - 10.0f);
}

TEST_F(ShipFrames, ChargeUnitFiresOnPressAndAChargedShotAfterThirtyFrames)
{
    UseShotUnit(VRKTShotCharge);
    struct Case {
        int held;
        bool charged;
        int damage;
        int glows;  // the charge effect on even frame counts above 30
    };
    // The shot is charged once the button has been held 30 frames, and its damage is held minus 30
    // (31 gives 1, 45 gives 15). Held 45, the glow starts on the even counts 32 through 44, which
    // is seven times.
    const Case cases[] = { { 29, false, 0, 0 }, { 30, true, 0, 0 }, { 31, true, 1, 0 }, { 45, true, 15, 7 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        Frame(kShot);
        // The press itself fires eight normal shots; the frames that keep the button held fire
        // none.
        EXPECT_EQ(CountShots(VRKTShotNormal, 1), 8);
        int glows = CountStarted(5);
        for (int f = 1; f < c.held; ++f) {
            Frame(kShot);
            EXPECT_EQ(CountShots(VRKTShotNormal, 1), 0);
            glows += CountStarted(5);
        }
        EXPECT_EQ(ship->GetShotCounter(), c.held);
        EXPECT_EQ(glows, c.glows);
        Frame(0);
        EXPECT_EQ(CountShots(VRKTShotCharged, 1), c.charged ? 1 : 0);
        EXPECT_EQ(ship->GetShotCounter(), 0);
        // The charged shot fired by this release is the one with age 1, which sets it apart from
        // shots left by earlier cases.
        for (int i = 0; i < ship->GetShots()->GetCapacity(); ++i) {
            const VRKTShotRecord* r = ship->GetShots()->GetRecord(i);
            if (r->kind == VRKTShotCharged && r->age == 1) {
                EXPECT_EQ(r->damage, c.damage);
            }
        }
        Frames(60, 0);
    }
}

TEST_F(ShipFrames, LaserUnitFiresTwoColumnsAFrameAndAsManyAfterTheRelease)
{
    UseShotUnit(VRKTShotLaser);
    const int holds[] = { 4, 15 };
    for (int held : holds) {
        SCOPED_TRACE(held);
        for (int f = 0; f < held; ++f) {
            Frame(kShot);
            EXPECT_EQ(CountShots(VRKTShotColumn), 2);
        }
        // The release keeps firing for as many frames as the button was held, capped at 10. Held
        // 15 gives 10 frames after the release, then nothing, and the counter is back at 0.
        int after = held < 10 ? held : 10;
        for (int f = 0; f < after; ++f) {
            Frame(0);
            EXPECT_EQ(CountShots(VRKTShotColumn), 2) << f;
        }
        Frame(0);
        EXPECT_EQ(CountShots(VRKTShotColumn), 0);
        EXPECT_EQ(ship->GetShotCounter(), 0);
    }
}

TEST_F(ShipFrames, OtherShotUnitsFireNothing)
{
    // Unit 3 is none of the three units, so no kind of shot appears.
    UseShotUnit(3);
    Frames(10, kShot);
    Frame(0);
    for (int kind : { VRKTShotNormal, VRKTShotColumn, VRKTShotCharged }) {
        EXPECT_EQ(CountShots(kind), 0);
    }
}

TEST_F(ShipFrames, SwordGaugeAndTheBitItClears)
{
    // A full gauge: 56 active frames, then the empty gauge clears the bit.
    int active = 0;
    // The gauge reads 896 after the first held frame and drops 16 a frame after that. At f = 56 it
    // reaches 0 and the sword bit is cleared from the buttons, so only 56 frames were active.
    for (int f = 0; f < 57; ++f) {
        Frame(kSword);
        active += swordWasActive ? 1 : 0;
        EXPECT_EQ(ship->GetSwordGauge(), f == 0 ? 896 : 896 - 16 * f);
        EXPECT_EQ((app.GetButtons() & kSword) == 0, f == 56) << f;
    }
    EXPECT_EQ(active, 56);

    // Held at 0 the gauge alternates between 1 and 0, never active.
    const int gauges[] = { 1, 0, 1, 0, 1, 0 };
    // With the button still held at 0, each frame alternately refills one point and spends it. The
    // sword never swings, and the bit is cleared on the frames that find 0.
    for (int g : gauges) {
        Frame(kSword);
        EXPECT_EQ(ship->GetSwordGauge(), g);
        EXPECT_FALSE(swordWasActive);
        EXPECT_EQ((app.GetButtons() & kSword) == 0, g == 0);
    }

    // 255 is a refused press every frame, without refilling; 256 starts a swing.
    Frame(0);
    ship->SetSwordGauge(255);
    // A held press at 255 is refused: the gauge neither refills nor drops, and the bit is cleared
    // every frame.
    for (int f = 0; f < 3; ++f) {
        Frame(kSword);
        EXPECT_FALSE(swordWasActive);
        EXPECT_EQ(ship->GetSwordGauge(), 255);
        EXPECT_EQ(app.GetButtons() & kSword, 0u);
    }
    Frame(0);
    EXPECT_EQ(ship->GetSwordGauge(), 256);
    // At 256 the press swings the sword and the gauge drops to 128 in that frame. The swing angle
    // after its first frame is -64 + 32.
    Frame(kSword);
    EXPECT_TRUE(swordWasActive);
    EXPECT_EQ(ship->GetSwordGauge(), 128);
    EXPECT_EQ(ship->GetSword()->GetSwingAngle(), -64 + 32);

    // Released, it refills by one a frame up to the maximum.
    Frames(3, 0);
    // 128 plus one point for each of the three released frames gives 131.
    EXPECT_EQ(ship->GetSwordGauge(), 131);
    ship->SetSwordGauge(5000);
    // SetSwordGauge clamps to 1024.
    EXPECT_EQ(ship->GetSwordGauge(), 1024);
}

TEST_F(ShipFrames, LaserVolleySharesNineLasersAmongTheLockedEnemies)
{
    const int counts[] = { 0, 1, 2, 3, 4, 5, 8, 9, 12 };
    for (int k : counts) {
        SCOPED_TRACE(k);
        // Locked from the end of the pool: marker i holds enemy 15 - i.
        for (int i = 0; i < k; ++i) {
            // Enemies are placed from the end of the pool; Lock returns the marker index, so
            // marker i holds enemy 15 - i.
            int e = 15 - i;
            enemies->Place(e, 200.0f + 20.0f * i, 100.0f, 10.0f, 100000, D3DXVECTOR3(-10.0f * i, 0.0f, -60.0f));
            ASSERT_EQ(ship->GetEnemyLock()->Lock(e), i);
        }
        Frame(kLaser);
        // Holding the laser button for one frame sets the lock hold to 1; the release in the next
        // frame fires the volley and resets the hold.
        EXPECT_EQ(ship->GetLockHold(), 1);
        Frame(0);
        // Each locked enemy gets 8 / k + 1 lasers. For example, k = 3 gives 3 each, k = 5 gives 2,
        // and k = 9 or 12 gives 1. With nothing locked there is no volley and no effect 9.
        int each = k > 0 ? 8 / k + 1 : 0;
        for (int i = 0; i < k; ++i) {
            EXPECT_EQ(LasersAt(15 - i), each) << i;
            EXPECT_EQ(ship->GetEnemyLock()->Get(i)->state, VRKTLockReleasing);
        }
        EXPECT_EQ(CountStarted(9), k > 0 ? 1 : 0);
        EXPECT_EQ(ship->GetLockHold(), 0);
        Frames(60, 0);  // the lasers and markers of this volley end
    }
}

TEST_F(ShipFrames, LockHoldStopsAtThirtyAndAReleaseInTheDeathSequenceIsNotSeen)
{
    Frames(40, kLaser);
    // Forty held frames leave the hold at 30, its cap.
    EXPECT_EQ(ship->GetLockHold(), 30);
    Frame(0);
    EXPECT_EQ(ship->GetLockHold(), 0);
    EXPECT_EQ(CountStarted(9), 0);  // nothing locked: no volley effect

    // NoDamage keeps Miss from taking a life, so the death sequence runs with the hold at 5.
    app.m_settings.NoDamage = 1;
    Frames(5, kLaser);
    ship->Miss();
    Frame(0);
    // A release during the death sequence is not seen: the hold stays 5 even after the ship is
    // back to normal. Only a later press and release clears it.
    EXPECT_EQ(ship->GetLockHold(), 5);
    Frames(70, 0);
    EXPECT_EQ(ship->GetState(), VRKTShipNormal);
    EXPECT_EQ(ship->GetLockHold(), 5);
    Frame(kLaser);
    Frame(0);
    EXPECT_EQ(ship->GetLockHold(), 0);
}

TEST_F(ShipFrames, MissWithAndWithoutNoDamageAndInAPlayback)
{
    struct Case {
        const char* name;
        int noDamage;
        int32_t replayMode;
        int lives;
        int livesAfter;
        bool lost;
        bool continues;
        bool toTitle;
    };
    // Miss returns true when the last life goes. The continue prompt is raised only when that
    // happens while recording. In a playback the next scene becomes the title instead.
    const Case cases[] = {
        { "a hit", 0, VRKTReplayRecording, 3, 2, false, false, false },
        { "the last life", 0, VRKTReplayRecording, 1, 0, true, true, false },
        { "no damage", 1, VRKTReplayRecording, 1, 1, false, false, false },
        { "the last life in a playback", 0, VRKTReplayPlaying, 1, 0, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_settings.NoDamage = c.noDamage;
        stage->SetReplay(c.replayMode);
        // Flag and next scene are reset before each case so the checks see only this call's
        // changes.
        stage->ContinueFlag = false;
        app.SetNextScene(VRKTSceneStageRecord);
        ship->SetLife(c.lives);
        // The previous case's Miss left the ship invincible; this clears it so every case starts
        // alike.
        ship->SetInvincible(0);
        EXPECT_EQ(ship->Miss(), c.lost);
        EXPECT_EQ(ship->GetLives(), c.livesAfter);
        // Every case, even with NoDamage, enters the death state with a 60-frame timer and 60 blur
        // frames.
        EXPECT_TRUE(ship->IsInvincible());
        EXPECT_EQ(ship->GetState(), VRKTShipDeath);
        EXPECT_EQ(ship->GetStateTimer(), 60);
        EXPECT_EQ(app.GetBlurFrames(), 60);
        EXPECT_EQ(stage->ContinueFlag, c.continues);
        EXPECT_EQ(app.GetNextSceneId(), c.toTitle ? VRKTSceneTitle : VRKTSceneStageRecord);
    }
    // The invincibility counts down from 180 in every state.
    app.m_settings.NoDamage = 1;
    ship->Miss();
    // The invincibility set by Miss holds for 179 frames and is gone after the 180th.
    Frames(179, 0);
    EXPECT_TRUE(ship->IsInvincible());
    Frame(0);
    EXPECT_FALSE(ship->IsInvincible());
}

TEST_F(ShipFrames, WeaponsHitOnceInTheFrameTheLastLifeGoesAndNotBehindTheContinuePrompt)
{
    Frame(0);
    const float x = ship->GetScreenPos()[0], y = ship->GetScreenPos()[1];
    // The laser's target far from the ship; a charged shot's target on the ship, where the
    // shot starts; the sword's around it, behind the shot's in pool order.
    enemies->Place(0, 10.0f, 10.0f, 1.0f, 100000, D3DXVECTOR3(-40.0f, 0.0f, -60.0f));
    enemies->Place(1, x, y, 8.0f, 100000);
    enemies->Place(2, x, y, 200.0f, 100000);
    int slot = ship->FireLaserAt(0);
    ASSERT_GE(slot, 0);
    const CMirqBezier* path = ship->GetLasers()->GetPath(slot);
    // Runs frames until the laser's path is one frame short of its duration, so it arrives in the
    // next frame.
    while (path->GetTime() + 1 < path->GetDuration()) {
        Frame(0);
    }
    ASSERT_EQ(enemies->Life(0), 100000);

    // The laser arrives, the sword swings and a charged shot flies in the frame in which a
    // bullet's hit after the ship's after-update takes the last life.
    ship->FireCharged(100);
    Step(kSword);
    ship->SetLife(1);
    ship->SetInvincible(0);
    ASSERT_TRUE(ship->Miss());
    End();
    ASSERT_TRUE(stage->ContinueFlag);
    int lives[3];
    // All three enemies must have lost life in that frame.
    for (int i = 0; i < 3; ++i) {
        lives[i] = enemies->Life(i);
        EXPECT_LT(lives[i], 100000) << i;
    }
    // A hundred frames behind the continue prompt must change no enemy's life.
    for (int f = 0; f < 100; ++f) {
        Frame(0);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(enemies->Life(i), lives[i]) << i;
    }
}

TEST_F(ShipFrames, NoLockOnBehindTheContinuePromptOrThePauseCounter)
{
    struct Case {
        const char* name;
        bool continueFlag;
        int32_t continueSequence, pauseSequence;
    };
    // The halts under which the stage still runs the ship's after-update.
    const Case cases[] = {
        { "ContinueFlag", true, 0, 0 },
        { "ContinueSequence", false, 1, 0 },
        { "PauseSequence", false, 0, 1 },
    };
    CVRKTEnemyLock* lock = ship->GetEnemyLock();
    // Counts markers in any state but free.
    auto markersInUse = [&] {
        int n = 0;
        for (int i = 0; i < lock->GetCapacity(); ++i) {
            n += lock->Get(i)->state != VRKTLockFree ? 1 : 0;
        }
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three held frames with nothing in range set the hold to 3 and start the search.
        Frames(3, kLaser);  // the search runs, with nothing in range
        ASSERT_EQ(ship->GetLockHold(), 3);
        stage->ContinueFlag = c.continueFlag;
        stage->ContinueSequence = c.continueSequence;
        stage->PauseSequence = c.pauseSequence;
        const float* at = ship->GetScreenPos();
        enemies->Place(3, at[0], at[1], 8.0f, 100000);
        // Under each halt the enemy sits in range of the held search, yet no marker locks and the
        // hold stays at 3.
        for (int f = 0; f < 30; ++f) {
            Frame(kLaser);
            ASSERT_EQ(markersInUse(), 0) << "a marker locked in halted frame " << f;
        }
        EXPECT_EQ(ship->GetLockHold(), 3);

        // The first running frame locks the enemy that waited in range.
        stage->ContinueFlag = false;
        stage->ContinueSequence = stage->PauseSequence = 0;
        Frame(kLaser);
        EXPECT_EQ(markersInUse(), 1);
        EXPECT_EQ(lock->Get(0)->enemy, 3);
        Frames(60, 0);  // the volley and its markers end
        // Freed so the next case can place enemy 3 again.
        enemies->Free(3);
    }
}

TEST_F(ShipFrames, DeathSequenceStartsItsEffectsFromTimerFortyAndEndsAfterSixtyFrames)
{
    app.m_settings.NoDamage = 1;
    ship->Miss();
    int lost = 0;
    // The frame that finds the timer at 0 still moves nothing; it ends the sequence.
    for (int f = 0; f <= 60; ++f) {
        int timer = ship->GetStateTimer();
        SCOPED_TRACE(timer);
        const D3DXVECTOR3 before = *ship->GetPosition();
        // Left and shot are held throughout to show that neither moves nor fires during the
        // sequence.
        Frame(VRKTButtonLeft | kShot);
        EXPECT_EQ(*ship->GetPosition(), before);  // no movement, no firing
        EXPECT_EQ(CountShots(VRKTShotNormal), 0);
        std::vector<const MirqParticle*> gather = Started(16);
        EXPECT_EQ(gather.size(), timer > 10 && timer <= 40 ? 1u : 0u);
        EXPECT_EQ(CountStarted(17), timer == 40 ? 1 : 0);
        if (!gather.empty()) {
            EXPECT_EQ(gather[0]->originX, ship->GetScreenPos()[0]);
            ++lost;
        }
        EXPECT_EQ(ship->GetState(), f < 60 ? VRKTShipDeath : VRKTShipNormal);
    }
    EXPECT_EQ(lost, 30);
    const D3DXVECTOR3 before = *ship->GetPosition();
    // Once the sequence ends, the same button moves the ship again.
    Frame(VRKTButtonLeft);
    EXPECT_NE(*ship->GetPosition(), before);
}

TEST_F(ShipFrames, MovementFollowsTheScreenAxesAndStopsAtTheClamp)
{
    // One frame moves 4 pixels on the screen.
    PlaceShip(0.0f, 0.0f);
    Frame(0);
    float x0 = ship->GetScreenPos()[0];
    // Right moves the ship about 4 screen pixels in one frame and sets the facing to 1.
    Frame(VRKTButtonRight);
    EXPECT_NEAR(ship->GetScreenPos()[0] - x0, 4.0f, 0.2f);
    EXPECT_EQ(ship->GetFacing(), 1);

    struct Case {
        const char* name;
        uint32_t buttons;
        float x, z;
        float xSlack, zSlack;  // the axes, taken at the screen's corner, lean a little
        uint8_t facing;
    };
    // Screen x grows towards world -x, screen y towards world +z.
    const Case cases[] = {
        { "right", VRKTButtonRight, -75.0f, 0.0f, 0.0f, 2.0f, 1 },
        { "left", VRKTButtonLeft, 75.0f, 0.0f, 0.0f, 2.0f, 0 },
        { "up", VRKTButtonUp, 0.0f, -85.0f, 2.0f, 0.0f, 1 },
        { "down", VRKTButtonDown, 0.0f, 85.0f, 2.0f, 0.0f, 1 },
        { "left and right", VRKTButtonLeft | VRKTButtonRight, 0.0f, 0.0f, 0.01f, 0.01f, 1 },
        { "up and down", VRKTButtonUp | VRKTButtonDown, 0.0f, 0.0f, 0.01f, 0.01f, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ship->SetFacing(1);
        PlaceShip(0.0f, 0.0f);
        Frames(200, c.buttons);
        EXPECT_NEAR(ship->GetPosition()->x, c.x, c.xSlack);
        EXPECT_NEAR(ship->GetPosition()->z, c.z, c.zSlack);
        EXPECT_EQ(ship->GetPosition()->y, 0.0f);
        EXPECT_EQ(ship->GetFacing(), c.facing);
    }
    // The clamp keeps the ship inside the strip that the stage shows.
    PlaceShip(0.0f, 0.0f);
    // Holding right and down drives the ship into the bottom-right corner; the clamp keeps it
    // within the screen bounds checked below.
    Frames(200, VRKTButtonRight | VRKTButtonDown);
    EXPECT_GT(ship->GetScreenPos()[0], 600.0f);
    EXPECT_LT(ship->GetScreenPos()[0], 650.0f);
    EXPECT_GT(ship->GetScreenPos()[1], 530.0f);
    EXPECT_LT(ship->GetScreenPos()[1], 600.0f);
}

TEST_F(ShipFrames, ExtendPiecesWrapIntoOneLifeACall)
{
    struct Case {
        int pieces, add, lives;
        int piecesAfter, livesAfter;
        bool extend;
    };
    // Reaching 16 pieces gives one life and takes 16 pieces. 15 + 20 = 35 gives only one life and
    // leaves 19, so at most one extend happens per call. At 6 lives the pieces still wrap and the
    // effect plays, but lives stay 6.
    const Case cases[] = {
        { 15, 1, 3, 0, 4, true },
        { 15, 20, 3, 19, 4, true },
        { 15, 1, 6, 0, 6, true },
        { 3, 4, 3, 7, 3, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces * 100 + c.add);
        // A new ship per case, so no pieces or lives carry over from the last case.
        CVRKTMyShip fresh(&app, stage);
        fresh.SetLife(c.lives);
        fresh.AddExtendPiece(c.pieces);
        app.GetEffect()->ClearAll();
        fresh.AddExtendPiece(c.add);
        EXPECT_EQ(fresh.GetExtendPieces(), c.piecesAfter);
        EXPECT_EQ(fresh.GetLives(), c.livesAfter);
        EXPECT_EQ(CountStarted(22), c.extend ? 1 : 0);
    }
    // SetLife sets any value, AddLives never passes 6.
    ship->SetLife(9);
    EXPECT_EQ(ship->GetLives(), 9);
    // AddLives clamps to the range 0 to 6: 9 + 1 gives 6, and 6 - 10 gives 0.
    ship->AddLives(1);
    EXPECT_EQ(ship->GetLives(), 6);
    ship->AddLives(-10);
    EXPECT_EQ(ship->GetLives(), 0);
}

TEST_F(ShipFrames, PowerFallsEveryFrameAndTheLockGaugeShowsFreeMarkers)
{
    ship->AddPower(1000);
    Frames(4, 0);
    // Power falls 218 a frame: 1000 - 872 = 128 after four frames. The fifth frame stops at 0
    // rather than going below.
    EXPECT_EQ(ship->GetPower(), 1000 - 4 * 218);
    Frame(0);
    EXPECT_EQ(ship->GetPower(), 0);
    ship->AddPower(100000);
    EXPECT_EQ(ship->GetPower(), 65535);

    for (int i = 0; i < 10; ++i) {
        enemies->Place(i, 300.0f, 100.0f, 10.0f, 1000);
        ship->GetEnemyLock()->Lock(i);
    }
    Frame(0);
    // Ten markers in use leave the free gauge at 0, not below.
    EXPECT_EQ(ship->GetLockFree(), 0);  // more markers in use than the gauge shows
    Frame(kLaser);
    Frame(0);  // the volley releases them
    Frames(11, 0);
    EXPECT_EQ(ship->GetLockFree(), 8);
}

TEST(ShipNames, ShotUnitNamesAreReadWithinTheTable)
{
    const struct {
        int unit;
        const char* name;
    } cases[] = { { 0, "RAPID UNIT" }, { 1, "CHARGE UNIT" }, { 2, "LASER UNIT" }, { 3, "NO UNIT" },
                  { 5, "NO UNIT" },    { 6, "NO UNIT" },     { -1, "NO UNIT" },   { 1000000, "NO UNIT" } };
    // Units outside the named ones, negative or very large, all read as "NO UNIT".
    for (const auto& c : cases) {
        EXPECT_STREQ(VRKTShotUnitName(c.unit), c.name) << c.unit;
    }
}

TEST_F(ShipFrames, SampleModelsLoadWithTheirTextures)
{
    for (const char* name : { "leona.x", "ken01.x", "item.x" }) {
        SCOPED_TRACE(name);
        CMirqModel model(&app, app.GetGraphic());
        // The scope enters the sample folder for this pass of the loop; the model loads from it.
        CMirqDirectoryScope folder(".\\graphics_org");
        ASSERT_TRUE(folder.IsEntered());
        EXPECT_EQ(model.LoadModelFile(name), 1);
        int textured = 0;
        std::vector<MirqFrame*> frames = { model.GetRootFrame() };
        // A depth-first walk over the frame tree using an explicit stack. Siblings and children
        // are pushed unchecked, and the null ones are skipped when popped.
        while (!frames.empty()) {
            MirqFrame* f = frames.back();
            frames.pop_back();
            if (!f) {
                continue;
            }
            for (auto* c = static_cast<MirqMeshContainer*>(f->pMeshContainer); c;
                 c = static_cast<MirqMeshContainer*>(c->pNextMeshContainer)) {
                for (DWORD m = 0; m < c->NumMaterials; ++m) {
                    // Counts materials that have a texture loaded; each model needs at least one.
                    textured += c->textures && c->textures[m] ? 1 : 0;
                }
            }
            frames.push_back(static_cast<MirqFrame*>(f->pFrameSibling));
            frames.push_back(static_cast<MirqFrame*>(f->pFrameFirstChild));
        }
        EXPECT_GT(textured, 0);
    }
}

TEST_F(ShipFrames, TheShipDrawsThroughTheModelShaderAsTheStartDecided)
{
    // A compiled effect under MODEL, which Wine loads and runs.
    zvtest::WriteFile("model.fx", zvfx::FxBinary({ zvfx::FxMatrix("g_world"), zvfx::FxTexture("g_texture") },
                                                 "BasicTech"));
    CMirqShaderBase shader(app.GetGraphic());
    ASSERT_EQ(shader.ReadShaderFile("model.fx", "BasicTech"), 1);
    ID3DXEffect* effect = shader.GetEffect();
    D3DXHANDLE world = effect->GetParameterByName(nullptr, "g_world");
    // Registered as MODEL; the shader lives on the stack, so it is removed from the list before
    // the test ends.
    app.GetShaderList()->Add("MODEL", &shader);

    // The title's CONFIG turns the setting the other way after the start.
    struct Case { bool atStart; int32_t live; };
    const Case cases[] = { { false, 1 }, { true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atStart ? "on at start" : "off at start");
        // The start value and the live setting always disagree here, so the result shows which of
        // the two the ship follows.
        app.m_shaderOn = c.atStart;
        app.m_settings.Shader = c.live;
        const float none[16] = {};
        D3DXMATRIX drawn(none);
        // World is zeroed before drawing. A _44 of 1 afterwards means the ship set the matrix
        // through the shader, which must happen only when the shader was on at the start.
        effect->SetMatrix(world, &drawn);
        app.GetGraphic()->RenderBegin();
        ship->Render();
        app.GetGraphic()->RenderEnd();
        effect->GetMatrix(world, &drawn);
        EXPECT_EQ(drawn._44 == 1.0f, c.atStart);
    }
    app.GetShaderList()->Remove("MODEL");
}
