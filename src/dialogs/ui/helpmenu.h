#pragma once

class QWidget;

namespace ludora {

struct AppContext;

// Help > Contents: opens ludora.chm from the data folder when it exists, else the
// installed HTML manual, with the desktop's viewer. When there is no manual, or
// no program takes it, a message says where the manual is and how to open it.
void showHelpContents(AppContext& ctx, QWidget* owner);

} // namespace ludora
