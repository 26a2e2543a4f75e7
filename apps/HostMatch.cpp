// The network game in one process, and the host's scripted match.
#include "HostMatch.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <ostream>
#include <sstream>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Cfg.h"
#include "Templates/Items/GrimHead.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "port/Loader.h"
#include "port/Port.h"
#include "stock/MPRequests.h"

namespace grim::host {

void BootSession(Session& s, const Options& opt) {
    // As the engine starts the layer: the launcher's language ahead of the loader, which reads the
    // configuration while the language module comes up; then Init, which reads it again.
    if (!opt.lang.empty()) s.launcherLanguage = opt.lang;
    RunLoader(s);
    s.Game.Init();
    // With the console's commands loaded and the configuration read, the engine re-applies the
    // stored key binds.
    if (!s.Inert) Cfg_BindKeyCommands(s);
    s.Rng.Seed(opt.seed);  // the host's seed wins over the start-up's clock seed
    if (opt.port && !s.Inert) {
        // The port's host sets PortValues before it installs the layer.
        Value values = Value::NewTable();
        values.AsTable()->Set("displayWidth", opt.screenW);
        values.AsTable()->Set("displayHeight", opt.screenH);
        for (const auto& kv : opt.portValues) values.AsTable()->Set(kv.first, kv.second);
        s.PortValues = values;
        InstallPort(s);
    }
}

Machine::Machine(const Options& opt, int mode) : eng(opt.dataDir, opt.homeDir) {
    s = std::make_unique<Session>(eng.engine(), opt.seed);
    s->Game.GMode = mode;
    BootSession(*s, opt);
}

Match::Match(const Options& opt, int clients) {
    server_ = std::make_unique<Machine>(opt, GModes::MultiplayerServer);
    server_->eng.Net().HostOn(hub_);
    for (int i = 0; i < std::clamp(clients, 0, kMaxClients); ++i) {
        clients_.push_back(std::make_unique<Machine>(opt, GModes::MultiplayerClient));
        // A client joins as a player does, through the menu's join; the library's join connects
        // it to the server.
        Machine& c = *clients_.back();
        headless::HeadlessNet& net = c.eng.Net();
        c.eng.Menus().SetJoinHandler([this, &net](const headless::HeadlessMenus::Join&) { return net.JoinOn(hub_); });
        c.eng.Menus().SelectServer("127.0.0.1", 3455);
        if (c.s->GrimMenu) {
            c.s->GrimMenu->JoinServer(false);
        } else {
            net.JoinOn(hub_);
        }
    }
}

bool Match::LoadLevel(const std::string& level) {
    if (server_->s->Game.LoadLevel(level)) return false;
    server_->s->Game.OnPlay(true);
    for (auto& c : clients_) {
        if (c->s->Game.LoadLevel(level)) return false;
        // The server's welcome ends the client's wait (outside the layer, as the engine does).
        c->s->Game.WaitForServer.reset();
        c->s->Game.OnPlay(true);
    }
    return true;
}

namespace {

// A statistics record of the stock multiplayer rules for a client.
Value StatsRecord(std::uint8_t id, const std::string& name) {
    Value r = Value::NewTable();
    Table& t = *r.AsTable();
    t.Set("ClientID", static_cast<double>(id));
    t.Set("Name", name);
    for (const char* f : {"Score", "Kills", "Deaths", "Ping", "PacketLoss", "Team", "State", "Spectator"}) t.Set(f, 0);
    return r;
}

}  // namespace

CPlayer* MakePlayer(Session& s, std::uint8_t id, const std::string& name) {
    const EntityHandle pawn = s.E.sys->CreatePlayer("player_box", false);
    CPlayer* p = s.Game.AddPlayer(pawn, name, "player_box");
    p->ClientID = id;
    p->Name = name;
    p->EnabledWeapons = {{1, "GrimVane"}};
    p->Health = 100;  // as a respawn gives it
    if (s.Lev) {
        s.E.entity->SetPosition(pawn, s.Lev->Pos);
        p->Pos = s.Lev->Pos;
    }
    s.E.world->AddEntity(pawn);
    s.E.entity->EnableNetworkSynchronization(pawn, true);
    s.Game.PlayerStats.AsTable()->Set(std::to_string(id), StatsRecord(id, name));
    // Every player comes in holding the slot-1 weapon, as a respawn hands it.
    p->WeaponChangeConfirmation(1);
    return p;
}

void Match::JoinPlayers() {
    for (std::uint8_t id : hub_.Clients()) {
        const std::string name = "Player" + std::to_string(id);
        CPlayer* onServer = MakePlayer(*server_->s, id, name);
        const NetworkID netId = server_->eng.Net().GetNetworkID(onServer->_Entity);
        for (auto& c : clients_) {
            CPlayer* copy = MakePlayer(*c->s, id, name);
            c->eng.Net().BindNetworkID(copy->_Entity, netId);
            if (c->eng.Net().GetClientID() == id) c->s->Player = Ref<CPlayer>(copy);
        }
    }
}

void Match::RunFrame(double delta) {
    server_->eng.RunFrame(*server_->s, delta);
    CopyNewEntities();
    for (auto& c : clients_) c->eng.RunFrame(*c->s, delta);
}

std::size_t Match::CopyNewEntities() {
    std::vector<std::pair<EntityHandle, std::string>> fresh;
    server_->eng.Store().ForEach([&](EntityHandle e, const headless::EntityState& st) {
        if (!st.networkSync || st.synchro.empty()) return;
        if (std::find(copied_.begin(), copied_.end(), e) != copied_.end()) return;
        fresh.emplace_back(e, st.synchro);
    });
    // Entities the server released are forgotten: their handles never come again.
    std::erase_if(copied_, [&](EntityHandle e) { return !server_->eng.FindEntity(e); });
    for (const auto& [e, synchro] : fresh) {
        copied_.push_back(e);
        const NetworkID id = server_->eng.Net().GetNetworkID(e);
        const Vec3 at = server_->eng.GetPosition(e);
        for (auto& c : clients_) {
            const EntityHandle copy = c->eng.Entity().Create(ETypes::Mesh, "", "", 1);
            if (copy == NoEntity) continue;
            c->eng.Entity().SetPosition(copy, at);
            c->eng.World().AddEntity(copy);
            c->eng.Net().BindNetworkID(copy, id);
            c->eng.Events().Inject("ENTITY_CREATE", {{EventArg::Type::Number, static_cast<double>(copy), {}},
                                                     {EventArg::Type::Text, 0, synchro}});
            ++copies_;
        }
    }
    return copies_;
}

std::string Match::ScoreTable() {
    return ScoreTable(*server_->s);
}

std::string Match::ScoreTable(Session& s) {
    std::ostringstream out;
    out << "client name score kills deaths\n";
    for (std::uint8_t id : hub_.Clients()) {
        const Table* r = s.Game.PlayerStats.AsTable()->Get(std::to_string(id)).AsTable();
        if (!r) continue;
        out << static_cast<int>(id) << " " << r->Get("Name").AsString() << " "
            << FormatNumber(r->Get("Score").AsNumber()) << " " << FormatNumber(r->Get("Kills").AsNumber()) << " "
            << FormatNumber(r->Get("Deaths").AsNumber()) << "\n";
    }
    return out.str();
}

bool Match::Hurt(std::uint8_t attacker, std::uint8_t victim, double damage, int attackType) {
    CGame& g = server_->s->Game;
    CPlayer* by = g.FindPlayerByClientID(attacker);
    CPlayer* to = g.FindPlayerByClientID(victim);
    if (!by || !to || to->_died || !std::isfinite(damage)) return false;
    to->OnDamage({.damage = damage, .attacker = by, .attackType = attackType});
    return true;
}

void Match::ArmWithMinigun(std::uint8_t id) {
    std::vector<Session*> machines{server_->s.get()};
    for (auto& c : clients_) machines.push_back(c->s.get());
    for (Session* m : machines) {
        CPlayer* p = m->Game.FindPlayerByClientID(id);
        if (!p) continue;
        p->EnabledWeapons[4] = "MiniGunRL";
        SetAmmoCount(*p, "MiniGun", 100);
        p->WeaponChangeConfirmation(4);
    }
}

void Match::AimAt(std::size_t shooter, std::uint8_t target) {
    Machine& c = *clients_[shooter];
    CGame& g = server_->s->Game;
    CPlayer* by = g.FindPlayerByClientID(c.eng.Net().GetClientID());
    CPlayer* to = g.FindPlayerByClientID(target);
    if (!by || !to || by->_Entity == NoEntity || to->_Entity == NoEntity) return;
    // The server's own view of both pawns: the shot is traced there.
    // The shot leaves from the top of the shooter's sphere, as its trace does.
    Vec3 from = server_->eng.GetPosition(by->_Entity);
    from.y += server_->s->E.entity->PO_GetMaxSphereRay(by->_Entity);
    const Vec3 at = server_->eng.GetPosition(to->_Entity);
    const Vec3 d{at.x - from.x, at.y - from.y, at.z - from.z};
    const double flat = std::hypot(d.x, d.z);
    if (!(flat > 0)) return;
    constexpr double kDeg = 180 / 3.14159265358979323846;
    c.eng.Camera().SetAng(std::atan2(d.x, -d.z) * kDeg, -std::atan2(d.y, flat) * kDeg, 0);
}

bool Match::RunScripted(const std::string& level, double seconds, double fps, std::ostream& out) {
    if (server_->s->Inert) return false;
    if (!LoadLevel(level)) {
        std::cerr << "grimvane: level " << level << " not found\n";  // an error of the data, as every one
        return false;
    }
    JoinPlayers();
    // Each client faces its own heading and walks forward; every other client strafes too.
    for (std::size_t i = 0; i < clients_.size(); ++i) {
        Machine& c = *clients_[i];
        c.eng.Camera().SetAng(360.0 * static_cast<double>(i) / static_cast<double>(clients_.size()), 0, 0);
        c.eng.PressAction(Actions::Forward);
        if (i % 2 == 1) c.eng.PressAction(Actions::Right);
    }
    std::vector<Vec3> start;
    for (std::uint8_t id : hub_.Clients()) {
        CPlayer* p = server_->s->Game.FindPlayerByClientID(id);
        start.push_back(p ? server_->eng.GetPosition(p->_Entity) : Vec3{});
    }
    const int frames = static_cast<int>(std::lround(seconds * fps));
    const std::vector<std::uint8_t> ids(hub_.Clients().begin(), hub_.Clients().end());
    // The first two fight with the minigun: the first stops and fires a short burst that only
    // hurts, then the second stops and fires until the first falls (or a second has passed).
    if (ids.size() >= 2) {
        ArmWithMinigun(ids[0]);
        ArmWithMinigun(ids[1]);
    }
    const int burst = static_cast<int>(std::lround(fps / 3));
    const int kill = static_cast<int>(std::lround(fps * 1.5));
    bool walkingOn = false;
    for (int f = 0; f < frames; ++f) {
        if (ids.size() >= 2) {
            // While both still stand in the open yard by the start; they walk on once the first
            // falls (or the second's burst has run a second and a half).
            const int first = frames / 15, second = first + burst + 5, after = second + kill;
            if (f == first) {
                clients_[0]->eng.ReleaseAction(Actions::Forward);
                clients_[1]->eng.ReleaseAction(Actions::Forward | Actions::Right);
            }
            if (f >= first && f < first + burst) {
                AimAt(0, ids[1]);
                clients_[0]->eng.PressAction(Actions::AltFire);
            }
            if (f == first + burst) clients_[0]->eng.ReleaseAction(Actions::AltFire);
            CPlayer* victim = server_->s->Game.FindPlayerByClientID(ids[0]);
            const bool down = !victim || victim->_died;
            if (f >= second && f < after && !down) {
                AimAt(1, ids[0]);
                clients_[1]->eng.PressAction(Actions::AltFire);
            } else if (f >= second && !walkingOn) {
                clients_[1]->eng.ReleaseAction(Actions::AltFire);
                clients_[0]->eng.PressAction(Actions::Forward);
                clients_[1]->eng.PressAction(Actions::Forward | Actions::Right);
                walkingOn = true;
            }
        }
        // The third throws the head of its slot-1 weapon once, a third of the way in.
        if (ids.size() >= 3 && f == frames / 3) clients_[2]->eng.PressAction(Actions::AltFire);
        if (ids.size() >= 3 && f == frames / 3 + 1) clients_[2]->eng.ReleaseAction(Actions::AltFire);
        // Halfway the first client types a line at its console: in a match that is chat for all.
        if (f == frames / 2 && !clients_.empty()) clients_[0]->s->Console.OnCommand("good game");
        RunFrame(1.0 / fps);
    }
    out << "grimvane: match on " << level << ", " << clients_.size() << " clients, " << frames << " frames\n";
    std::size_t k = 0;
    for (std::uint8_t id : hub_.Clients()) {
        CPlayer* p = server_->s->Game.FindPlayerByClientID(id);
        // A dead player's walk ends where its body lies.
        const EntityHandle body = p && p->_Entity == NoEntity ? p->_OldEntity : p ? p->_Entity : NoEntity;
        const Vec3 at = server_->eng.GetPosition(body);
        const Vec3 from = start[k++];
        const double moved = std::hypot(at.x - from.x, at.z - from.z);
        // Whether the player stands in the match at its end: a player killed and back reads alive.
        const std::string state = p && !p->_died ? "alive with health " + FormatNumber(p->Health) : "dead";
        out << "client " << static_cast<int>(id) << ": walked " << FormatNumber(std::round(moved * 100) / 100)
            << " on the server, " << state << "\n";
    }
    if (ids.size() >= 3) {
        // The head flies on the server; each client shows it by the effect its ENTITY_CREATE made.
        CPlayer* thrower = server_->s->Game.FindPlayerByClientID(ids[2]);
        const GrimVane* vane = nullptr;
        if (auto it = thrower ? thrower->Weapons.find(1) : std::map<int, Owned<CWeapon>>::iterator{};
            thrower && it != thrower->Weapons.end())
            vane = dynamic_cast<const GrimVane*>(it->second.get());
        std::size_t shown = 0;
        for (auto& c : clients_) {
            bool glow = false;
            c->eng.Store().ForEach([&](EntityHandle, const headless::EntityState& st) {
                glow = glow || (st.type == ETypes::ParticleFX && st.resource == GrimHead::kGlow);
            });
            shown += glow;
        }
        out << "client " << static_cast<int>(ids[2]) << ": heads thrown " << (vane ? vane->HeadsLaunched : 0)
            << ", shown on " << shown << " of " << clients_.size() << " clients\n";
    }
    out << ScoreTable();
    // The clients' lines as the server's rules received them, with the sender that the connection named.
    for (const MPRequest& r : server_->s->MPRules->Requests()) {
        if (r.name != "SayToAll" || r.args.size() < 2 || r.args[0].AsNumber(255) == ServerID) continue;
        out << "the server heard client " << FormatNumber(r.args[0].AsNumber(0)) << " say: " << r.args[1].AsString()
            << "\n";
    }
    return true;
}

}  // namespace grim::host
