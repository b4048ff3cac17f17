#pragma once
// Shared by the dialog frame and the message box and prompt built on it.

#include "shell/widgets/dialog.h"

namespace cellora {

// Opens and shows a dialog without asking the responder (the message box and the prompt have
// asked it already, with their own kind of request).
Dialog* openDialog(QWidget* window, DialogOptions options);
// The installed responder; empty when none.
const DialogResponder& dialogResponder();

}  // namespace cellora
