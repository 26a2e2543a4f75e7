// Data files: reading objects, templates and level files through the assignment reader, finding
// templates by key, and writing objects back in the form the reader reads.
#include "stock/DataFiles.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "stock/AssignmentReader.h"

namespace grim {

namespace {

// Sub-folders deeper than this are not walked (a link loop must not hang a load).
constexpr int kMaxFolderDepth = 16;

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct ReadResult {
    std::vector<Assignment> assignments;
    int badLines = 0;
};

std::optional<ReadResult> ReadDataFile(StockContext& ctx, const std::string& path) {
    auto text = ctx.E.fs->ReadFile(path);
    if (!text) return std::nullopt;
    ReadResult r;
    r.assignments = ReadAssignments(*text, path, [&](const std::string& msg) {
        ++r.badLines;
        ctx.E.sys->Log(msg);
    });
    return r;
}

void ApplyAssignments(StockContext& ctx, CObject& obj, const std::vector<Assignment>& assignments,
                      const std::string& path) {
    for (const Assignment& a : assignments) {
        if (a.record != "o") {
            ctx.E.sys->Log(path + ":" + std::to_string(a.line) + ": only fields of o are read here");
            continue;
        }
        if (a.field == "_Name" || a.field == "_Class") continue;  // the file's name gives them
        obj.SetField(a.field, a.value, [&](const std::string& text) {
            ctx.E.sys->Log(path + ":" + std::to_string(a.line) + ": " + a.field + ": " + text);
        });
    }
}

bool Readable(const ReadResult& r) {
    return !(r.assignments.empty() && r.badLines > 0);
}

std::string QuoteLiteral(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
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

std::optional<std::string> FormatLiteralAt(const Value& v, int depth) {
    if (v.IsBool()) return std::string(v.AsBool() ? "true" : "false");
    if (v.IsNumber()) {
        const double n = v.AsNumber();
        if (!std::isfinite(n)) return std::nullopt;
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, n);  // shortest text that reads back exactly
        return std::string(buf, res.ptr);
    }
    if (v.IsString()) return QuoteLiteral(v.AsString());
    const Table* t = v.AsTable();
    if (!t || depth >= kMaxTableDepth) return std::nullopt;
    std::string out = "{";
    bool first = true;
    auto add = [&](const std::string& item) {
        if (!first) out += ", ";
        out += item;
        first = false;
    };
    for (std::size_t i = 1, n = t->Length(); i <= n; ++i) {
        auto e = FormatLiteralAt(t->At(i), depth + 1);
        if (!e) return std::nullopt;
        add(*e);
    }
    for (const auto& [k, e] : t->fields) {
        if (!IsAssignmentName(k)) return std::nullopt;
        auto lit = FormatLiteralAt(e, depth + 1);
        if (!lit) return std::nullopt;
        add(k + " = " + *lit);
    }
    out += "}";
    return out;
}

int PreloadFolder(StockContext& ctx, const ClassRegistry& classes, const std::string& folder, bool deep,
                  TemplatePaths* paths, int depth) {
    int loaded = 0;
    for (const std::string& file : ctx.E.fs->FindFiles(folder, "*.C*", false)) {
        auto parsed = ParseFileName(file);
        if (!parsed) continue;
        const std::string path = folder + "/" + file;
        auto proto = classes.MakeForTemplate(file, parsed->cls);
        if (!proto) {
            ctx.E.sys->Log("PreloadTemplates: " + path + ": no class " + parsed->cls);
            continue;
        }
        auto read = ReadDataFile(ctx, path);
        if (!read || !Readable(*read)) {
            ctx.E.sys->Log("PreloadTemplates: " + path + " cannot be read");
            continue;
        }
        ApplyAssignments(ctx, *proto, read->assignments, path);
        ctx.Templates.Add(file, std::move(proto));
        if (paths) (*paths)[parsed->base] = path;
        ++loaded;
    }
    if (deep && depth < kMaxFolderDepth) {
        for (const std::string& sub : ctx.E.fs->FindFiles(folder, "*.*", true))
            loaded += PreloadFolder(ctx, classes, folder + "/" + sub, true, paths, depth + 1);
    }
    return loaded;
}

std::optional<std::string> FindFileByName(StockContext& ctx, const std::string& folder, std::string_view name,
                                          int depth) {
    for (const std::string& f : ctx.E.fs->FindFiles(folder, std::string(name), false)) {
        if (f == name) return folder + "/" + f;
    }
    if (depth >= kMaxFolderDepth) return std::nullopt;
    for (const std::string& sub : ctx.E.fs->FindFiles(folder, "*.*", true)) {
        if (auto p = FindFileByName(ctx, folder + "/" + sub, name, depth + 1)) return p;
    }
    return std::nullopt;
}

}  // namespace

bool IsSafePathPart(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos) return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

std::optional<ParsedFileName> ParseFileName(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size()) return std::nullopt;
    return ParsedFileName{std::string(fileName.substr(0, dot)), std::string(fileName.substr(dot + 1))};
}

bool DoFile(StockContext& ctx, CObject& obj, const std::string& path) {
    auto read = ReadDataFile(ctx, path);
    if (!read || !Readable(*read)) return false;
    ApplyAssignments(ctx, obj, read->assignments, path);
    return true;
}

std::unique_ptr<CObject> LoadObj(StockContext& ctx, const ClassRegistry& classes, const std::string& path) {
    auto parsed = ParseFileName(FileNameOf(path));
    if (!parsed) return nullptr;
    auto read = ReadDataFile(ctx, path);
    if (!read || !Readable(*read)) return nullptr;
    std::optional<std::string> baseObj;
    for (const Assignment& a : read->assignments) {
        if (a.record == "o" && a.field == "BaseObj" && a.value.IsString()) baseObj = a.value.AsString();
    }
    std::unique_ptr<CObject> obj;
    if (baseObj && !baseObj->empty()) {
        obj = ctx.Templates.CloneTemplate(*baseObj);
        if (!obj) {
            ctx.E.sys->Log("LoadObj: " + path + ": no template " + *baseObj);
            return nullptr;
        }
    } else {
        obj = classes.Make(parsed->cls);
        if (!obj) {
            ctx.E.sys->Log("LoadObj: " + path + ": no class " + parsed->cls);
            return nullptr;
        }
    }
    ApplyAssignments(ctx, *obj, read->assignments, path);
    return obj;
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
    auto path = FindFileByName(ctx, folder, key, 0);
    if (!path) return nullptr;
    auto proto = classes.MakeForTemplate(key, parsed->cls);
    if (!proto) return nullptr;
    auto read = ReadDataFile(ctx, *path);
    if (!read || !Readable(*read)) return nullptr;
    ApplyAssignments(ctx, *proto, read->assignments, *path);
    return proto;
}

std::optional<std::string> FormatLiteral(const Value& v) {
    return FormatLiteralAt(v, 0);
}

std::vector<std::pair<std::string, Value>> ObjectDataFields(const CObject& obj) {
    std::vector<std::pair<std::string, Value>> out;
    if (!obj.BaseObj.empty()) out.emplace_back("BaseObj", obj.BaseObj);
    obj.AppendDataFields(out);
    for (const auto& [k, v] : obj.Bag()) out.emplace_back(k, v);
    return out;
}

bool SaveObject(StockContext& ctx, const std::vector<std::pair<std::string, Value>>& fields, const std::string& path) {
    std::string text;
    for (const auto& [name, value] : fields) {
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
