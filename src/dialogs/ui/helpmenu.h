#pragma once

class QWidget;

namespace ludora {

struct AppContext;

// Help > Contents: opens ludora.chm from the data folder when it exists, else the
// installed HTML manual, with the desktop's viewer. Neither there: nothing happens.
void showHelpContents(AppContext& ctx, QWidget* owner);

} // namespace ludora
