// The stock goal files: see GoalFiles.h.
#include "Classes/Ai/GoalFiles.h"

#include "Classes/Ai/CAiBrain.h"
#include "Main/GameContext.h"
#include "stock/AssignmentReader.h"
#include "stock/DataFiles.h"

namespace grim {

namespace {

// A name as a log line may show it: control bytes and bytes past ASCII as "?", at most 64.
std::string Shown(const std::string& name) {
    std::string out;
    for (char c : name.substr(0, 64)) {
        const auto u = static_cast<unsigned char>(c);
        out += u < 0x20 || u >= 0x7f ? '?' : c;
    }
    return name.size() > 64 ? out + "..." : out;
}

}  // namespace

bool LoadGoalFile(GameContext& S, const std::string& name) {
    // Checked before the path is built: letters, digits and "_" leave no room for a dot or a
    // slash, so the path stays directly inside the goal folder.
    if (!IsGoalName(name)) {
        S.E.sys->Log("goal '" + Shown(name) + "' refused: a goal name is 1 to 64 letters, digits and _");
        return false;
    }
    const std::string path = std::string(kGoalFolder) + name + ".state";
    const std::optional<std::string> text = ReadWholeFile(*S.E.fs, *S.E.sys, path);
    Value proto = Value::NewTable();
    // `t` is the table inside `proto`, so the fields set through it below are the ones registered
    // at the end.
    Table& t = *proto.AsTable();
    if (!text) {
        // Without a file the prototype holds only its class, and a goal made from it starts with
        // the class's own field values.
        if (!AiGoalClasses().Has(name)) return false;
        t.Set("Goal", Value(name));
        S.AiStates[name] = proto;
        return true;
    }
    BadLineLog bad([&](const std::string& m) { S.E.sys->Log(m); }, path);
    for (const Assignment& a : ReadAssignments(*text, path, bad.Sink())) {
        if (a.record != "o") {
            S.E.sys->Log(path + ":" + std::to_string(a.line) + ": a goal file sets only fields of o");
            continue;
        }
        t.Set(a.field, a.value);
    }
    // "guard.state" without `o.Goal` asks for the class "guard". The default has to be set before
    // `cls` is read for the check below.
    if (t.Get("Goal").IsNil()) t.Set("Goal", Value(name));
    const Value& cls = t.Get("Goal");
    if (!cls.IsString() || !AiGoalClasses().Has(cls.AsString())) {
        S.E.sys->Log(path + ": no goal class " + (cls.IsString() ? "'" + Shown(cls.AsString()) + "'" : "named") +
                     "; the goal " + name + " is not defined");
        // Leaving before the registration keeps whatever `AiStates` already held under this name.
        return false;
    }
    S.AiStates[name] = proto;
    return true;
}

std::unique_ptr<AiGoal> GoalFromPrototype(GameContext& S, const std::string& name) {
    auto it = S.AiStates.find(name);
    if (it == S.AiStates.end()) return nullptr;
    const Table* t = it->second.AsTable();
    // A prototype of another form (registered by older code) names its class by its own name.
    const Value& cls = t ? t->Get("Goal") : NilValue();
    auto goal = AiGoalClasses().Make(cls.IsString() ? cls.AsString() : name);
    if (!goal) return nullptr;
    goal->name = name;
    if (t) {
        for (const auto& entry : t->fields) {
            const std::string& field = entry.first;
            // These two are not goal data here: "Goal" has already chosen the class, and the name
            // is the one the caller asked for.
            if (field == "Goal" || field == "name") continue;
            // The value is copied deeply so that goals made from one prototype do not share a
            // nested table. A message about one field is logged and the loop goes on with the
            // next.
            goal->SetField(field, entry.second.DeepCopy(),
                           [&](const std::string& m) { S.E.sys->Log("goal " + name + ": field " + field + ": " + m); });
        }
    }
    return goal;
}

}  // namespace grim
