#pragma once
// The question before a window with a save command closes while it holds
// work the operator typed and has not saved: the same in every such window
// (the document and count sheets, the stock targets, the host's entry form).
// Yes saves as the save command does (its own checks and questions
// included) and closes only when everything was stored; No closes without
// saving; Cancel (or Esc) keeps the window open. Nothing unsaved: no
// question, the window closes.

#include <functional>
#include <string>

namespace host::ui {
class Window;
}

namespace host::app {

// "[<windowName>]已修改但尚未保存，是否保存？" with what each answer does.
std::string closeQuestion(const std::string& windowName);

// The close-query answer of `window` named `windowName` (0 closes, 1 keeps
// it open): asks closeQuestion when `unsaved` says work is unsaved; Yes runs
// `save` and closes only when `unsaved` says nothing is left.
long askBeforeClosing(ui::Window& window, const std::string& windowName,
                      const std::function<bool()>& unsaved, const std::function<void()>& save);

}  // namespace host::app
