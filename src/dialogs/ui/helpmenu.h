#pragma once

#include <functional>

class QWidget;

namespace ludora {

struct AppContext;

// Help > Contents: opens ludora.chm from the data folder when it exists, else the
// installed HTML manual, with the desktop's viewer. When there is no manual, or
// no program takes it, a message says where the manual is and how to open it.
// The desktop's opener runs as a process: its failure, and so the message,
// may come after the call returns; settled is called once the outcome is known.
void showHelpContents(AppContext& ctx, QWidget* owner, std::function<void()> settled = {});

} // namespace ludora
