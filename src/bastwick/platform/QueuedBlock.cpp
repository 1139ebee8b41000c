/*
 * Runs a block under the queue contract. runQueuedBlock makes the queue current through a scope
 * object, then defers to runGuarded, which clears the upper vector halves and reports an escaping
 * exception through assertionFailure, naming where.
 */
#include <bastwick/platform/QueuedBlock.h>

#include <bastwick/platform/Assert.h>
#include <bastwick/platform/CurrentQueueScope_p.h>
#include <bastwick/platform/Exception.h>
#include <bastwick/platform/VectorUnit.h>

namespace Bastwick {

void runQueuedBlock(const DispatchQueue *queue, const char *where, const Block &block)
{
    // The scope lives until this function returns, so the queue stays current for the whole
    // guarded run, including the exception handling.
    const CurrentQueueScope scope(queue);
    runGuarded(where, block);
}

void runGuarded(const char *where, const std::function<void()> &fn)
{
    clearUpperVectorHalves();
    try {
        fn();
    } catch (const Exception &e) {
        assertionFailure("no exception", where, __FILE__, __LINE__,
                         e.name() + QStringLiteral(": ") + e.reason());
    } catch (const std::exception &e) {
        assertionFailure("no exception", where, __FILE__, __LINE__, QString::fromUtf8(e.what()));
    }
}

} // namespace Bastwick
