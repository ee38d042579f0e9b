#include "pictures/ui/pictureclipboard.h"

#include "core/appcontext.h"
#include "pictures/ui/frmpicture.h"
#include "ui/mainwindowapi.h"
#include "ui/prompts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace ludora {

bool clipboardHoldsPicture()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // Offered and decodable: a picture in a format Qt cannot read is no picture.
    return data && data->hasImage() && !clipboard->image().isNull();
}

std::unique_ptr<frmPicture> openPictureFromClipboard(AppContext& ctx, MainWindowApi& main, const QString& tableName)
{
    if (!clipboardHoldsPicture()) {
        if (ctx.prompts)
            ctx.prompts->message(main.mainWidget(), QStringLiteral("No valid Image in the clipboard"), main.caption(),
                                 PromptIcon::Information, PromptButtons::Ok);
        return nullptr;
    }
    auto window = std::make_unique<frmPicture>(ctx, &main, main.mainWidget());
    window->Load_SS(tableName);
    return window;
}

void loadPictureFromClipboard(AppContext& ctx, MainWindowApi& main, const QString& tableName)
{
    if (auto window = openPictureFromClipboard(ctx, main, tableName))
        window->exec();
}

} // namespace ludora
