// The scripts of the 34 campaign levels. Every one sets its card fields when it loads, gives its
// starting kit at first play and judges its card; the levels with effects add their hooks.
#pragma once

#include <cstddef>
#include <string_view>

#include "Levels/LevelKit.h"
#include "stock/CLevel.h"

namespace grim {

class LevelScriptRegistry;

// The part every campaign script shares, for the level of row I of the campaign table.
template <std::size_t I>
struct CampaignScript {
    static const CampaignLevel& Row() { return CampaignLevels()[I]; }
    static void Attach(CLevel& lev) { AttachCard(lev, Row()); }
    static void OnPlay(CLevel& lev, bool firstTime) {
        if (firstTime) GiveKit(lev, Row().kit);
    }
    static int GetCardStatus(CLevel& lev) { return CardStatusOf(lev, Row()); }
    static void DeclareHooks(HookList<CampaignScript, LevelHooks>& h) {
        h.Add(&LevelHooks::Attach, &CampaignScript::Attach)
            .Add(&LevelHooks::OnPlay, &CampaignScript::OnPlay)
            .Add(&LevelHooks::GetCardStatus, &CampaignScript::GetCardStatus);
    }
};

// Puts the 34 scripts into the registry by level folder.
void AddCampaignScripts(LevelScriptRegistry& registry);

}  // namespace grim
