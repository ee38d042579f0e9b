#include "browser/ui/frmpinball.h"

#include "app/appcontext.h"

namespace ludora {

frmPinball::frmPinball(AppContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("frmPinball"));
}

frmPinball::~frmPinball() = default;

void frmPinball::load()
{
    setWindowTitle(mainWindowTitle());
}

} // namespace ludora
