// Test fixture for the player and its weapons: a started session with the single-player hero
// (a pawn of the headless player controller) and a weapon template of the tests' own, "TestGun",
// whose hooks note their calls and whose tunables give its "fire" animation a speed of 2.
#pragma once

#include <string>
#include <vector>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/LevelWorld.h"

namespace grim::test {

class TestGun : public Derived<TestGun, CWeapon> {
public:
    static void DeclareHooks(HookList<TestGun>& h) {
        h.Add(&CWeaponHooks::Fire, &TestGun::Fire)
            .Add(&CWeaponHooks::AltFire, &TestGun::AltFire)
            .Add(&CWeaponHooks::OnFinishFire, &TestGun::OnFinishFire)
            .Add(&CWeaponHooks::OnFinishAltFire, &TestGun::OnFinishAltFire)
            .Add(&CWeaponHooks::Client_FirePrediction, &TestGun::Client_FirePrediction)
            .Add(&CWeaponHooks::OnFinishAnim, &TestGun::OnFinishAnim)
            .Add(&CWeaponHooks::ComboCheck, &TestGun::ComboCheck);
    }
    void Fire(bool first) { Note("Fire", first); }
    void AltFire(bool first) { Note("AltFire", first); }
    void OnFinishFire(const std::string& state) { notes.push_back("OnFinishFire " + state); }
    void OnFinishAltFire(const std::string& state) { notes.push_back("OnFinishAltFire " + state); }
    void Client_FirePrediction(bool first) { Note("Client_FirePrediction", first); }
    void OnFinishAnim(const std::string& anim) { notes.push_back("OnFinishAnim " + anim); }
    void OnChangeWeapon() override { notes.push_back("OnChangeWeapon"); }
    // Noted only when a test asks, since the base calls it at every InterpretAction.
    void ComboCheck() {
        if (noteComboCheck) notes.push_back("ComboCheck");
    }
    std::vector<std::string> notes;
    bool noteComboCheck = false;

private:
    void Note(const char* what, bool first) { notes.push_back(std::string(what) + (first ? " first" : " held")); }
};

struct PlayerWorld : LevelWorld {
    explicit PlayerWorld(int mode = GModes::SingleGame);
    CPlayer& P() { return *s->Player.get(); }
    // The slot's weapon, made when needed, as the test gun.
    TestGun& Gun(int slot = 1);
    // Holds exactly these actions on the pawn, as the server tick sets them.
    void Hold(std::uint32_t mask) { eng.Player().PO_SetAction(P()._Entity, mask); }
    // Advances real time without a frame of the game.
    void Wait(double seconds) { eng.Input().BeginFrame(seconds); }
    // Runs frames of 1/30 s: one logic step each.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng.RunFrame(*s, 1.0 / 30);
    }
};

}  // namespace grim::test
