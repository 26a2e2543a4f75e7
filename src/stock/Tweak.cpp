// The stock tunables' defaults and their optional data file.
#include "stock/Tweak.h"

#include "stock/AssignmentReader.h"
#include "stock/DataFiles.h"

namespace grim {

namespace {
// A group of Tweak that the defaults give, with its fields.
void Default(Table& tweak, const char* group, std::initializer_list<std::pair<const char*, Value>> fields) {
    // A group that is set to something other than a table is replaced, since the fields need a
    // table to go into.
    if (!tweak.Get(group).IsTable()) tweak.Set(group, Value::NewTable());
    Table& g = *tweak.Get(group).AsTable();
    for (const auto& [k, v] : fields) {
        // The test is made per field: with FadeInTime already 2, only FadeOutTime gets its 0.5. A
        // field set to false counts as set.
        if (g.Get(k).IsNil()) g.Set(k, v);
    }
}
}  // namespace

void LoadTweak(StockContext& ctx) {
    if (!ctx.Tweak.IsTable()) ctx.Tweak = Value::NewTable();
    Table& tweak = *ctx.Tweak.AsTable();
    Default(tweak, "GlobalData", {{"DisableGibs", false}, {"GermanVersion", false}});
    Default(tweak, "BulletTime", {{"FadeInTime", 0.5}, {"FadeOutTime", 0.5}});
    const std::string path = "../Data/LScripts/Main/Tweak.txt";
    auto text = ReadWholeFile(*ctx.E.fs, *ctx.E.sys, path);
    if (!text) return;
    BadLineLog log([&ctx](const std::string& m) { ctx.E.sys->Log(m); }, path);
    for (const Assignment& a : ReadAssignments(*text, path, log.Sink())) {
        if (a.record != "Tweak") {
            log(path + ":" + std::to_string(a.line) + ": only fields of Tweak are read here");
            continue;
        }
        // The file comes after the defaults and has the last word. Set replaces the field's whole
        // value, so a group from the file is not merged with the one already there.
        tweak.Set(a.field, a.value);
    }
}

}  // namespace grim
