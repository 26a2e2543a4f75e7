// The stock action lists.
#include "stock/Actions.h"

namespace grim {

int LaunchAction(StockContext& ctx, const Value& list) {
    const Table* t = list.AsTable();
    if (!t) return 0;
    int run = 0;
    for (std::size_t i = 1, n = t->Length(); i <= n; ++i) {
        const Value& entry = t->At(i);
        const std::string& text = entry.AsString();
        const auto colon = text.find(':');
        if (!entry.IsString() || colon == std::string::npos) {
            ctx.E.sys->Log("LaunchAction: entry " + std::to_string(i) + " is no action");
            continue;
        }
        const std::string verb = text.substr(0, colon), arg = text.substr(colon + 1);
        if (verb == "Kill") {
            if (CObject* o = ctx.GObjects.Find(arg)) ctx.GObjects.ToKill(o);
            ++run;
        } else {
            ctx.E.sys->Log("LaunchAction: action " + verb + " is not served");
        }
    }
    return run;
}

}  // namespace grim
