#include <bastwick/platform/QueuedBlock.h>

#include <bastwick/platform/Assert.h>
#include <bastwick/platform/Exception.h>
#include <bastwick/platform/VectorUnit.h>

namespace Bastwick {

void runGuarded(const char *where, const std::function<void()> &fn)
{
    // Whatever ran before on this thread (or on the thread that made it) may have left
    // the wide vector registers in use, which slows down every block after it.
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
