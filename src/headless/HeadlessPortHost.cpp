// The headless port host's record of commands and its Rejoin call.
#include "headless/HeadlessPortHost.h"

namespace grim::headless {

void HeadlessPortHost::Receive(std::string_view command) {
    ++received_;
    if (keep_) commands_.emplace_back(command);
    if (command == "rejoin") rejoinPending_ = true;
}

void HeadlessPortHost::BeginFrame() {
    if (!rejoinPending_) return;
    rejoinPending_ = false;
    ++rejoins_;
    if (callbacks_) callbacks_->PortMenu_Rejoin();
}

void HeadlessPortHost::CallSync(std::optional<double> touchVisible, std::optional<double> displayHz) {
    if (callbacks_) callbacks_->PortMenu_Sync(touchVisible, displayHz);
}

}  // namespace grim::headless
