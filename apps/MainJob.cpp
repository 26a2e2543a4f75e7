// The lines of the main job's summary.
#include "MainJob.h"

#include <cmath>
#include <cstdio>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "GraveDummy.h"
#include "HUD/StatsPanels.h"
#include "HostCounters.h"
#include "Levels/LevelKit.h"
#include "Main/Session.h"
#include "Templates/Weapons/DriverElectro/DriverElectro.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "Templates/Weapons/RifleFlameThrower/RifleFlameThrower.h"
#include "headless/HeadlessPortHost.h"

namespace grim::host {

namespace {

// A number as a reader takes it in: at most `decimals` places, trailing zeros dropped, and a
// value that is no number shown as 0.
std::string Rounded(double d, int decimals = 1) {
    if (!std::isfinite(d)) d = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, d);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

std::string Count(std::uint64_t n) {
    return std::to_string(n);
}

// The level, the objects its files loaded and what it holds to be found, killed and broken.
std::string Level(const Session& S, const PlayFacts&) {
    const CGame& g = S.Game;
    return (S.Lev ? S.Lev->_Name : std::string("none")) + ", " + Count(g.ObjectFilesLoaded) +
           " objects loaded; on the level: actors " + Count(g.TotalActors) + ", souls " + Count(g.TotalSouls) +
           ", secrets " + Count(g.TotalSecrets) + ", treasure " + Count(g.TotalMoney) + ", holy items " +
           Count(g.TotalHolyItems) + ", ammo " + Count(g.TotalAmmo) + ", armour " + Count(g.TotalArmor) +
           ", breakables " + Count(g.TotalDestroyed);
}

// The actors that animated, what their brains did, the bodies and souls they left, and the blows
// and shots that monsters landed on the practice dummy.
std::string Actors(const Session& S, const PlayFacts&) {
    int animated = 0;
    S.GObjects.Actors([&](const CObject& o) {
        const auto& a = static_cast<const CActor&>(o);
        if (a._isAnimating.value_or(false) || a._CurAnimTime > 0) ++animated;
    });
    const HostCounters none;
    const HostCounters& c = HostCounters::Of(S) ? *HostCounters::Of(S) : none;
    const auto* dummy = dynamic_cast<const GraveDummy*>(S.GObjects.Find(kGraveDummy));
    return "animated " + Count(animated) + ", animation events " + Count(c.AnimEventsFired) + "; brains: sightings " +
           Count(c.BrainSightings) + ", goal changes " + Count(c.GoalChanges) + ", head turns " + Count(c.HeadTurns) +
           "; body count " + Count(S.Game.BodyCountTotal) + ", souls dropped " + Count(c.SoulsDropped) +
           "; attacks: monster hits on the dummy " + Count(dummy ? dummy->Hits : 0);
}

// The level's starting kit: the weapon slots it fills and the ammunition it gives.
std::string Kit(const Session& S) {
    const CampaignLevel* row = S.Lev ? FindCampaignLevel(S.Lev->_Name) : nullptr;
    if (!row) return "no starting kit";
    std::string slots, ammo;
    for (std::size_t i = 0; i < kKitWeapons.size(); ++i) {
        if (row->kit.slots & (1u << i)) slots += (slots.empty() ? "" : " ") + std::to_string(i + 1);
    }
    for (std::size_t i = 0; i < kKitAmmoKinds.size(); ++i) {
        if (row->kit.ammo[i] > 0)
            ammo += (ammo.empty() ? "" : ", ") + std::string(kKitAmmoKinds[i]) + " " + Rounded(row->kit.ammo[i], 0);
    }
    return "starting kit: slots " + slots + ", " + (ammo.empty() ? "no ammunition" : "ammunition " + ammo);
}

// What the hero found and broke, the health it ends with, its weapon change and the level's kit.
std::string Player(const Session& S, const PlayFacts&) {
    const CPlayer* p = S.Player.get();
    if (!p) return "none";
    std::string text = "money found " + Count(S.Game.PlayerMoney) + ", health " + Rounded(p->Health, 0) +
                       ", items broken " + Count(S.Game.PlayerDestroyedItems) + ", weapon slot ";
    if (p->_LastWeaponIndex) text += std::to_string(*p->_LastWeaponIndex) + " to ";
    return text + std::to_string(p->_CurWeaponIndex) + "; " + Kit(S);
}

// The shots of the slot-4 weapon and its hits.
std::string Weapons(const Session& S, const PlayFacts&) {
    const CPlayer* p = S.Player.get();
    auto it = p ? p->Weapons.find(4) : std::map<int, Owned<CWeapon>>::const_iterator{};
    const auto* g = p && it != p->Weapons.end() ? dynamic_cast<const MiniGunRL*>(it->second.get()) : nullptr;
    if (!g) return "no slot-4 weapon";
    return "rockets fired " + Count(g->RocketsFired) + ", bullets fired " + Count(g->BulletsFired) + ", hits " +
           Count(g->Hits);
}

// The golden cards used and the course of the engine's time multiplier through their slow motion.
std::string Cards(const Session& S, const PlayFacts&) {
    const CGame::SlowMotionCourse& c = S.Game.SlowMotionTrace;
    const std::string now = Rounded(S.E.inp->GetTimeMultiplier(), 2);
    std::string text = "golden card uses " + Count(S.Game.GoldenCardsUseCount) + ", slow motions " + Count(c.runs) +
                       ", time multiplier ";
    const std::optional<int> status = S.Lev ? S.Lev->CardStatus() : std::nullopt;
    const std::string card = "; the level's card status " + (status ? std::to_string(*status) : std::string("absent"));
    if (c.runs == 0) return text + now + " throughout" + card;
    return text + "1 to " + Rounded(c.lowest, 2) + " and back, " + Rounded(c.slowSeconds) + " s below 1, now " + now +
           card;
}

std::string Time(const Session& S, const PlayFacts& facts) {
    return Count(facts.frames) + " frames, level time " + Rounded(S.Game.LevelTime) + " s";
}

// How far the actors' last walks and flights took them, and how far the local player got from
// the level's start on the ground.
std::string Walking(const Session& S, const PlayFacts&) {
    double walked = 0;
    S.GObjects.Actors([&](const CObject& o) {
        if (!dynamic_cast<const CPlayer*>(&o)) walked += static_cast<const CActor&>(o)._walkTotalMove;
    });
    std::string text = "actors walked " + Rounded(walked) + " m";
    const CPlayer* p = S.Player.get();
    if (p && S.Lev)
        text += ", player moved " + Rounded(std::hypot(p->Pos.x - S.Lev->Pos.x, p->Pos.z - S.Lev->Pos.z)) + " m";
    return text;
}

// What the HUD drew over the plan.
std::string Hud(const Session&, const PlayFacts& facts) {
    return Count(facts.framesDrawn) + " frames drawn, " + Count(facts.lastFrameCalls) + " calls in the last";
}

// The monsters of the template protocol: the soldiers' blows (and misses) and the angels' jumps.
std::string Monsters(const Session& S, const PlayFacts&) {
    const HostCounters none;
    const HostCounters& c = HostCounters::Of(S) ? *HostCounters::Of(S) : none;
    return "soldier blows " + Count(c.SoldierBlows) + " (missed " + Count(c.SoldierMisses) + "), angel rocket jumps " +
           Count(c.RocketJumps);
}

// The slot-5 beam's ticks, its hits and the dead bodies it shook, and what the slot-6 flame set
// burning or left burning on the ground.
std::string Electro(const Session& S, const PlayFacts&) {
    const CPlayer* p = S.Player.get();
    const auto weapon = [p](int slot) -> const CWeapon* {
        auto it = p ? p->Weapons.find(slot) : std::map<int, Owned<CWeapon>>::const_iterator{};
        return p && it != p->Weapons.end() ? it->second.get() : nullptr;
    };
    const auto* beam = dynamic_cast<const DriverElectro*>(weapon(5));
    const auto* flame = dynamic_cast<const RifleFlameThrower*>(weapon(6));
    return "beam ticks " + Count(beam ? beam->BeamTicks : 0) + ", beam hits " + Count(beam ? beam->BeamHits : 0) +
           ", bodies shaken " + Count(beam ? beam->BodiesShaken : 0) + ", flame ticks " +
           Count(flame ? flame->FlameTicks : 0) + ", burning hits " + Count(flame ? flame->Burned : 0) + ", gas left " +
           Count(flame ? flame->GasMade : 0);
}

// The screenshot that --screenshot-at asked for.
std::string Shot(const Session&, const PlayFacts& facts) {
    return facts.screenshot;
}

// The slot-1 weapon's heads: how many flew and were recalled, what they hit and where they stuck.
std::string Head(const Session& S, const PlayFacts&) {
    const CPlayer* p = S.Player.get();
    auto it = p ? p->Weapons.find(1) : std::map<int, Owned<CWeapon>>::const_iterator{};
    const auto* g = p && it != p->Weapons.end() ? dynamic_cast<const GrimVane*>(it->second.get()) : nullptr;
    if (!g) return "no slot-1 weapon";
    return "heads thrown " + Count(g->HeadsLaunched) + ", recalled " + Count(g->HeadsRecalled) + "; hits " +
           Count(g->HeadHits) + (g->LastHeadStruck.empty() ? "" : ", the last on " + g->LastHeadStruck) +
           "; stuck in the level " + Count(g->HeadsStuck);
}

// The level's card status in the words of the statistics panel.
std::string Stats(const Session& S, const PlayFacts&) {
    const std::string level = S.Lev ? S.Lev->_Name : std::string("no level");
    return level + "'s card status on the statistics panel: " + S.Languages.TXT->Text(SPStatsCardStatus(S));
}

// The console lines that the plan typed or its keys ran, chained parts counted one by one.
std::string ConsoleLines(const Session& S, const PlayFacts&) {
    return "lines run " + Count(S.Console.LinesRun);
}

// The commands that the port layer sent its host, with --port: how many, and the last.
std::string Port(const Session& S, const PlayFacts&) {
    const auto* host = dynamic_cast<const headless::HeadlessPortHost*>(S.E.porthost);
    if (!S.PortMenu || !host) return {};
    const auto& sent = host->Commands();
    return "commands sent " + Count(sent.size()) + (sent.empty() ? "" : ", the last \"" + sent.back() + "\"");
}

constexpr SummaryPart kParts[] = {
    {"level", Level}, {"actors", Actors},   {"player", Player}, {"weapons", Weapons},      {"cards", Cards},
    {"time", Time},   {"walking", Walking}, {"hud", Hud},       {"monster", Monsters},     {"electro", Electro},
    {"shot", Shot},   {"head", Head},       {"stats", Stats},   {"console", ConsoleLines}, {"port", Port},
};

}  // namespace

std::span<const SummaryPart> SummaryParts() {
    return kParts;
}

std::string Summary(const Session& S, const PlayFacts& facts) {
    std::string out = "grimvane: the main job played:\n";
    for (const SummaryPart& part : SummaryParts()) {
        const std::string text = part.report(S, facts);
        if (text.empty()) continue;
        std::string label(part.name);
        label += ':';
        label.resize(9, ' ');
        out += "  " + label + text + "\n";
    }
    return out;
}

}  // namespace grim::host
