// The button words of the recorded game of the replay test, worked out frame by frame
// from the stage it plays.
#pragma once
#include "VRKTButtonBits.h"
#include "VRKTEnemy.h"
#include "VRKTEnemyControl.h"
#include "VRKTEnemyShotControl.h"
#include "VRKTItem.h"
#include "VRKTMyShip.h"
#include "VRKTStage.h"

#include <cstdint>
#include <deque>

namespace zvreplay {

const uint32_t kUp = VRKTButtonUp;
const uint32_t kDown = VRKTButtonDown;
const uint32_t kLeft = VRKTButtonLeft;
const uint32_t kRight = VRKTButtonRight;
const uint32_t kShot = VRKTButtonShot;
const uint32_t kLaser = VRKTButtonLaser;
const uint32_t kSword = VRKTButtonSword;
const uint32_t kPause = VRKTButtonPause;

// The words of the recorded game. A fixed opening of moves, shots, sword swings and
// laser volleys with two pauses (one worked through its menu); then up to 2400 frames in
// which the ship fires and steers clear of the bullets near it; then it flies into
// the enemy bullets and the items until its last life is lost; the continue is taken, and
// a fixed closing follows. The first life lost is followed by a pause while the ship is
// down. Only the flight looks at the game, so the recording loses its lives with any
// stage that fires at the ship.
class CButtonScript {
public:
    CButtonScript()
    {
        Opening();
    }

    // The word of the next application frame; false when the recording is complete.
    bool Next(CVRKTStage& stage, uint32_t* word)
    {
        CVRKTMyShip* ship = stage.GetMyShip();
        int lives = ship ? ship->GetLives() : 0;
        if (stage.GetContinueFlag() && !continued) {
            // The prompt takes a shot once it has been up a while.
            m_queue.clear();
            Idle(45);
            Tap(kShot);
            continued = true;
            Closing();
        } else if (!continued && lives < m_lastLives && !pausedWhileDown) {
            // Paused at once, while the ship is down, before the words still to come.
            std::deque<uint32_t> rest;
            rest.swap(m_queue);
            Tap(kPause);
            Idle(20);
            Tap(kPause);
            m_queue.insert(m_queue.end(), rest.begin(), rest.end());
            pausedWhileDown = true;
        }
        m_lastLives = lives;
        if (!m_queue.empty()) {
            *word = m_queue.front();
            m_queue.pop_front();
            return true;
        }
        if (continued) {
            return false;
        }
        if (m_dodgeFrames > 0) {
            --m_dodgeFrames;
            *word = AwayFromTheFire(stage);
            return true;
        }
        *word = IntoTheFire(stage);
        return true;
    }

    bool continued = false;
    bool pausedWhileDown = false;

private:
    void Hold(uint32_t word, int frames)
    {
        m_queue.insert(m_queue.end(), frames, word);
    }
    void Idle(int frames) { Hold(0, frames); }
    void Tap(uint32_t word)
    {
        Hold(word, 1);
        Idle(1);
    }
    void Play(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            Hold(kLeft | kShot, 30);
            Hold(kRight | kShot, 45);
            Hold(kLeft | kUp, 15);
            Hold(kLaser, 40);  // locks on; the release fires the lasers
            Hold(kDown, 15);
            Tap(kSword);
            Hold(kRight | kSword, 20);
            Hold(kLeft | kShot, 15);
            Idle(10);
        }
    }
    void Opening()
    {
        Idle(20);
        Play(2);
        // Paused, the cursor moved down and back up, and resumed with a shot.
        Tap(kPause);
        Idle(15);
        Tap(kDown);
        Idle(5);
        Tap(kUp);
        Idle(5);
        Tap(kShot);
        Play(2);
        // Paused while moving and firing, and closed with the pause button again.
        Hold(kLeft | kShot, 5);
        Tap(kPause | kLeft | kShot);
        Idle(25);
        Tap(kPause);
        Play(2);
    }
    void Closing()
    {
        Play(2);
    }
    // Away from the bullets in flight that come close, each pushing the harder the nearer it
    // is, otherwise back to the foot of the field, firing all the while: the game runs long
    // before the flight starts.
    uint32_t AwayFromTheFire(CVRKTStage& stage)
    {
        const float* ship = stage.GetMyShipScreenPos();
        float push[2] = { 0.0f, 0.0f };
        if (CVRKTEnemyShotControl* shots = stage.GetEnemyShotControl()) {
            for (int i = 0; i < shots->GetCount(); ++i) {
                const VRKTEnemyShotRecord* s = shots->GetRecord(i);
                float dx = s->screen[0] - ship[0];
                float dy = s->screen[1] - ship[1];
                float d2 = dx * dx + dy * dy;
                if (s->state == VRKTEnemyShotFlying && d2 < 100.0f * 100.0f) {
                    push[0] -= dx / (d2 + 1.0f);
                    push[1] -= dy / (d2 + 1.0f);
                }
            }
        }
        float target[2] = { 350.0f, 540.0f };
        if (push[0] != 0.0f || push[1] != 0.0f) {
            target[0] = ship[0] + push[0] * 1.0e4f;
            target[1] = ship[1] + push[1] * 1.0e4f;
        }
        return kShot | Towards(ship, target);
    }
    static uint32_t Towards(const float* ship, const float* target)
    {
        uint32_t word = 0;
        if (target[0] < ship[0] - 2.0f) {
            word |= kLeft;
        } else if (target[0] > ship[0] + 2.0f) {
            word |= kRight;
        }
        if (target[1] < ship[1] - 2.0f) {
            word |= kUp;
        } else if (target[1] > ship[1] + 2.0f) {
            word |= kDown;
        }
        return word;
    }
    // Towards the nearest bullet in flight or item, or under an enemy while there is none.
    uint32_t IntoTheFire(CVRKTStage& stage)
    {
        const float* ship = stage.GetMyShipScreenPos();
        float best = 1e30f;
        float target[2] = { ship[0], ship[1] };
        auto consider = [&](const float* at) {
            float dx = at[0] - ship[0];
            float dy = at[1] - ship[1];
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                target[0] = at[0];
                target[1] = at[1];
            }
        };
        if (CVRKTEnemyShotControl* shots = stage.GetEnemyShotControl()) {
            for (int i = 0; i < shots->GetCount(); ++i) {
                const VRKTEnemyShotRecord* s = shots->GetRecord(i);
                if (s->state == VRKTEnemyShotFlying) {
                    consider(s->screen);
                }
            }
        }
        if (CVRKTItem* items = stage.GetItem()) {
            for (int i = 0; i < items->GetCount(); ++i) {
                const VRKTItemRecord* item = items->GetRecord(i);
                if (item->state != VRKTItemFree) {
                    consider(item->screen);
                }
            }
        }
        CVRKTEnemyControl* enemies = stage.GetEnemyControl();
        for (int i = 0; best == 1e30f && enemies && i < enemies->GetCount(); ++i) {
            CVRKTEnemy* e = enemies->GetEnemy(i);
            if (e->IsAlive()) {
                target[0] = e->GetScreenPos()[0];
                best = 0.0f;
            }
        }
        return Towards(ship, target);
    }

    std::deque<uint32_t> m_queue;
    int m_lastLives = 0;
    int m_dodgeFrames = 2400;
};

} // namespace zvreplay
