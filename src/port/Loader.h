// The loader: run once by the engine before anything else of the layer. It brings every module of
// the layer and of the stock library up in a fixed order, registers the object classes, wraps the
// configuration load so that the launcher's language always wins, and applies the optional local
// settings file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace grim {

class Session;

// The script folder: every module and data path of the loader is relative to it.
inline constexpr std::string_view LScriptsPath = "../Data/LScripts/";

void RunLoader(Session& S);

// The language name of a launcher code ("pl" is "Polish"); nothing for a code the launcher does
// not offer.
std::optional<std::string_view> LauncherLanguageName(std::string_view code);

// Installs the configuration wrapper: every load reads config.ini and then sets `Language` to the
// game language, which the first load resolves from the launcher's code and keeps for the run.
void InstallCfgWrapper(Session& S);

}  // namespace grim
