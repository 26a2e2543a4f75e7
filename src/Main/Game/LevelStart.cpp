// The start of play on a loaded level: the player, the flashlight and earthquake processes, the
// level script's start hook with the card start values, the action lists and the objects' start
// hooks, the level-start snapshot and save; and the snapshot's restore.
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "stock/Actions.h"

namespace grim {

namespace {
// The object's action list `OnPlay` (of its field `Actions`), or nil.
Value OnPlayActions(const Value& actions) {
    const Table* t = actions.AsTable();
    return t ? t->Get("OnPlay") : Value();
}
}  // namespace

void CGame::OnPlay(bool firstTime) {
    if (_BlockedPlay.value_or(false)) return;
    const bool single = GMode == GModes::SingleGame;
    if (single && !S.Player) CreatePlayerSP();
    Active = true;

    if (firstTime) {
        if (single && S.Player) {
            const std::string light =
                S.Lev && S.Lev->PlayerLightTemplate ? *S.Lev->PlayerLightTemplate : std::string("PlayerLight.CLight");
            CObject* flashlight = S.AddObject(light, 1, {}, {}, true);
            if (S.Lev) S.Lev->_r_FlashLight = Ref<CObject>(flashlight);
        }
        _EarthQuakeProc = Ref<CObject>(S.AddObject("TStomp.CProcess", 1, {}, {}, true));
    }

    if (S.Lev && S.Lev->Hooks->OnPlay) {
        S.Lev->StartMusic();                  // the stock level class's own start of play
        std::shared_ptr<CLevel> lev = S.Lev;  // the hook may replace the level; this one stays alive
        lev->Hooks->OnPlay(*lev, firstTime);
        ApplyCardStartValues();
    }

    // Objects are collected first: an action or hook may add or kill objects, so each is
    // resolved again before it is used.
    std::vector<Ref<CObject>> objects;
    S.GObjects.Elements([&](CObject& o) { objects.emplace_back(&o); });
    if (firstTime) {
        if (S.Lev) {
            const Value list = OnPlayActions(S.Lev->Actions);
            if (list.IsTable()) LaunchAction(S, list);
        }
        for (const Ref<CObject>& r : objects) {
            CObject* o = r.get();
            if (!o) continue;
            const Value list = OnPlayActions(o->GetField("Actions"));
            if (list.IsTable()) LaunchAction(S, list);
        }
    }
    for (const Ref<CObject>& r : objects) {
        CObject* o = r.get();
        if (!o) continue;
        if (auto hook = o->Hooks().OnPlay) hook(*o, firstTime);
    }

    // The snapshot takes a copy of the weapons: the player's own list stays as it is.
    LevelState state = GetCurrentLevelState();
    if (CPlayer* p = S.Player.get(); !state.PlayerEnabledWeapons && p) state.PlayerEnabledWeapons = p->EnabledWeapons;
    if (state.PlayerEnabledWeapons) state.PlayerEnabledWeapons->erase(10);
    S.LevelStartState = std::move(state);

    if (firstTime) S.Saves.Save("0", "StartLevel", Value(), false);
}

void CGame::ApplyCardStartValues() {
    CPlayer* p = S.Player.get();
    if (!p) return;
    if (p->Health < 999 && InitialHealth != 100) p->Health = InitialHealth;
    if (InitialAmmo != 100) p->Ammo = CPlayer::s_SubClass()._666Ammo;
}

LevelState CGame::GetCurrentLevelState() {
    LevelState st;
    st.PlayerEnabledWeapons = PlayerEnabledWeapons;
    st.CardsAvailable = CardsAvailable;
    st.CardsSelected = CardsSelected;
    st.PlayerMoney = PlayerMoney;
    st.LevelStarted = LevelStarted;
    st.GameInProgress = GameInProgress;
    st.LevelsStats = LevelsStats.DeepCopy();
    st.CurrLevel = CurrLevel;
    st.CurrChapter = CurrChapter;
    st.Difficulty = Difficulty;
    st.Timestamp = S.E.sys->LocalTimestamp();
    st.HudEnabled = S.Hud.Enabled;
    st.AddOn = AddOn;
    ApplyCheatRule();
    return st;
}

void CGame::SetCurrentLevelState(const LevelState& st) {
    PlayerEnabledWeapons = st.PlayerEnabledWeapons;
    CardsAvailable = st.CardsAvailable;
    CardsSelected = st.CardsSelected;
    PlayerMoney = st.PlayerMoney;
    LevelStarted = st.LevelStarted;
    GameInProgress = st.GameInProgress;
    LevelsStats = st.LevelsStats.IsTable() ? st.LevelsStats.DeepCopy() : Value::NewTable();
    CurrLevel = st.CurrLevel;
    CurrChapter = st.CurrChapter;
    Difficulty = st.Difficulty;
    S.Hud.Enabled = st.HudEnabled;
    AddOn = st.AddOn;
    ApplyCheatRule();
}

void CGame::ApplyCheatRule() {
    if (Difficulty <= 1) return;
    S.GOD = false;
    Cheat_WeakEnemies = Cheat_AlwaysGib = Cheat_KeepBodies = Cheat_KeepDecals = false;
    if (!S.E.gmenu->GetRegistryBonus2()) GoldenCardsUseUnlimited = false;
}

void CGame::ResetTimer() {
    S.E.inp->ResetTimer();
}

}  // namespace grim
