// CConsole: the dispatcher of typed lines.
#include "HUD/Console.h"

namespace grim {

void CConsole::OnCommand(const std::string& line) { (void)line; }

}  // namespace grim
