// EDITOR of the headless engine.
#include "headless/HeadlessEditor.h"

namespace grim::headless {

// Appends each call to the list for its kind, so order is kept within a kind but not between
// kinds.
void HeadlessEditor::OutputText(const std::string& text) {
    output_.push_back(text);
}
void HeadlessEditor::PostMessage(int msg, int param) {
    posted_.emplace_back(msg, param);
}
void HeadlessEditor::OnMsg(const std::string& msg, const std::string& arg) {
    messages_.emplace_back(msg, arg);
}

}  // namespace grim::headless
