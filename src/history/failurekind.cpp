#include "history/failurekind.h"

namespace ludora {

FailureKind failureKind(const QString& reason)
{
    const auto has = [&](const char* word) { return reason.contains(QLatin1String(word), Qt::CaseInsensitive); };
    if (has("script error") || has("compile error") || has("runtime error"))
        return FailureKind::Script;
    if (has("not found") || has("required files are missing") || has("machine emulation"))
        return FailureKind::Rom;
    if (has("signal"))
        return FailureKind::Crash;
    if (has("ended with status"))
        return FailureKind::Status;
    if (has("could not be found") || has("no such file") || has("permission denied") || has("location of the vp"))
        return FailureKind::Launch;
    return FailureKind::Other;
}

QString failureKindText(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Script: return QStringLiteral("Script errors");
    case FailureKind::Rom: return QStringLiteral("ROMs not found");
    case FailureKind::Crash: return QStringLiteral("Crashes");
    case FailureKind::Status: return QStringLiteral("Failure status");
    case FailureKind::Launch: return QStringLiteral("Simulator not started");
    case FailureKind::Other: break;
    }
    return QStringLiteral("Other errors");
}

} // namespace ludora
