/*
 * Holds one process-wide report in a function-local static, which setReport swaps and handOver
 * calls.
 */
#include "platform/boundary.h"

#include <QtGlobal>

namespace {

Boundary::Report &installed()
{
    static Boundary::Report report;
    return report;
}

} // namespace

namespace Boundary {

Report setReport(Report report)
{
    return std::exchange(installed(), std::move(report));
}

void handOver(std::exception_ptr error)
{
    // An empty function, as setReport({}) leaves behind, counts as no report.
    if (installed()) {
        installed()(std::move(error));
        return;
    }
    // An exception_ptr reveals its what() only by being rethrown.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &raised) {
        qFatal("An error reached the boundary with no report to take it: %s", raised.what());
    }
}

} // namespace Boundary
