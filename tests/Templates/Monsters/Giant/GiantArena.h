// Test fixture of the Giant: a copy of the bundled game data whose enclave holds only the Giant
// on a small arena map (the floor, a step of one unit that the zombie test needs, a roof for the
// tornado's cover test), loaded and played in single mode with steps of 1/30 s.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "Templates/Monsters/Giant/Giant.h"
#include "TestWorld.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"
#include "stock/EarthQuake.h"

namespace grim::test {

inline const std::filesystem::path kBundledData = std::filesystem::path(GRIMVANE_SOURCE_DIR) / "data";

// The arena map: the floor at 0, a box whose top is a step 1 unit up (x 100 to 110, z -10 to
// 10), and a roof 3 units up over the square x, z in [-70, -60].
inline constexpr const char* kArenaMap =
    "C1L5_Enclave_Ground 0 0 0\n"
    "floor 0\n"
    "box 100 0 -10 10 1 20\n"
    "box -70 3 -70 10 1 10\n";

struct GiantArena {
    // `giantLines` replace the Giant's level file (its BaseObj and place by default); `tweak`
    // may rewrite the copied data before the game loads it.
    explicit GiantArena(const std::string& giantLines = {},
                        const std::function<void(const std::filesystem::path&)>& tweak = {})
        : data(MakeData(data_.path(), giantLines, tweak)), eng(data, home.path()), s(eng.engine()) {
        eng.SetFinalBuild(false);
        RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel("C1L5_Enclave");
        s.Game.OnPlay(true);
        giant = dynamic_cast<Giant*>(s.GObjects.Find("Giant_Arena"));
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) eng.RunFrame(s, 1.0 / 30);
    }
    CPlayer* Player() { return s.Player.get(); }
    // Puts the player's pawn at a ground point (standing there from the next step on).
    void PlacePlayer(Vec3 ground) {
        CPlayer* p = Player();
        eng.Entity().SetPosition(p->_Entity, ground);
        p->Pos = ground;
        p->_groundx = ground.x, p->_groundy = ground.y, p->_groundz = ground.z;
    }
    // Stops the Giant's brain, so that a test calls its parts by hand.
    void Freeze() { giant->AIenabled = false; }
    bool LogHas(const std::string& part) const {
        for (const std::string& l : eng.LogLines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    int Count(const std::string& baseObj) {
        int n = 0;
        s.GObjects.Elements([&](CObject& o) { n += o.BaseObj == baseObj; });
        return n;
    }
    // The engine's recorded calls of a name, as text ("SOUND2D.Forget(1)").
    std::vector<std::string> Calls(const std::string& call) {
        std::vector<std::string> out;
        for (const std::string& l : eng.CallLog().Lines())
            if (l.rfind(call + "(", 0) == 0) out.push_back(l);
        return out;
    }
    int Effects(const std::string& pfx) {
        int n = 0;
        eng.Store().ForEach([&](EntityHandle, const headless::EntityState& e) {
            n += e.type == ETypes::ParticleFX && e.resource == pfx;
        });
        return n;
    }
    // The quakes added since the level began, newest last.
    const std::vector<EarthQuake::Quake>* Quakes() {
        auto* q = dynamic_cast<EarthQuake*>(s.Game._EarthQuakeProc.get());
        return q ? &q->Quakes() : nullptr;
    }
    Vec3 Joint(const std::string& name) const { return giant->GetJointPos(name); }

    static std::filesystem::path MakeData(const std::filesystem::path& dir, const std::string& giantLines,
                                          const std::function<void(const std::filesystem::path&)>& tweak) {
        namespace fs = std::filesystem;
        const fs::path out = dir / "data";
        fs::copy(kBundledData, out, fs::copy_options::recursive);
        const fs::path actors = out / "Levels" / "C1L5_Enclave" / "CActor";
        for (const auto& e : fs::directory_iterator(actors)) fs::remove(e.path());
        std::ofstream(actors / "Giant_Arena.CActor")
            << (giantLines.empty() ? "o.BaseObj = \"Giant.CActor\"\no.Pos = {0, 0, -75}\no.angle = 0\n" : giantLines);
        std::ofstream(out / "Maps" / "C1L5_Enclave.map") << kArenaMap;
        if (tweak) tweak(out);
        return out;
    }

    TempDir data_;
    TempDir home;
    std::filesystem::path data;
    headless::HeadlessEngine eng;
    Session s;
    bool loaded = false;
    Giant* giant = nullptr;
};

}  // namespace grim::test
