// The game's data files, read and written as the stock library does: object, template, level and
// map-entity files are assignment files ("o.Field = literal" lines) read by the one strict reader,
// never run; templates are found by their keys, which are their file names.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/FS.h"
#include "stock/Classes.h"
#include "stock/StockContext.h"

namespace grim {

// The largest file that the game reads whole: settings, statistics, saves and data files.
inline constexpr std::uint64_t kMaxFileBytes = 16ull * 1024 * 1024;
// A file read whole when it holds at most kMaxFileBytes; a larger one is not read, and that is
// logged with the file's name. Nothing for a missing or larger file; `tooLarge` tells which.
std::optional<std::string> ReadWholeFile(const FS& fs, SYSTEM& sys, const std::string& path, bool* tooLarge = nullptr);

// The two parts of a data file's name "Name.CClass": split at the last point.
struct ParsedFileName {
    std::string base;
    std::string cls;
};
// Nothing for a name without a point, or with an empty base or class.
std::optional<ParsedFileName> ParseFileName(std::string_view fileName);

// Template file names by template name ("Energy"), as the template preloader finds them.
using TemplatePaths = std::map<std::string, std::string, std::less<>>;

// Runs a data file's "o.Field = literal" lines into an object: each sets the field of that name
// (`_Name` and `_Class` come from the file's name and are not set). Lines the reader cannot read,
// and assignments to another record than "o", are skipped and logged. False when the file cannot
// be read, or it holds lines and not one of them could be read.
bool DoFile(StockContext& ctx, CObject& obj, const std::string& path);

// A new object from an object file: a copy of the template its `BaseObj` names, else a new object
// of its class (the file name's class); then the file's fields. Nothing when the file cannot be
// read, the named template does not exist or the class is unknown.
std::unique_ptr<CObject> LoadObj(StockContext& ctx, const ClassRegistry& classes, const std::string& path);
// LoadObj of the file `file` of a listed folder whose game path is `folderPath` (ending in "/"):
// the same object and the same log lines, the file read by its name in the open folder into
// `buffer`, which the caller reuses from file to file.
std::unique_ptr<CObject> LoadObj(StockContext& ctx, const ClassRegistry& classes, const ListedFolder& folder,
                                 const std::string& folderPath, const std::string& file, std::string& buffer);

// Loads every template file ("*.C*") of a folder, and with `deep` of its sub-folders at any depth,
// into the template registry under its file name as key. Files of unknown classes are skipped.
// Gives the number of templates loaded.
int PreloadTemplates(StockContext& ctx, const ClassRegistry& classes, const std::string& folder, bool deep,
                     TemplatePaths* paths = nullptr);

// The prototype of one template key from its file anywhere under a folder; nothing when there is
// no such file or it cannot be made.
std::unique_ptr<CObject> LoadTemplateByKey(StockContext& ctx, const ClassRegistry& classes, const std::string& folder,
                                           std::string_view key);

// Writes fields as a data file ("o.Field = literal" lines), whole. Fields whose value a data file
// cannot hold (operations, numbers that are not finite, table keys that are not names) are left
// out and logged. False when the file could not be written.
bool SaveObject(StockContext& ctx, const std::vector<std::pair<std::string, Value>>& fields, const std::string& path);
// The fields of an object that SaveObject writes: its template key and its bag.
std::vector<std::pair<std::string, Value>> ObjectDataFields(const CObject& obj);

// A literal as the data reader reads it back, or nothing when the value cannot be written.
std::optional<std::string> FormatLiteral(const Value& v);

// Whether a name from outside (a level, an object, a class) may be a single path component:
// not empty, no "/", "\" or "..", no control characters.
bool IsSafePathPart(std::string_view name);

}  // namespace grim
