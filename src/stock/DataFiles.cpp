// Data files: reading objects, templates and level files through the assignment reader, finding
// templates by key, and writing objects back in the form the reader reads.
#include "stock/DataFiles.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "stock/AssignmentReader.h"

namespace grim {

namespace {

// Sub-folders deeper than this are not walked (a link loop must not hang a load).
constexpr int kMaxFolderDepth = 16;

// Cuts after the last separator of either kind, so "objects/Box.CItem" gives "Box.CItem"; a path
// without a separator comes back whole.
std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct ReadResult {
    std::vector<Assignment> assignments;
    int badLines = 0;  // that the reader could not read
    // Every bad line of the file, unreadable or refused by its object.
    std::unique_ptr<BadLineLog> log;
};

// Reads text already in memory. The log keeps a reference to ctx, so the result must not outlive
// ctx.
ReadResult ReadDataText(StockContext& ctx, std::string_view text, const std::string& path) {
    ReadResult r;
    r.log = std::make_unique<BadLineLog>([&ctx](const std::string& m) { ctx.E.sys->Log(m); }, path);
    r.assignments = ReadAssignments(text, path, r.log->Sink());
    // Counted here, before ApplyAssignments writes its refusals to the same log, so that Readable
    // judges only what the reader itself could not read.
    r.badLines = r.log->Count();
    return r;
}

std::optional<ReadResult> ReadDataFile(StockContext& ctx, const std::string& path) {
    auto text = ReadWholeFile(*ctx.E.fs, *ctx.E.sys, path);
    if (!text) return std::nullopt;
    return ReadDataText(ctx, *text, path);
}

// The world's extent along each axis, in metres.
constexpr double kWorldBound = 1e6;

// Why a value is beyond any sane range for its field, or nothing: positions beyond the world,
// health beyond a million, a scale not in (0, 1000], a speed beyond 10 km/s.
std::optional<std::string> Absurd(std::string_view field, const Value& v) {
    if (field == "Pos") {
        const Table* t = v.AsTable();
        // A Pos that is not a table is not judged here; it goes on to SetField like a value of any
        // other field.
        if (!t) return std::nullopt;
        // The comparison is negated so that a NaN, which compares false with everything, is
        // refused as well; the same form is used for the single numbers below.
        for (const Value& n : t->list)
            if (n.IsNumber() && !(std::abs(n.AsNumber()) <= kWorldBound))
                return "lies beyond the world's bounds (1e6 m)";
        return std::nullopt;
    }
    if (!v.IsNumber()) return std::nullopt;
    const double x = v.AsNumber();
    if (field == "Health" || field == "HealthAdd") {
        if (!(std::abs(x) <= 1e6)) return FormatNumber(x) + " is beyond -1e6 to 1e6";
    } else if (field == "Scale") {
        // 0 is refused and 1000 is accepted.
        if (!(x > 0 && x <= 1000)) return FormatNumber(x) + " is not above 0 and at most 1000";
    } else if (field.ends_with("Speed")) {
        // Goes by the end of the name, so this covers "Speed" itself and any longer name that ends
        // in it; negative speeds are allowed down to the same bound.
        if (!(std::abs(x) <= 1e4)) return FormatNumber(x) + " is beyond -1e4 to 1e4";
    }
    return std::nullopt;
}

void ApplyAssignments(CObject& obj, const ReadResult& read, const std::string& path) {
    BadLineLog& log = *read.log;
    // One warning function for the file, told which assignment it warns of.
    const Assignment* current = nullptr;
    // Holds current by reference and reads it without a null check, so it may be called only once
    // the loop has pointed current at an assignment.
    const FieldWarn warn = [&log, &path, &current](const std::string& text) {
        log(path + ":" + std::to_string(current->line) + ": " + current->field + ": " + text);
    };
    for (const Assignment& a : read.assignments) {
        if (a.record != "o") {
            log(path + ":" + std::to_string(a.line) + ": only fields of o are read here");
            continue;
        }
        if (a.field == "_Name" || a.field == "_Class") continue;  // the file's name gives them
        // Checked before SetField, so a refused value never reaches the object: it keeps what its
        // class, its template or an earlier line gave it.
        if (const auto why = Absurd(a.field, a.value)) {
            log(path + ":" + std::to_string(a.line) + ": " + a.field + " " + *why + "; left as it was");
            continue;
        }
        current = &a;
        obj.SetField(a.field, a.value, warn);
    }
}

// A file with no lines at all is readable and gives an object with no changes. One good line among
// nine bad ones is enough; no good line and three bad ones is a failure.
bool Readable(const ReadResult& r) {
    return !(r.assignments.empty() && r.badLines > 0);
}

// Escapes the quote, the backslash and control characters, so that the literal stays on one line
// of the data file whatever the string holds.
std::string QuoteLiteral(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // Where char is signed, the bytes from 0x80 up are negative and would pass the test for
        // control characters below; as unsigned they are copied unchanged, which keeps UTF-8 text
        // whole.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    char buf[8];
                    // Three digits are written even for small codes, so that a digit following in
                    // the text is not taken into the escape: byte 1 and then the character 5 give
                    // \0015.
                    std::snprintf(buf, sizeof buf, "\\%03u", static_cast<unsigned>(u));
                    out += buf;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
    return out;
}

// Works down through nested tables. One value that cannot be written makes the whole literal fail,
// so a table is written complete or not at all.
std::optional<std::string> FormatLiteralAt(const Value& v, int depth) {
    if (v.IsBool()) return std::string(v.AsBool() ? "true" : "false");
    if (v.IsNumber()) {
        const double n = v.AsNumber();
        // Infinity and NaN would come out of to_chars as words, not as number literals.
        if (!std::isfinite(n)) return std::nullopt;
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, n);  // shortest text that reads back exactly
        return std::string(buf, res.ptr);
    }
    if (v.IsString()) return QuoteLiteral(v.AsString());
    const Table* t = v.AsTable();
    // The outermost value has depth 0, so kMaxTableDepth tables may stand inside one another. The
    // limit also ends the recursion for a table that contains itself.
    if (!t || depth >= kMaxTableDepth) return std::nullopt;
    std::string out = "{";
    bool first = true;
    auto add = [&](const std::string& item) {
        if (!first) out += ", ";
        out += item;
        first = false;
    };
    // The list part comes first and without keys, counted from 1, then the named fields: a list of
    // 1 and 2 with a field x of 3 gives {1, 2, x = 3}.
    for (std::size_t i = 1, n = t->Length(); i <= n; ++i) {
        auto e = FormatLiteralAt(t->At(i), depth + 1);
        if (!e) return std::nullopt;
        add(*e);
    }
    for (const auto& [k, e] : t->fields) {
        // Keys are written bare, without quotes, so one that is not a plain name refuses the whole
        // table instead of being dropped from it.
        if (!IsAssignmentName(k)) return std::nullopt;
        auto lit = FormatLiteralAt(e, depth + 1);
        if (!lit) return std::nullopt;
        add(k + " = " + *lit);
    }
    out += "}";
    return out;
}

// The prototype of a template file: a fresh object of its template class or class, or, when the
// file names another template of its class in `o.BaseObj`, a copy of that one (its class and
// data), which the file's own fields then change. A base that cannot be had (missing, of another
// class, or naming this one back) is logged, and the file stands on its class alone.
std::unique_ptr<CObject> TemplatePrototype(StockContext& ctx, const ClassRegistry& classes, std::string_view key,
                                           const std::string& cls, const ReadResult& read, const std::string& path) {
    // The loop does not stop at the first match, so the last BaseObj with a string value counts;
    // one with another kind of value is ignored.
    std::optional<std::string> base;
    for (const Assignment& a : read.assignments) {
        if (a.record == "o" && a.field == "BaseObj" && a.value.IsString()) base = a.value.AsString();
    }
    // An empty base, or one equal to the key itself, goes straight to the class below without a
    // log line; copying itself could never give a prototype to start from.
    if (base && !base->empty() && *base != key) {
        // The copy must have exactly the class of the file name; a copy of another class is
        // dropped here and the class alone is used.
        if (auto copy = ctx.Templates.CloneTemplate(*base); copy && copy->_Class == cls) return copy;
        ctx.E.sys->Log("PreloadTemplates: " + path + ": no template " + *base + " of class " + cls +
                       " to copy; the class alone");
    }
    auto proto = classes.MakeForTemplate(key, cls);
    if (!proto) ctx.E.sys->Log("PreloadTemplates: " + path + ": no class " + cls);
    return proto;
}

// Loads the files of a folder before it goes into the sub-folders, and returns the count of both.
// A file that fails is skipped and does not end the walk.
int PreloadFolder(StockContext& ctx, const ClassRegistry& classes, const std::string& folder, bool deep,
                  TemplatePaths* paths, int depth) {
    int loaded = 0;
    for (const std::string& file : ctx.E.fs->FindFiles(folder, "*.C*", false)) {
        // The search pattern is looser than the name rule, so a match without both a base and a
        // class is passed over silently.
        auto parsed = ParseFileName(file);
        if (!parsed) continue;
        const std::string path = folder + "/" + file;
        auto read = ReadDataFile(ctx, path);
        if (!read || !Readable(*read)) {
            ctx.E.sys->Log("PreloadTemplates: " + path + " cannot be read");
            continue;
        }
        auto proto = TemplatePrototype(ctx, classes, file, parsed->cls, *read, path);
        if (!proto) continue;
        ApplyAssignments(*proto, *read, path);
        // The key is the bare file name without its folder, so files of the same name in different
        // folders are added under one key.
        ctx.Templates.Add(file, std::move(proto));
        // Keyed by the base alone: "Energy.CItem" is entered as "Energy", and a later file with
        // the same base replaces the path.
        if (paths) (*paths)[parsed->base] = path;
        ++loaded;
    }
    // The starting folder has depth 0, so folders down to depth 16 are read and those below are
    // not.
    if (deep && depth < kMaxFolderDepth) {
        for (const std::string& sub : ctx.E.fs->FindFiles(folder, "*.*", true))
            loaded += PreloadFolder(ctx, classes, folder + "/" + sub, true, paths, depth + 1);
    }
    return loaded;
}

// Looks in the folder itself before its sub-folders, and follows each sub-folder to its end before
// the next; the first match found is the answer.
std::optional<std::string> FindFileByName(StockContext& ctx, const std::string& folder, std::string_view name,
                                          int depth) {
    for (const std::string& f : ctx.E.fs->FindFiles(folder, std::string(name), false)) {
        // The name is compared again exactly, case included, because the search may match more
        // loosely than a key allows.
        if (f == name) return folder + "/" + f;
    }
    if (depth >= kMaxFolderDepth) return std::nullopt;
    for (const std::string& sub : ctx.E.fs->FindFiles(folder, "*.*", true)) {
        if (auto p = FindFileByName(ctx, folder + "/" + sub, name, depth + 1)) return p;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const FS& fs, SYSTEM& sys, const std::string& path, bool* tooLarge) {
    std::string text;
    const ReadStatus status = fs.ReadFileBounded(path, kMaxFileBytes, text);
    // Written on every call that passes it, so a missing file sets it to false and no old value
    // remains.
    if (tooLarge) *tooLarge = status == ReadStatus::TooLarge;
    if (status == ReadStatus::TooLarge) sys.Log(path + " is larger than 16 MB; not read");
    if (status != ReadStatus::Read) return std::nullopt;
    return text;
}

// Refuses ".." anywhere in the name, so "a..b" fails too.
bool IsSafePathPart(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        // The cast keeps bytes from 0x80 up, which may be negative as char, from counting as
        // control characters.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

// "Big.Box.CItem" gives "Big.Box" and "CItem"; ".CItem" and "Box." give nothing.
std::optional<ParsedFileName> ParseFileName(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size()) return std::nullopt;
    return ParsedFileName{std::string(fileName.substr(0, dot)), std::string(fileName.substr(dot + 1))};
}

// On false the object is untouched. True does not mean that every line was taken: refused ones are
// only logged.
bool DoFile(StockContext& ctx, CObject& obj, const std::string& path) {
    auto read = ReadDataFile(ctx, path);
    if (!read || !Readable(*read)) return false;
    ApplyAssignments(obj, *read, path);
    return true;
}

namespace {

// The object of an object file read: a copy of its template or a new object of its class, then its fields.
std::unique_ptr<CObject> ObjectOf(StockContext& ctx, const ClassRegistry& classes, const ParsedFileName& name,
                                  const ReadResult& read, const std::string& path) {
    if (!Readable(read)) return nullptr;
    // As for templates, the last BaseObj with a string value counts, wherever it stands in the
    // file.
    std::optional<std::string> baseObj;
    for (const Assignment& a : read.assignments) {
        if (a.record == "o" && a.field == "BaseObj" && a.value.IsString()) baseObj = a.value.AsString();
    }
    std::unique_ptr<CObject> obj;
    if (baseObj && !baseObj->empty()) {
        // Unlike TemplatePrototype, a missing template gives no object instead of falling back on
        // the class, and the copy's class is not compared with the file name's.
        obj = ctx.Templates.CloneTemplate(*baseObj);
        if (!obj) {
            ctx.E.sys->Log("LoadObj: " + path + ": no template " + *baseObj);
            return nullptr;
        }
    } else {
        obj = classes.Make(name.cls);
        if (!obj) {
            ctx.E.sys->Log("LoadObj: " + path + ": no class " + name.cls);
            return nullptr;
        }
    }
    // Applied last, so the file's own values replace those copied from the template.
    ApplyAssignments(*obj, read, path);
    return obj;
}

}  // namespace

std::unique_ptr<CObject> LoadObj(StockContext& ctx, const ClassRegistry& classes, const std::string& path) {
    // The name is checked before the file is opened, so a path without a usable class costs no
    // read.
    auto parsed = ParseFileName(FileNameOf(path));
    if (!parsed) return nullptr;
    auto read = ReadDataFile(ctx, path);
    if (!read) return nullptr;
    return ObjectOf(ctx, classes, *parsed, *read, path);
}

std::unique_ptr<CObject> LoadObj(StockContext& ctx, const ClassRegistry& classes, const ListedFolder& folder,
                                 const std::string& folderPath, const std::string& file, std::string& buffer) {
    auto parsed = ParseFileName(file);
    if (!parsed) return nullptr;
    const std::string path = folderPath + file;
    const ReadStatus status = folder.ReadFileBounded(file, kMaxFileBytes, buffer);
    if (status == ReadStatus::TooLarge) ctx.E.sys->Log(path + " is larger than 16 MB; not read");
    if (status != ReadStatus::Read) return nullptr;
    // The temporary read result lives until ObjectOf returns, so the reference passed to it and
    // the log inside stay valid throughout.
    return ObjectOf(ctx, classes, *parsed, ReadDataText(ctx, buffer, path), path);
}

int PreloadTemplates(StockContext& ctx, const ClassRegistry& classes, const std::string& folder, bool deep,
                     TemplatePaths* paths) {
    return PreloadFolder(ctx, classes, folder, deep, paths, 0);
}

std::unique_ptr<CObject> LoadTemplateByKey(StockContext& ctx, const ClassRegistry& classes, const std::string& folder,
                                           std::string_view key) {
    // A key is a file name: nothing that a file search would read as a pattern or a path.
    if (!IsSafePathPart(key) || key.find_first_of("*?") != std::string_view::npos) return nullptr;
    auto parsed = ParseFileName(key);
    if (!parsed) return nullptr;
    // The key is passed on as the search pattern, which is why wildcards were refused above.
    auto path = FindFileByName(ctx, folder, key, 0);
    if (!path) return nullptr;
    auto read = ReadDataFile(ctx, *path);
    if (!read || !Readable(*read)) return nullptr;
    auto proto = TemplatePrototype(ctx, classes, key, parsed->cls, *read, *path);
    if (!proto) return nullptr;
    ApplyAssignments(*proto, *read, *path);
    // The prototype goes to the caller; this function does not add it to the template registry.
    return proto;
}

std::optional<std::string> FormatLiteral(const Value& v) {
    return FormatLiteralAt(v, 0);
}

// BaseObj comes first and only when it is set, then the fields the object declares for itself,
// then its bag.
std::vector<std::pair<std::string, Value>> ObjectDataFields(const CObject& obj) {
    std::vector<std::pair<std::string, Value>> out;
    if (!obj.BaseObj.empty()) out.emplace_back("BaseObj", obj.BaseObj);
    obj.AppendDataFields(out);
    for (const auto& [k, v] : obj.Bag()) out.emplace_back(k, v);
    return out;
}

// Gathers all lines first and writes them in one call. A field left out does not make the result
// false; only the write decides it.
bool SaveObject(StockContext& ctx, const std::vector<std::pair<std::string, Value>>& fields, const std::string& path) {
    std::string text;
    for (const auto& [name, value] : fields) {
        // The name is tested too, since it is written bare after "o." and must read back as a
        // name.
        auto lit = IsAssignmentName(name) ? FormatLiteral(value) : std::nullopt;
        if (!lit) {
            ctx.E.sys->Log("SaveObject: " + path + ": field " + name + " cannot be written; left out");
            continue;
        }
        text += "o." + name + " = " + *lit + "\n";
    }
    return ctx.E.fs->WriteFile(path, text);
}

}  // namespace grim
