// The network game in one process, and the host's scripted match.
#include "HostMatch.h"

#include <cmath>
#include <iostream>
#include <ostream>
#include <sstream>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Cfg.h"
#include "port/Loader.h"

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
        clients_.back()->eng.Net().JoinOn(hub_);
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
    for (auto& c : clients_) c->eng.RunFrame(*c->s, delta);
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
    for (int f = 0; f < frames; ++f) {
        // The fight: a shotgun hit that only hurts, then a kill that is not blown apart.
        if (ids.size() >= 2 && f == frames / 3) Hurt(ids[0], ids[1], 40, AttackTypes::Shotgun);
        if (ids.size() >= 2 && f == 2 * frames / 3) Hurt(ids[1], ids[0], 120, AttackTypes::Shotgun);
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
    out << ScoreTable();
    return true;
}

}  // namespace grim::host
