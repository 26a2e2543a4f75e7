// The campaign level fixture.
#include "Levels/CampaignWorld.h"

namespace grim::test {

// Writes the templates and the level script, then loads and starts the level unless `play` is
// false. Its closing Calls() discards what the start recorded, so a test reads just what it
// caused. Both forms of Calls() read through CallsSince and share the cursor `seen`, so the prefix
// form also uses up the lines it filters out.
CampaignWorld::CampaignWorld(const std::string& level, const std::string& lines, bool play) {
    // The stock templates that every start of play makes: the quake process and the lights.
    w.Write("LScripts/Templates/TStomp.CProcess", "o.Strength = 0\n");
    w.Write("LScripts/Templates/PlayerLight.CLight", "o.Range = 10\n");
    w.Write("LScripts/Templates/PlayerLight_Cemetery.CLight", "o.Range = 8\n");
    w.WriteLevel(level, "o.Map = \"\"\n" + lines);
    if (!play) return;
    (void)w.s->Game.LoadLevel(level);
    w.s->Game.OnPlay(true);
    Calls();
}

std::vector<std::string> CallsSince(const headless::HeadlessEngineLog& log, std::uint64_t& seen) {
    std::vector<std::string> out;
    // The log may have dropped old lines: with a Total of 120 and a Size of 100 the oldest held is
    // number 20, so a `seen` of 10 resumes at 20.
    const std::uint64_t first = log.Total() - log.Size();
    for (std::uint64_t i = std::max<std::uint64_t>(seen, first); i < log.Total(); ++i)
        out.push_back(log.Line(static_cast<std::size_t>(i - first)));
    seen = log.Total();
    return out;
}

std::vector<std::string> CampaignWorld::Calls() {
    return CallsSince(w.eng.CallLog(), seen);
}

std::vector<std::string> CampaignWorld::Calls(const std::string& prefix) {
    std::vector<std::string> out;
    for (std::string& c : Calls()) {
        if (c.rfind(prefix, 0) == 0) out.push_back(std::move(c));
    }
    return out;
}

void CampaignWorld::StandAt(Vec3 ground) {
    const EntityHandle e = Player()._Entity;
    ENTITY& ent = *w.eng.engine().entity;
    // The pawn's origin is not at its feet, so the offset between them is added to the target.
    const Vec3 pos = ent.GetPosition(e), feet = ent.PO_GetPawnFloorPos(e);
    ent.SetPosition(e, {ground.x + pos.x - feet.x, ground.y + pos.y - feet.y, ground.z + pos.z - feet.z});
}

void CampaignWorld::Step() {
    ++Game().currentTime;
    Lev().Update();
}

}  // namespace grim::test
