// EDITOR of the headless engine: what the layer wrote or posted to the editor, recorded in order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/EDITOR.h"

namespace grim::headless {

class HeadlessEditor final : public EDITOR {
public:
    void OutputText(const std::string& text) override;
    void PostMessage(int msg, int param) override;
    void OnMsg(const std::string& msg, const std::string& arg) override;

    const std::vector<std::string>& Output() const { return output_; }
    const std::vector<std::pair<int, int>>& Posted() const { return posted_; }
    const std::vector<std::pair<std::string, std::string>>& Messages() const { return messages_; }

private:
    std::vector<std::string> output_;
    std::vector<std::pair<int, int>> posted_;
    std::vector<std::pair<std::string, std::string>> messages_;
};

}  // namespace grim::headless
