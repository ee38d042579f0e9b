#include "standalone/readinessadviser.h"

#include "launch/failureadvice.h"
#include "standalone/patchlist.h"
#include "standalone/tablecheck.h"

#include <QStringList>

namespace ludora {

void installReadinessAdviser(const QString& listPath)
{
    setFailureAdviser([listPath](const QString& tablePath, const StartOutcome&) {
        // Read when a start fails, not at start-up: the list may have been
        // updated since, and most starts never fail.
        const PatchList list = PatchList::load(listPath);
        const TableReadiness readiness = ReadinessChecker(&list).check(0, tablePath, std::nullopt, nullptr);
        return readiness.willPlay() ? QString() : readiness.nextSteps().join(QLatin1Char('\n'));
    });
}

} // namespace ludora
