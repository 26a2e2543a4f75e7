// The stock action lists.
#include "stock/Actions.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace grim {

namespace {

// Runs lists of "Verb:arg" texts. LaunchAction and AddAction each give RunList a function that
// picks the work by verb; RunList splits every entry, logs those of another form and counts the
// calls that answer true. An Action holds views and owns no text, so it is used only while its
// list entry is at hand. A refused action is logged and left out of the count, and the list goes
// on.
struct Action {
    std::string_view verb, arg;
};

// "Verb:arg"; nothing for an entry of another form.
std::optional<Action> ParseAction(const Value& entry) {
    if (!entry.IsString()) return std::nullopt;
    const std::string_view text = entry.AsString();
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    // Only the first colon splits: "Kill:a:b" has the verb "Kill" and the argument "a:b".
    return Action{text.substr(0, colon), text.substr(colon + 1)};
}

// Runs each action of a list through `run`, which answers whether it ran; `who` names the caller
// in the log.
template <class Run>
int RunList(StockContext& ctx, const Value& list, const char* who, Run&& run) {
    const Table* t = list.AsTable();
    // A value that is no table counts as an empty list and is not logged.
    if (!t) return 0;
    int done = 0;
    const auto entries = t->Sequence();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto action = ParseAction(entries[i]);
        if (!action) {
            ctx.E.sys->Log(std::string(who) + ": entry " + std::to_string(i + 1) + " is no action");
            continue;
        }
        if (run(*action)) ++done;
    }
    return done;
}

}  // namespace

std::optional<std::array<double, 12>> LightNumbers(std::string_view arg) {
    std::array<double, 12> out{};
    std::size_t n = 0;
    std::size_t at = 0;
    // "<=" gives the empty part after a last comma its turn: for "1," the second pass starts at 2,
    // the size, and fails to read a number. Without that comma, the position ends at size + 1.
    while (at <= arg.size()) {
        const std::size_t comma = std::min(arg.find(',', at), arg.size());
        std::string_view part = arg.substr(at, comma - at);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        double v = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
        // The count is tested before the write, so a thirteenth number is refused and never stored
        // past the array. from_chars also reads "inf" and "nan", hence the test for finite values.
        if (n == out.size() || ec != std::errc() || end != part.data() + part.size() || !std::isfinite(v))
            return std::nullopt;
        out[n++] = v;
        at = comma + 1;
    }
    if (n != out.size()) return std::nullopt;
    return out;
}

namespace {

bool Light(StockContext& ctx, std::string_view arg) {
    const auto a = LightNumbers(arg);
    if (!a) {
        ctx.E.sys->Log("AddAction: a light needs twelve finite numbers");
        return false;
    }
    // A negative time counts as zero and doesn't shorten the others: -1, 2 and 3 give 5 seconds.
    const double lifetime = std::max(0.0, (*a)[9]) + std::max(0.0, (*a)[10]) + std::max(0.0, (*a)[11]);
    const EntityHandle e = ctx.E.entity->Create(ETypes::Light, "light", "", 1);
    if (!ctx.E.entity->Exists(e)) return false;
    ctx.E.entity->SetPosition(e, {(*a)[0], (*a)[1], (*a)[2]});
    ctx.E.world->AddEntity(e);
    if (ctx.E.body) ctx.E.body->SetTimeToDie(e, lifetime);
    return true;
}

// A name from data as the log shows it: control bytes as "?", at most 64 bytes.
std::string Shown(std::string_view name) {
    std::string out(name.substr(0, 64));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

// Takes a registered object out of the world; players and the level object are not data's to
// take.
bool Kill(StockContext& ctx, std::string_view name) {
    // An empty name is not looked up and ends in the same log line as an unknown one.
    CObject* o = name.empty() ? nullptr : ctx.GObjects.Find(std::string(name));
    if (!o) {
        ctx.E.sys->Log("LaunchAction: Kill:" + Shown(name) + " names no object; nothing killed");
        return false;
    }
    // The class is tested before ToKill, so a refused object is left untouched.
    if (o->_Class == "CPlayer" || o->_Class == "CLevel") {
        ctx.E.sys->Log("LaunchAction: Kill:" + Shown(name) + " names a " + o->_Class + ", which is not killed");
        return false;
    }
    ctx.GObjects.ToKill(o);
    return true;
}

}  // namespace

int LaunchAction(StockContext& ctx, const Value& list) {
    return RunList(ctx, list, "LaunchAction", [&](const Action& a) {
        if (a.verb == "Kill") return Kill(ctx, a.arg);
        ctx.E.sys->Log("LaunchAction: action " + std::string(a.verb) + " is not served");
        // An unserved verb answers false, so it is logged but not counted as run.
        return false;
    });
}

int AddAction(StockContext& ctx, const Value& list) {
    return RunList(ctx, list, "AddAction", [&](const Action& a) {
        if (a.verb == "Light") return Light(ctx, a.arg);
        ctx.E.sys->Log("AddAction: action " + std::string(a.verb) + " is not served");
        return false;
    });
}

}  // namespace grim
