// The level's precache of its templates: see TemplatePrecache.h.
#include "Classes/TemplatePrecache.h"

#include <vector>

#include "Classes/CActor/CActor.h"
#include "Classes/CItem/CItem.h"
#include "Main/GameContext.h"

namespace grim {

void PrecacheTemplates(GameContext& S) {
    // The list first: a hook may load further templates into the registry being walked.
    std::vector<CObject*> templates;
    templates.reserve(S.Templates.Size());
    S.Templates.ForEach([&](const std::string&, CObject& t) { templates.push_back(&t); });
    for (CObject* t : templates) {
        auto* actor = dynamic_cast<CActor*>(t);
        auto* item = actor ? nullptr : dynamic_cast<CItem*>(t);
        const bool hooked = (actor && actor->ActorHooks().OnPrecache) || (item && item->ItemHooks().OnPrecache);
        if (!hooked) continue;
        // A template sees no game of its own; it is lent this one while its hook runs.
        StockContext* own = t->HasContext() ? &t->Ctx() : nullptr;
        t->SetContext(&S);
        if (actor) actor->ActorHooks().OnPrecache(*actor);
        if (item) item->ItemHooks().OnPrecache(*item);
        t->SetContext(own);
    }
}

}  // namespace grim
