// The stock spawn point ("Spawn.CSpawnPoint"), its spawn action ("MonsterSpawn.CAction") and the
// end-of-game object of the last level ("EndOfGame.CEnvironment").
#pragma once

#include <string>
#include <vector>

#include "stock/CObject.h"

namespace grim {

// A spawn point makes `GroupCount` groups of `GroupSize` monsters of `SpawnTemplate` at its `Pos`,
// the first `StartDelay` seconds after `OnLaunch`, each with the action `SpawnFX` at its place.
// A later group comes `GroupDelay` seconds after the one before, or, with a negative
// `GroupDelay`, once every monster of it is dead. When the last group is dead, the point marks
// itself for deletion. A template key that names nothing is logged once and ends the point.
class CSpawnPoint : public Derived<CSpawnPoint, CObject> {
public:
    CSpawnPoint() { _Class = "CSpawnPoint"; }
    static void DeclareFields(FieldList<CSpawnPoint>& f);
    // Takes the place and checks the counts; the point does nothing until launched.
    void Apply() override;
    void OnLaunch();
    void Tick(double delta) override;
    unsigned WorkMask() const override { return _launched ? ~0u : 0u; }

    std::string SpawnTemplate, SpawnFX;
    double StartDelay = 0, GroupDelay = -1;
    int GroupCount = 1, GroupSize = 1;
    bool _EnableDemonic = false;
    Vec3 Pos;
    // Groups made so far and the seconds until the next.
    bool _launched = false;
    int _groupsMade = 0;
    double _wait = 0;

private:
    // Whether a monster of the last group still lives.
    bool GroupAlive() const;
    void MakeGroup();
    std::vector<Ref<CObject>> made_;
};

// The flash of a monster's arrival: its effect `Effect` and sound `Sound` at its `Pos`, then it
// removes itself.
class MonsterSpawnAction : public Derived<MonsterSpawnAction, CObject> {
public:
    MonsterSpawnAction() { _Class = "CAction"; }
    static void DeclareFields(FieldList<MonsterSpawnAction>& f);
    void Apply() override;

    std::string Effect, Sound;
    double EffectScale = 1;
    Vec3 Pos;
};

// The end of the game: `OnShow` presents it once (its text to the console, the engine told) and
// keeps `_shown`.
class EndOfGame : public Derived<EndOfGame, CObject> {
public:
    EndOfGame() { _Class = "CEnvironment"; }
    static void DeclareFields(FieldList<EndOfGame>& f);
    static void DeclareMethods(MethodList<EndOfGame>& m) {
        m.Add("OnShow", [](EndOfGame& e, std::span<const Value>) { e.OnShow(); });
    }
    void OnShow();

    std::string Text = "The End";
    bool _shown = false;
};

}  // namespace grim
